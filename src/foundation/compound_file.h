#pragma once

#include "foundation/byte_stream.h"
#include "foundation/wide_name.h"

#include <vector>

// Results of the structured-storage reader (0 success).
constexpr u32 kStgFileNotFound = 0x80030002;
constexpr u32 kStgInsufficientMemory = 0x80030008;
constexpr u32 kStgInvalidPointer = 0x80030009;
constexpr u32 kStgInvalidParameter = 0x80030057;
constexpr u32 kStgInvalidFunction = 0x800300FE;

// The stream code of a reader result: 9200 and its low word (0 stays 0).
u16 StorageErrorCode(u32 result);

constexpr u32 kNoEntry = 0xFFFFFFFF;

constexpr u8 kEntryStorage = 1;
constexpr u8 kEntryStream = 2;
constexpr u8 kEntryRoot = 5;

// One directory entry of a compound file, its numbers in the machine's order.
struct QVCStorageEntry {
    QVCWideName m_Name;
    u8 m_Type = 0;
    u8 m_Colour = 0;
    u32 m_Left = kNoEntry;
    u32 m_Right = kNoEntry;
    u32 m_Child = kNoEntry;
    u32 m_ClassId[4] = {}; // the class id as four u32 values
    plat::FileTime m_Created{0, 0};
    plat::FileTime m_Modified{0, 0};
    u32 m_Start = 0;
    u32 m_Size = 0;
};

// Reads the directory and the first bytes of the member streams of a compound file (512-byte sectors,
// 64-byte mini sectors). Nothing is written. Every sector number and chain is checked against the file,
// so a damaged file fails cleanly.
class QVCCompoundFile {
public:
    QVCCompoundFile(const QVCCompoundFile&) = delete;
    QVCCompoundFile& operator=(const QVCCompoundFile&) = delete;

    // Reads the header, the FAT, the directory chain, the mini FAT and the root entry of an open file.
    // The file stays the caller's and must outlive the reader.
    static u32 Open(QVCByteStream* file, QVCCompoundFile** out);

    const QVCStorageEntry& Root() const { return m_Root; }
    u32 ReadEntry(u32 index, QVCStorageEntry& out);
    // The entry of that name (upper-cased, a-z only) and type among the children of a storage entry.
    u32 FindChild(u32 storage, const QVCWideName& name, u8 type, u32* index);
    // The first min(n, 512, size) bytes of a member stream; the rest of them continue along its chain. A
    // chain that comes back to a mini sector it has passed is a read error.
    u32 ReadHead(const QVCStorageEntry& entry, void* buffer, u32 n, u32* done);

    u32 GetMiniStreamCutoff() const { return m_MiniCutoff; }

private:
    QVCCompoundFile() = default;

    static constexpr u32 kSectorSize = 512;
    static constexpr u32 kMiniSectorSize = 64;

    u16 Get16(const u8* p) const;
    u32 Get32(const u8* p) const;
    bool ReadSector(u32 sector, u8* into);
    // The FAT, the directory and mini FAT chains, the root and its chain, after the header.
    u32 ReadTables(const u8* header);
    // The FAT's sectors: those the header lists, then those of the DIFAT chain; false when the count or
    // the chain leaves the file, or the chain loops.
    bool ReadFatSectors(const u8* header, std::vector<u32>& sectors);
    // Appends the numbers held in the sectors to a table; false when a sector cannot be read.
    bool ReadTable(const std::vector<u32>& sectors, std::vector<u32>& table);
    // The sectors of a chain in a table of next numbers, from start until a number outside the table (the
    // end mark among them); false when the chain comes back to a sector it has passed.
    static bool FollowChain(const std::vector<u32>& table, u32 start, std::vector<u32>& out);
    // Brings one sector into a one-sector cache.
    bool Cache(u32 sector, u8* cache, u32& held);

    QVCByteStream* m_File = nullptr;
    bool m_Swap = false;
    u32 m_SectorCount = 0; // whole sectors the file holds after the header
    u32 m_FatSectorCount = 0;
    u32 m_FirstDirectorySector = 0;
    u32 m_MiniCutoff = 4096;
    u32 m_FirstMiniFatSector = 0;
    u32 m_MiniFatSectorCount = 0;
    u32 m_FirstDifatSector = 0;
    u32 m_DifatSectorCount = 0;
    std::vector<u32> m_Fat;
    std::vector<u32> m_DirectorySectors;
    std::vector<u32> m_MiniFat;
    QVCStorageEntry m_Root;
    std::vector<u32> m_MiniStream; // the root's chain
    u8 m_DirectoryCache[kSectorSize] = {};
    u32 m_DirectoryHeld = kNoEntry;
    u8 m_MiniCache[kSectorSize] = {};
    u32 m_MiniHeld = kNoEntry;
};
