/*
 * Builds an outline from catalogue entries and shows it as rows in a collage. On attach the data
 * manager makes a root node, expands it from the entry source and numbers the visible nodes;
 * CreateItem later turns a row number into a row object through IndexNode::Find. RefreshAt finds
 * the row under a point and either toggles its heading, which drops the cached rows and renumbers
 * the outline, or moves the selection to its entry. A double-click on an entry fires its link
 * action. Rows hold plain pointers to nodes, so the cached rows are dropped before the nodes they
 * point at are deleted.
 */
#include "title/index_list.h"

#include "components/collage.h"
#include "engine/action.h"
#include "engine/base_object.h"
#include "engine/hotspot.h"
#include "engine/panel_object.h"
#include "engine/resource.h"
#include "foundation/stream.h"
#include "foundation/text.h"
#include "graphics/dib.h"
#include "shell/bitmap.h"
#include "title/link_action.h"
#include "title/object_catalog.h"
#include "title/small_actions.h"
#include "title/title_product.h"

#include <new>
#include <set>

// ---------------------------------------------------------------------------------------------------------
// Entries

u32 CatalogIndexSource::GetCount() const { return m_Catalog ? m_Catalog->GetCount() : 0; }

IndexEntry* CatalogIndexSource::LoadEntry(u32 index) const {
    if (m_Catalog == nullptr || index >= m_Catalog->GetCount()) return nullptr;
    CatalogRecord* record = m_Catalog->Load(index);
    auto* entry = dynamic_cast<IndexEntry*>(record);
    // A record of another type is deleted here and reads as no entry; for a failed load both the
    // cast and the delete work on null.
    if (entry == nullptr) delete record;
    return entry;
}

// Levels count from 1: an entry with headings A and B gives A at level 1, B at 2, its own name at
// 3 and an empty string at 4.
QVCString IndexTextAtLevel(const IndexEntry& entry, i32 level) {
    if (level >= 1 && level <= entry.m_HeadingCount && entry.m_Headings != nullptr) return entry.m_Headings[level - 1];
    if (level == entry.m_HeadingCount + 1) return entry.m_Name;
    return QVCString();
}

// With three headings, levels 1 and 2 read skip indexes 0 and 1; level 3 and every other level
// take the entry's next index plus 1.
i32 IndexNextAtLevel(const IndexEntry& entry, i32 level) {
    if (level >= 1 && level < entry.m_HeadingCount && entry.m_SkipIndexes != nullptr)
        return entry.m_SkipIndexes[level - 1];
    return i32{entry.m_NextIndex} + 1;
}

// ---------------------------------------------------------------------------------------------------------
// Outline

IndexNode::IndexNode(const IndexEntry& entry, i32 level, i32 firstEntry)
    : m_Level(static_cast<u16>(level)), m_Text(IndexTextAtLevel(entry, level)),
      m_CatalogId(level == entry.m_HeadingCount + 1 ? static_cast<i32>(entry.m_Id) : -1),
      m_NextIndex(entry.m_NextIndex), m_FirstEntry(firstEntry) {}

void IndexNode::Expand(const IndexEntrySource& source) {
    if (m_FirstEntry < 0) return;
    const i64 count = source.GetCount();
    // The children's texts in the text order, so that each entry's text is looked up once, however many
    // siblings it has.
    const auto before = [](const QVCString* a, const QVCString* b) {
        return CompareText(a->GetBuffer(), b->GetBuffer()) < 0;
    };
    // The set points at the nodes' own texts. These stay in place while m_Children grows, because
    // the vector moves only the owning pointers and not the nodes.
    std::set<const QVCString*, decltype(before)> known(before);
    // Children already present count as known, so a repeated Expand adds only texts that are new.
    for (const auto& c : m_Children)
        known.insert(&c->m_Text);
    i64 i = m_FirstEntry;
    while (i < count) {
        std::unique_ptr<IndexEntry> entry(source.LoadEntry(static_cast<u32>(i)));
        // The run ends at the first entry whose text at this node's level differs, which is where
        // the next sibling's entries would begin.
        if (entry == nullptr || !(IndexTextAtLevel(*entry, m_Level) == m_Text)) break;
        auto* child = new (std::nothrow) IndexNode(*entry, m_Level + 1, static_cast<i32>(i));
        if (child == nullptr) break;
        if (known.count(&child->m_Text) != 0) {
            delete child;
        } else {
            // RefreshAt climbs these links to learn whether the selection lies under a heading
            // that is being closed.
            child->m_Parent = this;
            m_Children.emplace_back(child);
            known.insert(&child->m_Text);
        }
        // A damaged skip or next index that does not move forward would walk the same entries forever.
        const i64 next = IndexNextAtLevel(*entry, m_Level);
        if (next <= i) break;
        i = next;
    }
}

