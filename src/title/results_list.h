#pragma once

// The lists of the search and results screens: rows of different heights, each a heading laid out
// through SGML, drawn from a small cache of laid-out rows.

#include "components/arrangement.h"
#include "components/data_manager.h"
#include "foundation/string.h"

#include <functional>
#include <memory>
#include <vector>

class QVCAction;
class QVCText;

// Builds the laid-out text of a list's row.
class ResultsRowSource {
public:
    virtual ~ResultsRowSource() = default;
    // 0 when the row's markup cannot be produced.
    virtual u16 BuildRow(i32 index, QVCText& text) = 0;
};

// Lays SGML out as a row: the named sheet serves the "S" command while the SGML is read, the result is
// written as markup and laid into one column of the width. 0 when no markup comes of it.
u16 LayOutSgmlRow(QVCText& text, const QVCString& sgml, const QVCString& sheetName, i32 width);

// The laid-out rows of the visible part of a collage and one more.
class ResultsPaintCache {
public:
    // Its slot count is one more than the rows the collage can show at once: its page size, no more than
    // its rows nor than its length on the screen at one pixel a row. With none to be had, the reason is
    // reported and every row is built again for each use.
    explicit ResultsPaintCache(QVCCollage* collage);
    ~ResultsPaintCache();
    ResultsPaintCache(const ResultsPaintCache&) = delete;
    ResultsPaintCache& operator=(const ResultsPaintCache&) = delete;

    QVCText* Find(i32 index);
    // The first slot holding no visible row (else the last), emptied for the index.
    QVCText* TakeSlot(i32 index);
    // The row found, else built into a slot; null when it cannot be built.
    QVCText* Get(i32 index, ResultsRowSource& source);
    i32 GetSlotCount() const { return m_SlotCount; }
    // How many rows were built since the cache was made.
    i32 GetBuildCount() const { return m_Builds; }

private:
    struct Slot {
        std::unique_ptr<QVCText> m_Text;
        i32 m_Index = -1;
    };
    QVCCollage* m_Collage;
    std::unique_ptr<Slot[]> m_Slots;
    i32 m_SlotCount = 0;
    std::unique_ptr<QVCText> m_Scratch; // the row of a cache without slots
    i32 m_Builds = 0;
};

class QVCMapSearch;
class QVCSlate;

// A list of the search data whose rows are SGML headings drawn from a paint cache.
class ResultsRowList : public QVCDataManager, public ResultsRowSource {
public:
    u16 BuildRow(i32 index, QVCText& text) override;
    // The SGML of row i.
    virtual QVCString RowSgml(QVCMapSearch& search, i32 index) = 0;
    ResultsPaintCache* GetPaintCache() const { return m_Cache.get(); }
    ResultsPaintCache* EnsurePaintCache();
    // The row of the item from the cache, drawn at the rectangle's top-left, highlit on black when
    // selected (the black cut to the text's height with fitFill); 0 for item -1, else 1.
    static u16 DrawRow(const QVCItemRef& item, const QVCRect& rect, QVCSlate* slate, u16 selected, u16 fitFill);

    QVCString m_SheetName;

protected:
    std::unique_ptr<ResultsPaintCache> m_Cache;
};

class ResultsListDataManager;

// "ResultsArrangement": one row per item, as high as its text + 1, fitted into the collage; a last page
// that is not full is anchored to the bottom. Heights are measured once per item count given.
class ResultsArrangement : public QVCStandardArrangement {
public:
    ResultsArrangement();

    u16 Attach(QVCCollage* collage) override;
    // Ignored when negative; forgets the measured heights.
    void SetItemCount(i32 n);
    // The unit size: the collage's height over the whole rows that fit at the end of the list.
    void FitUnitSize();
    // Rows from start up (or down) until their heights reach the collage's height or the list ends.
    i32 RowsForward(i32 start);
    i32 RowsBackward(i32 start);
    i32 RowHeight(i32 index);
    // Heights of the rows from..to, 0 when to < from.
    i64 SumHeights(i32 from, i32 to);

    i32 m_FirstDrawn = 0;
    i32 m_LastDrawn = -1;
    u16 m_LastClipped = 0;
    u16 m_BottomAnchored = 0;
    i32 m_ItemCount = 0;
    ResultsListDataManager* m_Manager = nullptr; // the collage's, when it is a results list
    // How many rows were measured since the count was given.
    i32 m_Measured = 0;

private:
    i32 Height() const;
    std::vector<i32> m_Heights; // -1 until measured
};

// "ResultsListDataManager": the hits of the search data, each row the hit's heading.
class ResultsListDataManager : public ResultsRowList {
public:
    ResultsListDataManager();
    ~ResultsListDataManager() override;

    // The heading's style-sheet name, then the page id (u32) on which results are followed.
    u16 Load(QVCStream* stream) override;
    u16 Attach(QVCCollage* collage) override;
    i32 GetCount() override;
    QVCString RowSgml(QVCMapSearch& search, i32 index) override;
    // The list again from the search data: count, unit size, page size, a new cache, the first item.
    void Reset();
    // Height of a row's text + 1 (0 when it cannot be built).
    virtual i32 MeasureRow(i32 index);

    ResultsArrangement* GetArrangement() const { return m_Arrangement; }
    u32 m_PageId = 0;

private:
    ResultsArrangement* m_Arrangement = nullptr; // the collage's
};

// Follows hit i of the search data: to the page of the results first when the list is shown on another
// (no transition), then a "Link" to the hit's "XREF" entry and object with the queries as parameters.
void FollowHit(i32 index, u32 pageId, QVCCollage* list);
// How FollowHit and the results panel start their actions; QVCAction::Start when empty. Answers the one before.
using ResultStarter = std::function<i16(QVCAction&)>;
ResultStarter SetResultStarter(ResultStarter starter);
i16 StartResultAction(QVCAction& action);

// Registers the classes of this file; called by the title's name table.
void RegisterResultsList();
