/*
 * Draws text with real faces into 8-bit slates and compares the pixels and widths with what the
 * slate itself measures and draws. A display host serves each test for its duration. Texts are
 * built through a builder or from markup, drawn onto a slate filled with one known colour, and
 * read back as rows of palette bytes. The comparisons hold because both sides begin from the same
 * fill, face and origin.
 */
#include "graphics/display_host.h"
#include "graphics/font.h"
#include "graphics/offscreen_slate.h"
#include "program_palette_host.h"
#include "text/char_glyph.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "text/text_builder.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

// Real faces (Liberation Serif for Times New Roman), drawn into 8-bit slates.
namespace {

class FaceTest : public ::testing::Test {
protected:
    // The host goes in before the test body runs, since the body asks for fonts, screen metrics
    // and offscreen slates.
    void SetUp() override { SetDisplayHost(&m_Host); }
    // The host is a member of the fixture, so the global pointer is cleared here, before the
    // fixture and its host are destroyed.
    void TearDown() override { SetDisplayHost(nullptr); }
    testsupport::ProgramPaletteHost m_Host;
};

QVCFont* Serif(i32 em) {
    return FindOrCreateFont(QVCFontDesc(QVCFontDesc::kTimesNewRoman, em, 400, 0));
}

// The style is set before the parse because characters take the format in force when they are
// added. Callers read the layout after the builder has gone out of scope.
void Fill(QVCText& text, const char* words, i32 em) {
    QVCPlainTextBuilder b(&text);
    b.Style().SetFontFields(QVCFontDesc(QVCFontDesc::kTimesNewRoman, em, 400, 0), QVCFontDesc::kCopyAll);
    b.Parse(words);
}

// Copies the pixels out top row first, whichever way the bitmap is stored: in a bottom-up one, y =
// 0 reads row h - 1. The width must be the one the slate was made with, since the row length is
// computed from it.
std::vector<u8> Bytes(QVCOffscreenSlate& s, i32 w, i32 h) {
    const QVCDibHandle dib = s.GetBitmap();
    const u8* bits = static_cast<const u8*>(dib.m_Bits);
    std::vector<u8> out;
    for (i32 y = 0; y < h; ++y) {
        const i32 row = dib.m_TopDown ? y : h - 1 - y;
        // Rows are padded to a multiple of four bytes, so a width of 30 gives rows of 32. The
        // padding is left out, as its content is no part of the picture.
        out.insert(out.end(), bits + static_cast<std::size_t>(row) * ((w + 3) & ~3),
                   bits + static_cast<std::size_t>(row) * ((w + 3) & ~3) + w);
    }
    return out;
}

TEST_F(FaceTest, MeasuresAgreeWithTheFont) {
    QVCFont* f = Serif(15);
    QVCSlate* slate = GetScreenMetrics().GetSlate();
    ASSERT_NE(slate, nullptr);
    const char* sample = "Harbour bridge, opened at noon; WAVY fjords & quays.";
    QVCSavedDrawState saved(slate);
    // The slate measures with its current font, while FontTextWidth is given the font, so both
    // must name the same one.
    slate->GetDrawState()->SetFont(f);
    EXPECT_EQ(FontTextWidth(f, sample, static_cast<u32>(std::strlen(sample))), slate->GetTextWidth(sample, -1));
}

// Each laid-out line shows the same pixels as its characters drawn as one string by the slate at the line's
// place.
TEST_F(FaceTest, LinesDrawAsTheFontDrawsThem) {
    const char* words = "The harbour bridge opened at noon before a crowd that filled both banks of the river. "
                        "Trams will cross from Monday.";
    QVCText text(new QVCColumnFrame(120, 1000, 1, 16), true);
    Fill(text, words, 15);
    ASSERT_EQ(text.m_Status, 1);
    const QVCRect bounds = text.GetBounds();
    // The text is drawn at (4, 3), so the slate needs more than the column's 120 and the text's
    // own height.
    const i32 w = 140, h = bounds.bottom + 10;
    QVCOffscreenSlate laid(w, h), direct(w, h);
    const QVCRect all(0, 0, w, h);
    laid.FillRect(&all, QVCColour(7));
    direct.FillRect(&all, QVCColour(7));
    text.Draw(&laid, 4, 3);
    QVCParagraph* p = text.GetParagraph(0);
    int lines = 0;
    for (QVCTextLine* l = p->m_FirstLine; l; l = l->m_Next, ++lines) {
        // Line ends count characters of the paragraph. They serve as offsets into the words
        // because this text is one paragraph with one element to the character.
        std::string s(words + l->m_First, words + l->m_End);
        direct.GetDrawState()->SetFont(p->m_Format.m_Font);
        direct.GetDrawState()->SetTextColour(QVCColour(0));
        // Colour 0 and transparent drawing are the defaults of a character format, which the
        // laid-out text uses.
        direct.GetDrawState()->SetTransparentText(1);
        direct.DrawText(4 + l->m_X, 3 + l->m_Baseline, s.c_str(), static_cast<i32>(s.size()));
        EXPECT_LE(l->m_Width, 120);
    }
    // Fewer lines would mean that the column did not break the text as intended, and the pixel
    // comparison would prove little.
    EXPECT_GE(lines, 4);
    EXPECT_EQ(Bytes(laid, w, h), Bytes(direct, w, h));
}

} // namespace

