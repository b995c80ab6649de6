#pragma once

#include "foundation/point.h"
#include "platform/window/types.h"

// A rectangle whose right and bottom edges belong to it. Coordinates are stored as given, never reordered.
class QVCRect : public QVCRootObject {
public:
    QVCRect() = default;
    QVCRect(i32 l, i32 t, i32 r, i32 b) : left(l), top(t), right(r), bottom(b) {}
    QVCRect(const QVCRect&) = default;
    QVCRect& operator=(const QVCRect&) = default;

    void Set(i32 l, i32 t, i32 r, i32 b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetFromPoints(const QVCPoint& topLeft, const QVCPoint& bottomRight) {
        Set(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    void Offset(i32 dx, i32 dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void Offset(const QVCPoint& d) { Offset(d.x, d.y); }
    void Inflate(i32 dx, i32 dy) {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }

    virtual bool Contains(const QVCPoint& p) const {
        return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
    }
    // Rectangles that only touch intersect.
    bool Intersects(const QVCRect& r) const {
        return !(r.right < left || r.bottom < top || r.left > right || r.top > bottom);
    }
    // Becomes the common part of both; all zero when they do not meet.
    void Intersect(const QVCRect& r) {
        if (!Intersects(r)) {
            Set(0, 0, 0, 0);
            return;
        }
        Set(left > r.left ? left : r.left, top > r.top ? top : r.top, right < r.right ? right : r.right,
            bottom < r.bottom ? bottom : r.bottom);
    }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    i32 Width() const { return right - left; }
    i32 Height() const { return bottom - top; }
    QVCPoint GetTopLeft() const { return QVCPoint(left, top); }
    QVCPoint TopLeft() const { return GetTopLeft(); }
    QVCPoint GetBottomRight() const { return QVCPoint(right, bottom); }
    QVCSize GetSize() const { return QVCSize{right - left, bottom - top}; }

    // Both corners converted between the window's client area and the screen, in place.
    void ClientToScreen(plat::WindowHandle window);
    void ScreenToClient(plat::WindowHandle window);

    bool operator==(const QVCRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const QVCRect& o) const { return !(*this == o); }

    i32 left = 0;
    i32 top = 0;
    i32 right = 0;
    i32 bottom = 0;
};

// Edges and sizes from outside data are held within this, so that widths, heights and sums of two stay in
// 32 bits.
inline constexpr i32 kEdgeLimit = 0x1FFFFFFF;

inline i32 ClampEdge(i64 v) {
    return static_cast<i32>(v > kEdgeLimit ? kEdgeLimit : v < -kEdgeLimit ? -kEdgeLimit : v);
}

// A rectangle with its edges held within the limit.
inline QVCRect ClampEdges(const QVCRect& r) {
    return QVCRect(ClampEdge(r.left), ClampEdge(r.top), ClampEdge(r.right), ClampEdge(r.bottom));
}
