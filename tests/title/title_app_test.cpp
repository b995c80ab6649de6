// The title on the sample title run in this process: the places it records as pages change.
#include "engine/button.h"
#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_list.h"
#include "engine/panel_object.h"
#include "engine/resource.h"
#include "engine/product.h"
#include "sample_host.h"
#include "sample_gallery_page.h"
#include "sample_sections.h"
#include "text/char_string.h"
#include "sample_title.h"
#include "title/animation_control.h"
#include "title/link_action.h"
#include "title/link_target.h"
#include "title/nav_panel.h"
#include "title/news_extra.h"
#include "title/scroll_bar.h"
#include "title/tour.h"
#include "title/page_history.h"
#include "title/s_text_column.h"
#include "title/small_actions.h"
#include "title/style_sheet_list.h"
#include "title/text_decoder.h"
#include "title/title_buttons.h"
#include "title/title_product.h"
#include "title/tour.h"
#include "title_file_writer.h"
#include "record_writer.h"
#include "foundation/scripted_presenter.h"
#include "foundation/stream.h"
#include "graphics/display_host.h"
#include "graphics/offscreen_slate.h"
#include "picture_writer.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <utility>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <png.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

class TitleAppTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Host.Start()); }
    void TearDown() override { m_Host.Stop(); }
    void Go(int page) {
        const sampletitle::Button& b = sampletitle::NavigationButtons()[static_cast<std::size_t>(page)];
        m_Host.ClickClient(b.CentreX(), b.CentreY());
        m_Host.Input("1500 move 5 5\n");
        ASSERT_EQ(m_Host.ShownPage(), page);
    }

    sampletitle::SampleHost m_Host;
};

// The places are recorded when a page change ends and when panels close (before the change, the place
// being left); each place once, the newest first.
TEST_F(TitleAppTest, EveryPlaceIsRecordedOnceNewestFirst) {
    TitleProduct* title = GetTitleProduct();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetHistory().GetCount(), 0);
    Go(sampletitle::kWorldPage);
    Go(sampletitle::kSciencePage);
    Go(sampletitle::kWorldPage); // already there: it moves to the head
    ASSERT_EQ(title->GetHistory().GetCount(), 3);
    for (int page : {sampletitle::kWorldPage, sampletitle::kSciencePage, sampletitle::kFrontPage}) {
        PageAddress* place = title->GetHistory().TakeNewest();
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->GetCount(), 1);
        EXPECT_EQ(place->GetLastId(), static_cast<u32>(page));
        EXPECT_EQ(*place->GetName(0), QVCString("None"));
        delete place;
    }
}

TEST_F(TitleAppTest, NothingIsRecordedWhileBackIsDisabled) {
    TitleProduct* title = GetTitleProduct();
    ASSERT_NE(title, nullptr);
    const i32 before = title->GetHistory().GetCount();
    BackDisableCount() = 1;
    Go(sampletitle::kSportsPage);
    BackDisableCount() = 0;
    EXPECT_EQ(title->GetHistory().GetCount(), before);
    Go(sampletitle::kWorldPage); // the sports page as it is left, then the world page
    EXPECT_EQ(title->GetHistory().GetCount(), before + 2);
}

// The stories lie in the CD's ".STR" file, one buffer a page, and the style sheets are read by name (their
// sources kept for the text library to compile).
TEST_F(TitleAppTest, StoriesComeFromTheTextFileAndStyleSheetsByName) {
    for (std::size_t page = 0; page < sampletitle::Stories().size(); ++page) {
        TagTextRef story;
        story.m_File = sampletitle::kStoryFile;
        story.m_Buffer = static_cast<u32>(page);
        ASSERT_EQ(story.Load(nullptr), 1) << page;
        EXPECT_EQ(std::string(story.m_Text.GetBuffer()), sampletitle::Stories()[page]);
    }
    TagTextRef beyond;
    beyond.m_File = sampletitle::kStoryFile;
    beyond.m_Buffer = static_cast<u32>(sampletitle::Stories().size());
    EXPECT_EQ(beyond.Load(nullptr), 0);
    TitleProduct* title = GetTitleProduct();
    ASSERT_NE(title, nullptr);
    for (const auto& [name, source] : sampletitle::StyleSheetSources()) {
        const StyleSheetEntry* sheet = title->GetStyleSheets()->Find(QVCString(name.c_str()));
        ASSERT_NE(sheet, nullptr) << name;
        EXPECT_EQ(std::string(sheet->m_Source.GetBuffer()), source);
    }
}

