#include "engine_fixture.h"
#include "foundation/stream.h"
#include "platform/dialogs/dialogs.h"

#include "dialog_script.h"

#include <gtest/gtest.h>
#include <utility>

using namespace enginetest;

namespace {

// Counts the finishes of one action type.
class FinishCounter : public QVCObject {
public:
    void OnPostNotify(QVCSubscription*, void*) override { ++m_Finishes; }
    int m_Finishes = 0;
};

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_World.LoadTitle({})); }

    // An object with one "on_click" handler holding the actions.
    void Give(QVCBaseObject& object, const std::vector<ActionSpec>& actions) {
        testsupport::RecordWriter w;
        WriteHandlers(w, {{kOnClick, actions}});
        QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
        ASSERT_EQ(object.GetHandlers()->Load(&s, &object), 1);
    }
    std::vector<std::string> Click(QVCBaseObject& object) {
        Log().clear();
        object.FireEvent(OnClick(), 0);
        m_World.Pump();
        return Log();
    }
    TestResource* Clip(int tag) {
        for (QVCListNode* n = ResourceCache().GetHeadNode(); n != nullptr; n = n->m_Next) {
            QVCResource* r = QVCTypedList<QVCResource>::ItemOf(n);
            if (r->GetName() == QVCString(("clip" + std::to_string(tag)).c_str()))
                return static_cast<TestResource*>(r);
        }
        return nullptr;
    }
    QVCActionScheduler& Scheduler() { return *m_World.m_Product.m_Scheduler; }

    EngineFixture m_World;
};

TEST_F(SchedulerTest, TheActionsOfAHandlerRunInOrderAfterThePostedMessage) {
    QVCBaseObject object;
    Give(object, {{kLogAction, 1}, {kLogAction, 2}, {kLogAction, 3}});
    object.FireEvent(OnClick(), 0);
    EXPECT_TRUE(Log().empty()); // nothing runs before the message arrives
    EXPECT_TRUE(Scheduler().IsPosted());
    m_World.Pump();
    EXPECT_EQ(Log(), (std::vector<std::string>{"action 1", "action 2", "action 3"}));
    EXPECT_FALSE(Scheduler().HasWork());
    EXPECT_EQ(Scheduler().GetLevelCount(), 1);
    EXPECT_FALSE(Scheduler().IsPosted());
}

TEST_F(SchedulerTest, AnActionThatCompletesAtOnceHoldsBackTheOnesBehindItUntilItIsDone) {
    QVCBaseObject object;
    Give(object, {{kMediaAction, 1}, {kLogAction, 2}});
    EXPECT_EQ(Click(object), std::vector<std::string>{"action 1"});
    EXPECT_EQ(Scheduler().GetLevelCount(), 2);
    ASSERT_NE(Clip(1), nullptr);
    Log().clear();
    Clip(1)->FinishPlaying(); // the medium ends: the action is done and its finish posts a run
    m_World.Pump();
    EXPECT_EQ(Log(), std::vector<std::string>{"action 2"});
    EXPECT_EQ(Scheduler().GetLevelCount(), 1);
    EXPECT_FALSE(Scheduler().HasWork());
    EXPECT_EQ(ResourceCache().GetCount(), 0); // the copy released its resource when it was dropped
}

