/*
 * Builds the binary files of a word search over a list of stories. ParseWordList turns text into
 * stories, and BuildIndex derives from them a sorted word list, one bit set of stories per word
 * and the texts of the result rows. It then describes these files in a table of numbered mappings,
 * which MappingTableWriter encodes record by record. Mappings refer to each other and to their
 * files only by id and path, so the ids in the table, the column set and the closing id list must
 * agree. WriteSearchIndex puts the finished parts into a folder.
 */
#include "mapping_writer.h"

#include "foundation/text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace testsupport {
namespace {

// Shifting makes the byte order independent of the host: 0x0102 gives the bytes 02 01 00 00.
void PutLittle(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace

// Puts an eight-byte header, record size and then count, before the records. Nothing checks the
// three against each other, so the caller must pass exactly recordSize * count bytes of records.
std::string MappingFile(std::uint32_t recordSize, std::uint32_t count, const std::string& records) {
    std::string out;
    PutLittle(out, recordSize);
    PutLittle(out, count);
    return out + records;
}

std::string IntRecordsFile(const std::vector<std::uint32_t>& values) {
    std::string records;
    for (std::uint32_t v : values) PutLittle(records, v);
    return MappingFile(4, static_cast<std::uint32_t>(values.size()), records);
}

// Returns the offsets file and the characters file as a pair. Each offset is the end of a text,
// its terminating zero included, so a text starts where the one before it ends. For "ab" and "c"
// the characters are "ab\0c\0" and the offsets 3 and 5.
std::pair<std::string, std::string> TextFiles(const std::vector<std::string>& texts) {
    std::vector<std::uint32_t> ends;
    std::string chars;
    for (const std::string& t : texts) {
        chars += t;
        chars.push_back('\0');
        ends.push_back(static_cast<std::uint32_t>(chars.size()));
    }
    return {IntRecordsFile(ends), MappingFile(1, static_cast<std::uint32_t>(chars.size()), chars)};
}

// Makes one row of byteCount bytes per list, lowest bit first: number 10 sets bit 2 of byte 1,
// which is the value 4. A number beyond the row is dropped, so that it cannot spill into the next
// row.
std::string BitSetFile(std::uint32_t byteCount, const std::vector<std::vector<std::uint32_t>>& rows) {
    std::string records;
    for (const auto& bits : rows) {
        std::string row(byteCount, '\0');
        for (std::uint32_t b : bits)
            if (b / 8 < byteCount) row[b / 8] = static_cast<char>(row[b / 8] | (1 << (b % 8)));
        records += row;
    }
    return MappingFile(byteCount, static_cast<std::uint32_t>(rows.size()), records);
}

// Writes a reference in a variable layout: a presence flag, then the kind only when there is data,
// then the path only when that data is not dynamic. The own id always closes the record.
void MappingTableWriter::BaseRecord(RecordWriter& w, const DataRef& data, std::int16_t ownId) {
    w.U16(data.m_Kind != kNoData ? 1 : 0);
    if (data.m_Kind != kNoData) {
        w.I16(data.m_Kind);
        if (data.m_Kind != kDynamicData) w.String(data.m_Path);
    }
    w.I16(ownId);
}

// An ownId of 0 means that the record repeats the entry's id.
MappingTableWriter& MappingTableWriter::Base(std::int16_t id, std::int16_t type, const DataRef& data,
                                             std::int16_t ownId) {
    m_Entries.I16(id).I16(type);
    BaseRecord(m_Entries, data, ownId != 0 ? ownId : id);
    ++m_Count;
    return *this;
}

MappingTableWriter& MappingTableWriter::V2RR(std::int16_t id, std::int16_t source) {
    m_Entries.I16(id).I16(9).I16(source);
    ++m_Count;
    return *this;
}

// Both base records carry the id of the entry itself, as a text mapping is one mapping over two
// files.
MappingTableWriter& MappingTableWriter::Strings(std::int16_t id, const DataRef& offsets, const DataRef& chars) {
    m_Entries.I16(id).I16(14);
    BaseRecord(m_Entries, offsets, id);
    BaseRecord(m_Entries, chars, id);
    ++m_Count;
    return *this;
}

MappingTableWriter& MappingTableWriter::R2BC(std::int16_t id, std::uint32_t byteCount, const DataRef& offsets,
                                             const DataRef& numbers) {
    m_Entries.I16(id).I16(15).U32(byteCount);
    BaseRecord(m_Entries, offsets, id);
    BaseRecord(m_Entries, numbers, id);
    ++m_Count;
    return *this;
}

// Writes the counted links and then the counted steps. The length of a step depends on its type:
// types 1 and 2 leave out m_B, type 3 has both ids and the value, and other types have the two ids
// without a value. A new step type with another layout needs its own case here.
MappingTableWriter& MappingTableWriter::Agg(std::int16_t id, const std::vector<std::int16_t>& links,
                                            const std::vector<MapStepRecord>& steps) {
    m_Entries.I16(id).I16(7).I16(static_cast<std::int16_t>(links.size()));
    for (std::int16_t l : links) m_Entries.I16(l);
    m_Entries.I16(static_cast<std::int16_t>(steps.size()));
    for (const MapStepRecord& s : steps) {
        m_Entries.I16(s.m_Type);
        switch (s.m_Type) {
        case 1:
        case 2: m_Entries.I16(s.m_A).U32(s.m_Value); break;
        case 3: m_Entries.I16(s.m_A).I16(s.m_B).U32(s.m_Value); break;
        default: m_Entries.I16(s.m_A).I16(s.m_B); break;
        }
    }
    ++m_Count;
    return *this;
}

// The bytes are taken as they are, so a test can add a record that the other methods would not
// produce.
MappingTableWriter& MappingTableWriter::Raw(std::int16_t id, std::int16_t type, const std::vector<std::uint8_t>& record) {
    m_Entries.I16(id).I16(type).Bytes(record.data(), record.size());
    ++m_Count;
    return *this;
}

// Entries gather in a writer of their own because their count comes first in the output and is
// known only at the end.
void MappingTableWriter::Write(RecordWriter& w) const {
    w.I16(m_Count).Append(m_Entries);
}

std::vector<std::uint8_t> MappingTableWriter::Bytes() const {
    RecordWriter w;
    Write(w);
    return w.Data();
}

// Fixes the order of the whole block: the table, the six ids, then each set as triples, string id
// and entries. The number of sets is not written, so a reader has to know it.
void WriteMappingData(RecordWriter& w, const MappingTableWriter& table, const std::array<std::int16_t, 6>& ids,
                      const std::vector<ColumnSetRecord>& sets) {
    table.Write(w);
    for (std::int16_t id : ids) w.I16(id);
    for (const ColumnSetRecord& s : sets) {
        for (std::int16_t id : s.m_Triples) w.I16(id);
        w.I16(s.m_StringId);
        for (std::int16_t id : s.m_Entries) w.I16(id);
    }
}

// A table with a count of 0, six zero ids and one default column set.
std::vector<std::uint8_t> EmptyMappingData() {
    RecordWriter w;
    WriteMappingData(w, MappingTableWriter(), {}, {ColumnSetRecord()});
    return w.Data();
}

// Splits at every character other than ASCII letters and digits and lowers the case, keeping order
// and repeats: "Don't 2" gives "don", "t" and "2". The space added to the text ends the last word,
// which would otherwise be lost.
std::vector<std::string> WordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char ch : text + " ") {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) word.push_back(ch);
        else if (c >= 'A' && c <= 'Z') word.push_back(static_cast<char>(c - 'A' + 'a'));
        else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// The head is a fixed 46 characters, 6 + 6 + 28 + 6, so the heading starts at offset 46. The
// modulo keeps each number within its six columns: 1234567 is written as 234567.
std::string HitText(const StoryWords& story) {
    char head[64];
    std::snprintf(head, sizeof head, "%6s%6u%28s%6u", "", story.m_First % 1000000u, "", story.m_Second % 1000000u);
    return std::string(head) + story.m_Heading.substr(0, 1400);
}

// Reads one story per line from tab-separated fields: two numbers, the heading and an optional
// text. Blank lines, lines starting with # and lines with fewer than three fields are skipped
// without notice.
std::vector<StoryWords> ParseWordList(const std::string& text) {
    std::vector<StoryWords> stories;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::size_t f = 0;
        // At most three splits are made, so further tabs stay inside the fourth field, where the
        // section is looked for.
        for (int i = 0; i < 3; ++i) {
            const std::size_t tab = line.find('\t', f);
            if (tab == std::string::npos) break;
            fields.push_back(line.substr(f, tab - f));
            f = tab + 1;
        }
        fields.push_back(line.substr(f));
        if (fields.size() < 3) continue;
        StoryWords s;
        // strtoul gives 0 for a field without leading digits, so such a line still makes a story.
        s.m_First = static_cast<std::uint32_t>(std::strtoul(fields[0].c_str(), nullptr, 10));
        s.m_Second = static_cast<std::uint32_t>(std::strtoul(fields[1].c_str(), nullptr, 10));
        s.m_Heading = fields[2];
        if (fields.size() > 3) s.m_Text = fields[3];
        // A section is one or two digits after the last tab of the text. "some words\t7" becomes
        // the text "some words" in section 7, while "some words\t123" stays text as a whole.
        const std::size_t tab = s.m_Text.rfind('\t');
        if (tab != std::string::npos) {
            const std::string section = s.m_Text.substr(tab + 1);
            if (!section.empty() && section.size() <= 2 &&
                std::all_of(section.begin(), section.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                s.m_Section = std::atoi(section.c_str());
                s.m_Text.erase(tab);
            }
        }
        stories.push_back(std::move(s));
    }
    return stories;
}

// A negative section marks a story that has none, so a single story with a section is enough.
bool HasSections(const std::vector<StoryWords>& stories) {
    return std::any_of(stories.begin(), stories.end(), [](const StoryWords& s) { return s.m_Section >= 0; });
}

namespace {

// Builds both forms of the index. The words, bit sets and hit texts are common to them; a null
// sectionColumns gives the plain search, and otherwise the mappings that filter by section are
// added.
SearchIndex BuildIndex(const std::vector<StoryWords>& stories, std::int16_t dataKind,
                       const std::span<const std::int32_t>* sectionColumns, const std::string& rowStyle) {
    // The hit text of a story whose heading is set in the row style, when there is one.
    const auto rowText = [&rowStyle](StoryWords s, const std::string& heading) {
        // The story is a copy, so the caller's heading stays without the style tags.
        s.m_Heading = rowStyle.empty() ? heading : "<" + rowStyle + ">" + heading + "</" + rowStyle + ">";
        return HitText(s);
    };
    // Each word with the stories that hold it, in the order the searches compare texts.
    std::map<std::string, std::vector<std::uint32_t>> postings;
    for (std::size_t i = 0; i < stories.size(); ++i) {
        for (const std::string& w : WordsOf(stories[i].m_Heading + " " + stories[i].m_Text)) {
            // Words are cut to 50 characters, so longer ones with the same beginning share one
            // list.
            auto& list = postings[w.substr(0, 50)];
            // Stories are visited in rising order, so comparing with the last number is enough to
            // enter a story once per word.
            if (list.empty() || list.back() != i) list.push_back(static_cast<std::uint32_t>(i));
        }
    }
    SearchIndex index;
    std::vector<std::vector<std::uint32_t>> rows;
    for (auto& [word, list] : postings) index.m_Words.push_back(word);
    // The map orders words by bytes, which may differ from CompareText, so they are sorted again
    // before the rows are laid out. Row n of the bit sets must belong to word n.
    std::sort(index.m_Words.begin(), index.m_Words.end(),
              [](const std::string& a, const std::string& b) { return CompareText(a.c_str(), b.c_str()) < 0; });
    for (const std::string& w : index.m_Words) rows.push_back(postings[w]);
    // Rounds up to whole bytes: 8 stories take 1 byte, 9 take 2.
    const std::uint32_t byteCount = static_cast<std::uint32_t>((stories.size() + 7) / 8);

    std::vector<std::string> hits;
    for (const StoryWords& s : stories) hits.push_back(rowText(s, s.m_Heading));
    auto [wordEnds, wordChars] = TextFiles(index.m_Words);
    auto [hitEnds, hitChars] = TextFiles(hits);
    index.m_Files = {{"WORDS.OFF", wordEnds}, {"WORDS.CHR", wordChars}, {"WORDS.BIT", BitSetFile(byteCount, rows)},
                     {"STORIES.OFF", hitEnds}, {"STORIES.CHR", hitChars}};

    auto ref = [dataKind](const std::string& name) { return DataRef{dataKind, "\\MAPBIN\\" + name}; };
    MappingTableWriter table;
    // Mappings 2 and 3 share the word texts, and 4 and 5 share WORDS.BIT. This gives aggregate 14
    // two separate paths, 2 to 4 and 3 to 5, which meet in mapping 10.
    table.Strings(1, ref("WORDS.OFF"), ref("WORDS.CHR"))
        .V2RR(2, 1)
        .V2RR(3, 1)
        .Base(4, 8, ref("WORDS.BIT"))
        .Base(5, 8, ref("WORDS.BIT"))
        .Base(6, 16)
        .Base(7, 19)
        .Base(8, 17)
        .Base(9, 18)
        .Agg(10, {6}, {{2, 6, 0, 0}, {1, 6, 0, 0}})
        .Base(11, 13)
        .Base(12, 11)
        .Strings(kHitTexts, ref("STORIES.OFF"), ref("STORIES.CHR"));
    ColumnSetRecord set;
    set.m_StringId = 1;
    // Stays 0 in the plain index, which has no modes mapping to name in the closing ids.
    std::int16_t modes = 0;
    if (sectionColumns == nullptr) {
        // The terms' rows, their bit sets, combined, as story numbers into mapping 12.
        table.Agg(14, {2, 3, 4, 5, 10, 11},
                  {{2, 2, 0, 1}, {3, 2, 4, 0}, {2, 3, 0, 1}, {3, 3, 5, 0}, {4, 4, 10, 0}, {3, 5, 10, 0},
                   {3, 10, 11, 0}, {5, 11, 12, 0}})
            // A result row: its story number, then the story's hit text.
            .Agg(15, {12, 13}, {{2, 12, 0, 0}, {3, 12, 13, 0}, {1, 13, 0, 0}});
        set.m_Triples = {15, 0, 14, 0, 0, 0, 0, 0, 0, 0, 2, 13};
    } else {
        // These ids follow the 1 to 15 used above and must stay clear of the section ids, which
        // start at 40.
        enum : std::int16_t { kLast = 16, kMask = 17, kAll = 18, kModes = 19, kRun = 20, kMaskAll = 21, kLastAll = 22 };
        std::vector<std::uint32_t> all;
        for (std::uint32_t i = 0; i < stories.size(); ++i) all.push_back(i);
        // A single row with every story's bit set; kMaskAll and kLastAll both take it as their
        // source.
        index.m_Files.push_back({"ALL.BIT", BitSetFile(byteCount, {all})});
        std::vector<std::string> dated;
        // Row n is story n here as in the plain hit texts, so a story number fits whichever of the
        // two the texts aggregate is directed to.
        for (const StoryWords& s : stories) dated.push_back(rowText(s, std::to_string(s.m_Second) + "  " + s.m_Heading));
        auto [datedEnds, datedChars] = TextFiles(dated);
        index.m_Files.push_back({"DATED.OFF", datedEnds});
        index.m_Files.push_back({"DATED.CHR", datedChars});
        // The terms' stories become the last search's; the run mapping keeps those of the sections switched
        // on, as story numbers into mapping 12.
        // (An aggregate finds its links among the mappings read before it.)
        table.Base(kLast, 8, {kDynamicData, ""})
            .Base(kMask, 8, {kDynamicData, ""})
            .Base(kAll, 8, ref("ALL.BIT"))
            .Agg(kModes, {7}, {{2, 7, 0, 0}, {1, 7, 0, 0}})
            .Agg(kResultTextsMapping, {kHitTexts}, {{2, kHitTexts, 0, 0}, {1, kHitTexts, 0, 0}})
            .Strings(kDatedHitTexts, ref("DATED.OFF"), ref("DATED.CHR"))
            .Agg(14, {2, 3, 4, 5, 10},
                 {{2, 2, 0, 1}, {3, 2, 4, 0}, {2, 3, 0, 1}, {3, 3, 5, 0}, {4, 4, 10, 0}, {3, 5, 10, 0},
                  {5, 10, kLast, 0}})
            // A result row: its story number, then its text through the redirectable texts' aggregate.
            .Agg(15, {12, kResultTextsMapping},
                 {{2, 12, 0, 0}, {3, 12, kResultTextsMapping, 0}, {1, kResultTextsMapping, 0, 0}})
            .Agg(kRun, {kLast, kMask, 6, 11},
                 {{2, kLast, 0, 1}, {2, kMask, 0, 0}, {4, kLast, 6, 0}, {3, kMask, 6, 0}, {3, 6, 11, 0}, {5, 11, 12, 0}})
            .Agg(kMaskAll, {kAll}, {{2, kAll, 0, 0}, {5, kAll, kMask, 0}})
            .Agg(kLastAll, {kAll}, {{2, kAll, 0, 0}, {5, kAll, kLast, 0}});
        // Each section's stories, and the column that combines them into the mask in the mode set.
        for (std::size_t section = 0; section < sectionColumns->size(); ++section) {
            std::vector<std::uint32_t> members;
            for (std::uint32_t i = 0; i < stories.size(); ++i)
                if (stories[i].m_Section == static_cast<int>(section)) members.push_back(i);
            const int column = (*sectionColumns)[section];
            // A section without stories, or with a column outside the set, gets no file and no
            // mappings, and its column keeps the default entry.
            if (members.empty() || column < 0 || column >= static_cast<int>(set.m_Entries.size())) continue;
            char name[16];
            std::snprintf(name, sizeof name, "SECT%02u.BIT", static_cast<unsigned>(section));
            index.m_Files.push_back({name, BitSetFile(byteCount, {members})});
            // Section 3 gets the ids 43 and 63. The two ranges meet at 60, so sections have to
            // stay below 20.
            const auto bits = static_cast<std::int16_t>(40 + section), combine = static_cast<std::int16_t>(60 + section);
            table.Base(bits, 8, ref(name))
                .Agg(combine, {kMask, bits, kModes},
                     {{2, kMask, 0, 0}, {2, bits, 0, 0}, {4, kMask, kModes, 0}, {3, bits, kModes, 0}, {5, kModes, kMask, 0}});
            set.m_Entries[static_cast<std::size_t>(column)] = combine;
        }
        // Set after the loop, these replace whatever a section put in columns 8 and 9, so section
        // columns should avoid both.
        set.m_Entries[8] = kLastAll;
        set.m_Entries[9] = kMaskAll;
        set.m_Triples = {15, 0, 14, 0, 0, 0, kRun, 0, 0, 0, 2, kHitTexts};
        modes = kModes;
    }
    RecordWriter w;
    // The ids named here must match the mappings added above, as the writer checks none of them.
    WriteMappingData(w, table, {10, modes, 6, 7, 8, 9}, {set});
    index.m_MappingData = w.Data();
    return index;
}

} // namespace

SearchIndex BuildSearchIndex(const std::vector<StoryWords>& stories, std::int16_t dataKind, const std::string& rowStyle) {
    return BuildIndex(stories, dataKind, nullptr, rowStyle);
}

SearchIndex BuildSectionedSearchIndex(const std::vector<StoryWords>& stories, std::span<const std::int32_t> sectionColumns,
                                      std::int16_t dataKind, const std::string& rowStyle) {
    return BuildIndex(stories, dataKind, &sectionColumns, rowStyle);
}

// Stops at the first file that fails and leaves those already written in place. The mapping data
// goes last. A folder that cannot be created is not reported by itself but shows as a failure to
// write the first file; error may be null.
bool WriteSearchIndex(const SearchIndex& index, const std::string& folder, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    auto write = [&](const std::string& name, const char* data, std::size_t size) {
        std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(data, static_cast<std::streamsize>(size));
        if (out) return true;
        if (error) *error = "cannot write " + folder + "/" + name;
        return false;
    };
    for (const auto& [name, bytes] : index.m_Files)
        if (!write(name, bytes.data(), bytes.size())) return false;
    return write(kMappingDataFile, reinterpret_cast<const char*>(index.m_MappingData.data()),
                 index.m_MappingData.size());
}

} // namespace testsupport
