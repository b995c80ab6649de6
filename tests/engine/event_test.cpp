/*
 * Fires events through a whole loaded title and compares what they leave in one shared log.
 * Handler lists come from byte records and are loaded into an object, its page, the page's
 * definition and the product's two lists. Subscribers and actions write to the same log, so a
 * single list of strings shows who ran and in what order. Subscriptions and event flags are kept
 * outside the fixture, so tests take back what they add. The last two tests leave events for
 * shared picture entries and property kinds.
 */
#include "engine_fixture.h"
#include "foundation/stream.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// Hears subscriptions and logs them.
class Listener : public QVCObject {
public:
    explicit Listener(std::string name) : m_Name(std::move(name)) {}
    // The suffix tells which of the event's two subscriber lists delivered the notice, since one
    // Listener may stand in either.
    void OnPreNotify(QVCSubscription*, void*) override { Log().push_back(m_Name + " before"); }
    void OnPostNotify(QVCSubscription*, void*) override { Log().push_back(m_Name + " after"); }
    std::string m_Name;
};

// Gives the bytes of one handler list, ready to serve as a single object record for LoadTitle.
std::vector<std::uint8_t> Handlers(const std::vector<HandlerSpec>& handlers) {
    testsupport::RecordWriter w;
    WriteHandlers(w, handlers);
    return w.Data();
}

// m_World is declared before m_Object and so is destroyed after it: the object never outlives the
// title it was loaded from.
class EventTest : public ::testing::Test {
protected:
    // Objects 0-4: the handler lists of the object, its page, the page's definition, the template and the
    // product, each starting "on_click" with one action tagged 1 to 5.
    void SetUp() override {
        std::vector<std::vector<std::uint8_t>> objects;
        for (std::int16_t tag = 1; tag <= 5; ++tag)
            objects.push_back(Handlers({{kOnClick, {{kLogAction, tag}}}, {kOnOther, {{kLogAction, 99}}}}));
        // Record 5 holds two handlers for one event with another event's handler between them, and
        // a background action in the middle of the first.
        objects.push_back(Handlers({{kOnClick, {{kLogAction, 1}, {kBackgroundAction, 7}, {kLogAction, 2}}},
                                    {kOnOther, {{kLogAction, 9}}},
                                    {kOnClick, {{kLogAction, 3}}}}));
        // Record 6 puts two actions that cannot be started ahead of one that can.
        objects.push_back(Handlers({{kOnClick, {{kNoCopyAction, 0}, {kNoCopyAction, 0}, {kLogAction, 1}}}}));
        // Record 7 has an action type nobody registered between two good ones, to show where
        // loading stops.
        objects.push_back(
            Handlers({{kOnClick, {{kLogAction, 1}, {kUnregisteredAction, 5}, {kLogAction, 2}}}}));
        ASSERT_TRUE(m_World.LoadTitle(objects));
        // The page has to be open before the lists are filled, because records 1 and 2 go into the
        // page and its definition.
        m_Page = m_World.OpenPage(QVCRect(0, 0, 200, 100));
        LoadHandlers(0, m_Object.GetHandlers());
        LoadHandlers(1, m_Page->GetHandlers());
        LoadHandlers(2, m_Page->Definition()->GetHandlers());
        LoadHandlers(3, &m_World.m_Product.m_TemplateHandlers);
        LoadHandlers(4, &m_World.m_Product.m_ProductHandlers);
    }
    // Flags set through a temporary name hold for later uses of that event or action type, so they
    // outlast a test. Clearing them here covers a test that an ASSERT ended early.
    void TearDown() override {
        QVCEventName(OnClick()).SetFlags(0);
        QVCActionName(BackgroundActionType()).SetFlags(0);
    }
    // Seeks to a record and loads it into the given list. The owner passed is m_Object even for
    // the lists of the page and the product.
    void LoadHandlers(i32 index, QVCEventHandlerList* list) {
        QVCStream* s = m_World.m_Data.SeekObject(index);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(list->Load(s, &m_Object), 1);
    }
    // Clears the log first, so the result holds this event only, and pumps before reading it, so
    // that the actions have had their turn.
    std::vector<std::string> Fire(const QVCEventName& event, u16 value = 0) {
        Log().clear();
        m_Object.FireEvent(event, value);
        m_World.Pump();
        return Log();
    }