// Hundreds of actions in one handler keep the order the levels give them: each that completes at once runs
// on its own level, one that plays in the background runs on and lets the next run, one that plays holds
// the rest back until it is done, and one matched by a running action waits for that action's finish; when
// everything has finished, one empty level is left.
TEST_F(SchedulerTest, ManyActionsOfOneHandlerRunAsTheLevelsOrderThem) {
    QVCBaseObject object;
    std::vector<ActionSpec> actions;
    std::vector<std::vector<std::string>> runs(3);
    auto add = [&](std::uint16_t type, std::int16_t tag, std::size_t run) {
        actions.push_back({type, tag});
        runs[run].push_back("action " + std::to_string(tag));
    };
    add(kBackgroundAction, 1, 0);
    for (std::int16_t t = 2; t <= 150; ++t) add(kLogAction, t, 0);
    add(kMediaAction, 151, 0); // holds back what follows
    for (std::int16_t t = 152; t <= 301; ++t) add(kLogAction, t, 1);
    add(kBackgroundAction, 302, 2); // matched by the first while it plays
    for (std::int16_t t = 303; t <= 350; ++t) add(kLogAction, t, 2);
    Give(object, actions);
    EXPECT_EQ(Click(object), runs[0]);
    for (const auto& [clip, run] : {std::pair<int, std::size_t>{151, 1}, {1, 2}}) {
        Log().clear();
        ASSERT_NE(Clip(clip), nullptr) << clip;
        Clip(clip)->FinishPlaying();
        m_World.Pump();
        EXPECT_EQ(Log(), runs[run]) << clip;
    }
    EXPECT_TRUE(Scheduler().HasWork());
    ASSERT_NE(Clip(302), nullptr);
    Clip(302)->FinishPlaying();
    m_World.Pump();
    EXPECT_FALSE(Scheduler().HasWork());
    EXPECT_EQ(Scheduler().GetLevelCount(), 1);
    EXPECT_TRUE(Scheduler().GetLevel(0)->IsEmpty());
    EXPECT_EQ(ResourceCache().GetCount(), 0);
}

TEST_F(SchedulerTest, AnActionThatDoesNotCompleteAtOnceLetsTheNextRunInTheSameRun) {
    QVCBaseObject object;
    Give(object, {{kBackgroundAction, 1}, {kLogAction, 2}});
    EXPECT_EQ(Click(object), (std::vector<std::string>{"action 1", "action 2"}));
    EXPECT_TRUE(Scheduler().HasWork()); // the background action still plays on the first level
    Clip(1)->FinishPlaying();
    m_World.Pump();
    EXPECT_FALSE(Scheduler().HasWork());
}

TEST_F(SchedulerTest, ACandidateMatchedByARunningActionWaitsForItsFinish) {
    QVCBaseObject object;
    Give(object, {{kBackgroundAction, 1}, {kBackgroundAction, 2}, {kLogAction, 3}});
    EXPECT_EQ(Click(object), std::vector<std::string>{"action 1"});
    Log().clear();
    Clip(1)->FinishPlaying();
    m_World.Pump();
    EXPECT_EQ(Log(), (std::vector<std::string>{"action 2", "action 3"}));
    Clip(2)->FinishPlaying();
    m_World.Pump();
}

TEST_F(SchedulerTest, FlushMarksEveryQueuedActionDoneAndBroadcastsEachFinishOnce) {
    QVCBaseObject object;
    Give(object, {{kMediaAction, 1}, {kLogAction, 2}, {kLogAction, 3}});
    FinishCounter media, logs;
    ASSERT_EQ(SubscribeToActionFinish(&media, MediaActionType(), 0, nullptr)->IsActionSubscription(), 1);
    SubscribeToActionFinish(&logs, LogActionType(), 0, nullptr);
    Click(object);
    EXPECT_EQ(Scheduler().Flush(0), 0);
    EXPECT_EQ(media.m_Finishes, 1);
    EXPECT_EQ(logs.m_Finishes, 2);
    Scheduler().Flush(0);
    EXPECT_EQ(media.m_Finishes + logs.m_Finishes, 3);
    m_World.Pump();
    EXPECT_EQ(Log(), std::vector<std::string>{"action 1"}); // flushed actions never run
    UnsubscribeAll(&media);
    UnsubscribeAll(&logs);
}

TEST_F(SchedulerTest, SetDoneBroadcastsOnlyTheFirstTime) {
    QVCActionList list;
    testsupport::RecordWriter w;
    w.I16(1).U16(kLogAction).I16(4);
    QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
    ASSERT_EQ(list.Load(&s, nullptr), 1);
    FinishCounter counter;
    ASSERT_EQ(list.GetFirst()->WatchFinish(&counter), 1);
    EXPECT_EQ(list.GetFirst()->WatchFinish(&counter), 1); // already watching: no second record
    list.GetFirst()->SetDone(1);
    list.GetFirst()->SetDone(1);
    EXPECT_EQ(counter.m_Finishes, 1);
    list.GetFirst()->SetDone(0);
    list.GetFirst()->SetDone(1);
    EXPECT_EQ(counter.m_Finishes, 2);
    // The watcher goes first: its subscriptions leave the action's list with it.
    UnsubscribeAll(&counter);
}

