#pragma once

#include "engine/display_object.h"
#include "foundation/point.h"

class QVCAction;
class QVCPictureAnimationAction;

// "AnimationHotspot": a clickable area that plays a picture animation, in its own panel or in a panel of
// another open page. Mode -2 makes a click fire "on_click" without animating, and an animation played by
// itself (AutoPlay) loop. The animation plays through the "PlayPics" action of the media store.
class QVCAnimHotspot : public QVCDisplayObject {
public:
    static constexpr i32 kClickOnly = -2;

    QVCAnimHotspot();
    ~QVCAnimHotspot() override;

    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Prepare() override { return 1; }
    // The animation played to its end: "on_finish" (mode -2 plays it again).
    i16 OnTimer(const QVCTimerMessage* message) override;
    // The message number clicks the hotspot at its top-left corner.
    i16 ReceiveMessage(i32 message) override;
    i16 Rewind() override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    // With AutoPlay the animation starts as the panel opens.
    i16 Open() override;
    void PlaceAtOffset(QVCPoint offset) override;
    u16 IsTransparent() override { return m_TransparentFlag; }
    void SetTransparent() override { m_TransparentFlag = 1; }
    void ClearTransparent() override { m_TransparentFlag = 0; }

    // Sets up the animation once (afterwards only places it at the current point); 0 when it cannot be had.
    i16 LoadAnimation();
    QVCPictureAnimationAction* GetAnimation() const { return m_Animation; }
    // The "StopPics" action on the animation's resource; null before the animation is set up.
    QVCAction* GetStopAction() const { return m_Stop; }
    // With PlayInChild, the object in the target page's panel that the animation plays in.
    QVCDisplayObject* GetChildHost() const { return m_ChildHost.Get(); }
    i32 GetMode() const { return m_Mode; }
    QVCPoint GetCurrentPoint() const { return m_Current; }
    u16 IsTiming() const { return m_Timing; }

private:
    // The object of another page's panel that the animation plays in; it tells the hotspot when it goes.
    class ChildHost;
    // The child host went with its panel: the animation has nowhere to draw; it stops and goes.
    void OnChildHostGone();
    void StartTiming();
    void StopTiming();
    void BeginPlayingBusy();
    void EndPlayingBusy();
    void ReleaseOnDemand();
    // The host shows again what lies where the animation's frames were drawn.
    void RepaintDrawnArea();
    // Where the animation plays: the hotspot, or with PlayInChild a panel of the target page; null when
    // that page is not open.
    QVCObject* FindHost();
    // The animation's host is still where it plays, or it was set up again where the host is now.
    i16 HostIsThere();
    // Stops the animation and deletes it, its stop action and its child host.
    void DropAnimation();
    // A new object in the panel for the animation to play in; null when it cannot be made.
    QVCDisplayObject* MakeChildHost(QVCPanelObject* panel);

    i32 m_Message = 0;
    QVCPictureAnimationAction* m_Animation = nullptr; // owned
    QVCAction* m_Stop = nullptr;                       // owned
    QVCObject* m_Host = nullptr;                       // the hotspot, or the panel it plays in
    QVCDisplayRef m_ChildHost;                         // in that panel's list; deleted with the hotspot
    QVCString m_AnimationName;
    i32 m_TargetPageId = 0;
    u16 m_NeedsLoading = 1;
    u16 m_TransparentFlag = 0;
    i32 m_Mode = 0;
    QVCPoint m_Offset;
    QVCPoint m_Current;
    u16 m_BusyWhilePlaying = 0;
    u16 m_Busy = 0;
    u16 m_Timing = 0;
};

const QVCEventName& OnFinishEvent();
const QVCEventName& OnRewindEvent();
// The registrations of this file come with it; the shell calls this so that it is linked in.
void RegisterAnimHotspotClass();
