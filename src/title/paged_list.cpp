/*
 * Keeps display objects for a window of list entries, making them as rows are drawn and dropping
 * them at the far end. The constructor routes the item hooks to the class's own operations; a draw
 * passes through DrawEntry to EnsureLoaded, and then the entry's object is placed and drawn.
 * m_FirstLoaded and m_LastLoaded bound the window. SetGeometry has to run before the first draw,
 * because it sets the empty bounds 0 and -1 that make index 0 count as not yet loaded.
 */
#include "title/paged_list.h"

#include "components/collage.h"
#include "engine/panel_object.h"

#include <algorithm>
#include <new>

namespace {

// The cast is unchecked: the item's data manager must be of this class.
QVCPagedListDataManager* Paged(const QVCItemRef& item) {
    return static_cast<QVCPagedListDataManager*>(item.m_DataManager);
}

u16 ForwardDraw(const QVCItemRef& item, const QVCRect& rect, QVCSlate* slate, u16 selected, u16 /*hovered*/) {
    return Paged(item)->DrawEntry(item, rect, slate, selected);
}

u16 ForwardDoubleClick(const QVCItemRef& item, u32 value) {
    return Paged(item)->DoubleClickItem(item, value);
}

u16 ForwardHit(const QVCItemRef& item, const QVCRect& rect, QVCPoint point) {
    return Paged(item)->HitItem(item, rect, point);
}

void ForwardCursor(const QVCItemRef& item) {
    Paged(item)->SetItemCursor(item);
}

i32 ForwardSelect(const QVCItemRef& item, i32 reason, i32 current) {
    return Paged(item)->SelectItemHook(item, reason, current);
}

} // namespace

QVCPagedEntry::QVCPagedEntry(i32 index, QVCDisplayObject* item) : m_Index(index), m_Item(item) {
    if (QVCPanelObject* panel = item ? item->GetPanel() : nullptr) panel->GetObjects().Insert(item);
}

QVCPagedEntry::~QVCPagedEntry() {
    // The panel's list deletes the item (a panel on its way out deletes its objects itself); an item of
    // no panel has no other owner.
    QVCPanelObject* panel = m_Item ? m_Item->GetPanel() : nullptr;
    if (panel == nullptr)
        delete m_Item;
    else if (!panel->IsDrawingStopped())
        panel->GetObjects().Remove(m_Item);
}

QVCPagedListDataManager::QVCPagedListDataManager() {
    SetItemHooks(ForwardDraw, ForwardDoubleClick, ForwardHit, ForwardCursor, ForwardSelect);
}

QVCPagedListDataManager::~QVCPagedListDataManager() = default;

u16 QVCPagedListDataManager::Attach(QVCCollage* collage) {
    m_Collage = collage;
    // Replacing the vector destroys any old entries. If the allocation fails m_Entries is null,
    // which the other methods treat as nothing loaded.
    m_Entries.reset(new (std::nothrow) std::vector<std::unique_ptr<QVCPagedEntry>>);
    SetCount(0);
    return 1;
}

i32 QVCPagedListDataManager::GetSelection() {
    return m_Collage ? m_Collage->GetSelection() : -1;
}

void QVCPagedListDataManager::SelectIndex(i32 index) {
    if (m_Collage) m_Collage->SelectItem(index, &QVCCollage::NoScroll);
}

// A 40 by 20 item placed in a row that starts at (10, 60) gets the rectangle (10, 60, 50, 80),
// whatever the row's own size.
void QVCPagedListDataManager::PlaceItem(QVCDisplayObject* item, const QVCRect& row) {
    const QVCRect& r = item->GetRect();
    item->SetRect(QVCRect(row.left, row.top, row.left + r.Width(), row.top + r.Height()));
}

void QVCPagedListDataManager::DrawItemObject(QVCDisplayObject* item, const QVCRect& row, QVCSlate* slate,
                                             u16 /*selected*/) {
    item->Draw(slate, &row);
}

u16 QVCPagedListDataManager::SetGeometry(QVCCollage* /*collage*/) {
    // Only the bounds are emptied; entries already made stay, and EnsureLoaded takes them back in
    // without making new items.
    m_FirstLoaded = 0;
    m_LastLoaded = -1;
    return 1;
}

