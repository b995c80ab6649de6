// NewsExtra on a page of the sample title run in this process: its timer is one of the engine's timer
// slots on the headless backend's virtual clock.
#include "engine/button.h"
#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "foundation/scripted_presenter.h"
#include "foundation/stream.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"
#include "sample_host.h"
#include "graphics/font.h"
#include "text/char_string.h"
#include "text/glyph.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "title/news_extra.h"
#include "title_part_writer.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <memory>
#include <vector>

using namespace testsupport;

namespace {

// Notes the pages it would open.
class RecordingExtra : public NewsExtra {
public:
    std::vector<u32> m_Opened;

protected:
    // Returns 1 without opening anything, so the sample page stays current and a test reads the
    // requested page numbers from m_Opened, in order.
    u16 OpenPage(u32 page) override {
        m_Opened.push_back(page);
        return 1;
    }
};

// Button i has window number 900 + i, and text i of a Record names that number. The extra itself
// uses 950 and a missing button 999, so the buttons of a test must stay below 950.
constexpr i32 kButtonWindow = 900;

class NewsExtraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Host.Start());
        QVCPage* page = m_Host.App()->GetCurrentPage();
        ASSERT_NE(page, nullptr);
        m_Panel = page->GetPageDefinition()->m_Panels.GetFirst();
        ASSERT_NE(m_Panel, nullptr);
    }
    void TearDown() override { m_Host.Stop(); }

    // Buttons 900, 901, ... side by side below the text, each 50 x 40, not drawn.
    void AddButtons(int n) {
        // Numbering starts at 900 on each call, so call this once per test. It must come before a
        // Load that prepares, because Prepare fails when a button named by the record is not in
        // the panel.
        for (int i = 0; i < n; ++i) {
            auto* b = new QVCButton;
            b->InitObject(m_Panel, QVCClassName());
            const u32 window = static_cast<u32>(kButtonWindow + i);
            b->SetHwnd(&window);
            b->SetRect(ButtonRect(i));
            b->SetBoolProperty(kPropVisible, 0);
            b->SetIntProperty(kPropZOrder, 10 + i);
            // From here the panel owns the button. m_Buttons only borrows it, so a test that
            // removes a button from the panel must drop it from m_Buttons too.
            m_Panel->GetObjects().Insert(b);
            m_Buttons.push_back(b);
        }
    }
    // Button 0 spans x 20 to 70, button 1 80 to 130 and button 2 140 to 190, so there are 10
    // pixels between neighbours that belong to no button.
    static QVCRect ButtonRect(int i) { return QVCRect(20 + 60 * i, 300, 70 + 60 * i, 340); }
    // Text i opens page 700 + i and goes with button 900 + i. The extra's own rectangle is by
    // default the same as the text area; a test passes zeros to see what happens without one.
    static NewsExtraRecord Record(int texts, QVCRect own = QVCRect(20, 100, 300, 280)) {
        NewsExtraRecord r;
        r.m_Object.m_Window = 950;
        r.m_Object.m_Left = own.left;
        r.m_Object.m_Top = own.top;
        r.m_Object.m_Right = own.right;
        r.m_Object.m_Bottom = own.bottom;
        r.m_TextArea = {20, 100, 300, 280};
        for (int i = 0; i < texts; ++i)
            r.m_Texts.push_back({{"Extra number " + std::to_string(i), "", 0}, 700u + i, static_cast<std::int16_t>(kButtonWindow + i)});
        return r;
    }
    // Sends the record through its written bytes, so the tests run the real reading code. Null
    // means either that Load refused the record or that Prepare failed.
    RecordingExtra* Load(const NewsExtraRecord& record, bool prepare = true) {
        RecordWriter w;
        record.Write(w);
        QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
        auto* extra = new RecordingExtra;
        // A refused object was never inserted, so it is deleted here. After the Insert below it is
        // the panel's, which is why the failed Prepare returns without a delete.
        if (extra->Load(&s, m_Panel, NewsExtra::ClassName()) != 1) {
            delete extra;
            return nullptr;
        }
        m_Panel->GetObjects().Insert(extra);
        if (prepare && extra->Prepare() != 1) return nullptr;
        return extra;
    }
    // Which buttons show as selected (disabled).
    std::vector<int> Selected() {
        std::vector<int> out;
        for (std::size_t i = 0; i < m_Buttons.size(); ++i)
            if (m_Buttons[i]->TestState(kStateDisabled)) out.push_back(static_cast<int>(i));
        return out;
    }
    // Only the virtual clock moves, so nothing really waits. The clock goes first, so that a timer
    // that has come due is handled by the pump that follows.
    void Wait(u32 ms) {
        m_Host.Backend().Advance(ms);
        m_Host.Pump();
    }

    sampletitle::SampleHost m_Host;
    QVCPanelObject* m_Panel = nullptr; // the shown page's first panel
    std::vector<QVCButton*> m_Buttons; // the panel's
};

