/*
 * Opens a compound file for reading and gives out its directory entries and the first bytes of its
 * streams. Open checks the header, then ReadTables loads the FAT first, because the directory,
 * mini FAT and mini stream chains are all followed through it. After that FindChild searches the
 * directory by way of ReadEntry, and ReadHead fetches stream bytes from one whole sector or from
 * several mini sectors. Directory and mini stream sectors pass through two one-sector caches, so
 * even a lookup changes the reader's state.
 */
#include "foundation/compound_file.h"

#include "foundation/little_endian.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr u8 kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr u32 kHeaderFatEntries = 109;
constexpr u32 kDifatEntries = 127; // FAT sector numbers in a DIFAT sector, before the next one's
constexpr u32 kEntrySize = 128;

} // namespace

u16 StorageErrorCode(u32 result) {
    // kStgFileNotFound, 0x80030002, has the low word 2 and becomes 9202; kStgInvalidFunction, the
    // highest low word in use at 0xFE, becomes 9454, which still fits a u16.
    return result == 0 ? 0 : static_cast<u16>(9200 + (result & 0xFFFF));
}

u16 QVCCompoundFile::Get16(const u8* p) const {
    const u16 v = LittleEndian16(p);
    // The bytes are taken as little-endian first and reversed if the header declared the other
    // order: 12 34 reads as 0x3412, or as 0x1234 when swapped.
    return m_Swap ? static_cast<u16>((v >> 8) | (v << 8)) : v;
}

u32 QVCCompoundFile::Get32(const u8* p) const {
    const u32 v = LittleEndian32(p);
    return m_Swap ? (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24) : v;
}

bool QVCCompoundFile::ReadSector(u32 sector, u8* into) {
    if (sector >= m_SectorCount) return false;
    u32 done = 0;
    // Sector 0 starts right after the 512-byte header, so sector 3 lies at 512 + 3 * 512 = 2048.
    // The bound above also keeps this sum within 32 bits, since the sector count comes from a
    // 32-bit file size.
    if (ReadAt(*m_File, kSectorSize + sector * kSectorSize, into, 1, kSectorSize, &done) != kStreamOk ||
        done == 0)
        return false;
    // Some writers leave the last sector short.
    std::memset(into + done, 0, kSectorSize - done);
    return true;
}

bool QVCCompoundFile::FollowChain(const std::vector<u32>& table, u32 start, std::vector<u32>& out) {
    out.clear();
    std::vector<bool> passed(table.size());
    // The table {1, 2, 0xFFFFFFFE} from 0 gives 0, 1, 2; {1, 0} from 0 comes back to 0 and fails.
    // An empty table gives an empty chain, which counts as success.
    for (u32 s = start; s < table.size(); s = table[s]) {
        if (passed[s]) return false;
        passed[s] = true;
        out.push_back(s);
    }
    return true;
}

bool QVCCompoundFile::Cache(u32 sector, u8* cache, u32& held) {
    if (held == sector) return true;
    // Forgotten before the read, because a failed read may have changed part of the buffer and the
    // old number would then vouch for wrong bytes.
    held = kNoEntry;
    if (!ReadSector(sector, cache)) return false;
    held = sector;
    return true;
}

u32 QVCCompoundFile::Open(QVCByteStream* file, QVCCompoundFile** out) {
    if (file == nullptr || !file->IsReady()) return kStgInvalidParameter;
    if (out == nullptr) return kStgInvalidPointer;
    *out = nullptr;
    auto* reader = new (std::nothrow) QVCCompoundFile;
    if (reader == nullptr) return kStgInsufficientMemory;
    reader->m_File = file;
    // The lambda lets each check leave early while one place below deletes the half-built reader;
    // the caller's pointer stays null until everything has succeeded.
    const u32 result = [reader] {
        u8 header[kSectorSize];
        u32 done = 0;
        if (ReadAt(*reader->m_File, 0, header, 1, sizeof header, &done) != kStreamOk ||
            done != sizeof header || std::memcmp(header, kSignature, sizeof kSignature) != 0)
            return kStgFileNotFound;
        // Read without Get16, since Get16 depends on the very flag being decided here. Every
        // multi-byte number after this line goes through Get16 or Get32 and relies on it.
        reader->m_Swap = LittleEndian16(header + 28) != 0xFFFE;
        // Other sector sizes are not read.
        if (reader->Get16(header + 30) != 9 || reader->Get16(header + 32) != 6) return kStgFileNotFound;
        u32 size = 0;
        if (reader->m_File->GetSize(&size) != kStreamOk) return kStgFileNotFound;
        // Rounded up so that a short last sector counts: 1600 bytes leave 1088 after the header,
        // and (1088 + 511) / 512 is 3. A file with nothing after its header has 0.
        reader->m_SectorCount = size > kSectorSize ? (size - kSectorSize + kSectorSize - 1) / kSectorSize : 0;
        reader->m_FatSectorCount = reader->Get32(header + 44);
        reader->m_FirstDirectorySector = reader->Get32(header + 48);
        reader->m_MiniCutoff = reader->Get32(header + 56);
        reader->m_FirstMiniFatSector = reader->Get32(header + 60);
        reader->m_MiniFatSectorCount = reader->Get32(header + 64);
        reader->m_FirstDifatSector = reader->Get32(header + 68);
        reader->m_DifatSectorCount = reader->Get32(header + 72);
        return reader->ReadTables(header);
    }();
    if (result != 0) {
        delete reader;
        return result;
    }
    *out = reader;
    return 0;
}

