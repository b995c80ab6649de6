#include "component_writer.h"
#include "components/collage.h"
#include "engine/action_scheduler.h"
#include "engine_fixture.h"
#include "foundation/stream.h"
#include "index_source.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"
#include "text/char_string.h"
#include "text/formats.h"
#include "text/paragraph.h"
#include "title/index_list.h"
#include "title/link_action.h"
#include "title/ns_text_column.h"
#include "title/registered_names.h"
#include "title/small_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace enginetest;
using testsupport::IndexEntryRecord;

namespace {

constexpr std::uint16_t kCollageClass = 20;

// Whether the characters of a row's text are highlighted: "all", "none" or "some" ("empty" without text).
std::string Highlight(IndexListItem* row) {
    if (row == nullptr || row->m_Text == nullptr) return "empty";
    const QVCText& text = row->m_Text->GetText();
    int on = 0, off = 0;
    for (i32 p = 0; p < text.GetParagraphCount(); ++p)
        for (const QVCFormatRun& run : text.GetParagraph(p)->m_Runs)
            if (run.m_Length > 0) (run.m_Format.m_Highlight ? on : off) += static_cast<int>(run.m_Length);
    return on + off == 0 ? "empty" : off == 0 ? "all" : on == 0 ? "none" : "some";
}

// The row's text as laid out.
std::string Plain(IndexListItem* row) {
    QVCCharString out;
    row->m_Text->GetText().Write(out, 0, 0);
    return out.Text();
}

// Hears the subscriptions it is given.
class Listener : public QVCObject {
public:
    void OnPostNotify(QVCSubscription*, void*) override { ++m_Heard; }
    int m_Heard = 0;
};

// A page with a panel holding the index collage (window 1) of the given size.
class IndexListTest : public ::testing::Test {
protected:
    void Open(const std::vector<IndexEntryRecord>& entries, std::uint16_t rowHeight = 15,
              QVCRect rect = QVCRect(0, 0, 200, 150)) {
        LinkRegisteredNames();
        ExtraClassNames() = {{"collage", kCollageClass}};
        testsupport::CollageRecord collage;
        collage.dataManager = "IndexDataManager";
        collage.dataManagerPart = testsupport::IndexListRecord(rowHeight, "", "", 12, "row", 0);
        ObjectSpec list;
        list.classId = kCollageClass;
        list.window = 1;
        list.rect = rect;
        list.tail = testsupport::CollageTail(collage);
        ASSERT_TRUE(m_World.LoadTitle({PanelRecord(0, 3, {list})}));
        m_Page = m_World.OpenPage(QVCRect(0, 0, 640, 480));
        // The fixture's slates are not the drawing library's, which the rows' texts draw on.
        m_Page->m_NoSlates = true;
        QVCPanelObject* panel = m_World.AddPanel(m_Page, 0);
        ASSERT_NE(panel, nullptr);
        const u32 window = 1;
        m_List = dynamic_cast<QVCCollage*>(panel->FindObjectByWindow(&window));
        ASSERT_NE(m_List, nullptr);
        m_Index = dynamic_cast<IndexDataManager*>(m_List->GetDataManager());
        ASSERT_NE(m_Index, nullptr);
        m_Index->SetSource(&m_Source);
        Reload(entries);
    }
    // Attached again over the entries.
    void Reload(const std::vector<IndexEntryRecord>& entries) {
        m_Source.Set(entries);
        Reattach();
    }
    void Reattach() {
        m_Index->Attach(m_List);
        m_List->GetArrangement()->Attach(m_List);
        m_List->UpdatePageSize();
    }
    void TearDown() override {
        ExtraClassNames().clear();
    }

