#pragma once

#include "engine/transition.h"
#include "foundation/rect.h"
#include "foundation/types.h"

class QVCOffscreenSlate;

// Moves the new picture in from one edge (the swap flag set), or the old one out (clear): direction 0
// from the bottom up, 1 from the top down, 2 from the right leftwards, any other from the left rightwards.
class SlideTransition : public Transition {
public:
    ~SlideTransition() override;

    // The common settings, then the direction and the leader.
    u16 Read(QVCStream& stream, i32 kind) override;
    u16 Begin() override;
    u16 Execute() override;
    u16 End() override;
    // One display frame, the sound served meanwhile.
    void Wait(u32 frameDelay) override;

    virtual void FirstFrame(QVCRect* source, QVCRect* destination);
    // The next frame's rectangles and what it changes; 1 while frames remain.
    virtual u16 NextFrame(QVCRect* source, QVCRect* destination, QVCRect* dirty);

    i32 GetFrames() const { return m_Frames; }
    u32 GetFrameDelay() const { return m_FrameDelay; }

private:
    i32 m_Direction = 0;
    u16 m_Leader = 0;
    QVCRect m_SlideRect;
    QVCOffscreenSlate* m_Compose = nullptr; // owned
    i16 m_Step = 0;
    i32 m_Frames = 0; // F: the frame count that Begin works out
    u16 m_FramesDone = 0;
    u16 m_Distance = 0;
    u32 m_FrameDelay = 0;
    QVCRect m_LastDrawn;
};
