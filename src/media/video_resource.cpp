/*
 * Drives one video through media control commands, each sent for the device id that
 * OpenVideoDevice returns, with 0 standing for no device. The videoRes methods pass their device
 * on to free functions, which do the work. Opening puts a window procedure on the device's
 * playback window, so the notice that ends a full-screen play arrives there and becomes an
 * application event. Playing places that window first if the caller has none yet, then waits while
 * the device seeks. The application object carries the shared busy level and the mark that a video
 * is playing.
 */
#include "media/video_resource.h"

#include "engine/product.h"
#include "engine/title_services.h"
#include "foundation/error_report.h"
#include "foundation/system_services.h"
#include "media/decoder.h"
#include "media/video_actions.h"
#include "media/video_io.h"
#include "media/video_objects.h"
#include "platform/mci/mci.h"
#include "platform/window/window_manager.h"
#include "shell/window_class.h"

#include <string>

namespace {

constexpr u16 kIconId = 1900;

// The procedure that the playback window had before OpenVideoDevice replaced it; VideoWindowProc
// hands on to it the messages it does not handle itself.
plat::WindowProc g_SavedWindowProc = nullptr;

// Made on first use, because the registration objects below need its address during static
// initialisation, whose order across files is not fixed. It is not deleted, so it stays valid
// through shutdown.
QVCResourceTypeName& VideoResHandle() {
    static auto* handle = new QVCResourceTypeName;
    return *handle;
}

QVCEventName& OnFullScreenFinishedHandle() {
    static auto* handle = new QVCEventName;
    return *handle;
}

// With no memory left the result is null instead of an exception.
QVCResource* CreateVideoRes() {
    return new (std::nothrow) videoRes;
}

const QVCResourceTypeRegistration g_VideoRes("videoRes", ToAnyFunction(&CreateVideoRes), &VideoResHandle());
const QVCEventRegistration g_OnFullScreenFinished("on_fullscreenfinished", &OnFullScreenFinishedHandle());

// The procedure named here is the one OpenVideoDevice finds by looking up "Video", so the class
// name must stay the same in both places.
QVCWindowClass VideoClass() {
    QVCWindowClass c;
    c.m_Name = "Video";
    c.m_Creator = CreatePlainWindowObject;
    c.m_WindowProc = VideoWindowProc;
    c.m_Brush = -1;
    c.m_IconId = kIconId;
    c.m_Cursor = plat::LoadSystemCursor(plat::IDC_ARROW);
    c.m_DoubleClicks = 1;
    return c;
}

// Gives 0 as long as there is no application or no title to ask.
u16 HasMmx() {
    QVCProduct* app = GetApplication();
    return app != nullptr && app->GetTitle() != nullptr ? app->GetTitle()->HasMmx() : 0;
}

// The value is stored even when the command fails, so a caller must look at the returned error
// before using it.
u32 Status(u32 device, u32 item, u32 flags, std::uintptr_t* out) {
    plat::MciStatusParms p;
    p.dwItem = item;
    const u32 error = plat::MciSendCommand(device, plat::MCI_STATUS, plat::MCI_STATUS_ITEM | flags, &p);
    *out = p.dwReturn;
    return error;
}

// A failed query and a device without a window both come back as kNoWindow, which leaves callers
// one value to test.
plat::WindowHandle PlaybackWindow(u32 device) {
    std::uintptr_t w = 0;
    return Status(device, plat::MCI_DGV_STATUS_HWND, 0, &w) == 0 ? plat::WindowFromParam(w) : plat::kNoWindow;
}

} // namespace

const QVCResourceTypeName& VideoResType() {
    return VideoResHandle();
}

const QVCEventName& OnFullScreenFinishedEvent() {
    return OnFullScreenFinishedHandle();
}

videoRes::videoRes() {
    m_Type = VideoResHandle();
    m_Extension = ".avi";
}

// Closing belongs here: once a base destructor runs, virtual calls no longer reach this class's
// overrides such as CloseDevice.
videoRes::~videoRes() {
    Close();
}

u32 videoRes::OpenDevice(const QVCString& path, u16* error, i32 param) {
    return OpenVideoDevice(path, error, param);
}

i16 videoRes::PlayInWindow(plat::WindowHandle parent, i16 from, i16 to, i32 x, i32 y, plat::WindowHandle* window,
                           u16 fullScreen) {
    return PlayVideoInWindow(m_Device, parent, from, to, x, y, window, fullScreen);
}