// The hotspot opens its page once, hears it close and then fires "on_popupclose"; a click while the page
// is open opens nothing more.
TEST_F(TitleAppTest, TheOpenPageHotspotOpensItsPageOnceAndHearsItClose) {
    QVCProduct* app = m_Host.App();
    OpenPageHotspot hotspot;
    const u32 popup = sampletitle::kPopupPage;
    hotspot.GetAction().SetType(ActionNamed("OPENPAGE"));
    hotspot.GetAction().SetTarget2(&popup, 0, 0, nullptr);
    hotspot.SetRect(QVCRect(0, 0, 50, 50));
    const QVCPoint inside(10, 10);
    EXPECT_EQ(hotspot.OnClick(&inside, 0), 1);
    EXPECT_TRUE(hotspot.IsWatching());
    m_Host.Input("500 move 5 5\n");
    ASSERT_NE(app->FindOpenPage(sampletitle::kPopupPage), nullptr);
    const i32 pages = app->GetPageList().GetCount();
    EXPECT_EQ(hotspot.OnClick(&inside, 0), 1);
    m_Host.Input("500 move 5 5\n");
    EXPECT_EQ(app->GetPageList().GetCount(), pages);

    QVCClosePageAction close(ActionNamed("CLOSEPAGE"));
    close.SetTarget(&popup);
    close.Start();
    m_Host.Input("500 move 5 5\n");
    EXPECT_EQ(app->FindOpenPage(sampletitle::kPopupPage), nullptr);
    EXPECT_FALSE(hotspot.IsWatching());
}

// The title's own address of the open pages counts the pages it holds, each entry filled: the popup
// "About", which closes with the page beneath it, is a level of it.
TEST_F(TitleAppTest, TheCurrentAddressHoldsThePagesThatCloseWithTheirOwner) {
    TitleProduct* title = GetTitleProduct();
    ASSERT_NE(title, nullptr);
    QVCProduct* app = m_Host.App();
    struct Case {
        int popup;
        std::vector<u32> ids;
    } cases[] = {{-1, {sampletitle::kFrontPage}},
                 {sampletitle::kPopupPage, {sampletitle::kFrontPage, sampletitle::kPopupPage}}};
    for (const Case& c : cases) {
        if (c.popup >= 0) {
            QVCOpenPageAction open(ActionNamed("OPENPAGE"));
            const u32 id = static_cast<u32>(c.popup);
            open.SetTarget2(&id, 0, 0, nullptr);
            open.Start();
            m_Host.Input("500 move 5 5\n");
            ASSERT_NE(app->FindOpenPage(c.popup), nullptr);
        }
        PageAddress* address = title->MakeCurrentPageAddress(true);
        ASSERT_NE(address, nullptr);
        ASSERT_EQ(address->GetCount(), static_cast<i32>(c.ids.size())) << c.popup;
        for (std::size_t i = 0; i < c.ids.size(); ++i) {
            u32 id = 0;
            EXPECT_TRUE(address->GetId(static_cast<i32>(i), &id));
            EXPECT_EQ(id, c.ids[i]);
            EXPECT_EQ(*address->GetName(static_cast<i32>(i)), QVCString("None"));
        }
    }
}

