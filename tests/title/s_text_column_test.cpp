#include "components/component_host.h"
#include "engine/action_scheduler.h"
#include "engine/product_services.h"
#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_object.h"
#include "engine/title_services.h"
#include "foundation/registry.h"
#include "graphics/dib.h"
#include "graphics/offscreen_slate.h"
#include "graphics/display_host.h"
#include "graphics/wing_dc_pool.h"
#include "news_fixture.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"
#include "program_palette_host.h"
#include "text/paragraph.h"
#include "title/link_action.h"
#include "title/link_target.h"
#include "title/ns_text_column.h"
#include "title/registered_names.h"
#include "title/s_text_column.h"
#include "title/scroll_bar.h"

#include <map>
#include <string>
#include <vector>

using namespace testsupport;
using namespace newstest;

namespace {

// Timers on a clock that moves only when told: each started timer fires once per period passed.
class VirtualClock : public QVCComponentHost {
public:
    VirtualClock() { m_Previous = SetComponentHost(this); }
    ~VirtualClock() override { SetComponentHost(m_Previous); }
    bool StartTimer(QVCObject* owner, i32* outSlot, u32 periodMs) override {
        m_Timers[owner] = {periodMs, m_Now + periodMs};
        if (outSlot) *outSlot = 1;
        return true;
    }
    bool StopTimer(QVCObject* owner, i32) override { return m_Timers.erase(owner) > 0; }
    void Advance(u32 ms) {
        for (const u32 end = m_Now + ms; m_Now < end;) {
            ++m_Now;
            for (auto& [owner, timer] : std::map<QVCObject*, Timer>(m_Timers))
                if (m_Timers.count(owner) && timer.next == m_Now) {
                    m_Timers[owner].next += timer.period;
                    const QVCTimerMessage tick;
                    static_cast<QVCDisplayObject*>(owner)->OnTimer(&tick);
                }
        }
    }
    struct Timer {
        u32 period, next;
    };
    std::map<QVCObject*, Timer> m_Timers;
    u32 m_Now = 0;
    QVCComponentHost* m_Previous = nullptr;
};

// Counts the "Link" actions started.
class LinkWatcher : public QVCObject {
public:
    void OnPreNotify(QVCSubscription*, void*) override { ++m_Started; }
    int m_Started = 0;
};

// The application's title data, and a scheduler of its own whose queued actions the test runs.
class SchedulingServices : public QVCProductServices {
public:
    explicit SchedulingServices(QVCProduct* app) : m_App(app) { m_Previous = SetProductServices(this); }
    ~SchedulingServices() override {
        m_Scheduler.Flush(0);
        SetProductServices(m_Previous);
    }
    QVCTitleData* GetTitleData() override { return &m_App->GetTitleData(); }
    QVCActionScheduler* GetScheduler() override { return &m_Scheduler; }