TEST_F(SchedulerTest, TriggerWithoutCopyPerformsTheLoadedActionAndNeverDeletesIt) {
    QVCBaseObject object;
    Give(object, {{kLogAction, 8}});
    QVCAction* action = object.GetHandlers()->GetFirst()->m_Actions->GetFirst();
    Log().clear();
    EXPECT_EQ(action->Trigger(0), 1);
    m_World.Pump();
    EXPECT_EQ(Log(), std::vector<std::string>{"action 8"});
    EXPECT_TRUE(action->IsDone());
    EXPECT_FALSE(action->IsCopy());
    EXPECT_FALSE(Scheduler().HasWork());
    // Triggered again after the scheduler is gone, the action's watch of it is no longer held.
    delete m_World.m_Product.m_Scheduler;
    m_World.m_Product.m_Scheduler = nullptr;
    EXPECT_EQ(action->Trigger(0), 0);
}

TEST_F(SchedulerTest, ABlockedActionTypeIsNeitherQueuedNorPerformed) {
    QVCBaseObject object;
    Give(object, {{kLogAction, 1}});
    QVCActionName(LogActionType()).SetFlags(1);
    QVCAction* action = object.GetHandlers()->GetFirst()->m_Actions->GetFirst();
    EXPECT_EQ(action->Start(), 1);
    EXPECT_EQ(action->Trigger(0), 1);
    m_World.Pump();
    QVCActionName(LogActionType()).SetFlags(0);
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(Scheduler().HasWork());
}

// A modal loop handles messages inside the call that opened it, and that call goes on with its objects
// afterwards: the actions waiting when it starts (or queued meanwhile) run once it has ended.
TEST_F(SchedulerTest, ActionsWaitForTheEndOfAModalLoop) {
    QVCBaseObject object;
    Give(object, {{kLogAction, 1}, {kLogAction, 2}});
    Log().clear();
    object.FireEvent(OnClick(), 0);
    ASSERT_TRUE(Scheduler().IsPosted());
    testsupport::DialogScript script;
    // The box is closed by a message behind the scheduler's, which the loop takes first.
    script.Then([](plat::WindowHandle w, plat::ModalKind) {
        plat::PostMessage(w, plat::WM_COMMAND, plat::IDOK, 0);
    });
    EXPECT_EQ(plat::MessageBox(plat::kNoWindow, "Wait", "Test", plat::MB_OK), plat::IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(Scheduler().IsPosted());
    m_World.Pump();
    EXPECT_EQ(Log(), (std::vector<std::string>{"action 1", "action 2"}));
    EXPECT_FALSE(Scheduler().HasWork());
}

// When the run message cannot be posted, the waiting messages are handled first: a quit among them goes back
// for the main loop.
TEST_F(SchedulerTest, AQuitMetWhileAFullQueueIsEmptiedReachesTheMainLoop) {
    QVCBaseObject object;
    Give(object, {{kLogAction, 1}});
    const plat::WindowHandle main = m_World.m_Product.m_Main;
    while (plat::PostMessage(main, plat::WM_NULL, 0, 0)) {
    }
    plat::PostQuitMessage(6);
    Log().clear();
    object.FireEvent(OnClick(), 0);
    EXPECT_TRUE(Scheduler().IsPosted());
    plat::Message m;
    ASSERT_TRUE(plat::PeekMessage(&m, plat::kNoWindow, plat::WM_QUIT, plat::WM_QUIT, plat::PM_REMOVE));
    EXPECT_EQ(m.wParam, 6u);
    m_World.Pump();
    EXPECT_EQ(Log(), std::vector<std::string>{"action 1"});
}

// A window that posts each message it handles to itself again, until as many have been handled as the limit
// says. The first it handles may take that many messages from the queue itself, as a handler's own loop does;
// the one of the number asked for asks the scheduler to run, as a handler that starts actions does.
constexpr u32 kEcho = plat::WM_USER + 50;
struct Echoes {
    int m_Handled = 0;
    int m_Posted = 0; // posted again
    int m_Limit = 0;
    int m_OwnLoop = 0;
    int m_AsksForARun = 0;
};
Echoes g_Echoes;

plat::LResult EchoProc(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam) {
    if (message != kEcho) return plat::DefWindowProc(w, message, wParam, lParam);
    ++g_Echoes.m_Handled;
    if (g_Echoes.m_Handled < g_Echoes.m_Limit && plat::PostMessage(w, kEcho, 0, 0)) ++g_Echoes.m_Posted;
    if (g_Echoes.m_Handled == g_Echoes.m_AsksForARun) PostRunActions();
    plat::Message m;
    for (int n = std::exchange(g_Echoes.m_OwnLoop, 0);
         n > 0 && plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE); --n) {
        plat::TranslateMessage(&m);
        plat::DispatchMessage(&m);
    }
    return 0;
}

