// The glyph masks that fonts keep: within one bound for every font together, with the same measures and
// ink for glyphs made while the cache is full.
#include "allocation_probe.h"
#include "platform/font/face.h"
#include "platform/font/font.h"
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class GlyphCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetFixedMetricFonts(true);
        m_Dc = plat::CreateCompatibleDC(plat::GetDC(plat::kNoWindow));
        ASSERT_NE(m_Dc, plat::DcHandle{});
        for (int c = 0x21; c <= 0xFF; ++c)
            m_Text += static_cast<char>(c);
    }
    void TearDown() override {
        plat::DeleteDC(m_Dc);
        plat::SetFixedMetricFonts(false);
    }

    // A font of em pixels to the em, each glyph some em * em * 4 / 5 bytes of mask, with every glyph
    // measured once.
    plat::FontHandle MeasuredFont(plat::Size* extent, int em = 200) {
        plat::LogFont f;
        f.lfHeight = -em;
        f.lfWidth = em;
        const plat::FontHandle font = plat::CreateFontIndirect(&f);
        const plat::FontHandle before = plat::SelectObject(m_Dc, font);
        plat::GetTextExtentPoint32(m_Dc, m_Text.data(), static_cast<int>(m_Text.size()), extent);
        plat::SelectObject(m_Dc, before);
        return font;
    }

    plat::DcHandle m_Dc{};
    std::string m_Text;
};

TEST_F(GlyphCacheTest, LargeFontsKeepTheirGlyphsWithinTheBound) {
    const std::size_t start = plat::font::CachedGlyphBytes();
    std::vector<plat::FontHandle> fonts;
    std::vector<plat::Size> extents(16);
    for (plat::Size& extent : extents)
        fonts.push_back(MeasuredFont(&extent));
    // Sixteen fonts of some 9 MB of glyphs each would keep 140 MB.
    EXPECT_LE(plat::font::CachedGlyphBytes(), plat::font::kGlyphCacheBytes);
    EXPECT_GT(plat::font::CachedGlyphBytes(), start);
    // The fonts made once the cache was full measure as the first did.
    for (const plat::Size& extent : extents) {
        EXPECT_EQ(extent.cx, extents[0].cx);
        EXPECT_EQ(extent.cy, extents[0].cy);
    }
    for (plat::FontHandle font : fonts)
        EXPECT_TRUE(plat::DeleteObject(font));
    EXPECT_EQ(plat::font::CachedGlyphBytes(), start);
}

TEST_F(GlyphCacheTest, GlyphsMadeWhileTheCacheIsFullHaveTheirInk) {
    std::vector<plat::FontHandle> fonts;
    plat::Size extent;
    // Fonts of one size share their glyphs: each size adds its own.
    int em = 200;
    while (plat::font::CachedGlyphBytes() + 64 * 1024 < plat::font::kGlyphCacheBytes)
        fonts.push_back(MeasuredFont(&extent, em++));
    fonts.push_back(MeasuredFont(&extent));
    const plat::FontHandle last = fonts.back();
    const plat::FontHandle before = plat::SelectObject(m_Dc, last);
    plat::GlyphMetrics metrics;
    const plat::Mat2 identity;
    const plat::u32 size = plat::GetGlyphOutline(m_Dc, 'W', plat::GGO_BITMAP, &metrics, 0, nullptr, &identity);
    std::vector<plat::u8> bits(size);
    ASSERT_EQ(plat::GetGlyphOutline(m_Dc, 'W', plat::GGO_BITMAP, &metrics, size, bits.data(), &identity), size);
    EXPECT_EQ(metrics.gmBlackBoxX, 199u);
    EXPECT_EQ(metrics.gmBlackBoxY, 160u);
    EXPECT_EQ(bits[0] & 0x80, 0x80);
    plat::SelectObject(m_Dc, before);
    for (plat::FontHandle font : fonts)
        plat::DeleteObject(font);
}

