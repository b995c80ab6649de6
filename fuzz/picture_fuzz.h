#pragma once

#include "foundation/error_report.h"
#include "foundation/rect.h"
#include "foundation/report_hook.h"
#include "graphics/display_host.h"
#include "media/decoder.h"
#include "media/store_item.h"
#include "memory_stream.h"
#include "platform/gdi/gdi.h"
#include "program_palette_host.h"

#include <vector>

// What the picture decoders' targets share: a program palette with WinG, reports swallowed, and one
// decode through decoder and converter as the picture source drives them.
namespace picturefuzz {

// Answers every report at once and keeps nothing.
class QuietPresenter : public QVCErrorPresenter {
public:
    int RunDialog(const QVCErrorDialogSetup&, const QVCString&, const QVCString&, u16* checked) override {
        if (checked) *checked = 0;
        return 0;
    }
    int MessageBox(const QVCString&, u32, const QVCString&) override { return kIdOK; }
};

inline void Start() {
    static const bool once = [] {
        SetDisplayHost(new testsupport::ProgramPaletteHost);
        SetErrorPresenter(new QuietPresenter);
        SetReportHook([](u16, u32, const char*, int, const QVCString*, int) -> u16 { return 0; });
        return true;
    }();
    (void)once;
}

// Opens the decoder, asks every picture value, and converts the item, read as its block 1, when the
// converter takes it.
inline void Decode(QVCDecoder& decoder, QVCConverter& converter, const QVCMediaTag& from) {
    if (decoder.Open() != 0) return;
    QVCMediaTag tag;
    QVCRect bounds;
    plat::BitmapInfoHeader header;
    for (u16 id = kInfoTag; id <= kInfoInterlace; ++id) {
        void* out = id == kInfoTag      ? static_cast<void*>(&tag)
                    : id == kInfoBounds ? static_cast<void*>(&bounds)
                    : id == kInfoHeader ? static_cast<void*>(&header)
                                        : nullptr;
        const std::uintptr_t v = decoder.GetInfo(id, out);
        if (id == kInfoPalette && v != 0) plat::DeleteObject(static_cast<plat::PaletteHandle>(v));
    }
    if (!converter.CanConvert(from, QVCMediaTag("BMP"), &decoder) || converter.Begin(&decoder) != 0) return;
    if (decoder.SeekBlock(0) != 0) return;
    const auto size = static_cast<u32>(decoder.GetItemInfo(0, 261, nullptr));
    QVCMovableBlock source(0, size);
    if (source.GetError() != 0) return;
    // A picture is one block: asking for another is refused, or reads it again.
    decoder.ReadItemAt(2, &source);
    if (decoder.ReadItemAt(1, &source) != 0) return;
    QVCBitmapItem picture;
    converter.Convert(QVCMediaTag("BMP"), &decoder, &source, &picture);
    converter.End(&decoder);
}

} // namespace picturefuzz
