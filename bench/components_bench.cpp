// The generic components: drawing a collage of 1,000 items scrolled to the middle, one auto-scroll step of
// a held collage, a keystroke in an edit box, and one repeat step of the title's scroll bar.
#include "component_writer.h"
#include "components/collage.h"
#include "components/component_host.h"
#include "components/component_names.h"
#include "components/edit_box.h"
#include "components/style_table.h"
#include "foundation/stream.h"
#include "engine/drawing_services.h"
#include "graphics/dib.h"
#include "graphics/offscreen_slate.h"
#include "platform/window/codes.h"
#include "program_palette_host.h"
#include "shell/key_message.h"
#include "title/scroll_bar.h"
#include "title_file_writer.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// 1,000 rows of 12 pixels, each drawn as a filled bar.
struct RowList : QVCDataManager {
    // Bar widths run from 20 to 119 pixels and repeat every hundred rows: row 510 is 20 + 10 = 30
    // wide. The selected row is drawn in red, so the drawing benchmark goes through both colours.
    RowList() {
        SetCount(1000);
        m_DrawItem = [](const QVCItemRef& item, const QVCRect& rect, QVCSlate* slate, u16 selected, u16) -> u16 {
            QVCRect bar = rect;
            bar.right = bar.left + 20 + item.m_Index % 100;
            slate->FillRect(&bar, selected ? QVCColour(255, 0, 0) : QVCColour(0, 0, 128));
            return 1;
        };
    }
    // The row height is set on the collage's arrangement at the moment of attaching. 1,000 rows of
    // 12 make 12,000 pixels, far more than the 460 that show.
    u16 Attach(QVCCollage* collage) override {
        collage->GetArrangement()->SetUnitSize(12);
        return 1;
    }
};
QVCDataManager* CreateRowList() { return new RowList; }
// The name is what ties the class to the record: MakeCollage writes the same text as its data
// manager, and the two spellings must agree.
const QVCDataManagerRegistration g_Rows("BenchRows", ToAnyFunction(&CreateRowList));

// Builds the collage as a title would, from a record read through Load. The names are registered
// first because the record refers to its data manager by name. The display-object part must come
// before the collage's tail, the order in which Load reads them. Answers null when loading fails,
// so callers check before use.
std::unique_ptr<QVCCollage> MakeCollage() {
    RegisterComponentNames();
    testsupport::RecordWriter w;
    testsupport::DisplayObjectRecord record;
    record.m_Left = 10, record.m_Top = 10, record.m_Right = 310, record.m_Bottom = 470;
    testsupport::WriteDisplayObject(w, record);
    testsupport::CollageRecord collage;
    collage.red = 255, collage.green = 255, collage.blue = 255;
    collage.dataManager = "BenchRows";
    const auto tail = testsupport::CollageTail(collage);
    w.Bytes(tail.data(), tail.size());
    QVCStream stream(w.Data().data(), static_cast<u32>(w.Size()));
    auto list = std::make_unique<QVCCollage>();
    if (list->Load(&stream, nullptr, QVCClassName()) != 1) return nullptr;
    list->Prepare();
    return list;
}

void BM_DrawCollageScrolledToTheMiddle(benchmark::State& state) {
    testsupport::ProgramPaletteHost host;
    SetDisplayHost(&host);
    QVCOffscreenSlate slate(640, 480);
    auto list = MakeCollage();
    if (!list) return state.SkipWithError("the collage did not load");
    list->ScrollTo(500, &QVCCollage::Nothing);
    // NoScroll keeps the selection from moving the view that the line above has set, so row 510 is
    // selected without changing what is drawn around it.
    list->SelectItem(510, &QVCCollage::NoScroll);
    for (auto _ : state) benchmark::DoNotOptimize(list->Draw(&slate, nullptr));
    SetDisplayHost(nullptr);
}
BENCHMARK(BM_DrawCollageScrolledToTheMiddle);

// Timers that need no product.
struct NoTimers : QVCComponentHost {
    // Reports success without starting anything, so the caller goes on as if a timer ran while the
    // benchmark delivers the ticks itself. The slot may be null.
    bool StartTimer(QVCObject*, i32* slot, u32) override {
        if (slot) *slot = 0;
        return true;
    }
    bool StopTimer(QVCObject*, i32) override { return true; }
};