TEST_F(GlyphCacheTest, GlyphsOfTheLargestFontsAreMadeEachTime) {
    const std::size_t start = plat::font::CachedGlyphBytes();
    plat::Size extent;
    // Some 800 KB a capital or a digit at 1000 pixels to the em.
    m_Text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const plat::FontHandle font = MeasuredFont(&extent, 1000);
    EXPECT_EQ(plat::font::CachedGlyphBytes(), start);
    plat::Size again;
    const plat::FontHandle before = plat::SelectObject(m_Dc, font);
    plat::GetTextExtentPoint32(m_Dc, m_Text.data(), static_cast<int>(m_Text.size()), &again);
    plat::SelectObject(m_Dc, before);
    EXPECT_EQ(again.cx, extent.cx);
    EXPECT_EQ(extent.cx, static_cast<plat::i32>(m_Text.size()) * 1000);
    plat::DeleteObject(font);
}

// A font takes the glyphs that a live or deleted font of the same logical font has made, but only from a
// font realised with the same face.
TEST_F(GlyphCacheTest, FontsOfOneLogicalFontShareGlyphsOnlyOfTheSameFace) {
    const auto bitsOf = [this](plat::FontHandle font) {
        const plat::FontHandle before = plat::SelectObject(m_Dc, font);
        plat::GlyphMetrics metrics;
        const plat::Mat2 identity;
        std::vector<plat::u8> bits(
            plat::GetGlyphOutline(m_Dc, 'W', plat::GGO_BITMAP, &metrics, 0, nullptr, &identity));
        plat::GetGlyphOutline(m_Dc, 'W', plat::GGO_BITMAP, &metrics, static_cast<plat::u32>(bits.size()),
                              bits.data(), &identity);
        plat::SelectObject(m_Dc, before);
        bits.push_back(static_cast<plat::u8>(metrics.gmBlackBoxX));
        bits.push_back(static_cast<plat::u8>(metrics.gmBlackBoxY));
        return bits;
    };
    plat::Size extent;
    const plat::FontHandle fixedFirst = MeasuredFont(&extent, 20);
    const plat::FontHandle fixedSecond = MeasuredFont(&extent, 20);
    EXPECT_EQ(bitsOf(fixedSecond), bitsOf(fixedFirst));

    plat::SetFixedMetricFonts(false);
    const plat::FontHandle hostWhileFixedLives = MeasuredFont(&extent, 20);
    const std::vector<plat::u8> shared = bitsOf(hostWhileFixedLives);
    plat::DeleteObject(fixedFirst);
    plat::DeleteObject(fixedSecond);
    plat::DeleteObject(hostWhileFixedLives);
    const plat::FontHandle hostAlone = MeasuredFont(&extent, 20);
    EXPECT_EQ(shared, bitsOf(hostAlone));
    plat::DeleteObject(hostAlone);
}


// Fonts of many sizes of one face share the face and its parsed tables: each costs its measures and the
// glyphs it draws, a few kilobytes, while the fonts live.
TEST(HostFaces, FontsOfManySizesShareTheirFace) {
    if (!testsupport::AllocationProbe::Available()) GTEST_SKIP() << "needs the sanitizer's allocator";
    const plat::DcHandle dc = plat::CreateCompatibleDC(plat::GetDC(plat::kNoWindow));
    std::vector<plat::FontHandle> fonts;
    constexpr int kFonts = 400;
    const auto make = [&](int em, const char* face) {
        plat::LogFont f;
        f.lfHeight = -em / 2;
        f.lfWeight = em % 2 ? plat::FW_BOLD : plat::FW_NORMAL;
        std::snprintf(f.lfFaceName, sizeof f.lfFaceName, "%s", face);
        fonts.push_back(plat::CreateFontIndirect(&f));
        const plat::FontHandle before = plat::SelectObject(dc, fonts.back());
        plat::TextMetric metrics;
        EXPECT_TRUE(plat::GetTextMetrics(dc, &metrics));
        plat::Size extent;
        EXPECT_TRUE(plat::GetTextExtentPoint32(dc, "x", 1, &extent));
        plat::SelectObject(dc, before);
    };
    // What the first fonts set up once (the host's configuration, the faces' files) is not the fonts' own.
    for (int em : {20, 21})
        for (const char* face : {"Times New Roman", "Arial"})
            make(em, face);
    std::size_t glyphBytes = 0;
    const std::size_t held = testsupport::AllocationProbe::HeldAfter([&] {
        const std::size_t glyphsBefore = plat::font::CachedGlyphBytes();
        for (int em = 22; em < 22 + kFonts; ++em)
            for (const char* face : {"Times New Roman", "Arial"})
                make(em, face);
        glyphBytes = plat::font::CachedGlyphBytes() - glyphsBefore;
    });
    EXPECT_LE(held - std::min(held, glyphBytes), 2 * kFonts * 4096);
    for (plat::FontHandle font : fonts)
        EXPECT_TRUE(plat::DeleteObject(font));
    plat::DeleteDC(dc);
}


