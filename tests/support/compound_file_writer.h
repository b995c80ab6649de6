#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Compound files (512-byte sectors, 64-byte mini sectors). Streams below 4096 bytes go to the mini
// stream, larger ones to sectors of their own. A FAT of more than the header's 109 sectors is listed on in
// DIFAT sectors. Names are stored as given; each storage's children form a balanced tree ordered by name
// length, then by 16-bit characters.
class CompoundFileWriter {
public:
    // Paths are '/'-separated ("PICS/ONE.PNG"); storages on the way are made as needed. A storage's class
    // id holds three u32 values: a value, its data window's start and the window's length.
    void AddStorage(const std::string& path, std::uint32_t value = 0, std::uint32_t windowStart = 0,
                    std::uint32_t windowLength = 0);
    void AddStream(const std::string& path, const std::string& bytes);
    // Every number and name written big-endian, with the byte-order mark saying so.
    void SetBigEndian(bool big) { m_BigEndian = big; }
    // Unused mini sectors before the first stream's (a stub can then start at any mini sector).
    void SetMiniPadding(std::uint32_t miniSectors) { m_MiniPadding = miniSectors; }
    // The mini sectors of every mini stream, listed in reverse (chains that run backwards).
    void SetReversedMiniChains(bool reversed) { m_Reversed = reversed; }
    // The directory, the mini FAT and the mini stream after the large streams, as some writers place them
    // (in a large file their chains then lie in FAT sectors that only the DIFAT names).
    void SetTablesLast(bool last) { m_TablesLast = last; }

    std::string Build() const;

private:
    struct Node {
        std::string m_Name;
        bool m_Storage = true;
        std::string m_Bytes;
        std::uint32_t m_ClassId[3] = {};
        std::vector<int> m_Children;
    };
    int Child(int parent, const std::string& name, bool storage);
    int Make(const std::string& path, bool storage);

    std::vector<Node> m_Nodes{Node{"Root Entry", true, {}, {}, {}}};
    bool m_BigEndian = false;
    std::uint32_t m_MiniPadding = 0;
    bool m_Reversed = false;
    bool m_TablesLast = false;
};

// A member stub pointing into the data file: "LINK", its offset and length, the member's first 112 bytes.
std::string LinkStub(std::uint32_t offset, std::uint32_t length, const std::string& bytes);
// A member stub naming an outside file.
std::string RefStub(const std::string& path);

// An index and data file pair: each member ("STORAGE/NAME", one storage deep or at the root) gets a LINK
// stub; the members of a storage lie together in the data file and the storage's window spans them.
struct MungePair {
    std::string m_Index;
    std::string m_Data;
};
MungePair BuildMungePair(const std::vector<std::pair<std::string, std::string>>& members);

} // namespace testsupport
