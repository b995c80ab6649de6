#pragma once

#include "record_writer.h"
#include "title_file_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The title's own part of the data file, written after the product definition record in the
// product-definition section.

struct CharStyleRecord {
    std::int16_t m_Id = 0, m_Second = 0;
    std::array<std::uint8_t, 12> m_Colours{255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::int16_t m_Size = 200;
    std::uint16_t m_Bold = 0, m_Italic = 0, m_Underline = 0, m_Transparent = 1;
    std::string m_Face = "Arial";
    std::int16_t m_Weight = 0;
};
struct ParaStyleRecord {
    std::int16_t m_Id = 0;
    std::array<std::int16_t, 6> m_Values{};
    std::uint8_t m_Alignment = 'L';
};

// Kind ids: 0 "Disolve", 1 "None", 2 "Null", 3 "Slide".
enum TransitionKindIds : std::int16_t { kDisolveKind = 0, kNoneKind = 1, kNullKind = 2, kSlideKind = 3 };
struct TransitionRecord {
    std::string m_Name;
    std::int16_t m_Kind = kNoneKind;
    std::uint16_t m_Swap = 1, m_StepSize = 1, m_FrameCount = 1;
    std::uint32_t m_Duration = 1;
    std::uint16_t m_Compose = 1;
    // Slide only.
    std::int16_t m_Direction = 0;
    std::uint16_t m_Leader = 0;
};

struct NewsChapterRecord {
    std::int16_t m_StoryCount = 0;
    std::uint32_t m_StoryListOffset = 0;
};
// A story of a chapter's list: the page it opens, its picture and headline.
struct NewsStoryRecord {
    std::uint32_t m_Page = 0xFFFFFFFFu;
    std::string m_Picture, m_Headline;
};
struct NewsSectionRecord {
    std::string m_Name, m_Picture;
    std::vector<NewsChapterRecord> m_Chapters;
};

struct PageAddressRecord {
    std::vector<std::pair<std::uint32_t, std::string>> m_Levels; // page id, transition name
    std::optional<std::string> m_Story;                          // story code
};
struct IndexEntryRecord {
    std::uint32_t m_Id = 0;
    std::string m_Name;
    std::uint16_t m_NextIndex = 0;
    std::vector<std::pair<std::string, std::uint16_t>> m_Headings; // heading, skip index
};
struct TourEntryRecord {
    std::uint32_t m_XrefId = 0;
    std::uint32_t m_DisplayMs = 0;
};
// A catalogue entry: the record id and the record's bytes.
struct CatalogRecordBytes {
    std::uint32_t m_Id = 0;
    std::vector<std::uint8_t> m_Record;
};

void WritePageAddress(RecordWriter& w, const PageAddressRecord& address);
// A link target: the page address, the object id and the anchor texts.
struct LinkTargetRecord {
    PageAddressRecord m_Address;
    std::int16_t m_ObjectId = -1;
    std::vector<std::string> m_Parameters;
};
void WriteLinkTarget(RecordWriter& w, const LinkTargetRecord& target);
// One news-in-brief item: id, link flags (2 left, 1 right), the links, end position, rectangle, class id,
// then the text column's whole record.
struct NewsBriefRecord {
    std::int16_t m_Id = 0;
    std::optional<LinkTargetRecord> m_Left, m_Right;
    std::uint16_t m_End = 0;
    std::array<std::int32_t, 4> m_Rect{};
    std::int16_t m_ClassId = 0;
    std::vector<std::uint8_t> m_Column;
};
// The "NewsInBrief" record after the display-object record: the item style (a string-table index) and the
// items.
void WriteNewsInBrief(RecordWriter& w, std::int16_t styleIndex, const std::vector<NewsBriefRecord>& items);
std::vector<std::uint8_t> PageAddressBytes(const PageAddressRecord& address);
std::vector<std::uint8_t> IndexEntryBytes(const IndexEntryRecord& entry);
std::vector<std::uint8_t> TourEntryBytes(const TourEntryRecord& entry);
// The index outline's data manager record: row height, closed and open marker names, indent, row style
// name, first entry index.
std::vector<std::uint8_t> IndexListRecord(std::uint16_t rowHeight, const std::string& closedMarker,
                                          const std::string& openMarker, std::uint16_t indent,
                                          const std::string& rowStyle, std::int16_t firstEntry);
// A small index under one top heading: people, places with a sub-heading, and an entry of its own,
// with their skip and next indexes.
std::vector<IndexEntryRecord> SmallIndex();
// A top heading over one heading of the given number of entries.
std::vector<IndexEntryRecord> WideIndex(int entries);
// A catalogue block: size, count, the entries (record offset from the block start, id), then the records.
void WriteCatalogBlock(RecordWriter& w, const std::vector<CatalogRecordBytes>& records);

// The 14 sections of the news review, then the story area's size and bytes.
void WriteNewsReview(RecordWriter& w, const std::array<NewsSectionRecord, 14>& sections,
                     const std::vector<std::uint8_t>& storyArea = {});

// A "NewsReviewBar" record after its class id: the display-object record, the section-title object id,
// then per slot (previous, current, next) the picture and headline object ids and three rectangles.
struct NewsReviewBarRecord {
    struct Slot {
        std::int16_t m_Picture = -1, m_Headline = -1;
        std::array<std::int32_t, 4> m_Hit{}, m_StoryPicture{}, m_SectionPicture{};
    };
    DisplayObjectRecord m_Object;
    std::int16_t m_SectionTitle = -1;
    std::array<Slot, 3> m_Slots;

