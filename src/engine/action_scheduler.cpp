#include "engine/action_scheduler.h"

#include "engine/held_closes.h"
#include "engine/product_services.h"
#include "platform/dialogs/dialogs.h"
#include "platform/window/window_manager.h"

#include <new>

// ---------------------------------------------------------------------------------------------------------
// Levels

QVCActionLevel::QVCActionLevel()
    : QVCList([](void* item) {
          auto* action = static_cast<QVCAction*>(item);
          if (action->IsCopy()) delete action;
      }) {}

QVCActionLevel::~QVCActionLevel() {
    // The actions that outlive the level (those that are not copies) stand nowhere then.
    for (QVCListNode* n = GetHeadNode(); n != nullptr; n = n->m_Next) NodeRemoved(n);
}

void QVCActionLevel::RemoveAll() {
    for (QVCListNode* n = GetHeadNode(); n != nullptr; n = n->m_Next) NodeRemoved(n);
    QVCList::RemoveAll();
}

void QVCActionLevel::Place(QVCAction* a, QVCListNode* node) {
    if (a == nullptr || a->m_LevelPlace.m_Level != nullptr) return;
    a->m_LevelPlace = {this, node, -1};
    ++m_Placed;
    // Queued done or running, it is looked at from the start.
    if (a->IsDone() || a->IsRunning()) Watch(a);
}

u16 QVCActionLevel::AddTail(QVCAction* a) {
    if (!AddTailItem(a)) return 0;
    Place(a, GetTailNode());
    return 1;
}

u16 QVCActionLevel::AddHead(QVCAction* a) {
    if (!AddHeadItem(a)) return 0;
    Place(a, GetHeadNode());
    return 1;
}

void QVCActionLevel::NodeRemoved(const QVCListNode* node) {
    if (node == nullptr) {
        // Every node goes (their actions are told by the destructor, or are deleted).
        m_Watched.clear();
        m_Placed = 0;
        return;
    }
    auto* a = static_cast<QVCAction*>(node->m_Item);
    if (a != nullptr && a->m_LevelPlace.m_Level == this && a->m_LevelPlace.m_Node == node) {
        Unwatch(a);
        a->m_LevelPlace = {};
        --m_Placed;
    }
}

bool QVCActionLevel::Holds(const QVCAction* a) const {
    if (a != nullptr && a->m_LevelPlace.m_Level == this) return true;
    return !Placed() && FindItemNode(a) != nullptr;
}

u16 QVCActionLevel::Drop(const QVCAction* a) {
    if (a != nullptr && Placed()) {
        // Every action here is placed here: one placed elsewhere is not here.
        if (a->m_LevelPlace.m_Level != this) return 0;
        RemoveNode(a->m_LevelPlace.m_Node);
        return 1;
    }
    return RemoveItem(a);
}

u16 QVCActionLevel::Detach(const QVCAction* a) {
    SetOwnsItems(0);
    const u16 removed = Drop(a);
    SetOwnsItems(1);
    return removed;
}

void QVCActionLevel::Watch(const QVCAction* action) {
    auto* a = const_cast<QVCAction*>(action);
    if (a == nullptr || a->m_LevelPlace.m_Level != this || a->m_LevelPlace.m_WatchSlot >= 0) return;
    a->m_LevelPlace.m_WatchSlot = static_cast<i32>(m_Watched.size());
    m_Watched.push_back(a);
}

void QVCActionLevel::Unwatch(QVCAction* a) {
    const i32 slot = a->m_LevelPlace.m_WatchSlot;
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_Watched.size() || m_Watched[slot] != a) return;
    m_Watched[slot] = m_Watched.back();
    m_Watched[slot]->m_LevelPlace.m_WatchSlot = slot;
    m_Watched.pop_back();
    a->m_LevelPlace.m_WatchSlot = -1;
}

