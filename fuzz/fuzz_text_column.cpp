#include "column_probe.h"
#include "foundation/stream.h"
#include "quiet_reports.h"
#include "text_fuzz.h"
#include "title/ns_text_column.h"

#include <cstdint>

// Reads arbitrary bytes as a news text column's record (the first byte switches class headers), lays it
// out with the host's faces, draws it on a screen at its place, points at it, marks anchors in it and
// changes its text and style, drawing it again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietReports().Clear();
    textfuzz::UseProgramPalette();
    if (!SwitchClassHeaders(data, size)) return 0;
    QVCStream stream(data + 1, static_cast<u32>(size - 1));
    NSTextColumn column;
    if (column.Load(&stream, nullptr, NSTextColumn::ClassName()) != 1 || column.Prepare() != 1) return 0;
    const auto draw = [&column] {
        const QVCRect& place = column.GetRect();
        const auto screen = textfuzz::ScreenSlateAt(place.left, place.top);
        const QVCRect area = screen->GetRect();
        column.Draw(screen.get(), &area);
    };
    draw();
    ProbeGrid(column.GetRect(), [&column](QVCPoint p) { column.FindLinkText(p); });
    const QVCString anchor("the"), accented("caf\xE9");
    const QVCString* anchors[] = {&anchor, &accented, nullptr};
    column.SetLinks(1, anchors, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF);
    draw();
    column.SetLinks(1, nullptr, 0, 2, 3, 1);
    column.SetLinks(0, nullptr, -4, 0x7FFFFFFF, 0, 0);
    const QVCString style("NEWSSCRN"), text("<p>Late news</p>");
    column.SetStringProperty(StoryColumn::kPropStyleSheet, &style);
    column.SetStringProperty(StoryColumn::kPropText, &text);
    draw();
    return 0;
}
