/*
 * Tests how font descriptions become fonts and how text is then measured and drawn. A description
 * goes to a font table, which answers the font already kept for an equal one, makes a new one with
 * the next id or, once full, answers the nearest font it keeps. Slates take such a font through
 * their draw state and scale it to their mapping. The shared table, the glyph cache hook, the
 * print metrics and the fixed-metric switch outlive a single test, so tests that change the
 * switch, the hook or the print metrics set them back.
 */
#include "graphics/font.h"
#include "graphics/glyph_cache_hook.h"
#include "graphics/offscreen_slate.h"
#include "graphics_fixture.h"

#include <cstring>
#include <set>
#include <vector>

using namespace graphics_test;

namespace {

class FontTest : public GraphicsTest {
protected:
    // With fixed metrics on, sizes follow from the em by simple arithmetic, and the expected
    // numbers do not depend on the fonts installed on the host.
    void SetUp() override {
        GraphicsTest::SetUp();
        plat::SetFixedMetricFonts(true);
    }
    // The switch is global, so it goes off again before the host font tests, which need real
    // faces.
    void TearDown() override {
        plat::SetFixedMetricFonts(false);
        GraphicsTest::TearDown();
    }
};

// Each description is new to the table: the size makes it so.
QVCFontDesc Fresh(u32 family) {
    // The counter keeps its value between calls and tests, because the table behind
    // FindOrCreateFont is shared too. The first size handed out is 201.
    static i32 size = 200;
    return QVCFontDesc(family, ++size, 400, 0);
}

TEST_F(FontTest, SettersClampAndSwitchFamilies) {
    QVCFontDesc d;
    EXPECT_EQ(d.m_Family, QVCFontDesc::kSystem);
    EXPECT_EQ(d.m_Size, 12);
    EXPECT_EQ(d.m_Weight, 400);
    EXPECT_EQ(d.m_Metrics, &GetScreenMetrics());
    // Zero and negative values are no usable size or weight, and the defaults of 12 and 400 stand.
    // A width of 0 is valid and means normal.
    d.SetSize(0);
    d.SetWeight(-5);
    d.SetWidth(0);
    EXPECT_EQ(d.m_Size, 12);
    EXPECT_EQ(d.m_Weight, 400);
    EXPECT_EQ(d.m_Width, 0);
    // The symbol face is known by its name and sets the symbol flag, though the family becomes
    // kNamed.
    d.SetFace("SYMBOL");
    EXPECT_EQ(d.m_Family, QVCFontDesc::kNamed);
    EXPECT_EQ(d.m_Symbol, 1u);
    // Taking the flag off a symbol face leaves no face to use, so the description falls back to
    // Times New Roman with an empty name. Setting it again picks the symbol family, not the old
    // face.
    d.SetSymbol(0);
    EXPECT_EQ(d.m_Family, QVCFontDesc::kTimesNewRoman);
    EXPECT_STREQ(d.m_Face, "");
    d.SetSymbol(1);
    EXPECT_EQ(d.m_Family, QVCFontDesc::kSymbol);
    d.SetFamily(0);
    EXPECT_EQ(d.m_Family, QVCFontDesc::kSystem);
    EXPECT_EQ(d.m_Symbol, 0u);
    // Names are cut to fit their arrays with the closing zero: 31 characters for a face, 15 for a
    // kind.
    d.SetFace("A face name longer than thirty-one characters");
    EXPECT_EQ(std::strlen(d.m_Face), 31u);
    d.SetKindName("a kind name of more than fifteen");
    EXPECT_EQ(std::strlen(d.m_KindName), 15u);
    d.SetKindName(nullptr);
    EXPECT_STREQ(d.m_KindName, "");

    QVCFontDesc c;
    // Copying the family brings the face along, as a named family says nothing without it.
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
    // Written straight to the field, because SetSymbol would change the family as well and the two
    // descriptions would no longer differ there.
    s2.m_Symbol = 1;
    EXPECT_TRUE(s1.Equals(s2)); // both symbol, families differ
    EXPECT_FALSE(a.Equals(s2));
    QVCFontDesc f1, f2;
    f1.SetFace("Georgia");
    f2.SetFace("georgia");
    EXPECT_FALSE(f1.Equals(f2)); // faces compare with their letter case
    f2.SetFace("Georgia");
    // The faces are equal by now, so the kind name alone makes the difference.
    f2.SetKindName("aa_dit");
    EXPECT_FALSE(f1.Equals(f2));
}

TEST_F(FontTest, TableRealisesEachDescriptionOnce) {
    QVCFontTable& table = GetFontTable();
    EXPECT_EQ(table.GetDefaultFont()->GetId(), 0);
    EXPECT_EQ(FindFontById(0), table.GetDefaultFont());
    const QVCFontDesc d = Fresh(QVCFontDesc::kArial);
    // Ids are given in order from 0, the default font's, so the count before a creation is the id
    // of the next font.
    const u16 before = table.GetCount();
    QVCFont* f = FindOrCreateFont(d);
    EXPECT_EQ(FindOrCreateFont(d), f);
    EXPECT_EQ(table.GetCount(), before + 1);
    EXPECT_EQ(f->GetId(), before);
    EXPECT_EQ(FindFontById(static_cast<i16>(before)), f);
    // Ids below zero or at the count answer null instead of reading outside the table.
    EXPECT_EQ(FindFontById(-1), nullptr);
    EXPECT_EQ(FindFontById(static_cast<i16>(table.GetCount())), nullptr);
}

// Descriptions none of which equals another: Times of sizes from base up.
QVCFontDesc Numbered(i32 base, i32 n) {
    // What counts is the sum of the two arguments: Numbered(100 + kMaxFonts, 0) is the size right
    // after Numbered(100, kMaxFonts - 1).
    return QVCFontDesc(QVCFontDesc::kTimesNewRoman, base + n, 400, 0);
}

int g_KindFontsMade = 0;
// Counts its calls, so a test can tell whether the table ran a creator at all.
QVCFont* CountingKind(const QVCFontDesc& d) {
    ++g_KindFontsMade;
    return new QVCGdiFont(d, 3);
}

TEST_F(FontTest, TableKeepsAtMostItsBoundOfFonts) {
    // A table of its own keeps the shared one from being filled up for the tests that follow.
    QVCFontTable table;
    table.AddKind("counted", CountingKind, CountingKind);
    // The default font takes index 0, which makes the index in made equal to the font's id.
    std::vector<QVCFont*> made{table.GetDefaultFont()};
    for (i32 n = 1; n < kMaxFonts; ++n) {
        QVCFont* f = table.FindOrCreate(Numbered(100, n));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetId(), n);
        made.push_back(f);
    }
    EXPECT_EQ(table.GetCount(), kMaxFonts);
    EXPECT_EQ(std::set<QVCFont*>(made.begin(), made.end()).size(), made.size()) << "each description its own font";
    EXPECT_EQ(table.FindOrCreate(Numbered(100, 77)), made[77]);
    EXPECT_TRUE(m_Presenter.GetShown().empty());

