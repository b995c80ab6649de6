/*
 * Places a video on a page and plays it, keeping to one playing video at a time. Opening gets the
 * device. Playing works out the parent window and position where these are not yet known, then
 * hands them to the device operations of the concrete class. Finishing stops the device and stores
 * its position as the next start frame, so a later play goes on from there. A pointer shared by
 * all videos names the current one, and playing another finishes that one first. Without a device
 * most calls still succeed, so a missing file does not hold up the page.
 */
#include "engine/digital_video.h"

#include "engine/action.h"
#include "engine/display_object.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "foundation/error_report.h"
#include "media/wave_channel.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <limits>

namespace {

// Not owned. Set just before playback starts and cleared by FinishVideo, so Close, which calls
// that, leaves no pointer to a closed video.
QVCDigitalVideo* g_CurrentVideo = nullptr;

// The panel with the id that holds the object with the window number, on the page.
QVCDisplayObject* FindVideoWindow(QVCPage* page, u32 panelId, u32 windowNumber, QVCPanelObject** panel) {
    // The panel is written only when the object is found, so a failed search leaves the caller's
    // value alone.
    if (page == nullptr) return nullptr;
    QVCPanelObject* p = page->FindPanel(static_cast<i32>(panelId));
    if (p == nullptr) return nullptr;
    QVCDisplayObject* object = p->FindObjectByWindow(&windowNumber);
    if (object != nullptr) *panel = p;
    return object;
}

// The far edge of a side of the size at the zoom, kept in the coordinates' range.
i32 ZoomedEdge(i32 origin, i32 size, i32 zoom) {
    // Worked out in 64 bits because size times zoom can exceed 32. Origin 10, size 320 and zoom 2
    // give 650.
    const i64 edge = i64{origin} + i64{size} * zoom;
    return static_cast<i32>(
        std::clamp<i64>(edge, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

} // namespace

QVCDigitalVideo* GetCurrentVideo() {
    return g_CurrentVideo;
}

i16 QVCDigitalVideo::Init(const QVCString& name, u32 param) {
    // Play looks the object up by these two numbers, so they have to be set after Init.
    m_ObjectWindow = 0;
    m_PanelId = 0;
    m_Param = param;
    return QVCResource::Init(name, param);
}

i16 QVCDigitalVideo::Open(QVCAction* requester) {
    m_Device = 0;
    m_ParentWindow = plat::kNoWindow;
    m_VideoWindow = plat::kNoWindow;
    m_Open = 1;
    QVCString path;
    ResolveResourcePath(path, m_Name, m_Extension, requester);
    u16 error = 0;
    m_Device = OpenDevice(path, &error, static_cast<i32>(m_Param));
    // A parameter of -1 keeps a failed opening silent.
    if (m_Device == 0 && static_cast<i32>(m_Param) != -1) {
        const QVCString shown = m_Name + m_Extension;
        ReportMessageId(1001, QVCErrorArg(shown));
    }
    return 1;
}

i16 QVCDigitalVideo::FinishVideo() {
    // Only the video that plays lets go of the current-video pointer.
    if (g_CurrentVideo == this) g_CurrentVideo = nullptr;
    if (m_Device == 0) {
        // Nothing plays: the users are still done, and the next video is not held up.
        QVCResource::FinishPlaying();
        return 1;
    }
    // A device that does not stop leaves the start frame and the users as they were.
    if (!StopDevice()) return 0;
    m_From = GetDevicePosition();
    // Called with the class name because this class's own FinishPlaying leads back here and would
    // recurse without end.
    QVCResource::FinishPlaying();
    if (QVCProduct* app = GetApplication()) app->RefreshCursor();
    return 1;
}

i16 QVCDigitalVideo::Stop(u32 position) {
    const i16 sought = SeekDevice(static_cast<u16>(position));
    if (!sought) return sought;
    // Any other position only moves the device; the window stays up and the users are not
    // signalled.
    if (position != 0) return 1;
    SignalUsers();
    HideWindow();
    m_VideoWindow = plat::kNoWindow;
    return 1;
}

u16 QVCDigitalVideo::IsPaused() {
    // A video at its end has finished, not paused: the scheduler may start it again.
    if (m_Device == 0) return 0;
    // With a length of 100, a device stopped at 40 is paused, but one stopped at 0 or 100 is not.
    const i32 position = GetDevicePosition();
    return position > 0 && position < GetDeviceLength() && !IsDevicePlaying() ? 1 : 0;
}

u16 QVCDigitalVideo::IsAtStart() {
    return m_Device != 0 && !IsDevicePlaying() && GetDevicePosition() == 0 ? 1 : 0;
}

u16 QVCDigitalVideo::IsAtEnd() {
    return m_Device != 0 && GetDevicePosition() == GetDeviceLength() ? 1 : 0;
}

i16 QVCDigitalVideo::StartTimerFor(QVCObject* object) {
    QVCProduct* app = GetApplication();
    return app != nullptr && app->StartTimer(object, nullptr, QVCProduct::kDefaultTimerPeriod) ? 1 : 0;
}

i16 QVCDigitalVideo::StopTimerFor(QVCObject* object) {
    QVCProduct* app = GetApplication();
    return app != nullptr && app->StopTimer(object, -1) ? 1 : 0;
}

void QVCDigitalVideo::Close() {
    // Comes before the device is closed, since it still has to stop it and read its position. Its
    // result is not used: the device is closed either way.
    FinishVideo();
    if (m_Device != 0) CloseDevice();
    m_Device = 0;
    m_VideoWindow = plat::kNoWindow;
}

i16 QVCDigitalVideo::Play(u16 replace) {
    StopAllSounds();
    if (g_CurrentVideo != nullptr && g_CurrentVideo != this && !g_CurrentVideo->FinishVideo()) return 0;
    QVCProduct* app = GetApplication();
    QVCPage* page = app != nullptr ? app->GetCurrentPage() : nullptr;
    // A parent window that no longer exists forces a new placement even when the caller did not
    // ask for one. The old video window is hidden before its handle is forgotten.
    if (replace || (m_ParentWindow != plat::kNoWindow && !plat::IsWindow(m_ParentWindow))) {
        if (m_VideoWindow != plat::kNoWindow) HideWindow();
        m_VideoWindow = plat::kNoWindow;
        m_ParentWindow = plat::kNoWindow;
    }
    if (m_ParentWindow == plat::kNoWindow) {
        QVCPanelObject* panel = nullptr;
        QVCPage* host = page;
        // The current page must have the panel; the object may lie in that panel of another open page.
        if (page == nullptr || page->FindPanel(static_cast<i32>(m_PanelId)) == nullptr) return 0;
        QVCDisplayObject* object = FindVideoWindow(page, m_PanelId, m_ObjectWindow, &panel);
        if (object == nullptr && app != nullptr) {
            QVCPageList& pages = app->GetPageList();
            // Searches from the tail and stops at the first page that has the object; host then
            // names that page, whose window and caption height are used below.
            for (QVCListNode* n = pages.GetTailNode(); n != nullptr && object == nullptr; n = n->m_Prev) {
                host = QVCPageList::ItemOf(n);
                object = FindVideoWindow(host, m_PanelId, m_ObjectWindow, &panel);
            }
        }
        if (object == nullptr) return 0;
        // A video that cannot be placed does not become the current one.
        m_ParentWindow = host->GetWindow();
        const QVCRect objectRect = object->GetRect();
        const QVCRect panelRect = panel->GetRect();
        // The object's rectangle is relative to its panel. An object at left 20 in a panel at left
        // 100 gives x 120; tops of 30 and 50 with a caption of 25 give y 105.
        m_X = objectRect.left + panelRect.left;
        m_Y = objectRect.top + panelRect.top + host->GetCaptionHeight();
    }
    // Placed but without a device: reported as success, and the current video is not changed.
    if (m_Device == 0) return 1;
    g_CurrentVideo = this;
    // A zoomed video gets its window first, at the enlarged size: 320 by 240 at zoom 2, placed at
    // 120, 105, ends at 760, 585.
    if (m_Zoom != 1) {
        i32 width = 0, height = 0;
        GetSize(&width, &height);
        const QVCRect rect(m_X, m_Y, ZoomedEdge(m_X, width, m_Zoom), ZoomedEdge(m_Y, height, m_Zoom));
        if (!OpenWindow(m_ParentWindow, &rect, &m_VideoWindow)) return 0;
    }
    if (!PlayInWindow(m_ParentWindow, static_cast<i16>(m_From), static_cast<i16>(m_To), m_X, m_Y, &m_VideoWindow,
                      m_FullScreen))
        return 0;
    return 1;
}

i16 QVCDigitalVideo::PlayInRect(const QVCRect* rect, QVCPanelObject* panel) {
    StopAllSounds();
    if (rect == nullptr || panel == nullptr || panel->GetPage() == nullptr) return 0;
    // Unlike in Play, an earlier video that fails to stop does not prevent this one from starting.
    if (g_CurrentVideo != nullptr && g_CurrentVideo != this) g_CurrentVideo->FinishVideo();
    QVCRect placed = *rect;
    const QVCRect panelRect = panel->GetRect();
    placed.Offset(panelRect.left, panelRect.top);
    m_ParentWindow = panel->GetPage()->GetWindow();
    i16 result = OpenWindow(m_ParentWindow, &placed, &m_VideoWindow);
    // Without a device the window is still opened, and the result is that of opening it.
    if (result && m_Device != 0) {
        g_CurrentVideo = this;
        result = PlayInWindow(m_ParentWindow, static_cast<i16>(m_From), static_cast<i16>(m_To), placed.left,
                              placed.top, &m_VideoWindow, m_FullScreen);
    }
    return result;
}