    // Loads and places the rows as drawing them would.
    void LoadRows() { testsupport::PlaceRows(*m_Index, m_Index->GetVisibleRows(), 200); }
    // A click on the text of a row, as the row's refresh finds it.
    void Click(i32 row) {
        LoadRows();
        m_Index->RefreshAt(QVCPoint(150, 16 * row + 4));
    }
    // A click on the text of a row as the row's "CollageRefresh" runs it: the mouse on the row, the collage
    // refreshed with the row's number.
    void ClickThroughCollage(i32 row) {
        LoadRows();
        const QVCRect panel = m_List->GetPanel()->GetRect();
        plat::Point screen{panel.left + 150, panel.top + 16 * row + 4};
        plat::ClientToScreen(m_Page->GetWindow(), &screen);
        ASSERT_TRUE(plat::SetCursorPos(screen.x, screen.y));
        m_List->Refresh(row);
    }
    // The text of the selected row ("none" without a selection).
    std::string Selected() {
        const std::vector<std::string> rows = Rows();
        const i32 s = m_List->GetSelection();
        return s >= 0 && s < static_cast<i32>(rows.size()) ? rows[static_cast<std::size_t>(s)] : std::string("none");
    }
    // Draws the loaded rows as the collage does, the selected one as selected.
    void DrawRows() {
        LoadRows();
        for (i32 r = 0; r < m_Index->GetCount(); ++r)
            if (IndexListItem* row = m_Index->CachedRow(r))
                m_Index->DrawItemObject(row, row->GetRect(), nullptr, r == m_List->GetSelection() ? 1 : 0);
    }
    std::vector<std::string> Rows() { return testsupport::OutlineRows(m_Index->GetRoot(), m_Index->GetCount()); }

    // The actions queued so far, by kind, with a refresh's value and a link's presence.
    std::vector<std::string> Queued() {
        std::vector<std::string> out;
        QVCActionScheduler* scheduler = m_World.m_Product.m_Scheduler;
        for (i32 l = 0; l < scheduler->GetLevelCount(); ++l) {
            QVCActionLevel* level = scheduler->GetLevel(l);
            for (QVCAction* a = level->GetFirst(); a != nullptr; a = level->GetNext(a)) {
                if (auto* refresh = dynamic_cast<CollageRefresh*>(a))
                    out.push_back("refresh " + std::to_string(refresh->GetValue()));
                else if (dynamic_cast<LinkAction*>(a))
                    out.push_back("link");
                else
                    out.push_back("?");
            }
        }
        return out;
    }

    EngineFixture m_World;
    testsupport::IndexSourceFixture m_Source;
    TestPage* m_Page = nullptr;
    QVCCollage* m_List = nullptr;
    IndexDataManager* m_Index = nullptr;
};

using V = std::vector<std::string>;

// Headings open below themselves and push the rows after them down; closing takes their open
// descendants away again.
TEST_F(IndexListTest, HeadingsOpenAndCloseWithTheRowsRenumbered) {
    Open(testsupport::SmallIndex());
    EXPECT_EQ(Rows(), (V{"-People", "-Places", "Armistice"}));
    Click(0);
    EXPECT_EQ(Rows(), (V{"+People", "  Clemenceau", "  Foch", "  Wilson", "-Places", "Armistice"}));
    Click(4);
    EXPECT_EQ(Rows(), (V{"+People", "  Clemenceau", "  Foch", "  Wilson", "+Places", "  -France", "  Versailles",
                         "Armistice"}));
    Click(5);
    EXPECT_EQ(Rows(), (V{"+People", "  Clemenceau", "  Foch", "  Wilson", "+Places", "  +France", "    Verdun",
                         "    Paris", "  Versailles", "Armistice"}));
    EXPECT_EQ(m_Index->GetCount(), 10);
    Click(4);
    EXPECT_EQ(Rows(), (V{"+People", "  Clemenceau", "  Foch", "  Wilson", "-Places", "Armistice"}));
    Click(0);
    EXPECT_EQ(Rows(), (V{"-People", "-Places", "Armistice"}));
    EXPECT_EQ(m_Index->GetCount(), 3);
}

// Damaged indexes end the walk where they stop moving forward or leave the catalogue; an entry that
// does not load ends it there. Nothing is read twice or outside the catalogue.
TEST_F(IndexListTest, DamagedIndexesEndTheWalk) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<IndexEntryRecord>&);
        V rows;
    };
    const Case cases[] = {
        {"a skip index pointing back", [](auto& e) { e[3].m_Headings[0].second = 1; }, {"-People", "-Places"}},
        {"a skip index pointing at itself", [](auto& e) { e[0].m_Headings[0].second = 0; }, {"-People"}},
        {"a skip index past the end", [](auto& e) { e[0].m_Headings[0].second = 60000; }, {"-People"}},
        {"a leaf's next index pointing back", [](auto& e) { e[1].m_NextIndex = 0; },
         {"+People", "  Clemenceau", "  Foch", "-Places", "Armistice"}},
        {"a leaf's next index of 65535", [](auto& e) { e[2].m_NextIndex = 65535; },
         {"+People", "  Clemenceau", "  Foch", "  Wilson", "-Places", "Armistice"}},
    };
    Open(testsupport::SmallIndex());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<IndexEntryRecord> entries = testsupport::SmallIndex();
        c.damage(entries);
        m_Source.m_Cap = 100;
        Reload(entries);
        if (c.rows.size() > 1 && c.rows[0] == "+People") Click(0);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_LE(m_Source.Loads(), 20);
    }
}