TEST_F(NewsExtraTest, PreparingJoinsTheButtonsAndLaysOutTheTexts) {
    AddButtons(3);
    RecordingExtra* extra = Load(Record(3));
    ASSERT_NE(extra, nullptr);
    // The union of the own rectangle (20, 100, 300, 280) and the buttons' (20, 300, 190, 340):
    // only the bottom grows, from 280 to 340.
    EXPECT_EQ(extra->GetRect(), QVCRect(20, 100, 300, 340));
    // The buttons have z-orders 10, 11 and 12; the extra comes one above the highest.
    EXPECT_EQ(extra->GetZOrder(), 13);
    EXPECT_EQ(Selected(), std::vector<int>{0});
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(extra->GetText(i), nullptr);
        EXPECT_GT(extra->GetText(i)->GetParagraphCount(), 0);
        EXPECT_EQ(extra->GetPage(i), 700u + i);
    }
    // Without a rectangle of its own it takes the buttons'.
    RecordingExtra* bare = Load(Record(2, QVCRect(0, 0, 0, 0)));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetRect(), QVCRect(20, 300, 130, 340));
    // A button that is not there fails the preparation.
    NewsExtraRecord lost = Record(1);
    lost.m_Texts[0].m_Button = 999;
    EXPECT_EQ(Load(lost), nullptr);
}

TEST_F(NewsExtraTest, RecordsOfMoreThanEightTextsKeepEightAndAreReadPast) {
    AddButtons(8);
    NewsExtraRecord many = Record(8);
    // Texts 8 and 9 name a button that does not exist. That does no harm here, since the test only
    // loads and does not prepare.
    for (int i = 8; i < 10; ++i) many.m_Texts.push_back({{"dropped", "", 0}, 800u + i, 999});
    RecordWriter w;
    many.Write(w);
    // The marker follows the record directly. Reading it back shows that the two dropped texts
    // were consumed as well; otherwise whatever comes next in the stream would be read from the
    // wrong place.
    w.U16(0xBEEF);
    QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
    auto extra = std::make_unique<NewsExtra>();
    ASSERT_EQ(extra->Load(&s, m_Panel, NewsExtra::ClassName()), 1);
    EXPECT_EQ(extra->GetCount(), 8);
    EXPECT_EQ(extra->GetPage(7), 707u);
    u16 marker = 0;
    ReadU16BE(s, marker);
    EXPECT_EQ(marker, 0xBEEF);
    // A count that promises more than the record holds.
    NewsExtraRecord cut = Record(1);
    cut.m_Count = 5;
    RecordWriter c;
    cut.Write(c);
    QVCStream cs(c.Data().data(), static_cast<u32>(c.Size()));
    NewsExtra short_;
    EXPECT_EQ(short_.Load(&cs, m_Panel, NewsExtra::ClassName()), 0);
}

TEST_F(NewsExtraTest, TheTextsTurnEveryFiveSecondsOnTheEnginesTimer) {
    AddButtons(3);
    RecordingExtra* extra = Load(Record(3));
    ASSERT_NE(extra, nullptr);
    extra->Open();
    ASSERT_TRUE(extra->IsCycling());
    // Stops 20 ms before the first turn is due. Each pass below then waits 40 ms, to 20 ms after a
    // turn, and the rest of the period, to 20 ms before the next one, so a turn that is early or
    // late by more than 20 ms fails.
    Wait(NewsExtra::kPeriodMs - 20);
    EXPECT_EQ(extra->GetCurrent(), 0);
    // Three texts turn 0, 1, 2 and then wrap to 0; the fourth turn shows that it goes on after the
    // wrap.
    for (int expected : {1, 2, 0, 1}) {
        Wait(40);
        EXPECT_EQ(extra->GetCurrent(), expected);
        EXPECT_EQ(Selected(), std::vector<int>{expected});
        Wait(NewsExtra::kPeriodMs - 40);
    }
    // While the panel does not draw, the texts stay.
    m_Panel->StopDrawing();
    // The loop ended 20 ms before a turn, so this wait passes exactly one due time, and the text
    // must still be 1.
    Wait(NewsExtra::kPeriodMs);
    EXPECT_EQ(extra->GetCurrent(), 1);
}

