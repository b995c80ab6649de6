/*
 * Feeds the input to the chunk reader from memory: the entry point puts the bytes in g_Data and
 * g_Size, and MemoryProc answers the open, read and seek messages from them, keeping its place in
 * lDiskOffset. Walk then recurses through the chunks, and a last pass rewinds and searches for one
 * chunk by its id.
 */
#include "platform/mmio/mmio.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Arbitrary bytes as a RIFF file read through an installed I/O procedure: every chunk descended into (lists
// too, a few levels deep), read and ascended from, with the reads buffered.
namespace {

const std::uint8_t* g_Data = nullptr;
std::size_t g_Size = 0;

plat::LResult MemoryProc(plat::MmioInfo* info, plat::u32 message, plat::LParam p1, plat::LParam p2) {
    switch (message) {
    case plat::MMIOM_OPEN:
        info->lDiskOffset = 0;
        return 0;
    case plat::MMIOM_CLOSE:
        return 0;
    case plat::MMIOM_READ: {
        const std::int64_t at = info->lDiskOffset;
        // A place past the end leaves a negative remainder, which the outer max turns into 0. With
        // 100 bytes, a read of 64 at 90 gives 10, and at 120 gives 0.
        const std::int64_t n = std::max<std::int64_t>(0, std::min<std::int64_t>(p2, static_cast<std::int64_t>(g_Size) - at));
        if (n > 0) std::memcpy(reinterpret_cast<void*>(p1), g_Data + at, static_cast<std::size_t>(n));
        info->lDiskOffset += static_cast<plat::i32>(n);
        return n;
    }
    case plat::MMIOM_SEEK: {
        const std::int64_t base = p2 == 0 ? 0 : p2 == 1 ? info->lDiskOffset : static_cast<std::int64_t>(g_Size);
        // Keeps the new place within 0 to 0x7fffffff, so the narrowing below loses nothing; a
        // place past the end of the data is accepted, and reads there give 0.
        if (p2 < 0 || p2 > 2 || base + p1 < 0 || base + p1 > 0x7fffffff) return -1;
        info->lDiskOffset = static_cast<plat::i32>(base + p1);
        return info->lDiskOffset;
    }
    default:
        return -1;
    }
}

void Walk(plat::MmioHandle h, const plat::MmckInfo* parent, int depth, int& budget) {
    plat::MmckInfo ck;
    // The budget is shared by reference across all levels, so 4096 bounds the whole walk, not one
    // list.
    while (--budget > 0 && plat::MmioDescend(h, &ck, parent, 0) == 0) {
        // A list met at depth 4 is read as a plain chunk, which bounds the recursion.
        if ((ck.ckid == plat::FOURCC_RIFF || ck.ckid == plat::FOURCC_LIST) && depth < 4) {
            Walk(h, &ck, depth + 1, budget);
        } else {
            std::uint8_t body[64];
            plat::MmioRead(h, body, static_cast<plat::i32>(std::min<plat::u32>(ck.cksize, sizeof body)));
        }
        if (plat::MmioAscend(h, &ck, 0) != 0) break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed =
        plat::MmioInstallIOProc(plat::MakeFourCC('F', 'U', 'Z', ' '), MemoryProc, plat::MMIO_INSTALLPROC) != nullptr;
    (void)installed;
    g_Data = data;
    g_Size = size;
    const plat::MmioHandle h = plat::MmioOpen("input.fuz+", nullptr, plat::MMIO_READ | plat::MMIO_ALLOCBUF);
    if (h == plat::kNoMmio) return 0;
    int budget = 4096;
    Walk(h, nullptr, 0, budget);
    plat::MmckInfo data_chunk;
    data_chunk.ckid = plat::MakeFourCC('d', 'a', 't', 'a');
    // Skips the 12-byte RIFF header (id, size, form type), so the search starts at the first inner
    // chunk.
    plat::MmioSeek(h, 12, 0);
    plat::MmioDescend(h, &data_chunk, nullptr, plat::MMIO_FINDCHUNK);
    plat::MmioClose(h, 0);
    return 0;
}
