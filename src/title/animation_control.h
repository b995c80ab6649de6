#pragma once

// "AnimationControl": a player strip for one picture animation on a page: a play button at its left end, a
// rewind button at its right end and a bar between them that fills as the frames advance. The program's
// own pictures, a fixed geometry and the "PlayPics", "StopPics" and "SeekPics" actions on the engine's
// resource controller; a message number presses the play button.

#include "engine/resource_controller.h"

class AnimationControl : public QVCResourceController {
public:
    // The program's pictures of the strip.
    enum : u16 {
        kBackground = 307,
        kProgressBar = 308,
        kPlay = 309,
        kPause = 310,
        kRewind = 311,
        kSpare = 312,
        kRewindAtStart = 313,
        kPlayPressed = 314,
        kPausePressed = 315,
        kRewindPressed = 316,
    };

    // The resource controller's record, then where the frames are shown (two i32) and the message number
    // (i16).
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Prepare() override;
    // An animation never starts by itself on a page that a followed link reached.
    i16 Open() override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    i16 ReceiveMessage(i32 message) override;
    QVCPoint GetPlayButtonOrigin() override { return QVCPoint(0, 0); }
    QVCPoint GetRewindButtonOrigin() override { return QVCPoint(308, 0); }
    QVCPoint GetProgressBarOrigin() override { return QVCPoint(19, 5); }

    QVCPoint GetAnimationPosition() const { return m_AnimationPosition; }
    i32 GetMessageNumber() const { return m_MessageNumber; }
    u16 PlaysAtOpen() const { return m_AutoPlay; }
    const QVCRect& GetPlayArea() const { return m_PlayArea; }
    const QVCRect& GetRewindArea() const { return m_RewindArea; }
    i32 GetDrawnPosition() const { return m_LastPosition; }

    static QVCDisplayObject* Create();

private:
    QVCPoint m_AnimationPosition;
    i32 m_MessageNumber = 0;
};

// Registers the display class; called by the title's name table.
void RegisterAnimationControl();