    EngineFixture m_World;
    QVCBaseObject m_Object;
    TestPage* m_Page = nullptr;
};

// Both subscribers hear the event inside FireEvent, which is why "second after" stands ahead of
// "action 1". The actions follow from the object outwards: object 1, page 2, definition 3,
// template 4, product 5.
TEST_F(EventTest, HandlersRunInTheirOrderBetweenTheSubscribers) {
    Listener before("first"), after("second");
    QVCSubscription* b = SubscribeToEvent(&before, OnClick(), 0, nullptr);
    // A before-subscriber: moved to the event's before-list by hand, as a watcher of starts would be.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->IsActionSubscription(), 0);
    // Ownership is switched off around the removal so that the list lets go of the record without
    // deleting it; the before-list needs it alive.
    OnClick().GetAfterSubscribers()->SetOwnsItems(0);
    OnClick().GetAfterSubscribers()->Remove(b);
    OnClick().GetAfterSubscribers()->SetOwnsItems(1);
    OnClick().GetBeforeSubscribers()->AddTail(b);
    SubscribeToEvent(&after, OnClick(), 0, nullptr);

    EXPECT_EQ(Fire(OnClick()), (std::vector<std::string>{"first before", "second after", "action 1",
                                                         "action 2", "action 3", "action 4", "action 5"}));
    // Nobody subscribed to this event, and each of the five lists has one handler for it, hence
    // five equal lines.
    EXPECT_EQ(Fire(OnOther()),
              (std::vector<std::string>{"action 99", "action 99", "action 99", "action 99", "action 99"}));
    // The listeners live on the stack and the event's lists do not, so their records must go
    // before the test returns. For the first one this means finding the record in the list it was
    // moved to.
    UnsubscribeAll(&before);
    UnsubscribeAll(&after);
    EXPECT_TRUE(OnClick().GetBeforeSubscribers()->IsEmpty());
    EXPECT_TRUE(OnClick().GetAfterSubscribers()->IsEmpty());
}

// Tags 2, 3 and 4 drop out together: the template's handlers depend on an open current page just
// as those of the page and its definition do.
TEST_F(EventTest, WithoutAnOpenCurrentPageOnlyTheObjectAndTheTitleHandlersRun) {
    m_World.m_Product.m_Current = nullptr;
    EXPECT_EQ(Fire(OnClick()), (std::vector<std::string>{"action 1", "action 5"}));
    // A current page that is not open counts as none.
    m_World.m_Product.m_Current = m_Page;
    m_World.m_Product.m_Open.clear();
    EXPECT_EQ(Fire(OnClick()), (std::vector<std::string>{"action 1", "action 5"}));
}

TEST_F(EventTest, ABlockedEventRunsNeitherSubscriptionsNorHandlers) {
    Listener listener("heard");
    SubscribeToEvent(&listener, OnClick(), 0, nullptr);
    // Set on a temporary copy of the name, yet the next Fire is blocked, since the flags belong to
    // the event and not to the copy.
    QVCEventName(OnClick()).SetFlags(1);
    EXPECT_TRUE(Fire(OnClick()).empty());
    QVCEventName(OnClick()).SetFlags(0);
    EXPECT_EQ(Fire(OnClick()).front(), "heard after");
    UnsubscribeAll(&listener);
}

TEST_F(EventTest, TwoHandlersOfOneEventBothRunAndBlockedActionTypesAreSkipped) {
    QVCBaseObject object;
    QVCStream* s = m_World.m_Data.SeekObject(5);
    ASSERT_EQ(object.GetHandlers()->Load(s, &object), 1);
    QVCActionName(BackgroundActionType()).SetFlags(1);
    // With no current page and no product handlers, the new object's own list is the only source
    // of log lines. Tag 7 is then missing because its type is blocked, and tag 9 because its event
    // was not fired.
    m_World.m_Product.m_Current = nullptr;
    m_World.m_Product.m_ProductHandlers.RemoveAll();
    Log().clear();
    object.FireEvent(OnClick(), 0);
    m_World.Pump();
    EXPECT_EQ(Log(), (std::vector<std::string>{"action 1", "action 2", "action 3"}));
}

