#include <cstdint>

#include "column_probe.h"
#include "foundation/stream.h"
#include "quiet_reports.h"
#include "title/s_text_column.h"

// Reads arbitrary bytes as a story column's record (the first byte switches class headers), builds its
// text, points at it, clicks it, marks anchors in it and scrolls it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietReports().Clear();
    if (!SwitchClassHeaders(data, size)) return 0;
    QVCStream stream(data + 1, static_cast<u32>(size - 1));
    STextColumn column;
    if (column.Load(&stream, nullptr, STextColumn::ClassName()) != 1 || column.Prepare() != 1) return 0;
    ProbeGrid(column.GetViewRect(), [&column](QVCPoint p) {
        column.GetLinkAt(p);
        column.OnMouseMove(&p);
    });
    HyperlinkRecord anchor;
    anchor.m_Name = QVCString("the");
    const HyperlinkRecord* anchors[] = {&anchor, nullptr};
    column.SetLinks(1, anchors, QVCTextPos{0, 0}, QVCTextPos{0, 0});
    column.SetLinks(0, nullptr, QVCTextPos{-4, 0x7FFFFFFF}, QVCTextPos{0, 0});
    column.PageDown();
    column.LineDown();
    column.ScrollTo(0x7FFFFFFF);
    column.LineUp();
    return 0;
}