    QVCProduct* m_App;
    QVCActionScheduler m_Scheduler;
    QVCProductServices* m_Previous = nullptr;
};

// A page that is never shown; its slate is an off-screen one of the screen's size.
class StillPage : public QVCPage {
public:
    i16 Prepare() override { return 1; }
    QVCSlate* CreateSlate() override { return new QVCOffscreenSlate(640, 480); }
    i16 ReleaseSlate(QVCSlate* slate) override {
        delete slate;
        return 1;
    }
};

constexpr i16 kColumnWindow = 30;
constexpr i16 kBarWindow = 31;

// The link styles of the story sheet, by colour: a link, a darker red that is not one, and the two edges.
const char* const kSheet =
    "style p { new_par 1 }\n"
    "style a { text_colour 255 0 0 }\n"
    "style edge { text_colour 190 189 189 }\n"
    "style dark { text_colour 189 0 0 }\n"
    "style amber { text_colour 255 190 0 }\n";

const char* const kStory = "<p>See the <a>Harbour Bridge</a> and <a>Ferry</a>x<a>Quay</a> now, <edge>e</edge>"
                           "<dark>d</dark><amber>m</amber>.</p><p>The <a>river</a></p><p><a>bank</a> ends.</p>";

// A story page: a "Display" panel with a story column (window 30) and its text bar (31); the title's
// style sheet "two" is entry 2 of the string table.
class STextColumnTest : public NewsTitleFixture {
protected:
    TitlePartDescription Part() override {
        TitlePartDescription part = ReviewPart();
        part.m_StyleSheets = {{"two", kSheet}};
        return part;
    }
    void SetUp() override {
        NewsTitleFixture::SetUp();
        LinkRegisteredNames();
        SetDisplayHost(&m_Palette);
        RecordWriter strings;
        strings.I16(2);
        for (const std::string text : {"one", "two"}) {
            strings.I16(static_cast<std::int16_t>(text.size()));
            for (char c : text) strings.U8(static_cast<std::uint8_t>(c));
        }
        QVCStream table(strings.Data().data(), static_cast<u32>(strings.Size()));
        ASSERT_TRUE(m_App->LoadStringTable(table, static_cast<u32>(strings.Size())));
        m_Page = new StillPage;
        auto* definition = new QVCPageDefinition;
        m_Panel = new QVCDisplayPanel;
        definition->m_Panels.AddTail(m_Panel);
        m_Page->SetDefinition(definition);
        m_Panel->SetPage(m_Page);
        m_Panel->SetRect(QVCRect(0, 0, 640, 480));
    }
    void TearDown() override {
        delete m_Page;
        SetDisplayHost(nullptr);
        NewsTitleFixture::TearDown();
    }
    static STextColumnRecord Record(const std::string& story, QVCRect view = QVCRect(20, 10, 220, 70)) {
        STextColumnRecord r;
        r.m_Object.m_Window = kColumnWindow;
        r.m_Object.m_Left = view.left;
        r.m_Object.m_Top = view.top;
        r.m_Object.m_Right = view.right;
        r.m_Object.m_Bottom = view.bottom;
        r.m_View = {view.left, view.top, view.right, view.bottom};
        r.m_StyleSheet = 2;
        r.m_Text.m_Text = story;
        return r;
    }
    STextColumn* Load(const STextColumnRecord& record, i16* loaded = nullptr) {
        RecordWriter w;
        record.Write(w);
        QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
        auto* column = new STextColumn;
        const i16 result = column->Load(&s, m_Panel, STextColumn::ClassName());
        if (loaded) *loaded = result;
        if (result != 1) {
            delete column;
            return nullptr;
        }
        m_Panel->GetObjects().Insert(column);
        return column;
    }
    // A text bar on the panel with arrows 16 x 12 and a thumb 16 x 20, whose down arrow holds the panel's
    // origin, where the mouse of the test program stays.
    TextScrollBar* AddBar() {
        auto* bar = static_cast<TextScrollBar*>(CreateTextScrollBar());
        bar->InitObject(m_Panel, QVCClassName());
        const u32 number = kBarWindow;
        bar->SetHwnd(&number);
        bar->SetRect(QVCRect(0, -50, 16, 10));
        QVCDibHandle bitmaps[ScrollBar::kBitmapCount];
        const std::pair<i16, i16> sizes[4] = {{16, 12}, {16, 12}, {16, 20}, {16, 8}};
        const plat::DcHandle dc = GetWinGDCPool().AllocDC();
        for (int i = 0; i < 4; ++i) {
            void* bits = nullptr;
            bitmaps[i] = CreateWinGBitmap(dc, GetCurrentPalette(), sizes[i].first, sizes[i].second, &bits, nullptr);
        }
        GetWinGDCPool().FreeDC(dc);
        bar->SetBitmaps(bitmaps);
        m_Panel->GetObjects().Insert(bar);
        return bar;
    }
    // A point of the panel on character ch of paragraph para: its left or right half.
    static QVCPoint On(STextColumn* column, i32 para, i32 ch, bool rightHalf = false) {
        i32 x0 = 0, x1 = 0, baseline = 0, above = 0, below = 0;
        column->GetText().GetCaretInfo(QVCTextPos{para, ch}, &x0, &baseline, &above, &below);
        column->GetText().GetCaretInfo(QVCTextPos{para, ch + 1}, &x1, nullptr, nullptr, nullptr);
        const i32 x = rightHalf ? x1 - 1 : x0 + 1;
        return QVCPoint(column->GetViewRect().left + x, column->GetViewRect().top + baseline - 2);
    }
    static i32 IndexOf(const std::string& text, const std::string& what) {
        return static_cast<i32>(text.find(what));
    }

