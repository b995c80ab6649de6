/*
 * Drives the search screen and the results screen together over an index of five stories, by typed
 * keys, button notifications and double-clicks. The fixture writes the index to a temporary drive,
 * builds the search from it, loads the screen's parts from byte records into one panel and
 * prepares them. Controls and lists share the settings and the search given to SetSearchContext,
 * which is therefore called before the parts load. A query goes from the fields through the search
 * control into the settings, and the results control fills its list from there. At the end the
 * panel is emptied before that shared context is withdrawn.
 */
#include "component_writer.h"
#include "components/collage.h"
#include "components/component_names.h"
#include "components/group_collage.h"
#include "components/map_settings.h"
#include "components/mapping_data.h"
#include "engine_fixture.h"
#include "foundation/module.h"
#include "foundation/stream.h"
#include "graphics/offscreen_slate.h"
#include "mapping_writer.h"
#include "platform/window/codes.h"
#include "shell/key_message.h"
#include "temp_drive.h"
#include "title/results_control.h"
#include "title/results_list.h"
#include "title/search_control.h"
#include "title/search_settings.h"
#include "title/link_action.h"
#include "title/title_buttons.h"
#include "engine/change_page_action.h"

#include <gtest/gtest.h>
#include <memory>

using namespace enginetest;
using namespace testsupport;

namespace {

// The expected counts below rest on which words stories share. "atlantic" occurs in 103 and 104,
// "england" in 101 and 105, "queen" only in 101, "titanic" only in the heading of 103, and
// "flight" in 102 and 104. Changing a word here can change both a result count and the row a typed
// prefix finds.
const std::vector<StoryWords> kStories = {
    {101, 1901, "Queen Victoria dies", "the queen of england died at osborne"},
    {102, 65535, "First powered flight", "the wright brothers fly at kitty hawk"},
    {103, 1912, "Titanic sinks", "the liner sank in the atlantic after hitting an iceberg"},
    {104, 1927, "Lindbergh flies the Atlantic", "first solo flight across the atlantic"},
    {105, 1936, "Abdication", "the king gives up the throne of england"},
};

// Window numbers are how the records refer to parts: a group names its collage and a control names
// its fields, buttons and list by them. They run from 1 to 10, and the tests that add parts use 40
// and above to stay clear of them. The underlying type is the 16-bit one the records are written
// with.
enum Window : std::int16_t {
    kField1 = 1, kField2, kHitCollage, kHitList, kSearch, kClear, kResultCollage, kResultList, kControl, kResults
};

// The search screen and the results screen on one panel, over a search index of five stories.
class SearchScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterComponentNames();
        RegisterResultsList();
        RegisterSearchControl();
        SetModuleDirectory(m_Drive.Path("").c_str());
        m_Drive.MakeFolder("MAPBIN");
        m_Drive.MakeFolder("maptmp");
        m_Map = std::make_unique<QVCMapSettings>();
        SetTitleMapSettings(m_Map.get());
        // Virtual dispatch reaches a derived fixture's index because this runs in SetUp; from the
        // constructor the base version would be called.
        const SearchIndex index = MakeIndex();
        m_Words = index.m_Words;
        for (const auto& [name, bytes] : index.m_Files) m_Drive.Write("MAPBIN/" + name, bytes);
        m_Data = std::make_unique<QVCMappingData>(QVCString(m_Drive.Path("").c_str()));
        m_Set = std::make_unique<QVCMapColumnSet>(0, 34, 8);
        ASSERT_EQ(m_Data->AddColumnSet(m_Set.get()), 1);
        QVCStream stream(index.m_MappingData.data(), static_cast<u32>(index.m_MappingData.size()));
        ASSERT_EQ(m_Data->Read(stream), 1);
        m_Search = std::make_unique<QVCMapSearch>(m_Data.get(), 0);
        SetSearchContext(&m_Settings, m_Search.get());