i16 videoRes::OpenWindow(plat::WindowHandle parent, const QVCRect* rect, plat::WindowHandle* window) {
    return PlaceVideoWindow(m_Device, parent, rect, window);
}

void videoRes::GetSize(i32* width, i32* height) {
    GetVideoSize(m_Device, width, height);
}

i16 videoRes::CloseDevice() {
    return CloseVideoDevice(m_Device, m_VideoWindow);
}

i16 videoRes::StopDevice() {
    return StopVideoDevice(m_Device);
}

i32 videoRes::GetDeviceLength() {
    return GetVideoLength(m_Device);
}

i32 videoRes::GetDevicePosition() {
    return GetVideoPosition(m_Device);
}

i16 videoRes::IsDevicePlaying() {
    return QueryVideoPlaying(m_Device);
}

i16 videoRes::SeekDevice(u16 position) {
    // Going back to the start takes the picture off the page; a seek to another position leaves
    // the window as it is.
    if (position == 0 && m_VideoWindow != plat::kNoWindow) HideWindow();
    return SeekVideo(m_Device, position);
}

// ShowWindow tells whether the window was visible before, so 0 means it was already hidden, not
// that hiding failed.
i16 videoRes::HideWindow() {
    return plat::ShowWindow(m_VideoWindow, plat::SW_HIDE) ? 1 : 0;
}

// Returns the device id, or 0 when nothing was opened. A missing file sets the error to 1 and
// shows no message, other failures are reported and set it to 3, and success leaves it untouched.
// A param of -1 gives 0 before any command is sent, also without setting the error.
u32 OpenVideoDevice(const QVCString& path, u16* error, i32 param) {
    // The "+" sends the device's reads through the engine's I/O procedure.
    std::string element = path.GetBuffer();
    // With the decoder registered, "clip.avi" is opened as "clip.avi+".
    if (IsDecoderRegistered(QVCMediaTag("RIFF"))) element += '+';
    if (param == -1) return 0;
    plat::MciOpenParms open;
    open.lpstrDeviceType = "AVIVideo";
    // The pointer refers to the local string's own storage, so the string must stay alive and
    // unchanged until the open command has returned.
    open.lpstrElementName = element.c_str();
    open.dwStyle = plat::WS_CHILD;
    QVCProduct* app = GetApplication();
    open.hWndParent = app != nullptr ? app->GetMainWindow() : plat::kNoWindow;
    const u32 result = plat::MciSendCommand(0, plat::MCI_OPEN,
                                            plat::MCI_OPEN_TYPE | plat::MCI_OPEN_ELEMENT | plat::MCI_DGV_OPEN_WS |
                                                plat::MCI_DGV_OPEN_PARENT,
                                            &open);
    if (result != 0) {
        if (result == plat::MCIERR_FILE_NOT_FOUND) {
            if (error != nullptr) *error = 1;
            return 0;
        }
        char text[512];
        plat::MciGetErrorString(result, text, sizeof text);
        ReportMessageId(1017, QVCErrorArg(path), QVCErrorArg(text));
        if (error != nullptr) *error = 3;
        return 0;
    }
    const u32 device = open.wDeviceID;
    plat::MciSetParms set;
    // From here on the device counts in frames, which the lengths, positions and play ranges below
    // rely on.
    set.dwTimeFormat = plat::MCI_FORMAT_FRAMES;
    plat::MciSendCommand(device, plat::MCI_SET, plat::MCI_SET_TIME_FORMAT, &set);
    if (const plat::WindowHandle w = PlaybackWindow(device); w != plat::kNoWindow) {
        // The registered class decides which procedure is used; VideoWindowProc stands in if
        // "Video" is not registered yet.
        plat::WindowClass video;
        const plat::WindowProc proc = plat::GetClassInfo("Video", &video) ? video.proc : VideoWindowProc;
        g_SavedWindowProc = plat::SetWindowProc(w, proc);
    }
    return device;
}

