#include "graphics/display_host.h"
#include "graphics/font.h"
#include "graphics/offscreen_slate.h"
#include "headless_desktop.h"
#include "print_folder.h"
#include "program_palette_host.h"
#include "sgml_writer.h"
#include "text/antialias_font.h"
#include "text/char_glyph.h"
#include "text/char_string.h"
#include "text/markup.h"
#include "text/paragraph.h"
#include "text/sgml_builder.h"
#include "text/style_sheet.h"
#include "text/text.h"
#include "text/text_builder.h"
#include "text/text_editor.h"
#include "text/text_printer.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <pango/pangoft2.h>
#include <filesystem>
#include <malloc.h>
#include <memory>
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

// About 50 KB of markup: the same words with font, colour and paragraph commands, a rule, a nested text
// and a hotspot in every paragraph.
const std::string& Markup() {
    static const std::string text = [] {
        static const char* const kCommands[] = {"\\[b\\]", "\\[b\\|0\\]", "\\[i\\]", "\\[i\\|0\\]",
                                                "\\[tc\\|255,0,0\\]", "\\[tc\\|0\\]", "\\[h\\|18\\]", "\\[h\\|16\\]",
                                                "\\{\\[f\\|2\\]", "\\}", "\\[k\\|2\\]", "\\[-\\]"};
        std::string s = "\\[f\\|1\\]\\[h\\|16\\]";
        u32 seed = 777;
        std::size_t word = 0;
        const std::string& words = Words();
        while (s.size() < 50000) {
            const std::size_t end = words.find_first_of(" \n", word);
            if (end == std::string::npos) {
                word = 0;
                continue;
            }
            s.append(words, word, end - word);
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 4 == 0) s += kCommands[(seed >> 8) % 12];
            if (words[end] == '\n' || (seed >> 12) % 97 == 0)
                s += "\\[r\\|40\\|1\\|0\\] \\[text\\|inner \\[i\\]words\\] \\[hotspot\\|a link\\|page 2\\]\n\\[j\\|f\\]";
            else
                s += ' ';
            word = end + 1;
        }
        return s;
    }();
    return text;
}

void BM_MarkupLayout(benchmark::State& state) {
    BenchHost host;
    for (auto _ : state) {
        QVCText text(Markup().c_str(), QVCText::kMarkup, new QVCColumnFrame(kColumnWidth, kColumnHeight, 3, kGap), 1);
        benchmark::DoNotOptimize(text.m_ContentHeight);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Markup().size()));
}
BENCHMARK(BM_MarkupLayout)->Unit(benchmark::kMillisecond);

void BM_MarkupWriteRtf(benchmark::State& state) {
    BenchHost host;
    QVCText text(Markup().c_str(), QVCText::kMarkup, new QVCColumnFrame(kColumnWidth, kColumnHeight, 3, kGap), 1);
    std::size_t bytes = 0;
    for (auto _ : state) {
        QVCCharString out;
        text.Write(out, 3, 0);
        bytes = out.m_Length;
        benchmark::DoNotOptimize(out.m_Text);
    }
    state.counters["rtf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MarkupWriteRtf)->Unit(benchmark::kMillisecond);

void BM_MarkupWriteMarkup(benchmark::State& state) {
    BenchHost host;
    QVCText text(Markup().c_str(), QVCText::kMarkup, new QVCColumnFrame(kColumnWidth, kColumnHeight, 3, kGap), 1);
    for (auto _ : state) {
        QVCCharString out;
        text.Write(out, 2, 0x2);
        benchmark::DoNotOptimize(out.m_Text);
    }
}
BENCHMARK(BM_MarkupWriteMarkup)->Unit(benchmark::kMillisecond);

// A 20 KB story of headings, styled paragraphs, entities, quotations, formulas and tables, read as SGML
// with its style sheet into three columns.
void BM_SgmlStoryLayout(benchmark::State& state) {
    BenchHost host;
    const std::string story = testsupport::SgmlStory(20000);
    QVCStyleSheet sheet;
    const std::string sheetText = testsupport::StoryStyleSheet();
    QVCStringStyleSource source(&sheet, sheetText.c_str());
    if (!source.Parse()) {
        state.SkipWithError(source.GetMessage());
        return;
    }
    QVCStyleSheet* previous = SetStyleSheetForStyleCommand(&sheet);
    i32 paragraphs = 0;
    for (auto _ : state) {
        QVCText text(new QVCColumnFrame(kColumnWidth, kColumnHeight, 3, kGap), true);
        {
            QVCSgmlBuilder builder(&text);
            builder.Parse(story.c_str());
        }
        paragraphs = text.GetParagraphCount();
        benchmark::DoNotOptimize(text.m_ContentHeight);
    }
    SetStyleSheetForStyleCommand(previous);
    state.counters["paragraphs"] = paragraphs;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * story.size()));
}
BENCHMARK(BM_SgmlStoryLayout)->Unit(benchmark::kMillisecond);