        m_Fields[0] = Load<EditControl>(kField1, QVCRect(0, 0, 400, 20), RecordWriter().U16(0).Data());
        m_Fields[1] = Load<EditControl>(kField2, QVCRect(0, 30, 400, 50), RecordWriter().U16(0).Data());
        m_HitCollage = Load<QVCCollage>(kHitCollage, QVCRect(0, 60, 200, 160),
                                        Collage("SearchDataManager", RecordWriter().String("heads").Data()));
        m_HitList = Load<QVCGroupCollage>(kHitList, QVCRect(0, 60, 200, 160), Group(kHitCollage));
        // The buttons are made directly, not from a record, so they get their panel and window
        // number by hand before they are inserted.
        for (Window w : {kSearch, kClear}) {
            auto* button = new ZibelBut;
            button->InitObject(&m_Panel, QVCClassName());
            const u32 number = w;
            button->SetHwnd(&number);
            m_Panel.GetObjects().Insert(button);
        }
        m_ResultCollage = Load<QVCCollage>(kResultCollage, QVCRect(0, 200, 200, 300),
                                           Collage("ResultsListDataManager", RecordWriter().String("heads").U32(9).Data()));
        m_ResultList = Load<QVCGroupCollage>(kResultList, QVCRect(0, 200, 200, 300), Group(kResultCollage));
        RecordWriter control;
        // A 1 announces a window number and a 0 stands for a part that is absent. The two fields
        // and the hit list are thus written as 1,1, 1,2 and 1,4. The order of the entries is the
        // record's layout, so an absent part still needs its 0.
        for (std::int16_t n : {kField1, kField2, kHitList}) control.U16(1).I16(n);
        control.U16(0).U16(0).U16(0).U16(0); // no mode group
        control.U16(1).I16(kSearch).U16(1).I16(kClear);
        m_Control = Load<SearchControl>(kControl, QVCRect(), control.Data());
        RecordWriter results;
        // Six absent parts: the two indicators and four option buttons that other tests supply.
        // The list is the seventh entry and has to stay there.
        for (int i = 0; i < 6; ++i) results.U16(0);
        results.U16(1).I16(kResultList);
        m_Results = Load<ResultsControl>(kResults, QVCRect(), results.Data());
        // Nothing is prepared until every part is in the panel, so that the numbers in the records
        // have objects to refer to. Collages go before the group lists that name them, and those
        // before the controls.
        for (QVCDisplayObject* o : std::initializer_list<QVCDisplayObject*>{m_Fields[0], m_Fields[1], m_HitCollage,
                                                                          m_HitList, m_ResultCollage, m_ResultList,
                                                                          m_Control, m_Results})
            ASSERT_EQ(o->Prepare(), 1);
    }
    virtual SearchIndex MakeIndex() { return BuildSearchIndex(kStories); }
    // The objects are deleted while the context and the map settings are still set, since they may
    // use them as they go. After that the fixture's raw pointers to parts are no longer valid.
    void TearDown() override {
        m_Panel.GetObjects().RemoveAll();
        SetSearchContext(nullptr, nullptr);
        SetTitleMapSettings(nullptr);
        SetModuleDirectory("");
    }

    // Gives only the collage's own tail; Load puts the common object data in front of it. The
    // arrangement follows from the manager's name, so any manager other than "SearchDataManager"
    // gets "ResultsArrangement".
    static std::vector<std::uint8_t> Collage(const char* manager, const std::vector<std::uint8_t>& part) {
        CollageRecord record;
        record.dataManager = manager;
        record.arrangement = std::string(manager) == "SearchDataManager" ? "standard" : "ResultsArrangement";
        record.dataManagerPart = part;
        return CollageTail(record);
    }
    static std::vector<std::uint8_t> Group(std::int16_t collage) {
        return RecordWriter().U16(1).I16(collage).U16(0).U16(0).I16(0).U16(0).Data();
    }
    // Makes an object the way a stored title does, from its bytes, and hands it to the panel,
    // which then owns it. Preparing is left to the caller. A failed load is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    template <class T>
    T* Load(std::int16_t window, const QVCRect& rect, const std::vector<std::uint8_t>& tail) {
        ObjectSpec spec;
        spec.window = window;
        spec.rect = rect;
        spec.tail = tail;
        RecordWriter w;
        WriteObject(w, spec);
        const std::vector<std::uint8_t> bytes = w.Data();
        QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
        auto* object = new T;
        EXPECT_EQ(object->Load(&s, &m_Panel, QVCClassName()), 1);
        m_Panel.GetObjects().Insert(object);
        return object;
    }
    // Null when the object found under the number is not a ZibelBut.
    ZibelBut* Button(Window w) {
        const u32 number = w;
        return dynamic_cast<ZibelBut*>(m_Panel.FindObjectByWindow(&number));
    }
    // Keys go straight to the field, not through the panel or the control, so the field must
    // already have the focus or the text is ignored. The cast to u8 keeps a character above 127
    // from being sign-extended: '\xC8' arrives as 200.
    void Type(EditControl* field, const char* text) {
        for (; *text; ++text) {
            QVCKeyMessage k;
            k.m_Message = plat::WM_CHAR;
            k.m_KeyCode = static_cast<u8>(*text);
            field->OnKey(&k);
        }
    }
    // The position in the index's word order is also the expected row in the hit list. A word that
    // is not in the index gives the number of words, one past the last row, so a misspelt word
    // does not pass for a real row.
    i32 WordIndex(const char* word) const {
        return static_cast<i32>(std::find(m_Words.begin(), m_Words.end(), word) - m_Words.begin());
    }
    i32 HitSelection() const { return m_HitCollage->GetSelection(); }

    // Members are destroyed in reverse order, so the search goes before the mapping data it points
    // to, and the temporary drive outlasts both.
    EngineFixture m_World;
    TempDrive m_Drive{'M'};
    std::unique_ptr<QVCMapSettings> m_Map;
    std::vector<std::string> m_Words;
    std::unique_ptr<QVCMappingData> m_Data;
    std::unique_ptr<QVCMapColumnSet> m_Set;
    std::unique_ptr<QVCMapSearch> m_Search;
    SearchSettings m_Settings;
    QVCDisplayPanel m_Panel;
    // These point to objects the panel owns. A test that removes one from the panel sets its
    // pointer to null, since the removal deletes it.
    EditControl* m_Fields[2] = {};
    QVCCollage* m_HitCollage = nullptr;
    QVCGroupCollage* m_HitList = nullptr;
    QVCCollage* m_ResultCollage = nullptr;
    QVCGroupCollage* m_ResultList = nullptr;
    SearchControl* m_Control = nullptr;
    ResultsControl* m_Results = nullptr;
};

