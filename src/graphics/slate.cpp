/*
 * Draws lines, shapes and pictures on a device context from logical coordinates. Line and shape
 * calls first check the context and their arguments, apply the clip region through a selector on
 * the stack, map positions to device pixels, select the pen or brush from m_State and then call
 * GDI; the selectors are destroyed in reverse order on return. The variants that take a colour
 * swap it into m_State around the plain call. Copies are passed on by the kind of the source
 * slate. Saved states hang in a list that the destructor detaches.
 */
#include "graphics/slate.h"

#include "graphics/display_host.h"
#include "graphics/offscreen_slate.h"

#include <new>

namespace {

// Logical points mapped to device points, held on the stack when there are few.
class MappedPoints {
public:
    // Up to 32 points use the array inside the object; with 33 they all go to the heap. When that
    // allocation fails the count becomes 0 and Data() is null, so the GDI call that follows has
    // nothing to draw. Callers check n beforehand, as a negative count would be kept as it is.
    MappedPoints(const QVCTransform& t, const QVCPoint* points, i32 n) : m_Count(n) {
        m_Points = n <= kInline ? m_Inline : new (std::nothrow) plat::Point[static_cast<std::size_t>(n)];
        if (m_Points == nullptr) {
            m_Count = 0;
            return;
        }
        for (i32 i = 0; i < n; ++i) {
            const QVCPoint p = t.TransformPoint(points[i]);
            m_Points[i] = {p.x, p.y};
        }
    }
    // m_Points may point into the object's own m_Inline, so a copied pointer would lead back to
    // the first object.
    MappedPoints(const MappedPoints&) = delete;
    MappedPoints& operator=(const MappedPoints&) = delete;
    ~MappedPoints() {
        if (m_Points != m_Inline) delete[] m_Points;
    }
    const plat::Point* Data() const { return m_Points; }
    i32 Count() const { return m_Count; }

private:
    static constexpr i32 kInline = 32;
    plat::Point m_Inline[kInline];
    plat::Point* m_Points;
    i32 m_Count;
};

// Runs a drawing call with one colour of the state replaced.
template <class Draw>
void WithColour(QVCColour& field, QVCColour colour, Draw draw) {
    // The colour is put back after draw returns, even when the drawing method leaves early for
    // want of a context or a rectangle.
    const QVCColour saved = field;
    field = colour;
    draw();
    field = saved;
}

} // namespace

// Nothing is normalised: (0, 0, 10, 10) and (20, 0, 30, 10) give left 20 and right 10, so callers
// must treat right <= left or bottom <= top as empty.
QVCRect CommonRect(const QVCRect& a, const QVCRect& b) {
    return QVCRect(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                   a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom);
}

QVCSlate::~QVCSlate() {
    for (QVCSavedDrawState* s = m_SavedStates; s != nullptr;) {
        // The next pointer is read before the state is detached and its link cleared. Detaching
        // matters because a saved state can outlive the slate.
        QVCSavedDrawState* next = s->m_Next;
        s->Detach();
        s->m_Next = nullptr;
        s = next;
    }
    m_SavedStates = nullptr;
}

void QVCSlate::Link(QVCSavedDrawState* saved) {
    saved->m_Next = m_SavedStates;
    m_SavedStates = saved;
}

void QVCSlate::Unlink(QVCSavedDrawState* saved) {
    // p points at the link that leads to the current state, so removing the newest one changes
    // m_SavedStates with no special case. States may leave in any order, and one that is not
    // listed changes nothing.
    for (QVCSavedDrawState** p = &m_SavedStates; *p != nullptr; p = &(*p)->m_Next) {
        if (*p == saved) {
            *p = saved->m_Next;
            saved->m_Next = nullptr;
            return;
        }
    }
}

void QVCSlate::SelectPalette(plat::PaletteHandle palette, i16 background) {
    if (m_DC == plat::kNoDc || palette == plat::kNoPalette) return;
    plat::SelectPalette(m_DC, palette, background != 0);
    m_Palette = palette;
}

void QVCSlate::SetMapping(const QVCRect& device, const QVCRect& logical) {
    m_State.m_DeviceRect = device;
    m_State.m_LogicalRect = logical;
    // Both directions are rebuilt from the same two rectangles, so that ToLogicalRect goes back
    // along the mapping that ToDeviceRect uses.
    m_State.m_LogicalToDevice = QVCTransform(logical, device);
    m_State.m_DeviceToLogical = QVCTransform(device, logical);
}