// The caller's window handle is filled in even when 0 is returned. A null rectangle just hides the
// window and counts as not placed.
i16 PlaceVideoWindow(u32 device, plat::WindowHandle parent, const QVCRect* rect, plat::WindowHandle* window) {
    const plat::WindowHandle w = PlaybackWindow(device);
    if (window != nullptr) *window = w;
    plat::MciWindowParms hide;
    // Hidden before it gets its new parent and place, so the move is not seen on the page.
    hide.nCmdShow = plat::SW_HIDE;
    plat::MciSendCommand(device, plat::MCI_WINDOW, plat::MCI_DGV_WINDOW_STATE, &hide);
    if (w == plat::kNoWindow || rect == nullptr) return 0;
    plat::SetParent(w, parent);
    plat::MciSetVideoParms palette;
    palette.dwItem = plat::MCI_DGV_SETVIDEO_PALHANDLE;
    QVCProduct* app = GetApplication();
    palette.dwValue = app != nullptr ? app->GetCurrentPalette() : 0;
    plat::MciSendCommand(device, plat::MCI_SETVIDEO, plat::MCI_DGV_SETVIDEO_ITEM | plat::MCI_DGV_SETVIDEO_VALUE,
                         &palette);
    // The rectangle's edges become a width and a height, with one extra row on a processor with
    // MMX: 320 by 240 gives a window of 320 by 241.
    plat::MoveWindow(w, rect->left, rect->top, rect->right - rect->left,
                     rect->bottom - rect->top + (HasMmx() ? 1 : 0), true);
    return 1;
}

void GetVideoSize(u32 device, i32* width, i32* height) {
    plat::MciWhereParms where;
    // The source rectangle is the size of the video itself, not of the window it happens to play
    // in.
    plat::MciSendCommand(device, plat::MCI_WHERE, plat::MCI_DGV_WHERE_SOURCE, &where);
    if (width != nullptr) *width = where.rc.right - where.rc.left;
    if (height != nullptr) *height = where.rc.bottom - where.rc.top;
}

// The window is both input and output: kNoWindow asks for one at x, y in the video's own size,
// while an existing handle is used where it stands and x, y are ignored. A result of 1 means that
// the play has begun, not that it has ended.
i16 PlayVideoInWindow(u32 device, plat::WindowHandle parent, i16 from, i16 to, i32 x, i32 y,
                      plat::WindowHandle* window, u16 fullScreen) {
    if (window == nullptr) return 0;
    if (*window == plat::kNoWindow) {
        i32 width = 0, height = 0;
        GetVideoSize(device, &width, &height);
        const QVCRect rect(x, y, x + width, y + height);
        if (!PlaceVideoWindow(device, parent, &rect, window)) return 0;
    }
    const i32 length = GetVideoLength(device);
    i32 first = from;
    i32 last = to;
    // A start of -1 or past the end becomes 0, and an end of -1 or before the start becomes the
    // length. In a video of 100 frames, 20 to 10 plays 20 to 100, and 120 to -1 plays 0 to 100.
    if (first == -1 || first > length) first = 0;
    if (last == -1 || last < from) last = length;
    QVCProduct* app = GetApplication();
    if (app != nullptr) {
        // This busy level has to be ended on both ways out below, after a refused play and after
        // the wait.
        app->BeginBusy();
        app->SetVideoPlaying();
    }
    plat::MciPlayParms play;
    // The notice of a full-screen play goes to the playback window, where VideoWindowProc receives
    // it; a play in a window asks for no notice.
    play.dwCallback = *window;
    play.dwFrom = static_cast<u32>(first);
    play.dwTo = static_cast<u32>(last);
    const u32 flags = fullScreen ? plat::MCI_NOTIFY | plat::MCI_FROM | plat::MCI_TO | plat::MCI_MCIAVI_PLAY_FULLSCREEN
                                 : plat::MCI_FROM | plat::MCI_TO;
    if (plat::MciSendCommand(device, plat::MCI_PLAY, flags, &play) != 0) {
        if (app != nullptr) app->EndBusy();
        return 0;
    }
    PumpMessageNoClose();
    // The device first seeks to the starting frame. Messages are pumped until it leaves that mode,
    // and a failed status query ends the wait too, so that a broken device cannot hold the loop.
    for (;;) {
        std::uintptr_t mode = 0;
        if (Status(device, plat::MCI_STATUS_MODE, 0, &mode) != 0 || mode != plat::MCI_MODE_SEEK) break;
        PumpMessageNoClose();
    }
    if (app != nullptr) app->EndBusy();
    // Sound channels that ended meanwhile are serviced: every waiting wave-out message is handled.
    PumpWaveDoneMessages();
    plat::Message waiting;
    // The filter takes the wave-out open, close and done messages and leaves the rest of the queue
    // in place.
    while (plat::PeekMessage(&waiting, plat::kNoWindow, plat::MM_WOM_OPEN, plat::MM_WOM_DONE, plat::PM_REMOVE))
        plat::DispatchMessage(&waiting);
    return 1;
}