    testsupport::ProgramPaletteHost m_Palette; // off-screen slates in the program palette
    QVCPage* m_Page = nullptr;
    QVCDisplayPanel* m_Panel = nullptr; // the page's
};

TEST_F(STextColumnTest, TheRecordIsReadInOrderAndTheSecondPartnerWins) {
    STextColumnRecord r = Record("<p>Short.</p>");
    r.m_Words = {3, 4, 5, 6};
    r.m_KeepText = 1;
    r.m_PartnerA = 12;
    r.m_PartnerB = kBarWindow;
    r.m_Background = {10, 20, 30};
    r.m_Links = {{"Harbour Bridge", 7, 1}, {"Ferry", 8, 2}};
    STextColumn* column = Load(r);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetViewRect(), QVCRect(20, 10, 220, 70));
    EXPECT_STREQ(column->GetStyleSheetName().GetBuffer(), "two");
    EXPECT_EQ(column->GetBackColour(), QVCColour(10, 20, 30));
    EXPECT_EQ(column->GetPartnerNumber(), kBarWindow);
    ASSERT_EQ(column->GetHyperlinks().GetCount(), 2);
    HyperlinkListIterator second(column->GetHyperlinks());
    second.First();
    second.Next();
    ASSERT_TRUE(second.HasCurrent());
    EXPECT_STREQ(second.Current()->m_Name.GetBuffer(), "Ferry");
    EXPECT_EQ(second.Current()->m_Kind, 2);
    EXPECT_EQ(column->Prepare(), 1);
    EXPECT_STREQ(column->GetSource().m_Text.GetBuffer(), "<p>Short.</p>"); // kept

    // A negative link count reads none; without the keep flag the source goes once the text is built.
    r.m_KeepText = 0;
    r.m_LinkCount = 0xFFFF;
    column = Load(r);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetHyperlinks().GetCount(), 0);
    column->Prepare();
    EXPECT_TRUE(column->GetSource().m_Text.IsEmpty());
}

TEST_F(STextColumnTest, EveryCutOfTheRecordLoadsWithoutHarm) {
    STextColumnRecord r = Record(kStory);
    r.m_PartnerA = 1;
    r.m_PartnerB = 2;
    r.m_Links = {{"Ferry", 8, 1}};
    r.m_LinkCount = 40; // more than the record holds
    RecordWriter w;
    r.Write(w);
    for (std::size_t cut = 0; cut <= w.Size(); ++cut) {
        QVCStream s(w.Data().data(), static_cast<u32>(cut));
        auto* column = new STextColumn;
        const i16 loaded = column->Load(&s, m_Panel, STextColumn::ClassName());
        EXPECT_LE(column->GetHyperlinks().GetCount(), 1) << cut;
        if (loaded != 1) {
            delete column;
            continue;
        }
        m_Panel->GetObjects().Insert(column);
        EXPECT_EQ(column->Prepare(), 1) << cut;
        const QVCPoint p(30, 20);
        column->OnMouseMove(&p);
        column->OnClick(&p, 0);
        column->LineDown();
        m_Panel->GetObjects().Remove(column); // deletes it
    }
}

