#include "title/dissolve_transition.h"

#include "engine/effect_pace.h"
#include "engine/product.h"
#include "foundation/error_report.h"
#include "graphics/offscreen_slate.h"
#include "graphics/pixel_loops.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window_manager.h"

#include <algorithm>

namespace {

const char kSource[] = "disolve.cpp";

constexpr u8 kTaps[33] = {0x00, 0x00, 0x03, 0x03, 0x03, 0x05, 0x03, 0x03, 0x17, 0x11, 0x09,
                          0x05, 0x65, 0x1B, 0x35, 0x03, 0x2D, 0x09, 0x81, 0x39, 0x09, 0x05,
                          0x03, 0x21, 0x1B, 0x09, 0x71, 0x39, 0x09, 0x05, 0x65, 0x09, 0xA3};

// The 8-bit pixels of an off-screen slate, with the bitmap's shape.
struct Pixels {
    u8* bits = nullptr;
    i32 stride = 0;
    i32 height = 0;
};

bool GrabPixels(QVCSlate* slate, Pixels* out) {
    QVCOffscreenSlate* offscreen = slate ? slate->AsOffscreenSlate() : nullptr;
    if (offscreen == nullptr) return false;
    const QVCDibHandle dib = offscreen->GetBitmap();
    plat::BitmapDesc desc;
    if (dib.m_Bits == nullptr || !plat::GetObject(dib.m_Bitmap, &desc) || desc.bmBitsPixel != 8) return false;
    out->bits = static_cast<u8*>(dib.m_Bits);
    out->stride = desc.bmWidthBytes;
    out->height = desc.bmHeight < 0 ? -desc.bmHeight : desc.bmHeight;
    return true;
}

} // namespace

u32 LfsrBitCount(u32 x) {
    u32 n = 0;
    for (; x != 0; x >>= 1) ++n;
    return n;
}

u32 LfsrTapMask(u32 n) {
    if (n >= sizeof kTaps || kTaps[n] == 0) return 0;
    const u32 top = LfsrBitCount(kTaps[n]);
    return n >= top ? static_cast<u32>(kTaps[n]) << (n - top) : 0;
}

u16 DissolveTransition::Execute() {
    Pixels from, to;
    if (!GrabPixels(m_NewSlate, &from) || !GrabPixels(m_OldSlate, &to)) {
        ReportError(FormatById1(1068, "Unable to grab slate bits for disolve transition"), 0x170, kSource,
                    __LINE__, __DATE__, __TIME__);
        return 0;
    }
    const i32 w = m_OldRect.Width(), h = m_OldRect.Height();
    // The register walks whole rows of the bitmaps (their padding included), so that every pixel is
    // reached whatever the width; rows past either bitmap are left alone.
    const i32 rows = std::min({h, from.height, to.height});
    if (w <= 0 || rows <= 0 || from.stride != to.stride || from.stride < w) return 0;
    const i32 stride = from.stride;
    const u32 n = LfsrBitCount(static_cast<u32>(stride) + 1) + LfsrBitCount(static_cast<u32>(rows) + 1);
    const u32 mask = LfsrTapMask(n);
    if (mask == 0) return 0;
    const i32 size = stride * rows;
    const u32 perStep = static_cast<u32>(w) * static_cast<u32>(h) / 10;
    QVCProduct* app = GetApplication();
    if (app) app->BeginBusy();
    // Each frame's pixels in ascending order, perStep of them a frame (the rest of the walk for a perStep of
    // 0); the register is walked here only when its order cannot be had.
    const std::shared_ptr<const std::vector<u32>> frames = DissolveFrames(size, mask, perStep);
    std::size_t next = 0;
    u32 state = 1;
    bool done = false;
    do {
        if (frames != nullptr) {
            const std::size_t left = frames->size() - next;
            const std::size_t take = perStep == 0 ? left : std::min<std::size_t>(perStep, left);
            CopyAtIndexes(from.bits, to.bits, frames->data() + next, take);
            next += take;
            done = next == frames->size();
        } else {
            state = DissolveStep(from.bits, to.bits, size, state, mask, perStep, static_cast<i16>(stride + 1));
            done = state == 1;
        }
        // The register never holds 0: the first pixel comes with the last step.
        if (done) to.bits[0] = from.bits[0];
        if (m_Target) m_Target->CopyFrom(m_OldSlate, nullptr, nullptr, 0);
        WaitFrameServingSound();
    } while (!done);
    if (app) app->EndBusy();
    return 1;
}
