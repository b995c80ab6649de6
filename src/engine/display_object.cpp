/*
 * Gives the objects on a panel their common behaviour: loading from the title's stream, hit tests,
 * cursor, access to drawing, and properties read and set by number. An object reaches its page
 * only through its owner; when that is not a panel, drawing calls give nothing and property
 * changes are made without bounds or repainting. References to objects are kept in one shared
 * list, so that a dying object can clear them, and its destructor also withdraws it from the
 * panel's mouse, capture and focus pointers. The list at the end keeps objects in rising Z order
 * and asks each for its Z through the same properties.
 */
#include "engine/display_object.h"

#include "engine/drawing_services.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/product_services.h"
#include "engine/region_mask.h"
#include "engine/resource.h"
#include "engine/title_data.h"
#include "foundation/error_report.h"
#include "foundation/stream.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

const QVCString& ArrowCursor() {
    // Allocated once and never freed, so the returned reference stays valid until the program
    // ends.
    static const QVCString* arrow = new QVCString("Arrow");
    return *arrow;
}

// The style bit of the boolean properties 11 to 21, in table order.
u32 StyleBitOf(u32 id) {
    // The id must not be below kPropAlwaysActive, or the subtraction wraps. That id itself gives
    // 1, and the id two above it gives 4.
    return u32(1) << (id - kPropAlwaysActive);
}

} // namespace

QVCDisplayObject::QVCDisplayObject() = default;

namespace {

// Every reference that holds an object.
std::vector<QVCDisplayRef*>& HeldRefs() {
    // Never destroyed, so a reference that is cleared late, during shutdown, still finds the list.
    static auto* refs = new std::vector<QVCDisplayRef*>;
    return *refs;
}

} // namespace

void QVCDisplayRef::Set(QVCDisplayObject* object) {
    std::vector<QVCDisplayRef*>& refs = HeldRefs();
    // A reference is in the list exactly while it holds an object. Changing from one object to
    // another therefore leaves the list alone, and no reference is entered twice.
    if (m_Object != nullptr && object == nullptr) {
        if (auto it = std::find(refs.begin(), refs.end(), this); it != refs.end()) refs.erase(it);
    } else if (m_Object == nullptr && object != nullptr) {
        refs.push_back(this);
    }
    m_Object = object;
}

void QVCDisplayRef::Forget(const QVCDisplayObject* gone) {
    std::vector<QVCDisplayRef*>& refs = HeldRefs();
    // Runs backwards so that erasing an entry does not make the loop skip the next one. Only
    // addresses are compared, so this can be called while the object is being destroyed.
    for (size_t i = refs.size(); i-- > 0;)
        if (refs[i]->m_Object == gone) {
            refs[i]->m_Object = nullptr;
            refs.erase(refs.begin() + static_cast<std::ptrdiff_t>(i));
        }
}

QVCDisplayObject::~QVCDisplayObject() {
    QVCDisplayRef::Forget(this);
    delete m_RegionMask;
    m_RegionMask = nullptr;
    // The owner is read here, so a panel must still be alive when its objects are destroyed.
    if (QVCPanelObject* panel = GetPanel()) {
        if (panel->GetMouseOverObject() == this) panel->ForgetMouseOverObject();
        if (panel->GetCaptureObject() == this) panel->ClearCaptureObject();
        // Focus is held in two places, the panel and its page, and both have to let go.
        if (panel->GetFocusObject() == this) {
            panel->SetFocusObject(nullptr);
            if (QVCPage* page = panel->GetPage()) page->ClearFocus();
        }
    }
}

QVCPanelObject* QVCDisplayObject::GetPanel() const {
    // The kind check is what justifies the cast below; other owners count as no panel.
    if (m_Owner == nullptr || m_Owner->GetObjectKind() != kKindPanel) return nullptr;
    return static_cast<QVCPanelObject*>(m_Owner);
}

u16 QVCDisplayObject::IsCaptured() const {
    const QVCPanelObject* panel = GetPanel();
    return panel != nullptr && panel->GetCaptureObject() == this;
}

i16 QVCDisplayObject::InitObject(QVCPanelObject* owner, const QVCClassName& className) {
    m_Owner = owner;
    m_ClassName = className;
    return 1;
}

