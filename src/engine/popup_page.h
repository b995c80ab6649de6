#pragma once

// "POPUP_PAGE": a page in a top-level frame window of its own over the page that opened it, with a caption
// bar the engine draws (its close box at the left end), a shadow on its right and bottom edges, placement
// relative to another page or a panel, and opening and closing effects.

#include "engine/page.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window_manager.h"

class QVCPopupPage;

// Closes a popup's window with the closing effect.
class QVCPopupWindowHook {
public:
    explicit QVCPopupWindowHook(QVCPopupPage* page) : m_Page(page) {}
    i16 CloseWindow(plat::WindowHandle window, i32 transitionId, const QVCPoint* point);

private:
    QVCPopupPage* m_Page;
};

// Frame hit codes.
enum : i16 { kHitClient = 1, kHitCaption = 2, kHitClose = 3 };

class QVCPopupPage : public QVCPage {
public:
    // The built-in slides of the opening and closing values that no named transition serves.
    enum : u32 {
        kSlideInDown = 7,
        kSlideInLeft = 8,
        kSlideInRight = 9,
        kSlideOutUp = 25,
        kSlideOutLeft = 27,
        kSlideOutRight = 28
    };

    QVCPopupPage();
    ~QVCPopupPage() override;

    virtual void Reserved() {}
    virtual plat::ColourRef GetActiveCaptionColour() { return plat::GetSysColor(plat::COLOR_ACTIVECAPTION); }
    virtual plat::ColourRef GetInactiveCaptionColour() {
        return plat::GetSysColor(plat::COLOR_INACTIVECAPTION);
    }
    virtual QVCPoint GetPopupPoint() { return QVCPoint(); }

    std::uintptr_t GetDC() override;
    i16 Prepare() override;
    // The caption bar and its close box.
    i16 PaintFrame() override;
    i32 GetCaptionHeight() override { return m_CaptionHeight > 1 ? m_CaptionHeight - 1 : 0; }
    void GetPlacement(QVCRect* out) override;
    i16 AttachDefinition(QVCPageDefinition* definition) override;
    i16 Refresh(QVCSlate* slate) override;
    // Its own window moved: the children that follow their owner move with it. Else the main window moved:
    // a popup that follows the main window (or its owner, the main window's page) moves with it.
    i16 OnOwnerMoved() override;
    // 1 client, 2 caption, 3 close box (or the shadow of a popup that closes with its owner).
    i16 FrameHitTest(const QVCPoint* screenPoint) override;
    i16 Open() override;
    u16 CanBeActive() override { return !m_NoActivate; }
    // The extent with the caption bar above it and the shadow on its right and bottom.
    QVCSize GetFrameSize(const QVCSize& extent) override;

    // The popup passes to another owner: a new frame window replaces the old one without an "on_close".
    void Reparent(QVCPage* newOwner);
    // Its closing owner handed it on: its window follows before the old owner's window goes.
    void OnOwnerChanged() override { Reparent(m_OwnerPage); }

    i32 GetCaptionBarHeight() const { return m_CaptionHeight; }
    i32 GetCloseBoxWidth() const { return m_CloseBoxWidth; }
    QVCPoint GetAnimationPoint() const { return m_AnimationPoint; }
    // The area of the window (client coordinates) that a strip of the shadow covers: 0 right, 1 bottom; and
    // the corners beside them, where the window shows what lies under it: 2 top right, 3 bottom left.
    QVCRect GetShadowStrip(i32 which);

private:
    plat::WindowHandle CreateFrameWindow(QVCPage* parent);
    i32 GetBorderWidth() const;
    // Runs the named transition of the value over the popup, else its built-in slide; closing shows what
    // lies under the popup at the end.
    void RunTransition(u32 value, u16 closing);
    void RunSlide(u32 value, QVCSlate* window, QVCSlate* background, QVCSlate* popup, QVCSize extent);
    // Every open page before the popup draws what lies under the area (the popup's page coordinates).
    void DrawUnder(QVCSlate* slate, const QVCRect& area, u16 allPages);
    void DrawShadow(const QVCRect& damaged);
    // The owner's window is at ownerRect now (screen, client area): a popup that follows it moves alike.
    void FollowOwner(const QVCRect& ownerRect);

    u16 m_NoActivate = 0;
    QVCPoint m_AnimationPoint;
    u32 m_OpenValue = 0x80000000u; // the window's style: WS_POPUP
    i32 m_CaptionHeight = 0;
    i32 m_CloseBoxWidth = 0;
    u16 m_CountedAtOwner = 0; // the owner counts it among its dependent popups
    QVCPopupWindowHook* m_Hook = nullptr; // owned
    QVCRect m_WindowRect;                 // where the window was last seen (screen, client area)
};

const QVCPageTypeName& PopupPageType();
// The page type comes with this file; the shell calls this so that it is linked in.
void RegisterPopupPageType();
