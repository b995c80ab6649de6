#pragma once

#include "platform/kernel/types.h"
#include "platform/window/codes.h"
#include "platform/window/types.h"

#include <cstdint>

// The media control interface: devices opened by type and element, driven by numbered commands with flag
// words and parameter records, answering 0 or an MCIERR_ code. One device type exists, "AVIVideo": AVI and
// MOV files read through multimedia file I/O (so an element "name.avi+" goes through the procedure
// installed for "AVI "), decoded and drawn into a child window in the palette it is given, with positions
// in frames and MM_MCINOTIFY posted to the callback window of a command sent with MCI_NOTIFY. It decodes
// with FFmpeg, whose libraries are loaded when the first device opens: without them no device opens
// (MCIERR_CANNOT_LOAD_DRIVER). Only the user-interface thread calls it.
namespace plat {

using MciDeviceId = u32;

// Commands.
inline constexpr u32 MCI_OPEN = 0x803;
inline constexpr u32 MCI_CLOSE = 0x804;
inline constexpr u32 MCI_PLAY = 0x806;
inline constexpr u32 MCI_SEEK = 0x807;
inline constexpr u32 MCI_STOP = 0x808;
inline constexpr u32 MCI_PAUSE = 0x809;
inline constexpr u32 MCI_SET = 0x80D;
inline constexpr u32 MCI_STATUS = 0x814;
inline constexpr u32 MCI_WINDOW = 0x841;
inline constexpr u32 MCI_WHERE = 0x843;
inline constexpr u32 MCI_SETVIDEO = 0x873;

// Flags.
inline constexpr u32 MCI_NOTIFY = 0x1;
inline constexpr u32 MCI_WAIT = 0x2;
inline constexpr u32 MCI_FROM = 0x4;
inline constexpr u32 MCI_TO = 0x8;
inline constexpr u32 MCI_STATUS_ITEM = 0x100;
inline constexpr u32 MCI_OPEN_ELEMENT = 0x200;
inline constexpr u32 MCI_OPEN_ALIAS = 0x400;
inline constexpr u32 MCI_SET_TIME_FORMAT = 0x400;
inline constexpr u32 MCI_OPEN_TYPE = 0x2000;
inline constexpr u32 MCI_DGV_OPEN_WS = 0x10000;
inline constexpr u32 MCI_DGV_OPEN_PARENT = 0x20000;
inline constexpr u32 MCI_DGV_WHERE_SOURCE = 0x20000;
inline constexpr u32 MCI_DGV_WINDOW_STATE = 0x40000;
inline constexpr u32 MCI_DGV_SETVIDEO_ITEM = 0x100000;
inline constexpr u32 MCI_DGV_SETVIDEO_VALUE = 0x1000000;
inline constexpr u32 MCI_MCIAVI_PLAY_FULLSCREEN = 0x2000000;

// Status items, set items, modes, time formats.
inline constexpr u32 MCI_STATUS_LENGTH = 1;
inline constexpr u32 MCI_STATUS_POSITION = 2;
inline constexpr u32 MCI_STATUS_MODE = 4;
inline constexpr u32 MCI_DGV_STATUS_HWND = 0x4001;
inline constexpr u32 MCI_DGV_SETVIDEO_PALHANDLE = 0x4007;
inline constexpr u32 MCI_MODE_NOT_READY = 524;
inline constexpr u32 MCI_MODE_STOP = 525;
inline constexpr u32 MCI_MODE_PLAY = 526;
inline constexpr u32 MCI_MODE_SEEK = 528;
inline constexpr u32 MCI_MODE_PAUSE = 529;
inline constexpr u32 MCI_FORMAT_MILLISECONDS = 0;
inline constexpr u32 MCI_FORMAT_FRAMES = 3;

// The notification MM_MCINOTIFY: wParam one of the codes, lParam the device id.
inline constexpr u32 MCI_NOTIFY_SUCCESSFUL = 1;
inline constexpr u32 MCI_NOTIFY_SUPERSEDED = 2;
inline constexpr u32 MCI_NOTIFY_ABORTED = 4;
inline constexpr u32 MCI_NOTIFY_FAILURE = 8;

// Errors.
inline constexpr u32 MCIERR_INVALID_DEVICE_ID = 257;
inline constexpr u32 MCIERR_UNRECOGNIZED_COMMAND = 261;
inline constexpr u32 MCIERR_INVALID_DEVICE_NAME = 263;
inline constexpr u32 MCIERR_OUT_OF_MEMORY = 264;
inline constexpr u32 MCIERR_CANNOT_LOAD_DRIVER = 266;
inline constexpr u32 MCIERR_MISSING_PARAMETER = 273;
inline constexpr u32 MCIERR_UNSUPPORTED_FUNCTION = 274;
inline constexpr u32 MCIERR_FILE_NOT_FOUND = 275;
inline constexpr u32 MCIERR_OUTOFRANGE = 282;
inline constexpr u32 MCIERR_FLAGS_NOT_COMPATIBLE = 284;
inline constexpr u32 MCIERR_BAD_TIME_FORMAT = 293;
inline constexpr u32 MCIERR_INVALID_FILE = 296;
inline constexpr u32 MCIERR_NULL_PARAMETER_BLOCK = 297;
inline constexpr u32 MCIERR_FILENAME_REQUIRED = 304;
inline constexpr u32 MCIERR_NO_WINDOW = 346;
inline constexpr u32 MCIERR_CREATEWINDOW = 347;
inline constexpr u32 MCIERR_FILE_READ = 348;
inline constexpr u32 MCIERR_UNSUPPORTED_COMPRESSION = 349;

// Parameter records; every one starts with the callback window of a notification.
struct MciGenericParms {
    WindowHandle dwCallback = kNoWindow;
};
struct MciOpenParms {
    WindowHandle dwCallback = kNoWindow;
    MciDeviceId wDeviceID = 0; // answered
    const char* lpstrDeviceType = nullptr;
    const char* lpstrElementName = nullptr;
    const char* lpstrAlias = nullptr;
    u32 dwStyle = 0;                     // with MCI_DGV_OPEN_WS
    WindowHandle hWndParent = kNoWindow; // with MCI_DGV_OPEN_PARENT
};
struct MciSetParms {
    WindowHandle dwCallback = kNoWindow;
    u32 dwTimeFormat = 0;
};
struct MciStatusParms {
    WindowHandle dwCallback = kNoWindow;
    std::uintptr_t dwReturn = 0; // answered
    u32 dwItem = 0;
};
struct MciPlayParms {
    WindowHandle dwCallback = kNoWindow;
    u32 dwFrom = 0;
    u32 dwTo = 0;
};
struct MciSeekParms {
    WindowHandle dwCallback = kNoWindow;
    u32 dwTo = 0;
};
struct MciWindowParms {
    WindowHandle dwCallback = kNoWindow;
    WindowHandle hWnd = kNoWindow;
    u32 nCmdShow = 0;
};
struct MciSetVideoParms {
    WindowHandle dwCallback = kNoWindow;
    u32 dwItem = 0;
    std::uintptr_t dwValue = 0; // the palette handle for MCI_DGV_SETVIDEO_PALHANDLE
};
struct MciWhereParms {
    WindowHandle dwCallback = kNoWindow;
    Rect rc; // answered: the source at (0, 0)
};

// The most devices open at once; an open past them answers MCIERR_OUT_OF_MEMORY.
inline constexpr int kMciMaxDevices = 32;

u32 MciSendCommand(MciDeviceId device, u32 command, u32 flags, void* params);
// The error's text; false (and a text saying so) for an unknown code.
bool MciGetErrorString(u32 error, char* buffer, u32 size);

// The number of devices open now (for tests).
int MciOpenDeviceCount();
// For tests: the folder FFmpeg's libraries are loaded from (null or empty: the dynamic loader's search
// path); it counts only while they are not loaded.
void MciSetFfmpegFolder(const char* folder);

} // namespace plat
