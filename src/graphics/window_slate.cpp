/*
 * Draws on a window's client area through a device context taken for the life of the slate. The
 * constructor ties client pixels to logical coordinates and selects the current palette, and the
 * destructor drops the clip and gives the context back. Opaque copies go straight to the screen.
 * Transparent ones try a direct keyed blit first and otherwise compose in an off-screen slate,
 * which greying also uses.
 */
#include "graphics/window_slate.h"

#include "graphics/dib.h"
#include "graphics/display_host.h"
#include "graphics/offscreen_slate.h"
#include "platform/window/window_manager.h"

#include <algorithm>

QVCWindowSlate::QVCWindowSlate(plat::WindowHandle window, i32 x, i32 y)
    : QVCSlate(plat::GetDC(window)), m_Window(window) {
    plat::Rect client;
    // A failed query leaves an empty area instead of undefined coordinates.
    if (!plat::GetClientRect(window, &client)) client = plat::Rect{};
    const QVCRect device(client.left, client.top, client.right, client.bottom);
    QVCRect logical(device);
    // A 640 by 480 client area at (100, 50) covers logical 100, 50 to 740, 530.
    logical.Offset(x, y);
    SetMapping(device, logical);
    SelectPalette(GetCurrentPalette(), 1);
}

QVCWindowSlate::~QVCWindowSlate() {
    if (m_DC != plat::kNoDc) {
        // The clip set while drawing must not stay on a context that goes back to the system.
        plat::SelectClipRgn(m_DC, plat::kNoRegion);
        if (m_FromWindow) plat::ReleaseDC(m_Window, m_DC);
    }
    m_DC = plat::kNoDc;
}

i16 QVCWindowSlate::GetBitsPerPixel() {
    return static_cast<i16>(plat::GetDeviceCaps(m_DC, plat::BITSPIXEL));
}

i16 QVCWindowSlate::Invalidate(const QVCRect* area, i16 erase) {
    const QVCRect r = area ? CommonRect(GetLogicalRect(), *area) : GetLogicalRect();
    if (r.IsEmpty()) return 0;
    // The window is told in client pixels: with the slate at logical x 100, a left edge of 120
    // becomes 20.
    const QVCRect d = ToDeviceRect(r);
    const plat::Rect dr{d.left, d.top, d.right, d.bottom};
    plat::InvalidateRect(m_Window, &dr, erase != 0);
    plat::UpdateWindow(m_Window);
    return 1;
}

i16 QVCWindowSlate::CopyFromWindowSlate(QVCWindowSlate* source, const QVCRect* sourceRect,
                                        const QVCRect* destRect, u16 flags) {
    (void)flags;
    if (source == nullptr || sourceRect == nullptr || destRect == nullptr) return 0;
    return plat::BitBlt(m_DC, destRect->left, destRect->top, destRect->Width(), destRect->Height(),
                        source->GetDC(), sourceRect->left, sourceRect->top, plat::SRCCOPY)
               ? 1
               : 0;
}

i16 QVCWindowSlate::CopyFromOffscreenSlate(QVCOffscreenSlate* source, const QVCRect* sourceRect,
                                           const QVCRect* destRect, u16 flags) {
    if (source == nullptr || sourceRect == nullptr || destRect == nullptr) return 0;
    if (flags == 0)
        return BlitToScreen(m_DC, destRect->left, destRect->top, destRect->Width(), destRect->Height(),
                            source->GetDC(), sourceRect->left, sourceRect->top)
                   ? 1
                   : 0;
    // Transparent: the source is keyed straight onto the window's visible part, with what an 8-bit slate in
    // the current palette would do to the pixels it keeps when it takes them from the window and gives them
    // back. The empty and unsupported cases fail as that composition does.
    const i32 w = sourceRect->Width(), h = sourceRect->Height();
    if (w <= 0 || h <= 0 || destRect->Width() <= 0 || destRect->Height() <= 0) return 0;
    const QVCDibHandle sb = source->GetBitmap();
    plat::BitmapInfo info;
    const void* sbits = GetDIBInfo(sb.m_Bitmap, sb.m_Bits, sb.m_TopDown, &info.bmiHeader);
    // The keyed blit compares colour indices, so the source must have 8 bits a pixel.
    if (sbits == nullptr || info.bmiHeader.biBitCount != 8) return 0;
    info.bmiHeader.biClrUsed = 256;
    if (BitmapColourTable(m_DC, GetCurrentPalette(), info.bmiColors) &&
        plat::KeyedDIBitsToDevice(m_DC, destRect->left, destRect->top, std::min(w, destRect->Width()),
                                  std::min(h, destRect->Height()), sourceRect->left, sourceRect->top, sbits,
                                  &info, GetTransparentColourIndex())) {
        plat::GdiFlush();
        return 1;
    }
    // Where that cannot be done, compose in an 8-bit slate over what the window shows, then copy that back.
    QVCOffscreenSlate work(w, h);
    const QVCRect t = work.GetDeviceRect();
    // The window's own pixels go in first, so that they remain wherever the source is transparent.
    if (!work.CopyFromWindowSlate(this, destRect, &t, 0)) return 0;
    if (!work.CopyFromOffscreenSlate(source, sourceRect, &t, 1)) return 0;
    // With flags 0 this call takes the opaque branch, so the recursion ends after one level.
    return CopyFromOffscreenSlate(&work, &t, destRect, 0);
}

i16 QVCWindowSlate::GreyRect(const QVCRect* area, const u16 table[256]) {
    if (area == nullptr) return 0;
    // The window is written to only by the last copy, so a failure before it leaves the display as
    // it was.
    QVCOffscreenSlate work(nullptr, area->Width(), area->Height(), 1);
    const QVCRect all = work.GetLogicalRect();
    if (!work.CopyFrom(this, area, &all, 0)) return 0;
    if (!work.GreyRect(&all, table)) return 0;
    return static_cast<i16>(CopyFrom(&work, &all, area, 0));
}