// On failure the entries of the runs already read stay in the table, so ReadTables clears it
// before going on.
bool QVCCompoundFile::ReadTable(const std::vector<u32>& sectors, std::vector<u32>& table) {
    // Runs of consecutive sectors are read at once.
    std::vector<u8> bytes;
    for (size_t i = 0; i < sectors.size();) {
        // A run is a stretch of sector numbers rising by one, at most 256 of them (128 KB): 5, 6,
        // 7, 12 takes two reads, one of three sectors and one of a single sector.
        size_t run = 1;
        while (i + run < sectors.size() && sectors[i + run] == sectors[i] + run && run < 256)
            ++run;
        // The first test is needed where size_t has 32 bits: there 0xFFFFFFFF + 1 wraps to 0 and
        // would pass the second.
        if (sectors[i] >= m_SectorCount || sectors[i] + run > m_SectorCount) return false;
        bytes.resize(run * kSectorSize);
        u32 done = 0;
        if (ReadAt(*m_File, kSectorSize + sectors[i] * kSectorSize, bytes.data(), 1,
                   static_cast<u32>(bytes.size()), &done) != kStreamOk ||
            done == 0)
            return false;
        // Zeros stand in for bytes a short read left out, so each sector still gives 128 entries
        // and those of later sectors keep their index.
        std::memset(bytes.data() + done, 0, bytes.size() - done);
        for (size_t k = 0; k < bytes.size(); k += 4)
            table.push_back(Get32(bytes.data() + k));
        i += run;
    }
    return true;
}

bool QVCCompoundFile::ReadFatSectors(const u8* header, std::vector<u32>& sectors) {
    // Every FAT sector is a sector of the file.
    if (m_FatSectorCount > m_SectorCount) return false;
    // The header's list runs from byte 76 to its end, 76 + 4 * 109 = 512.
    const u32 inHeader = std::min(m_FatSectorCount, kHeaderFatEntries);
    for (u32 i = 0; i < inHeader; ++i)
        sectors.push_back(Get32(header + 76 + 4 * i));
    // Each DIFAT sector lists more and ends with the number of the next.
    std::vector<bool> passed(m_FatSectorCount > inHeader ? m_SectorCount : 0);
    u8 difat[kSectorSize];
    // The count ends this loop, not an end mark. For 300 FAT sectors the header gives 109, the
    // first DIFAT sector 127 and the second the last 64. A chain that stops sooner yields a number
    // outside the file and fails. With 109 or fewer the body never runs, which is why passed may
    // be empty.
    for (u32 s = m_FirstDifatSector; sectors.size() < m_FatSectorCount; s = Get32(difat + kSectorSize - 4)) {
        if (s >= m_SectorCount || passed[s] || !ReadSector(s, difat)) return false;
        passed[s] = true;
        for (u32 i = 0; i < kDifatEntries && sectors.size() < m_FatSectorCount; ++i)
            sectors.push_back(Get32(difat + 4 * i));
    }
    return true;
}

u32 QVCCompoundFile::ReadTables(const u8* header) {
    // The FAT; a sector of it that cannot be read drops it.
    std::vector<u32> sectors;
    // Without a FAT the chains below come out empty, so reading entry 0 fails and Open returns
    // kStgFileNotFound.
    if (!ReadFatSectors(header, sectors) || !ReadTable(sectors, m_Fat)) m_Fat.clear();
    // A chain that loops would read sectors again as if they came later.
    if (!FollowChain(m_Fat, m_FirstDirectorySector, m_DirectorySectors)) return kStgFileNotFound;
    // The mini FAT, as far as its sectors can be read.
    if (!FollowChain(m_Fat, m_FirstMiniFatSector, sectors)) return kStgFileNotFound;
    // The second attempt goes sector by sector to keep what precedes the unreadable one. It stops
    // there instead of skipping it, because a mini sector's number is its index in this table.
    if (!ReadTable(sectors, m_MiniFat)) {
        m_MiniFat.clear();
        for (u32 s : sectors)
            if (!ReadTable({s}, m_MiniFat)) break;
    }
    // Entry 0 must be the root, and it can be read only once the directory chain is known; its
    // start sector heads the chain that holds the mini sectors.
    if (ReadEntry(0, m_Root) != 0 || m_Root.m_Type != kEntryRoot) return kStgFileNotFound;
    if (!FollowChain(m_Fat, m_Root.m_Start, m_MiniStream)) return kStgFileNotFound;
    return 0;
}

