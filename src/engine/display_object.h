#pragma once

#include "engine/base_object.h"
#include "foundation/list.h"
#include "foundation/registry.h"

class QVCKeyMessage;
class QVCPanelObject;
class QVCRegionMask;

// State flags (run time).
enum : u32 { kStateDisabled = 0x1, kStateOverButton = 0x2, kStateSelected = 0x4 };

// Style flags (from the record).
enum : u32 {
    kStyleAlwaysActive = 0x1,
    kStyleOwnCapture = 0x2,
    kStyleResetResources = 0x4,
    kStylePreload = 0x8,
    kStyleLoadOnDemand = 0x10,
    kStyleAutoPlay = 0x20,
    kStyleAutoRewind = 0x40,
    kStylePlayInChild = 0x80,
    kStyleNoRectScrunge = 0x100,
    kStyleFixedPosition = 0x200,
    kStyleNoRefresh = 0x400,
    kStylePolyRegion = 0x800,
    kStyleKeepChildPages = 0x2000, // a click does not close the page's child pages
};

// Property ids shared by display objects and panels.
enum : u32 {
    kPropLeft = 1,
    kPropTop = 2,
    kPropWidth = 3,
    kPropHeight = 4,
    kPropScrollWidth = 6,
    kPropScrollHeight = 7,
    kPropDisabled = 8,
    kPropOverButton = 9,
    kPropSelected = 10,
    kPropAlwaysActive = 11,
    kPropNoRefresh = 21,
    kPropPageCloseIfClicked = 22,
    kPropName = 23,
    kPropTransparent = 26,
    kPropPolyRegion = 27,
    kPropZOrder = 29,
    kPropVisible = 30,
    kPropCursor = 33,
};

// What a panel shows and the user points at. It reads the common part of every display-object record,
// answers the numbered properties, and gives the defaults of the mouse, key and drawing operations.
class QVCDisplayObject : public QVCBaseObject {
public:
    QVCDisplayObject();
    ~QVCDisplayObject() override;

    virtual i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className);
    // The check that the panel's CheckObjects asks for, after loading and after a page change.
    virtual i16 CheckObject() { return 1; }
    virtual i16 Reset();
    virtual QVCRect GetRect() { return m_Rect; }
    virtual QVCRect GetDrawRect() { return (m_Style & kStyleFixedPosition) ? m_HomeRect : m_Rect; }
    virtual i16 HitTest(const QVCPoint* point);
    virtual i16 Draw(QVCSlate* /*slate*/, const QVCRect* /*area*/) { return 1; }
    virtual i16 OnMouseDown(const QVCPoint* /*point*/) { return 1; }
    virtual i16 OnClick(const QVCPoint* point, u16 flags);
    virtual i16 OnDoubleClick(const QVCPoint* /*point*/) { return 1; }
    virtual i16 OnMouseMove(const QVCPoint* point);
    virtual void OnPageActivate(u32 /*active*/) {}
    virtual i16 OnMouseEnter() { return 1; }
    virtual i16 OnMouseLeave() { return 1; }
    // Called when the panel opens.
    virtual i16 Open() { return 1; }
    virtual i32 SetHwnd(const u32* number);
    virtual i32 SetObjectId(const u32* id);
    virtual void PlaceAtOffset(QVCPoint offset);
    virtual void SetRect(QVCRect rect) { m_Rect.Set(rect.left, rect.top, rect.right, rect.bottom); }
    virtual i16 IsClass(const QVCClassName& name) { return m_ClassName.m_Id == name.m_Id ? 1 : 0; }
    virtual u16 IsTransparent() { return m_Transparent; }
    virtual u32 GetState() { return m_State; }
    virtual void SetState(u32 bits) { m_State |= bits; }
    virtual void ClearState(u32 bits) { m_State &= ~bits; }
    virtual u16 TestState(u32 bits) { return (m_State & bits) != 0; }
    virtual u32 GetStyle() { return m_Style; }
    virtual void SetStyle(u32 bits) { m_Style |= bits; }
    virtual void ClearStyle(u32 bits) { m_Style &= ~bits; }
    virtual u16 TestStyle(u32 bits) { return (m_Style & bits) != 0; }
    virtual i16 OnKey(const QVCKeyMessage* /*key*/) { return 1; }
    // Both answer the object that held the page's focus before the call (null here).
    virtual QVCDisplayObject* OnSetFocus() { return nullptr; }
    virtual QVCDisplayObject* OnKillFocus() { return nullptr; }
    // A linked object reports a change: 1 text changed, 3 selection, 4 scrolled, 5 refreshed, 6 destroyed.
    virtual i16 OnPartnerNotify(u32 /*code*/, u32, u32, u32) { return 0; }
    // Replaces (and deletes) a handler of the same event, then appends this one; null is ignored.
    virtual void AddEventHandler(QVCEventHandler* handler);
    // A part tells the control that owns it of a user action (the code); the default ignores it.
    virtual i32 OnNotify(i32 /*code*/, QVCDisplayObject* /*sender*/) { return 0; }
    // 1 when the panel's background picture is see-through at the point.
    virtual i16 HitTestBackground(const QVCPoint* point);
    virtual void SetTransparent() { m_Transparent = 1; }
    virtual void ClearTransparent() { m_Transparent = 0; }
    virtual const QVCString& GetDefaultText();
    virtual void SetChecked(u16 /*checked*/) {}
    // The picture a background object shows (the "Bitmap" object answers its own); null when none.
    virtual const QVCDibHandle* GetPicture() { return nullptr; }

    // Base-object operations.
    std::uintptr_t GetDC() override;
    i16 ReleaseDC(std::uintptr_t dc) override;
    QVCSlate* CreateSlate() override;
    i16 ReleaseSlate(QVCSlate* slate) override;
    u32 GetObjectKind() override { return kKindDisplay; }
    i16 Prepare() override { return 1; }
    i16 GetIntProperty(u32 id, i32* out) override;
    i16 SetIntProperty(u32 id, i32 value) override;
    i16 GetBoolProperty(u32 id, u16* out) override;
    i16 SetBoolProperty(u32 id, u16 value) override;
    i16 GetStringProperty(u32 id, QVCString* out) override;
    i16 SetStringProperty(u32 id, const QVCString* value) override;
    u32 GetPropertyInfo(u32 id, u32* labelId) override;

    i16 InitObject(QVCPanelObject* owner, const QVCClassName& className);
    QVCClassName GetClassName() const { return m_ClassName; }
    i32 GetObjectId() const { return m_ObjectId; }
    i32 GetHwnd() const { return m_WindowNumber; }
    QVCPanelObject* GetPanel() const;
    u16 IsCaptured() const;
    i32 GetZOrder() const { return m_ZOrder; }
    u16 IsVisible() const { return m_Visible; }
    const QVCRegionMask* GetRegionMask() const { return m_RegionMask; }
    const QVCString& GetCursorName() const { return m_CursorName; }

    void LoadPicture(QVCDibHandle* out, const QVCString& name, u16 asGiven);
    i16 DrawBitmap(QVCSlate* slate, const QVCRect* area, const QVCDibHandle* bitmap, u16 transparent);
    // 1 when the point falls on a see-through pixel of the picture (or outside it).
    i16 HitTestBitmapPixel(const QVCDibHandle* bitmap, const QVCPoint* point);

