/*
 * Lays items out along one axis and tells where an item lies, which one is at a point and how the
 * visible ones are drawn, all through replaceable function pointers. The setters put a neutral
 * default in place of a null pointer, so callers don't test for one. The standard arrangement
 * installs hooks that ask a data manager, which it gets in Attach; until then they act as if there
 * were no items. Positions, extent and scroll are in units; the item rectangle and the hit test
 * convert between units and pixels.
 */
#include "components/arrangement.h"

#include "components/collage.h"
#include "foundation/saturating.h"

#include <algorithm>
#include <new>

namespace {

u16 NoDraw(QVCArrangementManager*, QVCSlate*, const QVCRect*, QVCCollage*) { return 0; }
i32 NoHit(QVCArrangementManager*, QVCPoint, QVCCollage*) { return -1; }
i32 NoItem(QVCArrangementManager*, i32) { return -1; }
// In a plain arrangement stepping finds no items, yet whatever index is asked about spans from 0
// to the whole extent.
i32 StartAtZero(QVCArrangementManager*, i32) { return 0; }
i32 EndAtExtent(QVCArrangementManager* a, i32) { return a->m_Extent; }

} // namespace

QVCArrangementManager::QVCArrangementManager()
    : m_Draw(NoDraw), m_HitTest(NoHit), m_Next(NoItem), m_Previous(NoItem), m_ItemStart(StartAtZero),
      m_ItemEnd(EndAtExtent), m_ItemRect(DefaultItemRect), m_ItemAtPosition(NoItem),
      m_ItemEndingAtPosition(NoItem) {
    SetExtentHooks(StartAtZero, EndAtExtent);
}

void QVCArrangementManager::SetDrawHooks(DrawHook draw, HitTestHook hitTest) {
    m_Draw = draw ? draw : NoDraw;
    m_HitTest = hitTest ? hitTest : NoHit;
}

void QVCArrangementManager::SetStepHooks(StepHook next, StepHook previous) {
    m_Next = next ? next : NoItem;
    m_Previous = previous ? previous : NoItem;
}

void QVCArrangementManager::SetExtentHooks(PositionHook itemStart, PositionHook itemEnd, ItemRectHook itemRect) {
    m_ItemStart = itemStart ? itemStart : StartAtZero;
    m_ItemEnd = itemEnd ? itemEnd : EndAtExtent;
    m_ItemRect = itemRect ? itemRect : DefaultItemRect;
}

void QVCArrangementManager::SetExtentHooks(PositionHook itemStart, PositionHook itemEnd) {
    SetExtentHooks(itemStart, itemEnd, DefaultItemRect);
}

void QVCArrangementManager::SetPositionHooks(StepHook itemAtPosition, StepHook itemEndingAtPosition) {
    m_ItemAtPosition = itemAtPosition ? itemAtPosition : NoItem;
    m_ItemEndingAtPosition = itemEndingAtPosition ? itemEndingAtPosition : NoItem;
}

void QVCArrangementManager::SetExtent(i32 extent) {
    // The scroll comes before the new extent is stored, so code reached from ScrollTo still reads
    // the old one. With a page of 10, going from 25 to 8 scrolls to 0, while 25 to 12 keeps the
    // position.
    if (m_Collage != nullptr && extent < m_Extent && extent <= m_Collage->GetPageSize())
        m_Collage->ScrollTo(0, &QVCCollage::Nothing);
    m_Extent = extent;
}

template <class Hook, class... Args>
auto QVCArrangementManager::WithUse(Hook hook, Args... args) {
    // The guard lives until the hook has returned, so the use covers the whole call. The hook is a
    // copy: one that replaces its own slot while running changes the next call, not this one.
    QVCUseGuard use(&m_Use);
    return hook(this, args...);
}