// Reads the fields in the order in which the stream holds them, so no read may be moved or left
// out. Fails when the mask cannot be allocated, or when the handlers or the extension fail to
// load.
i16 QVCDisplayObject::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    InitObject(owner, className);
    QVCStream& s = *stream;
    CheckClassHeader(s, "QVCDisplayObject");
    i32 style = 0;
    ReadI16(s, m_WindowNumber);
    ReadI16(s, m_ObjectId);
    ReadI16(s, style);
    m_Style = static_cast<u32>(style);
    if (const QVCTitleData* data = Product().GetTitleData()) {
        data->ReadTableString(s, m_CursorName);
    } else {
        i16 unused = 0;
        // Without title data the value is still read and dropped, so that the fields after it stay
        // in step.
        ReadI16(s, unused);
    }
    ReadU16BE(s, m_Visible);
    ReadI16(s, m_ZOrder);
    ReadU16BE(s, m_Transparent);
    // With this style the stream holds no rectangle at this place, and m_Rect keeps the value it
    // had.
    if (!(m_Style & kStyleNoRectScrunge)) ReadClampedRect(s, m_Rect);
    // Keeps the loaded place as the base from which PlaceAtOffset works.
    if (m_Style & kStyleFixedPosition) m_HomeRect = m_Rect;
    if (m_Style & kStylePolyRegion) {
        auto* mask = new (std::nothrow) QVCRegionMask;
        if (mask == nullptr) return 0;
        // A mask that does not load is dropped without failing the object, whose hit test then
        // uses the rectangle alone.
        if (mask->Load(s) == QVCRegionMask::LoadResult::kLoaded) {
            delete m_RegionMask;
            m_RegionMask = mask;
        } else {
            delete mask;
        }
    }
    if (!m_Handlers.Load(stream, this)) return 0;
    // The extension comes last, after all the common fields and the handlers.
    return LoadExtension(stream);
}

i16 QVCDisplayObject::Reset() {
    m_Style = 0;
    m_State = 0;
    return 1;
}

i16 QVCDisplayObject::HitTest(const QVCPoint* point) {
    // The cheap tests come first: the mask is asked only for a point inside the rectangle of an
    // enabled object. Without a mask the whole rectangle counts.
    if (point == nullptr || !m_Rect.Contains(*point) || (m_State & kStateDisabled)) return 0;
    return m_RegionMask ? m_RegionMask->HitTest(point) : 1;
}

i16 QVCDisplayObject::OnClick(const QVCPoint* /*point*/, u16 /*flags*/) {
    ServiceResources(0);
    return 1;
}

i16 QVCDisplayObject::OnMouseMove(const QVCPoint* /*point*/) {
    const QVCPanelObject* panel = GetPanel();
    // The arrow is shown in place of the object's own cursor in two cases: when the panel reports
    // that a click closes the page, and when a resource plays and the object is not always active.
    if ((panel != nullptr && panel->GetPageCloseIfClicked()) ||
        (!(m_Style & kStyleAlwaysActive) && AnyResourcePlaying()))
        Product().SetCursorByName(ArrowCursor());
    else
        Product().SetCursorByName(m_CursorName);
    return 1;
}

i32 QVCDisplayObject::SetHwnd(const u32* number) {
    // Null only reads the number; otherwise it is stored first. SetObjectId works the same way.
    if (number) m_WindowNumber = static_cast<i32>(*number);
    return m_WindowNumber;
}

i32 QVCDisplayObject::SetObjectId(const u32* id) {
    if (id) m_ObjectId = static_cast<i32>(*id);
    return m_ObjectId;
}

void QVCDisplayObject::PlaceAtOffset(QVCPoint offset) {
    if (!(m_Style & kStyleFixedPosition)) return;
    // Starts from the home rectangle each time, so offsets replace one another and do not add up.
    // From a home left of 10, an offset of 5 gives 15 and a later one of 8 gives 18, not 23.
    m_Rect = m_HomeRect;
    m_Rect.Offset(offset);
}

// Takes over the handler: it is deleted when the list does not accept it. A handler already there
// for the same event is removed first, so the new one replaces it.
void QVCDisplayObject::AddEventHandler(QVCEventHandler* handler) {
    if (handler == nullptr) return;
    for (QVCListNode* n = m_Handlers.GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCEventHandler* existing = QVCEventHandlerList::ItemOf(n);
        if (NamesEqual(existing->m_Event, handler->m_Event)) {
            m_Handlers.Remove(existing);
            // The node just removed must not be used to step on.
            break;
        }
    }
    if (!m_Handlers.AddTail(handler)) delete handler;
}

const QVCString& QVCDisplayObject::GetDefaultText() {
    return EmptyString();
}

// ---------------------------------------------------------------------------------------------------------
// Drawing

std::uintptr_t QVCDisplayObject::GetDC() {
    QVCPanelObject* panel = GetPanel();
    // No context is given out while drawing is stopped. ReleaseDC makes no such check, so one
    // obtained earlier can still be returned; the slate calls follow the same pattern.
    if (panel == nullptr || panel->IsDrawingStopped()) return 0;
    return panel->GetDC();
}