void QVCSlate::DrawLine(i32 x1, i32 y1, i32 x2, i32 y2) {
    if (m_DC == plat::kNoDc) return;
    QVCClipSelector clip(this);
    const QVCPoint a = ToDevicePoint(QVCPoint(x1, y1));
    const QVCPoint b = ToDevicePoint(QVCPoint(x2, y2));
    QVCPenSelector pen(m_DC, m_State);
    plat::MoveToEx(m_DC, a.x, a.y, nullptr);
    plat::LineTo(m_DC, b.x, b.y);
}

void QVCSlate::DrawLineColoured(i32 x1, i32 y1, i32 x2, i32 y2, QVCColour colour) {
    WithColour(m_State.m_Pen.m_Colour, colour, [&] { DrawLine(x1, y1, x2, y2); });
}

void QVCSlate::DrawPolyline(const QVCPoint* points, i32 n) {
    if (m_DC == plat::kNoDc || points == nullptr || n < 2) return;
    QVCClipSelector clip(this);
    const MappedPoints mapped(m_State.m_LogicalToDevice, points, n);
    QVCPenSelector pen(m_DC, m_State);
    plat::Polyline(m_DC, mapped.Data(), mapped.Count());
}

void QVCSlate::FillPolygon(const QVCPoint* points, i32 n) {
    if (m_DC == plat::kNoDc || points == nullptr || n < 3) return;
    QVCClipSelector clip(this);
    const MappedPoints mapped(m_State.m_LogicalToDevice, points, n);
    QVCBrushSelector brush(m_DC, m_State);
    plat::Polygon(m_DC, mapped.Data(), mapped.Count());
}

void QVCSlate::PaintShape(const QVCRect* r, bool ellipse) {
    if (m_DC == plat::kNoDc || r == nullptr) return;
    QVCClipSelector clip(this);
    const QVCRect d = ToDeviceRect(*r);
    QVCBrushSelector brush(m_DC, m_State);
    // With the null pen the device paints one pixel less than asked, so right and bottom go one further.
    if (ellipse)
        plat::Ellipse(m_DC, d.left, d.top, d.right + 1, d.bottom + 1);
    else
        plat::Rectangle(m_DC, d.left, d.top, d.right + 1, d.bottom + 1);
}

void QVCSlate::PaintRect(const QVCRect* r) {
    PaintShape(r, false);
}

void QVCSlate::FillRect(const QVCRect* r, QVCColour colour) {
    WithColour(m_State.m_Brush.m_Colour, colour, [&] { PaintRect(r); });
}

void QVCSlate::DrawFrame(const QVCRect* r) {
    if (m_DC == plat::kNoDc || r == nullptr) return;
    QVCClipSelector clip(this);
    const QVCColour brushColour = m_State.m_Brush.m_Colour;
    const QVCColour penColour = m_State.m_Pen.m_Colour;
    // The border is made of filled rectangles, so the brush borrows the pen's colour until the
    // strips are painted.
    m_State.SetBrushColour(penColour);
    const QVCRect d = ToDeviceRect(*r);
    const i32 w = static_cast<i32>(m_State.m_Pen.m_Width);
    // The pen width is mapped as a square, which gives separate widths for upright and level
    // strips when the axes scale differently. At double scale a width of 2 becomes 4 pixels.
    const QVCRect band = ToDeviceRect(QVCRect(0, 0, w, w));
    const i32 bw = band.right - band.left, bh = band.bottom - band.top;
    {
        QVCBrushSelector brush(m_DC, m_State);
        // The sides take only the rows between the top and bottom strips, so the corners are
        // painted once. With (10, 10, 30, 20) and a 2-pixel border the strips cover rows 10-11 and
        // 18-19, the sides rows 12-17 in columns 10-11 and 28-29.
        plat::Rectangle(m_DC, d.left, d.top, d.right + 1, d.top + bh + 1);
        plat::Rectangle(m_DC, d.left, d.bottom - bh, d.right + 1, d.bottom + 1);
        plat::Rectangle(m_DC, d.left, d.top + bh, d.left + bw + 1, d.bottom - bh + 1);
        plat::Rectangle(m_DC, d.right - bw, d.top + bh, d.right + 1, d.bottom - bh + 1);
    }
    m_State.SetBrushColour(brushColour);
    m_State.SetPenColour(penColour);
}

void QVCSlate::FrameRect(const QVCRect* r, QVCColour colour) {
    WithColour(m_State.m_Pen.m_Colour, colour, [&] { DrawFrame(r); });
}