    // Past the bound: no creator runs and no id is given, and the user is told once.
    g_KindFontsMade = 0;
    // Differs from a font already kept just by its kind name. With room left, this request would
    // have run CountingKind.
    QVCFontDesc counted = Numbered(100, 5);
    counted.SetKindName("counted");
    QVCFont* substitute = table.FindOrCreate(counted);
    EXPECT_EQ(g_KindFontsMade, 0);
    // 300 further sizes are refused a place of their own, yet each gets a usable font, and the
    // first substitute is still the answer when it is asked for again.
    for (i32 n = 0; n < 300; ++n)
        EXPECT_NE(table.FindOrCreate(Numbered(100 + kMaxFonts, n)), nullptr);
    EXPECT_EQ(table.FindOrCreate(counted), substitute);
    EXPECT_EQ(table.GetCount(), kMaxFonts);
    ASSERT_EQ(m_Presenter.GetShown().size(), 1u);
    EXPECT_STREQ(m_Presenter.GetShown()[0].m_Message.GetBuffer(),
                 "This title asks for more than 4096 fonts; the nearest font kept is used for the rest");
    // Overfilling must not have moved or replaced a font: the ids given earlier still lead to the
    // same pointers.
    for (i32 id = 0; id < kMaxFonts; ++id)
        EXPECT_EQ(table.FindById(static_cast<i16>(id)), made[static_cast<std::size_t>(id)]);
    EXPECT_EQ(table.FindById(static_cast<i16>(kMaxFonts)), nullptr);

