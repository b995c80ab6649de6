/*
 * Moves the title from one place to another by starting page actions, and keeps the Back history
 * in step. LinkAction::Execute asks CurrentPageAddress where the title is, lets FollowLink start
 * the closes, the base change and the opens, and then leaves its target pending. BackAction takes
 * two places from the history and runs a LinkAction to the older one. DisableBack and EnableBack
 * raise and lower a shared counter during a move. The static registrations connect the four names
 * with their create, copy and match functions.
 */
#include "title/link_action.h"

#include "engine/change_page_action.h"
#include "engine/page.h"
#include "engine/product.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "title/page_history.h"
#include "title/title_product.h"

#include <memory>
#include <new>

namespace {

template <class T>
QVCAction* Create(const QVCActionName& type) {
    return new (std::nothrow) T(type);
}

template <class T>
QVCAction* CopyBase(const QVCAction* source) {
    auto* copy = new (std::nothrow) T(source->GetType());
    if (copy != nullptr) copy->CopyBaseFields(source);
    return copy;
}

QVCAction* CopyLink(const QVCAction* source) {
    auto* copy = static_cast<LinkAction*>(CopyBase<LinkAction>(source));
    if (copy != nullptr) copy->m_Target.Copy(static_cast<const LinkAction*>(source)->m_Target);
    return copy;
}

// Two Links match whatever their targets are, unlike the other three actions, which go through
// OwnMatch to their own Matches.
i16 LinksAlwaysMatch(const QVCAction*, const QVCAction*) {
    return 1;
}

i16 OwnMatch(const QVCAction* a, const QVCAction* b) {
    return const_cast<QVCAction*>(a)->Matches(b);
}

// Built on the first call, so the registrations below can take addresses into it during static
// initialisation; the array is never freed, which keeps those addresses valid until the process
// ends.
QVCActionName& Handle(int which) {
    static auto* handles = new QVCActionName[4];
    return handles[which];
}

const QVCActionRegistration g_Link("Link", ToAnyFunction(&Create<LinkAction>), ToAnyFunction(&CopyLink),
                                   ToAnyFunction(&LinksAlwaysMatch), &Handle(0));
const QVCActionRegistration g_Back("Back", ToAnyFunction(&Create<BackAction>), ToAnyFunction(&CopyBase<BackAction>),
                                   ToAnyFunction(&OwnMatch), &Handle(1));
const QVCActionRegistration g_DisableBack("DisableBack", ToAnyFunction(&Create<DisableBackAction>),
                                          ToAnyFunction(&CopyBase<DisableBackAction>), ToAnyFunction(&OwnMatch),
                                          &Handle(2));
const QVCActionRegistration g_EnableBack("EnableBack", ToAnyFunction(&Create<EnableBackAction>),
                                         ToAnyFunction(&CopyBase<EnableBackAction>), ToAnyFunction(&OwnMatch),
                                         &Handle(3));

// The actions FollowLink makes, in the order they are started.
class ActionRun {
public:
    explicit ActionRun(i32 capacity) : m_Actions(new (std::nothrow) QVCAction*[capacity > 0 ? capacity : 1]) {}
    ~ActionRun() {
        for (i32 i = 0; i < m_Count; ++i) delete m_Actions[i];
        delete[] m_Actions;
    }
    bool Ok() const { return m_Actions != nullptr; }
    // A null action, from a failed allocation, is dropped, so that step is left out of the move.
    // Neither Add nor AddFirst checks the capacity; FollowLink adds at most levels - 1 actions to
    // each run.
    void Add(QVCAction* action) {
        if (action != nullptr) m_Actions[m_Count++] = action;
    }
    // Puts the action before the others.
    void AddFirst(QVCAction* action) {
        if (action == nullptr) return;
        for (i32 i = m_Count; i > 0; --i) m_Actions[i] = m_Actions[i - 1];
        m_Actions[0] = action;
        ++m_Count;
    }
    i32 GetCount() const { return m_Count; }
    QVCAction* operator[](i32 i) const { return m_Actions[i]; }

private:
    QVCAction** m_Actions;
    i32 m_Count = 0;
};

} // namespace

QVCActionName ActionNamed(const char* name) {
    // Lowered before the lookup, so "Link" and "link" give the same handle.
    QVCString lower(name);
    lower.MakeLower();
    return QVCActionName(ActionRegistry().FindId(lower));
}

void RegisterLinkActions() {}

i16 LinkAction::Load(QVCStream* stream, QVCBaseObject* /*owner*/) {
    if (stream == nullptr) return 0;
    return m_Target.Read(*stream) ? 1 : 0;
}

i16 LinkAction::Execute() {
    m_Followed = 0;
    const PageAddress empty;
    if (PageAddressEquals(m_Target, empty)) return 0;
    bool owned = false;
    if (PageAddress* current = CurrentPageAddress(&owned)) {
        FollowLink(*current, m_Target);
        m_Followed = 1;
        if (owned) delete current;
    }
    SetPendingLinkTarget(m_Target);
    return 1;
}