// Each typed character moves the hit list to the field's text; a press on the other field and Tab move
// the focus and the list with it; a double-clicked hit goes into the focused field.
TEST_F(SearchScreenTest, TypingMovesTheHitList) {
    EXPECT_EQ(m_HitCollage->GetDataManager()->GetCount(), m_Search->GetTotalCount());
    EXPECT_EQ(m_Fields[0]->HasFocus(), 1);
    EXPECT_EQ(m_Fields[1]->HasFocus(), 0);
    EXPECT_EQ(HitSelection(), 0);
    Type(m_Fields[0], "eng");
    EXPECT_EQ(HitSelection(), WordIndex("england"));
    Type(m_Fields[0], " "); // a space moves nothing
    EXPECT_EQ(HitSelection(), WordIndex("england"));

    // Field 2 spans 30 to 50 down the panel, so this point lies inside it.
    const QVCPoint inField2(10, 40);
    m_Fields[1]->OnMouseDown(&inField2);
    EXPECT_EQ(m_Fields[0]->HasFocus(), 0);
    EXPECT_EQ(m_Fields[1]->HasFocus(), 1);
    // Field 2 is still empty, which puts the list back at its first row.
    EXPECT_EQ(HitSelection(), 0);
    Type(m_Fields[1], "tit");
    EXPECT_EQ(HitSelection(), WordIndex("titanic"));

    QVCKeyMessage tab;
    tab.m_Message = plat::WM_KEYDOWN;
    tab.m_KeyCode = SearchControl::kTabKey;
    // Tab is given to the control, as moving between the fields is its work and not a field's.
    m_Control->OnKey(&tab);
    EXPECT_EQ(m_Fields[0]->HasFocus(), 1);
    // Field 1 holds "eng " with the trailing space, and the list still finds "england".
    EXPECT_EQ(HitSelection(), WordIndex("england"));
    m_Control->OnKey(&tab);
    EXPECT_EQ(m_Fields[1]->HasFocus(), 1);

    // A double-click on a hit while field 2 has the focus.
    QVCItemRef hit(m_HitCollage->GetDataManager(), WordIndex("atlantic"), m_HitCollage);
    EXPECT_EQ(m_HitCollage->GetDataManager()->m_DoubleClick(hit, 0), 1);
    EXPECT_STREQ(m_Fields[1]->GetTextString().GetBuffer(), "atlantic");
    // Field 1 lacks the focus and keeps its text, trailing space included.
    EXPECT_STREQ(m_Fields[0]->GetTextString().GetBuffer(), "eng ");
    EXPECT_EQ(HitSelection(), WordIndex("atlantic"));
}

