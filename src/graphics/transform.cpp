/*
 * Maps integer points, rectangles and lengths by a matrix and an offset. The kind derived from the
 * coefficients picks the path: identity returns its input, an offset only adds, and the rest goes
 * through the matrix. The mapping trusts the stored kind, so Classify must run after every change
 * of a coefficient, as the constructor and Translate see to.
 */
#include "graphics/transform.h"

// Mapping 0..100 onto 10..210 gives scale 2 and offset 10, so 50 lands on 110.
QVCTransform::QVCTransform(const QVCRect& from, const QVCRect& to) {
    const i32 fw = from.Width(), fh = from.Height();
    const i32 tw = to.Width(), th = to.Height();
    m_M11 = fw != 0 && tw != 0 ? static_cast<f32>(tw) / static_cast<f32>(fw) : 1.0f;
    m_M22 = fh != 0 && th != 0 ? static_cast<f32>(th) / static_cast<f32>(fh) : 1.0f;
    m_Dx = static_cast<f32>(to.left) - static_cast<f32>(from.left) * m_M11;
    m_Dy = static_cast<f32>(to.top) - static_cast<f32>(from.top) * m_M22;
    Classify();
}

i32 QVCTransform::Round(f32 v) {
    const f32 r = v > 0 ? v + 0.5f : v - 0.5f;
    // Beyond the range of i32 the nearest end of it.
    if (r >= 2147483647.0f) return INT32_MAX;
    if (r <= -2147483648.0f) return INT32_MIN;
    return static_cast<i32>(r);
}

void QVCTransform::MapPoint(i32& x, i32& y) const {
    f32 nx, ny;
    if (m_Kind == kOffset) {
        nx = static_cast<f32>(x) + m_Dx;
        ny = static_cast<f32>(y) + m_Dy;
    } else {
        const f32 fx = static_cast<f32>(x), fy = static_cast<f32>(y);
        nx = m_M11 * fx + m_M12 * fy + m_Dx;
        ny = m_M21 * fx + m_M22 * fy + m_Dy;
    }
    x = Round(nx);
    y = Round(ny);
}

QVCPoint QVCTransform::TransformPoint(const QVCPoint& p) const {
    QVCPoint out(p);
    if (m_Kind != kIdentity) MapPoint(out.x, out.y);
    return out;
}

QVCRect QVCTransform::TransformRect(const QVCRect& r) const {
    QVCRect out(r);
    if (m_Kind != kIdentity) {
        MapPoint(out.left, out.top);
        MapPoint(out.right, out.bottom);
    }
    return out;
}

// Lengths take the scale but not the offset, which would shift a distance as if it were a
// position.
i32 QVCTransform::ScaleX(i32 length) const {
    return m_Kind == kScaled ? Round(static_cast<f32>(length) * m_M11) : length;
}

i32 QVCTransform::ScaleY(i32 length) const {
    return m_Kind == kScaled ? Round(static_cast<f32>(length) * m_M22) : length;
}

void QVCTransform::Translate(f32 dx, f32 dy) {
    m_Dx += dx;
    m_Dy += dy;
    Classify();
}

// The comparisons are exact: equal side lengths divide to exactly 1, so a pure move is recognised.
void QVCTransform::Classify() {
    const bool unit = m_M11 == 1.0f && m_M12 == 0.0f && m_M21 == 0.0f && m_M22 == 1.0f;
    if (unit && m_Dx == 0.0f && m_Dy == 0.0f)
        m_Kind = kIdentity;
    else if (unit)
        m_Kind = kOffset;
    else
        m_Kind = kScaled;
}
