/*
 * Keeps the registries of named creators and the hooks through which a data manager answers for
 * its items. Constructors and setters put a default in place of a null hook, so the calls need no
 * test. A use count on the manager is held while an item reference exists and around key and
 * position lookups. Two bisecting searches serve managers whose items are in order.
 */
#include "components/data_manager.h"

#include "engine/product_services.h"
#include "foundation/saturating.h"

#include <cstring>
#include <new>

QVCRegistry& ArrangementRegistry() {
    // Made on first use, so registration works whatever the order of static construction, and
    // never deleted, so it stays usable during shutdown.
    static QVCRegistry* registry = new QVCRegistry(GetCreatorTraits());
    return *registry;
}

QVCRegistry& DataManagerRegistry() {
    static QVCRegistry* registry = new QVCRegistry(GetCreatorTraits());
    return *registry;
}

QVCSharedObject* QVCKeyCompareFunction::Clone() const {
    auto* copy = new (std::nothrow) QVCKeyCompareFunction(m_Compare);
    if (copy) copy->m_HeapCopy = 1;
    return copy;
}

namespace {

int ByteCompare(const char* a, const char* b) { return std::strcmp(a, b); }

} // namespace

QVCKeyComparator::QVCKeyComparator(QVCCompareFn compare)
    : m_Function(QVCKeyCompareFunction(compare ? compare : ByteCompare)) {}

QVCSharedObject* QVCKeyComparator::Clone() const {
    auto* copy = new (std::nothrow) QVCKeyComparator(*this);
    if (copy) copy->m_HeapCopy = 1;
    return copy;
}

int QVCKeyComparator::Compare(const QVCString& a, const QVCString& b) const {
    const QVCKeyCompareFunction* f = m_Function.Get();
    if (f == nullptr) return ByteCompare(a.GetBuffer(), b.GetBuffer());
    return f->m_Compare(a.GetBuffer(), b.GetBuffer());
}

QVCItemRef::QVCItemRef(QVCDataManagerBase* manager, i32 index, QVCCollage* collage)
    : m_DataManager(manager), m_Index(index), m_Collage(collage) {
    // Taken here and given back in the destructor, so the manager counts as in use for as long as
    // a hook works with the item.
    if (m_DataManager) m_DataManager->m_Use.Take();
}

QVCItemRef::~QVCItemRef() {
    if (m_DataManager) m_DataManager->m_Use.Give();
}

namespace {

u16 DefaultHitItem(const QVCItemRef&, const QVCRect&, QVCPoint) { return 1; }
u16 DefaultDrawItem(const QVCItemRef&, const QVCRect&, QVCSlate*, u16, u16) { return 1; }
u16 DefaultDoubleClick(const QVCItemRef&, u32) { return 1; }
void DefaultSetCursor(const QVCItemRef&) { Product().SetCursorByName(QVCString("Arrow")); }
i32 DefaultSelect(const QVCItemRef& item, i32, i32) { return item.m_Index; }
void DefaultGetKey(QVCString* out, const QVCItemRef&) { *out = QVCString(); }
i32 DefaultFindByKey(QVCDataManagerBase*, const QVCString&) { return -1; }

// By default an item is one position long: item 4 ends at 5. The default lookup below matches
// this, so with 5 items position 4 is item 4 and position 5 is none.
i32 DefaultItemEnd(QVCDataManager*, i32 index) { return SumI32(index, 1); }
i32 DefaultIndexAtPosition(QVCDataManager* manager, i32 position) {
    return position < manager->GetCount() ? position : -1;
}

} // namespace

QVCDataManagerBase::QVCDataManagerBase()
    : m_Comparator(ByteCompare), m_HitItem(DefaultHitItem), m_DrawItem(DefaultDrawItem),
      m_DoubleClick(DefaultDoubleClick), m_SetCursor(DefaultSetCursor), m_Select(DefaultSelect),
      m_GetKey(DefaultGetKey), m_FindByKey(DefaultFindByKey) {}

