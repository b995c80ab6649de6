#pragma once

// A data manager whose items are display objects made on demand, one per entry, kept loaded only within a
// window of entries around what is drawn. Subclasses describe their items by overriding its operations.

#include "components/data_manager.h"
#include "engine/display_object.h"

#include <memory>
#include <vector>

// One loaded entry: its index and its item. The item joins its panel's objects while the entry lives and
// goes with the entry.
class QVCPagedEntry {
public:
    QVCPagedEntry(i32 index, QVCDisplayObject* item);
    ~QVCPagedEntry();
    QVCPagedEntry(const QVCPagedEntry&) = delete;
    QVCPagedEntry& operator=(const QVCPagedEntry&) = delete;

    i32 m_Index;
    QVCDisplayObject* m_Item;
};

class QVCPagedListDataManager : public QVCDataManager {
public:
    QVCPagedListDataManager();
    ~QVCPagedListDataManager() override;

    // Remembers the collage and starts with no entries and a count of 0.
    u16 Attach(QVCCollage* collage) override;

    virtual u16 HitItem(const QVCItemRef& /*item*/, const QVCRect& /*rect*/, QVCPoint /*point*/) { return 0; }
    virtual void SetItemCursor(const QVCItemRef& /*item*/) {}
    virtual i32 SelectItemHook(const QVCItemRef& item, i32 /*reason*/, i32 /*current*/) { return item.m_Index; }
    virtual u16 DoubleClickItem(const QVCItemRef& /*item*/, u32 /*value*/) { return 1; }
    virtual void GetItemKeyText(QVCString* out, const QVCItemRef& /*item*/) { *out = QVCString(); }
    virtual i32 FindItemByKey(const QVCString& /*key*/) { return -1; }
    virtual i32 GetSelection();
    virtual void SelectIndex(i32 index);
    // The item keeps its size and moves to the row's top-left.
    virtual void PlaceItem(QVCDisplayObject* item, const QVCRect& row);
    virtual QVCDisplayObject* CreateItem(i32 /*index*/) { return nullptr; }
    virtual void DrawItemObject(QVCDisplayObject* item, const QVCRect& row, QVCSlate* slate, u16 selected);
    // Empties the window's bounds (first 0, last -1); subclasses compute their row geometry here.
    virtual u16 SetGeometry(QVCCollage* collage);

    // Loads the index when it lies outside the window, dropping an entry at the far end when the window
    // is full; 1 when it had to be loaded.
    u16 EnsureLoaded(i32 index);
    // 0 when the index has an entry already or no item is made.
    u16 LoadItem(i32 index);
    u16 UnloadItem(i32 index);
    QVCPagedEntry* FindEntry(i32 index);
    // -1 when nothing is loaded.
    i32 MinLoadedIndex() const;
    i32 MaxLoadedIndex() const;
    // The draw-item hook: loads, places and draws the item; 1 when it had to be loaded for this draw.
    u16 DrawEntry(const QVCItemRef& item, const QVCRect& row, QVCSlate* slate, u16 selected);

    i32 GetFirstLoaded() const { return m_FirstLoaded; }
    i32 GetLastLoaded() const { return m_LastLoaded; }
    i32 GetLoadedCount() const { return m_Entries ? static_cast<i32>(m_Entries->size()) : 0; }
    void SetWindowSize(i32 size) { m_WindowSize = size; }
    QVCCollage* GetCollage() const { return m_Collage; }

protected:
    i32 m_FirstLoaded = 0;
    i32 m_LastLoaded = 0;
    i32 m_WindowSize = 0;
    std::unique_ptr<std::vector<std::unique_ptr<QVCPagedEntry>>> m_Entries;
    QVCCollage* m_Collage = nullptr;
};