QVCPagedEntry* QVCPagedListDataManager::FindEntry(i32 index) {
    if (!m_Entries) return nullptr;
    for (const auto& entry : *m_Entries)
        if (entry->m_Index == index) return entry.get();
    return nullptr;
}

u16 QVCPagedListDataManager::LoadItem(i32 index) {
    if (!m_Entries || FindEntry(index) != nullptr) return 0;
    QVCDisplayObject* item = CreateItem(index);
    if (item == nullptr) return 0;
    auto* entry = new (std::nothrow) QVCPagedEntry(index, item);
    if (entry == nullptr) return 0;
    m_Entries->emplace_back(entry);
    return 1;
}

u16 QVCPagedListDataManager::UnloadItem(i32 index) {
    if (!m_Entries) return 1;
    auto it = std::find_if(m_Entries->begin(), m_Entries->end(),
                           [index](const std::unique_ptr<QVCPagedEntry>& e) { return e->m_Index == index; });
    if (it != m_Entries->end()) m_Entries->erase(it);
    return 1;
}

i32 QVCPagedListDataManager::MinLoadedIndex() const {
    if (!m_Entries || m_Entries->empty()) return -1;
    i32 least = m_Entries->front()->m_Index;
    for (const auto& entry : *m_Entries) least = std::min(least, entry->m_Index);
    return least;
}

i32 QVCPagedListDataManager::MaxLoadedIndex() const {
    if (!m_Entries || m_Entries->empty()) return -1;
    i32 most = m_Entries->front()->m_Index;
    for (const auto& entry : *m_Entries) most = std::max(most, entry->m_Index);
    return most;
}

// With a window size of 3 and entries 0 to 2 loaded, asking for 3 loads it, finds 3 - 0 above the
// room of 2, unloads 0 and moves the first bound to 1. Asking for 0 again then loads it and
// unloads 3. At most one entry is dropped per call. The differences are taken in 64 bits so that
// distant bounds cannot overflow.
u16 QVCPagedListDataManager::EnsureLoaded(i32 index) {
    const i64 room = i64(m_WindowSize) - 1;
    if (index > m_LastLoaded) {
        // LoadItem gives 0 both for an entry that exists already and for one that cannot be made;
        // FindEntry tells the two apart.
        const u16 loaded = LoadItem(index);
        // An item that cannot be made leaves the window as it was.
        if (FindEntry(index) == nullptr) return 0;
        m_LastLoaded = index;
        if (i64(index) - m_FirstLoaded > room) {
            UnloadItem(m_FirstLoaded);
            // Searched for, not counted up by one, because a jump leaves gaps between the loaded
            // indexes.
            m_FirstLoaded = MinLoadedIndex();
        }
        return loaded;
    }
    // After a jump from 0..2 to 10 the bounds are 1 and 10, wider than the window, so an index
    // between them may have no entry and has to be tried. Within a window of normal width the
    // index counts as loaded.
    if (i64(m_LastLoaded) - m_FirstLoaded > room || index < m_FirstLoaded) {
        const u16 loaded = LoadItem(index);
        if (FindEntry(index) == nullptr) return 0;
        if (index < m_FirstLoaded) m_FirstLoaded = index;
        if (i64(m_LastLoaded) - m_FirstLoaded > room) {
            UnloadItem(m_LastLoaded);
            m_LastLoaded = MaxLoadedIndex();
        }
        return loaded;
    }
    return 0;
}

u16 QVCPagedListDataManager::DrawEntry(const QVCItemRef& item, const QVCRect& row, QVCSlate* slate, u16 selected) {
    const u16 loaded = EnsureLoaded(item.m_Index);
    // The entry is missing when its item could not be made; the row is then left undrawn.
    if (QVCPagedEntry* entry = FindEntry(item.m_Index); entry != nullptr && entry->m_Item != nullptr) {
        PlaceItem(entry->m_Item, row);
        DrawItemObject(entry->m_Item, row, slate, selected);
    }
    return loaded;
}
