#include "graphics/font.h"
#include "graphics/glyph_cache_hook.h"
#include "graphics/offscreen_slate.h"
#include "graphics_fixture.h"

#include <cstring>

using namespace graphics_test;

namespace {

class FontTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        plat::SetFixedMetricFonts(true);
    }
    void TearDown() override {
        plat::SetFixedMetricFonts(false);
        GraphicsTest::TearDown();
    }
};

// Each description is new to the table: the size makes it so.
QVCFontDesc Fresh(u32 family) {
    static i32 size = 200;
    return QVCFontDesc(family, ++size, 400, 0);
}

TEST_F(FontTest, SettersClampAndSwitchFamilies) {
    QVCFontDesc d;
    EXPECT_EQ(d.m_Family, QVCFontDesc::kSystem);
    EXPECT_EQ(d.m_Size, 12);
    EXPECT_EQ(d.m_Weight, 400);
    EXPECT_EQ(d.m_Metrics, &GetScreenMetrics());
    d.SetSize(0);
    d.SetWeight(-5);
    d.SetWidth(0);
    EXPECT_EQ(d.m_Size, 12);
    EXPECT_EQ(d.m_Weight, 400);
    EXPECT_EQ(d.m_Width, 0);
    d.SetFace("SYMBOL");
    EXPECT_EQ(d.m_Family, QVCFontDesc::kNamed);
    EXPECT_EQ(d.m_Symbol, 1u);
    d.SetSymbol(0);
    EXPECT_EQ(d.m_Family, QVCFontDesc::kTimesNewRoman);
    EXPECT_STREQ(d.m_Face, "");
    d.SetSymbol(1);
    EXPECT_EQ(d.m_Family, QVCFontDesc::kSymbol);
    d.SetFamily(0);
    EXPECT_EQ(d.m_Family, QVCFontDesc::kSystem);
    EXPECT_EQ(d.m_Symbol, 0u);
    d.SetFace("A face name longer than thirty-one characters");
    EXPECT_EQ(std::strlen(d.m_Face), 31u);
    d.SetKindName("a kind name of more than fifteen");
    EXPECT_EQ(std::strlen(d.m_KindName), 15u);
    d.SetKindName(nullptr);
    EXPECT_STREQ(d.m_KindName, "");

    QVCFontDesc c;
    c.CopyFields(d, QVCFontDesc::kCopyFamily | QVCFontDesc::kCopySize);
    EXPECT_STREQ(c.m_Face, d.m_Face);
    EXPECT_EQ(c.m_Weight, 400);
}

TEST_F(FontTest, EqualsIsOneSided) {
    QVCFontDesc a(QVCFontDesc::kArial, 14, 400, 0), b(QVCFontDesc::kArial, 14, 400, 0);
    EXPECT_TRUE(a.Equals(b));
    b.SetItalic(1);
    EXPECT_FALSE(a.Equals(b));
    QVCFontDesc s1(QVCFontDesc::kSymbol, 14, 400, 0), s2(QVCFontDesc::kTimesNewRoman, 14, 400, 0);
    s2.m_Symbol = 1;
    EXPECT_TRUE(s1.Equals(s2)); // both symbol, families differ
    EXPECT_FALSE(a.Equals(s2));
    QVCFontDesc f1, f2;
    f1.SetFace("Georgia");
    f2.SetFace("georgia");
    EXPECT_FALSE(f1.Equals(f2)); // faces compare with their letter case
    f2.SetFace("Georgia");
    f2.SetKindName("aa_dit");
    EXPECT_FALSE(f1.Equals(f2));
}

TEST_F(FontTest, TableRealisesEachDescriptionOnce) {
    QVCFontTable& table = GetFontTable();
    EXPECT_EQ(table.GetDefaultFont()->GetId(), 0);
    EXPECT_EQ(FindFontById(0), table.GetDefaultFont());
    const QVCFontDesc d = Fresh(QVCFontDesc::kArial);
    const u16 before = table.GetCount();
    QVCFont* f = FindOrCreateFont(d);
    EXPECT_EQ(FindOrCreateFont(d), f);
    EXPECT_EQ(table.GetCount(), before + 1);
    EXPECT_EQ(f->GetId(), before);
    EXPECT_EQ(FindFontById(static_cast<i16>(before)), f);
    EXPECT_EQ(FindFontById(-1), nullptr);
    EXPECT_EQ(FindFontById(static_cast<i16>(table.GetCount())), nullptr);
}

int g_CachesReleased = 0;
void CountRelease(void*) { ++g_CachesReleased; }

