#pragma once

#include "foundation/rect.h"
#include "platform/gdi/gdi.h"

// A clip region in device coordinates; the holder owns its region handle.
class QVCRegion {
public:
    QVCRegion(); // the rectangle (0, 0, 0, 0)
    QVCRegion(const QVCRegion& other);
    QVCRegion(i32 left, i32 top, i32 right, i32 bottom);
    explicit QVCRegion(plat::DcHandle dc); // the context's clip box
    QVCRegion& operator=(const QVCRegion& other);
    ~QVCRegion();

    void SetRect(i32 left, i32 top, i32 right, i32 bottom);
    // Makes the region the context's clip region when its box ends before column 641 and row 481;
    // a larger region removes the context's clipping instead.
    void Select(plat::DcHandle dc) const;
    QVCRect GetBox() const;
    plat::RegionHandle GetHandle() const { return m_Region; }

private:
    plat::RegionHandle m_Region = plat::kNoRegion;
};
