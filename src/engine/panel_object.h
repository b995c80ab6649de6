#pragma once

#include "engine/base_object.h"
#include "engine/display_object.h"
#include "engine/panel_list.h"
#include "foundation/colour.h"
#include "foundation/registry.h"

class QVCCaretManager;
class QVCKeyMessage;
class QVCPage;
class QVCPageDefinition;

// A rectangle of a page that holds display objects: it draws them in Z order, turns mouse positions into
// its own scrolled coordinates, routes clicks, moves and keys to them and keeps the mouse for the object
// that was pressed.
class QVCPanelObject : public QVCBaseObject {
public:
    QVCPanelObject();
    ~QVCPanelObject() override;

    // Base-object operations.
    void GetResourceFolder(QVCString* out) override;
    std::uintptr_t GetDC() override;
    i16 ReleaseDC(std::uintptr_t dc) override;
    QVCSlate* CreateSlate() override;
    i16 ReleaseSlate(QVCSlate* slate) override;
    QVCBaseObject* GetOwner() override { return this; }
    u32 GetObjectKind() override { return kKindPanel; }
    i16 Prepare() override;
    i16 ReleaseBitmapNames() override;
    i16 GetIntProperty(u32 id, i32* out) override;
    i16 SetIntProperty(u32 id, i32 value) override;
    i16 GetBoolProperty(u32 id, u16* out) override;
    i16 SetBoolProperty(u32 id, u16 value) override;
    i16 GetStringProperty(u32 id, QVCString* out) override;
    i16 SetStringProperty(u32 id, const QVCString* value) override;
    u32 GetPropertyInfo(u32 id, u32* labelId) override;

    virtual i16 InitFromDefinition(const u32* id, QVCPageDefinition* definition);
    virtual i16 Load(QVCStream* stream, QVCPageDefinition* definition);
    virtual i16 CheckObjects();
    virtual i16 IsPainted() { return !m_NeedsRepaint; }
    virtual i16 CloseChildPages(u16* closed, u32 force);
    virtual void RefreshPageCloseIfClicked();
    virtual i16 Paint(QVCSlate* slate, const QVCRect* area, u16 offscreen);
    virtual i16 EraseBackground(QVCSlate* slate, const QVCRect* area, u16 flag);
    virtual i16 BeforeDrawHook(QVCSlate* /*slate*/, const QVCRect* /*area*/) { return 1; }
    virtual i16 AfterDrawHook(QVCSlate* /*slate*/, const QVCRect* /*area*/) { return 1; }
    virtual i16 OnLButtonDown(const QVCPoint* point);
    virtual i16 OnLButtonUp(const QVCPoint* point);
    virtual void OnPageActivate(u32 active);
    virtual i16 OnDoubleClick(const QVCPoint* point);
    virtual i16 OnMouseMove(const QVCPoint* point);
    virtual i16 Open() { return 1; }
    virtual i16 Close() { return 1; }
    virtual i16 OnKey(const QVCKeyMessage* key);
    // Puts the panel back as it was when its page opened.
    virtual i16 Reset() { return 1; }
    virtual void OnMouseLeave();

    void SetPage(QVCPage* page);
    QVCPage* GetPage() const { return m_Page; }
    QVCPageDefinition* GetPageDefinition() const { return m_Definition; }
    QVCPageDefinition* SetPageDefinition(QVCPageDefinition* definition);
    i32 GetDefinitionOrId() const { return static_cast<i32>(m_PanelId); }
    QVCRect GetRect() const { return m_Rect; }
    void SetRect(QVCRect rect) { m_Rect = rect; }
    QVCSize GetScrollOrigin() const { return m_Scroll; }
    QVCSize GetContentExtent() const { return m_Extent; }
    u16 ContainsPoint(const QVCPoint& p) const { return m_Rect.Contains(p) ? 1 : 0; }
    const QVCPanelTypeName& GetPanelType() const { return m_PanelType; }
    QVCDisplayList& GetObjects() { return m_Objects; }
    u16 IsVisible() const { return m_Visible; }

