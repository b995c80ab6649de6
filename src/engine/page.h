#pragma once

// What panels and events use of a page. The page types derive from it and give these their meaning; the
// defaults are those of a page without a window.

#include "engine/base_object.h"
#include "platform/window/types.h"

class QVCPageDefinition;
class QVCPanelObject;

class QVCPage : public QVCBaseObject {
public:
    u32 GetObjectKind() override { return kKindPage; }

    virtual QVCPageDefinition* GetPageDefinition() { return m_Definition; }
    virtual plat::WindowHandle GetWindow() { return plat::kNoWindow; }
    // Height of the page's caption. Points and areas handed to panels are page coordinates: the page
    // window's client coordinates with the caption height taken off.
    virtual i32 GetCaptionHeight() { return 0; }
    // The page's rectangle in screen coordinates.
    virtual QVCRect GetRect() { return QVCRect(); }

    // The panel that holds the mouse: the page window takes the capture.
    virtual void SetCapturePanel(QVCPanelObject* panel) { m_CapturePanel = panel; }
    virtual void ReleaseCapturePanel() { m_CapturePanel = nullptr; }
    QVCPanelObject* GetCapturePanel() const { return m_CapturePanel; }
    // The panel whose object holds the keyboard focus; ClearFocus takes the window focus away too.
    QVCPanelObject* GetFocusPanel() const { return m_FocusPanel; }
    virtual void ClearFocus() { m_FocusPanel = nullptr; }

    // Closes the child pages (independent ones only with force); 0 on failure.
    virtual i16 CloseChildPages(u32 /*force*/) { return 1; }
    virtual u16 AnyChildClosesWithOwner() { return 0; }
    // Repaints the page window's frame.
    virtual void RepaintFrame() {}
    // A click passed on from a transparent panel above, in this page window's client coordinates.
    virtual i16 OnLButtonUp(const QVCPoint* /*point*/) { return 1; }
    // Draws this page's panels that meet the area (page coordinates, caption left out) into the slate, in
    // list order; with `before`, only the panels listed before that one.
    virtual i16 DrawPanels(QVCSlate* /*slate*/, const QVCRect& /*area*/, const QVCPanelObject* /*before*/) {
        return 1;
    }

protected:
    QVCPageDefinition* m_Definition = nullptr;
    QVCPanelObject* m_CapturePanel = nullptr;
    QVCPanelObject* m_FocusPanel = nullptr;
};