void QVCDataManagerBase::SetKeyHooks(GetKeyHook getKey, FindByKeyHook findByKey) {
    m_GetKey = getKey ? getKey : DefaultGetKey;
    m_FindByKey = findByKey ? findByKey : DefaultFindByKey;
}

void QVCDataManagerBase::SetItemHooks(DrawItemHook draw, DoubleClickHook doubleClick, HitItemHook hit,
                                      SetCursorHook cursor, SelectHook select) {
    m_DrawItem = draw ? draw : DefaultDrawItem;
    m_DoubleClick = doubleClick ? doubleClick : DefaultDoubleClick;
    m_HitItem = hit ? hit : DefaultHitItem;
    m_SetCursor = cursor ? cursor : DefaultSetCursor;
    m_Select = select ? select : DefaultSelect;
    // Installing item hooks turns hover tracking off; a manager that wants it must set the flag
    // after this call.
    m_Hover = 0;
}

QVCString QVCDataManagerBase::GetItemKey(const QVCItemRef& item) {
    QVCString key;
    m_GetKey(&key, item);
    return key;
}

i32 QVCDataManagerBase::FindByKey(const QVCString& key) {
    QVCUseGuard use(&m_Use);
    return m_FindByKey(this, key);
}

QVCDataManager::QVCDataManager() : m_ItemEnd(DefaultItemEnd), m_IndexAtPosition(DefaultIndexAtPosition) {}

void QVCDataManager::SetPositionHooks(ItemEndHook itemEnd, IndexAtPositionHook indexAtPosition) {
    m_ItemEnd = itemEnd ? itemEnd : DefaultItemEnd;
    m_IndexAtPosition = indexAtPosition ? indexAtPosition : DefaultIndexAtPosition;
}

i32 QVCDataManager::ItemEnd(i32 index) {
    QVCUseGuard use(&m_Use);
    return m_ItemEnd(this, index);
}

i32 QVCDataManager::IndexAtPosition(i32 position) {
    QVCUseGuard use(&m_Use);
    return m_IndexAtPosition(this, position);
}

// Finds the first item whose end lies beyond the position, so item ends must not decrease. With
// ends 3, 7 and 10, position 7 belongs to item 2, a negative one gives item 0, and 10 gives -1.
i32 IndexAtPositionBySearch(QVCDataManager* manager, i32 position) {
    const i32 n = manager->GetCount();
    if (n <= 0) return -1;
    if (position <= 0) return 0;
    if (manager->ItemEnd(n - 1) <= position) return -1;
    // Throughout the loop item lo ends at or before the position and item hi ends after it. The
    // starting -1 stands before the first item and is never passed to ItemEnd.
    i32 lo = -1;
    i32 hi = n - 1;
    while (lo + 1 < hi) {
        const i32 mid = lo + (hi - lo) / 2;
        if (position < manager->ItemEnd(mid))
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

// Answers the first item whose key is not less than the one sought, so keys must be in the
// comparator's order. With keys b, d and f, c gives index 1. A key past the last one gives the
// last index, so a result doesn't prove an equal key.
i32 FindByKeyLowerBound(QVCDataManagerBase* base, const QVCString& key) {
    auto* manager = static_cast<QVCDataManager*>(base);
    const i32 n = manager->GetCount();
    if (n <= 0) return -1;
    i32 hi = n - 1;
    auto keyOf = [&](i32 index) {
        // The reference lasts just for this key read, so the use count is given back between
        // comparisons.
        QVCItemRef item(manager, index, manager->m_Collage);
        return manager->GetItemKey(item);
    };
    if (manager->m_Comparator.Compare(key, keyOf(hi)) > 0) return hi;
    i32 lo = -1;
    while (hi > lo + 1) {
        const i32 mid = lo + (hi - lo) / 2;
        if (manager->m_Comparator.Compare(key, keyOf(mid)) <= 0)
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

QVCDataManager* CreateDataManager(const QVCDataManagerName& name) { return name.Create<QVCDataManager>(); }