TEST_F(STextColumnTest, PictureNamesTakeThePagesFolderUnlessMarked) {
    STextColumn* column = Load(Record("<p>x</p>"));
    ASSERT_NE(column, nullptr);
    column->Prepare();
    const std::string folder = STextColumn::GetPictureFolder().GetBuffer();
    const std::pair<const char*, std::string> cases[] = {
        {"harbour", folder + "harbour.PNG"}, {"~loose.png", "~loose.png"}, {"@12", "@12"},
        {"\\PICS\\A.PNG", "\\PICS\\A.PNG"},  {"", ""},
    };
    for (const auto& [given, expected] : cases) {
        QVCString name(given);
        STextColumn::MakePictureName(name);
        EXPECT_EQ(std::string(name.GetBuffer()), expected) << given;
    }
}

TEST_F(STextColumnTest, LinkColoursAreRedWithLittleGreenAndBlue) {
    const std::pair<QVCColour, u16> cases[] = {
        {QVCColour(255, 0, 0), 1},   {QVCColour(190, 189, 189), 1}, {QVCColour(189, 0, 0), 0},
        {QVCColour(255, 190, 0), 0}, {QVCColour(255, 0, 190), 0},   {QVCColour(0, 0, 0), 0},
    };
    for (const auto& [colour, link] : cases)
        EXPECT_EQ(STextColumn::IsLinkColour(colour), link) << int(colour.red) << "," << int(colour.green) << ","
                                                           << int(colour.blue);
}

TEST_F(STextColumnTest, TheRunUnderAPointIsTheLinkThatTouchesIt) {
    STextColumn* column = Load(Record(kStory, QVCRect(20, 10, 620, 200)));
    ASSERT_NE(column, nullptr);
    column->Prepare();
    const std::string first = "See the Harbour Bridge and FerryxQuay now, edm.";
    struct Case {
        i32 para, ch;
        bool right;
        const char* run;
    };
    const i32 x = IndexOf(first, "xQuay");
    const Case cases[] = {
        {0, IndexOf(first, "bour"), false, "Harbour Bridge"},
        {0, IndexOf(first, "Harbour"), false, "Harbour Bridge"},          // its first character
        {0, IndexOf(first, " and") - 1, true, "Harbour Bridge"},          // the right half of its last one
        {0, IndexOf(first, "See"), false, ""},                            // plain text
        {0, x, false, "Ferry"},                                           // the black x between two runs
        {0, x, true, "Quay"},
        {0, IndexOf(first, "edm"), false, "e"},                           // (190, 189, 189)
        {0, IndexOf(first, "dm"), true, ""},                              // (189, 0, 0) after the edge's half
        {0, IndexOf(first, "m."), false, ""},                             // (255, 190, 0)
        {2, 1, false, "bank"},                                            // a paragraph end ends a run
        {1, 8, true, "river"},
    };
    for (const Case& c : cases) {
        const QVCPoint p = On(column, c.para, c.ch, c.right);
        EXPECT_EQ(std::string(column->GetLinkAt(p).GetBuffer()), c.run) << c.para << ":" << c.ch << (c.right ? "r" : "l");
    }
    EXPECT_TRUE(column->GetLinkAt(QVCPoint(5, 5)).IsEmpty()); // outside the view
}

TEST_F(STextColumnTest, AClickOnALinkStartsTheLinksOfEveryMatchingRecord) {
    STextColumnRecord r = Record(kStory, QVCRect(20, 10, 620, 200));
    r.m_Links = {{"harbour bridge", 7, 1}, {"Ferry", 8, 1}, {"HARBOUR BRIDGE ", 9, 1}};
    STextColumn* column = Load(r);
    ASSERT_NE(column, nullptr);
    column->Prepare();
    SchedulingServices services(m_App);
    LinkWatcher watcher;
    QVCSubscription* starts = SubscribeToActionStart(&watcher, ActionNamed("Link"), 0, nullptr);
    const std::string first = "See the Harbour Bridge and FerryxQuay now, edm.";
    struct Case {
        i32 ch;
        u16 flags;
        int links;
    };
    const Case cases[] = {{IndexOf(first, "Bridge"), 0, 2}, {IndexOf(first, "erry"), 0, 1},
                          {IndexOf(first, "Quay"), 0, 0},   {IndexOf(first, "See"), 0, 0},
                          {IndexOf(first, "Bridge"), 1, 0}};
    for (const Case& c : cases) {
        watcher.m_Started = 0;
        const QVCPoint p = On(column, 0, c.ch);
        EXPECT_EQ(column->OnClick(&p, c.flags), 1);
        services.m_Scheduler.Run();
        EXPECT_EQ(watcher.m_Started, c.links) << c.ch << " " << c.flags;
    }
    Unsubscribe(starts);
}

