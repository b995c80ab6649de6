/*
 * Keeps one GDI region handle per object: each constructor creates it, the destructor deletes it,
 * and assignment and SetRect change its contents in place, so two objects never share a handle.
 */
#include "graphics/region.h"

QVCRegion::QVCRegion() : m_Region(plat::CreateRectRgn(0, 0, 0, 0)) {}

QVCRegion::QVCRegion(const QVCRegion& other) : m_Region(plat::CreateRectRgn(0, 0, 0, 0)) {
    // CombineRgn writes into an existing region, hence the empty one created first.
    plat::CombineRgn(m_Region, other.m_Region, plat::kNoRegion, plat::RGN_COPY);
}

QVCRegion::QVCRegion(i32 left, i32 top, i32 right, i32 bottom)
    : m_Region(plat::CreateRectRgn(left, top, right, bottom)) {}

QVCRegion::QVCRegion(plat::DcHandle dc) {
    plat::Rect box;
    plat::GetClipBox(dc, &box);
    m_Region = plat::CreateRectRgn(box.left, box.top, box.right, box.bottom);
}

QVCRegion& QVCRegion::operator=(const QVCRegion& other) {
    if (this != &other) plat::CombineRgn(m_Region, other.m_Region, plat::kNoRegion, plat::RGN_COPY);
    return *this;
}

QVCRegion::~QVCRegion() {
    plat::DeleteObject(m_Region);
}

void QVCRegion::SetRect(i32 left, i32 top, i32 right, i32 bottom) {
    plat::SetRectRgn(m_Region, left, top, right, bottom);
}

void QVCRegion::Select(plat::DcHandle dc) const {
    const QVCRect box = GetBox();
    // A box of (0, 0, 640, 480) is selected; one whose right is 641 passes no region, which lifts
    // the clipping.
    plat::SelectClipRgn(dc, box.right < 641 && box.bottom < 481 ? m_Region : plat::kNoRegion);
}

QVCRect QVCRegion::GetBox() const {
    plat::Rect r;
    plat::GetRgnBox(m_Region, &r);
    return QVCRect(r.left, r.top, r.right, r.bottom);
}