TEST_F(IndexListTest, ARecordThatDoesNotLoadEndsTheWalkAndAMissingFirstEntryLeavesNoRows) {
    Open(testsupport::SmallIndex());
    m_Source.Cut(3, 9); // entry 3 loses the end of its headings
    m_Index->m_Root.reset();
    Reattach();
    EXPECT_EQ(Rows(), (V{"-People"}));

    for (i32 first : {-1, 40}) { // none, and one past the catalogue
        m_Source.Set(testsupport::SmallIndex());
        m_Index->m_FirstEntry = first;
        m_Index->m_Root.reset();
        Reattach();
        EXPECT_EQ(m_Index->GetCount(), 0) << first;
    }
    // The record's first entry stays, so a second attach gives the same outline.
    m_Index->m_FirstEntry = 0;
    Reattach();
    Reattach();
    EXPECT_EQ(Rows(), (V{"-People", "-Places", "Armistice"}));
}

// Rows of H pixels take H + 1: a 320-pixel collage shows 20 of them, and keeps each loaded.
TEST_F(IndexListTest, RowsOfFifteenPixelsShowTwentyInThreeHundredAndTwenty) {
    Open(testsupport::SmallIndex(), 15, QVCRect(0, 0, 240, 320));
    EXPECT_EQ(m_List->GetArrangement()->GetUnit(), 16);
    EXPECT_EQ(m_Index->GetVisibleRows(), 20);
    EXPECT_EQ(m_List->GetPageSize(), 20);
    EXPECT_EQ(m_Index->m_RowWidth, 240);
    Click(0);
    Click(4);
    Click(5);
    LoadRows();
    EXPECT_EQ(m_Index->GetLoadedCount(), 10); // every row of the open outline is loaded at once
    IndexListItem* entry = m_Index->CachedRow(6);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetRect(), QVCRect(0, 96, 240, 111));
    EXPECT_EQ(entry->m_TextRect.left, 24); // two levels in; no marker pictures here
    EXPECT_EQ(entry->m_Marker, nullptr);
    // Placed further right, the text goes with the row.
    m_Index->PlaceItem(entry, QVCRect(40, 200, 280, 216));
    EXPECT_EQ(entry->m_TextRect, QVCRect(64, 200, 280, 215));
}

// However tall its collage, the outline shows and keeps loaded no more rows than the screen shows of it,
// and one more.
TEST_F(IndexListTest, ACollageTallerThanTheScreenKeepsTheRowsTheScreenShows) {
    Open(testsupport::WideIndex(200), 15, QVCRect(0, 0, 240, 30000000));
    const i32 rows = plat::GetSystemMetrics(plat::SM_CYSCREEN) / 16;
    EXPECT_EQ(m_Index->GetVisibleRows(), rows);
    Click(0);
    ASSERT_EQ(m_Index->GetCount(), 201);
    for (i32 r = 0; r < m_Index->GetCount(); ++r)
        m_Index->EnsureLoaded(r);
    EXPECT_EQ(m_Index->GetLoadedCount(), rows + 1);
    EXPECT_NE(m_Index->CachedRow(200), nullptr);
    EXPECT_EQ(m_Index->CachedRow(200 - rows - 1), nullptr);
}

// A heading of 30,000 entries, one text among them twice, opens with one row for each text (how fast is
// for the title benchmark's BM_IndexHeadingOpenToPainted/30000: each text is looked up once among its
// siblings', so the time grows with the entries, not with their square).
TEST_F(IndexListTest, AHeadingOfManyEntriesOpensWithOneRowForEachText) {
    std::vector<IndexEntryRecord> entries = testsupport::WideIndex(30000);
    entries[7].m_Name = "entry 3"; // the text of entry 3 again, by the text order
    Open(entries);
    Click(0);
    EXPECT_EQ(m_Index->GetCount(), 30000);
}