i16 QVCDisplayObject::ReleaseDC(std::uintptr_t dc) {
    QVCPanelObject* panel = GetPanel();
    return panel ? panel->ReleaseDC(dc) : 0;
}

QVCSlate* QVCDisplayObject::CreateSlate() {
    QVCPanelObject* panel = GetPanel();
    if (panel == nullptr || panel->IsDrawingStopped()) return nullptr;
    return panel->CreateSlate();
}

i16 QVCDisplayObject::ReleaseSlate(QVCSlate* slate) {
    QVCPanelObject* panel = GetPanel();
    return panel ? panel->ReleaseSlate(slate) : 0;
}

void QVCDisplayObject::LoadPicture(QVCDibHandle* out, const QVCString& name, u16 asGiven) {
    QVCString resolved;
    ResolveFileName(&resolved, name, asGiven);
    LoadPictureFile(out, resolved, 0);
}

i16 QVCDisplayObject::DrawBitmap(QVCSlate* slate, const QVCRect* area, const QVCDibHandle* bitmap,
                                 u16 transparent) {
    // The offset of the area within the object is passed along with it. For an object at left 10
    // and an area at left 30 the offset is 20.
    const QVCRect dest = area ? *area : m_Rect;
    return DrawBitmapAt(&dest, QVCPoint(dest.left - m_Rect.left, dest.top - m_Rect.top), bitmap, slate,
                        transparent);
}

// Gives 1 when the point falls on the transparent colour and 0 on any other pixel, or when there
// is no point or no bits. Pixels are read as one byte each.
i16 QVCDisplayObject::HitTestBitmapPixel(const QVCDibHandle* bitmap, const QVCPoint* point) {
    QVCDibBits bits;
    if (point == nullptr || !Drawing().GetDibBits(bitmap, &bits) || bits.m_Bits == nullptr) return 0;
    // The pixel read is the one up and to the left of the point.
    const i64 x = i64(point->x) - m_Rect.left - 1;
    const i64 y = i64(point->y) - m_Rect.top - 1;
    // A negative height marks rows stored from the top down. It is widened before the sign is
    // changed, as the lowest 32-bit value has no positive counterpart.
    const i64 height = bits.m_Height < 0 ? -i64(bits.m_Height) : i64(bits.m_Height);
    // Outside the bitmap counts as transparent.
    if (x < 0 || y < 0 || x >= bits.m_Width || y >= height) return 1;
    // Rows are padded to a multiple of four bytes: a width of 10 takes 12.
    const i64 stride = (i64(bits.m_Width) + 3) & ~i64(3);
    i64 row = y;
    // A positive height means that the bottom row is stored first. With a height of 100, y 0 is
    // read from row 99.
    if (bits.m_Height > 0) {
        row = height - y - 1;
        if (row < 0) row = 0;
    }
    const u8 pixel = bits.m_Bits[row * stride + x];
    return u32(pixel) == Product().GetTransparentIndex() ? 1 : 0;
}

i16 QVCDisplayObject::HitTestBackground(const QVCPoint* point) {
    QVCPanelObject* panel = GetPanel();
    if (panel == nullptr) return 0;
    // Only the first object in the panel's list is tried, and only when it is a bitmap with a
    // loaded picture; otherwise the answer is 0.
    QVCDisplayObject* first = panel->GetObjects().GetFirst();
    if (first == nullptr) return 0;
    const QVCString bitmapClass("bitmap");
    if (first->GetClassName().m_Id != DisplayClassRegistry().FindId(bitmapClass)) return 0;
    const QVCDibHandle* picture = first->GetPicture();
    if (picture == nullptr || !Drawing().IsDibLoaded(picture)) return 0;
    return first->HitTestBitmapPixel(picture, point);
}

void QVCDisplayObject::RepaintInPanel(const QVCRect& area) {
    if (QVCPanelObject* panel = GetPanel()) panel->InvalidateArea(area);
}

// ---------------------------------------------------------------------------------------------------------
// Properties

u32 QVCDisplayObject::GetPropertyInfo(u32 id, u32* labelId) {
    u32 kind = kPropertyNone;
    if ((id >= kPropLeft && id <= kPropHeight) || id == kPropZOrder)
        kind = kPropertyInt;
    else if ((id >= kPropDisabled && id <= kPropNoRefresh) || id == kPropVisible)
        kind = kPropertyBool;
    else if (id == kPropName || id == kPropCursor)
        kind = kPropertyString;
    // Label strings follow the property ids, so id 1 would give 1300; the cursor is the exception.
    // An unknown property leaves the label untouched.
    if (kind != kPropertyNone && labelId != nullptr) *labelId = id == kPropCursor ? 1333 : 1299 + id;
    return kind;
}