// A link changes to its place with the history recording only the arrival; Back walks down the history.
TEST_F(TitleAppTest, ALinkGoesToItsPlaceAndBackReturns) {
    TitleProduct* title = GetTitleProduct();
    ASSERT_NE(title, nullptr);
    Go(sampletitle::kWorldPage);
    const i32 before = title->GetHistory().GetCount();
    LinkAction link(ActionNamed("Link"));
    link.m_Target.SetFromCatalog(sampletitle::kSportsPage, -1);
    link.m_Target.AddParameter(QVCString("Cup"));
    ASSERT_EQ(link.m_Target.GetLastId(), static_cast<u32>(sampletitle::kSportsPage));
    ASSERT_EQ(link.Start(), 1);
    m_Host.Input("1500 move 5 5\n");
    EXPECT_EQ(m_Host.ShownPage(), sampletitle::kSportsPage);
    EXPECT_EQ(BackDisableCount(), 0);
    EXPECT_EQ(title->GetHistory().GetCount(), before + 1);
    EXPECT_EQ(PendingLinkTarget(), nullptr); // let go once the arrival was recorded

    for (int page : {sampletitle::kWorldPage, sampletitle::kFrontPage}) {
        BackAction back(ActionNamed("Back"));
        ASSERT_EQ(back.Start(), 1);
        m_Host.Input("1500 move 5 5\n");
        EXPECT_EQ(m_Host.ShownPage(), page);
    }
    // One place left: Back stays.
    while (title->GetHistory().GetCount() > 1) delete title->GetHistory().TakeNewest();
    BackAction back(ActionNamed("Back"));
    back.Start();
    m_Host.Input("1500 move 5 5\n");
    EXPECT_EQ(m_Host.ShownPage(), sampletitle::kFrontPage);
    EXPECT_EQ(title->GetHistory().GetCount(), 1);
}

// A link that goes nowhere leaves narrations as they were.
TEST_F(TitleAppTest, ALinkThatFailsBlocksNoNarrations) {
    TitleProduct* title = GetTitleProduct();
    ASSERT_NE(title, nullptr);
    LinkAction link(ActionNamed("Link"));
    link.m_Target.SetFromCatalog(77, -1); // no such entry: an empty target
    ASSERT_EQ(link.Start(), 1);
    m_Host.Input("500 move 5 5\n");
    EXPECT_EQ(IsActionTypeBlocked(ActionNamed("ANPlayWavech")), 0);
    EXPECT_EQ(title->m_AutoPlaySuppressed, 0);
}

// The tour page shows each place of the tour once, the tour page staying open over them, and then closes;
// opened again, it deals the places anew.
TEST_F(TitleAppTest, ATourShowsEachPlaceOnceAndThenCloses) {
    QVCProduct* app = m_Host.App();
    for (int round = 0; round < 2; ++round) {
        const sampletitle::Area& t = sampletitle::kTourButton;
        const int start = m_Host.ShownPage();
        m_Host.ClickClient(t.CentreX(), t.CentreY());
        std::vector<int> shown;
        const int steps = 4 * sampletitle::kTourPlaceMs / 250 + 16;
        for (int i = 0; i < steps && (i == 0 || app->FindOpenPage(sampletitle::kTourPage) != nullptr); ++i) {
            m_Host.Input("250 move 5 5\n");
            if (app->FindOpenPage(sampletitle::kTourPage) == nullptr) break;
            const int page = m_Host.ShownPage();
            if (shown.empty() || shown.back() != page) shown.push_back(page);
        }
        EXPECT_EQ(app->FindOpenPage(sampletitle::kTourPage), nullptr) << round;
        ASSERT_FALSE(shown.empty());
        // Before the first place the page the tour starts on may show; the front page is no place of it.
        if (shown.front() == start) shown.erase(shown.begin());
        std::vector<int> places = shown;
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        EXPECT_EQ(places.size(), shown.size()) << round; // none twice
        for (int page : places) EXPECT_NE(page, sampletitle::kFrontPage) << round;
        // The second round may start on the place it draws first.
        EXPECT_EQ(shown.size(), round == 0 ? 3u : places.size()) << round;
        EXPECT_GE(shown.size(), 2u) << round;
    }
}

