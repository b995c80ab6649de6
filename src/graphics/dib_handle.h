#pragma once

#include "foundation/types.h"
#include "platform/gdi/gdi.h"

// A bitmap passed by value: its handle, its pixels and whether its rows run from top to bottom. It owns
// nothing; who deletes the bitmap is up to each user.
class QVCDibHandle {
public:
    QVCDibHandle() = default;
    QVCDibHandle(plat::BitmapHandle bitmap, void* bits) : m_Bitmap(bitmap), m_Bits(bits) {}

    void Clear() { *this = QVCDibHandle(); }

    plat::BitmapHandle m_Bitmap = plat::kNoBitmap;
    void* m_Bits = nullptr;
    u16 m_TopDown = 0;
};
