/*
 * Offers slate, bitmap and palette work as calls on one shared object, with handles passed as
 * plain integers and scoped helpers as opaque tokens. Some calls come in pairs that the caller
 * must complete: a saved state or a clip ends when its token is deleted, and slates, palettes and
 * window contexts obtained here go back through their matching call. Pictures are looked up in the
 * picture cache and decoded only when it has none. Drawing a bitmap and making a palette map use
 * the palette current at that moment.
 */
#include "graphics/slate_drawing.h"

#include "foundation/module.h"
#include "graphics/dib.h"
#include "graphics/display_host.h"
#include "graphics/offscreen_slate.h"
#include "graphics/palette_map.h"
#include "graphics/picture_cache.h"
#include "graphics/window_slate.h"
#include "graphics/wing_dc_pool.h"
#include "media/media_source.h"
#include "platform/gdi/gdi.h"
#include "platform/resources/resources.h"
#include "platform/window/window_manager.h"

#include <new>

namespace {

constexpr u32 kProgramPaletteId = 1907;

plat::PaletteHandle AsPalette(std::uintptr_t palette) {
    return static_cast<plat::PaletteHandle>(palette);
}

// An off-screen slate that has a device context and a bitmap; null otherwise.
QVCSlate* Usable(QVCOffscreenSlate* slate) {
    // An unusable slate is deleted here, so callers test only for null. A failed allocation
    // arrives as null and passes straight through.
    if (slate != nullptr && (slate->GetDC() == plat::kNoDc || slate->GetBitsPerPixel() == 0)) {
        delete slate;
        return nullptr;
    }
    return slate;
}

// The off-screen slate of a panel; one that is not opaque copies without its transparent pixels.
class PanelOffscreen : public QVCOffscreenSlate {
public:
    // The area's left and top are handed on as the slate's origin, so drawing keeps the
    // coordinates of the target and CopyArea can pass one area for both sides.
    PanelOffscreen(const QVCRect& area, bool opaque)
        : QVCOffscreenSlate(area.Width(), area.Height(), area.left, area.top), m_Opaque(opaque) {}
    bool m_Opaque;
};

} // namespace

QVCSlateDrawing& SlateDrawing() {
    // Made on the first call and kept until the process ends, so destructors of other static
    // objects can still call it.
    static auto* drawing = new QVCSlateDrawing;
    return *drawing;
}

void QVCSlateDrawing::ClearDib(QVCDibHandle* dib) {
    if (dib == nullptr) return;
    if (dib->m_Bitmap != plat::kNoBitmap) plat::DeleteObject(dib->m_Bitmap);
    dib->Clear();
}

u16 QVCSlateDrawing::IsDibLoaded(const QVCDibHandle* dib) {
    return dib != nullptr && dib->m_Bitmap != plat::kNoBitmap ? 1 : 0;
}

u16 QVCSlateDrawing::GetDibBits(const QVCDibHandle* dib, QVCDibBits* out) {
    if (!IsDibLoaded(dib) || out == nullptr) return 0;
    plat::BitmapDesc d;
    // Other depths are refused, as m_Bits is handed out as one byte a pixel.
    if (!plat::GetObject(dib->m_Bitmap, &d) || d.bmBitsPixel != 8) return 0;
    out->m_Bits = static_cast<const u8*>(dib->m_Bits);
    out->m_Width = d.bmWidth;
    // The sign carries the row order: a bitmap 480 rows high is reported as -480 when top-down and
    // as 480 when bottom-up.
    out->m_Height = dib->m_TopDown ? -d.bmHeight : d.bmHeight;
    return 1;
}

void QVCSlateDrawing::DecodePicture(QVCDibHandle* out, const QVCString& path, QVCRect* area, u32) {
    if (out == nullptr) return;
    ClearDib(out);
    QVCDisplayHost& host = GetDisplayHost();
    QVCPictureCache& cache = QVCPictureCache::Instance();
    const plat::PaletteHandle program = host.GetCurrentPalette();
    // Find and the later Add must use the same palette handle, so program is read before the
    // host's palette is changed below. The output is already cleared, so each early return leaves
    // it without a picture.
    if (cache.Find(path, area, program, out)) return;
    QVCPictureSource source;
    if (source.Open(path.GetBuffer(), 0, 0, 4096) != 0 || !source.IsReady()) return;
    // The picture's own palette is current while it is decoded for an area.
    plat::PaletteHandle own = plat::kNoPalette, previous = plat::kNoPalette;
    if (area != nullptr) {
        source.SetInfo(kInfoPalette, reinterpret_cast<std::uintptr_t>(area));
        own = static_cast<plat::PaletteHandle>(source.GetInfo(kInfoPalette, nullptr));
        if (own != plat::kNoPalette) {
            previous = host.GetCurrentPalette();
            host.SetCurrentPalette(own, 0);
        }
    }
    QVCStoreItem* item = nullptr;
    source.ReadBlock(item, 0);
    // The old palette returns before the result is looked at, so a failed read restores it too.
    // Only then is the picture's palette deleted, as it is no longer the current one.
    if (own != plat::kNoPalette) {
        host.SetCurrentPalette(previous, 0);
        plat::DeleteObject(own);
    }
    if (item != nullptr && item->GetKind() == kItemPicture) {
        auto* picture = static_cast<QVCBitmapItem*>(item);
        // The item gives up its bitmap before it is deleted, so that the handle copied to out
        // stays valid.
        picture->m_OwnsBitmap = 0;
        *out = picture->m_Dib;
        cache.Add(path, area, program, own != plat::kNoPalette, *out);
    }
    delete item;
}