u32 QVCCompoundFile::ReadEntry(u32 index, QVCStorageEntry& out) {
    constexpr u32 perSector = kSectorSize / kEntrySize;
    // Four entries fit a sector, so entry 5 is in the second directory sector at byte 128. A
    // failure returns before out is touched.
    if (index / perSector >= m_DirectorySectors.size() ||
        !Cache(m_DirectorySectors[index / perSector], m_DirectoryCache, m_DirectoryHeld))
        return kStgFileNotFound;
    const u8* e = m_DirectoryCache + (index % perSector) * kEntrySize;
    // The 32 units on disk may lack a terminator; the 33rd supplies one.
    u16 name[33] = {};
    for (int i = 0; i < 32; ++i) {
        name[i] = Get16(e + 2 * i);
        if (name[i] == 0) break;
    }
    name[32] = 0;
    out.m_Name.Clear();
    out.m_Name.SetFromWide(name);
    out.m_Type = e[66];
    out.m_Colour = e[67];
    out.m_Left = Get32(e + 68);
    out.m_Right = Get32(e + 72);
    out.m_Child = Get32(e + 76);
    for (int i = 0; i < 4; ++i)
        out.m_ClassId[i] = Get32(e + 80 + 4 * i);
    out.m_Created = {Get32(e + 100), Get32(e + 104)};
    out.m_Modified = {Get32(e + 108), Get32(e + 112)};
    out.m_Start = Get32(e + 116);
    out.m_Size = Get32(e + 120);
    return 0;
}

u32 QVCCompoundFile::FindChild(u32 storage, const QVCWideName& name, u8 type, u32* index) {
    if (index == nullptr) return kStgInvalidPointer;
    QVCStorageEntry entry;
    if (const u32 result = ReadEntry(storage, entry)) return result;
    QVCWideName wanted(name);
    wanted.MakeUpper();
    // A damaged tree may loop: no search visits more entries than the directory holds.
    u64 steps = m_DirectorySectors.size() * (kSectorSize / kEntrySize);
    // The entry variable holds the storage first and then each node visited, so its m_Child is
    // taken once, before the first overwrite. A child that cannot be read ends the search as not
    // found.
    for (u32 at = entry.m_Child; at != kNoEntry && steps-- > 0;) {
        if (ReadEntry(at, entry) != 0) break;
        const int order = wanted.Compare(entry.m_Name);
        if (order == 0) {
            if (entry.m_Type != type) break;
            *index = at;
            return 0;
        }
        at = order < 0 ? entry.m_Left : entry.m_Right;
    }
    return kStgFileNotFound;
}

// Success does not mean that all the bytes came: an unreadable sector or a chain that ends early
// returns 0 with a smaller count, so callers must look at done.
u32 QVCCompoundFile::ReadHead(const QVCStorageEntry& entry, void* buffer, u32 n, u32* done) {
    if (done == nullptr || (buffer == nullptr && n > 0)) return kStgInvalidPointer;
    *done = 0;
    // With at most 512 bytes wanted, a large stream needs just its first sector and a small one no
    // more than eight mini sectors.
    const u32 wanted = std::min({n, kSectorSize, entry.m_Size});
    auto* into = static_cast<u8*>(buffer);
    if (entry.m_Size >= m_MiniCutoff) {
        // A large stream lies in whole sectors.
        u8 sector[kSectorSize];
        if (wanted > 0 && entry.m_Start < m_Fat.size() && ReadSector(entry.m_Start, sector)) {
            std::memcpy(into, sector, wanted);
            *done = wanted;
        }
        return 0;
    }
    u32 got = 0;
    // The mini sectors passed, to tell a chain that comes back to one of them (one sector's worth at most).
    u32 passed[kSectorSize / kMiniSectorSize];
    u32 passedCount = 0;
    for (u32 m = entry.m_Start; got < wanted && m < m_MiniFat.size(); m = m_MiniFat[m]) {
        // Bytes may already have been copied by now, but done is still 0.
        if (std::find(passed, passed + passedCount, m) != passed + passedCount) return kStgFileNotFound;
        passed[passedCount++] = m;
        // Eight mini sectors share a sector of the mini stream: number 19 is in the third sector
        // of the root's chain (19 / 8 = 2), at byte 3 * 64 = 192.
        const u32 big = m / (kSectorSize / kMiniSectorSize);
        if (big >= m_MiniStream.size() || !Cache(m_MiniStream[big], m_MiniCache, m_MiniHeld)) break;
        const u32 piece = std::min(kMiniSectorSize, wanted - got);
        std::memcpy(into + got, m_MiniCache + (m % (kSectorSize / kMiniSectorSize)) * kMiniSectorSize, piece);
        got += piece;
    }
    *done = got;
    return 0;
}