void BM_AutoScrollStep(benchmark::State& state) {
    NoTimers timers;
    // The host is global, so the one before is kept and put back at the end; timers is a local and
    // must not stay installed after the function returns.
    QVCComponentHost* previous = SetComponentHost(&timers);
    auto list = MakeCollage();
    if (!list) return state.SkipWithError("the collage did not load");
    const QVCPoint press(20, 20);
    list->OnMouseDown(&press); // held: the cursor, at the screen's corner, lies above it
    const QVCTimerMessage tick;
    for (auto _ : state) {
        // Each round goes back to row 500 before its tick. Without this the list would reach its
        // end after enough steps and the later rounds would time a scroll that cannot move. The
        // cost of this call is part of the result.
        list->ScrollTo(500, &QVCCollage::Nothing);
        list->OnTimer(&tick);
    }
    SetComponentHost(previous);
}
BENCHMARK(BM_AutoScrollStep);

void BM_EditBoxKeystroke(benchmark::State& state) {
    RegisterComponentNames();
    QVCStyleTable table;
    auto* style = new QVCCharStyle;
    style->m_Id = 1;
    table.GetCharStyles().AddTail(style);
    // The style table is global and this one is a local, so it is set before the box loads and
    // cleared before the function returns.
    SetEditStyleTable(&table);
    testsupport::RecordWriter w;
    testsupport::DisplayObjectRecord record;
    record.m_Right = 300, record.m_Bottom = 24;
    testsupport::WriteDisplayObject(w, record);
    w.String("").String("").String("").I16(1);
    QVCStream stream(w.Data().data(), static_cast<u32>(w.Size()));
    QVCEditBox box;
    box.Load(&stream, nullptr, QVCClassName());
    box.Prepare();
    box.Layout();
    box.SetText("The Battle of Hastings", 1);
    QVCKeyMessage typed, back;
    typed.m_Message = back.m_Message = plat::WM_CHAR;
    typed.m_KeyCode = 'x';
    back.m_KeyCode = 8;
    // Typing x and backspace (code 8) take turns, so the text swings between 22 and 23 characters.
    // Typing alone would make each keystroke dearer than the last, and the result would depend on
    // the number of iterations.
    bool type = true;
    for (auto _ : state) {
        box.OnKey(type ? &typed : &back);
        type = !type;
    }
    SetEditStyleTable(nullptr);
}
BENCHMARK(BM_EditBoxKeystroke);

// One repeat of a held page area of a 460-pixel bar over 10,000 positions, to the track drawn again: the
// step, the thumb and page areas moved, and the track's bitmaps tiled.
void BM_ScrollBarRepeatStep(benchmark::State& state) {
    testsupport::ProgramPaletteHost host;
    SetDisplayHost(&host);
    NoTimers timers;
    QVCComponentHost* previous = SetComponentHost(&timers);
    {
        // The inner block destroys the bar and the slate while the two hosts are still installed;
        // they are removed only after it.
        QVCOffscreenSlate slate(640, 480);
        ScrollBar bar;
        bar.SetRect(QVCRect(0, 0, 16, 460));
        const std::pair<i16, i16> sizes[ScrollBar::kBitmapCount] = {{16, 16}, {16, 16}, {16, 24}, {16, 8},
                                                                    {16, 16}, {16, 16}, {16, 24}, {16, 8}};
        QVCDibHandle bitmaps[ScrollBar::kBitmapCount];
        for (int i = 0; i < ScrollBar::kBitmapCount; ++i)
            if (sizes[i].first > 0)
                bitmaps[i] = CreateWinGBitmap(slate.GetDC(), GetCurrentPalette(), sizes[i].first, sizes[i].second,
                                              nullptr, nullptr);
        bar.SetBitmaps(bitmaps);
        bar.SetRangeAndPage(0, 10000, 100);
        // Checks one bitmap before timing, since a bar without bitmaps would give a fast and
        // meaningless figure. After SkipWithError the loop below does not run.
        if (!Drawing().IsDibLoaded(&bar.GetBitmap(ScrollBar::kTrackBitmap)))
            state.SkipWithError("no bitmaps");
        i32 step = 100;
        for (auto _ : state) {
            // Turns round at the ends so that each step really moves the thumb: at 10000 a further
            // 100 would give 10100, so the step becomes -100, and at 0 it turns positive again.
            if (bar.GetPosition() + step > 10000 || bar.GetPosition() + step < 0) step = -step;
            bar.ScrollBy(step);
            // Only the track's rectangle is passed to Draw, and it is asked for after the step.
            const QVCRect track = bar.GetPartRect(ScrollBar::kTrack);
            benchmark::DoNotOptimize(bar.Draw(&slate, &track));
        }
    }
    SetComponentHost(previous);
    SetDisplayHost(nullptr);
}
BENCHMARK(BM_ScrollBarRepeatStep);

} // namespace

BENCHMARK_MAIN();
