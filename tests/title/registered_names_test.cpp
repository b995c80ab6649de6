/*
 * Checks that the names a title can use are known to the registries once LinkRegisteredNames has
 * run, and that names meant to share a class or creator really do. Each test calls it first, so it
 * can be run alone. Lookups go from a name to an id and from the id to a registered value, whose
 * type depends on the registry. The tests also cover blocking one action name apart from others of
 * its class, the smoothed font kinds and the media decoders.
 */
#include "components/registered_name.h"
#include "engine/product.h"
#include "foundation/registry.h"
#include "media/decoder.h"
#include "text/antialias_font.h"
#include "title/registered_names.h"
#include "title/transition_kinds.h"

#include <gtest/gtest.h>

namespace {

// The registry is held as a function and called only inside the loop, after the names have been
// linked.
struct Names {
    QVCRegistry& (*registry)();
    std::vector<const char*> names;
};

// Every name a title file of this title can use, by registry; names are kept and looked up lower-cased.
TEST(RegisteredNamesTest, EveryBuiltNameIsKnown) {
    LinkRegisteredNames();
    const Names tables[] = {
        {&ActionRegistry,
         {"PLAYWAVE", "CHANGEPAGE", "OPENPAGE", "CLOSEPAGE", "AppendPage", "STOPWAVE", "SEEKWAVE", "ANPlayWavech",
          "TRPlayWavech", "PlayWavech", "StopWavech", "SeekWavech", "PlayPics", "StopPics", "SeekPics", "OLDPICS",
          "PlayAmbientSound", "Command", "NBPlayWave", "Go_URL", "OnLineSetup", "Quit", "sendmessage",
          "QuarnAction", "DoNotAuthor", "Link", "CollageRefresh", "Back", "SetTimelineBorder", "DisableBack",
          "EnableBack", "SetMap"}},
        {&DisplayClassRegistry,
         {"Bitmap", "AnimationControl", "AnimationHotspot", "Hotspot", "OpenPageHotspot", "VideoWindow",
          "ToggleBitmap", "TextScrollBar", "STextColumn", "NSTextColumn", "SBTextColumn", "SpriteObject", "ClipRect",
          "Button", "RolloverButton", "RepeatingButton", "QuarnRollButton", "ScrollBar", "NewsExtra", "NewsInBrief",
          "NewsReviewBar", "ZibelBut", "ResultsControl", "ResultsMinControl", "StoryData", "SearchControl",
          "TimelineBitmap", "RadioGroup", "RadioButton", "DatesControls", "TourSpot", "VideoHotspot",
          "VideoControl", "Collage", "EditBox", "EditControl", "GroupCollage", "CollageButton",
          "NSBriefsGroupCollage"}},
        {&PanelTypeRegistry,
         {"Display", "Text", "Transparent", "SpritePanel", "NewsScreen", "Nav", "ResultsPanel", "SearchPanel",
          "DatesPanel"}},
        {&PageTypeRegistry, {"BASE_PAGE", "CHILD_PAGE", "POPUP_PAGE"}},
        {&ResourceTypeRegistry, {"waveChannelRes", "aniRes", "videoRes"}},
        {&DataManagerRegistry,
         {"NewsInBriefData", "IndexDataManager", "ResultsListDataManager", "SearchDataManager"}},
        {&ArrangementRegistry, {"Standard", "Linear", "ResultsArrangement"}},
        {&TransitionKindRegistry, {"None", "Null", "Slide", "Disolve"}},
    };
    for (const Names& t : tables)
        for (const char* name : t.names) {
            // The tables keep mixed case for reading, so "Go_URL" is looked up as "go_url". Any id
            // from 0 up counts as known.
            QVCString lower(name);
            lower.MakeLower();
            EXPECT_GE(t.registry().FindId(lower), 0) << name;
        }
}

TEST(RegisteredNamesTest, NamesThatShareAClassMakeTheSameOneAndAreBlockedApart) {
    LinkRegisteredNames();
    // Takes names already in lower case. The ASSERTs below stop the test on a null record before
    // its creator is read.
    auto info = [](const char* name) {
        return static_cast<const QVCActionInfo*>(ActionRegistry().GetValue(ActionRegistry().FindId(QVCString(name))));
    };
    for (auto [a, b] : {std::pair{"playpics", "oldpics"}, {"playwave", "playambientsound"},
                        {"anplaywavech", "trplaywavech"}, {"playwavech", "trplaywavech"}}) {
        ASSERT_NE(info(a), nullptr) << a;
        ASSERT_NE(info(b), nullptr) << b;
        EXPECT_EQ(info(a)->m_Creator, info(b)->m_Creator) << a << " " << b;
    }
    // The flag is set on one name while three names share a creator. The other two must stay
    // unblocked, which shows that a block belongs to the name and not to the class behind it.
    QVCActionName tr(ActionRegistry().FindId(QVCString("trplaywavech")));
    tr.SetFlags(1);
    EXPECT_EQ(IsActionTypeBlocked(QVCActionName(ActionRegistry().FindId(QVCString("playwavech")))), 0);
    EXPECT_EQ(IsActionTypeBlocked(QVCActionName(ActionRegistry().FindId(QVCString("anplaywavech")))), 0);
    EXPECT_NE(IsActionTypeBlocked(tr), 0);
    // Lifted again so that the block does not carry over into tests run later in the same process.
    tr.SetFlags(0);
    // The same word means different things by registry: "display" has no display class behind it,
    // but as a panel type it gives the same value as "text".
    EXPECT_EQ(DisplayClassRegistry().GetValue(DisplayClassRegistry().FindId(QVCString("display"))), nullptr);
    EXPECT_EQ(PanelTypeRegistry().GetValue(PanelTypeRegistry().FindId(QVCString("display"))),
              PanelTypeRegistry().GetValue(PanelTypeRegistry().FindId(QVCString("text"))));
}

} // namespace