bool GetRectProperty(u32 id, const QVCRect& rect, i32* value) {
    switch (id) {
    case kPropLeft:
        *value = rect.left;
        return true;
    case kPropTop:
        *value = rect.top;
        return true;
    case kPropWidth:
        *value = rect.Width();
        return true;
    case kPropHeight:
        *value = rect.Height();
        return true;
    default:
        // The value is not written for other ids, and GetIntProperty turns this into an unknown
        // property.
        return false;
    }
}

i16 GiveIntProperty(i32 value, i32* out) {
    if (out == nullptr) return kPropertyBadArgument;
    *out = value;
    return kPropertyDone;
}

i16 QVCDisplayObject::GetIntProperty(u32 id, i32* out) {
    i32 value = 0;
    if (id == kPropZOrder)
        value = m_ZOrder;
    else if (!GetRectProperty(id, m_Rect, &value))
        return kPropertyUnknown;
    return GiveIntProperty(value, out);
}

// Changes one side of the rectangle. Left and top move it and keep its size, while width and
// height keep the upper left corner. The rectangle is written only after all checks have passed,
// so a refused value leaves it as it was. Null bounds switch off the tests against the panel, but
// a negative size is still refused.
i16 ApplyRectProperty(u32 id, i32 value, QVCRect& rect, const QVCSize* bounds) {
    const i64 width = bounds ? bounds->cx : 0;
    const i64 height = bounds ? bounds->cy : 0;
    QVCRect moved = rect;
    // Without bounds a script may name any number: the edges stay within the limit all rectangles keep.
    switch (id) {
    case kPropLeft:
        // Tested before the bounds, so setting an object that already lies outside to its present
        // place is not refused.
        if (value == rect.left) return kPropertyDone;
        // In a panel 640 wide, an object 100 wide may have a left of up to 540; 541 is refused.
        // The sum is made in 64 bits so that a huge value cannot wrap round and pass.
        if (bounds && (value < 0 || i64(value) + rect.Width() > width)) return kPropertyOutside;
        moved.Set(ClampEdge(value), rect.top, ClampEdge(i64(value) + rect.Width()), rect.bottom);
        break;
    case kPropTop:
        if (value == rect.top) return kPropertyDone;
        if (bounds && (value < 0 || i64(value) + rect.Height() > height)) return kPropertyOutside;
        moved.Set(rect.left, ClampEdge(value), rect.right, ClampEdge(i64(value) + rect.Height()));
        break;
    case kPropWidth:
        if (value < 0 || (bounds && i64(rect.left) + value > width)) return kPropertyOutside;
        moved.right = ClampEdge(i64(rect.left) + value);
        break;
    case kPropHeight:
        if (value < 0 || (bounds && i64(rect.top) + value > height)) return kPropertyOutside;
        moved.bottom = ClampEdge(i64(rect.top) + value);
        break;
    default:
        return kPropertyUnknown;
    }
    rect = moved;
    return kPropertyDone;
}

i16 QVCDisplayObject::SetIntProperty(u32 id, i32 value) {
    QVCPanelObject* panel = GetPanel();
    if (id == kPropZOrder) {
        if (value < -30000 || value > 30000) return kPropertyBadArgument;
        m_ZOrder = value;
        // The list is sorted by Z, so the object has to be moved to its new place at once.
        if (panel) panel->GetObjects().Reorder(this);
        return kPropertyDone;
    }
    QVCSize bounds;
    if (panel) bounds = panel->GetRect().GetSize();
    const QVCRect old = m_Rect;
    const i16 status = ApplyRectProperty(id, value, m_Rect, panel ? &bounds : nullptr);
    if (status == kPropertyDone && m_Rect != old) {
        // Covers the old and the new place, so that the area left behind is repainted too. Moving
        // from 10 to 50 across to 30 to 70 repaints 10 to 70.
        const QVCRect both(old.left < m_Rect.left ? old.left : m_Rect.left,
                           old.top < m_Rect.top ? old.top : m_Rect.top,
                           old.right > m_Rect.right ? old.right : m_Rect.right,
                           old.bottom > m_Rect.bottom ? old.bottom : m_Rect.bottom);
        RepaintInPanel(both);
    }
    return status;
}