#include "text/antialias_font.h"
#include "text/markup.h"

#include <set>

namespace {

// A real face drawn smoothed: the letters' edges take shades between the text and background colours,
// which the system's own drawing of the same face never shows.
TEST_F(FaceTest, SmoothedFontsShadeTheEdges) {
    // The comma expression runs both registrations and yields true; being static, it runs once in
    // the process even if the test is repeated.
    static const bool registered = (RegisterAntiAliasFont("aa_dit"), RegisterAntiAliasFont("aa_sup"), true);
    (void)registered;
    for (const char* kind : {"", "aa_dit", "aa_sup"}) {
        const std::string markup = std::string("\\[ft\\|") + kind + "\\]\\[tc\\|0,0,0\\]\\[bc\\|255,255,255\\]Ayes";
        QVCText text(markup.c_str(), QVCText::kMarkup, 200, 0x7fffffff, 1, 16);
        QVCOffscreenSlate slate(80, 30);
        const QVCRect all(0, 0, 80, 30);
        slate.FillRect(&all, QVCColour(255, 255, 255));
        text.Draw(&slate, 2, 2);
        const std::vector<u8> bytes = Bytes(slate, 80, 30);
        // The bytes are palette indices, so two shades that map to the same entry count once.
        const std::set<u8> shades(bytes.begin(), bytes.end());
        // Two values are the text and background alone; four or more mean at least two shades
        // between them.
        if (*kind == 0)
            EXPECT_EQ(shades.size(), 2u) << "system";
        else
            EXPECT_GE(shades.size(), 4u) << kind;
    }
}


// Characters that only the symbol face holds (the radical sign, Greek letters, arrows) show with real faces:
// they have their size and ink.
TEST_F(FaceTest, SymbolFaceCharactersShow) {
    for (const char* code : {"221A", "03A3", "03B1", "2192", "2260"}) {
        SCOPED_TRACE(code);
        QVCText text(new QVCColumnFrame(100, 100, 1, 16), true);
        {
            QVCMarkupBuilder b(&text);
            b.Style().SetFontFields(QVCFontDesc(QVCFontDesc::kTimesNewRoman, 24, 400, 0), QVCFontDesc::kCopyAll);
            b.Parse((std::string("\\(") + code + "\\)").c_str());
        }
        ASSERT_NE(text.m_First, nullptr);
        ASSERT_EQ(text.m_First->GetGlyphCount(), 1u);
        QVCGlyph* g = text.m_First->m_Glyphs[0].Get();
        ASSERT_NE(g->GetFont(), nullptr);
        EXPECT_EQ(g->GetFont()->GetDesc().m_Symbol, 1);
        EXPECT_GT(g->Width(), 5);
        // Height and depth are added because a character may lie partly below the baseline.
        EXPECT_GT(g->Height() + g->Depth(), 5);
        const i32 w = 40, h = 40;
        QVCOffscreenSlate slate(w, h);
        const QVCRect all(0, 0, w, h);
        slate.FillRect(&all, QVCColour(7));
        // Taken after the fill and before the text, so a difference later can come only from the
        // drawing.
        const std::vector<u8> blank = Bytes(slate, w, h);
        text.Draw(&slate, 4, 4);
        EXPECT_NE(Bytes(slate, w, h), blank);
    }
}

} // namespace