// Compiling the stories' style sheet.
void BM_StyleSheetCompile(benchmark::State& state) {
    const std::string text = testsupport::StoryStyleSheet();
    for (auto _ : state) {
        QVCStyleSheet sheet;
        QVCStringStyleSource source(&sheet, text.c_str());
        benchmark::DoNotOptimize(source.Parse());
    }
}
BENCHMARK(BM_StyleSheetCompile)->Unit(benchmark::kMicrosecond);

// Reading one markup command of 20,000 fields.
void BM_MarkupOfManyFields(benchmark::State& state) {
    std::string markup = "\\[hsp\\|7";
    for (int i = 0; i < 20000; ++i)
        markup += "\\|";
    markup += "\\]x";
    for (auto _ : state) {
        QVCMarkupArgList fields;
        benchmark::DoNotOptimize(fields.Split(markup.c_str() + 2, false));
    }
}
BENCHMARK(BM_MarkupOfManyFields)->Unit(benchmark::kMillisecond);

// Reading the attributes of one SGML tag of 20,000 of them.
void BM_SgmlTagOfManyAttributes(benchmark::State& state) {
    std::string attributes;
    for (int i = 0; i < 20000; ++i)
        attributes += " a=" + std::to_string(i);
    for (auto _ : state) {
        QVCSgmlAttributeList list;
        ParseSgmlAttributes(attributes.c_str(), list);
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(BM_SgmlTagOfManyAttributes)->Unit(benchmark::kMillisecond);

// Compiling a sheet of 3,000 styles, each made from the one before.
void BM_StyleSheetOfManyStyles(benchmark::State& state) {
    std::string text = "style s0 { weight 700 }";
    for (int i = 1; i < 3000; ++i)
        text += " style S" + std::to_string(i) + ", s" + std::to_string(i - 1) + " { }";
    for (auto _ : state) {
        QVCStyleSheet sheet;
        QVCStringStyleSource source(&sheet, text.c_str());
        benchmark::DoNotOptimize(source.Parse());
    }
}
BENCHMARK(BM_StyleSheetOfManyStyles)->Unit(benchmark::kMillisecond);

// A table of 30 rows of 30 cells, ruled, with a cell spanning the row in every tenth row.
const std::string& Table30() {
    static const std::string text = [] {
        std::string s = "\\[f\\|1\\]\\[h\\|16\\]\\[table\\|";
        for (int row = 0; row < 30; ++row) {
            s += "\\[";
            if (row % 10 == 9) {
                s += "\\[a cell across the whole row\\|s30\\]";
            } else {
                for (int cell = 0; cell < 30; ++cell)
                    s += "\\[" + std::to_string(row * 30 + cell) + (cell % 7 == 0 ? " words\\|jl" : "") + "\\]";
            }
            s += row == 0 ? "\\|b2\\]" : "\\]";
        }
        s += "\\|0\\|1\\]";
        return s;
    }();
    return text;
}

void BM_TableLayout30x30(benchmark::State& state) {
    BenchHost host;
    for (auto _ : state) {
        QVCText text(Table30().c_str(), QVCText::kMarkup, new QVCColumnFrame(4000, kColumnHeight, 1, kGap), 1);
        benchmark::DoNotOptimize(text.m_ContentHeight);
    }
}
BENCHMARK(BM_TableLayout30x30)->Unit(benchmark::kMillisecond);
// Editing and searching a text of 100,000 characters in one column, as an editable field holds it.
constexpr i32 kEditWidth = 400;

// Paragraphs of about 3,500 characters, or (oneParagraph) all in one.
void FillLong(QVCText& text, bool oneParagraph = false) {
    std::string s;
    while (s.size() < 100000)
        s += Words();
    s.resize(100000);
    if (oneParagraph) std::replace(s.begin(), s.end(), '\n', ' ');
    QVCPlainTextBuilder builder(&text);
    builder.Style().SetFontFields(QVCFontDesc(QVCFontDesc::kTimesNewRoman, kEm, 400, 0), QVCFontDesc::kCopyAll);
    builder.Parse(s.c_str());
}

// A character typed in the middle and deleted again: each paragraph laid out again from the changed line.
// Arg 1: the whole text one paragraph, typed into near its start.
void BM_EditTypeAndDelete(benchmark::State& state) {
    BenchHost host;
    QVCText text(new QVCColumnFrame(kEditWidth, 0x7fffffff, 1, kGap), true);
    FillLong(text, state.range(0) == 1);
    const i32 middle = text.GetParagraphCount() / 2;
    const QVCTextPos at{middle, 1000};
    QVCFontDesc desc(QVCFontDesc::kTimesNewRoman, kEm, 400, 0);
    QVCFont* font = FindOrCreateFont(desc);
    for (auto _ : state) {
        QVCRect rect;
        QVCGlyphRef glyph(MakeGlyph(nullptr, font, 'x'));
        text.InsertGlyph(rect, at, QVCCharFormat(), glyph, nullptr, nullptr, nullptr);
        text.DeleteInParagraph(rect, middle, 1000, 1001, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(rect);
    }
    i32 characters = 0;
    text.GetCounts(nullptr, nullptr, &characters);
    state.counters["characters"] = characters;
}
BENCHMARK(BM_EditTypeAndDelete)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A word and a line break put in through markup and taken out again: the paragraph rebuilt.
void BM_EditReplace(benchmark::State& state) {
    BenchHost host;
    QVCText text(new QVCColumnFrame(kEditWidth, 0x7fffffff, 1, kGap), true);
    FillLong(text);
    const i32 middle = text.GetParagraphCount() / 2;
    const QVCTextPos at{middle, 1000}, after{middle + 1, 4};
    for (auto _ : state) {
        QVCRect rect;
        text.InsertText(rect, &at, "word\n", nullptr, nullptr, nullptr);
        text.DeleteRange(rect, &at, &after, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(rect);
    }
}
BENCHMARK(BM_EditReplace)->Unit(benchmark::kMicrosecond);

// What an edit would cost if the whole text were laid out again.
void BM_EditRelayoutAll(benchmark::State& state) {
    BenchHost host;
    QVCText text(new QVCColumnFrame(kEditWidth, 0x7fffffff, 1, kGap), true);
    FillLong(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(text.Relayout());
}
BENCHMARK(BM_EditRelayoutAll)->Unit(benchmark::kMicrosecond);

// A pattern that is not there, read through all 100,000 characters; Arg: the options.
void BM_FindString(benchmark::State& state) {
    BenchHost host;
    QVCText text(new QVCColumnFrame(kEditWidth, 0x7fffffff, 1, kGap), true);
    FillLong(text);
    const u16 options = static_cast<u16>(state.range(0));
    for (auto _ : state) {
        QVCTextPos s, e;
        benchmark::DoNotOptimize(text.FindString("harbours", 0, &s, &e, options));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 100000);
}
BENCHMARK(BM_FindString)->Arg(0)->Arg(14)->Unit(benchmark::kMillisecond);

// Every "news" as a whole word highlit and cleared, as the story links are marked.
void BM_HighlightString(benchmark::State& state) {
    BenchHost host;
    QVCText text(new QVCColumnFrame(kEditWidth, 0x7fffffff, 1, kGap), true);
    FillLong(text);
    u16 on = 1;
    for (auto _ : state) {
        QVCRect rect;
        text.HighlightString(rect, "news", 0, 14, on);
        on = !on;
        benchmark::DoNotOptimize(rect);
    }
}
BENCHMARK(BM_HighlightString)->Unit(benchmark::kMillisecond);
// One paragraph of 500 words in a column, drawn smoothed ("aa_dit", "aa_sup") or as the system draws it; the
// characters are rendered on the first draw and kept.
void BM_AntiAliasParagraphDraw(benchmark::State& state) {
    static const char* const kKinds[] = {"", "aa_dit", "aa_sup"};
    static const bool registered = (RegisterAntiAliasFont("aa_dit"), RegisterAntiAliasFont("aa_sup"), true);
    (void)registered;
    BenchHost host;
    const std::string paragraph = Words().substr(0, Words().find('\n'));
    QVCText text(new QVCColumnFrame(400, 0x7fffffff, 1, kGap), true);
    {
        QVCPlainTextBuilder builder(&text);
        QVCFontDesc desc(QVCFontDesc::kTimesNewRoman, kEm, 400, 0);
        desc.SetKindName(kKinds[state.range(0)]);
        builder.Style().SetFontFields(desc, QVCFontDesc::kCopyAll);
        builder.Parse(paragraph.c_str());
    }
    const QVCRect bounds = text.GetBounds();
    QVCOffscreenSlate slate(bounds.right, bounds.bottom);
    text.Draw(&slate, 0, 0);
    for (auto _ : state)
        text.Draw(&slate, 0, 0);
    state.SetLabel(state.range(0) == 0 ? "system" : kKinds[state.range(0)]);
}
BENCHMARK(BM_AntiAliasParagraphDraw)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A full page of text printed at 300 dpi on a letter page: laid out again on the printer, drawn, and written
// to a PDF document.
void BM_PrintPage300Dpi(benchmark::State& state) {
    BenchHost host;
    testsupport::HeadlessDesktop desktop;
    testsupport::PrintFolder folder(300, 2550, 3300);
    // 250 words: one page at 16 big points.
    std::string words = Words();
    std::size_t end = 0;
    for (int w = 0; w < 250; ++w)
        end = words.find(' ', end + 1);
    words.resize(end);
    QVCText story(new QVCColumnFrame(kColumnWidth * 3, 0x7fffffff, 1, kGap), true);
    {
        QVCPlainTextBuilder builder(&story);
        builder.Style().SetFontFields(QVCFontDesc(QVCFontDesc::kTimesNewRoman, kEm, 400, 0), QVCFontDesc::kCopyAll);
        builder.Parse(words.c_str());
    }
    u16 pages = 0;
    for (auto _ : state) {
        {
            QVCTextPrinter printer("bench", 0);
            printer.Print(&story);
        }
        pages = static_cast<u16>(GetPrintPageNumber() - 1);
        state.PauseTiming();
        std::filesystem::remove_all(folder.Path());
        std::filesystem::create_directory(folder.Path());
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintPage300Dpi)->Unit(benchmark::kMillisecond);

// A keystroke in an editor field of 100,000 characters, to its pixels in the view: a character typed in the
// middle and taken back with Backspace, each with the editor's update (damage drawn, caret moved).
void BM_EditorKeystroke(benchmark::State& state) {
    BenchHost host;
    QVCTextEditor editor(kEditWidth, 300, kEm);
    QVCEditText& field = editor.GetField();
    field.Clear();
    FillLong(field);
    QVCOffscreenSlate slate(kEditWidth, 300);
    field.ScrollTo(nullptr, 0, 0, field.m_ContentHeight / 2, 0, 1);
    QVCTextEventResult r;
    QVCTextEvent click;
    click.m_X = 100, click.m_Y = 150, click.m_Slate = &slate;
    editor.OnMouseDown(r, click);
    QVCTextEvent type, back;
    type.m_Code = QVCTextEditor::kCharacter, type.m_Char = 'x', type.m_Slate = &slate;
    back.m_Code = QVCTextEditor::kBackspace, back.m_Slate = &slate;
    for (auto _ : state) {
        editor.OnKey(r, type);
        editor.OnKey(r, back);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2);
    i32 characters = 0;
    field.GetCounts(nullptr, nullptr, &characters);
    state.counters["characters"] = characters;
}
BENCHMARK(BM_EditorKeystroke)->Unit(benchmark::kMicrosecond);

// A formula nested to the depth of the argument, fractions and radicals taking turns, each level holding the
// one below as its numerator or radicand, written as plain text, 16-bit text and RTF (a page with a formula
// copied to the clipboard). Each level is read on its own and handed to the next through the shared glyphs,
// so that the depth is not bounded by the depth to which texts read texts.
void BM_MathFormulaWrite(benchmark::State& state) {
    BenchHost host;
    const i32 depth = static_cast<i32>(state.range(0));
    std::unique_ptr<QVCText> text(new QVCText("x", QVCText::kMarkup, 100000, 100000, 1, 16));
    for (i32 level = 0; level < depth; ++level) {
        const i16 slot = RegisterSharedGlyph(text->GetParagraph(0)->m_Glyphs[0]);
        const std::string part = "\\[glyph\\|" + std::to_string(slot) + "\\]";
        const std::string markup = level % 2 ? "\\[root\\|" + part + "\\|3\\]" : "\\[over\\|" + part + "\\|2\\]";
        text.reset(new QVCText(markup.c_str(), QVCText::kMarkup, 100000, 100000, 1, 16));
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (u32 format : {0u, 1u, 3u}) {
            QVCCharString out;
            text->Write(out, format, format == 0 ? 0x1C0 : 0);
            bytes += out.m_Length;
            benchmark::DoNotOptimize(out.m_Text);
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetComplexityN(depth);
}
BENCHMARK(BM_MathFormulaWrite)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Complexity()->Unit(benchmark::kMicrosecond);

// Plain text of one word of n characters in a column one pixel wide (a character a line) and in one a few
// characters wide.
void BM_LongWordInANarrowColumn(benchmark::State& state) {
    BenchHost host;
    const std::string word(static_cast<std::size_t>(state.range(0)), 'x');
    const i32 width = static_cast<i32>(state.range(1));
    i32 lines = 0;
    for (auto _ : state) {
        QVCText text(word.c_str(), 0, width, 0, 1, kGap);
        text.GetCounts(nullptr, &lines, nullptr);
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_LongWordInANarrowColumn)
    ->Args({2500, 1})
    ->Args({5000, 1})
    ->Args({10000, 1})
    ->Args({10000, 40})
    ->Unit(benchmark::kMillisecond);


// Markup that asks for n distinct weights at 12 points, one character each, laid out and drawn. Each
// round starts from a new font table, as a run of the title does; the bytes a font keeps are counted over
// one more round.
void BM_ManyDistinctFonts(benchmark::State& state) {
    BenchHost host;
    const int n = static_cast<int>(state.range(0));
    std::string markup = "\\[h\\|12\\]";
    for (int i = 0; i < n; ++i)
        markup += "\\[w\\|" + std::to_string(100 + i) + "\\]" + static_cast<char>('a' + i % 26);
    const auto round = [&markup] {
        QVCText text(markup.c_str(), QVCText::kMarkup, 400, 1 << 20, 1, kGap);
        QVCOffscreenSlate slate(400, 300);
        text.Draw(&slate, 0, 0);
    };
    for (auto _ : state) {
        round();
        state.PauseTiming();
        DestroyFontTable();
        state.ResumeTiming();
    }
    const std::size_t before = mallinfo2().uordblks;
    round();
    const std::size_t after = mallinfo2().uordblks;
    DestroyFontTable();
    state.counters["bytes_per_font"] = after > before ? static_cast<double>(after - before) / n : 0;
    state.counters["time_per_font"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_ManyDistinctFonts)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
