/*
 * Writes title files and the product, page and panel records that go into them. Records are built
 * by nested helpers on one RecordWriter: pages hold panels, panels hold ready-made object records,
 * and handler lists close most levels. WriteTitleFile then joins finished sections behind a header
 * whose offsets it works out from their sizes. Optional layout structures tell the caller where
 * the parts ended up.
 */
#include "title_file_writer.h"

#include "record_writer.h"

namespace testsupport {

// Two levels of counts: handlers, then the actions of each. An action is its type and raw bytes
// without a length, so m_Record must be complete for that type.
void WriteHandlerList(RecordWriter& w, const std::vector<HandlerRecord>& handlers) {
    w.I16(static_cast<std::int16_t>(handlers.size()));
    for (const HandlerRecord& h : handlers) {
        w.ClassHeader("QVCEventHandler").U16(h.m_Event).I16(static_cast<std::int16_t>(h.m_Actions.size()));
        for (const ActionRecord& a : h.m_Actions)
            w.U16(a.m_Type).Bytes(a.m_Record.data(), a.m_Record.size());
    }
}

namespace {

void WriteValues(RecordWriter& w, const std::vector<std::int16_t>& values) {
    w.I16(static_cast<std::int16_t>(values.size()));
    for (std::int16_t v : values)
        w.I16(v);
}

void WritePanelDefinition(RecordWriter& w, const PanelDefinitionRecord& d) {
    // The object index is present only behind a stored flag of 1.
    w.U16(d.m_PanelType).I16(d.m_PanelId).U16(d.m_Stored ? 1 : 0);
    if (d.m_Stored) w.U32(d.m_ObjectIndex);
    w.Colour(d.m_Red, d.m_Green, d.m_Blue).I32(d.m_Width).I32(d.m_Height).Point(d.m_X, d.m_Y).U16(d.m_Deep);
}

// The anchor, position and rectangle each follow a flag of their own and are left out when it is
// 0, so the fields after them have no fixed offset.
void WriteTemplate(RecordWriter& w, const TemplateRecord& t) {
    w.U16(t.m_PageType).I16(t.m_TemplateId).U16(t.m_PanelAnchor ? 1 : 0);
    if (t.m_PanelAnchor) w.I16(t.m_AnchorTemplateId).I16(t.m_AnchorPanelId);
    w.U16(t.m_Centre).I32(t.m_Width).I32(t.m_Height).U16(t.m_FixedPosition ? 1 : 0);
    if (t.m_FixedPosition) w.Point(t.m_X, t.m_Y);
    w.U16(t.m_Caption).I16(t.m_BorderWidth);
    for (std::uint16_t word : t.m_PageWords)
        w.U16(word);
    for (std::uint16_t word : t.m_TitleWords)
        w.U16(word);
    w.U16(t.m_AnchorMode).I16(t.m_CaptionHeight).U16(t.m_OnePagePerTemplate).U16(t.m_Stored);
    w.U16(t.m_UseRect ? 1 : 0);
    if (t.m_UseRect) w.Rect(t.m_Left, t.m_Top, t.m_Right, t.m_Bottom);
    WriteValues(w, t.m_Values1);
    WriteValues(w, t.m_Values2);
    w.I16(static_cast<std::int16_t>(t.m_Panels.size()));
    for (const PanelDefinitionRecord& d : t.m_Panels)
        WritePanelDefinition(w, d);
    WriteHandlerList(w, t.m_Handlers);
}

// Shared by pages, lone panels and stored panels. What comes before the capture flag differs among
// them and is left to the caller. Without a layout, panelIndex has no effect.
void WritePanel(RecordWriter& w, const PanelRecord& panel, std::size_t panelIndex = 0,
                PageRecordLayout* layout = nullptr) {
    w.U16(panel.m_CaptureFlag).ClassHeader("QVCPanelObject").I16(panel.m_PanelId);
    w.I16(static_cast<std::int16_t>(panel.m_Objects.size()));
    for (const auto& [classId, record] : panel.m_Objects) {
        // Noted before the class id is written, so the offset points at the id and the length
        // counts its two bytes: a 30-byte record at 100 is noted as 100 and 32. Offsets count from
        // the start of the writer's buffer, not of a title file.
        if (layout) layout->m_Objects.push_back({classId, panelIndex, w.Size(), 2 + record.size()});
        w.U16(classId).Bytes(record.data(), record.size());
    }
    WriteHandlerList(w, panel.m_Handlers);
    w.U16(0); // no extension
    w.Bytes(panel.m_Tail.data(), panel.m_Tail.size());
}

} // namespace

// The style word decides what follows: bit 0x100 leaves out the rectangle and bit 0x800 adds a
// region mask. Both are tested on the same value that was written, so the record agrees with its
// own style.
void WriteDisplayObject(RecordWriter& w, const DisplayObjectRecord& o) {
    constexpr std::uint32_t kNoRect = 0x100, kRegionMask = 0x800;
    w.ClassHeader("QVCDisplayObject").I16(o.m_Window).I16(o.m_Id).I16(static_cast<std::int16_t>(o.m_Style));
    w.I16(o.m_Cursor).U16(o.m_Visible).I16(o.m_Z).U16(o.m_Transparent);
    if (!(o.m_Style & kNoRect)) w.Rect(o.m_Left, o.m_Top, o.m_Right, o.m_Bottom);
    if (o.m_Style & kRegionMask) {
        const RegionMaskRecord& m = o.m_Mask;
        w.I32(m.m_OriginX).I32(m.m_OriginY).I32(0).I32(0);
        // The run count is raised by m_DropRuns while just m_Runs is written. Five runs with
        // m_DropRuns 2 announce seven; 0 keeps count and data equal.
        w.U16(m.m_LineCount)
            .U16(m.m_CellSize)
            .U16(static_cast<std::uint16_t>(m.m_Runs.size() + m.m_DropRuns));
        w.U16(m.m_Rows);
        for (std::uint32_t run : m.m_Runs) {
            // The runs are stored as they lie in memory, least significant byte first.
            const std::uint8_t b[4] = {static_cast<std::uint8_t>(run), static_cast<std::uint8_t>(run >> 8),
                                       static_cast<std::uint8_t>(run >> 16),
                                       static_cast<std::uint8_t>(run >> 24)};
            w.Bytes(b, 4);
        }
    }
    WriteHandlerList(w, o.m_Handlers);
    w.U16(0); // no extension
}

// The classHeaders choice goes to the RecordWriter and so holds for all nested templates and
// handlers.
std::vector<std::uint8_t> WriteProductRecord(const ProductRecord& p, bool classHeaders) {
    RecordWriter w(classHeaders);
    w.I16(p.m_ProductRef).I32(p.m_Width).I32(p.m_Height).I16(p.m_String1Ref).I16(p.m_String2Ref);
    w.Colour(p.m_Red, p.m_Green, p.m_Blue).U16(p.m_CloseWithoutEffect).U16(p.m_WindowAlignment);
    // Raw bytes without a length, so m_Extension has to be complete in itself.
    w.Bytes(p.m_Extension.data(), p.m_Extension.size());
    w.I16(p.m_TransparentIndex).U32(static_cast<std::uint32_t>(p.m_StartPages.size()));
    for (std::uint32_t id : p.m_StartPages)
        w.U32(id);
    w.I16(static_cast<std::int16_t>(p.m_Templates.size()));
    for (const TemplateRecord& t : p.m_Templates)
        WriteTemplate(w, t);
    WriteHandlerList(w, p.m_Handlers);
    return w.Data();
}

std::vector<std::uint8_t> WritePanelRecord(const PanelRecord& panel, bool classHeaders) {
    RecordWriter w(classHeaders);
    WritePanel(w, panel);
    return w.Data();
}

std::vector<std::uint8_t> WriteStoredPanel(const PanelRecord& panel, bool classHeaders) {
    RecordWriter w(classHeaders);
    // A stored panel has this zero word where a panel within a page has its type.
    w.I16(0);
    WritePanel(w, panel);
    return w.Data();
}

// A layout passed in is added to, not cleared, so panel indexes carry on from the entries it
// already has.
std::vector<std::uint8_t> WritePageRecord(const PageRecord& page, bool classHeaders, PageRecordLayout* layout) {
    RecordWriter w(classHeaders);
    w.String(page.m_Name).U16(page.m_PageType).I16(page.m_TemplateId).Point(page.m_X, page.m_Y);
    w.I16(page.m_FolderRef).U16(0); // no extension
    w.I16(static_cast<std::int16_t>(page.m_Panels.size()));
    for (const auto& [type, panel] : page.m_Panels) {
        // Taken before the type word, so a panel's noted extent runs from its type to the end of
        // its tail.
        const std::size_t start = w.Size();
        w.U16(type);
        // The panel's own entry is added after this call, so the present size is the index it will
        // get. The objects noted inside already refer to it.
        WritePanel(w, panel, layout ? layout->m_Panels.size() : 0, layout);
        if (layout) layout->m_Panels.push_back({type, layout->m_Panels.size(), start, w.Size() - start});
    }
    WriteHandlerList(w, page.m_Handlers);
    return w.Data();
}

// The sections are built in buffers of their own first, because the header in front of them needs
// their sizes.
std::vector<std::uint8_t> WriteTitleFile(const TitleFileDescription& title, TitleFileLayout* layoutOut) {
    TitleFileLayout layout;
    RecordWriter strings;
    strings.I16(static_cast<std::int16_t>(title.m_Strings.size()));
    for (const std::string& s : title.m_Strings)
        strings.String(s);

    RecordWriter index;
    RecordWriter objects;
    index.U32(static_cast<std::uint32_t>(title.m_Objects.size()));
    for (const auto& object : title.m_Objects) {
        if (!object) {
            // An absent object keeps its place in the index with all bits set, so the numbers of
            // later objects don't change. An empty but present object gets a normal offset.
            index.U32(0xFFFFFFFF);
            layout.m_ObjectOffsets.push_back(0xFFFFFFFF);
            continue;
        }
        layout.m_ObjectOffsets.push_back(static_cast<std::uint32_t>(objects.Size()));
        // Offsets count from the start of the object section; add layout.m_A for the place in the
        // file.
        index.U32(static_cast<std::uint32_t>(objects.Size()));
        objects.Bytes(object->data(), object->size());
    }

    RecordWriter names;
    for (const auto& table : title.m_NameTables) {
        // Each table has its own count, but the number of tables is not written.
        names.U16(static_cast<std::uint16_t>(table.size()));
        for (const auto& [name, id] : table)
            names.String(name).U16(id);
    }

    RecordWriter file;
    file.String(title.m_First).String(title.m_VersionCode).String(title.m_CountryCode).String(title.m_Last);
    // Sets just the flag. The product section and objects are copied as given, so they need to
    // have been written with the same choice.
    file.U16(title.m_ClassHeaders ? 1 : 0);
    layout.m_BoundsField = file.Size();
    // The 20 bytes are the five 32-bit numbers still to come. The strings before them vary in
    // length, so this has to be computed.
    const auto h = static_cast<std::uint32_t>(file.Size() + 20);
    layout.m_H = h;
    layout.m_B = static_cast<std::uint32_t>(strings.Size());
    // C, A and D are file offsets of the index, objects and names, while B and E are lengths of
    // the strings and names. With H 50, strings 10, product section 40, index 16, objects 60 and
    // names 24, C is 100, A 116 and D 176, and the file ends at 200.
    layout.m_C = h + layout.m_B + static_cast<std::uint32_t>(title.m_ProductSection.size());
    layout.m_A = layout.m_C + static_cast<std::uint32_t>(index.Size());
    layout.m_D = layout.m_A + static_cast<std::uint32_t>(objects.Size());
    layout.m_E = static_cast<std::uint32_t>(names.Size());
    file.U32(layout.m_A).U32(layout.m_B).U32(layout.m_C).U32(layout.m_D).U32(layout.m_E);
    // This order must match the sums above, or the offsets in the header point into the wrong
    // sections.
    file.Append(strings);
    file.Bytes(title.m_ProductSection.data(), title.m_ProductSection.size());
    file.Append(index).Append(objects).Append(names);
    if (layoutOut) *layoutOut = layout;
    return file.Data();
}

} // namespace testsupport