    void Write(RecordWriter& w) const;
};

// A text reference of the title data: inline text, or a buffer of a ".STR" file (named without extension).
struct TaggedTextRecord {
    std::string m_Text;
    std::string m_File; // not empty: the file and buffer
    std::uint32_t m_Buffer = 0;

    void Write(RecordWriter& w) const;
};

// A "NewsExtra" record after its class id: the display-object record, the count, the text area, then per
// text its reference, page id and button id. m_Count, when set, is written in place of the texts' count.
struct NewsExtraRecord {
    struct Text {
        TaggedTextRecord m_Text;
        std::uint32_t m_Page = 0;
        std::int16_t m_Button = 0;
    };
    DisplayObjectRecord m_Object;
    std::array<std::int32_t, 4> m_TextArea{};
    std::vector<Text> m_Texts;
    std::optional<std::uint16_t> m_Count;

    void Write(RecordWriter& w) const;
};

// A hyperlink record of a text column: name, target id, kind (1 link, 2 change page, 3 open page).
struct HyperlinkRecordBytes {
    std::string m_Name;
    std::uint32_t m_Target = 0;
    std::uint16_t m_Kind = 1;
};

// An "NSTextColumn" record after its class id: the display-object record, the rectangle, the four stored
// values, the style-sheet name (a table string index), repaint and keep flags, column count and gap, the
// outline's points (x, y, width), the text reference and the hyperlinks. The counts, when set, are written
// in place of the lists' sizes.
struct NSTextColumnRecord {
    DisplayObjectRecord m_Object;
    std::array<std::int32_t, 4> m_Rect{};
    std::array<std::uint16_t, 4> m_Stored{1, 0, 0, 0};
    std::int16_t m_StyleSheet = 0;
    std::uint16_t m_RepaintOnChange = 1, m_KeepText = 0, m_Columns = 1;
    std::uint32_t m_Gap = 1;
    std::vector<std::array<std::int32_t, 3>> m_Points;
    std::optional<std::int16_t> m_PointCount;
    TaggedTextRecord m_Text;
    std::vector<HyperlinkRecordBytes> m_Links;
    std::optional<std::int16_t> m_LinkCount;