protected:
    // Asks the panel to repaint an area of its own coordinates.
    void RepaintInPanel(const QVCRect& area);

    QVCClassName m_ClassName;
    u32 m_Style = 0;
    QVCRect m_Rect;
    QVCRegionMask* m_RegionMask = nullptr;
    QVCString m_CursorName;
    u32 m_State = 0;
    i32 m_WindowNumber = 0;
    i32 m_ObjectId = 0;
    u16 m_SubWord1 = 1;
    u16 m_SubWord2 = 0;
    u32 m_SubLong = 0;
    QVCRect m_HomeRect;
    u16 m_Visible = 1;
    i32 m_ZOrder = 0;
    u16 m_Transparent = 0;
};

// The class's flag word: nonzero when objects of the class are left out.
inline u16 IsDisplayClassBlocked(const QVCDisplayObject* object) {
    return IsDisplayClassBlocked(object->GetClassName());
}

// A panel's display objects in ascending Z order; equal orders keep insertion order.
class QVCDisplayList : public QVCTypedList<QVCDisplayObject> {
public:
    u16 Insert(QVCDisplayObject* object);
    // Takes the object out (without deleting it) and inserts it again at its place.
    i16 Reorder(QVCDisplayObject* object);
};

// A pointer to a display object that becomes null when the object goes, for objects that keep another
// object they do not own (a partner, a target of notifications).
class QVCDisplayRef {
public:
    QVCDisplayRef() = default;
    QVCDisplayRef(QVCDisplayObject* object) { Set(object); }
    QVCDisplayRef(const QVCDisplayRef& other) { Set(other.m_Object); }
    ~QVCDisplayRef() { Set(nullptr); }
    QVCDisplayRef& operator=(const QVCDisplayRef& other) {
        Set(other.m_Object);
        return *this;
    }
    QVCDisplayRef& operator=(QVCDisplayObject* object) {
        Set(object);
        return *this;
    }
    QVCDisplayObject* Get() const { return m_Object; }
    QVCDisplayObject* operator->() const { return m_Object; }
    operator QVCDisplayObject*() const { return m_Object; }

    // Clears every reference to an object that goes.
    static void Forget(const QVCDisplayObject* gone);

private:
    void Set(QVCDisplayObject* object);
    QVCDisplayObject* m_Object = nullptr;
};

// Moves or resizes rect by an integer property (Left, Top, Width, Height) inside bounds of the given width
// and height (none when null): status 3 when it would leave them. A Left or Top equal to the current one
// changes nothing.
i16 ApplyRectProperty(u32 id, i32 value, QVCRect& rect, const QVCSize* bounds);

// The Left, Top, Width or Height of a rectangle; false for any other id.
bool GetRectProperty(u32 id, const QVCRect& rect, i32* value);
// Hands an integer property out: status 2 for a null output.
i16 GiveIntProperty(i32 value, i32* out);

// Registry signature of display classes.
using QVCDisplayObjectCreator = QVCDisplayObject* (*)();

// Called by text columns, scroll bars and edit boxes after changing rectangles; does nothing.
void EmptyRectHook(u32, QVCRect, QVCRect);