// A tour that ends on the science page ends too: the page's film has played out before the last place's
// time is up, and the tour page's close does not wait behind it.
TEST_F(TitleAppTest, ATourEndingOnTheSciencePageCloses) {
    ShuffleDeck* deck = GetTitleProduct() ? GetTitleProduct()->GetTourDeck() : nullptr;
    ASSERT_NE(deck, nullptr);
    // The deck draws the places world, science and sports by the first number of the generator seeded with
    // the clock: with it 2 or 3 (modulo 6) the science page comes last.
    static i64 s_Seconds;
    for (s_Seconds = 0; s_Seconds < 100; ++s_Seconds) {
        MsvcSrand(static_cast<u32>(s_Seconds));
        if (const i32 first = MsvcRand() % 6; first == 2 || first == 3) break;
    }
    deck->SetClock([] { return s_Seconds; });
    QVCProduct* app = m_Host.App();
    const sampletitle::Area& t = sampletitle::kTourButton;
    m_Host.ClickClient(t.CentreX(), t.CentreY());
    int last = -1;
    for (int i = 0; i < 4 * sampletitle::kTourPlaceMs / 250 + 16 && app->FindOpenPage(sampletitle::kTourPage) != nullptr; ++i) {
        m_Host.Input("250 move 5 5\n");
        if (app->FindOpenPage(sampletitle::kTourPage) != nullptr) last = m_Host.ShownPage();
    }
    EXPECT_EQ(last, sampletitle::kSciencePage);
    EXPECT_EQ(app->FindOpenPage(sampletitle::kTourPage), nullptr);
}

} // namespace

namespace {

// A navigation button whose pictures are not needed.
class BareButton : public QVCButton {
public:
    explicit BareButton(u32 window) { SetHwnd(&window); }
    i16 Prepare() override { return 1; }
};

} // namespace

// A rule disables its button when all its pages are open as the panel is prepared: a rule without pages
// always, one naming an unopened page never; a rule naming no object of the panel changes nothing, and of
// two objects with the rule's window id only the first goes grey.
TEST_F(TitleAppTest, NavigationRulesDisableButtonsOfOpenPages) {
    QVCProduct* app = GetApplication();
    ASSERT_NE(app, nullptr);
    const QVCPage* front = app->FindOpenPage(sampletitle::kFrontPage);
    ASSERT_NE(front, nullptr);
    ASSERT_NE(front->GetPageDefinition(), nullptr);
    const auto open = static_cast<std::int16_t>(front->GetPageDefinition()->m_PageId);
    const std::int16_t closed = sampletitle::kSportsPage;
    ASSERT_EQ(IsPageOpen(static_cast<u32>(open)), 1);
    ASSERT_EQ(IsPageOpen(static_cast<u32>(closed)), 0);

    testsupport::RecordWriter w;
    const std::vector<std::uint8_t> panel = testsupport::WritePanelRecord({0, 90, {}, {}, {}}, false);
    w.Bytes(panel.data(), panel.size());
    // Object 1: no pages; 2: the open page; 3: the open and a closed page; 4: no such object; 5: the open
    // page, carried by two objects.
    w.I16(5).I16(1).I16(0).I16(2).I16(1).I16(open).I16(3).I16(2).I16(open).I16(closed).I16(4).I16(1).I16(open);
    w.I16(5).I16(1).I16(open);
    QVCStream s(w.Data().data(), static_cast<u32>(w.Data().size()));
    Nav nav;
    ASSERT_EQ(nav.Load(&s, nullptr), 1);
    ASSERT_NE(nav.GetRules(), nullptr);
    ASSERT_EQ(nav.GetRules()->size(), 5u);
    EXPECT_EQ((*nav.GetRules())[2].m_PageIds, (std::vector<u32>{static_cast<u32>(open), static_cast<u32>(closed)}));

    std::vector<BareButton*> buttons;
    for (u32 window : {1u, 2u, 3u, 5u, 5u, 6u}) {
        buttons.push_back(new BareButton(window));
        ASSERT_TRUE(nav.GetObjects().Insert(buttons.back()));
    }
    EXPECT_EQ(nav.Prepare(), 1);
    const bool disabled[] = {true, true, false, true, false, false};
    for (std::size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i]->TestState(kStateDisabled) != 0, disabled[i]) << i;

    // A cut record keeps the rules it read whole.
    testsupport::RecordWriter cut;
    cut.Bytes(panel.data(), panel.size());
    cut.I16(3).I16(7).I16(0).I16(8).I16(2).I16(open);
    QVCStream c(cut.Data().data(), static_cast<u32>(cut.Data().size()));
    Nav partial;
    partial.Load(&c, nullptr);
    ASSERT_NE(partial.GetRules(), nullptr);
    EXPECT_EQ(partial.GetRules()->size(), 1u);
}