void QVCSlate::PaintEllipse(const QVCRect* r) {
    PaintShape(r, true);
}

void QVCSlate::FillEllipse(const QVCRect* r, QVCColour colour) {
    WithColour(m_State.m_Brush.m_Colour, colour, [&] { PaintEllipse(r); });
}

i16 QVCSlate::Scroll(i32 dx, i32 dy, const QVCRect* area, QVCRect* uncovered) {
    if (m_DC == plat::kNoDc || area == nullptr) return 0;
    QVCClipSelector clip(this);
    const QVCRect d = ToDeviceRect(*area);
    // The area is both the scrolled and the clipping rectangle, so pixels moved past its edge are
    // dropped and nothing outside it changes.
    const plat::Rect r{d.left, d.top, d.right, d.bottom};
    const plat::RegionHandle update = plat::CreateRectRgn(0, 0, 0, 0);
    const bool ok = plat::ScrollDC(m_DC, dx, dy, &r, &r, update, nullptr);
    plat::Rect box;
    plat::GetRgnBox(update, &box);
    plat::DeleteObject(update);
    // Only the bounding box is reported: a diagonal scroll uncovers an L-shaped region, whose box
    // is the whole area.
    if (uncovered) *uncovered = ToLogicalRect(QVCRect(box.left, box.top, box.right, box.bottom));
    return ok ? 1 : 0;
}

u16 QVCSlate::CopyFrom(QVCSlate* source, const QVCRect* sourceArea, const QVCRect* destArea, u16 flags) {
    if (source == nullptr) return 0;
    QVCClipSelector clip(this);
    const QVCRect s = sourceArea ? *sourceArea : source->GetLogicalRect();
    const QVCRect d = destArea ? *destArea : s;
    // Each rectangle goes through its own slate's transform, so one logical area may lie at
    // different pixels in the two.
    const QVCRect sd = source->ToDeviceRect(s);
    const QVCRect dd = ToDeviceRect(d);
    if (QVCWindowSlate* w = source->AsWindowSlate())
        return static_cast<u16>(CopyFromWindowSlate(w, &sd, &dd, flags));
    if (QVCOffscreenSlate* o = source->AsOffscreenSlate())
        return static_cast<u16>(CopyFromOffscreenSlate(o, &sd, &dd, flags));
    return 0;
}

i16 QVCSlate::DrawBitmap(const QVCDibHandle& bitmap, const QVCRect* sourceArea, const QVCRect* destArea,
                         u16 flags) {
    QVCOffscreenSlate picture(bitmap);
    return static_cast<i16>(CopyFrom(&picture, sourceArea, destArea, flags));
}

void FillSlateWithBackground(QVCSlate* slate) {
    if (slate == nullptr) return;
    // The saved state brings back the caller's brush colour at the end of the scope. The fill uses
    // the transparent colour, so a later copy with flags 1 leaves these pixels out.
    QVCSavedDrawState saved(slate);
    slate->GetDrawState()->SetBrushColour(GetPaletteColour(GetTransparentColourIndex()));
    const QVCRect all = slate->GetLogicalRect();
    slate->PaintRect(&all);
}

i16 DrawBitmapWithPalette(QVCSlate* slate, QVCRect destination, const QVCDibHandle& bitmap, QVCPoint origin,
                          plat::PaletteHandle palette, u16 transparent) {
    if (slate == nullptr || bitmap.m_Bitmap == plat::kNoBitmap) return 0;
    QVCOffscreenSlate picture(bitmap);
    const plat::PaletteHandle previous = plat::SelectPalette(picture.GetDC(), palette, true);
    const QVCRect all = picture.GetLogicalRect();
    QVCRect s(origin.x, origin.y, all.right, all.bottom);
    // Both rectangles are cut to the smaller size, so they stay equal in logical units. For a 100
    // by 80 picture from origin (30, 10) and a destination 50 wide and 100 high, w is 50 and h is
    // 70.
    const i32 w = s.Width() < destination.Width() ? s.Width() : destination.Width();
    const i32 h = s.Height() < destination.Height() ? s.Height() : destination.Height();
    s.Set(s.left, s.top, s.left + w, s.top + h);
    destination.Set(destination.left, destination.top, destination.left + w, destination.top + h);
    slate->CopyFrom(&picture, &s, &destination, transparent ? 1 : 0);
    // The caller's palette leaves the picture's context before the picture is destroyed.
    if (previous != plat::kNoPalette) plat::SelectPalette(picture.GetDC(), previous, true);
    return 1;
}