    // Each table tells its own user.
    QVCFontTable other;
    // The default font leaves room for kMaxFonts - 1 more, and the loop makes kMaxFonts + 1
    // requests. Two go past the bound, but they add a single message.
    for (i32 n = 0; n <= kMaxFonts; ++n)
        other.FindOrCreate(Numbered(100, n));
    EXPECT_EQ(m_Presenter.GetShown().size(), 2u);
}

TEST_F(FontTest, IdsNeverAnswerAnotherFont) {
    // More descriptions than a 16-bit id can count.
    QVCFontTable table;
    std::vector<QVCFont*> answers;
    for (i32 n = 0; n < 65536 + 10; ++n)
        answers.push_back(table.FindOrCreate(Numbered(13, n)));
    EXPECT_EQ(table.FindById(0), table.GetDefaultFont());
    for (QVCFont* f : answers) {
        ASSERT_NE(f, nullptr);
        // Holds for substitutes too: whatever font was answered, its id leads back to it after the
        // cast to 16 bits.
        ASSERT_EQ(table.FindById(static_cast<i16>(f->GetId())), f);
    }
    // The test for id >= 0 ends the loop should the 16-bit counter ever wrap to a negative value.
    for (i16 id = 0; id >= 0 && id < table.GetCount(); ++id)
        ASSERT_EQ(table.FindById(id)->GetId(), id);
}

TEST_F(FontTest, LookupsAnswerTheFontEqualsMatches) {
    // SetFace turns the family to kNamed, the one for which the face takes part in the comparison.
    const auto named = [](const char* face, i32 size) {
        QVCFontDesc d;
        d.SetFace(face);
        d.SetSize(size);
        return d;
    };
    QVCFontDesc symbolTimes(QVCFontDesc::kTimesNewRoman, 30, 400, 0);
    symbolTimes.m_Symbol = 1;
    QVCFontDesc arialWithFace(QVCFontDesc::kArial, 30, 400, 0);
    // Fills the array directly, since SetFace would switch the family away from Arial. For a
    // family that is not named, the face is ignored.
    std::strcpy(arialWithFace.m_Face, "ignored");
    QVCFontDesc kinded(QVCFontDesc::kArial, 30, 400, 0);
    kinded.SetKindName("kind_b");
    QVCFontDesc otherDevice(QVCFontDesc::kArial, 30, 400, 0);
    otherDevice.SetMetrics(&GetPrintMetrics());
    QVCFontDesc italic(QVCFontDesc::kArial, 30, 400, 0);
    italic.m_Style = 3; // only bit 0 counts
    const struct {
        const char* name;
        QVCFontDesc kept, asked;
        bool same;
    } cases[] = {
        {"symbol fonts of other families", QVCFontDesc(QVCFontDesc::kSymbol, 30, 400, 0), symbolTimes, true},
        {"faces in another letter case", named("Georgia", 30), named("georgia", 30), false},
        {"the same face", named("Georgia", 30), named("Georgia", 30), true},
        {"a face beside a family", QVCFontDesc(QVCFontDesc::kArial, 30, 400, 0), arialWithFace, true},
        {"a kind name and none", QVCFontDesc(QVCFontDesc::kArial, 30, 400, 0), kinded, false},
        {"another device", QVCFontDesc(QVCFontDesc::kArial, 30, 400, 0), otherDevice, false},
        {"style bits past italic", QVCFontDesc(QVCFontDesc::kArial, 30, 400, 1), italic, true},
        {"another width", QVCFontDesc(QVCFontDesc::kArial, 30, 400, 0), [] {
             QVCFontDesc d(QVCFontDesc::kArial, 30, 400, 0);
             // A width of 1000 draws like 0, but lookups compare the stored values and keep two
             // fonts.
             d.SetWidth(1000); // normal too, but another description
             return d;
         }(), false},
    };
    for (const auto& c : cases) {
        // A new table for each case makes the count exact: the default font and one more when the
        // descriptions match, or two more when they do not.
        QVCFontTable table;
        QVCFont* kept = table.FindOrCreate(c.kept);
        EXPECT_EQ(table.FindOrCreate(c.asked) == kept, c.same) << c.name;
        // Asked again after the second lookup, which must not have hidden the first font.
        EXPECT_EQ(table.FindOrCreate(c.kept), kept) << c.name;
        EXPECT_EQ(table.GetCount(), c.same ? 2u : 3u) << c.name;
    }
}