TEST_F(STextColumnTest, SetLinksMarksAnchorsWithoutAccentsOrCaseAndOnlyWholeWords) {
    STextColumn* column = Load(Record("<p>Caf&eacute; CAFE cafeteria caf&eacute;.</p>", QVCRect(0, 0, 600, 100)));
    ASSERT_NE(column, nullptr);
    column->Prepare();
    HyperlinkRecord anchor;
    anchor.m_Name = QVCString("cafe");
    const HyperlinkRecord* records[] = {&anchor, nullptr};
    column->SetLinks(1, records, QVCTextPos{0, 0}, QVCTextPos{0, 0});
    EXPECT_EQ(column->GetLinksShown(), 1);
    const QVCParagraph* p = column->GetText().GetParagraph(0);
    ASSERT_NE(p, nullptr);
    std::string marks;
    for (const QVCFormatRun& run : p->m_Runs)
        for (u32 i = 0; i < run.m_Length; ++i) marks += run.m_Format.m_Highlight ? 'h' : '.';
    EXPECT_EQ(marks, "hhhh.hhhh...........hhhh.");

    // Without records the range is set or cleared.
    column->SetLinks(0, nullptr, QVCTextPos{0, 0}, QVCTextPos{QVCTextPos::kEnd, QVCTextPos::kEnd});
    marks.clear();
    for (const QVCFormatRun& run : column->GetText().GetParagraph(0)->m_Runs)
        for (u32 i = 0; i < run.m_Length; ++i) marks += run.m_Format.m_Highlight ? 'h' : '.';
    EXPECT_EQ(marks, std::string(25, '.'));

    // The panel's preparation hands the page's records to the story columns.
    ASSERT_NE(TextColumnLinks().m_STextColumn, nullptr);
}