namespace {

// The animation control of an open page, or null.
AnimationControl* FindAnimationControl(int page) {
    QVCPage* open = GetApplication()->FindOpenPage(page);
    if (open == nullptr || open->GetPageDefinition() == nullptr) return nullptr;
    for (QVCListNode* p = open->GetPageDefinition()->m_Panels.GetHeadNode(); p != nullptr; p = p->m_Next)
        for (QVCListNode* n = QVCPanelList::ItemOf(p)->GetObjects().GetHeadNode(); n != nullptr; n = n->m_Next)
            if (auto* c = dynamic_cast<AnimationControl*>(QVCDisplayList::ItemOf(n))) return c;
    return nullptr;
}

} // namespace

// The world page's animation control takes its strip's size and the control's own geometry; it waits for
// its play button (or its message), then the bar fills as the frames go by.
TEST_F(TitleAppTest, TheAnimationControlPlaysWhenItsButtonOrMessageSaysSo) {
    Go(sampletitle::kWorldPage);
    AnimationControl* control = FindAnimationControl(sampletitle::kWorldPage);
    ASSERT_NE(control, nullptr);
    const QVCRect rect = control->GetRect();
    EXPECT_EQ(rect.Width(), 322);
    EXPECT_EQ(rect.Height(), 13);
    EXPECT_EQ(control->GetPlayArea(), QVCRect(0, 0, 14, 13));
    EXPECT_EQ(control->GetRewindArea(), QVCRect(308, 0, 322, 13));
    ASSERT_NE(control->GetControlledAction(), nullptr);
    EXPECT_EQ(control->IsStarted(), 0);

    // The front page played the animation that the strip shares to its end: play starts nothing until
    // the rewind button takes it back to its start.
    QVCAction* play = control->GetControlledAction();
    EXPECT_EQ(play->GetPosition(), play->GetLength());
    EXPECT_EQ(control->ReceiveMessage(sampletitle::kAnimationPlayMessage), 1);
    EXPECT_EQ(control->IsStarted(), 0);
    const QVCPoint rewind(rect.left + 310, rect.top + 5);
    control->OnClick(&rewind, 0);
    m_Host.Input("100 move 5 5\n");
    EXPECT_LT(play->GetPosition(), play->GetLength());
    EXPECT_EQ(control->ReceiveMessage(sampletitle::kAnimationPlayMessage + 1), 1);
    EXPECT_EQ(control->IsStarted(), 0);
    EXPECT_EQ(control->ReceiveMessage(sampletitle::kAnimationPlayMessage), 1);
    EXPECT_EQ(control->IsStarted(), 1); // (the frames go by in a window run: see the run tests)
}