TEST_F(FontTest, SubstitutesAreTheNearestFontsKept) {
    const auto desc = [](u32 family, i32 size, i32 weight = 400, i32 italic = 0) {
        return QVCFontDesc(family, size, weight, italic);
    };
    // Takes the description by value, as the helpers below do, so calls can be nested without
    // changing the original.
    const auto widthOf = [](QVCFontDesc d, i16 width) {
        d.SetWidth(width);
        return d;
    };
    const auto kindOf = [](QVCFontDesc d, const char* kind) {
        d.SetKindName(kind);
        return d;
    };
    const auto printed = [](QVCFontDesc d) {
        d.SetMetrics(&GetPrintMetrics());
        return d;
    };
    const auto face = [](const char* name, i32 size) {
        QVCFontDesc d(QVCFontDesc::kNamed, size, 400, 0);
        d.SetFace(name);
        return d;
    };
    const u32 times = QVCFontDesc::kTimesNewRoman;
    // The order matters: fonts kept earlier have lower ids, which settles ties.
    const QVCFontDesc kept[] = {
        desc(times, 12),                         // 0
        desc(times, 20),                         // 1
        desc(times, 12, 700),                    // 2
        desc(times, 12, 400, 1),                 // 3
        desc(QVCFontDesc::kArial, 12),           // 4
        desc(QVCFontDesc::kSymbol, 12),          // 5
        face("Georgia", 12),                     // 6
        kindOf(desc(times, 12), "kept_kind"),    // 7
        printed(desc(times, 30)),                // 8
        widthOf(desc(times, 16), 500),           // 9
        desc(times, 16),                         // 10
        desc(times, 16, 700),                    // 11
        desc(times, 14),                         // 12
    };
    QVCFontDesc symbolTimes = desc(times, 40);
    symbolTimes.m_Symbol = 1;
    // Some examples of the ranking: for size 17 and weight 700 the nearest size is 16, and among
    // those fonts entry 11 has the weight, so it beats entry 2 of size 12. Width 450 is 50 from
    // entry 9, while entry 10's width of 0 counts as 1000. Width 900 is nearer to that 1000 than
    // to 500. Size 13 lies one from both 12 and 14, and the older font wins.
    const struct {
        const char* name;
        QVCFontDesc asked;
        int nearest; // index in kept, -1 the default font
    } cases[] = {
        {"the nearest size", desc(times, 19), 1},
        {"the nearest weight", desc(times, 12, 600), 2},
        {"the italic bit before the size", desc(times, 20, 400, 1), 3},
        {"the family before the size", desc(QVCFontDesc::kArial, 20), 4},
        {"the symbol flag before the family", symbolTimes, 5},
        {"the face of a named family", face("Georgia", 20), 6},
        {"the kind before the size", kindOf(desc(times, 20), "kept_kind"), 7},
        {"the device before the size", printed(desc(times, 12)), 8},
        {"none of the class: the device before the italic bit", printed(desc(times, 12, 400, 1)), 8},
        {"the device before the kind", printed(kindOf(desc(times, 12), "kept_kind")), 8},
        {"the size before the weight", desc(times, 17, 700), 11},
        {"the weight before the width", widthOf(desc(times, 16, 700), 500), 11},
        {"the nearest width", widthOf(desc(times, 16), 450), 9},
        {"a normal width is a thousandth", widthOf(desc(times, 16), 900), 10},
        {"equally near: the older font", desc(times, 13), 0},
        {"the default font when it is nearest", desc(QVCFontDesc::kSystem, 40), -1},
    };
    // The table has to be full before the first case, or a request would get a new font instead of
    // a substitute.
    QVCFontTable table;
    std::vector<QVCFont*> fonts;
    for (const QVCFontDesc& d : kept)
        fonts.push_back(table.FindOrCreate(d));
    // Fillers that share nothing with the cases.
    for (i32 n = 0; table.GetCount() < kMaxFonts; ++n) {
        // A filler does match the printed italic request in device and italic bit. It still loses
        // to entry 8 because its kind and family differ.
        QVCFontDesc filler = printed(kindOf(face("Filler", 1000 + n), "filler"));
        filler.SetItalic(1);
        table.FindOrCreate(filler);
    }
    for (const auto& c : cases) {
        QVCFont* expected = c.nearest < 0 ? table.GetDefaultFont() : fonts[static_cast<std::size_t>(c.nearest)];
        QVCFont* answer = table.FindOrCreate(c.asked);
        ASSERT_NE(answer, nullptr) << c.name;
        EXPECT_EQ(answer->GetId(), expected->GetId()) << c.name;
        // The answer to a repeated request must not change.
        EXPECT_EQ(table.FindOrCreate(c.asked), answer) << c.name;
    }
    EXPECT_EQ(table.GetCount(), kMaxFonts);
}