// Parts of the screens that go from the panel (the panel deletes them) are forgotten by the controls that
// found them: typing no longer moves a hit list, and the results refresh without their list or indicator.
TEST_F(SearchScreenTest, PartsThatGoAreForgottenByTheirControls) {
    ZibelBut* indicator = new ZibelBut;
    indicator->InitObject(&m_Panel, QVCClassName());
    const u32 number = 50;
    indicator->SetHwnd(&number);
    m_Panel.GetObjects().Insert(indicator);
    RecordWriter record;
    // The same seven entries as in the fixture's record, here with the first indicator present:
    // one number, five absences, then the list.
    record.U16(1).I16(50);
    for (int i = 0; i < 5; ++i) record.U16(0);
    record.U16(1).I16(kResultList);
    auto* control = Load<ResultsControl>(61, QVCRect(), record.Data());
    ASSERT_EQ(control->Prepare(), 1);
    ASSERT_EQ(control->GetIndicator(0), indicator);
    // The local pointer dangles from here on, so only the control's own answer is checked.
    m_Panel.GetObjects().Remove(indicator);
    EXPECT_EQ(control->GetIndicator(0), nullptr);
    control->RefreshResults();

    m_Panel.GetObjects().Remove(m_ResultList);
    m_ResultList = nullptr;
    EXPECT_EQ(control->GetList(), nullptr);
    // Two controls found the same list, and each has to drop it; a refresh through a kept pointer
    // would reach a deleted object.
    EXPECT_EQ(m_Results->GetList(), nullptr);
    control->RefreshResults();
    m_Results->RefreshResults();

    m_Panel.GetObjects().Remove(m_HitList);
    m_HitList = nullptr;
    EXPECT_EQ(m_Control->GetHitList(), nullptr);
    Type(m_Fields[0], "eng");
    // The collage is a separate object and stays in the panel, so its selection can still be read.
    // It remains at the first row, although "eng" would have moved it to "england".
    EXPECT_EQ(HitSelection(), 0);
}

// A hit list whose rectangle makes a page of tens of millions of rows draws its few entries as a list of the
// screen's height does, keeping no more laid-out rows than it has entries.
TEST_F(SearchScreenTest, AHitListOfAVeryLongPageDrawsItsEntriesOnly) {
    auto* list = Load<QVCCollage>(70, QVCRect(0, 0, 200, 40000000),
                                  Collage("SearchDataManager", RecordWriter().String("heads").Data()));
    ASSERT_EQ(list->Prepare(), 1);
    // Makes sure the page really is huge; with a short page the slot count below would prove
    // nothing.
    ASSERT_GT(list->GetPageSize(), 1000000);
    QVCOffscreenSlate slate(200, 480);
    // Only the top 480 of the 40000000 is asked for, the height of an ordinary screen.
    const QVCRect shown(0, 0, 200, 480);
    list->Draw(&slate, &shown);
    auto* hits = static_cast<ResultsRowList*>(list->GetDataManager());
    ASSERT_NE(hits->GetPaintCache(), nullptr);
    const i32 entries = m_Search->GetTotalCount();
    ASSERT_GT(entries, 0);
    EXPECT_EQ(hits->GetPaintCache()->GetSlotCount(), entries + 1);
    // One build for each entry: no row is laid out twice and no blank row is laid out at all.
    EXPECT_EQ(hits->GetPaintCache()->GetBuildCount(), entries);
}

