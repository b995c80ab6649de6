#pragma once

#include "graphics/slate.h"
#include "platform/window/types.h"

// A slate on a window's client area: logical (x, y) is the client area's top-left pixel. It lives for one
// drawing job.
class QVCWindowSlate : public QVCSlate {
public:
    QVCWindowSlate(plat::WindowHandle window, i32 x, i32 y);
    ~QVCWindowSlate() override;

    QVCWindowSlate* AsWindowSlate() override { return this; }
    i16 GetBitsPerPixel() override;
    // Greys through a 24-bit copy of the area.
    i16 GreyRect(const QVCRect* area, const u16 table[256]) override;
    i16 CopyFromWindowSlate(QVCWindowSlate* source, const QVCRect* sourceRect, const QVCRect* destRect,
                            u16 flags) override;
    i16 CopyFromOffscreenSlate(QVCOffscreenSlate* source, const QVCRect* sourceRect, const QVCRect* destRect,
                               u16 flags) override;
    // Repaints the logical area (all of the slate when null) at once; 0 when it misses the slate.
    i16 Invalidate(const QVCRect* area, i16 erase);
    plat::WindowHandle GetWindow() const { return m_Window; }

private:
    plat::WindowHandle m_Window;
    u16 m_FromWindow = 1;
};