TEST_F(EventTest, SubscriptionFiltersOnValueAndSender) {
    // A subscribed value of 0 accepts any fired value, as 4 in the third case, and a null sender
    // accepts any object. With both filters set, both must match: the last case has the right
    // sender but fires 4 against 3.
    struct Case {
        u16 subscribedValue;
        bool senderFilter;
        bool callback;
        u16 firedValue;
        bool fromObject;
        bool heard;
    };
    const Case cases[] = {
        {3, false, false, 3, true, true}, {3, false, false, 4, true, false}, {0, false, false, 4, true, true},
        {0, true, false, 0, true, true},  {0, true, false, 0, false, false}, {0, true, true, 0, false, true},
        {3, true, true, 4, true, false},
    };
    // Static, so that the callback can count without capturing anything.
    static int calls = 0;
    QVCBaseObject other;
    for (const Case& c : cases) {
        Listener listener("heard");
        QVCSubscription* record = SubscribeToEvent(&listener, OnOther(), c.subscribedValue,
                                                   c.senderFilter ? static_cast<void*>(&m_Object) : nullptr);
        ASSERT_NE(record, nullptr);
        calls = 0;
        if (c.callback) record->m_Callback = [](QVCSubscription*, void*) { ++calls; };
        Log().clear();
        (c.fromObject ? m_Object : other).FireEvent(OnOther(), c.firedValue);
        // The log is read without a pump, since notices arrive during FireEvent. Only its first
        // line counts.
        const bool heard = c.callback ? calls == 1 : (!Log().empty() && Log().front() == "heard after");
        EXPECT_EQ(heard, c.heard) << "value " << c.subscribedValue << " fired " << c.firedValue << " filter "
                                  << c.senderFilter << " callback " << c.callback;
        Unsubscribe(record);
    }
    EXPECT_TRUE(OnOther().GetAfterSubscribers()->IsEmpty());
    // The loop never pumped, so whatever its events left waiting runs here, while the fixture
    // still exists.
    m_World.Pump();
}

TEST_F(EventTest, AStartThatFailsEndsOneBusyLevelOnceAndTheOthersStillStart) {
    QVCBaseObject object;
    ASSERT_EQ(object.GetHandlers()->Load(m_World.m_Data.SeekObject(6), &object), 1);
    m_World.m_Product.m_Current = nullptr;
    m_World.m_Product.m_ProductHandlers.RemoveAll();
    // Two starts fail but the level drops from 2 to 1 only: the failures of one event end one
    // level together. The message still appears once for each failed action.
    m_World.m_Product.m_Busy = 2;
    Log().clear();
    object.FireEvent(OnClick(), 0);
    m_World.Pump();
    EXPECT_EQ(m_World.m_Product.m_Busy, 1);
    EXPECT_EQ(Log(), std::vector<std::string>{"action 1"});
    EXPECT_EQ(m_World.Shown("Attempt to create invalid action 'testnocopy'"), 2);
}

TEST_F(EventTest, AnActionOfAnUnknownTypeEndsTheListWithoutReadingItsBytes) {
    QVCEventHandlerList list;
    EXPECT_EQ(list.Load(m_World.m_Data.SeekObject(7), &m_Object), 0);
    EXPECT_TRUE(list.IsEmpty()); // the handler that failed is not kept
    QVCActionList actions;
    testsupport::RecordWriter w;
    // The words after the unregistered type look like a log action tagged 77. Had loading gone on
    // past that type, a second action would be in the list; the count of 1 shows it stopped there
    // and kept what came before.
    w.I16(3).U16(kLogAction).I16(1).U16(kUnregisteredAction).I16(kLogAction).I16(77).U16(kLogAction).I16(2);
    QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
    EXPECT_EQ(actions.Load(&s, &m_Object), 0);
    ASSERT_EQ(actions.GetCount(), 1);
    EXPECT_EQ(actions.GetFirst()->GetOwner(), &m_Object);
}