u16 QVCArrangementManager::Draw(QVCSlate* slate, const QVCRect* clip, QVCCollage* collage) {
    return WithUse(m_Draw, slate, clip, collage);
}
i32 QVCArrangementManager::HitTest(QVCPoint point, QVCCollage* collage) { return WithUse(m_HitTest, point, collage); }
i32 QVCArrangementManager::Next(i32 index) { return WithUse(m_Next, index); }
i32 QVCArrangementManager::Previous(i32 index) { return WithUse(m_Previous, index); }
i32 QVCArrangementManager::ItemStart(i32 index) { return WithUse(m_ItemStart, index); }
i32 QVCArrangementManager::ItemEnd(i32 index) { return WithUse(m_ItemEnd, index); }
void QVCArrangementManager::ItemRect(QVCRect* out, QVCCollage* collage, i32 index) {
    QVCUseGuard use(&m_Use);
    m_ItemRect(out, this, collage, index);
}
i32 QVCArrangementManager::ItemAtPosition(i32 position) { return WithUse(m_ItemAtPosition, position); }
i32 QVCArrangementManager::ItemEndingAtPosition(i32 position) { return WithUse(m_ItemEndingAtPosition, position); }

u16 QVCArrangementManager::CallItemHook(const QVCItemRef& item, const QVCRect& itemRect, QVCPoint point) {
    if (item.m_DataManager == nullptr) return 0;
    return item.m_DataManager->m_HitItem(item, itemRect, point);
}

void DefaultItemRect(QVCRect* out, QVCArrangementManager* arrangement, QVCCollage* collage, i32 index) {
    const QVCRect r = collage->GetRect();
    *out = r;
    const i32 start = index == -1 ? -1 : arrangement->m_ItemStart(arrangement, index);
    const i32 end = arrangement->m_ItemEnd(arrangement, index);
    const i64 unit = arrangement->GetUnit();
    const i64 scroll = collage->GetScrollPosition();
    if (arrangement->m_Vertical) {
        // The sums are done in 64 bits and clamped at the end, so a far item cannot wrap round
        // into view. With top 10, unit 20 and scroll 3, an item from 5 to 7 gets top 10 + 2 * 20 =
        // 50 and bottom 10 + 4 * 20 = 90.
        out->top = ClampToI32(r.top + (start - scroll) * unit);
        out->bottom = ClampToI32(r.top + (end - scroll) * unit);
    } else {
        out->left = ClampToI32(r.left + (start - scroll) * unit);
        out->right = ClampToI32(r.left + (end - scroll) * unit);
    }
}