TEST_F(NewsExtraTest, OneTextStaysAndNoTextNeverTurns) {
    AddButtons(1);
    RecordingExtra* one = Load(Record(1));
    ASSERT_NE(one, nullptr);
    one->Open();
    Wait(3 * NewsExtra::kPeriodMs);
    EXPECT_EQ(one->GetCurrent(), 0);
    EXPECT_EQ(Selected(), std::vector<int>{0});
    RecordingExtra* none = Load(Record(0));
    ASSERT_NE(none, nullptr);
    none->Open();
    EXPECT_FALSE(none->IsCycling());
    // Within the text area (20, 100, 300, 280), where a click would open the current text's page
    // if there were one.
    const QVCPoint inside(50, 150);
    none->OnMouseDown(&inside);
    none->OnClick(&inside, 0);
    EXPECT_TRUE(none->m_Opened.empty());
}

TEST_F(NewsExtraTest, AMinimisedWindowTurnsTheTextsWithoutRepainting) {
    AddButtons(2);
    RecordingExtra* extra = Load(Record(2));
    ASSERT_NE(extra, nullptr);
    const plat::WindowHandle main = m_Host.App()->GetMainWindow();
    for (bool minimised : {true, false}) {
        m_Host.Pump();
        // Leaves the window with nothing to repaint, so that the update rectangle read below can
        // only come from OnTimer. The pump before it first handles what is still queued.
        plat::ValidateRect(main, nullptr);
        const plat::LParam style = plat::GetWindowLong(main, plat::GWL_STYLE);
        if (minimised) plat::SetWindowLong(main, plat::GWL_STYLE, style | plat::WS_MINIMIZE);
        const i32 before = extra->GetCurrent();
        // Called directly instead of through the clock, so exactly one turn happens in each pass
        // and no Open is needed.
        extra->OnTimer(nullptr);
        EXPECT_NE(extra->GetCurrent(), before);
        plat::Rect dirty;
        EXPECT_EQ(plat::GetUpdateRect(main, &dirty, false), !minimised);
        // Takes the minimised bit off again, so the second pass runs on a normal window.
        plat::SetWindowLong(main, plat::GWL_STYLE, style);
    }
}