int g_CachesReleased = 0;
// Leaves the pointer alone, so the test can hand over the address of a local variable, even for
// two fonts at once.
void CountRelease(void*) { ++g_CachesReleased; }

TEST_F(FontTest, TheProgramsEndReleasesEveryFont) {
    QVCFont* made = FindOrCreateFont(Fresh(QVCFontDesc::kArial));
    int cache = 0;
    made->SetGlyphCache(&cache);
    GetFontTable().GetDefaultFont()->SetGlyphCache(&cache);
    // The hook is shared by the whole program and is put back once the table is gone.
    const QVCGlyphCacheRelease hook = g_GlyphCacheReleaseHook;
    g_GlyphCacheReleaseHook = CountRelease;
    g_CachesReleased = 0;
    // From here on made points to a destroyed font and must not be used.
    DestroyFontTable();
    g_GlyphCacheReleaseHook = hook;
    // One call for each of the two fonts given a cache; fonts without one do not reach the hook.
    EXPECT_EQ(g_CachesReleased, 2);
    // A use after that finds a new table with its default font.
    EXPECT_EQ(GetFontTable().GetCount(), 1u);
    EXPECT_NE(GetFontTable().GetDefaultFont(), nullptr);
}

QVCFont* ScreenKind(const QVCFontDesc& d) {
    return new QVCGdiFont(d, 7);
}
// Stands for a creator that fails.
QVCFont* NoFont(const QVCFontDesc&) {
    return nullptr;
}

TEST_F(FontTest, KindsChooseTheirCreator) {
    // The name is cut to "kind_screen_onl" on registration and again in SetKindName, so the long
    // forms still meet. A null print creator is allowed.
    RegisterFontKind("kind_screen_only_long_name", ScreenKind, nullptr);
    RegisterFontKind("kind_null", NoFont, NoFont);
    QVCFontDesc d = Fresh(QVCFontDesc::kArial);
    d.SetKindName("kind_screen_only_long_name"); // cut to 15 like the registered name
    EXPECT_EQ(FindOrCreateFont(d)->GetKindData(), 7u);
    // Other metrics make this a different description, so the screen font just made is not
    // answered.
    d.SetMetrics(&GetPrintMetrics());
    EXPECT_EQ(FindOrCreateFont(d)->GetKindData(), 0u); // no print creator: a plain font
    QVCFontDesc n = Fresh(QVCFontDesc::kArial);
    n.SetKindName("kind_null");
    // A creator that answers null must not hand null on to the caller.
    EXPECT_NE(FindOrCreateFont(n), nullptr);
    n.SetKindName("unregistered");
    EXPECT_EQ(FindOrCreateFont(n)->GetKindData(), 0u);
}

TEST_F(FontTest, ScreenMetricsFollowTheDisplayResolution) {
    QVCDeviceMetrics& screen = GetScreenMetrics();
    // 72.27 points to the inch in 16.16 fixed point: 72.27 * 65536 / 96 is 49336.3, cut to 49336.
    EXPECT_EQ(screen.GetPointsPerPixelX(), 49336); // 96 pixels to the inch
    EXPECT_EQ(screen.GetPointsPerPixelY(), 49336);
    EXPECT_EQ(static_cast<i32>(72.27 * 65536 / 120), 39469);

    // A printer of 600 pixels to the inch: System 12 on the screen is 75 printer pixels.
    QVCOffscreenSlate canvas(8, 8);
    SetPrintMetrics(&canvas, static_cast<i32>(72.27 * 65536 / 600), static_cast<i32>(72.27 * 65536 / 600), 1);
    QVCFontDesc d;
    // Keeps the physical size: 12 pixels at 96 to the inch are 12 * 600 / 96 = 75 at 600.
    d.SetDefaultFor(&GetPrintMetrics());
    EXPECT_EQ(d.m_Size, 75);
    EXPECT_EQ(d.m_Metrics, &GetPrintMetrics());
    EXPECT_EQ(GetPrintMetrics().GetColourFlag(), 1);
    // The print metrics are shared, so they are detached from the canvas before it goes out of
    // scope.
    SetPrintMetrics(nullptr, 0, 0, 0);
}

