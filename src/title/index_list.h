#pragma once

// The title's index: an outline of headings and entries shown in a collage, one row object per visible
// line. Headings open and close; entries are selected by a click and lead to their place on a double-click.

#include "engine/display_object.h"
#include "foundation/string.h"
#include "foundation/types.h"
#include "title/index_entry.h"
#include "title/ns_text_column.h"
#include "title/paged_list.h"

#include <memory>
#include <vector>

class ObjectCatalog;
class QVCBitmap;

// Where the index entries come from: a count and entry i on demand (the caller owns it; null when it
// cannot be loaded).
class IndexEntrySource {
public:
    virtual ~IndexEntrySource() = default;
    virtual u32 GetCount() const = 0;
    virtual IndexEntry* LoadEntry(u32 index) const = 0;
};

// The records of a catalogue, read from the title data one at a time.
class CatalogIndexSource : public IndexEntrySource {
public:
    explicit CatalogIndexSource(const ObjectCatalog* catalog) : m_Catalog(catalog) {}
    u32 GetCount() const override;
    IndexEntry* LoadEntry(u32 index) const override;

private:
    const ObjectCatalog* m_Catalog;
};

// The text at a level of an entry: its headings, then its name one level below the last; empty deeper.
QVCString IndexTextAtLevel(const IndexEntry& entry, i32 level);
// Where the entries after this one that differ at the level below start.
i32 IndexNextAtLevel(const IndexEntry& entry, i32 level);

// One line of the outline: a heading (catalogue id -1) or an entry, with the lines below it while open.
class IndexNode {
public:
    // The node of the entry at the level; a node at the entry's own level takes its id.
    IndexNode(const IndexEntry& entry, i32 level, i32 firstEntry);
    IndexNode() = default;
    IndexNode(const IndexNode&) = delete;
    IndexNode& operator=(const IndexNode&) = delete;

    // Makes the children from the consecutive entries from the node's first entry that share its text,
    // one per distinct text one level deeper. Entries that do not load, or an index that does not move
    // forward, end the walk.
    void Expand(const IndexEntrySource& source);
    void Collapse() { m_Children.clear(); }
    // Numbers the visible nodes below this one depth-first from the row; answers the row after them.
    i32 Renumber(i32 row);
    // The visible node with the row number, or null.
    IndexNode* Find(i32 row);
    bool IsHeading() const { return m_CatalogId == -1; }

    i32 m_Row = -1;
    u16 m_Level = 0;
    QVCString m_Text;
    u16 m_Open = 0;
    i32 m_CatalogId = -1;
    std::vector<std::unique_ptr<IndexNode>> m_Children;
    i32 m_NextIndex = 0;
    i32 m_FirstEntry = -1; // the catalogue index of the entry the node was made from
    IndexNode* m_Parent = nullptr;
};

// The object of one row: a marker picture (headings only) and the row's text, one line of a story text
// column. Its events go out with its class as their value, so that a subscriber can hear index rows alone.
class IndexListItem : public QVCDisplayObject {
public:
    IndexListItem() = default;
    ~IndexListItem() override = default;

    i16 HitTest(const QVCPoint* point) override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 OnDoubleClick(const QVCPoint* point) override;
    void SetRect(QVCRect rect) override;
    void SetSelected(u16 flag);
    u16 IsSelected() const { return m_Selected; }
    void UseHandCursor() { m_CursorName = QVCString("Hand"); }
    // Rows lie at their list's depth, in front of it in the panel's order, so that they take its clicks.
    void SetZOrder(i32 z) { m_ZOrder = z; }

    std::unique_ptr<NSTextColumn> m_Text;
    QVCBitmap* m_Marker = nullptr; // not owned
    QVCRect m_MarkerRect;
    QVCRect m_TextRect;
    u16 m_Selected = 0;
    IndexNode* m_Node = nullptr; // not owned; the node the row was made for

private:
    // Fires the event with the row's class as its value when the point hits the row, the row is enabled and
    // nothing plays.
    void FireIfHit(const QVCPoint* point, const QVCEventName& event);
};

// "IndexDataManager": the outline of the title's "Index" catalogue.
class IndexDataManager : public QVCPagedListDataManager {
public:
    IndexDataManager();
    ~IndexDataManager() override;

    // Row height, closed-marker name, open-marker name, indent, row style name, first entry index.
    u16 Load(QVCStream* stream) override;
    u16 Attach(QVCCollage* collage) override;
    // Toggles the heading under the mouse, or selects the entry under it.
    void Refresh() override;
    // As Refresh, for the row under a point of the collage's panel.
    void RefreshAt(QVCPoint point);
    u16 DoubleClickItem(const QVCItemRef& item, u32 value) override;
    // The collage's reselect of a heading just opened or closed keeps the selection where the toggle left it.
    i32 SelectItemHook(const QVCItemRef& item, i32 reason, i32 current) override;
    QVCDisplayObject* CreateItem(i32 row) override;
    void DrawItemObject(QVCDisplayObject* item, const QVCRect& row, QVCSlate* slate, u16 selected) override;
    u16 SetGeometry(QVCCollage* collage) override;

    // Builds the root from the first entry and opens it.
    void LoadRoot();
    // Renumbers the visible rows and sets the count.
    void Recount();
    // The entries to read (null: the title's "Index" catalogue); not owned.
    void SetSource(const IndexEntrySource* source) { m_Source = source; }

    IndexNode* GetRoot() const { return m_Root.get(); }
    IndexListItem* CachedRow(i32 row);
    // The rows the collage shows at once: no more than the screen shows of it.
    i32 GetVisibleRows() const { return m_VisibleRows; }

    u16 m_RowHeight = 0;
    u16 m_RowWidth = 0;
    u16 m_Indent = 0;
    QVCString m_ClosedName;
    QVCString m_OpenName;
    QVCString m_RowStyle;
    QVCString m_Unused;
    i32 m_FirstEntry = -1;
    std::unique_ptr<QVCBitmap> m_OpenMarker;
    std::unique_ptr<QVCBitmap> m_ClosedMarker;
    std::unique_ptr<IndexNode> m_Root;

private:
    const IndexEntrySource& Source();
    // Drops every cached row: their row numbers are stale after the outline changes.
    void DropRows();

    const IndexEntrySource* m_Source = nullptr;
    std::unique_ptr<CatalogIndexSource> m_CatalogSource;
    i32 m_VisibleRows = 0;
    // The row of the heading the last refresh opened or closed (-1: none), and the row its selection kept.
    i32 m_ToggledRow = -1;
    i32 m_KeptRow = -1;
};

QVCDataManager* CreateIndexDataManager();
QVCDisplayObject* CreateIndexListItem();