TEST_F(FontTest, TheProgramsEndReleasesEveryFont) {
    QVCFont* made = FindOrCreateFont(Fresh(QVCFontDesc::kArial));
    int cache = 0;
    made->SetGlyphCache(&cache);
    GetFontTable().GetDefaultFont()->SetGlyphCache(&cache);
    const QVCGlyphCacheRelease hook = g_GlyphCacheReleaseHook;
    g_GlyphCacheReleaseHook = CountRelease;
    g_CachesReleased = 0;
    DestroyFontTable();
    g_GlyphCacheReleaseHook = hook;
    EXPECT_EQ(g_CachesReleased, 2);
    // A use after that finds a new table with its default font.
    EXPECT_EQ(GetFontTable().GetCount(), 1u);
    EXPECT_NE(GetFontTable().GetDefaultFont(), nullptr);
}

QVCFont* ScreenKind(const QVCFontDesc& d) {
    return new QVCGdiFont(d, 7);
}
QVCFont* NoFont(const QVCFontDesc&) {
    return nullptr;
}

TEST_F(FontTest, KindsChooseTheirCreator) {
    RegisterFontKind("kind_screen_only_long_name", ScreenKind, nullptr);
    RegisterFontKind("kind_null", NoFont, NoFont);
    QVCFontDesc d = Fresh(QVCFontDesc::kArial);
    d.SetKindName("kind_screen_only_long_name"); // cut to 15 like the registered name
    EXPECT_EQ(FindOrCreateFont(d)->GetKindData(), 7u);
    d.SetMetrics(&GetPrintMetrics());
    EXPECT_EQ(FindOrCreateFont(d)->GetKindData(), 0u); // no print creator: a plain font
    QVCFontDesc n = Fresh(QVCFontDesc::kArial);
    n.SetKindName("kind_null");
    EXPECT_NE(FindOrCreateFont(n), nullptr);
    n.SetKindName("unregistered");
    EXPECT_EQ(FindOrCreateFont(n)->GetKindData(), 0u);
}

TEST_F(FontTest, ScreenMetricsFollowTheDisplayResolution) {
    QVCDeviceMetrics& screen = GetScreenMetrics();
    EXPECT_EQ(screen.GetPointsPerPixelX(), 49336); // 96 pixels to the inch
    EXPECT_EQ(screen.GetPointsPerPixelY(), 49336);
    EXPECT_EQ(static_cast<i32>(72.27 * 65536 / 120), 39469);

    // A printer of 600 pixels to the inch: System 12 on the screen is 75 printer pixels.
    QVCOffscreenSlate canvas(8, 8);
    SetPrintMetrics(&canvas, static_cast<i32>(72.27 * 65536 / 600), static_cast<i32>(72.27 * 65536 / 600), 1);
    QVCFontDesc d;
    d.SetDefaultFor(&GetPrintMetrics());
    EXPECT_EQ(d.m_Size, 75);
    EXPECT_EQ(d.m_Metrics, &GetPrintMetrics());
    EXPECT_EQ(GetPrintMetrics().GetColourFlag(), 1);
    SetPrintMetrics(nullptr, 0, 0, 0);
}

TEST_F(FontTest, FixedMetricFontMeasuresFromItsEm) {
    QVCFont* f = FindOrCreateFont(Fresh(QVCFontDesc::kTimesNewRoman));
    const i32 em = f->GetDesc().m_Size;
    const i32* m = f->GetMetrics();
    EXPECT_EQ(m[0], em - em / 5);
    EXPECT_EQ(m[1], em / 5);
    EXPECT_EQ(m[2], em / 8);
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(m[4], (em + 1) / 2);
    EXPECT_EQ(f->GetMetrics(), m); // cached

    QVCOffscreenSlate slate(200, 60);
    slate.GetDrawState()->SetFont(f);
    EXPECT_EQ(slate.GetTextWidth("Hello", -1), 5 * ((em + 1) / 2));
    i32 w = 0, h = 0, dp = 0;
    EXPECT_EQ(slate.GetGlyphMetrics('g', &w, &h, &dp), 1);
    EXPECT_EQ(w, (em + 1) / 2 - 1);
    EXPECT_EQ(h, em / 2);
    EXPECT_EQ(dp, em / 5);
    EXPECT_EQ(slate.GetGlyphMetrics(' ', &w, &h, &dp), 1);
    EXPECT_EQ(w, (em + 1) / 2); // no ink: the advance
    EXPECT_EQ(h, 0);
}