// An open heading at row 0 with two closed children gives them rows 1 and 2, and its next sibling
// row 3.
i32 IndexNode::Renumber(i32 row) {
    for (const auto& child : m_Children) {
        child->m_Row = row++;
        if (child->m_Open) row = child->Renumber(row);
    }
    return row;
}

IndexNode* IndexNode::Find(i32 row) {
    for (const auto& child : m_Children) {
        if (child->m_Row == row) return child.get();
        // Relies on the numbers Renumber gave: rows below an open child may lie in its subtree.
        // When the subtree does not hold the row, the search goes on with the next sibling, so an
        // outline that has changed must be renumbered before Find is used.
        if (child->m_Open && (row > child->m_Row))
            if (IndexNode* found = child->Find(row)) return found;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Row parts

namespace {

// Looked up each time: the registry renumbers its names when a title's name table arrives.
QVCEventName OnDoubleClickEvent() { return QVCEventName(EventRegistry().FindId(QVCString("on_doubleclick"))); }

// A handler of the event with the one action; false (and the action deleted) when it cannot be added.
bool AddHandler(QVCDisplayObject* row, const QVCEventName& event, QVCAction* action) {
    if (action == nullptr) return false;
    auto* handler = new (std::nothrow) QVCEventHandler;
    QVCActionList* actions = handler ? handler->ResetActions() : nullptr;
    // The action passes to the handler's list only when AddTail succeeds; until then both objects
    // are deleted separately here.
    if (actions == nullptr || !actions->AddTail(action)) {
        delete action;
        delete handler;
        return false;
    }
    handler->m_Event = event;
    row->AddEventHandler(handler);
    return true;
}

// A picture that is null or has no cache entry measures 0, so CreateItem then lays out the row
// with no room for a marker.
i16 PictureWidth(const QVCBitmap* picture) {
    const QVCBitmapCacheEntry* entry = picture ? picture->GetEntry() : nullptr;
    return entry ? GetBitmapWidth(entry->m_Bitmap.m_Bitmap) : 0;
}

i16 PictureHeight(const QVCBitmap* picture) {
    const QVCBitmapCacheEntry* entry = picture ? picture->GetEntry() : nullptr;
    return entry ? GetBitmapHeight(entry->m_Bitmap.m_Bitmap) : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Rows

i16 IndexListItem::HitTest(const QVCPoint* point) {
    if (point == nullptr) return 0;
    // The blank indent at the left of a row is no hit; only the marker and whatever the text
    // column accepts count.
    if (m_Marker != nullptr && m_MarkerRect.Contains(*point)) return 1;
    return m_Text ? m_Text->HitTest(point) : 0;
}

i16 IndexListItem::Draw(QVCSlate* slate, const QVCRect* area) {
    // Starts at 1 so that an entry, which has no marker, is judged by its text alone.
    i16 marker = 1;
    if (m_Marker != nullptr) {
        m_Marker->SetRect(m_MarkerRect);
        marker = m_Marker->Draw(slate, area);
    }
    const i16 text = m_Text ? m_Text->Draw(slate, area) : 0;
    return marker == 1 && text == 1 ? 1 : 0;
}

i16 IndexListItem::OnClick(const QVCPoint* point, u16 /*flags*/) {
    FireIfHit(point, OnClickEvent());
    return 1;
}

i16 IndexListItem::OnDoubleClick(const QVCPoint* point) {
    FireIfHit(point, OnDoubleClickEvent());
    return 1;
}

void IndexListItem::FireIfHit(const QVCPoint* point, const QVCEventName& event) {
    if (HitTest(point) && !TestState(kStateDisabled) && !AnyResourcePlaying())
        FireEvent(event, static_cast<u16>(m_ClassName.m_Id));
}

void IndexListItem::SetRect(QVCRect rect) {
    // The marker and the text keep their sizes and their places across the row.
    const i32 dx = rect.left - m_Rect.left;
    // A row going from left 0 to left 10 and top 40 takes a marker at 16 to 28 along to 26 to 38,
    // with its top at 40. The offset has to come from the old m_Rect, so the base call that sets
    // the new one stays last.
    m_MarkerRect = QVCRect(m_MarkerRect.left + dx, rect.top, m_MarkerRect.right + dx, rect.top + m_MarkerRect.Height());
    m_TextRect = QVCRect(m_TextRect.left + dx, rect.top, m_TextRect.right + dx, rect.top + m_TextRect.Height());
    if (m_Text) m_Text->SetRect(m_TextRect);
    QVCDisplayObject::SetRect(rect);
}

void IndexListItem::SetSelected(u16 flag) {
    m_Selected = flag;
    if (m_Text) m_Text->SetLinks(flag, nullptr, 0, 0, QVCTextPos::kEnd, QVCTextPos::kEnd);
}

// ---------------------------------------------------------------------------------------------------------
// The data manager

IndexDataManager::IndexDataManager() = default;

IndexDataManager::~IndexDataManager() {
    // The rows point at the nodes and the markers: they go first.
    m_Entries.reset();
}

u16 IndexDataManager::Load(QVCStream* stream) {
    QVCStream& s = *stream;
    ReadU16BE(s, m_RowHeight);
    ReadString(s, m_ClosedName);
    ReadString(s, m_OpenName);
    ReadU16BE(s, m_Indent);
    ReadString(s, m_RowStyle);
    // A negative first entry makes LoadRoot skip loading; if there is no root yet, it makes an
    // empty one and the list has no rows.
    i32 first = -1;
    ReadI16(s, first);
    m_FirstEntry = first;
    return s.HadShortRead() ? 0 : 1;
}

const IndexEntrySource& IndexDataManager::Source() {
    // A source given through SetSource wins. Otherwise the wrapper made at the first call is kept,
    // with whatever catalogue the title had then; a null catalogue reads as having no entries.
    if (m_Source != nullptr) return *m_Source;
    if (m_CatalogSource == nullptr) {
        TitleProduct* title = GetTitleProduct();
        m_CatalogSource.reset(new (std::nothrow) CatalogIndexSource(title ? title->GetIndexCatalog() : nullptr));
    }
    static const CatalogIndexSource none(nullptr);
    return m_CatalogSource ? *m_CatalogSource : none;
}

u16 IndexDataManager::Attach(QVCCollage* collage) {
    const u16 result = QVCPagedListDataManager::Attach(collage);
    LoadRoot();
    Recount();
    SetGeometry(collage);
    QVCPanelObject* owner = collage ? collage->GetPanel() : nullptr;
    // Both markers are made anew at every attach, under the collage's panel when there is one.
    // Rows point at these pictures without owning them.
    for (auto [picture, name] : {std::pair{&m_ClosedMarker, &m_ClosedName}, std::pair{&m_OpenMarker, &m_OpenName}}) {
        picture->reset(new (std::nothrow) QVCBitmap);
        if (*picture == nullptr) continue;
        if (owner != nullptr) (*picture)->InitObject(owner, QVCClassName(DisplayClassRegistry().FindId("bitmap")));
        (*picture)->SetPicture(*name, 0);
        (*picture)->SetTransparent();
    }
    return result;
}

void IndexDataManager::LoadRoot() {
    // The record's first index stays as it is, so that the outline starts from the same entry at every
    // attach.
    if (m_FirstEntry >= 0) {
        std::unique_ptr<IndexEntry> entry(Source().LoadEntry(static_cast<u32>(m_FirstEntry)));
        if (entry != nullptr) {
            // Cached rows point at nodes of the old tree, so they go before the old root is
            // replaced.
            DropRows();
            m_Root.reset(new (std::nothrow) IndexNode(*entry, 1, m_FirstEntry));
        }
    }
    // When the first entry cannot be loaded, a root from an earlier attach is kept. A root made
    // here has no first entry, so its Expand does nothing.
    if (m_Root == nullptr) m_Root.reset(new (std::nothrow) IndexNode);
    if (m_Root == nullptr) return;
    // The root has no row of its own: numbering and lookup both start with its children.
    m_Root->m_Open = 1;
    if (m_Root->m_Children.empty()) m_Root->Expand(Source());
}

void IndexDataManager::Recount() {
    // Numbering starts at 0, so the row after the last one is also the number of visible rows.
    SetCount(m_Root ? m_Root->Renumber(0) : 0);
}

u16 IndexDataManager::SetGeometry(QVCCollage* collage) {
    QVCPagedListDataManager::SetGeometry(collage);
    if (m_RowHeight != 0 && collage != nullptr) {
        // A row takes its height plus 1: with a height of 15 and a shown length of 160, the unit
        // is 16, 10 rows are visible and the window holds 11.
        const QVCRect r = collage->GetRect();
        // Rows past what the screen shows of the collage are never drawn at once: the window holds no more.
        m_VisibleRows = collage->ShownLength() / (m_RowHeight + 1);
        if (QVCArrangementManager* arrangement = collage->GetArrangement())
            arrangement->SetUnitSize(m_RowHeight + 1);
        m_RowWidth = static_cast<u16>(r.Width());
        // Every visible row stays loaded, and one more for a row half scrolled in.
        SetWindowSize(m_VisibleRows + 1);
    }
    return 1;
}

void IndexDataManager::DropRows() {
    if (m_Entries) m_Entries->clear();
    // First 0 and last -1 make an empty range, in step with the emptied list.
    m_FirstLoaded = 0;
    m_LastLoaded = -1;
}

// Null when the row is outside the loaded window, so callers must check. The cast relies on
// CreateItem making nothing but IndexListItem objects.
IndexListItem* IndexDataManager::CachedRow(i32 row) {
    QVCPagedEntry* entry = FindEntry(row);
    return entry ? static_cast<IndexListItem*>(entry->m_Item) : nullptr;
}

QVCDisplayObject* IndexDataManager::CreateItem(i32 row) {
    IndexNode* node = m_Root ? m_Root->Find(row) : nullptr;
    if (node == nullptr) return nullptr;
    QVCPanelObject* owner = m_Collage ? m_Collage->GetPanel() : nullptr;
    auto item = std::unique_ptr<IndexListItem>(new (std::nothrow) IndexListItem);
    if (item == nullptr) return nullptr;
    item->InitObject(owner, QVCClassName(DisplayClassRegistry().FindId("nstextcolumn")));
    item->m_Node = node;
    const QVCRect rect(0, 0, m_RowWidth, m_RowHeight);
    // Calls the base setter directly, since the marker and the text have no places to shift yet.
    item->QVCDisplayObject::SetRect(rect);
    item->UseHandCursor();
    if (m_Collage != nullptr) item->SetZOrder(m_Collage->GetZOrder());

    // The root's children start at 0; with an indent of 12, a node three levels below the root
    // starts at 24.
    const i32 x = (i32{node->m_Level} - m_Root->m_Level - 1) * m_Indent + rect.left;
    if (node->IsHeading()) {
        item->m_Marker = node->m_Open ? m_OpenMarker.get() : m_ClosedMarker.get();
        item->m_MarkerRect = QVCRect(x, 0, x + PictureWidth(item->m_Marker), PictureHeight(item->m_Marker));
    }
    // Entries leave the closed marker's width free as well, so their text lines up with that of
    // headings on the same level, and a heading's text stays put when it opens.
    item->m_TextRect = QVCRect(x + PictureWidth(m_ClosedMarker.get()), 0, rect.right, m_RowHeight);

    item->m_Text.reset(new (std::nothrow) NSTextColumn);
    if (item->m_Text == nullptr) return nullptr;
    NSTextColumn& text = *item->m_Text;
    text.InitObject(owner, NSTextColumn::ClassName());
    text.SetRect(item->m_TextRect);
    text.SetStyleSheetName(m_RowStyle);
    text.SetInlineText(node->m_Text);
    text.Layout();

    auto* refresh = new (std::nothrow) CollageRefresh(ActionNamed("CollageRefresh"));
    // The row number is fixed in the action here, which is one more reason why a cached row cannot
    // be kept once the outline is renumbered.
    if (refresh != nullptr) refresh->SetTarget(m_Collage, static_cast<u32>(row));
    // After a failed allocation AddHandler gets null and answers false; the row is still made,
    // only without this handler.
    AddHandler(item.get(), OnClickEvent(), refresh);
    if (!node->IsHeading()) {
        auto* link = new (std::nothrow) LinkAction(ActionNamed("Link"));
        // Only an entry has a catalogue id to link to; a heading carries -1.
        if (link != nullptr) link->m_Target.SetFromCatalog(static_cast<u32>(node->m_CatalogId), -1);
        AddHandler(item.get(), OnDoubleClickEvent(), link);
    }
    return item.release();
}

void IndexDataManager::DrawItemObject(QVCDisplayObject* object, const QVCRect& row, QVCSlate* slate, u16 selected) {
    auto* item = static_cast<IndexListItem*>(object);
    if (selected) {
        IndexNode* current = m_Root ? m_Root->Find(GetSelection()) : nullptr;
        // A selected heading is left unmarked: only an entry's text takes the selected look. The
        // flag is set before the base class draws the row.
        if (current != nullptr && !current->IsHeading()) item->SetSelected(1);
    } else if (item->IsSelected()) {
        item->SetSelected(0);
    }
    QVCPagedListDataManager::DrawItemObject(object, row, slate, selected);
}

void IndexDataManager::Refresh() {
    QVCPanelObject* panel = m_Collage ? m_Collage->GetPanel() : nullptr;
    if (panel == nullptr) return;
    QVCPoint point;
    panel->GetCursorPos(&point);
    RefreshAt(point);
}

void IndexDataManager::RefreshAt(QVCPoint point) {
    // Forgets the last toggle on every call, so that a refresh that toggles nothing leaves
    // SelectItemHook nothing to redirect.
    m_ToggledRow = -1;
    if (!m_Entries || m_Root == nullptr) return;
    IndexListItem* hit = nullptr;
    for (const auto& entry : *m_Entries) {
        auto* item = static_cast<IndexListItem*>(entry->m_Item);
        if (item != nullptr && item->GetRect().Contains(point) && item->HitTest(&point)) {
            hit = item;
            break;
        }
    }
    if (hit == nullptr || hit->m_Node == nullptr) return;
    // Taken from the row now, because hit must not be used once DropRows has emptied the cache;
    // the node itself lives on in the outline.
    IndexNode* node = hit->m_Node;
    if (node->IsHeading()) {
        // The selection stays on its node: the same entry in its new row, or the heading that folds it away.
        IndexNode* selected = m_Root->Find(GetSelection());
        // Has to be settled before Collapse deletes the nodes below the heading, since the climb
        // starts at the selected node, which may be one of them.
        bool folded = false;
        if (node->m_Open)
            for (const IndexNode* up = selected ? selected->m_Parent : nullptr; up != nullptr && !folded; up = up->m_Parent)
                folded = up == node;
        node->m_Open = node->m_Open ? 0 : 1;
        DropRows(); // the row and its node numbers are stale from here on
        if (node->m_Open)
            node->Expand(Source());
        else
            node->Collapse();
        Recount();
        // Opening a heading at row 2 with three children moves a selection on row 5 to row 8;
        // closing it with one of those children selected gives row 2. In the folded case the
        // selected node is already deleted, so only the heading's row may be read.
        const i32 row = selected == nullptr ? -1 : folded ? node->m_Row : selected->m_Row;
        if (selected != nullptr && m_Collage != nullptr && row != GetSelection())
            m_Collage->SelectItemThen(row, &QVCCollage::NoScroll, &QVCCollage::Nothing);
        // The collage reselects the clicked row after this refresh; the heading takes no selection by it.
        m_ToggledRow = node->m_Row;
        m_KeptRow = row;
        return;
    }
    const i32 current = GetSelection();
    if (node->m_Row == current) return;
    // The old selection may lie outside the loaded window, where there is no row object to unmark;
    // a row made later starts unselected.
    if (IndexListItem* previous = CachedRow(current)) previous->SetSelected(0);
    const i32 row = node->m_Row;
    SelectIndex(row);
    // The redraw of the selection may have let the row go from the window.
    if (IndexListItem* selected = CachedRow(row)) selected->SetSelected(1);
}

i32 IndexDataManager::SelectItemHook(const QVCItemRef& item, i32 reason, i32 /*current*/) {
    // After a toggle of row 2 that left the selection on row 8, the program's reselect of 2 is
    // answered with 8, or with -1 if nothing was selected. The mark is cleared at every call, so
    // the redirection works once at most, and a selection for another reason goes through
    // unchanged.
    const bool reselect = m_ToggledRow != -1 && reason == kSelectByProgram && item.m_Index == m_ToggledRow;
    m_ToggledRow = -1;
    return reselect ? m_KeptRow : item.m_Index;
}

u16 IndexDataManager::DoubleClickItem(const QVCItemRef& item, u32 /*value*/) {
    if (IndexListItem* row = CachedRow(item.m_Index)) {
        const QVCRect r = row->GetRect();
        // A point 2 in from the top right corner falls in the text's rectangle, which runs to the
        // row's right edge, and not on the marker. OnDoubleClick needs such a hit to fire. A row
        // outside the loaded window fires nothing, yet the answer is still 1.
        const QVCPoint point(r.right - 2, r.top + 2);
        row->OnDoubleClick(&point);
    }
    return 1;
}

// Both factories answer null when memory runs out.
QVCDataManager* CreateIndexDataManager() { return new (std::nothrow) IndexDataManager; }
QVCDisplayObject* CreateIndexListItem() { return new (std::nothrow) IndexListItem; }
