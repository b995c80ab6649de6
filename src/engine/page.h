#pragma once

// A page: the live form of a page definition, whose panel list holds the page's panels, with a window to
// draw in. The page type named by the template chooses the concrete class through the page-type registry.
// Pages route mouse and keyboard input to their panels, paint them, keep the focus and capture panel and
// hold the child pages opened from them.

#include "engine/base_object.h"
#include "foundation/list.h"
#include "foundation/point.h"
#include "foundation/rect.h"
#include "platform/window/types.h"

class QVCDisplayObject;
class QVCKeyMessage;
class QVCPageDefinition;
class QVCPanelObject;
class QVCTemplate;

class QVCPage;

// Pages that other lists keep: removing one never deletes it.
class QVCPageRefList : public QVCTypedList<QVCPage> {
public:
    QVCPageRefList() { SetOwnsItems(0); }
};

// The open pages: removing a page closes it (its floating pages pass to its owner) and deletes it.
class QVCPageList : public QVCTypedList<QVCPage> {
public:
    QVCPageList() { SetOwnsItems(1); }
    u16 Remove(QVCPage* page);
};

class QVCPage : public QVCBaseObject {
public:
    QVCPage();
    ~QVCPage() override;

    // Base-object operations.
    void GetResourceFolder(QVCString* out) override;
    std::uintptr_t GetDC() override;
    i16 ReleaseDC(std::uintptr_t dc) override;
    // A slate on the page window in page coordinates (the caption left out).
    QVCSlate* CreateSlate() override;
    i16 ReleaseSlate(QVCSlate* slate) override;
    u32 GetObjectKind() override { return kKindPage; }
    i16 Prepare() override = 0;
    i16 ReleaseBitmapNames() override;

    // Page operations.
    virtual i16 PaintFrame() { return 1; }
    // Points and areas handed to panels are page coordinates: the window's client coordinates with the
    // caption height taken off.
    virtual i32 GetCaptionHeight() { return 0; }
    virtual QVCPoint GetDefinitionPosition();
    // This page window's client origin in the other page window's client coordinates.
    virtual QVCPoint GetOffsetTo(QVCPage* other);
    // Where the page goes (page types compute it and may set the definition's position).
    virtual void GetPlacement(QVCRect* out);
    virtual i16 AttachDefinition(QVCPageDefinition* definition);
    virtual i16 Show();
    virtual i16 Refresh(QVCSlate* slate);
    // Paints the damaged area (the slate's rectangle when a slate is given).
    virtual i16 Paint(QVCSlate* slate, u16 flag);
    // Draws the panels that meet the area (page coordinates) into the slate, in list order; with before,
    // only the panels listed before that one.
    virtual i16 DrawPanels(QVCSlate* slate, const QVCRect& area, const QVCPanelObject* before);
    virtual i16 OnOwnerMoved() { return 1; }
    // Mouse input in the page window's client coordinates.
    virtual i16 OnButtonDown(const QVCPoint* point);
    virtual i16 OnButtonUp(const QVCPoint* point);
    virtual i16 OnDoubleClick(const QVCPoint* point);
    virtual i16 OnMouseMove(const QVCPoint* point);
    virtual void SetTopmost(u32 flag);
    virtual i16 FrameHitTest(const QVCPoint* /*screenPoint*/) { return 0; }
    virtual i16 Open();
    virtual i16 ResetPanels();
    virtual i16 QueryPanelAt(const QVCPoint* point);
    virtual u16 CanBeActive() { return 0; }
    virtual i16 OnKey(const QVCKeyMessage* key);
    virtual u16 ClosesWithOwner() { return !m_Independent; }
    virtual u16 SurvivesOwner() { return m_SurvivesOwner; }
    virtual u16 IsFloating() { return m_Floating; }
    // A child page that holds its owner: it closes with it, does not survive it and does not float.
    u16 BlocksOwner() { return ClosesWithOwner() && !SurvivesOwner() && !IsFloating() ? 1 : 0; }
    virtual u16 GetTemplateFlag();
    virtual u16 GetLastFlag() { return m_LastFlag; }
    virtual i16 OnMouseLeave();

    // The window and the page's screen rectangle (its client area on the screen).
    virtual plat::WindowHandle GetWindow() { return m_Window; }
    virtual QVCRect GetRect();
    // The size of the page's window for an extent: the extent and the frame the page type draws round it.
    virtual QVCSize GetFrameSize(const QVCSize& extent) { return extent; }
    u16 HasCaption() const { return m_HasCaption; }

