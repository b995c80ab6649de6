#include <cstdint>

#include "foundation/object.h"
#include "foundation/stream.h"
#include "title/scroll_bar.h"
#include "quiet_reports.h"

namespace {

// Loads the record as a bar of the class, prepares it and presses, holds, drags and releases it at its
// top, middle and bottom.
template <class T>
void Exercise(const std::uint8_t* data, std::size_t size) {
    QVCStream stream(data, static_cast<u32>(size));
    T bar;
    if (bar.Load(&stream, nullptr, QVCClassName()) != 1 || bar.Prepare() != 1) return;
    bar.Open();
    const QVCRect r = bar.GetRect();
    const i64 ys[] = {r.top, (i64{r.top} + r.bottom) / 2, i64{r.bottom} - 1};
    const QVCTimerMessage tick;
    for (i64 y : ys) {
        const QVCPoint p(r.left, static_cast<i32>(y));
        bar.OnMouseDown(&p);
        for (int i = 0; i < 25; ++i) bar.OnTimer(&tick);
        const QVCPoint below(r.left, static_cast<i32>(y / 2 + 7));
        bar.OnMouseMove(&below);
        bar.OnClick(&below, 0);
    }
    bar.SetRangeAndPage(0, 0, 1);
    bar.Draw(nullptr, &r);
}

} // namespace

// Reads arbitrary bytes as the records of the title's scroll bars, with and without class headers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietReports().Clear();
    if (size == 0) return 0;
    if (data[0] & 1)
        EnableClassHeaders();
    else
        DisableClassHeaders();
    Exercise<ScrollBar>(data + 1, size - 1);
    Exercise<TextScrollBar>(data + 1, size - 1);
    return 0;
}
