#include "graphics/display_host.h"
#include "graphics/font.h"
#include "graphics/offscreen_slate.h"
#include "program_palette_host.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "text/text_builder.h"

#include <benchmark/benchmark.h>
#include <pango/pangoft2.h>
#include <string>

// Laying out, drawing and hit-testing 5,000 words in three columns of a real face, against Pango laying out
// the same words at the same width with the same face and size.
namespace {

constexpr i32 kColumnWidth = 190, kColumnHeight = 10000, kGap = 16, kEm = 16;

class BenchHost : public testsupport::ProgramPaletteHost {
public:
    BenchHost() { SetDisplayHost(this); }
    ~BenchHost() override { SetDisplayHost(nullptr); }
};

// 5,000 words in ten paragraphs, the same every run.
const std::string& Words() {
    static const std::string text = [] {
        static const char* const kVocabulary[] = {
            "the",     "news",   "of",        "a",       "century", "printed", "in",      "columns", "and",
            "pictures", "from",  "every",     "corner",  "world",   "history", "was",     "made",    "by",
            "people",  "who",    "remembered", "nothing", "but",    "their",   "names",   "on",      "pages",
            "yesterday", "morning", "edition", "reported", "parliament", "elections", "weather", "harbour"};
        std::string s;
        u32 seed = 12345;
        for (int w = 0; w < 5000; ++w) {
            seed = seed * 1103515245u + 12345u;
            s += kVocabulary[(seed >> 16) % (sizeof kVocabulary / sizeof kVocabulary[0])];
            s += (w + 1) % 500 == 0 ? "\n" : " ";
        }
        return s;
    }();
    return text;
}

void Fill(QVCText& text) {
    QVCPlainTextBuilder builder(&text);
    builder.Style().SetFontFields(QVCFontDesc(QVCFontDesc::kTimesNewRoman, kEm, 400, 0), QVCFontDesc::kCopyAll);
    builder.Parse(Words().c_str());
}

void BM_TextLayout(benchmark::State& state) {
    BenchHost host;
    for (auto _ : state) {
        QVCText text(new QVCColumnFrame(kColumnWidth, kColumnHeight, 3, kGap), true);
        Fill(text);
        benchmark::DoNotOptimize(text.m_ContentHeight);
    }
    QVCText text(new QVCColumnFrame(kColumnWidth, kColumnHeight, 3, kGap), true);
    Fill(text);
    i32 lines = 0;
    text.GetCounts(nullptr, &lines, nullptr);
    state.counters["lines"] = lines;
    state.counters["fits"] = text.m_Status;
}
BENCHMARK(BM_TextLayout)->Unit(benchmark::kMillisecond);

// Laying the paragraphs out again in the same frame (the chunk widths are known).
void BM_TextRelayout(benchmark::State& state) {
    BenchHost host;
    QVCText text(new QVCColumnFrame(kColumnWidth, kColumnHeight, 3, kGap), true);
    Fill(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(text.Relayout());
}
BENCHMARK(BM_TextRelayout)->Unit(benchmark::kMillisecond);

void BM_PangoLayout(benchmark::State& state) {
    PangoFontMap* map = pango_ft2_font_map_new();
    pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(map), 96, 96);
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* face = pango_font_description_from_string("Liberation Serif");
    pango_font_description_set_absolute_size(face, kEm * PANGO_SCALE);
    i32 lines = 0;
    for (auto _ : state) {
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, face);
        pango_layout_set_width(layout, kColumnWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_text(layout, Words().c_str(), static_cast<int>(Words().size()));
        lines = pango_layout_get_line_count(layout);
        benchmark::DoNotOptimize(lines);
        g_object_unref(layout);
    }
    state.counters["lines"] = lines;
    pango_font_description_free(face);
    g_object_unref(context);
    g_object_unref(map);
}
BENCHMARK(BM_PangoLayout)->Unit(benchmark::kMillisecond);

void BM_TextDraw(benchmark::State& state) {
    BenchHost host;
    QVCText text(new QVCColumnFrame(kColumnWidth, kColumnHeight, 3, kGap), true);
    Fill(text);
    const QVCRect bounds = text.GetBounds();
    QVCOffscreenSlate slate(bounds.right, bounds.bottom);
    for (auto _ : state)
        text.Draw(&slate, 0, 0);
}
BENCHMARK(BM_TextDraw)->Unit(benchmark::kMillisecond);

void BM_TextHitTest(benchmark::State& state) {
    BenchHost host;
    QVCText text(new QVCColumnFrame(kColumnWidth, kColumnHeight, 3, kGap), true);
    Fill(text);
    const QVCRect bounds = text.GetBounds();
    u32 seed = 7;
    QVCTextPos pos;
    for (auto _ : state) {
        seed = seed * 1103515245u + 12345u;
        const i32 x = static_cast<i32>((seed >> 8) % static_cast<u32>(bounds.right));
        const i32 y = static_cast<i32>((seed >> 4) % static_cast<u32>(bounds.bottom));
        i32 ox, oy;
        benchmark::DoNotOptimize(text.HitTest(&pos, x, y, &ox, &oy, 1, 0));
    }
}
BENCHMARK(BM_TextHitTest)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