// A control whose record places its frames at the ends of the 32-bit range holds the place within the edge
// limit, so that the frames drawn there stay in range.
TEST_F(TitleAppTest, TheAnimationControlHoldsItsFramesPlaceWithinTheEdgeLimit) {
    Go(sampletitle::kWorldPage);
    AnimationControl* world = FindAnimationControl(sampletitle::kWorldPage);
    ASSERT_NE(world, nullptr);
    for (const auto& [x, y] : {std::pair{INT32_MAX, INT32_MIN}, std::pair{INT32_MIN, INT32_MAX}, std::pair{7, -9}}) {
        testsupport::RecordWriter w(ClassHeadersEnabled() != 0);
        testsupport::DisplayObjectRecord object;
        object.m_Window = 77;
        object.m_Right = object.m_Bottom = 10;
        testsupport::WriteDisplayObject(w, object);
        w.ClassHeader("QVCResourceController").I16(0);
        for (int i = 0; i < 4; ++i) w.U32(0);
        w.I16(0).I16(0).U16(0).U16(1);
        for (int i = 0; i < 6; ++i) w.U32(0);
        w.U32(static_cast<std::uint32_t>(x)).U32(static_cast<std::uint32_t>(y)).I16(0);
        QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
        AnimationControl control;
        ASSERT_EQ(control.Load(&s, world->GetPanel(), world->GetClassName()), 1);
        EXPECT_EQ(control.GetAnimationPosition(), QVCPoint(ClampEdge(x), ClampEdge(y)));
    }
}

// The sample's navigation panel is the title's: its rule disables the button of the page that is open, and
// every other button stays enabled.
TEST_F(TitleAppTest, TheNavigationPanelDisablesTheOpenPagesButton) {
    for (int page : {sampletitle::kWorldPage, sampletitle::kSportsPage}) {
        Go(page);
        QVCPage* open = GetApplication()->FindOpenPage(page);
        ASSERT_NE(open, nullptr);
        Nav* nav = nullptr;
        for (QVCListNode* p = open->GetPageDefinition()->m_Panels.GetHeadNode(); p != nullptr; p = p->m_Next)
            if (auto* n = dynamic_cast<Nav*>(QVCPanelList::ItemOf(p))) nav = n;
        ASSERT_NE(nav, nullptr) << page;
        int buttons = 0;
        for (QVCListNode* n = nav->GetObjects().GetHeadNode(); n != nullptr; n = n->m_Next) {
            auto* button = dynamic_cast<QuarnRollButton*>(QVCDisplayList::ItemOf(n));
            ASSERT_NE(button, nullptr);
            ++buttons;
            EXPECT_EQ(button->TestState(kStateDisabled) != 0, button->GetHwnd() == 100 + page) << page;
        }
        EXPECT_EQ(buttons, sampletitle::kPageCount);
    }
}

namespace {

// An animation control whose drawing shows the position and the length of a stand-in for its animation.
class BarControl : public AnimationControl {
public:
    explicit BarControl(const QVCString& resource) { m_ResourceName = resource; }
    ~BarControl() override { std::swap(m_Action, m_Frames); }
    // The control shows the frames from here on (its own play action comes back at its end).
    void UseFrames(QVCAction* frames) {
        m_Frames = frames;
        std::swap(m_Action, m_Frames);
    }
    void HoldRewind(u16 held) { m_RewindDown = held; }

private:
    QVCAction* m_Frames = nullptr;
};

class Frames : public QVCAction {
public:
    u32 GetPosition() override { return m_Position; }
    u32 GetLength() override { return m_Length; }
    i16 Execute() override { return 1; }
    u32 m_Position = 0, m_Length = 0;
};

} // namespace