namespace {

// Texts select the smoothed fonts by kind name.
TEST(RegisteredNamesTest, AntiAliasFontKinds) {
    LinkRegisteredNames();
    for (auto [kind, mode] : {std::pair{"aa_dit", QVCAntiAliasFont::kSmoothed}, {"aa_sup", QVCAntiAliasFont::kSupersampled}}) {
        QVCFontDesc desc(QVCFontDesc::kArial, 17, 400, 0);
        desc.SetKindName(kind);
        // The cast gives null for a font of another class, so an ordinary font returned for the
        // kind name fails here before its mode is asked for.
        const auto* font = dynamic_cast<const QVCAntiAliasFont*>(FindOrCreateFont(desc));
        ASSERT_NE(font, nullptr) << kind;
        EXPECT_EQ(font->GetMode(), mode) << kind;
    }
}

} // namespace

namespace {

QVCString Lower(const char* name) {
    QVCString lower(name);
    lower.MakeLower();
    return lower;
}

// Names that make one class share its creator; every media kind of the title has its decoder.
TEST(RegisteredNamesTest, SharedClassNamesAndDecoders) {
    LinkRegisteredNames();

    // A display class keeps its creator in its class record; an arrangement's value is its creator.
    auto creator = [](QVCRegistry& registry, const char* name) -> const void* {
        const void* value = registry.GetValue(registry.FindId(Lower(name)));
        // Only a value from the display class registry may be read as a class record; the others
        // are returned as they are. A null is returned before the cast, so an unknown name is not
        // followed.
        if (&registry != &DisplayClassRegistry() || value == nullptr) return value;
        return reinterpret_cast<const void*>(static_cast<const QVCClassInfo*>(value)->m_Creator);
    };
    const struct {
        QVCRegistry& (*registry)();
        const char* a;
        const char* b;
    } shared[] = {
        {&DisplayClassRegistry, "NSTextColumn", "SBTextColumn"},
        {&DisplayClassRegistry, "Button", "RolloverButton"},
        {&DisplayClassRegistry, "Button", "QuarnRollButton"},
        {&ArrangementRegistry, "Standard", "Linear"},
    };
    for (const auto& s : shared) {
        // Two names that are both unknown would give equal nulls, so the first must have a creator
        // before the pair is compared.
        EXPECT_NE(creator(s.registry(), s.a), nullptr) << s.a;
        EXPECT_EQ(creator(s.registry(), s.a), creator(s.registry(), s.b)) << s.a << " " << s.b;
    }
    // Texts, pictures, sounds, picture animations and videos are read by the decoder of their tag.
    const u8 png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const QVCMediaTag& tag : {QVCMediaTag("TEXT"), QVCMediaTag("BM"), QVCMediaTag(png, 8), QVCMediaTag("RIFF"),
                                   QVCMediaTag::FromNumber(1), QVCMediaTag("AVI")})
        EXPECT_TRUE(IsDecoderRegistered(tag)) << tag.GetText();
}

} // namespace