namespace {

QVCDataManager* ManagerOf(QVCArrangementManager* a) { return static_cast<QVCStandardArrangement*>(a)->m_DataManager; }
i32 CountOf(QVCArrangementManager* a) {
    QVCDataManager* m = ManagerOf(a);
    return m ? m->GetCount() : 0;
}

// Index -1 means before the first item on the way in and past the last on the way out: with 3
// items the steps go -1, 0, 1, 2, -1.
i32 StandardNext(QVCArrangementManager* a, i32 index) {
    const i32 n = CountOf(a);
    if (n <= 0) return -1;
    if (index == -1) return 0;
    return index >= 0 && index < n - 1 ? index + 1 : -1;
}

// Here -1 means past the last item, so it yields the last index; Attach and StandardItemEndingAt
// rely on that.
i32 StandardPrevious(QVCArrangementManager* a, i32 index) {
    const i32 n = CountOf(a);
    if (n <= 0) return -1;
    if (index == -1) return n - 1;
    return index > 0 && index < n ? index - 1 : -1;
}

i32 StandardItemStart(QVCArrangementManager* a, i32 index) {
    QVCDataManager* m = ManagerOf(a);
    if (index == 0 || m == nullptr) return 0;
    return m->ItemEnd(SumI32(index, -1));
}

i32 StandardItemEnd(QVCArrangementManager* a, i32 index) {
    QVCDataManager* m = ManagerOf(a);
    return m ? m->ItemEnd(index) : 0;
}

i32 StandardItemAt(QVCArrangementManager* a, i32 position) {
    QVCDataManager* m = ManagerOf(a);
    return m ? m->IndexAtPosition(position) : -1;
}

// A border between two items counts for the earlier one, so a range that ends there leaves out the
// next item. If items end at 3 and 7 and IndexAtPosition(3) gives 1, the answer is 0. A position
// with no item gives the last item.
i32 StandardItemEndingAt(QVCArrangementManager* a, i32 position) {
    QVCDataManager* m = ManagerOf(a);
    if (m == nullptr) return -1;
    const i32 i = m->IndexAtPosition(position);
    const i32 p = StandardPrevious(a, i);
    if (i == -1) return p;
    if (p != -1 && m->ItemEnd(p) == position) return p;
    return i;
}

u16 StandardDraw(QVCArrangementManager* a, QVCSlate* slate, const QVCRect* clip, QVCCollage* collage) {
    QVCDataManager* m = ManagerOf(a);
    if (m == nullptr) return 1;
    const i32 scroll = collage->GetScrollPosition();
    const i32 first = scroll == -1 ? -1 : a->ItemAtPosition(scroll);
    const i32 last = a->ItemEndingAtPosition(collage->VisibleEnd());
    const QVCRect area = clip ? *clip : collage->GetRect();
    u16 result = 1;
    const i32 n = m->GetCount();
    i32 steps = 0;
    // The step count limits the walk to n + 1 rounds, so a Next hook that goes in circles cannot
    // hang the drawing.
    for (i32 i = first; i != -1 && steps <= n; i = a->Next(i), ++steps) {
        QVCRect r;
        a->ItemRect(&r, collage, i);
        // The items follow one another along the axis: past the area's end, however long the page, none
        // meets it.
        if (a->m_Vertical ? r.top > area.bottom : r.left > area.right) break;
        if (r.Intersects(area)) {
            QVCItemRef item(m, i, collage);
            if (!m->m_DrawItem(item, r, slate, i == collage->GetSelection(), i == collage->GetHover()))
                result = 0;
        }
        if (i == last) break;
    }
    return result;
}

i32 StandardHitTest(QVCArrangementManager* a, QVCPoint point, QVCCollage* collage) {
    QVCDataManager* m = ManagerOf(a);
    // An extent of 0 has to leave here: the clamp below would get an upper bound of -1 under its
    // lower bound of 0, which std::clamp does not allow.
    if (a->m_Extent <= 0 || m == nullptr) return -1;
    const QVCRect r = collage->GetRect();
    const i64 d = a->m_Vertical ? i64{point.y} - r.top : i64{point.x} - r.left;
    // With top 10, unit 20 and scroll 3, y = 75 gives 65 / 20 + 3 = 6. Positions outside the
    // content are clamped to its first or last unit, and the Contains test below then has the
    // final say.
    const i64 position = std::clamp<i64>(d / a->GetUnit() + collage->GetScrollPosition(), 0, a->m_Extent - 1);
    const i32 first = a->ItemAtPosition(static_cast<i32>(position));
    const i32 last = a->ItemEndingAtPosition(static_cast<i32>(position + 1));
    const i32 n = m->GetCount();
    i32 steps = 0;
    for (i32 i = first; i != -1 && steps <= n; i = a->Next(i), ++steps) {
        QVCRect itemRect;
        a->ItemRect(&itemRect, collage, i);
        QVCItemRef item(m, i, collage);
        // An item can refuse the point through its hook; the walk then tries the next one, up to
        // the last candidate.
        if (itemRect.Contains(point) && QVCArrangementManager::CallItemHook(item, itemRect, point)) return i;
        if (i == last) break;
    }
    return -1;
}

} // namespace

QVCStandardArrangement::QVCStandardArrangement() {
    SetDrawHooks(StandardDraw, StandardHitTest);
    SetStepHooks(StandardNext, StandardPrevious);
    SetExtentHooks(StandardItemStart, StandardItemEnd, DefaultItemRect);
    SetPositionHooks(StandardItemAt, StandardItemEndingAt);
}

u16 QVCStandardArrangement::Attach(QVCCollage* collage) {
    // The data manager must be set first, since Previous and ItemEnd read it. Without items the
    // extent is left as it was.
    m_DataManager = collage ? collage->GetDataManager() : nullptr;
    const i32 last = Previous(-1);
    if (last != -1) SetExtent(ItemEnd(last));
    return 1;
}

QVCArrangementManager* CreateArrangement(const QVCArrangementName& name) {
    return name.Create<QVCArrangementManager>();
}

QVCArrangementManager* CreateStandardArrangement() { return new (std::nothrow) QVCStandardArrangement; }
