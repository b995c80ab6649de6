#pragma once

#include "record_writer.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Mapping ".bin" files: little-endian record size and count, then the records.
std::string MappingFile(std::uint32_t recordSize, std::uint32_t count, const std::string& records);
// Records of one little-endian u32 each.
std::string IntRecordsFile(const std::vector<std::uint32_t>& values);
// Zero-terminated texts: the file of cumulative end offsets and the file of their characters.
std::pair<std::string, std::string> TextFiles(const std::vector<std::string>& texts);
// One bit set of byteCount bytes a row, with the listed bits set.
std::string BitSetFile(std::uint32_t byteCount, const std::vector<std::vector<std::uint32_t>>& rows);

// Data-object kinds of the mapping table.
enum MapDataKind : std::int16_t { kNoData = 0, kCdromData = 1, kHardDiskData = 2, kMemoryData = 3, kDynamicData = 4 };
struct DataRef {
    std::int16_t m_Kind = kNoData;
    std::string m_Path; // only its last "\" part is used
};
struct MapStepRecord {
    std::int16_t m_Type = 0; // 1 OPlay, 2 IPlay, 3 MPlay, 4 CPlay, 5 SPlay
    std::int16_t m_A = 0, m_B = 0;
    std::uint32_t m_Value = 0; // element or flag
};

// The big-endian mapping table: entries of (id, type id, the kind's record).
class MappingTableWriter {
public:
    // A kind with the base record (R2V, RR2BIN, RR2V, R2R, R2RR, BIN2RN, AND, EXCEPT, XOR, OR).
    MappingTableWriter& Base(std::int16_t id, std::int16_t type, const DataRef& data = {}, std::int16_t ownId = 0);
    MappingTableWriter& V2RR(std::int16_t id, std::int16_t source);
    MappingTableWriter& Strings(std::int16_t id, const DataRef& offsets, const DataRef& chars);
    MappingTableWriter& R2BC(std::int16_t id, std::uint32_t byteCount, const DataRef& offsets, const DataRef& numbers);
    MappingTableWriter& Agg(std::int16_t id, const std::vector<std::int16_t>& links,
                            const std::vector<MapStepRecord>& steps);
    // An entry whose record is given as it stands.
    MappingTableWriter& Raw(std::int16_t id, std::int16_t type, const std::vector<std::uint8_t>& record);

    void Write(RecordWriter& w) const;
    std::vector<std::uint8_t> Bytes() const;

private:
    static void BaseRecord(RecordWriter& w, const DataRef& data, std::int16_t ownId);
    std::int16_t m_Count = 0;
    RecordWriter m_Entries;
};

struct ColumnSetRecord {
    std::array<std::int16_t, 12> m_Triples{};
    std::int16_t m_StringId = 0;
    std::vector<std::int16_t> m_Entries = std::vector<std::int16_t>(34, 0);
};

// The mapping data of the title's part: the table, six ids, the column sets' ids.
void WriteMappingData(RecordWriter& w, const MappingTableWriter& table, const std::array<std::int16_t, 6>& ids,
                      const std::vector<ColumnSetRecord>& sets);
// An empty table, zero ids and one column set of zeros.
std::vector<std::uint8_t> EmptyMappingData();

// A search index over stories: the word list with a bit set of stories a word, the stories' hit texts,
// and the aggregates that search them. Modes 1-4 combine the two terms by AND, OR, EXCEPT and XOR.
struct StoryWords {
    std::uint32_t m_First = 0;  // characters 7-12 of the hit text
    std::uint32_t m_Second = 0; // characters 41-46
    std::string m_Heading;
    std::string m_Text;
    int m_Section = -1; // the title's section (0-13) of a sectioned index
};
struct SearchIndex {
    std::vector<std::pair<std::string, std::string>> m_Files; // file name, bytes
    std::vector<std::uint8_t> m_MappingData;
    std::vector<std::string> m_Words; // sorted
};
// The result rows' texts are SGML: with a row style, each heading (and the year before it) is set in that
// style's tag; without one it is plain text.
SearchIndex BuildSearchIndex(const std::vector<StoryWords>& stories, std::int16_t dataKind = kCdromData,
                             const std::string& rowStyle = "");
// The mapping ids of a sectioned index that title data may name: the aggregate that gives each result row
// its text (a pass-through to the plain hit texts at first), and the hit texts with the year before the
// heading.
inline constexpr std::int16_t kResultTextsMapping = 23, kHitTexts = 13, kDatedHitTexts = 24;
// A sectioned index: sectionColumns[s] is the column that switches section s on (mode 2, OR) and off (mode 4,
// XOR) in the mask of sections the results keep. The last search's stories and the mask are kept in memory;
// the run mapping gives the results, the stories of the last search in the sections switched on. Column 9
// switches every section on, column 8 makes every story the last search's.
SearchIndex BuildSectionedSearchIndex(const std::vector<StoryWords>& stories, std::span<const std::int32_t> sectionColumns,
                                      std::int16_t dataKind = kCdromData, const std::string& rowStyle = "");
// The lower-cased words (letters and digits) of a text.
std::vector<std::string> WordsOf(const std::string& text);
// The hit text of a story: its numbers in characters 7-12 and 41-46, its heading from 47 on.
std::string HitText(const StoryWords& story);
// The name of the mapping data record beside the index's files.
inline constexpr const char* kMappingDataFile = "MAPDATA.REC";
// Writes the index's files and its mapping data record into the host folder (made when missing); false,
// with the reason, when a file cannot be written.
bool WriteSearchIndex(const SearchIndex& index, const std::string& folder, std::string* error);
// Reads a word list: one story a line, first number TAB second number TAB heading TAB text, then, in a
// sectioned list, TAB the story's section (0-13).
std::vector<StoryWords> ParseWordList(const std::string& text);
// A story of the list has a section.
bool HasSections(const std::vector<StoryWords>& stories);

} // namespace testsupport