TEST_F(FontTest, FixedMetricFontMeasuresFromItsEm) {
    QVCFont* f = FindOrCreateFont(Fresh(QVCFontDesc::kTimesNewRoman));
    const i32 em = f->GetDesc().m_Size;
    const i32* m = f->GetMetrics();
    // With an em of 210 the five values would be ascent 168, descent 42, leading 26, overhang 0
    // and widest character 105. Ascent and descent always add up to the em here.
    EXPECT_EQ(m[0], em - em / 5);
    EXPECT_EQ(m[1], em / 5);
    EXPECT_EQ(m[2], em / 8);
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(m[4], (em + 1) / 2);
    EXPECT_EQ(f->GetMetrics(), m); // cached

    QVCOffscreenSlate slate(200, 60);
    slate.GetDrawState()->SetFont(f);
    // A length of -1 measures up to the closing zero, five characters here, all with the same
    // advance.
    EXPECT_EQ(slate.GetTextWidth("Hello", -1), 5 * ((em + 1) / 2));
    i32 w = 0, h = 0, dp = 0;
    EXPECT_EQ(slate.GetGlyphMetrics('g', &w, &h, &dp), 1);
    // Ink is one pixel narrower than the advance, which leaves a gap between characters. The part
    // of 'g' below the baseline comes back in dp, apart from the height.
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
    // Each advance is rounded before the two are added: a normal advance of 101 gives 50.5 and
    // becomes 51, so the pair measures 102.
    EXPECT_EQ(slate.GetTextWidth("ab", 2), 2 * static_cast<i32>(normal * 0.5 + 0.5));
}

TEST_F(FontTest, ScaledSlatesRealiseScaledFonts) {
    QVCFontDesc d(QVCFontDesc::kArial, 20, 400, 0);
    QVCOffscreenSlate slate(100, 100);
    slate.SetMapping(QVCRect(0, 0, 100, 100), QVCRect(0, 0, 50, 50)); // 2 device pixels a unit
    slate.GetDrawState()->SetFont(FindOrCreateFont(d));
    // The slate asks for a font twice the size, so the font it draws with is not the one that was
    // set.
    QVCFont* scaled = slate.GetFont();
    EXPECT_EQ(scaled->GetDesc().m_Size, 40);
    EXPECT_EQ(slate.GetTextWidth("abc", 3), 3 * 10); // 3 x 20 device pixels, halved
    i32 m[5];
    // Metrics come back in the slate's units: size 40 has an ascent of 40 - 8 = 32 device pixels,
    // which are 16 units.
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
    // The advance is 5, so 'g' starts at x = 15 and its four inked columns end before 19. It
    // reaches two rows below the baseline, to 22.
    slate.DrawText(10, 20, "Ag", 2);
    // 'A' from the baseline up to the ascent 8, 4 wide; 'g' 5 up and 2 down.
    EXPECT_EQ(px.Bounds(40), QVCRect(10, 12, 19, 22));
    EXPECT_EQ(px.Count(40), 4 * 8 + 4 * 7);
    EXPECT_EQ(px.Count(50), 0);

    px.Fill(0);
    s->SetTransparentText(0);
    const QVCRect box(0, 0, 100, 40);
    // The last two arguments centre the text in the box. The cell's height of 11 is ascent 8,
    // descent 2 and leading 1.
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
    // Without a buffer the call copies nothing and answers the number of bytes the mask needs.
    r.m_MaskSize = plat::GetGlyphOutline(slate.GetDC(), 'W', plat::GGO_BITMAP, &gm, 0, nullptr, nullptr);
    // A font must not be deleted while it is selected, so the stock font takes its place first.
    plat::SelectObject(slate.GetDC(), plat::GetStockSystemFont());
    plat::DeleteObject(font);
    return r;
}
plat::LogFont Logical(i32 height, i32 width) {
    plat::LogFont f;
    // A negative height asks for an em of that size, a positive one for a cell, which includes the
    // internal leading.
    f.lfHeight = height;
    f.lfWidth = width;
    std::strcpy(f.lfFaceName, "Arial");
    return f;
}

// Does not derive from FontTest, because its test runs with the fixed metrics both on and off.
class FontLimitTest : public GraphicsTest {};