i16 QVCSlateDrawing::DrawBitmap(QVCSlate* slate, const QVCRect& dest, QVCPoint source,
                                const QVCDibHandle* dib, u16 transparent) {
    if (dib == nullptr) return 0;
    return DrawBitmapWithPalette(slate, dest, *dib, source, GetCurrentPalette(), transparent);
}

std::uintptr_t QVCSlateDrawing::GetSlateDC(QVCSlate* slate) {
    return slate ? static_cast<std::uintptr_t>(slate->GetDC()) : 0;
}

void* QVCSlateDrawing::SaveDrawState(QVCSlate* slate) {
    // The state lives on the heap so that it can last across calls until RestoreDrawState deletes
    // it. The token is null for a null slate or a failed allocation, and deleting null does
    // nothing.
    return slate ? new (std::nothrow) QVCSavedDrawState(slate) : nullptr;
}

void QVCSlateDrawing::RestoreDrawState(void* token) { delete static_cast<QVCSavedDrawState*>(token); }

void* QVCSlateDrawing::BeginClip(QVCSlate* slate) {
    // This is the selector the slate's own drawing methods put on the stack, kept here until
    // EndClip so that a caller's direct GDI calls on the slate's context are clipped as well.
    return slate ? new (std::nothrow) QVCClipSelector(slate) : nullptr;
}

void QVCSlateDrawing::EndClip(void* token) { delete static_cast<QVCClipSelector*>(token); }

QVCPoint QVCSlateDrawing::SlateToDevice(QVCSlate* slate, QVCPoint point) {
    return slate ? slate->ToDevicePoint(point) : point;
}

void QVCSlateDrawing::MoveOrigin(QVCSlate* slate, i32 dx, i32 dy) {
    if (slate) slate->GetDrawState()->OffsetOrigin(dx, dy);
}

void QVCSlateDrawing::SetClipRect(QVCSlate* slate, const QVCRect& clip) {
    if (slate) slate->GetDrawState()->SetClipRect(clip);
}

std::uintptr_t QVCSlateDrawing::SelectCurrentPalette(QVCSlate* slate) {
    if (slate == nullptr) return 0;
    // The answer is the palette the slate remembers, 0 when it has had none. RestorePalette does
    // nothing with 0, so the current palette then stays selected.
    const std::uintptr_t previous = static_cast<std::uintptr_t>(slate->GetPalette());
    slate->SelectPalette(GetCurrentPalette(), 0);
    return previous;
}

void QVCSlateDrawing::RestorePalette(QVCSlate* slate, std::uintptr_t previous) {
    if (slate && previous) slate->SelectPalette(AsPalette(previous), 1);
}

QVCSlate* QVCSlateDrawing::CreateOffscreen(const QVCRect& area, u16 opaque) {
    QVCSlate* slate = Usable(new (std::nothrow) PanelOffscreen(area, opaque != 0));
    // A panel that is not opaque starts out in the transparent colour, so pixels left unpainted
    // are skipped when CopyArea copies it.
    if (slate != nullptr && !opaque) FillSlateWithBackground(slate);
    return slate;
}

void QVCSlateDrawing::DeleteOffscreen(QVCSlate* slate) {
    delete slate;
}

void QVCSlateDrawing::SuspendOffscreen(QVCSlate* slate) {
    if (QVCOffscreenSlate* offscreen = slate ? slate->AsOffscreenSlate() : nullptr) offscreen->Suspend();
}

u16 QVCSlateDrawing::ResumeOffscreen(QVCSlate* slate) {
    QVCOffscreenSlate* offscreen = slate ? slate->AsOffscreenSlate() : nullptr;
    return offscreen != nullptr && offscreen->Resume() ? 1 : 0;
}