TEST_F(EventTest, CountsBeyondTheRecordEndTheLoad) {
    testsupport::RecordWriter w;
    // The record promises 30000 handlers and holds one, without actions. That one stays in the
    // list although Load reports failure.
    w.I16(30000).ClassHeader("QVCEventHandler").U16(kOnClick).I16(0);
    QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
    QVCEventHandlerList list;
    EXPECT_EQ(list.Load(&s, &m_Object), 0);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(EventTest, SubscriptionsToUnregisteredNamesAreInNoList) {
    Listener listener("x");
    QVCEventName unknown(999);
    QVCSubscription* record = SubscribeToEvent(&listener, unknown, 0, nullptr);
    ASSERT_NE(record, nullptr);
    BroadcastEventAfter(unknown, 0, nullptr);
    Unsubscribe(record); // deleted, though it was listed nowhere
    EXPECT_TRUE(Log().empty());
}

TEST_F(EventTest, PicturesByNameShareOneCountedEntry) {
    // Objects without an owner name their pictures from the data folder ("" here).
    Drawer().m_Pictures = {"\\PIC.png", "@SPLASH.dib", "\\OTHER.dib"};
    QVCBaseObject a, b;
    QVCDibHandle dib;
    a.LoadBitmap(&dib, "pic", 0);
    EXPECT_TRUE(Drawer().IsDibLoaded(&dib));
    // The count is of objects and not of loads: two loads by a and one by b make 2. Names
    // differing only in case meet in one entry.
    a.LoadBitmap(&dib, "PIC", 0); // the same object again does not count twice
    b.LoadBitmap(&dib, "Pic", 0);
    QVCBitmapName* entry = GlobalBitmapNames().FindResolved("\\pic");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_Count, 2);
    EXPECT_EQ(entry->m_Kind, QVCBitmapName::kTitlePicture);
    a.ReleaseBitmapNames();
    EXPECT_EQ(entry->m_Count, 1);
    b.ReleaseBitmapNames();
    // The last release removes the entry itself, so the pointer held above must not be used from
    // here on.
    EXPECT_EQ(GlobalBitmapNames().FindResolved("\\pic"), nullptr);

    // A missing picture leaves no count behind; a ".png" that is missing falls back to ".dib".
    Drawer().m_Decoded.clear();
    // The handle still held a picture from before; a failed load leaves it empty and does not keep
    // the old one.
    a.LoadBitmap(&dib, "missing", 0);
    EXPECT_FALSE(Drawer().IsDibLoaded(&dib));
    EXPECT_EQ(Drawer().m_Decoded, (std::vector<std::string>{"\\missing.png", "\\missing.dib"}));
    EXPECT_EQ(GlobalBitmapNames().FindResolved("\\missing"), nullptr);
    a.LoadBitmap(&dib, "OTHER", 0);
    EXPECT_TRUE(Drawer().IsDibLoaded(&dib));

    // "@" names come from the program's resources with ".dib" appended.
    Drawer().m_Decoded.clear();
    b.LoadBitmap(&dib, "@SPLASH", 0);
    // One attempt only: unlike a title picture, a resource name is not tried as ".png" first.
    EXPECT_EQ(Drawer().m_Decoded, std::vector<std::string>{"@SPLASH.dib"});
    ASSERT_NE(GlobalBitmapNames().FindResolved("\\@splash"), nullptr);
    EXPECT_EQ(GlobalBitmapNames().FindResolved("\\@splash")->m_Kind, QVCBitmapName::kProgramResource);
}

// An id the box knows but holds as another kind gets a different answer from an id it does not
// know, such as 5.
TEST_F(EventTest, PropertyKindCheck) {
    TestBox box;
    EXPECT_EQ(box.CheckPropertyKind(32, kPropertyString), kPropertyDone);
    EXPECT_EQ(box.CheckPropertyKind(kPropLeft, kPropertyInt), kPropertyDone);
    EXPECT_EQ(box.CheckPropertyKind(kPropLeft, kPropertyString), kPropertyOtherKind);
    EXPECT_EQ(box.CheckPropertyKind(5, kPropertyInt), kPropertyUnknown);
}

} // namespace