// Emptying a full queue handles the messages that waited when it began; what their handlers post meanwhile
// waits for the main loop, ahead of the run. When a handler's own loop handles the run that marks the end of
// what waited, the emptying ends there; a handler that asks for a run meanwhile is served by the one posted
// at the end.
TEST_F(SchedulerTest, EmptyingAFullQueueHandlesOnlyWhatWaitedWhenItBegan) {
    plat::WindowClass cls;
    cls.name = "EchoTest";
    cls.proc = EchoProc;
    ASSERT_TRUE(plat::RegisterClass(cls));
    const plat::WindowHandle echo =
        plat::CreateWindowEx(0, "EchoTest", "", plat::WS_POPUP, 0, 0, 10, 10, plat::kNoWindow, nullptr);
    ASSERT_NE(echo, plat::kNoWindow);
    QVCBaseObject object;
    Give(object, {{kLogAction, 1}});
    const struct {
        const char* name;
        bool ownLoop;
        bool lastAsksForARun;
        std::vector<std::string> runInside;
    } cases[] = {{"handled here", false, false, {}},
                 {"handled by a handler's loop", true, false, {"action 1"}},
                 {"the last waiting asks for a run", false, true, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int waiting = 0;
        while (plat::PostMessage(echo, kEcho, 0, 0)) ++waiting;
        ASSERT_GT(waiting, 0);
        // Without a bound the emptying would go on as long as the echoes do.
        g_Echoes = {0, 0, 3 * waiting, c.ownLoop ? waiting : 0, c.lastAsksForARun ? waiting : 0};
        Log().clear();

        object.FireEvent(OnClick(), 0);

        EXPECT_EQ(g_Echoes.m_Handled, waiting);
        EXPECT_EQ(Log(), c.runInside);
        EXPECT_TRUE(Scheduler().IsPosted());
        const int posted = g_Echoes.m_Posted;
        EXPECT_GT(posted, 0);
        g_Echoes.m_Limit = 0;
        plat::Message m;
        for (int guard = 0; guard < 3 * waiting && plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE);
             ++guard) {
            if (m.message == kRunActionsMessage) {
                EXPECT_EQ(g_Echoes.m_Handled, waiting + posted) << "the run comes after the echoes";
            }
            plat::TranslateMessage(&m);
            plat::DispatchMessage(&m);
        }
        EXPECT_EQ(g_Echoes.m_Handled, waiting + posted);
        EXPECT_EQ(Log(), std::vector<std::string>{"action 1"});
        EXPECT_FALSE(Scheduler().HasWork());
    }
}

TEST_F(SchedulerTest, TheRunMessageRunsOnlyTheProductsScheduler) {
    QVCActionScheduler stranger;
    EXPECT_EQ(HandleRunActionsMessage(kRunActionsMessage, reinterpret_cast<plat::LParam>(&stranger)), 0);
    EXPECT_EQ(HandleRunActionsMessage(kRunActionsMessage, 12345), 0);
    EXPECT_EQ(HandleRunActionsMessage(kRunActionsMessage, reinterpret_cast<plat::LParam>(&Scheduler())), 1);
}