// Walks both places from the deepest level down to level 1 and stops at the first level with equal
// ids. From 10, 20, 30 to 10, 20, 40, 50 it makes an open of 50, then a close of 30 and an open of
// 40, and stops at 20. AddFirst turns the walk round, so the starts are close 30, open 40, open
// 50, with EnableBack right before open 50.
u16 FollowLink(const PageAddress& a, const PageAddress& b, const LinkActionStarter& starter) {
    const auto start = [&starter](QVCAction& action) { return starter ? starter(action) : action.Start(); };
    const i32 na = a.GetCount(), nb = b.GetCount();
    const i32 levels = na > nb ? na : nb;
    ActionRun closes(levels), opens(levels);
    // Leaves before DisableBack is started, so the counter stays balanced.
    if (!closes.Ok() || !opens.Ok()) return 1;
    const i32 none = FindTransitionNameId(QVCString("NONE"));
    bool walkedToBase = true;
    for (i32 i = levels - 1; i >= 1; --i) {
        u32 ida = 0, idb = 0;
        const bool hasA = a.GetId(i, &ida), hasB = b.GetId(i, &idb);
        if (hasA && hasB && ida == idb) {
            walkedToBase = false;
            break;
        }
        if (hasA) {
            auto* close = new (std::nothrow) QVCClosePageAction(ActionNamed("closepage"));
            if (close != nullptr) close->SetTarget(&ida);
            closes.AddFirst(close);
        }
        if (hasB) {
            auto* open = new (std::nothrow) QVCOpenPageAction(ActionNamed("openpage"));
            if (open != nullptr) open->SetTarget2(&idb, FindTransitionNameId(*b.GetName(i)), none, nullptr);
            opens.AddFirst(open);
        }
    }
    std::unique_ptr<QVCChangePageAction> change;
    u32 baseA = 0, baseB = 0;
    const bool hasBaseA = a.GetId(0, &baseA);
    if (walkedToBase && b.GetId(0, &baseB) && (!hasBaseA || baseA != baseB)) {
        const StoryRef *sa = a.GetStory(), *sb = b.GetStory();
        // Different base ids still need no change when both places have levels above the base and
        // their stories share section and chapter.
        const bool sameChapter = na > 1 && nb > 1 && sa != nullptr && sb != nullptr &&
                                 sa->m_Section == sb->m_Section && sa->m_Chapter == sb->m_Chapter;
        if (!sameChapter) {
            change.reset(new (std::nothrow) QVCChangePageAction(ActionNamed("changepage")));
            if (change) change->SetTarget(&baseB, FindTransitionNameId(*b.GetName(0)));
        }
    }
    // The last action: the last open, else the change, else the close made last in the walk (the lowest
    // level's, first in its list). The counter is lowered right before it, so that its arrival is recorded.
    QVCAction* last = opens.GetCount() > 0    ? opens[opens.GetCount() - 1]
                      : change                ? change.get()
                      : closes.GetCount() > 0 ? closes[0]
                                              : nullptr;
    DisableBackAction disable(ActionNamed("disableback"));
    EnableBackAction enable(ActionNamed("enableback"));
    start(disable);
    if (TitleProduct* title = GetTitleProduct()) enable.WatchStart(title);
    const auto startOne = [&](QVCAction& action) {
        if (&action == last) start(enable);
        start(action);
    };
    for (i32 i = 0; i < closes.GetCount(); ++i) startOne(*closes[i]);
    if (change) startOne(*change);
    // Started actions are deleted here or when the runs leave scope, so a starter must not keep
    // the reference. The pointer last can name the change only when there are no opens, so the
    // loop below never compares against a deleted action.
    change.reset();
    for (i32 i = 0; i < opens.GetCount(); ++i) startOne(*opens[i]);
    // With identical places nothing is closed, changed or opened, and the counter must still come
    // down.
    if (last == nullptr) start(enable);
    return 1;
}

// *owned is true for a catalog entry and also for a null result; it is false only for the title's
// own address.
PageAddress* CurrentPageAddress(bool* owned) {
    *owned = true;
    TitleProduct* title = GetTitleProduct();
    QVCProduct* app = GetApplication();
    if (title == nullptr || app == nullptr || title->GetXref() == nullptr) return nullptr;
    if (QVCPage* current = app->GetCurrentPage())
        if (CatalogRecord* entry = CatalogFind(title->GetXref(), static_cast<u32>(current->GetId())))
            return static_cast<PageAddress*>(entry);
    if (PageAddress* own = title->MakeCurrentPageAddress(true)) {
        *owned = false;
        return own;
    }
    for (QVCListNode* n = app->GetPageList().GetTailNode(); n != nullptr; n = n->m_Prev)
        if (CatalogRecord* entry = CatalogFind(title->GetXref(), static_cast<u32>(QVCPageList::ItemOf(n)->GetId())))
            return static_cast<PageAddress*>(entry);
    return nullptr;
}

i16 BackAction::Execute() {
    TitleProduct* title = GetTitleProduct();
    if (title == nullptr || title->GetHistory().GetCount() < 2) return 1;
    // Both places leave the history: with A, B, C and C newest, C and B are taken, A stays, and
    // the link goes to B.
    std::unique_ptr<PageAddress> current(title->GetHistory().TakeNewest());
    std::unique_ptr<PageAddress> previous(title->GetHistory().TakeNewest());
    if (previous && previous->GetCount() >= 1) {
        LinkAction link(ActionNamed("link"));
        link.m_Target.Assign(*previous);
        link.Start();
    }
    return 1;
}

i16 DisableBackAction::Execute() {
    ++BackDisableCount();
    return 1;
}

i16 EnableBackAction::Execute() {
    // A counter at 0 stays 0, so an EnableBack without its DisableBack cannot push it below.
    if (BackDisableCount() != 0) --BackDisableCount();
    return 1;
}