// The results control's option buttons take the settings' option flags as it is prepared, without being
// drawn; its indicators show theirs at once.
TEST_F(SearchScreenTest, TheResultsControlSetsItsOptionsWithoutDrawingThem) {
    ZibelBut* buttons[6] = {};
    for (int i = 0; i < 6; ++i) {
        buttons[i] = new ZibelBut;
        buttons[i]->InitObject(&m_Panel, QVCClassName());
        const u32 number = 40 + i;
        buttons[i]->SetHwnd(&number);
        m_Panel.GetObjects().Insert(buttons[i]);
    }
    // Options 0 to 3 become 0, 1, 0, 1. This has to come before Prepare, which is where the
    // buttons take them over.
    for (i32 k = 0; k < 4; ++k) m_Settings.SetOption(k, k % 2);
    RecordWriter record;
    // Numbers 40 and 41 are the indicators and 42 to 45 the option buttons, so option k belongs to
    // buttons[2 + k]: option 3, which is on, presses number 45.
    for (std::int16_t n = 40; n < 46; ++n) record.U16(1).I16(n);
    record.U16(1).I16(kResultList);
    auto* control = Load<ResultsControl>(60, QVCRect(), record.Data());
    ASSERT_EQ(control->Prepare(), 1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(buttons[2 + k]->IsPressed(), k % 2) << k;
        EXPECT_EQ(buttons[2 + k]->GetShown(), nullptr) << k;
    }
    for (int i = 0; i < 2; ++i) EXPECT_NE(buttons[i]->GetShown(), nullptr) << i;
}

// The search button stores the terms and the mode and fills the open results list; the clear button
// empties the fields.
TEST_F(SearchScreenTest, SearchFillsTheSettingsAndRefreshesTheResults) {
    // The fixture never hands the controls to the settings; they have made themselves known by the
    // time they are prepared.
    EXPECT_EQ(m_Settings.GetResultsControl(), m_Results);
    EXPECT_EQ(m_Settings.GetSearchControl(), m_Control);
    EXPECT_EQ(m_ResultCollage->GetDataManager()->GetCount(), 0);
    // A count of -1 means the list is not checked. The third case shows a term typed only in field
    // 2 moving up to the first query, and the last shows that a search without terms leaves no
    // results flagged.
    struct Case {
        const char* m_Field1;
        const char* m_Field2;
        const char* m_Query1;
        const char* m_Query2;
        u16 m_HaveResults;
        i32 m_Results;
    } cases[] = {
        {"atlantic", "", "atlantic", "", 1, 2},
        {"england", "queen", "england", "queen", 1, 1}, // mode 0: both terms
        {"", "titanic", "titanic", "", 1, 1},
        {"", "", "", "", 0, -1},
    };
    // The cases run on one screen, so each search must replace the rows of the one before. The
    // selection is back at 0 each time, as an old one could lie beyond a shorter list.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_Field1) + "/" + c.m_Field2);
        m_Fields[0]->SetText(c.m_Field1);
        m_Fields[1]->SetText(c.m_Field2);
        EXPECT_EQ(m_Control->OnNotify(ZibelBut::kClickedCode, Button(kSearch)), 0);
        EXPECT_STREQ(m_Settings.GetQuery1().GetBuffer(), c.m_Query1);
        EXPECT_STREQ(m_Settings.GetQuery2().GetBuffer(), c.m_Query2);
        EXPECT_EQ(m_Settings.m_HaveResults, c.m_HaveResults);
        EXPECT_EQ(m_Settings.GetMode(), 0);
        if (c.m_Results >= 0) {
            EXPECT_EQ(m_ResultCollage->GetDataManager()->GetCount(), c.m_Results);
            EXPECT_EQ(m_ResultCollage->GetArrangement()->GetExtent(), c.m_Results);
            EXPECT_EQ(m_ResultCollage->GetSelection(), 0);
        }
    }
    m_Fields[0]->SetText("x");
    m_Fields[1]->SetText("y");
    // Focus is moved to field 2 by hand, so that the check after the clear shows the control
    // bringing it back to field 1.
    m_Fields[1]->SetFocus(1);
    m_Fields[0]->SetFocus(0);
    m_Control->OnNotify(ZibelBut::kClickedCode, Button(kClear));
    EXPECT_TRUE(m_Fields[0]->GetTextString().IsEmpty());
    EXPECT_TRUE(m_Fields[1]->GetTextString().IsEmpty());
    EXPECT_EQ(m_Fields[0]->HasFocus(), 1);
    EXPECT_EQ(m_Fields[1]->HasFocus(), 0);
    // Enter in a field changes nothing here.
    EXPECT_EQ(m_Control->OnNotify(EditControl::kEnterCode, m_Fields[0]), 0);
}