i16 QVCSlateDrawing::CopyArea(QVCSlate* from, QVCSlate* to, const QVCRect& area) {
    if (from == nullptr || to == nullptr) return 0;
    // Only PanelOffscreen knows whether it is opaque. Slates from CreatePageOffscreen or
    // CreateWindowSlate fail the cast and are copied whole, with flags 0.
    const auto* panel = dynamic_cast<PanelOffscreen*>(from);
    return to->CopyFrom(from, &area, &area, panel && !panel->m_Opaque ? 1 : 0) ? 1 : 0;
}

QVCSlate* QVCSlateDrawing::CreateWindowSlate(plat::WindowHandle window, i32 x, i32 y) {
    if (!plat::IsWindow(window)) return nullptr;
    auto* slate = new (std::nothrow) QVCWindowSlate(window, x, y);
    // A slate without a context would silently draw nothing, so the caller gets null instead.
    if (slate != nullptr && slate->GetDC() == plat::kNoDc) {
        delete slate;
        return nullptr;
    }
    return slate;
}

void QVCSlateDrawing::DeleteWindowSlate(QVCSlate* slate) {
    delete slate;
}

QVCRect QVCSlateDrawing::GetSlateRect(QVCSlate* slate) {
    return slate ? slate->GetLogicalRect() : QVCRect();
}

QVCSlate* QVCSlateDrawing::CreatePageOffscreen(const QVCRect& area, u16 deep) {
    // Unlike a panel that is not opaque, this slate is not filled with the background here, so the
    // caller sees to its first contents.
    return Usable(new (std::nothrow)
                      QVCOffscreenSlate(area.Width(), area.Height(), area.left, area.top, 0, deep));
}

std::uintptr_t QVCSlateDrawing::GetWindowDC(plat::WindowHandle window) {
    return static_cast<std::uintptr_t>(plat::GetDC(window));
}

i16 QVCSlateDrawing::ReleaseWindowDC(plat::WindowHandle window, std::uintptr_t dc) {
    // The context must come from GetWindowDC for this same window.
    return plat::ReleaseDC(window, static_cast<plat::DcHandle>(dc)) ? 1 : 0;
}

i16 QVCSlateDrawing::FillSolid(QVCSlate* slate, const QVCRect& area, const QVCColour& colour) {
    if (slate == nullptr) return 0;
    slate->FillRect(&area, colour);
    // FillRect gives no result, so 1 says only that there was a slate.
    return 1;
}

i16 QVCSlateDrawing::TintArea(QVCSlate* slate, const QVCRect& area, const u16* table) {
    // The table must hold 256 entries, as GreyRect takes it; the pointer does not tell its length.
    if (slate == nullptr || table == nullptr) return 0;
    return slate->GreyRect(&area, table);
}

plat::MemoryHandle QVCSlateDrawing::MakePaletteMap(u16 mode, u32 colour) {
    return MakePaletteMapDIB(GetCurrentPalette(), nullptr, mode, colour, 0);
}

std::uintptr_t QVCSlateDrawing::LoadProgramPalette() {
    // A LOGPALETTE: version, entry count, then the entries (red, green, blue, flags), little-endian.
    const plat::ModuleHandle module = GetInstance();
    const plat::ResourceHandle found = plat::FindResource(module, kProgramPaletteId, "PALETTE");
    if (found == nullptr) return 0;
    const u32 size = plat::SizeofResource(module, found);
    const auto* bytes = static_cast<const u8*>(plat::LockResource(plat::LoadResource(module, found)));
    if (bytes == nullptr || size < 4) return 0;
    const u32 count = bytes[2] | (u32{bytes[3]} << 8);
    // The count is checked before entries are read, as the local array holds 256. Count bytes 0
    // and 1 give 256, which needs 4 + 4 * 256 = 1028 bytes; a shorter resource is refused.
    if (count == 0 || count > 256 || size < 4 + 4 * count) return 0;
    plat::PaletteEntry entries[256];
    for (u32 i = 0; i < count; ++i) {
        const u8* e = bytes + 4 + 4 * i;
        entries[i] = plat::PaletteEntry{e[0], e[1], e[2], e[3]};
    }
    // The new palette has its own copy of the entries, so the local array may go. The caller owns
    // it and gives it back through DeletePalette.
    return static_cast<std::uintptr_t>(plat::CreatePalette(entries, static_cast<u16>(count)));
}

void QVCSlateDrawing::DeletePalette(std::uintptr_t palette) {
    // A 0 from a failed LoadProgramPalette may be passed here. A real palette must no longer be
    // selected into a context when it is deleted.
    if (palette) plat::DeleteObject(AsPalette(palette));
}

void QVCSlateDrawing::SetWinGPoolSize(i16 count) {
    SetWinGDCPoolSize(count);
}
