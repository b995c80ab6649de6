#pragma once

// The "videoRes" resource: a digital video played by the media control interface's "AVIVideo" device,
// which reads the file back through the engine's own I/O procedure, and the "Video" window procedure put
// on every playback window.

#include "engine/digital_video.h"
#include "platform/window/types.h"

class videoRes : public QVCDigitalVideo {
public:
    videoRes();
    ~videoRes() override;

    i16 PlayDevice() override { return QVCDigitalVideo::Play(u16{0}); }
    u32 OpenDevice(const QVCString& path, u16* error, i32 param) override;
    i16 PlayInWindow(plat::WindowHandle parent, i16 from, i16 to, i32 x, i32 y, plat::WindowHandle* window,
                     u16 fullScreen) override;
    i16 OpenWindow(plat::WindowHandle parent, const QVCRect* rect, plat::WindowHandle* window) override;
    void GetSize(i32* width, i32* height) override;
    i16 CloseDevice() override;
    i16 StopDevice() override;
    i32 GetDeviceLength() override;
    i32 GetDevicePosition() override;
    i16 IsDevicePlaying() override;
    i16 SeekDevice(u16 position) override;
    i16 HideWindow() override;
};

// The media-control calls behind the device operations.
u32 OpenVideoDevice(const QVCString& path, u16* error, i32 param);
i16 PlaceVideoWindow(u32 device, plat::WindowHandle parent, const QVCRect* rect, plat::WindowHandle* window);
void GetVideoSize(u32 device, i32* width, i32* height);
i16 PlayVideoInWindow(u32 device, plat::WindowHandle parent, i16 from, i16 to, i32 x, i32 y,
                      plat::WindowHandle* window, u16 fullScreen);
i32 GetVideoLength(u32 device);
i32 GetVideoPosition(u32 device);
i16 QueryVideoPlaying(u32 device);
i16 SeekVideo(u32 device, u16 position);
i16 StopVideoDevice(u32 device);
i16 CloseVideoDevice(u32 device, plat::WindowHandle window);

// The procedure of the "Video" class: a click finishes the playing resources; the end of a full-screen
// play fires "on_fullscreenfinished" on the application.
plat::LResult VideoWindowProc(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam);

const QVCResourceTypeName& VideoResType();
const QVCEventName& OnFullScreenFinishedEvent();
// Registers the video resource, its window class, the video actions and objects, and installs the I/O
// procedure; done at start-up.
void RegisterVideo();
