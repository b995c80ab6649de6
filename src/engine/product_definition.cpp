/*
 * Reads the product definition from a section of the title data file and answers lookups in it.
 * Loading runs top down through one stream: the product's own fields, an optional extension
 * record, the start pages, then templates, each of which loads its value lists, panel definitions
 * and event handlers. The records carry no field tags, so every read must keep its order and
 * width, or all that follows is misread. Load must succeed before the lookups mean anything, since
 * a failure returns at once and leaves what was read so far in place. The lookups return pointers
 * into the owning lists, which callers must not delete.
 */
#include "engine/product_definition.h"

#include "engine/shell_services.h"
#include "engine/title_data.h"
#include "foundation/error_report.h"
#include "foundation/extension.h"
#include "foundation/stream.h"

#include <new>

namespace {

// Reads a signed 16-bit count of values into the list; 0 when the record ends first or memory runs out.
i16 ReadValueList(QVCStream& s, QVCValueList<i16>& list) {
    // A zero or negative count skips the loop and counts as success with an empty list.
    i32 count = 0;
    ReadI16(s, count);
    for (i32 i = 0; i < count; ++i) {
        if (s.AtEnd()) return 0;
        auto* value = new (std::nothrow) i16(0);
        if (value == nullptr) return 0;
        ReadI16(s, *value);
        // The list takes the value over only when AddTail succeeds, so a refused one is deleted
        // here.
        if (!list.AddTail(value)) {
            delete value;
            return 0;
        }
    }
    return 1;
}

// Reads a signed 16-bit count of records made by make() and loaded by load(); the first failure ends it.
template <class List, class Make, class LoadOne>
i16 ReadRecords(QVCStream& s, List& list, Make make, LoadOne load) {
    i32 count = 0;
    ReadI16(s, count);
    for (i32 i = 0; i < count; ++i) {
        if (s.AtEnd()) return 0; // the count promises more records than the section holds
        auto* item = make();
        if (item == nullptr) return 0;
        // The failing record is deleted here, while those added before it stay with the list.
        if (!load(*item) || s.HadShortRead() || !list.AddTail(item)) {
            delete item;
            return 0;
        }
    }
    return 1;
}

// Sizes and positions from the file are held within kEdgeLimit, as display objects' rectangles are, so
// that a position plus a size, and the sums that place windows, stay in 32 bits.
void ReadEdgeSize(QVCStream& s, QVCSize& v) {
    ReadU32BE(s, v.cx);
    ReadU32BE(s, v.cy);
    v = QVCSize{ClampEdge(v.cx), ClampEdge(v.cy)};
}
void ReadEdgePoint(QVCStream& s, QVCPoint& v) {
    ReadPoint(s, v);
    v = QVCPoint(ClampEdge(v.x), ClampEdge(v.y));
}

QVCString TemplateText(i32 templateId) {
    return QVCErrorArg(static_cast<int>(templateId));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Panel definitions

i16 QVCPanelDefinition::Load(QVCStream& s) {
    ReadPanelTypeName(s, m_PanelType);
    ReadI16(s, m_PanelId);
    ReadU16BE(s, m_Stored);
    // The object index is in the file only when the stored flag is set; otherwise no bytes are
    // taken and the member keeps its value.
    if (m_Stored) ReadU32BE(s, m_ObjectIndex);
    ReadColour(s, m_Colour);
    ReadEdgeSize(s, m_Size);
    ReadEdgePoint(s, m_Position);
    ReadU16BE(s, m_Deep);
    return s.HadShortRead() ? 0 : 1;
}

// Compares type, ids, colour and geometry; m_Stored and m_Deep are left out, so definitions
// differing only in those are equal.
bool QVCPanelDefinition::IsEqual(const QVCPanelDefinition& o) const {
    return NamesEqual(m_PanelType, o.m_PanelType) && m_ObjectIndex == o.m_ObjectIndex &&
           m_PanelId == o.m_PanelId && m_Colour == o.m_Colour && m_Position == o.m_Position &&
           m_Size == o.m_Size;
}

// ---------------------------------------------------------------------------------------------------------
// Templates

QVCTemplate::QVCTemplate() {
    m_Values1.SetOwnsItems(1);
    m_Values2.SetOwnsItems(1);
    m_Panels.SetOwnsItems(1);
    m_Handlers.SetOwnsItems(1);
}

// Several fields are present only when the flag read just before them is non-zero: the anchor ids,
// the position and the rectangle. Reading one unconditionally would shift everything after it.
i16 QVCTemplate::Load(QVCStream& s, QVCBaseObject* owner) {
    ReadPageTypeName(s, m_PageType);
    ReadI16(s, m_TemplateId);
    ReadU16BE(s, m_PanelAnchor);
    if (m_PanelAnchor) {
        ReadI16(s, m_AnchorTemplateId);
        ReadI16(s, m_AnchorPanelId);
    }
    ReadU16BE(s, m_Centre);
    ReadEdgeSize(s, m_Size);
    ReadU16BE(s, m_FixedPosition);
    if (m_FixedPosition) ReadEdgePoint(s, m_Position);
    ReadU16BE(s, m_Caption);
    ReadI16(s, m_BorderWidth);
    // The two word groups have no count in the file; the array lengths in the class set how many
    // words are taken, so resizing an array changes the format read.
    for (u16& word : m_PageWords)
        ReadU16BE(s, word);
    for (u16& word : m_TitleWords)
        ReadU16BE(s, word);
    ReadU16BE(s, m_AnchorMode);
    ReadI16(s, m_CaptionHeight);
    ReadU16BE(s, m_OnePagePerTemplate);
    ReadU16BE(s, m_Stored);
    ReadU16BE(s, m_UseRect);
    if (m_UseRect) ReadClampedRect(s, m_Rect);
    // The fixed fields are checked first, so that no list is filled from a count read past the
    // end.
    if (s.HadShortRead() || !ReadValueList(s, m_Values1) || !ReadValueList(s, m_Values2)) return 0;
    if (!ReadRecords(
            s, m_Panels, [] { return new (std::nothrow) QVCPanelDefinition; },
            [&](QVCPanelDefinition& d) { return d.Load(s); }))
        return 0;
    return m_Handlers.Load(&s, owner) && !s.HadShortRead() ? 1 : 0;
}

// Linear search; with duplicate ids the first in file order wins, and null means none.
QVCPanelDefinition* QVCTemplate::FindPanelDefinition(i32 panelId) {
    for (QVCListNode* n = m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next)
        if (QVCPanelDefinitionList::ItemOf(n)->m_PanelId == panelId) return QVCPanelDefinitionList::ItemOf(n);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// The product definition

QVCProductDefinition::QVCProductDefinition() {
    m_Templates.SetOwnsItems(1);
    m_Handlers.SetOwnsItems(1);
}

QVCProductDefinition::~QVCProductDefinition() {
    // The handlers and templates go while the extension still exists.
    m_Handlers.RemoveAll();
    m_Templates.RemoveAll();
    delete m_Extension;
    m_Extension = nullptr;
}

bool QVCProductDefinition::Load(QVCStream& s, const QVCTitleData& strings, QVCBaseObject* owner) {
    strings.ReadTableString(s, m_Product);
    ReadEdgeSize(s, m_PageSize);
    strings.ReadTableString(s, m_String1);
    strings.ReadTableString(s, m_String2);
    ReadColour(s, m_Colour);
    ReadU16BE(s, m_CloseWithoutEffect);
    ReadU16BE(s, m_WindowAlignment);
    if (s.HadShortRead()) return false;

    // The title's script context reads its record here when the title installed one.
    if (QVCExtensionRegistry::Factory* factory = ProductExtensionRegistry().Find(1); factory && *factory) {
        // A repeated load replaces the earlier extension. The new one reads from the same stream,
        // so it must stop exactly where the transparent index begins.
        delete m_Extension;
        m_Extension = static_cast<QVCProductExtension*>((*factory)());
        if (m_Extension != nullptr) m_Extension->ReadRecord(&s);
    }

    i32 transparent = 0;
    ReadI16(s, transparent);
    // The index is read signed and then widened, so -1 in the file becomes 0xFFFFFFFF.
    m_TransparentIndex = static_cast<u32>(transparent);
    u32 count = 0;
    ReadU32BE(s, count);
    if (s.HadShortRead()) return false;
    // The count comes from the file: it must fit what is left of the section.
    if (count > (s.GetSize() - s.Tell()) / 4) return false;
    // Each id takes 4 bytes: with 40 left, a count of 10 gets here and 11 has been refused, so a
    // bad count cannot force a huge allocation.
    if (!m_StartPages.SetSize(static_cast<i32>(count))) return false;
    for (u32 i = 0; i < count; ++i) {
        u32 id = 0;
        ReadU32BE(s, id);
        m_StartPages.SetAt(static_cast<i32>(i), id);
    }

    if (!ReadRecords(
            s, m_Templates, [] { return new (std::nothrow) QVCTemplate; },
            [&](QVCTemplate& t) { return t.Load(s, owner); }))
        return false;
    if (!m_Handlers.Load(&s, owner) || s.HadShortRead()) return false;

    // The folder stays empty unless the shell displays page names; clearing it first drops the
    // value of an earlier load.
    m_PageFolder = QVCString();
    QVCShellServices& shell = Shell();
    if (shell.GetDisplayPageName()) m_PageFolder = shell.GetPagesPath() + PathSeparator();
    m_MungeFilePath = shell.GetMngFilePath();
    return true;
}

// The silent lookup: null for an unknown id, without a message.
QVCTemplate* QVCProductDefinition::LookUpTemplate(i32 templateId) {
    for (QVCListNode* n = m_Templates.GetHeadNode(); n != nullptr; n = n->m_Next)
        if (QVCTemplateList::ItemOf(n)->m_TemplateId == templateId) return QVCTemplateList::ItemOf(n);
    return nullptr;
}

// Same search, but an unknown id is also reported as message 1013.
QVCTemplate* QVCProductDefinition::FindTemplate(i32 templateId) {
    QVCTemplate* found = LookUpTemplate(templateId);
    if (found == nullptr) ReportMessageId(1013, TemplateText(templateId));
    return found;
}

// An unknown template gives the null type name, so a non-null out is always set.
void QVCProductDefinition::GetTemplatePageType(QVCPageTypeName* out, i32 templateId) {
    if (out == nullptr) return;
    const QVCTemplate* t = LookUpTemplate(templateId);
    if (t != nullptr)
        *out = t->m_PageType;
    else
        out->Assign(QVCPageTypeName::Null());
}

// The report flag governs only the missing-panel message; a missing template is reported
// regardless, through FindTemplate.
QVCPanelDefinition* QVCProductDefinition::FindPanelDefinition(i32 templateId, i32 panelId, u16 report) {
    QVCTemplate* t = FindTemplate(templateId);
    if (t == nullptr) return nullptr;
    QVCPanelDefinition* definition = t->FindPanelDefinition(panelId);
    if (definition == nullptr && report)
        ReportMessageId(1012, QVCErrorArg(static_cast<int>(panelId)), TemplateText(templateId));
    return definition;
}

// The list belongs to the template, so the pointer lasts only as long as the template does.
QVCEventHandlerList* QVCProductDefinition::GetTemplateHandlers(i32 templateId) {
    QVCTemplate* t = LookUpTemplate(templateId);
    return t ? &t->m_Handlers : nullptr;
}

// Entries count from 1, and 0 asks for m_StartEntry. With three pages, n = 0 and a start entry of
// 2 give the element at index 1, while n = 5 falls back to the first page. An out-of-range start
// entry falls back the same way, and without start pages the answer is 0.
u32 QVCProductDefinition::GetStartPageId(i32 n) const {
    const i32 count = m_StartPages.GetSize();
    if (count == 0) return 0;
    if (n == 0) n = m_StartEntry;
    if (n < 1 || n > count) n = 1;
    return m_StartPages.GetAt(n - 1);
}

void QVCProductDefinition::GetPageFolder(QVCString* out) const {
    if (out) *out = m_PageFolder;
}