TEST_F(FontTest, WidthScalesTheFont) {
    QVCFontDesc d = Fresh(QVCFontDesc::kArial);
    const i32 normal = (d.m_Size + 1) / 2;
    d.SetWidth(1000);
    QVCOffscreenSlate slate(200, 60);
    slate.GetDrawState()->SetFont(FindOrCreateFont(d));
    EXPECT_EQ(slate.GetTextWidth("ab", 2), 2 * normal);
    d.SetWidth(500);
    slate.GetDrawState()->SetFont(FindOrCreateFont(d));
    EXPECT_EQ(slate.GetTextWidth("ab", 2), 2 * static_cast<i32>(normal * 0.5 + 0.5));
}

TEST_F(FontTest, ScaledSlatesRealiseScaledFonts) {
    QVCFontDesc d(QVCFontDesc::kArial, 20, 400, 0);
    QVCOffscreenSlate slate(100, 100);
    slate.SetMapping(QVCRect(0, 0, 100, 100), QVCRect(0, 0, 50, 50)); // 2 device pixels a unit
    slate.GetDrawState()->SetFont(FindOrCreateFont(d));
    QVCFont* scaled = slate.GetFont();
    EXPECT_EQ(scaled->GetDesc().m_Size, 40);
    EXPECT_EQ(slate.GetTextWidth("abc", 3), 3 * 10); // 3 x 20 device pixels, halved
    i32 m[5];
    slate.GetFontMetrics(m);
    EXPECT_EQ(m[0], 32 / 2);
}

TEST_F(FontTest, TextDrawsOnTheBaselineInTheTextColour) {
    QVCOffscreenSlate slate(100, 40);
    Pixels px(slate);
    px.Fill(0);
    QVCFont* f = FindOrCreateFont(QVCFontDesc(QVCFontDesc::kArial, 10, 400, 0));
    QVCDrawState* s = slate.GetDrawState();
    s->SetFont(f);
    s->SetTextColour(Colour(40));
    s->SetBackColour(Colour(50));
    s->SetTransparentText(1);
    slate.DrawText(10, 20, "Ag", 2);
    // 'A' from the baseline up to the ascent 8, 4 wide; 'g' 5 up and 2 down.
    EXPECT_EQ(px.Bounds(40), QVCRect(10, 12, 19, 22));
    EXPECT_EQ(px.Count(40), 4 * 8 + 4 * 7);
    EXPECT_EQ(px.Count(50), 0);

    px.Fill(0);
    s->SetTransparentText(0);
    const QVCRect box(0, 0, 100, 40);
    slate.DrawTextInRect(&box, "Ag", 2, 1, 1);
    // Opaque: the cell of both characters, 10 wide and 11 high, in the back colour where not inked.
    const QVCRect cell = px.Bounds(50);
    EXPECT_EQ(cell.Width(), 10);
    EXPECT_EQ(cell.Height(), 11);
    EXPECT_EQ(cell.left, (100 - 10) / 2);
}

// What a logical font is realised as: its metrics, the advance of "W" and the size of W's mask.
struct Realised {
    plat::TextMetric m_Metrics;
    plat::Size m_Extent;
    u32 m_MaskSize = 0;
};
Realised Realise(const plat::LogFont& logical) {
    QVCOffscreenSlate slate(8, 8);
    const plat::FontHandle font = plat::CreateFontIndirect(&logical);
    plat::SelectObject(slate.GetDC(), font);
    Realised r;
    plat::GetTextMetrics(slate.GetDC(), &r.m_Metrics);
    plat::GetTextExtentPoint32(slate.GetDC(), "W", 1, &r.m_Extent);
    plat::GlyphMetrics gm;
    r.m_MaskSize = plat::GetGlyphOutline(slate.GetDC(), 'W', plat::GGO_BITMAP, &gm, 0, nullptr, nullptr);
    plat::SelectObject(slate.GetDC(), plat::GetStockSystemFont());
    plat::DeleteObject(font);
    return r;
}
plat::LogFont Logical(i32 height, i32 width) {
    plat::LogFont f;
    f.lfHeight = height;
    f.lfWidth = width;
    std::strcpy(f.lfFaceName, "Arial");
    return f;
}

class FontLimitTest : public GraphicsTest {};