// A click on an entry selects it and marks its text; on a heading, or on the entry selected already,
// it changes no selection. A double-click on an entry starts its link; on a heading nothing.
TEST_F(IndexListTest, ClicksSelectEntriesAndDoubleClicksFollowTheirLinks) {
    Open(testsupport::SmallIndex());
    Click(0);
    LoadRows();
    struct Step {
        i32 row;
        i32 selection;
        std::vector<i32> marked;
    };
    const Step steps[] = {{2, 2, {2}}, {2, 2, {2}}, {3, 3, {3}}, {4, 3, {3}}, {1, 1, {1}}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.row);
        LoadRows();
        m_Index->RefreshAt(QVCPoint(150, 16 * s.row + 4));
        EXPECT_EQ(m_List->GetSelection(), s.selection);
        if (s.row == 4) {
            const V rows = Rows();
            EXPECT_TRUE(rows.size() > 4 && rows[4] == "+Places"); // a heading click opens it
        }
        DrawRows();
        std::vector<i32> marked;
        for (i32 r = 0; r < m_Index->GetCount(); ++r)
            if (IndexListItem* row = m_Index->CachedRow(r); row && row->IsSelected()) {
                marked.push_back(r);
                EXPECT_EQ(Highlight(row), "all") << r;
            } else if (row) {
                EXPECT_EQ(Highlight(row), "none") << r;
            }
        EXPECT_EQ(marked, s.marked);
        if (s.row == 4) Click(4); // and closes it again
    }

    LoadRows();
    IndexListItem* heading = m_Index->CachedRow(0);
    IndexListItem* entry = m_Index->CachedRow(2);
    ASSERT_NE(heading, nullptr);
    ASSERT_NE(entry, nullptr);
    const QVCRect r = entry->GetRect();
    const QVCPoint inside(r.left + 100, r.top + 3);
    entry->OnClick(&inside, 0);
    for (i32 row : {0, 2}) {
        QVCItemRef item(m_Index, row, m_List);
        m_Index->m_DoubleClick(item, 0);
    }
    EXPECT_EQ(Queued(), (V{"refresh 2", "link"}));
}

// A heading that opens or closes above the selected entry moves the selection with the entry; one that
// folds the entry away takes the selection itself. Enter then follows the entry that was highlighted.
TEST_F(IndexListTest, TheSelectionStaysOnItsEntryWhenAHeadingOpensOrCloses) {
    Open(testsupport::SmallIndex());
    const auto selected = [this]() {
        const V rows = Rows();
        const i32 s = m_List->GetSelection();
        return s >= 0 && s < static_cast<i32>(rows.size()) ? rows[static_cast<std::size_t>(s)] : std::string("none");
    };
    Click(2);
    ASSERT_EQ(selected(), "Armistice");
    struct Step {
        i32 heading;
        const char* selected;
    };
    const Step steps[] = {{0, "Armistice"}, {4, "Armistice"}, {4, "Armistice"}, {0, "Armistice"}};
    for (const Step& s : steps) {
        Click(s.heading);
        EXPECT_EQ(selected(), s.selected) << s.heading;
    }
    // Opened again, with "Foch" selected: closing "People" folds it away.
    Click(0);
    Click(2);
    ASSERT_EQ(selected(), "  Foch");
    Click(0);
    EXPECT_EQ(selected(), "-People");
    // Enter on the heading follows nothing; on an entry, that entry.
    Click(2);
    Click(0);
    ASSERT_EQ(selected(), "Armistice");
    LoadRows();
    QVCItemRef item(m_Index, m_List->GetSelection(), m_List);
    m_Index->m_DoubleClick(item, 0);
    const V queued = Queued();
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued.back(), "link");
}

// The same through the collage, whose refresh reselects the clicked row: a heading takes no selection from the
// entry, unless it folds the entry away.
TEST_F(IndexListTest, AHeadingClickedThroughTheCollageLeavesTheSelectionOnItsEntry) {
    Open(testsupport::SmallIndex());
    ClickThroughCollage(2);
    ASSERT_EQ(Selected(), "Armistice");
    struct Step {
        i32 row;
        const char* selected;
    } steps[] = {{0, "Armistice"}, {4, "Armistice"}, {5, "Armistice"}, {4, "Armistice"}, {0, "Armistice"},
                 {0, "Armistice"}, {2, "  Foch"}, {4, "  Foch"}, {4, "  Foch"}, {0, "-People"}, {0, "+People"}};
    for (const Step& s : steps) {
        ClickThroughCollage(s.row);
        EXPECT_EQ(Selected(), s.selected) << s.row;
    }
    // Enter follows the highlighted entry.
    ClickThroughCollage(5);
    ClickThroughCollage(0);
    ASSERT_EQ(Selected(), "Armistice");
    DrawRows();
    IndexListItem* row = m_Index->CachedRow(m_List->GetSelection());
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->IsSelected());
    QVCItemRef item(m_Index, m_List->GetSelection(), m_List);
    m_Index->m_DoubleClick(item, 0);
    const V queued = Queued();
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued.back(), "link");
}