// A glyph that a font keeps using stays while the cache makes room; one left unused gives way.
TEST(GlyphCacheOrder, GlyphsInUseOutlastTheCacheFilling) {
    plat::font::GlyphCache& cache = plat::font::GlyphCache::Instance();
    const plat::u32 used = cache.Hold("glyph order test: used");
    const plat::u32 filling = cache.Hold("glyph order test: filling");
    const auto glyph = [](std::size_t bytes) {
        plat::font::Glyph g;
        g.mask.assign(bytes, 1);
        return g;
    };
    plat::font::GlyphCache::Kept* kept = cache.Keep(used, 'x', glyph(100));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(cache.Keep(used, 'y', glyph(100)), nullptr);
    // As a font does: the pointer kept while no glyph has gone, else the glyph found again.
    plat::u64 seen = cache.Epoch();
    const auto use = [&] {
        if (seen != cache.Epoch()) {
            kept = cache.Find(used, 'x');
            seen = cache.Epoch();
        }
        ASSERT_NE(kept, nullptr);
        cache.Use(*kept);
    };
    // Twice the bound in large glyphs, the first glyph used between each.
    for (int c = 0; c < 128; ++c) {
        use();
        ASSERT_NE(cache.Keep(filling, static_cast<plat::u8>(c), glyph(plat::font::kLargestCachedGlyph)), nullptr);
    }
    EXPECT_NE(cache.Find(used, 'x'), nullptr);
    EXPECT_EQ(cache.Find(used, 'y'), nullptr);
    EXPECT_EQ(cache.Find(filling, 0), nullptr);
    EXPECT_NE(cache.Find(filling, 127), nullptr);
    EXPECT_LE(cache.Bytes(), plat::font::kGlyphCacheBytes);
    cache.Let(used);
    cache.Let(filling);
}

} // namespace

// The host's font configuration read on a thread of its own as the program starts: the fonts made
// meanwhile wait for it and find the faces they would have found without it, each query matched once. The
// next run answers from the matches kept in the cache, and finds the same faces.
TEST(HostFaceLookup, FontsMadeWhileTheConfigurationIsReadFindTheirFaces) {
    char folder[] = "/tmp/host_face_lookup_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const char* saved = std::getenv("XDG_CACHE_HOME");
    const std::string savedCache = saved ? saved : "";
    setenv("XDG_CACHE_HOME", folder, 1);
    struct Case {
        const char* face;
        int weight;
        bool italic;
        const char* host;
    } const kCases[] = {
        {"Times New Roman", 400, false, "Liberation Serif"}, {"Times New Roman", 700, true, "Liberation Serif"},
        {"Arial", 700, false, "Liberation Sans"},            {"Courier New", 400, false, "Liberation Mono"},
        {"Symbol", 400, false, "Standard Symbols PS"},
    };
    for (const char* run : {"reading the configuration", "from the cache"}) {
        plat::font::ForgetFaceMatches();
        plat::StartFontLookup();
        plat::StartFontLookup();
        for (int em : {12, 31})
            for (const Case& c : kCases) {
                plat::LogFont f;
                f.lfHeight = -em;
                f.lfWeight = c.weight;
                f.lfItalic = c.italic;
                std::snprintf(f.lfFaceName, sizeof f.lfFaceName, "%s", c.face);
                const std::unique_ptr<plat::font::Face> face = plat::font::RealiseFace(f);
                ASSERT_NE(face, nullptr);
                EXPECT_STREQ(face->Name(), c.host) << c.face << " " << c.weight << " at " << em << ", " << run;
                EXPECT_EQ(face->Metrics().tmWeight, c.weight);
            }
    }
    plat::font::ForgetFaceMatches();
    if (savedCache.empty())
        unsetenv("XDG_CACHE_HOME");
    else
        setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
    std::filesystem::remove_all(folder);
}
