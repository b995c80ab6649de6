#pragma once

// What the engine's own objects use of the picture-animation action ("PlayPics"), which the media store
// registers: the action type registered under that name derives from QVCPictureAnimationAction. Until it is
// registered, animation hotspots cannot load and navigation animations do not play.

#include "engine/action.h"
#include "foundation/point.h"
#include "foundation/rect.h"

class QVCPictureAnimationAction : public QVCAction {
public:
    using QVCAction::QVCAction;

    // Sets the action up to play the animation file (a path without extension) in the host object at the
    // point, on the channel, with the repeat count (-1 plays once) and its first flag; 0 when the animation
    // cannot be had.
    virtual i16 SetUpAnimation(const QVCString& path, i32 channel, i32 repeat, u16 firstFlag, QVCObject* host,
                               QVCPoint at) = 0;
    // The fields an animation that is not running yet gets: the wait flag (cleared, it holds back no action
    // queued after it) and the play mode (its end mode: 1 lays the frames over what lies under them).
    virtual void SetWaitFlag(u16 wait) = 0;
    virtual void SetPlayMode(i32 mode) = 0;
    virtual void SetRewindFlag(u16 rewind) = 0;
    virtual void SetOwnerWindow(plat::WindowHandle window) = 0;
    // Frames are drawn without the transparent colour.
    virtual void ApplyTransparency() = 0;
    virtual void MoveTo(QVCPoint at) = 0;

    // GetPosition (of QVCAction) answers where the animation is; it moves on while the animation plays.
    // The animation's resource: played to its end, at its first frame, rewound, stopped at its start
    // (ready to play again), paused where it is, or released (the next play loads it again).
    virtual u16 HasFinished() = 0;
    virtual u16 IsAtStart() = 0;
    virtual void RewindAnimation() = 0;
    virtual void StopAtStart() = 0;
    virtual void PauseAnimation() = 0;
    virtual void ReleaseAnimation() = 0;
    // The area of the host (its slate's coordinates) that the frames drawn since the animation last started
    // covered; empty when none was drawn.
    virtual QVCRect GetDrawnArea() { return QVCRect(); }
    // A new "StopPics" action on the same resource, which the caller owns; null when none can be made.
    virtual QVCAction* MakeStopAction() { return nullptr; }
};

// A new picture animation: from the installed factory, else the action registered as "PlayPics" when it is
// one; null when there is none.
QVCPictureAnimationAction* CreatePictureAnimationAction();
using QVCPictureAnimationFactory = QVCPictureAnimationAction* (*)();
void SetPictureAnimationFactory(QVCPictureAnimationFactory factory);

// Takes an action that is not a copy off the scheduler's levels before its owner deletes it.
void ForgetScheduledAction(const QVCAction* action);
