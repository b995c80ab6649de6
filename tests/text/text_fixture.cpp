/*
 * Gives text tests a repeatable setting: an environment registered during static initialisation
 * switches to fixed-metric fonts and installs a display host before the first test runs, so fonts
 * and drawn pixels can be compared exactly. The canvas reads its white back from a filled pixel,
 * and the set of pixels that differ from it can be compared with one built from boxes.
 */
#include "text_fixture.h"

#include "program_palette_host.h"
#include "platform/font/font.h"
#include "text/paragraph.h"
#include "text/text.h"

namespace text_test {

namespace {

// Switched on before any test realises a font, so that every face is the fixed-metric one.
class FixedMetricEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        plat::SetFixedMetricFonts(true);
        m_Host = new testsupport::ProgramPaletteHost;
        SetDisplayHost(m_Host);
    }
    void TearDown() override {
        // The host is taken out before it is deleted, so no dangling pointer stays installed.
        SetDisplayHost(nullptr);
        delete m_Host;
    }

private:
    testsupport::ProgramPaletteHost* m_Host = nullptr; // made once the platform is up
};

// GoogleTest takes ownership of the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const g_Environment =
    ::testing::AddGlobalTestEnvironment(new FixedMetricEnvironment);

} // namespace

QVCFont* FixedFont(i32 em, u32 family, u32 symbol) {
    QVCFontDesc d(family, em, 400, 0);
    if (symbol) d.SetSymbol(1);
    return FindOrCreateFont(d);
}

std::string Pos(const QVCTextPos& p) {
    return "(" + std::to_string(p.m_Para) + "," + std::to_string(p.m_Char) + ")";
}

std::string Runs(const QVCText& text, i32 paragraph) {
    std::string out;
    for (const QVCFormatRun& r : text.GetParagraph(paragraph)->m_Runs)
        out += std::to_string(r.m_Length) + (r.m_Format.m_Highlight ? "h " : " ");
    return out;
}

} // namespace text_test

#include "graphics/dib.h"

namespace text_test {

Canvas::Canvas(i32 width, i32 height) : m_Slate(width, height), m_Width(width), m_Height(height) {
    const QVCRect all(0, 0, width, height);
    m_Slate.FillRect(&all, QVCColour(7));
    m_White = At(0, 0);
}

u8 Canvas::At(i32 x, i32 y) const {
    const QVCDibHandle dib = m_Slate.GetBitmap();
    // A bottom-up bitmap stores its last line first: with height 4, y 0 is row 3.
    const i32 row = dib.m_TopDown ? y : m_Height - 1 - y;
    // Rows are padded to four bytes, so width 5 gives a stride of 8.
    return static_cast<const u8*>(dib.m_Bits)[static_cast<std::size_t>(row) * ((m_Width + 3) & ~3) + x];
}

std::set<std::pair<i32, i32>> Canvas::Marked() const {
    std::set<std::pair<i32, i32>> out;
    for (i32 y = 0; y < m_Height; ++y)
        for (i32 x = 0; x < m_Width; ++x)
            if (At(x, y) != m_White) out.insert({x, y});
    return out;
}

void AddBox(std::set<std::pair<i32, i32>>& out, i32 left, i32 top, i32 right, i32 bottom) {
    for (i32 y = top; y < bottom; ++y)
        for (i32 x = left; x < right; ++x)
            out.insert({x, y});
}

} // namespace text_test