// Only the selected entry's row is marked while drawing; headings never are.
TEST_F(IndexListTest, DrawingMarksOnlyTheSelectedEntry) {
    Open(testsupport::SmallIndex());
    Click(0);
    LoadRows();
    m_List->SelectItem(0, &QVCCollage::NoScroll); // a heading
    m_Index->DrawItemObject(m_Index->CachedRow(0), QVCRect(0, 0, 200, 16), nullptr, 1);
    EXPECT_EQ(m_Index->CachedRow(0)->IsSelected(), 0);
    m_List->SelectItem(2, &QVCCollage::NoScroll);
    m_Index->DrawItemObject(m_Index->CachedRow(2), QVCRect(0, 32, 200, 48), nullptr, 1);
    EXPECT_EQ(m_Index->CachedRow(2)->IsSelected(), 1);
    m_Index->DrawItemObject(m_Index->CachedRow(2), QVCRect(0, 32, 200, 48), nullptr, 0);
    EXPECT_EQ(m_Index->CachedRow(2)->IsSelected(), 0);
}

// Each row's text is a story text column of one line: the node's text laid out in the row style, right of
// the place a marker takes, and highlighted as a whole while the row is selected.
TEST_F(IndexListTest, RowTextsAreStoryColumnsOfTheirNodes) {
    Open(testsupport::SmallIndex());
    Click(0);
    LoadRows();
    const V rows = Rows();
    for (i32 r = 0; r < m_Index->GetCount(); ++r) {
        SCOPED_TRACE(r);
        IndexListItem* row = m_Index->CachedRow(r);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->m_Text, nullptr);
        EXPECT_EQ(row->m_Text->GetClassName().m_Id, NSTextColumn::ClassName().m_Id);
        EXPECT_EQ(row->m_Text->GetStyleSheetName(), QVCString("row"));
        EXPECT_EQ(row->m_Text->IsLaidOut(), 1);
        EXPECT_EQ(row->m_Text->GetText().GetParagraphCount(), 1);
        EXPECT_EQ(Plain(row), row->m_Node->m_Text.GetBuffer());
        EXPECT_EQ(row->m_Text->GetRect(), row->m_TextRect);
        EXPECT_EQ(Highlight(row), "none");
    }
    IndexListItem* entry = m_Index->CachedRow(1);
    entry->SetSelected(1);
    EXPECT_EQ(Highlight(entry), "all");
    entry->SetSelected(0);
    EXPECT_EQ(Highlight(entry), "none");
}

// A row's events go out with the row's class as their value: subscribers to that class hear them, those to
// another class do not.
TEST_F(IndexListTest, RowEventsCarryTheRowsClass) {
    Open(testsupport::SmallIndex());
    Click(0);
    LoadRows();
    IndexListItem* entry = m_Index->CachedRow(2);
    ASSERT_NE(entry, nullptr);
    const u16 rows = static_cast<u16>(DisplayClassRegistry().FindId(QVCString("nstextcolumn")));
    const u16 other = static_cast<u16>(DisplayClassRegistry().FindId(QVCString("bitmap")));
    ASSERT_NE(rows, 0);
    ASSERT_NE(rows, other);
    EXPECT_EQ(entry->GetClassName().m_Id, rows);
    const QVCEventName doubleClick(EventRegistry().FindId(QVCString("on_doubleclick")));
    struct Case {
        const char* what;
        const QVCEventName* event;
        u16 value;
        int heard;
    };
    const Case cases[] = {
        {"a click, the rows' class", &OnClickEvent(), rows, 1},
        {"a click, another class", &OnClickEvent(), other, 0},
        {"a click, any class", &OnClickEvent(), 0, 1},
        {"a double-click, the rows' class", &doubleClick, rows, 1},
        {"a double-click, another class", &doubleClick, other, 0},
    };
    const QVCRect r = entry->GetRect();
    const QVCPoint inside(r.left + 100, r.top + 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Listener listener;
        QVCSubscription* record = SubscribeToEvent(&listener, *c.event, c.value, nullptr);
        ASSERT_NE(record, nullptr);
        if (c.event == &doubleClick)
            entry->OnDoubleClick(&inside);
        else
            entry->OnClick(&inside, 0);
        EXPECT_EQ(listener.m_Heard, c.heard);
        Unsubscribe(record);
    }
}

} // namespace
