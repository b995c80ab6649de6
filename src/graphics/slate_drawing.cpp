#include "graphics/slate_drawing.h"

#include "graphics/dib.h"
#include "graphics/display_host.h"
#include "graphics/offscreen_slate.h"
#include "media/media_source.h"

#include <new>

namespace {

// The off-screen slate of a panel; one that is not opaque copies without its transparent pixels.
class PanelOffscreen : public QVCOffscreenSlate {
public:
    PanelOffscreen(const QVCRect& area, bool opaque)
        : QVCOffscreenSlate(area.Width(), area.Height(), area.left, area.top), m_Opaque(opaque) {}
    bool m_Opaque;
};

} // namespace

QVCSlateDrawing& GetSlateDrawing() {
    static auto* drawing = new QVCSlateDrawing;
    return *drawing;
}

void QVCSlateDrawing::ClearDib(QVCDibHandle* dib) {
    if (dib) dib->Clear();
}

u16 QVCSlateDrawing::IsDibLoaded(const QVCDibHandle* dib) {
    return dib != nullptr && dib->m_Bitmap != plat::kNoBitmap ? 1 : 0;
}

u16 QVCSlateDrawing::GetDibBits(const QVCDibHandle* dib, QVCDibBits* out) {
    if (!IsDibLoaded(dib) || out == nullptr) return 0;
    plat::BitmapDesc d;
    if (!plat::GetObject(dib->m_Bitmap, &d) || d.bmBitsPixel != 8) return 0;
    out->m_Bits = static_cast<const u8*>(dib->m_Bits);
    out->m_Width = d.bmWidth;
    out->m_Height = dib->m_TopDown ? -d.bmHeight : d.bmHeight;
    return 1;
}

void QVCSlateDrawing::DecodePicture(QVCDibHandle* out, const QVCString& path, QVCRect* area, u32) {
    if (out == nullptr) return;
    out->Clear();
    QVCPictureSource source;
    if (source.Open(path.GetBuffer(), 0, 0, 4096) != 0 || !source.IsReady()) return;
    // The picture's own palette is current while it is decoded for an area.
    QVCDisplayHost& host = GetDisplayHost();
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
    if (own != plat::kNoPalette) {
        host.SetCurrentPalette(previous, 0);
        plat::DeleteObject(own);
    }
    if (item != nullptr && item->GetKind() == kItemPicture) {
        auto* picture = static_cast<QVCBitmapItem*>(item);
        picture->m_OwnsBitmap = 0;
        *out = picture->m_Dib;
    }
    delete item;
}

i16 QVCSlateDrawing::DrawBitmap(QVCSlate* slate, const QVCRect& dest, QVCPoint source,
                                const QVCDibHandle* dib, u16 transparent) {
    if (dib == nullptr) return 0;
    return DrawBitmapWithPalette(slate, dest, *dib, source, GetCurrentPalette(), transparent);
}

void QVCSlateDrawing::MoveOrigin(QVCSlate* slate, i32 dx, i32 dy) {
    if (slate) slate->GetDrawState()->OffsetOrigin(dx, dy);
}

void QVCSlateDrawing::SetClipRect(QVCSlate* slate, const QVCRect& clip) {
    if (slate) slate->GetDrawState()->SetClipRect(clip);
}

std::uintptr_t QVCSlateDrawing::SelectCurrentPalette(QVCSlate* slate) {
    if (slate == nullptr) return 0;
    const plat::PaletteHandle previous = slate->GetPalette();
    slate->SelectPalette(GetCurrentPalette(), 1);
    return static_cast<std::uintptr_t>(previous);
}

void QVCSlateDrawing::RestorePalette(QVCSlate* slate, std::uintptr_t previous) {
    if (slate) slate->SelectPalette(static_cast<plat::PaletteHandle>(previous), 1);
}

QVCSlate* QVCSlateDrawing::CreateOffscreen(const QVCRect& area, u16 opaque) {
    auto* slate = new (std::nothrow) PanelOffscreen(area, opaque != 0);
    if (slate == nullptr) return nullptr;
    if (slate->GetDC() == plat::kNoDc || slate->GetBitmap().m_Bits == nullptr) {
        delete slate;
        return nullptr;
    }
    if (!opaque) FillSlateWithBackground(slate);
    return slate;
}

void QVCSlateDrawing::DeleteOffscreen(QVCSlate* slate) {
    delete slate;
}

i16 QVCSlateDrawing::CopyArea(QVCSlate* from, QVCSlate* to, const QVCRect& area) {
    if (from == nullptr || to == nullptr) return 0;
    const auto* panel = dynamic_cast<PanelOffscreen*>(from);
    return static_cast<i16>(to->CopyFrom(from, &area, &area, panel && !panel->m_Opaque ? 1 : 0));
}

i16 QVCSlateDrawing::FillSolid(QVCSlate* slate, const QVCRect& area, const QVCColour& colour) {
    if (slate == nullptr || slate->GetDC() == plat::kNoDc) return 0;
    slate->FillRect(&area, colour);
    return 1;
}
