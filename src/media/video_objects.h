#pragma once

// The display objects that put video on a page: "VideoWindow" marks where a video plays, "VideoControl" is
// a control bar for one video (with up to three extra buttons), "VideoHotspot" plays a video in its own
// rectangle.

#include "engine/hotspot.h"
#include "engine/resource_controller.h"
#include "media/video_actions.h"

class QVCResource;
class QVCSubscription;

// The resource controller of one video, shown in a "VideoWindow" of the controller's panel.
class QVCVideoController : public QVCResourceController {
public:
    QVCVideoController();
    ~QVCVideoController() override;

    i16 OnTimer(const QVCTimerMessage* message) override;
    // The message number presses the play button.
    i16 ReceiveMessage(i32 message) override;
    i16 Rewind() override;
    i16 Prepare() override;
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 StartTimerFor(QVCObject* object) override;
    QVCPoint GetPlayButtonOrigin() override;
    QVCPoint GetProgressBarOrigin() override;

    QVCBasePlayVideoAction* GetPlayAction() const { return m_PlayAction; }
    i32 GetLength() const { return m_Length; }

protected:
    // Sets the play action up for the controller's video window with the zoom and screen mode.
    bool SetUpPlay(QVCBasePlayVideoAction* action, i16 zoom, u16 fullScreen);

    i32 m_VideoWindowNumber = 0;
    i32 m_MessageNumber = 0;
    i32 m_Length = 0;
    QVCResource* m_Resource = nullptr;
    QVCResourceTypeName m_ResourceType;
    QVCBasePlayVideoAction* m_PlayAction = nullptr; // the base's three action fields own these
    QVCBaseStopVideoAction* m_StopVideo = nullptr;
    QVCBaseSeekVideoAction* m_SeekVideo = nullptr;
};

class QVCVideoControl : public QVCVideoController {
public:
    enum : i32 { kFullScreenButton = 0, kPictureButton = 1, kPageButton = 2, kNoButton = 3 };
    static constexpr i32 kButtons = 3;

    QVCVideoControl();
    ~QVCVideoControl() override;

    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Prepare() override;
    i16 Open() override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 OnMouseMove(const QVCPoint* point) override;
    void OnPostNotify(QVCSubscription* subscription, void* sender) override;
    // A full-screen play whose action is done without an end heard (it never played) ends here.
    i16 OnTimer(const QVCTimerMessage* message) override;
    i16 Rewind() override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    QVCPoint GetPlayButtonOrigin() override { return QVCPoint(0, 0); }
    QVCPoint GetRewindButtonOrigin() override { return QVCPoint(294, 0); }
    QVCPoint GetProgressBarOrigin() override { return QVCPoint(19, 5); }
    virtual QVCPoint GetButton1Origin() { return QVCPoint(308, 0); }
    virtual QVCPoint GetButton2Origin() { return QVCPoint(246, 0); }
    virtual QVCPoint GetButton3Origin() { return QVCPoint(265, 0); }

    i32 GetButtonKind(i32 i) const { return m_Kinds[i]; }
    QVCRect GetButtonArea(i32 i) const { return m_Areas[i]; }
    QVCAction* GetButtonAction(i32 i) const { return m_ButtonActions[i]; }

private:
    // Ends the full-screen play in progress, once: its busy level ends with it.
    bool EndFullScreen();
    // Deletes a button's action, ending the full-screen play that it is.
    void DeleteButtonAction(i32 i);
    bool IsButton(i32 i) const { return m_Kinds[i] == kFullScreenButton || m_Kinds[i] == kPageButton; }

    i32 m_Kinds[kButtons] = {kNoButton, kNoButton, kNoButton};
    u32 m_PageIds[kButtons] = {0, 0, 0};
    QVCAction* m_ButtonActions[kButtons] = {nullptr, nullptr, nullptr};
    i32 m_Zoom = 1;
    QVCPoint m_Origins[kButtons];
    QVCRect m_Areas[kButtons];
    QVCDibHandle m_Bitmaps[kButtons];
    u16 m_NameSuffixed = 0;
    QVCSubscription* m_FullScreenFinished = nullptr;
};

// The full-screen play of a video control in progress, or null.
QVCAction* GetFullScreenAction();

// The play action of a video hotspot: plays in the hotspot's rectangle.
class QVCVideoHotspotAction : public QVCBasePlayVideoAction {
public:
    explicit QVCVideoHotspotAction(const QVCActionName& type) : QVCBasePlayVideoAction(type) {}
    bool Setup(const QVCRect* rect, QVCPanelObject* panel, const QVCString& name, QVCBaseObject* owner);
    i16 Execute() override;

    QVCRect m_Target;
    QVCPanelObject* m_Panel = nullptr;
};

class QVCVideoHotspot : public QVCHotspot {
public:
    QVCVideoHotspot();
    ~QVCVideoHotspot() override;

    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Prepare() override;
    i16 Open() override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 OnMouseDown(const QVCPoint*) override { return 1; }
    i16 ReceiveMessage(i32 message) override;
    i16 Draw(QVCSlate*, const QVCRect*) override { return 1; }
    void OnPreNotify(QVCSubscription* subscription, void* sender) override;
    i16 OnTimer(const QVCTimerMessage* message) override;
    i16 Rewind() override;

    QVCVideoHotspotAction* GetPlayAction() const { return m_PlayAction; }
    const QVCString& GetVideoName() const { return m_VideoName; }
    void SetVideoName(const QVCString& name) { m_VideoName = name; }

private:
    QVCDigitalVideo* Video() const;

    QVCVideoHotspotAction* m_PlayAction = nullptr;
    QVCBaseStopVideoAction* m_StopAction = nullptr;
    QVCString m_VideoName;
    u16 m_Opening = 0;
    u16 m_NameSuffixed = 0;
};

// Marks where a video plays: a rectangle with a window number; draws nothing.
class QVCVideoWindow : public QVCDisplayObject {
public:
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Prepare() override { return 1; }
    i16 OnMouseDown(const QVCPoint*) override { return 1; }
    i16 OnClick(const QVCPoint*, u16) override { return 1; }
    i16 OnMouseMove(const QVCPoint* point) override;
};

// Whether videos play their "m" files (the processor has MMX).
u16 VideoUsesMmxFiles();