    void Write(RecordWriter& w) const;
};

struct TitlePartDescription {
    std::vector<CharStyleRecord> m_CharStyles;
    std::vector<ParaStyleRecord> m_ParaStyles;
    std::vector<TransitionRecord> m_Transitions;
    std::vector<std::pair<std::string, std::string>> m_StyleSheets; // name, source
    std::int16_t m_NewsBarPanel = -1, m_NewsBarObject = -1, m_NothingToPrint = -1, m_NothingToCopy = -1;
    std::array<NewsSectionRecord, 14> m_Sections;
    std::vector<std::uint8_t> m_StoryArea;
    std::vector<CatalogRecordBytes> m_Xref, m_Index, m_Tour;
    // The mapping data (see mapping_writer.h); empty: an empty table.
    std::vector<std::uint8_t> m_MappingData;
    // The sprite pool's record (see sprite_writer.h), after the part's last word; empty: none.
    std::vector<std::uint8_t> m_SpritePool;
};

// A chapter's story list as it lies at the chapter's offset.
std::vector<std::uint8_t> NewsStoryListBytes(const std::vector<NewsStoryRecord>& stories);
// Where the story area starts, counted from the start of the title's part, the base of the story-list
// offsets; it depends on what comes before it (names and chapter counts), not on the offsets.
std::size_t NewsStoryAreaOffset(const TitlePartDescription& part);
// Appends a chapter's list to the story area, which starts at areaStart, and points the chapter (which
// must exist) at it, with its story count.
void PlaceNewsStories(std::array<NewsSectionRecord, 14>& sections, std::vector<std::uint8_t>& storyArea,
                      std::size_t areaStart, int section, int chapter, const std::vector<NewsStoryRecord>& stories);
// The same in a title part, whose story-list offsets count from the part's start.
void PlaceNewsStories(TitlePartDescription& part, int section, int chapter, const std::vector<NewsStoryRecord>& stories);
// Where the story area starts when the news review is written on its own (WriteNewsReview).
std::size_t NewsReviewAreaOffset(const std::array<NewsSectionRecord, 14>& sections);

// Appends the title's part to w, whose size so far is the title part's position in the section (the
// catalogues' block starts count from the section start).
// The named style sheets: a u16 count, then each one's name and source text.
void WriteStyleSheets(RecordWriter& w, const std::vector<std::pair<std::string, std::string>>& sheets);
// Where each kind of record of a written title part starts, counted from the part's start.
struct TitlePartLayout {
    std::size_t m_CharStyles = 0, m_ParaStyles = 0, m_Transitions = 0, m_StyleSheets = 0, m_NewsBar = 0;
    std::size_t m_NewsReview = 0, m_StoryArea = 0, m_Xref = 0, m_Index = 0, m_Tour = 0, m_Mappings = 0;
    std::size_t m_SpritePool = 0, m_End = 0;
};
void WriteTitlePart(RecordWriter& w, const TitlePartDescription& part, TitlePartLayout* layout = nullptr);

// An "STextColumn" record after its class id: the display-object record, the scrolling thing's part, the
// view rectangle, four words, the style sheet (a string-table index), the keep flag, the text, partner
// flag A [number], the background colour, partner flag B [number], then the link count and the links
// (anchor, target id, kind). m_LinkCount, when set, is written in place of the links' count.
struct STextColumnRecord {
    DisplayObjectRecord m_Object;
    std::array<std::int32_t, 4> m_View{};
    std::array<std::uint16_t, 4> m_Words{1, 0, 0, 0};
    std::int16_t m_StyleSheet = 0;
    std::uint16_t m_KeepText = 0;
    TaggedTextRecord m_Text;
    std::optional<std::int16_t> m_PartnerA, m_PartnerB;
    std::array<std::uint8_t, 3> m_Background{255, 255, 255};
    std::vector<HyperlinkRecordBytes> m_Links;
    std::optional<std::uint16_t> m_LinkCount;

    void Write(RecordWriter& w) const;
};

} // namespace testsupport