    QVCDisplayObject* FindObjectByWindow(const u32* number);
    QVCDisplayObject* FindObjectById(const u32* id);
    // The front-most object of a class that is not blocked whose hit test accepts the panel point.
    QVCDisplayObject* FindObjectAt(const QVCPoint* panelPoint);
    QVCDisplayObject* SetCaptureObject(QVCDisplayObject* object);
    void ClearCaptureObject() { m_Captured = nullptr; }
    QVCDisplayObject* GetCaptureObject() const { return m_Captured; }
    void ForgetMouseOverObject() { m_MouseOver = nullptr; }
    QVCDisplayObject* GetMouseOverObject() const { return m_MouseOver; }
    QVCDisplayObject* GetFocusObject() const { return m_Focus; }
    void SetFocusObject(QVCDisplayObject* object) { m_Focus = object; }
    void SetCaptureFlag(u16 flag);
    u16 GetCaptureFlag() const { return m_CaptureFlag; }
    u16 GetPageCloseIfClicked() const { return m_PageCloseIfClicked; }
    u16 IsDrawingStopped() const { return m_NoDrawing; }
    void StopDrawing() { m_NoDrawing = 1; }
    u16 GetOpaque() const { return m_Opaque; }
    void SetOpaque(u16 opaque) { m_Opaque = opaque; }

    // A point of the page window's client area in panel coordinates.
    QVCPoint ToPanelPoint(const QVCPoint& windowPoint);
    void GetCursorPos(QVCPoint* out);
    // The visible part of an area (the whole panel when null), in panel coordinates.
    void ToPanelArea(QVCRect* out, const QVCRect* area);
    void DrawObjects(QVCSlate* slate, const QVCRect* area);
    u16 IsBackgroundOpaque() const { return m_Opaque; }
    QVCCaretManager* HideCaret(const QVCRect* area);
    i16 ShowCaret(QVCCaretManager* caret);
    i16 PaintFromPagesBelow(QVCSlate* slate, const QVCRect* area);
    // Repaints an area of panel coordinates through the page window.
    void InvalidateArea(const QVCRect& area);

protected:
    // Takes visibility, rectangle and type from the panel definition; false when there is none.
    bool TakeDefinition(u16 report);
    void GrowExtent(QVCDisplayObject* object);
    // The display-panel click without the transparent panel's pass-through.
    i16 DisplayPanelButtonUp(const QVCPoint* point);

    u16 m_Visible = 1;
    u16 m_NeedsRepaint = 0;
    QVCRect m_Rect;
    QVCSize m_Scroll;
    QVCSize m_Extent;
    u32 m_PanelId = 0;
    QVCPanelTypeName m_PanelType;
    QVCDisplayList m_Objects;
    QVCPageDefinition* m_Definition = nullptr;
    QVCPage* m_Page = nullptr;
    QVCDisplayObject* m_Captured = nullptr;
    void* m_Derived = nullptr;
    u16 m_PageCloseIfClicked = 0;
    QVCDisplayObject* m_MouseOver = nullptr;
    u16 m_DerivedWord = 0;
    u32 m_DerivedLong1 = 0;
    u32 m_DerivedLong2 = 0;
    u16 m_CaptureFlag = 0;
    u16 m_NoDrawing = 0;
    QVCDisplayObject* m_Focus = nullptr;
    u16 m_Opaque = 1;
    QVCColour m_Colour; // background, from the definition
    QVCSize m_DefinitionSize;
};

// Registered as "Display" and "Text": fires "on_open" and "on_close"; the base of every concrete panel.
class QVCDisplayPanel : public QVCPanelObject {
public:
    ~QVCDisplayPanel() override;
    i16 Open() override;
    i16 Close() override;
    i16 OnLButtonUp(const QVCPoint* point) override;
};

// Registered as "Transparent": clicks on see-through parts of its background pass to the page below.
class QVCTransparentPanel : public QVCDisplayPanel {
public:
    i16 Open() override;
    i16 EraseBackground(QVCSlate* slate, const QVCRect* area, u16 flag) override;
    i16 OnLButtonUp(const QVCPoint* point) override;

private:
    std::uintptr_t m_GdiObject = 0;
    u32 m_Word1 = 0;
    u32 m_Word2 = 0;
};

// Registry signature of panel types.
using QVCPanelCreator = QVCPanelObject* (*)();

// The names panels use: the "Display" panel type and the events they fire.
const QVCPanelTypeName& DisplayPanelType();
const QVCEventName& OnOpenEvent();
const QVCEventName& OnCloseEvent();
