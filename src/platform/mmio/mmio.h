#pragma once

#include "platform/kernel/types.h"
#include "platform/window/types.h"

#include <cstdint>

// Multimedia file I/O: files read and written through I/O procedures (the built-in one for files, one
// given in the open's record, or one installed for a four-character code and chosen by the "name.ext+"
// rule), with an optional read buffer and RIFF chunk descend and ascend.
namespace plat {

using FourCC = u32;
constexpr FourCC MakeFourCC(char a, char b, char c, char d) {
    return static_cast<u8>(a) | (u32{static_cast<u8>(b)} << 8) | (u32{static_cast<u8>(c)} << 16) |
           (u32{static_cast<u8>(d)} << 24);
}
inline constexpr FourCC FOURCC_RIFF = MakeFourCC('R', 'I', 'F', 'F');
inline constexpr FourCC FOURCC_LIST = MakeFourCC('L', 'I', 'S', 'T');
inline constexpr FourCC FOURCC_DOS = MakeFourCC('D', 'O', 'S', ' ');

inline constexpr u32 MMIOM_READ = 0;
inline constexpr u32 MMIOM_WRITE = 1;
inline constexpr u32 MMIOM_SEEK = 2;
inline constexpr u32 MMIOM_OPEN = 3;
inline constexpr u32 MMIOM_CLOSE = 4;

inline constexpr u32 MMIO_READ = 0x0;
inline constexpr u32 MMIO_WRITE = 0x1;
inline constexpr u32 MMIO_READWRITE = 0x2;
inline constexpr u32 MMIO_PARSE = 0x100;
inline constexpr u32 MMIO_CREATE = 0x1000;
inline constexpr u32 MMIO_ALLOCBUF = 0x10000;
inline constexpr u32 MMIO_INSTALLPROC = 0x10000;
inline constexpr u32 MMIO_REMOVEPROC = 0x20000;
inline constexpr u32 MMIO_FINDPROC = 0x40000;
inline constexpr u32 MMIO_FINDCHUNK = 0x10;
inline constexpr u32 MMIO_FINDRIFF = 0x20;
inline constexpr u32 MMIO_FINDLIST = 0x40;
inline constexpr u32 MMIO_DEFAULTBUFFER = 8192;

inline constexpr u32 MMIOERR_FILENOTFOUND = 257;
inline constexpr u32 MMIOERR_OUTOFMEMORY = 258;
inline constexpr u32 MMIOERR_CANNOTOPEN = 259;
inline constexpr u32 MMIOERR_CANNOTCLOSE = 260;
inline constexpr u32 MMIOERR_CANNOTREAD = 261;
inline constexpr u32 MMIOERR_CANNOTWRITE = 262;
inline constexpr u32 MMIOERR_CANNOTSEEK = 263;
inline constexpr u32 MMIOERR_CHUNKNOTFOUND = 265;

struct MmioInfo;
// An I/O procedure: read (lParam1 buffer, lParam2 count: bytes or -1), write (the same), seek (lParam1
// offset, lParam2 origin 0-2: the new position or -1), open (lParam1 the file name, in a buffer the
// procedure may change: 0 or an MMIOERR_ code), close (0 or an error). It keeps lDiskOffset.
using MmioProc = LResult (*)(MmioInfo* info, u32 message, LParam lParam1, LParam lParam2);

struct MmioInfo {
    u32 dwFlags = 0;
    FourCC fccIOProc = 0;
    MmioProc pIOProc = nullptr;
    u32 wErrorRet = 0;
    i32 lDiskOffset = 0;
    std::uintptr_t adwInfo[3] = {0, 0, 0}; // the procedure's own words
};

struct MmckInfo {
    FourCC ckid = 0;
    u32 cksize = 0;
    FourCC fccType = 0;
    u32 dwDataOffset = 0;
    u32 dwFlags = 0;
};

enum class MmioHandle : std::uintptr_t {};
inline constexpr MmioHandle kNoMmio{};

// Installs (or removes, or finds) the procedure for a code; answers it, null when there is none.
MmioProc MmioInstallIOProc(FourCC code, MmioProc proc, u32 flags);
// Opens through info's procedure when it names one (pIOProc, or fccIOProc among the installed), else the
// procedure installed for the extension before a "+" in the name ("movie.avi+" uses "AVI "), else files.
// Fails with kNoMmio and the reason in info->wErrorRet.
MmioHandle MmioOpen(const char* name, MmioInfo* info, u32 flags);
u32 MmioClose(MmioHandle h, u32 flags);
i32 MmioRead(MmioHandle h, void* buffer, i32 count);
i32 MmioWrite(MmioHandle h, const void* buffer, i32 count);
// The new position, or -1.
i32 MmioSeek(MmioHandle h, i32 offset, i32 origin);
// A read buffer of size bytes (0: none); the caller's buffer is not supported.
u32 MmioSetBuffer(MmioHandle h, char* buffer, i32 size, u32 flags);
// The record the procedure sees.
MmioInfo* MmioGetInfo(MmioHandle h);
// Reads the chunk header at the position (a RIFF or LIST chunk's form type too); with MMIO_FINDCHUNK,
// FINDRIFF or FINDLIST skips chunks until one of ck's id (and type) is found. Chunks never pass the
// parent's end. MMIOERR_CHUNKNOTFOUND when there is none.
u32 MmioDescend(MmioHandle h, MmckInfo* ck, const MmckInfo* parent, u32 flags);
// Moves past the chunk's end and its pad byte.
u32 MmioAscend(MmioHandle h, MmckInfo* ck, u32 flags);

} // namespace plat
