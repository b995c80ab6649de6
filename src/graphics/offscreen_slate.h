#pragma once

#include "graphics/dib_handle.h"
#include "graphics/slate.h"
#include "graphics/window_slate.h"

// A slate over a bitmap in memory: an 8-bit WinG bitmap, a 24-bit DIB section, or a bitmap given to it.
// Its device context comes from the pool; without one it draws nothing.
class QVCOffscreenSlate : public QVCSlate {
public:
    QVCOffscreenSlate(); // no context and no bitmap until Attach
    QVCOffscreenSlate(i32 width, i32 height);
    QVCOffscreenSlate(i32 width, i32 height, i32 x, i32 y);
    // reference is not used; deep makes a 24-bit DIB section.
    QVCOffscreenSlate(const QVCSlate* reference, i32 width, i32 height, u16 deep);
    explicit QVCOffscreenSlate(const QVCDibHandle& bitmap); // draws into it; the bitmap stays the caller's
    // A negative height, or topDown, gives rows from top to bottom.
    QVCOffscreenSlate(i32 width, i32 height, i32 x, i32 y, u16 topDown, u16 deep);
    ~QVCOffscreenSlate() override;

    QVCOffscreenSlate* AsOffscreenSlate() override { return this; }
    // 1 when the slate has its bitmap.
    u16 IsValid() const { return m_Attached; }
    i16 GetBitsPerPixel() override { return m_Attached ? static_cast<i16>(m_BitsPerPixel) : 0; }
    i16 GreyRect(const QVCRect* area, const u16 table[256]) override;
    i16 CopyFromWindowSlate(QVCWindowSlate* source, const QVCRect* sourceRect, const QVCRect* destRect,
                            u16 flags) override;
    i16 CopyFromOffscreenSlate(QVCOffscreenSlate* source, const QVCRect* sourceRect, const QVCRect* destRect,
                               u16 flags) override;

    // Makes the slate draw into the bitmap (not owned), keeping the logical origin. Given the slate's own
    // bitmap, it only gives up owning it.
    void Attach(plat::BitmapHandle bitmap, void* bits, u16 topDown);
    QVCDibHandle GetBitmap() const { return m_Bitmap; }
    // Gives the device context back to the pool while the slate is not drawn on; its bitmap, pixels and
    // mapping stay. Resume takes a context again (false, drawing nothing, when none is free).
    void Suspend();
    bool Resume();

private:
    void Init(const QVCDibHandle* bitmap, i32 width, i32 height, i32 x, i32 y, u16 topDown, u16 deep);
    void Select(const QVCDibHandle& bitmap);
    void Release();

    QVCDibHandle m_Bitmap;
    QVCDibHandle m_PreviousBitmap;
    u16 m_OwnsBitmap = 0;
    u32 m_BitsPerPixel = 8;
    u16 m_Attached = 0;
};