// A double-clicked result links to its "XREF" entry and object with the terms as parameters, changing to
// the results' page first when the list is shown on another.
TEST_F(SearchScreenTest, ADoubleClickedResultStartsTheLink) {
    m_Fields[0]->SetText("atlantic");
    m_Fields[1]->SetText("flight");
    m_Control->OnNotify(ZibelBut::kClickedCode, Button(kSearch));
    // Only story 104 has both "atlantic" and "flight", so row 0 is the one row to follow.
    ASSERT_EQ(m_Search->GetResultCount(), 1);
    // Each follow: a change to the results' page (the list is on none), then the link with both terms.
    std::vector<std::string> started;
    // The starter stands in for running the actions and only notes them. It holds a reference to
    // the local list, so it is taken out again before the test ends.
    SetResultStarter([&](QVCAction& action) -> i16 {
        if (dynamic_cast<QVCChangePageAction*>(&action) != nullptr) {
            started.push_back("change");
        } else if (auto* link = dynamic_cast<LinkAction*>(&action)) {
            std::string s = "link";
            for (i32 i = 0; i < link->m_Target.GetParameterCount(); ++i)
                s += std::string(" ") + link->m_Target.GetParameter(i).GetBuffer();
            started.push_back(s);
        }
        return 1;
    });
    QVCDataManager* results = m_ResultCollage->GetDataManager();
    {
        QVCItemRef item(results, 0, m_ResultCollage);
        EXPECT_EQ(results->m_DoubleClick(item, 0), 1);
        // Row -1 refers to no result: the call returns 0 and starts nothing.
        QVCItemRef none(results, -1, m_ResultCollage);
        EXPECT_EQ(results->m_DoubleClick(none, 0), 0);
        // As a signed 32-bit number this is -1. The call still returns 1, but adds no entry to the
        // list.
        EXPECT_EQ(results->m_DoubleClick(item, 0xFFFFFFFF), 1); // a negative value follows nothing
    }
    // The query changes without a new search. The row stays in the list, and the next link has
    // just "atlantic", so the terms are read from the settings when the link starts.
    m_Settings.SetQuery2(QVCString());
    {
        QVCItemRef item(results, 0, m_ResultCollage);
        results->m_DoubleClick(item, 0);
    }
    SetResultStarter({});
    // Two follows give two entries each; the other two double-clicks left none.
    EXPECT_EQ(started, (std::vector<std::string>{"change", "link atlantic flight", "change", "link atlantic"}));
}

// Every word's bit set is 4096 bytes of set bits: a search gives 32768 story numbers, of which only the
// first five name stories the texts hold.
class OverlongSearchScreenTest : public SearchScreenTest {
protected:
    // Only WORDS.BIT is replaced, with one full 4096-byte set for each word. The words and the
    // story texts stay as built, so "atlantic" is still found but now matches every number.
    SearchIndex MakeIndex() override {
        SearchIndex index = BuildSearchIndex(kStories);
        const auto words = static_cast<std::uint32_t>(index.m_Words.size());
        for (auto& [name, bytes] : index.m_Files)
            if (name == "WORDS.BIT") bytes = MappingFile(4096, words, std::string(4096 * words, '\xFF'));
        return index;
    }
};

// The results list holds, shows and scrolls over the rows that map, and the rest is reported once.
TEST_F(OverlongSearchScreenTest, TheResultsListHoldsOnlyTheRowsThatMap) {
    m_Fields[0]->SetText("atlantic");
    ASSERT_EQ(m_Control->OnNotify(ZibelBut::kClickedCode, Button(kSearch)), 0);
    QVCDataManager* results = m_ResultCollage->GetDataManager();
    EXPECT_EQ(results->GetCount(), 5);
    EXPECT_EQ(m_ResultCollage->GetArrangement()->GetExtent(), 5);
    for (std::size_t i = 0; i < kStories.size(); ++i)
        EXPECT_STREQ(m_Search->GetHit(static_cast<i32>(i)).GetText().GetBuffer(), kStories[i].m_Heading.c_str());
    // A position far past the end has to be held within the five rows, not within the 32768
    // numbers found.
    m_ResultCollage->ScrollTo(1000, &QVCCollage::Nothing);
    EXPECT_LT(m_ResultCollage->GetScrollPosition(), 5);
    // The other 32763 numbers share a single message.
    EXPECT_EQ(m_World.Shown("names no row"), 1);
}

} // namespace
