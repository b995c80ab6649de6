#include <cstdint>

#include "column_probe.h"
#include "foundation/stream.h"
#include "quiet_reports.h"
#include "title/ns_text_column.h"

// Reads arbitrary bytes as a news text column's record (the first byte switches class headers), lays it
// out, points at it, marks anchors in it and changes its text and style.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietReports().Clear();
    if (!SwitchClassHeaders(data, size)) return 0;
    QVCStream stream(data + 1, static_cast<u32>(size - 1));
    NSTextColumn column;
    if (column.Load(&stream, nullptr, NSTextColumn::ClassName()) != 1 || column.Prepare() != 1) return 0;
    ProbeGrid(column.GetRect(), [&column](QVCPoint p) { column.FindLinkText(p); });
    const QVCString anchor("the"), accented("caf\xE9");
    const QVCString* anchors[] = {&anchor, &accented, nullptr};
    column.SetLinks(1, anchors, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF);
    column.SetLinks(1, nullptr, 0, 2, 3, 1);
    column.SetLinks(0, nullptr, -4, 0x7FFFFFFF, 0, 0);
    const QVCString style("NEWSSCRN"), text("<p>Late news</p>");
    column.SetStringProperty(StoryColumn::kPropStyleSheet, &style);
    column.SetStringProperty(StoryColumn::kPropText, &text);
    return 0;
}