// The length in frames, or -1 if the device does not answer.
i32 GetVideoLength(u32 device) {
    std::uintptr_t length = 0;
    return Status(device, plat::MCI_STATUS_LENGTH, plat::MCI_WAIT, &length) == 0 ? static_cast<i32>(length) : -1;
}

i32 GetVideoPosition(u32 device) {
    std::uintptr_t position = 0;
    return Status(device, plat::MCI_STATUS_POSITION, plat::MCI_WAIT, &position) == 0 ? static_cast<i32>(position)
                                                                                       : -1;
}

// Seeking counts as playing, since a play begins with a seek to its first frame.
i16 QueryVideoPlaying(u32 device) {
    std::uintptr_t mode = 0;
    if (Status(device, plat::MCI_STATUS_MODE, plat::MCI_WAIT, &mode) != 0) return 0;
    return mode == plat::MCI_MODE_PLAY || mode == plat::MCI_MODE_SEEK ? 1 : 0;
}

i16 SeekVideo(u32 device, u16 position) {
    plat::MciSeekParms seek;
    // The value 0xFFFF, which is -1 as an unsigned number, means the first frame.
    seek.dwTo = position < 0xFFFF ? static_cast<u32>(static_cast<i32>(static_cast<i16>(position))) : 0;
    // The wait flag keeps the call from returning until the seek is finished.
    return plat::MciSendCommand(device, plat::MCI_SEEK, plat::MCI_TO | plat::MCI_WAIT, &seek) == 0 ? 1 : 0;
}

i16 StopVideoDevice(u32 device) {
    if (QVCProduct* app = GetApplication()) app->ClearVideoPlaying();
    const u32 result = plat::MciSendCommand(device, plat::MCI_STOP, 0, nullptr);
    // A device that has lost its window has nothing left to stop, so that error counts as success.
    return result == 0 || result == plat::MCIERR_NO_WINDOW ? 1 : 0;
}

i16 CloseVideoDevice(u32 device, plat::WindowHandle window) {
    if (QVCProduct* app = GetApplication()) app->ClearVideoPlaying();
    plat::MciGenericParms generic;
    generic.dwCallback = window;
    plat::MciSendCommand(device, plat::MCI_STOP, 0, &generic);
    // The device is stopped before it is closed, and the result tells of the close alone.
    return plat::MciSendCommand(device, plat::MCI_CLOSE, 0, &generic) == 0 ? 1 : 0;
}

plat::LResult VideoWindowProc(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam) {
    switch (message) {
    case plat::WM_LBUTTONUP:
        ServiceResources(0);
        return 1;
    case plat::MM_MCINOTIFY:
        // A play that ended, was ended by the user, or failed is over; a superseded one goes on.
        if (wParam == plat::MCI_NOTIFY_SUCCESSFUL || wParam == plat::MCI_NOTIFY_ABORTED ||
            wParam == plat::MCI_NOTIFY_FAILURE) {
            if (QVCProduct* app = GetApplication()) {
                app->FireEvent(OnFullScreenFinishedHandle(), 0);
                app->ClearVideoPlaying();
            }
        }
        return 1;
    default:
        // Without a saved procedure the message is answered with 0.
        return g_SavedWindowProc != nullptr ? plat::CallWindowProc(g_SavedWindowProc, w, message, wParam, lParam)
                                            : 0;
    }
}

void RegisterVideo() {
    // The static pointer registers the class once, however often this is called.
    static QVCWindowClassRegistration* videoClass = new QVCWindowClassRegistration(VideoClass(), 49);
    (void)videoClass;
    (void)PlayVideoActionType();
    (void)GetFullScreenAction();
    // This call just asks which procedure serves AVI files; installing is skipped when it is
    // already the engine's own.
    if (plat::MmioInstallIOProc(plat::MakeFourCC('A', 'V', 'I', ' '), nullptr, plat::MMIO_FINDPROC) != &VideoIoProc)
        InstallVideoIoProcs();
    RegisterAviTag();
}