// A long story in a short view: the held down arrow of the column's bar steps the column's line at once,
// waits two ticks of 100 ms, then steps a line a tick; the bar follows the column, and Home and End change nothing.
TEST_F(STextColumnTest, AHeldBarArrowRepeatsTheColumnsLinesOnTheClock) {
    std::string story;
    for (int i = 0; i < 30; ++i) story += "<p>Line " + std::to_string(i) + " of the story.</p>";
    STextColumnRecord r = Record(story);
    r.m_PartnerA = 99; // replaced by the second number
    r.m_PartnerB = kBarWindow;
    STextColumn* column = Load(r);
    ASSERT_NE(column, nullptr);
    TextScrollBar* bar = AddBar();
    VirtualClock clock;
    ASSERT_EQ(column->Prepare(), 1);
    ASSERT_EQ(column->GetScrollBar(), bar);
    ASSERT_EQ(bar->GetPartner(), column);
    ASSERT_GT(column->GetText().GetMaxScroll(), 0);
    i32 minimum = -1, maximum = -1;
    bar->GetRange(&minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, column->GetText().GetMaxScroll());

    // A twin column gives the text's own line steps.
    STextColumn* twin = Load(Record(story, QVCRect(300, 10, 500, 70)));
    ASSERT_NE(twin, nullptr);
    twin->Prepare();
    std::vector<i32> pages{0};
    for (int i = 0; i < 4; ++i) {
        twin->LineDown();
        pages.push_back(twin->GetText().GetScroll());
    }
    ASSERT_GT(pages[1], 0);
    const QVCPoint below(0, 0); // the down arrow, where the mouse stays
    bar->OnMouseDown(&below);
    ASSERT_EQ(bar->GetPressedPart(), ScrollBar::kDownArrow);
    ASSERT_EQ(clock.m_Timers.count(bar), 1u);
    EXPECT_EQ(clock.m_Timers[bar].period, ScrollBar::kRepeatPeriod);
    std::vector<i32> shown{column->GetText().GetScroll()};
    for (int tick = 0; tick < 5; ++tick) {
        clock.Advance(100);
        shown.push_back(column->GetText().GetScroll());
        EXPECT_EQ(bar->GetPosition(), column->GetText().GetScroll());
        EXPECT_EQ(column->GetPosition(), column->GetText().GetScroll());
    }
    // At once, then nothing for two ticks, then a line a tick.
    const std::vector<i32> expected = {pages[1], pages[1], pages[1], pages[2], pages[3], pages[4]};
    EXPECT_EQ(shown, expected);
    bar->OnClick(&below, 0);
    EXPECT_EQ(clock.m_Timers.count(bar), 0u);
    clock.Advance(500);
    EXPECT_EQ(column->GetText().GetScroll(), pages[4]);

    column->Home();
    column->End();
    EXPECT_EQ(column->GetText().GetScroll(), pages[4]);
    column->PageDown();
    EXPECT_GT(column->GetText().GetScroll(), pages[4]);
    column->ScrollTo(0);
    EXPECT_EQ(column->GetText().GetScroll(), 0);
    EXPECT_EQ(bar->GetPosition(), 0);

    // A bar that goes first leaves the column scrolling on its own.
    m_Panel->GetObjects().Remove(bar);
    EXPECT_EQ(column->GetScrollBar(), nullptr);
    column->LineDown();
    EXPECT_GT(column->GetText().GetScroll(), 0);
}

// The text is built once however often the page is prepared, and the scroll steps share one off-screen
// slate.
TEST_F(STextColumnTest, TheTextIsBuiltOnceAndScrollStepsShareOneSlate) {
    std::string story;
    for (int i = 0; i < 30; ++i) story += "<p>Line " + std::to_string(i) + "</p>";
    STextColumn* column = Load(Record(story));
    ASSERT_NE(column, nullptr);
    column->Prepare();
    const QVCParagraph* built = column->GetText().m_First;
    column->Prepare();
    EXPECT_EQ(column->GetText().m_First, built);
    for (int i = 0; i < 8; ++i) column->LineDown();
    column->PageUp();
    EXPECT_GT(column->GetText().GetScroll(), 0);
    EXPECT_EQ(column->GetOffscreenCount(), 1u);
}

// A view larger than the screen scrolls through its panel's repaint: no picture of more than can be seen
// is made for it.
TEST_F(STextColumnTest, AViewLargerThanTheScreenScrollsWithoutAnOffscreenSlate) {
    std::string story;
    for (int i = 0; i < 30; ++i)
        story += "<p>Line " + std::to_string(i) + "</p>";
    const QVCRect view(0, 10, 16000, 70);
    ASSERT_GT(view.Width(), plat::GetSystemMetrics(plat::SM_CXSCREEN));
    STextColumn* column = Load(Record(story, view));
    ASSERT_NE(column, nullptr);
    column->Prepare();
    column->LineDown();
    EXPECT_GT(column->GetText().GetScroll(), 0);
    EXPECT_EQ(column->GetOffscreenCount(), 0u);
}

// The marks of a text, paragraph after paragraph: 'h' for a highlighted character, '.' for another.
std::string Marks(const QVCText& text) {
    std::string marks;
    for (const QVCParagraph* p = text.m_First; p != nullptr; p = p->m_Next)
        for (const QVCFormatRun& run : p->m_Runs)
            for (u32 i = 0; i < run.m_Length; ++i) marks += run.m_Format.m_Highlight ? 'h' : '.';
    return marks;
}

