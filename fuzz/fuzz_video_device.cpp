// The "AVIVideo" device on arbitrary bytes: an I/O procedure serves the input from memory; the device
// opens it, plays it to its end on the virtual clock, seeks and closes, and must never crash.
#include "platform/headless/headless_backend.h"
#include "platform/mci/mci.h"
#include "platform/mmio/mmio.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace plat;

namespace {

// The current input, borrowed for one call. It is global because the I/O procedure is registered
// once and is handed only its MmioInfo.
const std::uint8_t* g_Data = nullptr;
std::size_t g_Size = 0;

// Keeps its position in lDiskOffset alone, so reads and seeks must both update it.
LResult MemoryProc(MmioInfo* info, u32 message, LParam p1, LParam p2) {
    switch (message) {
    case MMIOM_OPEN: info->lDiskOffset = 0; return 0;
    case MMIOM_CLOSE: return 0;
    case MMIOM_READ: {
        if (p2 < 0) return -1;
        const std::size_t at = static_cast<std::size_t>(info->lDiskOffset);
        // A read that crosses the end is cut short, and one at or past it gives 0: with 10 bytes
        // of input, asking for 8 at offset 6 gives 4.
        const std::size_t n = at >= g_Size ? 0 : std::min<std::size_t>(static_cast<std::size_t>(p2), g_Size - at);
        if (n) std::memcpy(reinterpret_cast<void*>(p1), g_Data + at, n);
        info->lDiskOffset += static_cast<i32>(n);
        return static_cast<LResult>(n);
    }
    case MMIOM_SEEK: {
        // The origin p2 is 0 for the start, 1 for the current position and 2 for the end; other
        // values fail.
        const long long base = p2 == 0 ? 0 : p2 == 1 ? info->lDiskOffset : p2 == 2 ? static_cast<long long>(g_Size) : -1;
        if (base < 0) return -1;
        const long long to = base + p1;
        // Seeking past the end is allowed, and the next read then returns 0. The upper limit keeps
        // the position within the 32-bit lDiskOffset.
        if (to < 0 || to > 0x7FFFFFFF) return -1;
        info->lDiskOffset = static_cast<i32>(to);
        return static_cast<LResult>(to);
    }
    default: return 0;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Done once per process, since the desktop and the registered procedure serve every later
    // input.
    static HeadlessBackend* backend = [] {
        auto* b = new HeadlessBackend;
        StartDesktop(b);
        MmioInstallIOProc(MakeFourCC('F', 'U', 'Z', ' '), MemoryProc, MMIO_INSTALLPROC);
        return b;
    }();
    (void)backend;
    g_Data = data;
    g_Size = size;
    MciOpenParms open;
    open.lpstrDeviceType = "AVIVideo";
    // The extension before the plus sign selects the procedure registered as "FUZ ", so no file on
    // disk is opened.
    open.lpstrElementName = "input.fuz+";
    if (MciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, &open) != 0) return 0;
    const MciDeviceId id = open.wDeviceID;
    // Set before the length is asked for, so that the length and the seek and play positions below
    // all count frames.
    MciSetParms frames;
    frames.dwTimeFormat = MCI_FORMAT_FRAMES;
    MciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, &frames);
    MciStatusParms status;
    status.dwItem = MCI_STATUS_LENGTH;
    MciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM, &status);
    const std::uintptr_t length = status.dwReturn;
    // A few frames from the middle, then the start, as seeks decode them.
    MciSeekParms seek;
    // A length of 100 gives seeks to 50, 0 and 3; a length of 2 gives 1, 0 and 2.
    for (std::uintptr_t f : {length / 2, std::uintptr_t{0}, std::min<std::uintptr_t>(length, 3)}) {
        seek.dwTo = static_cast<u32>(f);
        MciSendCommand(id, MCI_SEEK, MCI_TO | MCI_WAIT, &seek);
    }
    MciPlayParms play;
    play.dwFrom = 0;
    play.dwTo = static_cast<u32>(std::min<std::uintptr_t>(length, 8));
    if (MciSendCommand(id, MCI_PLAY, MCI_FROM | MCI_TO, &play) == 0) {
        status.dwItem = MCI_STATUS_MODE;
        // At most 64 messages are dispatched, so a device that keeps reporting play mode cannot
        // hold up the run.
        for (int guard = 0; guard < 64; ++guard) {
            MciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM, &status);
            if (status.dwReturn != MCI_MODE_PLAY) break;
            Message m;
            if (!GetMessage(&m, kNoWindow, 0, 0)) break;
            DispatchMessage(&m);
        }
    }
    MciSendCommand(id, MCI_CLOSE, 0, nullptr);
    return 0;
}