// The control drawn at the start of its animation, in its middle, at its end, and at the start with the
// rewind button held, against the golden images of tests/title/golden (QUARN_UPDATE_GOLDEN=1 writes them
// afresh). The bar fills 0, 141 and 283 pixels (283 x position / length); held at the start, the rewind
// button's place shows the strip and the bar is not drawn.
TEST_F(TitleAppTest, TheAnimationControlsBarAtItsEndsAndMiddleMatchesItsGoldenImages) {
    Go(sampletitle::kWorldPage);
    AnimationControl* world = FindAnimationControl(sampletitle::kWorldPage);
    ASSERT_NE(world, nullptr);
    BarControl control(world->GetResourceName());
    control.InitObject(world->GetPanel(), world->GetClassName());
    ASSERT_EQ(control.Prepare(), 1);
    const QVCRect all = control.GetRect();
    ASSERT_EQ(all, QVCRect(0, 0, 322, 13));
    Frames frames;
    frames.m_Length = 90;
    control.UseFrames(&frames);
    // The control drawn into a slate of its size, as RGB rows from the top.
    const auto draw = [&](u32 position, u16 held) {
        frames.m_Position = position;
        control.HoldRewind(held);
        QVCOffscreenSlate slate(all.Width(), all.Height());
        EXPECT_TRUE(slate.IsValid());
        slate.FillRect(&all, QVCColour(255, 0, 255));
        control.Draw(&slate, &all);
        plat::BitmapDesc d;
        plat::GetObject(slate.GetBitmap().m_Bitmap, &d);
        const auto* bits = static_cast<const u8*>(slate.GetBitmap().m_Bits);
        std::vector<std::uint8_t> rgb;
        for (i32 y = 0; y < all.Height(); ++y)
            for (i32 x = 0; x < all.Width(); ++x) {
                const i32 row = slate.GetBitmap().m_TopDown ? y : d.bmHeight - 1 - y;
                const QVCColour c = GetPaletteColour(bits[static_cast<std::size_t>(row) * d.bmWidthBytes + x]);
                rgb.insert(rgb.end(), {c.red, c.green, c.blue});
            }
        return rgb;
    };
    // How many pixels of the bar's middle row, from its left end, differ from the strip without a bar.
    const std::vector<std::uint8_t> start = draw(0, 0);
    const auto filled = [&](const std::vector<std::uint8_t>& image) {
        const std::size_t row = 6 * static_cast<std::size_t>(all.Width()) * 3;
        int n = 0;
        for (std::size_t x = 19; x < 19 + 283; ++x)
            n += std::equal(&image[row + 3 * x], &image[row + 3 * x + 3], &start[row + 3 * x]) ? 0 : 1;
        return n;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        int bar;
    };
    const Case cases[] = {{"start", start, 0}, {"middle", draw(45, 0), 141}, {"end", draw(90, 0), 283},
                          {"held", draw(0, 1), 0}};
    EXPECT_NE(cases[3].image, start);
    const bool update = std::getenv("QUARN_UPDATE_GOLDEN") != nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filled(c.image), c.bar);
        const std::string path = std::string(QUARN_GOLDEN_DIR) + "/animation_control_" + c.name + ".png";
        if (update) {
            testsupport::PngSpec png;
            png.width = static_cast<std::uint32_t>(all.Width());
            png.height = static_cast<std::uint32_t>(all.Height());
            png.colourType = 2;
            png.samples.assign(c.image.begin(), c.image.end());
            const testsupport::Bytes bytes = testsupport::WritePng(png);
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        png_image golden{};
        golden.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&golden, path.c_str())) << path;
        golden.format = PNG_FORMAT_RGB;
        ASSERT_EQ(golden.width, static_cast<png_uint_32>(all.Width()));
        ASSERT_EQ(golden.height, static_cast<png_uint_32>(all.Height()));
        std::vector<std::uint8_t> expected(PNG_IMAGE_SIZE(golden));
        ASSERT_TRUE(png_image_finish_read(&golden, nullptr, expected.data(), 0, nullptr));
        EXPECT_TRUE(expected == c.image) << path;
    }
}