void QVCActionLevel::DropDone() {
    if (Placed()) {
        // A dropped action leaves its slot to the last watched one, which is looked at next.
        for (std::size_t i = 0; i < m_Watched.size();) {
            QVCAction* action = m_Watched[i];
            if (action->IsDone() && i < m_Watched.size() && m_Watched[i] == action && Drop(action)) continue;
            ++i;
        }
        return;
    }
    QVCListNode* node = GetHeadNode();
    while (node != nullptr) {
        QVCListNode* next = node->m_Next;
        auto* action = static_cast<QVCAction*>(node->m_Item);
        if (action->IsDone()) Drop(action);
        node = next;
    }
}

u16 QVCActionLevel::HasUndone() {
    for (QVCListNode* n = GetHeadNode(); n != nullptr; n = n->m_Next)
        if (!static_cast<QVCAction*>(n->m_Item)->IsDone()) return 1;
    return 0;
}

bool QVCActionLevel::RunningMatches(QVCAction* candidate) {
    if (Placed()) {
        for (std::size_t i = m_Watched.size(); i-- > 0;) {
            if (i >= m_Watched.size()) continue;
            QVCAction* a = m_Watched[i];
            if (a != candidate && a->IsRunning() && candidate->Matches(a)) return true;
        }
        return false;
    }
    for (QVCListNode* n = GetTailNode(); n != nullptr; n = n->m_Prev) {
        auto* a = static_cast<QVCAction*>(n->m_Item);
        if (a != candidate && a->IsRunning() && candidate->Matches(a)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// The scheduler

namespace {

// The wParam of the run message that marks the end of what waited in a full queue.
constexpr plat::WParam kEndOfWaiting = 1;

void ResumeAfterModalLoop() {
    if (QVCActionScheduler* scheduler = Product().GetScheduler()) scheduler->OnModalLoopEnded();
}

} // namespace

QVCActionScheduler::QVCActionScheduler() {
    auto* level = new (std::nothrow) QVCActionLevel;
    if (level != nullptr && !m_Levels.AddTail(level)) delete level;
    m_Current = m_Levels.GetLast();
    plat::SetModalLoopEndHandler(&ResumeAfterModalLoop);
}

QVCActionScheduler::~QVCActionScheduler() {
    m_Performing = nullptr;
    m_Levels.RemoveAll();
    m_Current = nullptr;
    UnsubscribeAll(this);
}

QVCActionLevel* QVCActionScheduler::CurrentLevel() {
    m_Current = m_Levels.GetLast();
    if (m_Current == nullptr) {
        // There is always a level; make it again when it could not be made before.
        auto* level = new (std::nothrow) QVCActionLevel;
        if (level != nullptr && m_Levels.AddTail(level))
            m_Current = level;
        else
            delete level;
    }
    return m_Current;
}

void QVCActionScheduler::Enqueue(QVCAction* action, bool first) {
    if (action == nullptr) return;
    QVCActionLevel* level = CurrentLevel();
    if (level == nullptr) return;
    action->SetDone(0);
    action->WatchFinish(this);
    // The owner may go before the action runs (a page change ahead of it deletes it).
    action->KeepOwnerFolder();
    if (!(first ? level->AddHead(action) : level->AddTail(action)) && action->IsCopy()) delete action;
}

void QVCActionScheduler::ScheduleAction(QVCAction* action) {
    Enqueue(action, false);
}

void QVCActionScheduler::ScheduleActionFirst(QVCAction* action) {
    Enqueue(action, true);
}

void QVCActionScheduler::PostRunActions() {
    // While a full queue is emptied, the run posted at its end serves every request.
    if (m_Posted || m_Emptying) return;
    const plat::WindowHandle main = Product().GetMainWindow();
    if (main == plat::kNoWindow || !plat::IsWindow(main)) return;
    const auto self = reinterpret_cast<plat::LParam>(this);
    if (!plat::PostMessage(main, kRunActionsMessage, 0, self)) {
        // The queue is full: handle what waits, then try once more. This may run inside an event handler,
        // which goes on with its objects afterwards: a request to close a window waits for the main loop,
        // and a run of ours that waits still (posted before a flush) gives way to the one posted here.
        // A run of ours marks the end of what waits now: what the handlers post meanwhile, and what is left
        // when a handler's own loop took the mark (it ran us), wait for the main loop.
        QVCHeldCloses closes;
        m_Emptying = 1;
        const u32 runs = m_Runs;
        bool marked = false;
        plat::Message m;
        while (plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE)) {
            if (m.message == plat::WM_QUIT) {
                // It goes back for the main loop.
                plat::PostQuitMessage(static_cast<int>(m.wParam));
                break;
            }
            const bool ours = m.message == kRunActionsMessage && m.lParam == self;
            if (ours && m.wParam == kEndOfWaiting) break;
            if (!marked) marked = plat::PostMessage(main, kRunActionsMessage, kEndOfWaiting, self);
            if (closes.Hold(m) || ours) continue;
            plat::TranslateMessage(&m);
            plat::DispatchMessage(&m);
            if (m_Runs != runs || !plat::IsWindow(main)) break;
        }
        m_Emptying = 0;
        closes.Release();
        if (!plat::PostMessage(main, kRunActionsMessage, 0, self)) return;
    }
    m_Posted = 1;
}

i16 QVCActionScheduler::HasWork() {
    for (;;) {
        QVCActionLevel* level = CurrentLevel();
        if (level == nullptr) return 0;
        level->DropDone();
        if (!level->IsEmpty() || m_Levels.GetCount() == 1) break;
        m_Levels.Remove(level);
    }
    if (QVCActionLevel* first = FirstLevel()) first->DropDone();
    QVCActionLevel* current = CurrentLevel();
    return current != nullptr && !current->IsEmpty() ? 1 : 0;
}

u16 QVCActionScheduler::MatchedByRunning(QVCAction* candidate) {
    for (QVCListNode* l = m_Levels.GetTailNode(); l != nullptr; l = l->m_Prev)
        if (static_cast<QVCActionLevel*>(l->m_Item)->RunningMatches(candidate)) return 1;
    return 0;
}

void QVCActionScheduler::Watch(const QVCAction* action) {
    for (QVCActionLevel* level = m_Levels.GetFirst(); level != nullptr; level = m_Levels.GetNext(level))
        if (level->Holds(action)) level->Watch(action);
}

void QVCActionScheduler::MoveForPerforming(QVCActionLevel* level, QVCAction* action) {
    if (!action->CompletesAtOnce()) {
        // It lets the actions behind it run at once.
        QVCActionLevel* first = FirstLevel();
        level->Detach(action);
        if (!first->AddTail(action) && action->IsCopy()) delete action;
        return;
    }
    auto* own = new (std::nothrow) QVCActionLevel;
    if (own == nullptr) return; // performed where it stands
    if (!m_Levels.AddTail(own)) {
        delete own;
        return;
    }
    level->Detach(action);
    own->AddHead(action);
    action->SetDone(0);
    action->WatchFinish(this);
    if (!level->HasUndone()) m_Levels.Remove(level);
    m_Current = own;
}

void QVCActionScheduler::OnModalLoopEnded() {
    if (!m_AfterModalLoop) return;
    m_AfterModalLoop = 0;
    PostRunActions();
}

void QVCActionScheduler::Run() {
    ++m_Runs;
    if (m_Performing != nullptr) return;
    // A modal loop handles messages inside the call that opened it, which goes on afterwards with its
    // objects: an action run now could delete them (a page change). The actions wait for the loop's end.
    if (plat::IsModalLoopRunning()) {
        m_Posted = 0;
        m_AfterModalLoop = 1;
        return;
    }
    bool stop = false;
    while (!stop && HasWork()) {
        QVCActionLevel* level = m_Current;
        QVCAction* action = level->GetFirst();
        for (;;) {
            if (action == nullptr) {
                stop = true;
                break;
            }
            if (action->IsDone()) {
                level->Drop(action);
                action = level->GetFirst();
                continue;
            }
            if (action->IsRunning() || action->IsPaused()) {
                if (action->CompletesAtOnce()) {
                    stop = true;
                    break;
                }
                action = level->GetNext(action);
                continue;
            }
            if (MatchedByRunning(action)) {
                stop = true;
                break;
            }
            MoveForPerforming(level, action);
            Watch(action);
            m_Performing = action;
            if (!IsActionTypeBlocked(action->GetType())) action->Perform();
            m_Performing = nullptr;
            break;
        }
    }
    m_Performing = nullptr;
    m_Posted = 0;
}

void QVCActionScheduler::ForgetOwner(const QVCBaseObject* owner) {
    if (owner == nullptr) return;
    // The actions stay queued: a media action has its resource bound already and plays on without it.
    for (QVCActionLevel* level = m_Levels.GetFirst(); level != nullptr; level = m_Levels.GetNext(level))
        for (QVCAction* a = level->GetFirst(); a != nullptr; a = level->GetNext(a))
            if (a->GetOwner() == owner) a->SetOwner(nullptr);
    if (m_Performing != nullptr && m_Performing->GetOwner() == owner) m_Performing->SetOwner(nullptr);
}

void QVCActionScheduler::OnPostNotify(QVCSubscription* subscription, void* sender) {
    if (subscription != nullptr && subscription->m_Kind == QVCSubscription::kAction) {
        auto* action = static_cast<QVCAction*>(sender);
        if (action != nullptr) Watch(action);
        // While a flush walks the levels it removes them itself.
        if (action != nullptr && !action->IsCopy() && !m_Flushing) HasWork();
    }
    PostRunActions();
}

i16 QVCActionScheduler::Flush(u32 /*mode*/) {
    if (m_Flushing) return 0;
    m_Flushing = 1;
    QVCAction* performing = m_Performing;
    bool met = false;
    for (;;) {
        HasWork();
        QVCActionLevel* level = CurrentLevel();
        if (level == nullptr) break;
        // Finishing an action may queue others behind it on this level; they are marked too.
        for (QVCAction* a = level->GetFirst(); a != nullptr;) {
            QVCAction* next = level->GetNext(a);
            if (a == performing) {
                level->Detach(a);
                met = true;
            } else {
                a->SetDone(1);
                next = level->GetNext(a);
            }
            a = next;
        }
        if (m_Levels.GetCount() <= 1) break;
        m_Levels.Remove(level);
    }
    if (met) {
        if (QVCActionLevel* level = CurrentLevel()) {
            level->AddTail(performing);
            level->Watch(performing);
        }
    }
    m_Flushing = 0;
    const i16 work = HasWork();
    m_Posted = 0;
    return work;
}

// ---------------------------------------------------------------------------------------------------------
// The product's scheduler

void ScheduleAction(QVCAction* action) {
    if (action == nullptr) return;
    if (QVCActionScheduler* scheduler = Product().GetScheduler()) scheduler->ScheduleAction(action);
}

void PostRunActions() {
    if (QVCActionScheduler* scheduler = Product().GetScheduler()) scheduler->PostRunActions();
}

i16 FlushScheduler(u32 mode) {
    QVCActionScheduler* scheduler = Product().GetScheduler();
    return scheduler ? scheduler->Flush(mode) : 0;
}

void ForgetActionOwner(const QVCBaseObject* owner) {
    QVCActionScheduler* scheduler = Product().GetScheduler();
    // The scheduler itself goes after its levels.
    if (scheduler != nullptr && scheduler != owner) scheduler->ForgetOwner(owner);
}

i16 HandleRunActionsMessage(u32 message, plat::LParam lParam) {
    if (message != kRunActionsMessage) return 0;
    QVCActionScheduler* scheduler = Product().GetScheduler();
    // Only the product's own scheduler is run: the parameter is never taken as a pointer on trust.
    if (scheduler == nullptr || reinterpret_cast<plat::LParam>(scheduler) != lParam) return 0;
    scheduler->Run();
    return 1;
}
