#pragma once

// The video resource: a media-control device, its playback window placed on a page where a video window
// object marks it, the range of frames to play and the one video that plays at a time. The device
// operations are those of the concrete video resource.

#include "engine/resource.h"
#include "foundation/rect.h"
#include "platform/window/types.h"

class QVCObject;
class QVCPanelObject;

class QVCDigitalVideo : public QVCResource {
public:
    QVCDigitalVideo() = default;

    i16 Init(const QVCString& name, u32 param) override;
    // Opens the device on the resource path; a file that cannot be had is reported (1001) and the
    // resource stays without a device. Always 1.
    i16 Open(QVCAction* requester) override;
    i16 Play(QVCAction* /*user*/) override { return Play(u16{1}); }
    // Pauses: the device stops and its position becomes the next from frame; the users are done.
    void FinishPlaying() override { FinishVideo(); }
    // Seeks; at 0 the owners rewind and the window is hidden and forgotten.
    i16 Stop(u32 position) override;
    i16 Service(u32, u32) override { return 1; }
    i32 GetLength() override { return m_Device != 0 ? GetDeviceLength() : 0; }
    i32 GetPosition() override { return m_Device != 0 ? GetDevicePosition() : 0; }
    u16 IsPlaying() override { return m_Device != 0 && IsDevicePlaying() ? 1 : 0; }
    u16 IsPaused() override;
    u16 IsAtStart() override;
    u16 IsAtEnd() override;
    // The resource controller's timer for the object.
    i16 StartTimerFor(QVCObject* object) override;
    i16 StopTimerFor(QVCObject* object) override;

    // The device operations.
    virtual i16 PlayDevice() = 0;
    virtual u32 OpenDevice(const QVCString& path, u16* error, i32 param) = 0;
    virtual i16 PlayInWindow(plat::WindowHandle parent, i16 from, i16 to, i32 x, i32 y, plat::WindowHandle* window,
                             u16 fullScreen) = 0;
    virtual i16 OpenWindow(plat::WindowHandle parent, const QVCRect* rect, plat::WindowHandle* window) = 0;
    virtual void GetSize(i32* width, i32* height) = 0;
    virtual i16 CloseDevice() = 0;
    virtual i16 StopDevice() = 0;
    virtual i32 GetDeviceLength() = 0;
    virtual i32 GetDevicePosition() = 0;
    virtual i16 IsDevicePlaying() = 0;
    virtual i16 SeekDevice(u16 position) = 0;
    virtual i16 HideWindow() = 0;

    // FinishPlaying with its result: 0 when no device stopped. A video without a device counts as finished.
    i16 FinishVideo();
    // Finishes, closes the device and forgets device and window.
    void Close();
    // Plays in the window of the video window object (replace: placed anew); 0 when nothing plays.
    i16 Play(u16 replace);
    // Plays in the rectangle of the panel.
    i16 PlayInRect(const QVCRect* rect, QVCPanelObject* panel);
    const QVCString& GetExtension() const { return m_Extension; }

    u32 m_Device = 0;
    plat::WindowHandle m_VideoWindow = plat::kNoWindow;
    QVCString m_Extension;
    u16 m_OptionWord = 1;
    u32 m_ObjectWindow = 0;
    u32 m_PanelId = 0;
    i32 m_From = 0;
    i32 m_To = 0;
    i32 m_Repeat = 0;
    plat::WindowHandle m_ParentWindow = plat::kNoWindow;
    i32 m_Y = 0;
    i32 m_X = 0;
    u16 m_FullScreen = 0;
    i32 m_Zoom = 1;
    u32 m_Param = 0;
};

// The video that plays now, or null.
QVCDigitalVideo* GetCurrentVideo();
