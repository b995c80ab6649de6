#include "column_probe.h"
#include "foundation/stream.h"
#include "quiet_reports.h"
#include "text_fuzz.h"
#include "title/s_text_column.h"

#include <cstdint>

namespace {

// A story column whose panel is a screen-sized slate: its scroll steps are drawn off screen and copied
// there.
class DrawnStoryColumn : public STextColumn {
public:
    QVCSlate* CreateSlate() override { return m_Screen; }
    i16 ReleaseSlate(QVCSlate* /*slate*/) override { return 1; }
    QVCSlate* m_Screen = nullptr;
};

} // namespace

// Reads arbitrary bytes as a story column's record (the first byte switches class headers), builds its
// text with the host's faces, draws it on a screen at its view, points at it, marks anchors in it and
// scrolls it, each step drawn.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietReports().Clear();
    textfuzz::UseProgramPalette();
    if (!SwitchClassHeaders(data, size)) return 0;
    QVCStream stream(data + 1, static_cast<u32>(size - 1));
    DrawnStoryColumn column;
    if (column.Load(&stream, nullptr, STextColumn::ClassName()) != 1 || column.Prepare() != 1) return 0;
    const QVCRect& view = column.GetViewRect();
    const auto screen = textfuzz::ScreenSlateAt(view.left, view.top);
    column.m_Screen = screen.get();
    const QVCRect area = screen->GetRect();
    column.Draw(screen.get(), &area);
    ProbeGrid(column.GetViewRect(), [&column](QVCPoint p) {
        column.GetLinkAt(p);
        column.OnMouseMove(&p);
    });
    HyperlinkRecord anchor;
    anchor.m_Name = QVCString("the");
    const HyperlinkRecord* anchors[] = {&anchor, nullptr};
    column.SetLinks(1, anchors, QVCTextPos{0, 0}, QVCTextPos{0, 0});
    column.Draw(screen.get(), &area);
    column.SetLinks(0, nullptr, QVCTextPos{-4, 0x7FFFFFFF}, QVCTextPos{0, 0});
    column.PageDown();
    column.LineDown();
    column.ScrollTo(0x7FFFFFFF);
    column.LineUp();
    return 0;
}