i16 QVCDisplayObject::GetBoolProperty(u32 id, u16* out) {
    // Keeps the shifts below from getting an id under their base. The tests that follow rely on
    // the ids rising from the state bits to the style bits and then to the single properties.
    if (id < kPropDisabled || id > kPropVisible) return kPropertyUnknown;
    u16 value = 0;
    if (id <= kPropSelected)
        value = (m_State & (u32(1) << (id - kPropDisabled))) != 0;
    else if (id <= kPropNoRefresh)
        value = (m_Style & StyleBitOf(id)) != 0;
    else if (id == kPropTransparent)
        value = m_Transparent;
    else if (id == kPropPolyRegion)
        value = (m_Style & kStylePolyRegion) != 0;
    else if (id == kPropVisible)
        value = m_Visible;
    else
        return kPropertyUnknown;
    // Checked last, so an unknown id is reported as such even when there is nowhere to put the
    // value.
    if (out == nullptr) return kPropertyBadArgument;
    *out = value;
    return kPropertyDone;
}

i16 QVCDisplayObject::SetBoolProperty(u32 id, u16 value) {
    if (id < kPropDisabled || id > kPropVisible) return kPropertyUnknown;
    // Only 1 switches a state or style bit on; any other value clears it. The polygon style also
    // needs a loaded mask, without which it is cleared. Transparent and visible store the value as
    // given.
    const bool on = value == 1;
    if (id <= kPropSelected) {
        const u32 bit = u32(1) << (id - kPropDisabled);
        on ? SetState(bit) : ClearState(bit);
    } else if (id <= kPropNoRefresh) {
        on ? SetStyle(StyleBitOf(id)) : ClearStyle(StyleBitOf(id));
    } else if (id == kPropPolyRegion) {
        (on && m_RegionMask != nullptr) ? SetStyle(kStylePolyRegion) : ClearStyle(kStylePolyRegion);
    } else if (id == kPropTransparent || id == kPropVisible) {
        (id == kPropTransparent ? m_Transparent : m_Visible) = value;
        RepaintInPanel(m_Rect);
    } else {
        return kPropertyUnknown;
    }
    return kPropertyDone;
}

i16 QVCDisplayObject::GetStringProperty(u32 id, QVCString* out) {
    // A status other than zero ends the call here, before the argument is looked at.
    if (const i16 status = CheckPropertyKind(id, kPropertyString)) return status;
    if (out == nullptr) return kPropertyBadArgument;
    if (id == kPropName)
        *out = "m_Name";
    else if (id == kPropCursor)
        *out = m_CursorName;
    return kPropertyDone;
}

i16 QVCDisplayObject::SetStringProperty(u32 id, const QVCString* value) {
    if (const i16 status = CheckPropertyKind(id, kPropertyString)) return status;
    if (id == kPropName) return kPropertyReadOnly;
    if (value == nullptr) return kPropertyBadArgument;
    if (id == kPropCursor) {
        if (const QVCTitleData* data = Product().GetTitleData()) {
            // Only a name in the title's string table is taken as the cursor. A name that is not
            // there, or a title without data, leaves the cursor unchanged and still counts as
            // done.
            const QVCString* strings = data->GetStrings();
            for (i32 i = 0; i < data->GetStringCount(); ++i)
                if (strings[i] == *value) {
                    m_CursorName = strings[i];
                    break;
                }
        }
    }
    return kPropertyDone;
}

// ---------------------------------------------------------------------------------------------------------
// The Z-ordered list

namespace {

i32 ZOrderOf(QVCDisplayObject* object) {
    i32 z = 0;
    // An object that does not answer for its Z counts as 0.
    if (object->GetIntProperty(kPropZOrder, &z) != kPropertyDone) z = 0;
    return z;
}

} // namespace

u16 QVCDisplayList::Insert(QVCDisplayObject* object) {
    const i32 z = ZOrderOf(object);
    for (QVCListNode* n = GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCDisplayObject* other = ItemOf(n);
        // Goes before the first object with a greater Z, and so behind those with an equal one.
        // Adding a 3 to 1, 3, 5 puts it between the 3 and the 5.
        if (ZOrderOf(other) > z) return InsertBefore(other, object);
    }
    return AddTail(object);
}

i16 QVCDisplayList::Reorder(QVCDisplayObject* object) {
    const u16 owns = OwnsItems();
    // Ownership is switched off while the object is out of the list, so that removing it does not
    // delete it, and is then put back as it was.
    SetOwnsItems(0);
    const u16 removed = Remove(object);
    SetOwnsItems(owns);
    // An object that was not in the list is not added, and the result is 0.
    if (removed) Insert(object);
    return removed;
}

void EmptyRectHook(u32, QVCRect, QVCRect) {}
