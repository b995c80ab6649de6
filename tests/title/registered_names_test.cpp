#include "components/registered_name.h"
#include "engine/product.h"
#include "foundation/registry.h"
#include "media/decoder.h"
#include "text/antialias_font.h"
#include "title/registered_names.h"
#include "title/transition_kinds.h"

#include <gtest/gtest.h>

namespace {

struct Names {
    QVCRegistry& (*registry)();
    std::vector<const char*> names;
};

// The names a title file of this title uses that are built so far, by registry; names are kept and
// looked up lower-cased.
TEST(RegisteredNamesTest, EveryBuiltNameIsKnown) {
    LinkRegisteredNames();
    const Names tables[] = {
        {&ActionRegistry,
         {"PLAYWAVE", "CHANGEPAGE", "OPENPAGE", "CLOSEPAGE", "AppendPage", "STOPWAVE", "SEEKWAVE", "ANPlayWavech",
          "TRPlayWavech", "PlayWavech", "StopWavech", "SeekWavech", "PlayPics", "StopPics", "SeekPics", "OLDPICS",
          "PlayAmbientSound", "sendmessage", "Link", "Back", "DisableBack", "EnableBack", "DoNotAuthor", "NBPlayWave",
          "SetTimelineBorder", "CollageRefresh", "QuarnAction"}},
        {&DisplayClassRegistry,
         {"Bitmap", "AnimationHotspot", "Hotspot", "VideoWindow", "VideoHotspot", "VideoControl", "TourSpot",
          "OpenPageHotspot", "StoryData", "ToggleBitmap", "TimelineBitmap", "Button",
          "RolloverButton", "QuarnRollButton", "ZibelBut", "AnimationControl", "ScrollBar", "TextScrollBar",
          "NewsReviewBar", "NewsExtra", "NSTextColumn", "SBTextColumn", "NewsInBrief", "NSBriefsGroupCollage",
          "STextColumn", "DatesControls", "EditControl", "ResultsControl", "ResultsMinControl", "SearchControl"}},
        {&DataManagerRegistry, {"NewsInBriefData"}},
        {&PanelTypeRegistry,
         {"Display", "Text", "Transparent", "Nav", "NewsScreen", "DatesPanel", "ResultsPanel", "SearchPanel"}},
        {&DataManagerRegistry, {"IndexDataManager"}},
        {&PageTypeRegistry, {"BASE_PAGE", "CHILD_PAGE", "POPUP_PAGE"}},
        {&EventRegistry,
         {"on_activateapp", "on_open", "on_popupclose", "on_preopen", "on_close", "on_finish", "on_rewind",
          "on_click", "on_doubleclick", "on_rollon", "on_rolloff", "on_on", "on_off", "on_atstart", "on_atend",
          "on_newstory", "on_fullscreenfinished"}},
        {&ResourceTypeRegistry, {"waveChannelRes", "aniRes", "videoRes"}},
        {&TransitionKindRegistry, {"None", "Null", "Slide", "Disolve"}},
    };
    for (const Names& t : tables)
        for (const char* name : t.names) {
            QVCString lower(name);
            lower.MakeLower();
            EXPECT_GE(t.registry().FindId(lower), 0) << name;
        }
}

TEST(RegisteredNamesTest, NamesThatShareAClassMakeTheSameOneAndAreBlockedApart) {
    LinkRegisteredNames();
    auto info = [](const char* name) {
        return static_cast<const QVCActionInfo*>(ActionRegistry().GetValue(ActionRegistry().FindId(QVCString(name))));
    };
    for (auto [a, b] : {std::pair{"playpics", "oldpics"}, {"playwave", "playambientsound"},
                        {"anplaywavech", "trplaywavech"}, {"playwavech", "trplaywavech"}}) {
        ASSERT_NE(info(a), nullptr) << a;
        ASSERT_NE(info(b), nullptr) << b;
        EXPECT_EQ(info(a)->m_Creator, info(b)->m_Creator) << a << " " << b;
    }
    QVCActionName tr(ActionRegistry().FindId(QVCString("trplaywavech")));
    tr.SetFlags(1);
    EXPECT_EQ(IsActionTypeBlocked(QVCActionName(ActionRegistry().FindId(QVCString("playwavech")))), 0);
    EXPECT_EQ(IsActionTypeBlocked(QVCActionName(ActionRegistry().FindId(QVCString("anplaywavech")))), 0);
    EXPECT_NE(IsActionTypeBlocked(tr), 0);
    tr.SetFlags(0);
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
        const auto* font = dynamic_cast<const QVCAntiAliasFont*>(FindOrCreateFont(desc));
        ASSERT_NE(font, nullptr) << kind;
        EXPECT_EQ(font->GetMode(), mode) << kind;
    }
}

} // namespace