// A font that asks for more than the largest em or cell width is realised at the largest, on the
// fixed-metric face and on a host face alike.
TEST_F(FontLimitTest, HugeFontsAreRealisedAtTheLargestSize) {
    const i32 most = plat::kMaxFontEm;
    const struct {
        i32 height, width;           // asked for
        i32 limitHeight, limitWidth; // realised as
    } cases[] = {
        {-100000, 0, -most, 0},
        {-2147483647 - 1, 0, -most, 0},
        {4352 * 96 / 72, 0, -most, 0}, // a cell height: its em passes the largest
        {-20, 1000000, -20, most},
        {-100000, 100000, -most, most},
    };
    for (bool fixed : {true, false}) {
        plat::SetFixedMetricFonts(fixed);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << fixed << " " << c.height << " x " << c.width);
            const Realised huge = Realise(Logical(c.height, c.width));
            const Realised limit = Realise(Logical(c.limitHeight, c.limitWidth));
            EXPECT_EQ(huge.m_Metrics.tmHeight, limit.m_Metrics.tmHeight);
            EXPECT_EQ(huge.m_Metrics.tmAveCharWidth, limit.m_Metrics.tmAveCharWidth);
            EXPECT_EQ(huge.m_Extent.cx, limit.m_Extent.cx);
            EXPECT_EQ(huge.m_MaskSize, limit.m_MaskSize);
            if (c.limitHeight == -most) {
                EXPECT_EQ(huge.m_Metrics.tmHeight - huge.m_Metrics.tmInternalLeading, most);
            }
            EXPECT_LE(huge.m_Extent.cx, 2 * most);
        }
    }
    plat::SetFixedMetricFonts(false);
}

int g_Released = 0;
void Release(void* cache) {
    ++g_Released;
    delete static_cast<int*>(cache);
}

TEST_F(FontTest, DestructorReleasesTheGlyphCache) {
    g_GlyphCacheReleaseHook = Release;
    {
        QVCGdiFont font(QVCFontDesc(QVCFontDesc::kArial, 9, 400, 0));
        font.SetGlyphCache(new int(1));
    }
    { QVCGdiFont font(QVCFontDesc(QVCFontDesc::kArial, 9, 400, 0)); }
    static int encoding = 0; // encodings are shared by every font: never released with one
    {
        QVCGdiFont font(QVCFontDesc(QVCFontDesc::kArial, 9, 400, 0));
        EXPECT_EQ(font.GetEncoding(), nullptr);
        font.SetEncoding(&encoding);
    }
    EXPECT_EQ(g_Released, 1);
    g_GlyphCacheReleaseHook = nullptr;
}

// Real faces: found through fontconfig and drawn with FreeType.
class HostFontTest : public GraphicsTest {};

TEST_F(HostFontTest, FacesMapToMetricCompatibleFaces) {
    QVCOffscreenSlate slate(8, 8);
    const struct {
        u32 family;
        const char* face;
    } cases[] = {{QVCFontDesc::kTimesNewRoman, "Liberation Serif"},
                 {QVCFontDesc::kArial, "Liberation Sans"},
                 {QVCFontDesc::kSymbol, "Standard Symbols PS"},
                 {QVCFontDesc::kSystem, "Liberation Mono"}};
    for (const auto& c : cases) {
        QVCGdiFont font(QVCFontDesc(c.family, 16, 400, 0));
        plat::SelectObject(slate.GetDC(), font.GetHandle());
        char name[64] = {};
        plat::GetTextFace(slate.GetDC(), sizeof name, name);
        plat::SelectObject(slate.GetDC(), plat::GetStockSystemFont());
        EXPECT_STREQ(name, c.face) << c.family;
    }
}

TEST_F(HostFontTest, ArialMeasuresLikeArial) {
    // Liberation Sans keeps Arial's advances: at 2048 units to the em "H" is 1479 and "i" 455.
    QVCOffscreenSlate slate(8, 8);
    slate.GetDrawState()->SetFont(FindOrCreateFont(QVCFontDesc(QVCFontDesc::kArial, 2048 / 16, 400, 0)));
    EXPECT_NEAR(slate.GetTextWidth("H", 1), 1479 / 16, 1);
    EXPECT_NEAR(slate.GetTextWidth("i", 1), 455 / 16, 1);
    i32 m[5];
    slate.GetFontMetrics(m);
    // Arial's ascent 1854 and descent 434 units; internal leading is what passes the em.
    EXPECT_NEAR(m[0] + m[2], 1854 / 16, 1);
    EXPECT_NEAR(m[1], 434 / 16, 1);
    EXPECT_NEAR(m[0] + m[1] + m[2], 128 + m[2], 0);
}

TEST_F(HostFontTest, SymbolFontDrawsSymbolCodes) {
    QVCOffscreenSlate slate(8, 8);
    QVCFontDesc d(QVCFontDesc::kSymbol, 32, 400, 0);
    slate.GetDrawState()->SetFont(FindOrCreateFont(d));
    i32 w = 0, h = 0, dp = 0;
    ASSERT_EQ(slate.GetGlyphMetrics('a', &w, &h, &dp), 1); // alpha in the symbol encoding
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
}

} // namespace