TEST_F(SchedulerTest, TheCacheSharesAResourceByNameIgnoringCase) {
    QVCBaseObject object;
    Give(object, {{kLogAction, 1}, {kLogAction, 2}});
    QVCAction* first = object.GetHandlers()->GetFirst()->m_Actions->GetFirst();
    QVCAction* second = object.GetHandlers()->GetFirst()->m_Actions->GetLast();
    QVCResource* a = first->GetResource(TestResourceType(), "Clip", 0, 0);
    QVCResource* b = second->GetResource(TestResourceType(), "CLIP", 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetUserCount(), 2);
    EXPECT_EQ(first->ReleaseResource(a), 0);
    EXPECT_EQ(ResourceCache().GetCount(), 1);
    EXPECT_EQ(second->ReleaseResource(b), 1);
    EXPECT_TRUE(ResourceCache().IsEmpty());

    QVCResourceTypeName none(777);
    EXPECT_EQ(first->GetResource(none, "x", 0, 0), nullptr);
    EXPECT_EQ(m_World.Shown("Attempt to create invalid resource"), 1);
}

TEST_F(SchedulerTest, ServicingResourcesFinishesWhatPlaysAndEndsOneBusyLevel) {
    QVCBaseObject object;
    Give(object, {{kMediaAction, 1}, {kLogAction, 2}});
    // The loaded action holds the clip too, so it outlives the working copy that plays it.
    QVCAction* loaded = object.GetHandlers()->GetFirst()->m_Actions->GetFirst();
    QVCResource* clip = loaded->GetResource(TestResourceType(), "clip1", 0, 0);
    Click(object);
    ASSERT_EQ(Clip(1), clip);
    EXPECT_TRUE(clip->IsPlaying());
    m_World.m_Product.m_Busy = 1;
    EXPECT_EQ(ServiceResources(0), 1);
    EXPECT_EQ(m_World.m_Product.m_Busy, 0);
    EXPECT_FALSE(AnyResourcePlaying());
    EXPECT_EQ(ServiceResources(0), 0); // nothing plays: no work, no busy level ended
    m_World.Pump();
    EXPECT_EQ(Log(), std::vector<std::string>{"action 1"}); // the flush dropped what waited
    EXPECT_FALSE(Scheduler().HasWork());
    EXPECT_TRUE(loaded->IsDone());
    loaded->ReleaseResource(clip);
}

} // namespace

namespace {

// An action of no type whose state the test sets.
class StateAction : public QVCAction {
public:
    i16 Execute() override { return 1; }
    i16 IsDone() override { return m_State; }
    u16 m_State = 0;
};

} // namespace

// A level emptied at once, or given an action through the plain list, still knows which actions it holds
// and which are done.
TEST(ActionLevelTest, ALevelKnowsItsActionsHoweverTheyCameAndWent) {
    StateAction a, b;
    {
        QVCActionLevel level;
        ASSERT_TRUE(level.AddTail(&a));
        level.RemoveAll();
        ASSERT_FALSE(level.Holds(&a));
        EXPECT_EQ(level.Drop(&a), 0);
        // It stands in the next level it is queued on.
        QVCActionLevel next;
        ASSERT_TRUE(next.AddTail(&a));
        EXPECT_TRUE(next.Holds(&a));
        EXPECT_FALSE(level.Holds(&a));
        EXPECT_EQ(next.Detach(&a), 1);
    }
    {
        QVCActionLevel level;
        ASSERT_TRUE(level.AddTail(&a));
        b.m_State = 1;
        ASSERT_TRUE(level.InsertBefore(&a, &b));
        level.DropDone();
        EXPECT_EQ(level.GetCount(), 1);
        EXPECT_EQ(level.GetFirst(), &a);
        EXPECT_EQ(level.Detach(&a), 1);
    }
}
