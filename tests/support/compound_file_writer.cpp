/*
 * Builds compound files in memory from a tree of named storages and streams, and pairs of an index
 * file with the data file its stubs point into. Adding a path only grows the node tree; Build then
 * orders the directory, packs small streams into the mini stream, sizes the tables, assigns
 * sectors and finally writes the bytes. Nodes refer to each other by index, and node 0 is the root
 * throughout. BuildMungePair uses the same writer, with stubs as its streams.
 */
#include "compound_file_writer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

namespace testsupport {

namespace {

// These four values are no sector numbers: they mark an unused entry, the end of a chain, and the
// sectors that hold the FAT and the DIFAT.
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kFatMark = 0xFFFFFFFD;
constexpr std::uint32_t kDifatMark = 0xFFFFFFFC;
constexpr std::uint32_t kHeaderFat = 109;   // FAT sectors the header lists
// 127 entries take 508 of the 512 bytes; the last 4 hold the link to the next DIFAT sector.
constexpr std::uint32_t kDifatEntries = 127; // FAT sectors a DIFAT sector lists, before its next sector
// A stream of exactly this size already gets sectors of its own. The value also goes into the
// header, so a reader makes the same choice.
constexpr std::uint32_t kCutoff = 4096;

// Rounds up, so 513 bytes need 2 blocks of 512 and 0 bytes need none.
std::uint32_t Blocks(std::uint64_t bytes, std::uint32_t block) {
    return static_cast<std::uint32_t>((bytes + block - 1) / block);
}

// Length first, then the characters: the order of the directory trees.
bool NameBefore(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

// Writes numbers at fixed offsets in either byte order. It refers to the caller's string, which
// must already be long enough, as nothing here grows it.
struct Out {
    std::string& m_Bytes;
    bool m_Big;
    void U16(std::size_t at, std::uint32_t v) const {
        const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
        for (int i = 0; i < 2; ++i)
            m_Bytes[at + i] = static_cast<char>(b[m_Big ? 1 - i : i]);
    }
    void U32(std::size_t at, std::uint32_t v) const {
        for (int i = 0; i < 4; ++i)
            m_Bytes[at + (m_Big ? 3 - i : i)] = static_cast<char>(v >> (8 * i));
    }
};

} // namespace

// Finds a child by its exact name or makes it. An existing node comes back whatever its kind, and
// its storage flag is left as it was.
int CompoundFileWriter::Child(int parent, const std::string& name, bool storage) {
    for (int c : m_Nodes[parent].m_Children)
        if (m_Nodes[c].m_Name == name) return c;
    m_Nodes.push_back(Node{name, storage, {}, {}, {}});
    const int id = static_cast<int>(m_Nodes.size()) - 1;
    // The parent is looked up anew by index, because push_back may have moved the nodes.
    m_Nodes[parent].m_Children.push_back(id);
    return id;
}

// Walks the path from the root. Parts before the last slash are made as storages; only the last
// takes the requested kind.
int CompoundFileWriter::Make(const std::string& path, bool storage) {
    int at = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const bool last = slash == std::string::npos;
        at = Child(at, path.substr(start, last ? std::string::npos : slash - start), last ? storage : true);
        if (last) return at;
        start = slash + 1;
    }
}

// May come before or after the storage's streams are added, as the same node is reused; a second
// call replaces the three values.
void CompoundFileWriter::AddStorage(const std::string& path, std::uint32_t value, std::uint32_t windowStart,
                                    std::uint32_t windowLength) {
    Node& n = m_Nodes[Make(path, true)];
    n.m_ClassId[0] = value;
    n.m_ClassId[1] = windowStart;
    n.m_ClassId[2] = windowLength;
}

void CompoundFileWriter::AddStream(const std::string& path, const std::string& bytes) {
    m_Nodes[Make(path, false)].m_Bytes = bytes;
}

// The layout has to be settled before any byte is written: directory entries name start sectors,
// and those depend on how many sectors the FAT and DIFAT take.
std::string CompoundFileWriter::Build() const {
    // Directory order: the root, then depth first.
    std::vector<int> order;
    std::function<void(int)> visit = [&](int n) {
        order.push_back(n);
        for (int c : m_Nodes[n].m_Children)
            visit(c);
    };
    // Visiting the root first gives it entry 0, which links[0] and the e == 0 tests below rely on.
    visit(0);
    std::map<int, std::uint32_t> entryOf;
    for (std::size_t i = 0; i < order.size(); ++i)
        entryOf[order[i]] = static_cast<std::uint32_t>(i);

    struct Links {
        std::uint32_t left = kFree, right = kFree, child = kFree, start = kEnd, size = 0;
    };
    std::vector<Links> links(order.size());
    for (int n : order) {
        // A sorted copy: the directory keeps the order of adding, while the tree links follow the
        // name order.
        std::vector<int> kids = m_Nodes[n].m_Children;
        std::sort(kids.begin(), kids.end(),
                  [&](int a, int b) { return NameBefore(m_Nodes[a].m_Name, m_Nodes[b].m_Name); });
        // The middle name heads each range and the halves hang left and right of it: sorted A, B,
        // C gives B with A on its left and C on its right. An empty range gives the "no entry"
        // value.
        std::function<std::uint32_t(std::size_t, std::size_t)> tree = [&](std::size_t lo, std::size_t hi) {
            if (lo >= hi) return kFree;
            const std::size_t mid = (lo + hi) / 2;
            const std::uint32_t e = entryOf[kids[mid]];
            links[e].left = tree(lo, mid);
            links[e].right = tree(mid + 1, hi);
            return e;
        };
        links[entryOf[n]].child = tree(0, kids.size());
    }

    // The mini stream and its FAT.
    std::vector<std::uint32_t> miniFat(m_MiniPadding, kFree);
    std::string mini(std::size_t{m_MiniPadding} * 64, '\0');
    std::vector<std::pair<std::uint32_t, const std::string*>> bigStreams; // entry, bytes
    for (std::size_t e = 0; e < order.size(); ++e) {
        const Node& n = m_Nodes[order[e]];
        if (n.m_Storage) continue;
        links[e].size = static_cast<std::uint32_t>(n.m_Bytes.size());
        if (n.m_Bytes.size() >= kCutoff) {
            bigStreams.emplace_back(static_cast<std::uint32_t>(e), &n.m_Bytes);
            continue;
        }
        const std::uint32_t count = Blocks(n.m_Bytes.size(), 64);
        // An empty stream takes no sector and keeps the end mark as its start.
        if (count == 0) continue;
        const std::uint32_t first = static_cast<std::uint32_t>(miniFat.size());
        // Table and mini stream grow together, so mini sector i always lies at byte i * 64.
        miniFat.resize(first + count, kEnd);
        mini.resize(std::size_t{first + count} * 64, '\0');
        for (std::uint32_t i = 0; i < count; ++i) {
            // Reversed, a stream of 3 blocks starting at first 0 goes to mini sectors 2, 1, 0,
            // with the links 2 to 1, 1 to 0 and 0 to the end mark. Its start is then 2.
            const std::uint32_t at = m_Reversed ? first + count - 1 - i : first + i;
            const std::uint32_t next = i + 1 == count ? kEnd : (m_Reversed ? at - 1 : at + 1);
            miniFat[at] = next;
            const std::string piece = n.m_Bytes.substr(std::size_t{i} * 64, 64);
            mini.replace(std::size_t{at} * 64, piece.size(), piece);
        }
        links[e].start = m_Reversed ? first + count - 1 : first;
    }
    // The root entry describes the mini stream itself; its start follows once sectors are handed
    // out.
    links[0].size = static_cast<std::uint32_t>(mini.size());

    // A sector holds 4 directory entries of 128 bytes, or 128 table entries of 4 bytes.
    const std::uint32_t dirSectors = Blocks(order.size(), 4);
    const std::uint32_t miniFatSectors = Blocks(miniFat.size(), 128);
    const std::uint32_t miniSectors = Blocks(mini.size(), 512);
    std::uint32_t bigSectors = 0;
    for (const auto& b : bigStreams)
        bigSectors += Blocks(b.second->size(), 512);
    // The FAT sectors first, then the DIFAT sectors that list those past the header's 109.
    const std::uint32_t rest = dirSectors + miniFatSectors + miniSectors + bigSectors;
    auto difatFor = [](std::uint32_t fat) { return fat > kHeaderFat ? Blocks(fat - kHeaderFat, kDifatEntries) : 0; };
    std::uint32_t fatSectors = 1;
    // The FAT also has to cover its own sectors and the DIFAT's, so the count is raised until it
    // fits. With 127 other sectors one FAT sector is just enough (1 + 127 = 128); with 128 it
    // takes two.
    while (fatSectors * 128 < fatSectors + difatFor(fatSectors) + rest)
        ++fatSectors;
    const std::uint32_t difatSectors = difatFor(fatSectors);
    const std::uint32_t total = fatSectors + difatSectors + rest;

    std::vector<std::uint32_t> fat(std::size_t{fatSectors} * 128, kFree);
    for (std::uint32_t i = 0; i < fatSectors; ++i)
        fat[i] = kFatMark;
    for (std::uint32_t i = 0; i < difatSectors; ++i)
        fat[fatSectors + i] = kDifatMark;
    // Sectors are handed out upwards from here, so the order of the chain calls below decides the
    // file's layout.
    std::uint32_t next = fatSectors + difatSectors;
    // Reserves consecutive sectors and links them in the FAT; a count of 0 reserves nothing and
    // returns the end mark.
    auto chain = [&](std::uint32_t count) {
        const std::uint32_t first = count ? next : kEnd;
        for (std::uint32_t i = 0; i < count; ++i, ++next)
            fat[next] = i + 1 == count ? kEnd : next + 1;
        return first;
    };
    std::vector<std::uint32_t> bigStart;
    auto chainBig = [&] {
        for (const auto& b : bigStreams) {
            links[b.first].start = chain(Blocks(b.second->size(), 512));
            bigStart.push_back(links[b.first].start);
        }
    };
    // Exactly one of the two chainBig calls runs, so bigStart matches bigStreams index by index.
    if (m_TablesLast) chainBig();
    const std::uint32_t firstDir = chain(dirSectors);
    const std::uint32_t firstMiniFat = chain(miniFatSectors);
    links[0].start = chain(miniSectors);
    const std::uint32_t firstMini = links[0].start;
    if (!m_TablesLast) chainBig();

    // The header takes the first 512 bytes, so sector 0 begins at byte 512. Anything not written
    // later stays zero.
    std::string file(512 + std::size_t{total} * 512, '\0');
    const Out out{file, m_BigEndian};
    const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // Copied as plain bytes, the signature is the same in both byte orders.
    std::memcpy(file.data(), signature, 8);
    out.U16(24, 0x3E);
    out.U16(26, 3);
    // The byte-order mark goes through Out like other numbers, so it comes out as FE FF or FF FE
    // to match the file. The shifts after it, 9 and 6, give sectors of 512 and 64 bytes.
    out.U16(28, 0xFFFE);
    out.U16(30, 9);
    out.U16(32, 6);
    out.U32(44, fatSectors);
    out.U32(48, firstDir);
    out.U32(56, kCutoff);
    out.U32(60, miniFatSectors ? firstMiniFat : kEnd);
    out.U32(64, miniFatSectors);
    out.U32(68, difatSectors ? fatSectors : kEnd);
    out.U32(72, difatSectors);
    // The FAT occupies sectors 0 upwards, so a FAT sector's position in the list is also its
    // sector number.
    for (std::uint32_t i = 0; i < kHeaderFat; ++i)
        out.U32(76 + 4 * i, i < fatSectors ? i : kFree);
    auto sector = [](std::uint32_t s) { return 512 + std::size_t{s} * 512; };
    for (std::uint32_t d = 0; d < difatSectors; ++d) {
        const std::size_t at = sector(fatSectors + d);
        for (std::uint32_t i = 0; i < kDifatEntries; ++i) {
            // The second DIFAT sector (d = 1) begins with FAT sector 109 + 127 = 236.
            const std::uint32_t listed = kHeaderFat + d * kDifatEntries + i;
            out.U32(at + 4 * i, listed < fatSectors ? listed : kFree);
        }
        out.U32(at + 4 * kDifatEntries, d + 1 < difatSectors ? fatSectors + d + 1 : kEnd);
    }
    for (std::size_t i = 0; i < fat.size(); ++i)
        out.U32(sector(0) + 4 * i, fat[i]);
    for (std::size_t e = 0; e < order.size(); ++e) {
        const Node& n = m_Nodes[order[e]];
        const std::size_t at = sector(firstDir) + 128 * e;
        // The 64-byte name field holds 31 characters and a closing zero; longer names are cut.
        for (std::size_t i = 0; i < n.m_Name.size() && i < 31; ++i)
            out.U16(at + 2 * i, static_cast<unsigned char>(n.m_Name[i]));
        // The length is in bytes and counts the closing zero: "PICS" gives 10.
        out.U16(at + 64, static_cast<std::uint32_t>(2 * (std::min<std::size_t>(n.m_Name.size(), 31) + 1)));
        // 5 is the root, 1 a storage, 2 a stream.
        file[at + 66] = static_cast<char>(e == 0 ? 5 : n.m_Storage ? 1 : 2);
        file[at + 67] = 1;
        out.U32(at + 68, links[e].left);
        out.U32(at + 72, links[e].right);
        out.U32(at + 76, links[e].child);
        for (int i = 0; i < 3; ++i)
            out.U32(at + 80 + 4 * i, n.m_ClassId[i]);
        // Only the root and streams have data to start at; other storages get 0.
        out.U32(at + 116, n.m_Storage && e != 0 ? 0 : links[e].start);
        out.U32(at + 120, links[e].size);
    }
    // Fills up the last directory sector. Links left at zero would point to entry 0, the root.
    for (std::size_t e = order.size(); e < std::size_t{dirSectors} * 4; ++e) {
        const std::size_t at = sector(firstDir) + 128 * e;
        out.U32(at + 68, kFree);
        out.U32(at + 72, kFree);
        out.U32(at + 76, kFree);
    }
    for (std::size_t i = 0; i < miniFat.size(); ++i)
        out.U32(sector(firstMiniFat) + 4 * i, miniFat[i]);
    // An empty mini stream has no sector, and its start is the end mark, which must not be turned
    // into a file position.
    if (!mini.empty()) file.replace(sector(firstMini), mini.size(), mini);
    for (std::size_t i = 0; i < bigStreams.size(); ++i)
        file.replace(sector(bigStart[i]), bigStreams[i].second->size(), *bigStreams[i].second);
    return file;
}

// Offset and length are little-endian whatever the byte order of the file around the stub. The
// member's head fills bytes 16 to 127, and a shorter member leaves zeros after it.
std::string LinkStub(std::uint32_t offset, std::uint32_t length, const std::string& bytes) {
    std::string stub(128, '\0');
    stub.replace(0, 4, "LINK");
    for (int i = 0; i < 4; ++i) {
        stub[8 + i] = static_cast<char>(offset >> (8 * i));
        stub[12 + i] = static_cast<char>(length >> (8 * i));
    }
    const std::string head = bytes.substr(0, 112);
    stub.replace(16, head.size(), head);
    return stub;
}

std::string RefStub(const std::string& path) {
    std::string stub(128, '\0');
    stub.replace(0, 4, "REF ");
    // Paths longer than 112 bytes are cut to fit the stub.
    const std::string head = path.substr(0, 112);
    stub.replace(16, head.size(), head);
    return stub;
}

// Storages are listed first, then the members are gone through once for each, so a storage's
// members become neighbours. Members A/X of 10 bytes, B/Y of 5 and A/Z of 20 are stored X, Z, Y;
// A's window starts at 0 with length 30, B's at 30 with length 5.
MungePair BuildMungePair(const std::vector<std::pair<std::string, std::string>>& members) {
    // Members grouped by storage, in the order given.
    std::vector<std::string> storages;
    for (const auto& m : members) {
        const std::size_t slash = m.first.find('/');
        const std::string storage = slash == std::string::npos ? "" : m.first.substr(0, slash);
        if (std::find(storages.begin(), storages.end(), storage) == storages.end())
            storages.push_back(storage);
    }
    CompoundFileWriter index;
    MungePair pair;
    for (const std::string& storage : storages) {
        const auto start = static_cast<std::uint32_t>(pair.m_Data.size());
        for (const auto& m : members) {
            const std::size_t slash = m.first.find('/');
            if ((slash == std::string::npos ? "" : m.first.substr(0, slash)) != storage) continue;
            // Taken before the member is appended, so it is where the member begins.
            const auto offset = static_cast<std::uint32_t>(pair.m_Data.size());
            pair.m_Data += m.second;
            index.AddStream(m.first, LinkStub(offset, static_cast<std::uint32_t>(m.second.size()), m.second));
        }
        // Members at the root form a group too, but it has no storage to carry a window.
        if (!storage.empty())
            index.AddStorage(storage, 1, start, static_cast<std::uint32_t>(pair.m_Data.size()) - start);
    }
    pair.m_Index = index.Build();
    return pair;
}

} // namespace testsupport