// While a followed link's target is pending, the panels prepared on arrival mark its anchor texts: in every
// story and news column when it names no object, only in the "SBTextColumn" it names otherwise, nowhere
// when it has no anchors; once the target goes, nothing is marked.
TEST_F(STextColumnTest, APendingLinksAnchorsAreMarkedInTheColumnsOfThePanelsPreparedOnArrival) {
    const char* const story = "<p>The treaty is signed at Versailles.</p>";
    const std::string treaty = "....hhhhhh..............hhhhhhhhhh.", none(treaty.size(), '.');
    const QVCClassName sb(DisplayClassRegistry().FindId(QVCString("sbtextcolumn")));
    ASSERT_GE(sb.m_Id, 0);
    constexpr i16 kSbWindow = 40;
    struct Case {
        const char* name;
        i32 object;
        std::vector<const char*> anchors;
        bool pending;
        std::string story, news, named;
    } cases[] = {
        {"every column", -1, {"TREATY", "versailles"}, true, treaty, treaty, none},
        {"the named one", kSbWindow, {"Treaty", "Versailles"}, true, none, none, treaty},
        {"no anchors", -1, {}, true, none, none, none},
        {"gone", -1, {"treaty", "versailles"}, false, none, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkTarget target;
        target.m_ObjectId = c.object;
        for (const char* a : c.anchors) target.AddParameter(QVCString(a));
        SetPendingLinkTarget(target);
        if (!c.pending) DeletePendingLinkTarget();
        EXPECT_EQ(g_LinkSetting != nullptr, c.pending);

        STextColumn* column = Load(Record(story, QVCRect(0, 0, 600, 100)));
        ASSERT_NE(column, nullptr);
        std::vector<NSTextColumn*> news;
        for (const auto& [name, window] : {std::pair{NSTextColumn::ClassName(), kColumnWindow + 2},
                                          std::pair{QVCClassName(sb), static_cast<int>(kSbWindow)}}) {
            NSTextColumnRecord r;
            r.m_Object.m_Window = static_cast<std::int16_t>(window);
            r.m_Rect = {0, 100, 600, 200};
            r.m_StyleSheet = 2;
            r.m_Text.m_Text = story;
            RecordWriter w;
            r.Write(w);
            QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
            auto* n = new NSTextColumn;
            ASSERT_EQ(n->Load(&s, m_Panel, name), 1);
            m_Panel->GetObjects().Insert(n);
            news.push_back(n);
        }
        EXPECT_EQ(m_Panel->Prepare(), 1);
        EXPECT_EQ(Marks(column->GetText()), c.story);
        EXPECT_EQ(Marks(news[0]->GetText()), c.news);
        EXPECT_EQ(Marks(news[1]->GetText()), c.named);
        for (QVCDisplayObject* o : {static_cast<QVCDisplayObject*>(column), static_cast<QVCDisplayObject*>(news[0]),
                                    static_cast<QVCDisplayObject*>(news[1])})
            m_Panel->GetObjects().Remove(o); // and deleted
        // Clearing the pending target in place ends its setting too.
        if (LinkTarget* pending = PendingLinkTarget()) {
            pending->ClearTarget();
            EXPECT_EQ(g_LinkSetting, nullptr);
            delete pending;
        }
    }
}

// A bar's pictures are its own: when it goes, its bitmaps go with it (each page with a bar that opened and
// closed used to leave them behind).
TEST_F(STextColumnTest, ABarThatGoesDeletesItsBitmaps) {
    TextScrollBar* bar = AddBar();
    std::vector<plat::BitmapHandle> held;
    for (i32 i = 0; i < 4; ++i) held.push_back(bar->GetBitmap(i).m_Bitmap);
    plat::BitmapDesc desc;
    for (plat::BitmapHandle bitmap : held) ASSERT_TRUE(plat::GetObject(bitmap, &desc));
    m_Panel->GetObjects().RemoveAll();
    for (plat::BitmapHandle bitmap : held) EXPECT_FALSE(plat::GetObject(bitmap, &desc));
}

} // namespace