    QVCPageDefinition* GetPageDefinition() const { return m_Definition; }
    QVCPageDefinition* SetDefinition(QVCPageDefinition* definition);
    // The page's template; null when the product has none of its id.
    QVCTemplate* GetTemplate() const;
    void SetWindow(plat::WindowHandle window) { m_Window = window; }
    i32 GetId() const;
    void GetName(QVCString* out) const;
    QVCPage* GetOwnerPage() const { return m_OwnerPage; }
    void SetOwnerPage(QVCPage* owner) { m_OwnerPage = owner; }
    u16 IsClosing() const { return m_Closing; }
    // The page is being removed; first: it is the first open page, whose going ends the program.
    void MarkClosing(u16 first = 0) {
        m_Closing = 1;
        m_ClosingFirst = first;
    }
    u16 IsPreparing() const { return m_Preparing; }
    void SetIndependent(u16 independent) { m_Independent = independent; }
    void SetSurvivesOwner(u16 survives) { m_SurvivesOwner = survives; }
    // Setting floating also sets survives-owner.
    void SetFloating(u16 floating);

    i16 LoadPanels();
    QVCPanelObject* FindPanel(i32 panelId);
    QVCPanelObject* PanelAt(const QVCPoint& pagePoint);
    void GetExtent(QVCSize* out);

    QVCDisplayObject* SetFocusObject(QVCDisplayObject* object);
    virtual void ClearFocus();
    QVCDisplayObject* GetFocusObject() const;
    QVCPanelObject* GetFocusPanel() const { return m_FocusPanel; }
    // The panel that holds the mouse: the page window takes the capture.
    virtual void SetCapturePanel(QVCPanelObject* panel);
    virtual void ReleaseCapturePanel();
    QVCPanelObject* GetCapturePanel() const { return m_CapturePanel; }

    // Child pages (not owned).
    QVCPageRefList& GetChildren() { return m_Children; }
    u16 HasChild(const QVCPage* page) const { return m_Children.FindNode(page) != nullptr; }
    u16 AddChild(QVCPage* page);
    u16 RemoveChild(const QVCPage* page) { return m_Children.Remove(page); }
    virtual u16 AnyChildClosesWithOwner();
    // Closes the child pages; without force the independent ones stay open. 0 on failure.
    virtual i16 CloseChildPages(u32 force);
    i16 CloseChildPagesOfChildType(u32 force);
    // Lets every panel close the page's children with force, then removes the page (deleting it).
    static void ClosePage(QVCPage* page);
    void IncrementDependents() { ++m_Dependents; }
    i32 GetDependents() const { return m_Dependents; }
    void DecrementDependents() {
        if (m_Dependents > 0) --m_Dependents;
    }
    // A page leaves the open pages: this page's references to it are forgotten.
    virtual void ForgetPage(const QVCPage* page);
    // The page was handed to another owner (its closing owner's owner).
    virtual void OnOwnerChanged() {}

protected:
    // Copies the template's page words that this page type takes.
    void TakeTemplateWords(u16 all, u16 templateAndLast);
    // A client point in page coordinates: the caption height taken off.
    QVCPoint ToPagePoint(const QVCPoint& clientPoint);
    // A button goes to the capture panel, else to the panel under the point.
    i16 RouteButton(const QVCPoint* point, i16 (QVCPanelObject::*handle)(const QVCPoint*));
    // Show of the window page types: the first show asks for the panels to open (WM_USER+1), then the page
    // repaints.
    i16 ShowPostingOpen();
    // Open of the window page types: within a page-change timing, "on_open" with the type as its filter,
    // then the panels open.
    i16 OpenFiringEvent(const QVCPageTypeName& type);
    i16 PaintPanels(QVCSlate* slate, const QVCRect& area, const QVCPanelObject* before, u16 flag);
    // The walk of CloseChildPages; childTypeOnly limits it to "CHILD_PAGE" children.
    i16 CloseChildren(u32 force, bool childTypeOnly);

    QVCPageRefList m_Children;
    QVCPage* m_OwnerPage = nullptr;
    QVCRect m_PageRect;
    QVCPageDefinition* m_Definition = nullptr; // owned
    QVCPanelObject* m_CapturePanel = nullptr;
    plat::WindowHandle m_Window = plat::kNoWindow;
    u16 m_FirstShow = 1;
    u16 m_Preparing = 0;
    u16 m_HasCaption = 0;
    u16 m_TemplateFlag = 0;
    u16 m_Independent = 0;
    u16 m_SurvivesOwner = 0;
    u16 m_Floating = 0;
    u16 m_LastFlag = 0;
    QVCPanelObject* m_FocusPanel = nullptr;
    QVCPanelObject* m_MouseOverPanel = nullptr;
    u16 m_Closing = 0;
    u16 m_ClosingFirst = 0;
    i32 m_Dependents = 0;
};

// The page types' names.
const QVCPageTypeName& BasePageType();
const QVCPageTypeName& ChildPageType();
