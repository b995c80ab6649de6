#pragma once

#include "foundation/point.h"
#include "foundation/rect.h"
#include "foundation/types.h"

using f32 = float;

// An affine map of the plane in single precision: a 2 x 2 matrix and an offset. Mapped values are rounded
// half away from zero.
class QVCTransform {
public:
    enum : u32 { kIdentity = 0, kOffset = 1, kScaled = 2 };

    QVCTransform() = default;
    // The transform that maps the rectangle from onto the rectangle to; a side of zero length keeps scale 1.
    QVCTransform(const QVCRect& from, const QVCRect& to);

    void MapPoint(i32& x, i32& y) const;
    QVCPoint TransformPoint(const QVCPoint& p) const;
    QVCRect TransformRect(const QVCRect& r) const; // both corners mapped, not reordered
    i32 ScaleX(i32 length) const;
    i32 ScaleY(i32 length) const;
    void Translate(f32 dx, f32 dy);
    void Classify();

    // Rounds half away from zero: 2.5 gives 3, -2.5 gives -3, 0.4 and -0.4 give 0.
    static i32 Round(f32 v);

    u32 m_Kind = kIdentity;
    f32 m_M11 = 1, m_M12 = 0, m_M21 = 0, m_M22 = 1;
    f32 m_Dx = 0, m_Dy = 0;
};
