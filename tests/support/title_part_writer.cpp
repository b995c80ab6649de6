/*
 * Serialises a title's own data, and the display-object records that go with it, into a
 * RecordWriter field by field. WriteTitlePart sets the order: styles and transitions, news review,
 * three catalogue blocks, mappings, sprite pool. Story lists are found by byte offset, so the area
 * holding them is located by writing everything before it to a scratch writer and taking the size.
 * Stories are therefore placed once the names, styles and chapter counts are final, and before the
 * part is written.
 */
#include "title_part_writer.h"

#include "mapping_writer.h"

namespace testsupport {

void WritePageAddress(RecordWriter& w, const PageAddressRecord& address) {
    w.U16(static_cast<std::uint16_t>(address.m_Levels.size()));
    for (const auto& [id, name] : address.m_Levels) w.U32(id).String(name);
    // A presence word comes first, so an address with neither levels nor story is just two zero
    // words.
    w.U16(address.m_Story ? 1 : 0);
    if (address.m_Story) w.String(*address.m_Story);
}

void WriteLinkTarget(RecordWriter& w, const LinkTargetRecord& target) {
    WritePageAddress(w, target.m_Address);
    w.I16(target.m_ObjectId).U16(static_cast<std::uint16_t>(target.m_Parameters.size()));
    for (const std::string& p : target.m_Parameters) w.String(p);
}

void WriteNewsInBrief(RecordWriter& w, std::int16_t styleIndex, const std::vector<NewsBriefRecord>& items) {
    w.I16(styleIndex).U16(static_cast<std::uint16_t>(items.size()));
    for (const NewsBriefRecord& item : items) {
        // Both links give 3, left alone 2, right alone 1. The left link is written first although
        // it has the higher bit.
        w.I16(item.m_Id).U16(static_cast<std::uint16_t>((item.m_Left ? 2 : 0) | (item.m_Right ? 1 : 0)));
        if (item.m_Left) WriteLinkTarget(w, *item.m_Left);
        if (item.m_Right) WriteLinkTarget(w, *item.m_Right);
        w.U16(item.m_End);
        for (std::int32_t v : item.m_Rect) w.I32(v);
        w.I16(item.m_ClassId);
        // No length precedes the column bytes, so they must already form one complete record.
        w.Bytes(item.m_Column.data(), item.m_Column.size());
    }
}

std::vector<std::uint8_t> PageAddressBytes(const PageAddressRecord& address) {
    RecordWriter w;
    WritePageAddress(w, address);
    return w.Data();
}

std::vector<std::uint8_t> IndexEntryBytes(const IndexEntryRecord& entry) {
    RecordWriter w;
    // The heading count comes before the next index, and the headings it counts come after.
    w.U32(entry.m_Id).String(entry.m_Name).U16(static_cast<std::uint16_t>(entry.m_Headings.size()));
    w.U16(entry.m_NextIndex);
    for (const auto& [heading, skip] : entry.m_Headings) w.String(heading).U16(skip);
    return w.Data();
}

std::vector<std::uint8_t> IndexListRecord(std::uint16_t rowHeight, const std::string& closedMarker,
                                          const std::string& openMarker, std::uint16_t indent,
                                          const std::string& rowStyle, std::int16_t firstEntry) {
    RecordWriter w;
    w.U16(rowHeight).String(closedMarker).String(openMarker).U16(indent).String(rowStyle).I16(firstEntry);
    return w.Data();
}

std::vector<IndexEntryRecord> SmallIndex() {
    // Each next index is the entry's own position. A heading's skip index is the position where
    // the sub-heading below it ends, and the innermost heading has 0. For Verdun, at position 3,
    // France ends at 5 (Versailles) and Places ends at 6 (Armistice), hence Places 5 and Index 6.
    return {
        {10, "Clemenceau", 0, {{"Index", 3}, {"People", 0}}},
        {11, "Foch", 1, {{"Index", 3}, {"People", 0}}},
        {12, "Wilson", 2, {{"Index", 3}, {"People", 0}}},
        {20, "Verdun", 3, {{"Index", 6}, {"Places", 5}, {"France", 0}}},
        {21, "Paris", 4, {{"Index", 6}, {"Places", 5}, {"France", 0}}},
        {22, "Versailles", 5, {{"Index", 6}, {"Places", 0}}},
        {30, "Armistice", 6, {{"Index", 0}}},
    };
}

std::vector<IndexEntryRecord> WideIndex(int entries) {
    std::vector<IndexEntryRecord> index;
    // The top heading skips to one past the last entry: WideIndex(3) gives ids 100 to 102, each
    // with Index 3 and Subjects 0. Zero entries give an empty index.
    for (int i = 0; i < entries; ++i)
        index.push_back({static_cast<std::uint32_t>(100 + i), "Entry " + std::to_string(i),
                         static_cast<std::uint16_t>(i),
                         {{"Index", static_cast<std::uint16_t>(entries)}, {"Subjects", 0}}});
    return index;
}

std::vector<std::uint8_t> TourEntryBytes(const TourEntryRecord& entry) {
    return RecordWriter().U32(entry.m_XrefId).U32(entry.m_DisplayMs).Data();
}

void WriteCatalogBlock(RecordWriter& w, const std::vector<CatalogRecordBytes>& records) {
    // The first record lies after two header words and one 8-byte entry per record. Two records of
    // 8 and 5 bytes give offsets 24 and 32 and a block size of 37.
    std::uint32_t offset = 8 + 8 * static_cast<std::uint32_t>(records.size());
    std::uint32_t size = offset;
    for (const CatalogRecordBytes& r : records) size += static_cast<std::uint32_t>(r.m_Record.size());
    w.U32(size).U32(static_cast<std::uint32_t>(records.size()));
    for (const CatalogRecordBytes& r : records) {
        w.U32(offset).U32(r.m_Id);
        offset += static_cast<std::uint32_t>(r.m_Record.size());
    }
    // The records must follow in the order of the offsets above, with no padding between them.
    for (const CatalogRecordBytes& r : records) w.Bytes(r.m_Record.data(), r.m_Record.size());
}

void WriteStyleSheets(RecordWriter& w, const std::vector<std::pair<std::string, std::string>>& sheets) {
    w.U16(static_cast<std::uint16_t>(sheets.size()));
    for (const auto& [name, source] : sheets) w.String(name).String(source);
}

namespace {

void WriteNewsSections(RecordWriter& w, const std::array<NewsSectionRecord, 14>& sections) {
    // The sections have no count of their own, so an unused one still writes its two strings and a
    // zero chapter count. A chapter takes the same space whatever its values, which lets the table
    // be measured before the offsets are known.
    for (const NewsSectionRecord& s : sections) {
        w.String(s.m_Name).String(s.m_Picture).I16(static_cast<std::int16_t>(s.m_Chapters.size()));
        for (const NewsChapterRecord& c : s.m_Chapters) w.I16(c.m_StoryCount).U32(c.m_StoryListOffset);
    }
}

// Everything of the part before the news review.
void WriteTitlePartHead(RecordWriter& w, const TitlePartDescription& part, TitlePartLayout* layout = nullptr) {
    TitlePartLayout ignored;
    TitlePartLayout& at = layout ? *layout : ignored;
    // Positions count from here, since w may already hold the product definition record.
    const std::size_t base = w.Size();
    at.m_CharStyles = w.Size() - base;
    w.I16(static_cast<std::int16_t>(part.m_CharStyles.size()));
    for (const CharStyleRecord& c : part.m_CharStyles) {
        w.I16(c.m_Id).I16(c.m_Second).Bytes(c.m_Colours.data(), c.m_Colours.size()).I16(c.m_Size);
        w.U16(c.m_Bold).U16(c.m_Italic).U16(c.m_Underline).U16(c.m_Transparent).String(c.m_Face).I16(c.m_Weight);
    }
    at.m_ParaStyles = w.Size() - base;
    w.I16(static_cast<std::int16_t>(part.m_ParaStyles.size()));
    for (const ParaStyleRecord& p : part.m_ParaStyles) {
        // The alignment byte sits between the second and third of the six values.
        w.I16(p.m_Id).I16(p.m_Values[0]).I16(p.m_Values[1]).U8(p.m_Alignment);
        for (int i = 2; i < 6; ++i) w.I16(p.m_Values[i]);
    }
    at.m_Transitions = w.Size() - base;
    w.I16(static_cast<std::int16_t>(part.m_Transitions.size()));
    for (const TransitionRecord& t : part.m_Transitions) {
        w.String(t.m_Name).I16(t.m_Kind).U16(t.m_Swap).U16(t.m_StepSize).U16(t.m_FrameCount).U32(t.m_Duration);
        w.U16(t.m_Compose);
        // Other kinds leave these two fields out even when they are set, so the record's length
        // depends on its kind.
        if (t.m_Kind == kSlideKind) w.I16(t.m_Direction).U16(t.m_Leader);
    }
    at.m_StyleSheets = w.Size() - base;
    WriteStyleSheets(w, part.m_StyleSheets);
    at.m_NewsBar = w.Size() - base;
    w.I16(part.m_NewsBarPanel).I16(part.m_NewsBarObject).I16(part.m_NothingToPrint).I16(part.m_NothingToCopy);
}

} // namespace

void WriteNewsReview(RecordWriter& w, const std::array<NewsSectionRecord, 14>& sections,
                     const std::vector<std::uint8_t>& storyArea) {
    WriteNewsSections(w, sections);
    w.U32(static_cast<std::uint32_t>(storyArea.size()));
    w.Bytes(storyArea.data(), storyArea.size());
}

std::vector<std::uint8_t> NewsStoryListBytes(const std::vector<NewsStoryRecord>& stories) {
    RecordWriter w;
    // The list carries no count; the chapter's m_StoryCount is what tells its length.
    for (const NewsStoryRecord& story : stories) w.U32(story.m_Page).String(story.m_Picture).String(story.m_Headline);
    return w.Data();
}

std::size_t NewsStoryAreaOffset(const TitlePartDescription& part) {
    RecordWriter w;
    WriteTitlePartHead(w, part);
    WriteNewsSections(w, part.m_Sections);
    // The 4 steps over the story area's size word to its first byte.
    return w.Size() + 4;
}

void PlaceNewsStories(std::array<NewsSectionRecord, 14>& sections, std::vector<std::uint8_t>& storyArea,
                      std::size_t areaStart, int section, int chapter, const std::vector<NewsStoryRecord>& stories) {
    // A section or chapter that does not exist throws std::out_of_range, and so does a negative
    // index, which the cast turns into a huge one.
    NewsChapterRecord& c = sections.at(static_cast<std::size_t>(section)).m_Chapters.at(static_cast<std::size_t>(chapter));
    c.m_StoryCount = static_cast<std::int16_t>(stories.size());
    // Taken before the list is appended: with the area starting at 500 and already holding 40
    // bytes, the list lies at 540. Placing a chapter twice repoints it and leaves the earlier list
    // in the area.
    c.m_StoryListOffset = static_cast<std::uint32_t>(areaStart + storyArea.size());
    const std::vector<std::uint8_t> list = NewsStoryListBytes(stories);
    storyArea.insert(storyArea.end(), list.begin(), list.end());
}

void PlaceNewsStories(TitlePartDescription& part, int section, int chapter, const std::vector<NewsStoryRecord>& stories) {
    // The area's own bytes are not part of the measured start, so repeated calls get the same
    // base.
    PlaceNewsStories(part.m_Sections, part.m_StoryArea, NewsStoryAreaOffset(part), section, chapter, stories);
}

std::size_t NewsReviewAreaOffset(const std::array<NewsSectionRecord, 14>& sections) {
    RecordWriter w;
    WriteNewsSections(w, sections);
    return w.Size() + 4;
}

void NewsReviewBarRecord::Write(RecordWriter& w) const {
    WriteDisplayObject(w, m_Object);
    w.I16(m_SectionTitle);
    for (const Slot& slot : m_Slots) {
        w.I16(slot.m_Picture).I16(slot.m_Headline);
        for (const auto* r : {&slot.m_Hit, &slot.m_StoryPicture, &slot.m_SectionPicture}) w.Rect((*r)[0], (*r)[1], (*r)[2], (*r)[3]);
    }
}

void TaggedTextRecord::Write(RecordWriter& w) const {
    // An empty file name selects inline text, and m_Buffer is then ignored.
    if (m_File.empty()) {
        w.U16(0).String(m_Text);
        return;
    }
    w.U16(1).String(m_File).U32(m_Buffer);
}

void NewsExtraRecord::Write(RecordWriter& w) const {
    WriteDisplayObject(w, m_Object);
    // An override changes only this word; the texts written below stay the same, so the record can
    // claim more or fewer than it holds.
    w.U16(m_Count ? *m_Count : static_cast<std::uint16_t>(m_Texts.size()));
    w.Rect(m_TextArea[0], m_TextArea[1], m_TextArea[2], m_TextArea[3]);
    for (const Text& t : m_Texts) {
        t.m_Text.Write(w);
        w.U32(t.m_Page).I16(t.m_Button);
    }
}

void NSTextColumnRecord::Write(RecordWriter& w) const {
    WriteDisplayObject(w, m_Object);
    w.Rect(m_Rect[0], m_Rect[1], m_Rect[2], m_Rect[3]);
    for (std::uint16_t v : m_Stored) w.U16(v);
    w.I16(m_StyleSheet).U16(m_RepaintOnChange).U16(m_KeepText).U16(m_Columns).U32(m_Gap);
    w.I16(m_PointCount ? *m_PointCount : static_cast<std::int16_t>(m_Points.size()));
    // The width is kept as 32 bits in the point but written as 16.
    for (const auto& p : m_Points) w.I32(p[0]).I32(p[1]).U16(static_cast<std::uint16_t>(p[2]));
    m_Text.Write(w);
    w.I16(m_LinkCount ? *m_LinkCount : static_cast<std::int16_t>(m_Links.size()));
    for (const HyperlinkRecordBytes& l : m_Links) w.String(l.m_Name).U32(l.m_Target).U16(l.m_Kind);
}

void WriteTitlePart(RecordWriter& w, const TitlePartDescription& part, TitlePartLayout* layout) {
    TitlePartLayout at;
    const std::size_t base = w.Size();
    WriteTitlePartHead(w, part, &at);
    at.m_NewsReview = w.Size() - base;
    // Taking the 4 back makes this 4 less than NewsStoryAreaOffset gives for the same part.
    at.m_StoryArea = at.m_NewsReview + NewsReviewAreaOffset(part.m_Sections) - 4; // its size word
    WriteNewsReview(w, part.m_Sections, part.m_StoryArea);
    at.m_Xref = w.Size() - base;
    WriteCatalogBlock(w, part.m_Xref);
    at.m_Index = w.Size() - base;
    WriteCatalogBlock(w, part.m_Index);
    at.m_Tour = w.Size() - base;
    WriteCatalogBlock(w, part.m_Tour);
    at.m_Mappings = w.Size() - base;
    // The mapping block is never left out: with no data given, an empty table stands in its place.
    const std::vector<std::uint8_t> mappings = part.m_MappingData.empty() ? EmptyMappingData() : part.m_MappingData;
    w.Bytes(mappings.data(), mappings.size());
    w.U16(0);
    at.m_SpritePool = w.Size() - base;
    // An empty pool adds nothing, which leaves m_SpritePool equal to m_End.
    w.Bytes(part.m_SpritePool.data(), part.m_SpritePool.size());
    at.m_End = w.Size() - base;
    if (layout) *layout = at;
}

void STextColumnRecord::Write(RecordWriter& w) const {
    WriteDisplayObject(w, m_Object);
    // The scrolling thing's fields are fixed at zero.
    w.ClassHeader("QVCScrollingThing").U16(0).I16(0).I32(0).I32(0).I32(0);
    w.Rect(m_View[0], m_View[1], m_View[2], m_View[3]);
    for (std::uint16_t word : m_Words) w.U16(word);
    w.I16(m_StyleSheet).U16(m_KeepText);
    m_Text.Write(w);
    for (const auto* partner : {&m_PartnerA, &m_PartnerB}) {
        w.U16(partner->has_value() ? 1 : 0);
        if (partner->has_value()) w.I16(**partner);
        // The background goes between the two partners, in the first pass, whether or not partner
        // A is set. With neither partner the bytes are a zero word, three colour bytes and a zero
        // word.
        if (partner == &m_PartnerA) w.U8(m_Background[0]).U8(m_Background[1]).U8(m_Background[2]);
    }
    w.U16(m_LinkCount.value_or(static_cast<std::uint16_t>(m_Links.size())));
    for (const HyperlinkRecordBytes& link : m_Links) w.String(link.m_Name).U32(link.m_Target).U16(link.m_Kind);
}

} // namespace testsupport
