#pragma once

// Windows of child and popup pages are opened and closed here, with the effect of the page's transition:
// its sound, a zoom box of inverted outlines growing from the clicked point or shrinking back to it, or a
// navigation animation played over the current page. The effects run modal loops that wait for the next
// display frame between their steps and hand a quit on to the main loop.

#include "engine/base_object.h"
#include "foundation/point.h"
#include "foundation/rect.h"
#include "foundation/string.h"
#include "platform/window/types.h"

class QVCPictureAnimationAction;

// The transition values the effects look at.
enum : u32 { kZoomBoxTransition = 1, kNavAnimationTransition = 17 };

plat::WindowHandle OpenPageWindow(const QVCString& title, i32 x, i32 y, i32 width, i32 height,
                                  plat::WindowHandle parent, i32 transitionId, QVCPoint* origin, u32 style);
// 1 once the window is gone; 0 when it was gone already.
i16 ClosePageWindow(plat::WindowHandle window, i32 transitionId, const QVCPoint* target);

// Ten outlines from one screen rectangle to the other, 50 ms apart, at most three on the screen at a time.
void PlayZoomBox(const QVCRect& from, const QVCRect& to, u16 growing);

// The outlines of a zoom box: rectangle 0 is from and rectangle 9 is to; growing moves slowly first,
// shrinking fast first.
class QVCZoomBox : public QVCBaseObject {
public:
    static constexpr i32 kSteps = 10;
    static constexpr i32 kFrames = 12;
    static constexpr u32 kFrameMs = 50;

    QVCZoomBox(const QVCRect& from, const QVCRect& to, u16 growing);
    const QVCRect& GetRect(i32 i) const { return m_Rects[i]; }
    // Shows frame f: draws outline f (below ten) and erases outline f - 3 (from three on).
    void DrawFrame(std::uintptr_t dc, i32 frame) const;
    static void DrawOutline(std::uintptr_t dc, const QVCRect& r);

private:
    QVCRect m_Rects[kSteps];
};

// A picture animation played over the whole screen while a page window opens; the user interface waits.
class QVCNavAnimation : public QVCBaseObject {
public:
    ~QVCNavAnimation() override;
    virtual float GetRate() { return 0.0f; }
    // Sets up the "PlayPics" action on the path in the host; 0 when there is none or it cannot play that.
    virtual i16 SetAnimation(const QVCString& path, QVCObject* host);
    // Plays the animation to its end with the mouse captured by the main window.
    i16 Play();
    QVCPictureAnimationAction* GetAction() const { return m_Action; }

private:
    QVCPictureAnimationAction* m_Action = nullptr; // owned
    u16 m_Running = 0;
};

// The sound a transition's text names: opening "nav\N" (when the data folder has "nav\N.wav") or "@N"
// itself; closing "nav\rN" or "@r" and the rest of "@N". Empty when nothing plays.
QVCString TransitionSoundPath(const QVCString& text, u16 closing, const QVCString& dataPath);