// A font that asks for more than the largest em or cell width is realised at the largest, on the
// fixed-metric face and on a host face alike.
TEST_F(FontLimitTest, HugeFontsAreRealisedAtTheLargestSize) {
    const i32 most = plat::kMaxFontEm;
    // The second height is the smallest 32-bit value, which has no positive counterpart, so it
    // cannot simply be negated. The fourth case keeps its height of -20 and has just its width
    // cut.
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
            // Realising the oversized request and the limit itself in the same way lets the
            // results be compared without knowing the face's numbers.
            const Realised huge = Realise(Logical(c.height, c.width));
            const Realised limit = Realise(Logical(c.limitHeight, c.limitWidth));
            EXPECT_EQ(huge.m_Metrics.tmHeight, limit.m_Metrics.tmHeight);
            EXPECT_EQ(huge.m_Metrics.tmAveCharWidth, limit.m_Metrics.tmAveCharWidth);
            EXPECT_EQ(huge.m_Extent.cx, limit.m_Extent.cx);
            EXPECT_EQ(huge.m_MaskSize, limit.m_MaskSize);
            if (c.limitHeight == -most) {
                // The height without its internal leading is the em, which must come out at the
                // limit exactly.
                EXPECT_EQ(huge.m_Metrics.tmHeight - huge.m_Metrics.tmInternalLeading, most);
            }
            EXPECT_LE(huge.m_Extent.cx, 2 * most);
        }
    }
    // The switch would otherwise stay as the last round of the loop left it for later tests.
    plat::SetFixedMetricFonts(false);
}

int g_Released = 0;
// Owns what it is given: the cache must come from new int, and a second call for the same pointer
// would free it twice.
void Release(void* cache) {
    ++g_Released;
    delete static_cast<int*>(cache);
}

TEST_F(FontTest, DestructorReleasesTheGlyphCache) {
    g_GlyphCacheReleaseHook = Release;
    {
        // The inner block ends the font's life, so its destructor runs before the count is
        // checked.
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
    // The single release belongs to the first font. The second had no cache, and the third had
    // just an encoding.
    EXPECT_EQ(g_Released, 1);
    // Cleared after the fonts are gone, so that Release is not called for caches of another kind.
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
        // The font owns its handle and is destroyed at the end of the round, so the handle is
        // deselected first.
        plat::SelectObject(slate.GetDC(), plat::GetStockSystemFont());
        EXPECT_STREQ(name, c.face) << c.family;
    }
}

TEST_F(HostFontTest, ArialMeasuresLikeArial) {
    // Liberation Sans keeps Arial's advances: at 2048 units to the em "H" is 1479 and "i" 455.
    QVCOffscreenSlate slate(8, 8);
    // An em of 128 pixels is a sixteenth of 2048 units, so the expected values are the face's
    // units divided by 16: 1479 gives 92, and rounding may move it by one.
    slate.GetDrawState()->SetFont(FindOrCreateFont(QVCFontDesc(QVCFontDesc::kArial, 2048 / 16, 400, 0)));
    EXPECT_NEAR(slate.GetTextWidth("H", 1), 1479 / 16, 1);
    EXPECT_NEAR(slate.GetTextWidth("i", 1), 455 / 16, 1);
    i32 m[5];
    slate.GetFontMetrics(m);
    // Arial's ascent 1854 and descent 434 units; internal leading is what passes the em.
    EXPECT_NEAR(m[0] + m[2], 1854 / 16, 1);
    EXPECT_NEAR(m[1], 434 / 16, 1);
    // With a tolerance of 0 this demands that the ascent without its leading and the descent add
    // up to the em of 128 exactly.
    EXPECT_NEAR(m[0] + m[1] + m[2], 128 + m[2], 0);
}

TEST_F(HostFontTest, SymbolFontDrawsSymbolCodes) {
    QVCOffscreenSlate slate(8, 8);
    QVCFontDesc d(QVCFontDesc::kSymbol, 32, 400, 0);
    slate.GetDrawState()->SetFont(FindOrCreateFont(d));
    i32 w = 0, h = 0, dp = 0;
    ASSERT_EQ(slate.GetGlyphMetrics('a', &w, &h, &dp), 1); // alpha in the symbol encoding
    // An inked box shows that a glyph was found for the code; a blank one would have no height.
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
}

} // namespace