// A story column's file is named as the page's other resources are: a plain name from the page's own
// folder (the front page's late news), one beginning with a backslash from the CD's root (the sections).
TEST_F(TitleAppTest, StoryColumnsFindTheirFilesFromTheirPagesFolder) {
    const auto storyText = [this](int page, i32 index) {
        QVCPage* shown = m_Host.App()->GetCurrentPage();
        QVCPanelObject* content = shown ? shown->FindPanel(3) : nullptr;
        if (content == nullptr) return std::string("no content panel on page ") + std::to_string(page);
        i32 seen = 0;
        for (QVCListNode* n = content->GetObjects().GetHeadNode(); n != nullptr; n = n->m_Next)
            if (auto* column = dynamic_cast<STextColumn*>(QVCDisplayList::ItemOf(n)); column && seen++ == index) {
                QVCCharString out;
                column->GetText().Write(out, 0, 0);
                return std::string(out.Text());
            }
        return std::string("no story column");
    };
    const std::string late = storyText(sampletitle::kFrontPage, 0);
    EXPECT_NE(late.find("Stop press"), std::string::npos) << late;
    EXPECT_NE(late.find("The bridge stays lit"), std::string::npos) << late;
    Go(sampletitle::kWorldPage);
    const std::string world = storyText(sampletitle::kWorldPage, 0);
    EXPECT_NE(world.find("The treaty that ends the Great War"), std::string::npos) << world;
}

// The run ends while the title's timers run: each stops while the main window is still there to stop it
// on, and the end says nothing.
TEST(TitleEndTest, TheTitlesRunningTimersStopQuietlyAtTheEnd) {
    namespace st = sampletitle;
    const auto screen = [](st::SampleHost& host, int page) {
        for (const st::Button& b : st::MastheadButtons())
            if (b.m_Page == page) host.ClickClient(b.CentreX(), b.CentreY());
        host.Input("1500 move 5 5\n");
    };
    const auto go = [](st::SampleHost& host, int page) {
        const st::Button& b = st::NavigationButtons()[static_cast<std::size_t>(page)];
        host.ClickClient(b.CentreX(), b.CentreY());
        host.Input("1500 move 5 5\n");
    };
    const struct {
        const char* what;
        std::function<void(st::SampleHost&)> start;
        std::function<bool(QVCObject*)> owner;
    } cases[] = {
        {"the news screen's NewsExtra turning its texts", [&](st::SampleHost& host) { screen(host, st::kNewsPage); },
         [](QVCObject* o) { return dynamic_cast<NewsExtra*>(o) != nullptr; }},
        {"the Gallery's scroll bar held on its down arrow",
         [&](st::SampleHost& host) {
             go(host, st::kGalleryPage);
             plat::Point p{st::kGalleryBar.CentreX(), st::kGalleryBar.m_Bottom - st::kGalleryArrow / 2};
             plat::ClientToScreen(host.App()->GetMainWindow(), &p);
             host.Input("30 down left " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n");
         },
         [](QVCObject* o) { return dynamic_cast<ScrollBar*>(o) != nullptr; }},
        {"a tour on its way", [](st::SampleHost& host) {
             host.ClickClient(st::kTourButton.CentreX(), st::kTourButton.CentreY());
             host.Input("1500 move 5 5\n");
         },
         [](QVCObject* o) { return dynamic_cast<TourSpot*>(o) != nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        st::SampleHost host;
        ASSERT_TRUE(host.Start());
        c.start(host);
        bool running = false;
        for (i32 i = 0; i < QVCProduct::kTimerSlots; ++i) {
            const QVCTimerSlot& slot = host.App()->GetTimerSlot(i);
            running = running || (slot.m_Active && c.owner(slot.m_Owner));
        }
        ASSERT_TRUE(running);
        QVCScriptedPresenter presenter;
        QVCErrorPresenter& before = GetErrorPresenter();
        SetErrorPresenter(&presenter);
        host.Stop();
        SetErrorPresenter(&before);
        for (const QVCScriptedPresenter::Shown& shown : presenter.GetShown())
            ADD_FAILURE() << "told at the end: " << shown.m_Message.GetBuffer();
    }
}