TEST_F(NewsExtraTest, PressingDraggingAndReleasingOverTheButtons) {
    AddButtons(3);
    RecordingExtra* extra = Load(Record(3));
    ASSERT_NE(extra, nullptr);
    // onButton2 is (145, 310) and onButton0 (25, 310), both inside their buttons; away is outside
    // the buttons and the text area.
    const QVCPoint onButton2(ButtonRect(2).left + 5, 310), onButton0(ButtonRect(0).left + 5, 310), away(500, 450);
    const struct {
        const char* what;
        QVCPoint press, drag, release;
        std::vector<int> whileDragged;
        i32 current;
    } cases[] = {
        {"another button, released on it", onButton2, onButton2, onButton2, {2}, 2},
        {"another button, dragged off and released outside", onButton2, away, away, {0}, 0},
        {"the current button", onButton0, onButton0, onButton0, {0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        extra->Open();
        ASSERT_TRUE(extra->IsCycling());
        // A press stops the turning and captures the mouse, so that the text cannot change under
        // the user and moves outside the extra still reach it.
        extra->OnMouseDown(&c.press);
        EXPECT_FALSE(extra->IsCycling());
        EXPECT_EQ(m_Panel->GetCaptureObject(), extra);
        // While the mouse is over the pressed button, that one shows as selected; dragged off it,
        // the current text's button does again. The current text itself changes only on release.
        extra->OnMouseMove(&c.drag);
        EXPECT_EQ(Selected(), c.whileDragged);
        extra->OnClick(&c.release, 0);
        EXPECT_EQ(m_Panel->GetCaptureObject(), nullptr);
        EXPECT_EQ(extra->GetCurrent(), c.current);
        EXPECT_EQ(Selected(), std::vector<int>{c.current});
        EXPECT_EQ(extra->GetPressed(), -1);
        EXPECT_TRUE(extra->IsCycling());
        EXPECT_TRUE(extra->m_Opened.empty());
        // Back to the first text for the next case.
        extra->OnMouseDown(&onButton0);
        extra->OnClick(&onButton0, 0);
    }
}

TEST_F(NewsExtraTest, AClickOnTheTextOpensItsPageAndTurningResumesWhenTheScreenIsBack) {
    AddButtons(3);
    RecordingExtra* extra = Load(Record(3));
    ASSERT_NE(extra, nullptr);
    extra->Open();
    // Turns once, so the click must open page 701, that of the current text, and not 700, that of
    // the first.
    Wait(NewsExtra::kPeriodMs + 10);
    ASSERT_EQ(extra->GetCurrent(), 1);
    const QVCPoint text(100, 150);
    extra->OnMouseDown(&text);
    extra->OnClick(&text, 0);
    EXPECT_EQ(extra->m_Opened, std::vector<u32>{701});
    EXPECT_FALSE(extra->IsCycling());
    // Some page closes while the news screen is the current page: the texts turn again.
    extra->FireEvent(OnCloseEvent(), 0);
    EXPECT_TRUE(extra->IsCycling());
    // The period starts afresh when the turning resumes, so one period and 10 ms give exactly one
    // turn, from 1 to 2.
    Wait(NewsExtra::kPeriodMs + 10);
    EXPECT_EQ(extra->GetCurrent(), 2);
}

// The screen's own panel closing while the page opened from the text is away: the texts do not turn
// again, now or when some other page closes later.
TEST_F(NewsExtraTest, TheScreensOwnPanelClosingStopsTheTextsForGood) {
    AddButtons(2);
    RecordingExtra* extra = Load(Record(2));
    ASSERT_NE(extra, nullptr);
    extra->Open();
    const QVCPoint text(100, 150);
    extra->OnMouseDown(&text);
    extra->OnClick(&text, 0);
    ASSERT_EQ(extra->m_Opened, std::vector<u32>{700});
    ASSERT_FALSE(extra->IsCycling());
    m_Panel->FireEvent(OnCloseEvent(), 0);
    EXPECT_FALSE(extra->IsCycling());
    // The same event that starts the texts again in the test before; after the panel's own close
    // it must do nothing.
    extra->FireEvent(OnCloseEvent(), 0);
    EXPECT_FALSE(extra->IsCycling());
    Wait(NewsExtra::kPeriodMs + 10);
    EXPECT_EQ(extra->GetCurrent(), 0);
}

// A button that goes from the panel (the panel deletes it) is forgotten: the texts turn on without it, and
// presses find the buttons that are left.
TEST_F(NewsExtraTest, AButtonThatGoesIsForgotten) {
    AddButtons(3);
    RecordingExtra* extra = Load(Record(3));
    ASSERT_NE(extra, nullptr);
    extra->Open();
    m_Panel->GetObjects().Remove(m_Buttons[1]);
    // The pointer is dangling once the panel has deleted the button, and Selected() would follow
    // it.
    m_Buttons.erase(m_Buttons.begin() + 1);
    Wait(NewsExtra::kPeriodMs + 10);
    EXPECT_EQ(extra->GetCurrent(), 1);
    Wait(NewsExtra::kPeriodMs);
    EXPECT_EQ(extra->GetCurrent(), 2);
    const QVCPoint onGone(ButtonRect(1).left + 5, ButtonRect(1).top + 5), onLast(ButtonRect(2).left + 5, ButtonRect(2).top + 5);
    extra->OnMouseDown(&onGone);
    EXPECT_EQ(extra->GetPressed(), -1);
    extra->OnClick(&onGone, 0);
    extra->OnMouseDown(&onLast);
    // The texts keep their indexes when a button goes: the last button is still 2 and does not
    // move down to 1.
    EXPECT_EQ(extra->GetPressed(), 2);
    extra->OnClick(&onLast, 0);
}

// A text area turned inside out is refused with the record; one far apart is held within the column
// limits; a text whose frame cannot be made is told (message 1063) and stays empty.
TEST_F(NewsExtraTest, TextAreasAreProperRectanglesAndTextsThatCannotBeMadeAreTold) {
    AddButtons(2);
    NewsExtraRecord inverted = Record(1);
    inverted.m_TextArea = {300, 100, 20, 280};
    EXPECT_EQ(Load(inverted, false), nullptr);
    NewsExtraRecord far = Record(1);
    // The width would be 4,000,000,000, more than a 32-bit signed integer holds, so unlimited
    // edges could give a negative width.
    far.m_TextArea = {-2000000000, -2000000000, 2000000000, 2000000000};
    RecordingExtra* wide = Load(far, false);
    ASSERT_NE(wide, nullptr);
    EXPECT_GT(wide->GetTextArea().Width(), 0);
    EXPECT_GT(wide->GetTextArea().Height(), 0);

    QVCScriptedPresenter presenter;
    QVCErrorPresenter& before = GetErrorPresenter();
    SetErrorPresenter(&presenter);
    // Stands in for a reader that fails on every text. It must be in place before Load, which also
    // prepares the extra and so makes the texts.
    const NewsTextReader reader = SetNewsTextReader(
        [](QVCText&, const QVCString&, const StyleSheetEntry*, i32, i32) -> u16 { return 0; });
    RecordingExtra* extra = Load(Record(2));
    // Reader and presenter are put back before the next ASSERT, which leaves the test when it
    // fails; otherwise later tests would get the failing reader and a pointer to a presenter that
    // is gone.
    SetNewsTextReader(reader);
    SetErrorPresenter(&before);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->GetText(0), nullptr);
    EXPECT_EQ(extra->GetText(1), nullptr);
    ASSERT_EQ(presenter.GetShown().size(), 2u);
    for (const QVCScriptedPresenter::Shown& shown : presenter.GetShown())
        EXPECT_NE(std::string(shown.m_Message.GetBuffer()).find("running low on memory"), std::string::npos);
    EXPECT_EQ(extra->Draw(nullptr, nullptr), 1);
}

// The texts are SGML laid out with the title's news screen sheet: their tags give styles and are not shown.
TEST_F(NewsExtraTest, TheTextsAreSgmlLaidOutWithTheNewsScreensSheet) {
    AddButtons(1);
    NewsExtraRecord r = Record(1);
    r.m_Texts[0].m_Text.m_Text = "<p><b>1912</b> The liner sinks.</p>";
    RecordingExtra* extra = Load(r);
    ASSERT_NE(extra, nullptr);
    const QVCText* text = extra->GetText(0);
    ASSERT_NE(text, nullptr);
    const QVCParagraph* p = text->m_First;
    ASSERT_NE(p, nullptr);
    QVCCharString plain;
    const QVCTextPos from{0, 0}, to{0, static_cast<i32>(p->GetGlyphCount())};
    text->Write(plain, 0, 0, &from, &to);
    EXPECT_EQ(std::string(plain.Text()), "1912 The liner sinks.");
    // The year bold, the rest not; all in the sheet's face.
    auto font = [p](std::size_t i) -> const QVCFontDesc* {
        QVCFont* f = i < p->m_Glyphs.size() && p->m_Glyphs[i].Get() ? p->m_Glyphs[i].Get()->GetFont() : nullptr;
        return f ? &f->GetDesc() : nullptr;
    };
    // Index 0 is in the year; index 6 lies beyond its four digits and the space, in the text after
    // the bold tag.
    for (std::size_t i : {std::size_t{0}, std::size_t{6}}) {
        ASSERT_NE(font(i), nullptr) << i;
        EXPECT_EQ(font(i)->m_Weight, i == 0 ? 700 : 400) << i;
        EXPECT_EQ(std::string(font(i)->m_Face), "Times New Roman") << i;
    }
}

TEST_F(NewsExtraTest, ATextAreaAtTheEndsOfTheRangeIsHeldWithinTheEdgeLimit) {
    AddButtons(2);
    NewsExtraRecord wide = Record(2);
    // Here even right minus left overflows, so each edge has to be limited by itself before a
    // width is taken.
    wide.m_TextArea = {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1};
    RecordingExtra* extra = Load(wide);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->GetTextArea(), QVCRect(-kEdgeLimit, -kEdgeLimit, kEdgeLimit, kEdgeLimit));
    ASSERT_NE(extra->GetText(1), nullptr);
    EXPECT_GT(extra->GetText(1)->GetParagraphCount(), 0);
}

} // namespace
