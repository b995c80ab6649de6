/*
 * Shows the hits of the current search as rows of laid-out text with differing heights. Scroll
 * positions and extent count rows, not pixels: ResultsArrangement gets pixels by adding up row
 * heights, which it asks from the data manager once and then keeps. The data manager lays out a
 * row's SGML and holds recent rows in a paint cache sized to the view. Drawing records which rows
 * it showed and whether they hang from the top or the bottom edge, and the item rectangles and the
 * hit test depend on that record. Following a row brings up the target page if needed and starts a
 * link through a replaceable starter.
 */
#include "title/results_list.h"

#include "components/collage.h"
#include "components/mapping_data.h"
#include "engine/change_page_action.h"
#include "engine/drawing_services.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/resource.h"
#include "foundation/error_report.h"
#include "foundation/registry.h"
#include "foundation/saturating.h"
#include "foundation/stream.h"
#include "text/char_string.h"
#include "text/paragraph.h"
#include "text/sgml_builder.h"
#include "text/style_sheet.h"
#include "text/text.h"
#include "title/link_action.h"
#include "title/search_settings.h"
#include "title/style_sheet_list.h"
#include "title/title_product.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

namespace {

constexpr const char* kSource = "resuldam";

QVCDataManager* CreateResultsListDataManager() { return new (std::nothrow) ResultsListDataManager; }
QVCArrangementManager* CreateResultsArrangement() { return new (std::nothrow) ResultsArrangement; }

const QVCDataManagerRegistration g_ResultsList("ResultsListDataManager", ToAnyFunction(&CreateResultsListDataManager));
const QVCArrangementRegistration g_ResultsArrangement("ResultsArrangement", ToAnyFunction(&CreateResultsArrangement));

// Any two keys compare equal; rows are found by their index in the search result, not by a key.
int NoOrder(const char*, const char*) { return 0; }

// The cast is unchecked and holds because these hooks are installed only by the ResultsArrangement
// constructor.
ResultsArrangement* ArrangementOf(QVCArrangementManager* a) { return static_cast<ResultsArrangement*>(a); }

// Positions are row numbers, one unit a row: row 5 starts at 5 and ends at 6, and the item ending
// at 6 is row 5 again.
i32 IndexStart(QVCArrangementManager*, i32 index) { return index; }
i32 IndexEnd(QVCArrangementManager*, i32 index) { return SumI32(index, 1); }
i32 ItemAt(QVCArrangementManager*, i32 position) { return position; }
i32 ItemEndingAt(QVCArrangementManager*, i32 position) { return SumI32(position, -1); }

void ResultsItemRect(QVCRect* out, QVCArrangementManager* a, QVCCollage* collage, i32 index) {
    ResultsArrangement* r = ArrangementOf(a);
    const QVCRect rect = collage->GetRect();
    *out = rect;
    // Hanging from the top, a row starts below the heights from the scroll position up to the row
    // before it. With scroll position 3 and rows 3 and 4 being 20 and 30 high, row 4 lies from 20
    // to 50 below the top. A row above the scroll position gets an empty rectangle at the top
    // edge.
    if (!r->m_BottomAnchored) {
        const i32 p = collage->GetScrollPosition();
        out->top = ClampToI32(rect.top + r->SumHeights(p, SumI32(index, -1)));
        out->bottom = ClampToI32(rect.top + r->SumHeights(p, index));
    } else {
        // Hanging from the bottom, heights are counted back from the last drawn row: if that row
        // is 25 high, it lies from 25 above the bottom edge to the edge itself. Rows after it come
        // out empty.
        out->top = ClampToI32(rect.bottom - r->SumHeights(index, r->m_LastDrawn));
        out->bottom = ClampToI32(rect.bottom - r->SumHeights(SumI32(index, 1), r->m_LastDrawn));
    }
}

u16 ResultsDraw(QVCArrangementManager* a, QVCSlate* slate, const QVCRect* clip, QVCCollage* collage) {
    ResultsArrangement* r = ArrangementOf(a);
    r->m_FirstDrawn = 0;
    QVCDataManager* m = r->m_DataManager;
    if (m == nullptr || m->GetCount() <= 0 || r->m_ItemCount <= 0) return 1;
    const i32 h = collage->GetRect().bottom - collage->GetRect().top;
    i32 first = std::max(collage->GetScrollPosition(), 0);
    const i32 rows = r->RowsForward(first);
    const i32 last = first + rows - 1;
    // The rows from the scroll position to the end don't fill the view, so one more row is taken
    // above them and all hang from the bottom. With ten rows of 40, a view of 100 and position 8,
    // rows 8 and 9 make 80; row 7 joins them and loses its upper 20.
    if (r->SumHeights(first, last) < h && first != 0) {
        r->m_BottomAnchored = 1;
        --first;
    } else {
        r->m_BottomAnchored = 0;
    }
    // These fields and the anchor must be set before the loop, since ResultsItemRect reads them
    // for each row.
    r->m_FirstDrawn = first;
    r->m_LastDrawn = last;
    // At most one row is cut off, at the bottom when hanging from the top and at the top
    // otherwise. The page size leaves it out: rows 7 to 9 with one clipped give 2.
    r->m_LastClipped = r->SumHeights(first, last) > h ? 1 : 0;
    collage->SetPageSize(last - first - r->m_LastClipped + 1);
    const QVCRect area = clip ? *clip : collage->GetRect();
    for (i32 i = first; i <= last; ++i) {
        QVCRect itemRect;
        a->ItemRect(&itemRect, collage, i);
        if (!itemRect.Intersects(area)) continue;
        QVCItemRef item(m, i, collage);
        m->m_DrawItem(item, itemRect, slate, i == collage->GetSelection(), 0);
    }
    return 1;
}

// Walks the rows from the edge they hang from, adding heights until the point is reached, then
// confirms the row found by its rectangle. Returns -1 when there is no row at the point.
i32 ResultsHitTest(QVCArrangementManager* a, QVCPoint point, QVCCollage* collage) {
    ResultsArrangement* r = ArrangementOf(a);
    QVCDataManager* m = r->m_DataManager;
    if (m == nullptr || m->GetCount() <= 0 || r->m_ItemCount <= 0 || a->m_Extent == 0) return -1;
    const QVCRect rect = collage->GetRect();
    const i64 h = i64{rect.bottom} - rect.top;
    const i32 n = r->m_ItemCount;
    i32 candidate = -1;
    i64 sum = 0;
    if (!r->m_BottomAnchored) {
        // Row i holds the offsets from the sum above it up to (not including) the sum through it.
        const i64 offset = i64{point.y} - rect.top;
        for (i32 i = std::max(collage->GetScrollPosition(), 0); i < n; ++i) {
            sum += r->RowHeight(i);
            if (sum > offset || sum >= h || i == n - 1) {
                candidate = i;
                break;
            }
        }
    } else {
        // Measured up from the bottom edge, which itself lies outside the row. A last row 25 high
        // therefore covers offsets 1 to 25, so the comparison here is "not less than", where the
        // top walk needs "greater than".
        const i64 offset = i64{rect.bottom} - point.y;
        for (i32 i = std::min(r->m_LastDrawn, n - 1); i >= 0; --i) {
            sum += r->RowHeight(i);
            if (sum >= offset || sum >= h || i == 0) {
                candidate = i;
                break;
            }
        }
    }
    if (candidate == -1) return -1;
    QVCRect itemRect;
    a->ItemRect(&itemRect, collage, candidate);
    QVCItemRef item(m, candidate, collage);
    // The walk also ends at the last row or the view's edge with a candidate that may not hold the
    // point; the rectangle test rejects it, and the item hook can still refuse a row that does.
    if (itemRect.Contains(point) && QVCArrangementManager::CallItemHook(item, itemRect, point)) return candidate;
    return -1;
}

ResultsListDataManager* ResultsOf(const QVCItemRef& item) {
    return static_cast<ResultsListDataManager*>(static_cast<QVCDataManager*>(item.m_DataManager));
}

} // namespace

void RegisterResultsList() {}

// Works in two passes: the SGML is parsed into a scratch text, written out as markup, and that
// markup is set into the caller's text at the given width. Returns 0 when the markup, the frame or
// the setting fails.
u16 LayOutSgmlRow(QVCText& text, const QVCString& sgml, const QVCString& sheetName, i32 width) {
    TitleProduct* title = GetTitleProduct();
    StyleSheetList* sheets = title != nullptr ? title->GetStyleSheets() : nullptr;
    // The style sheet is shared state outside this function. It has to be in place before parsing,
    // and each path runs through the reset at the end, so keep early returns out of here. A name
    // that isn't found leaves it null.
    SetStyleSheetForStyleCommand(sheets != nullptr ? sheets->FindStyleSheet(sheetName) : nullptr);
    QVCText scratch;
    {
        // The block destroys the builder before the scratch text is written out, so nothing it
        // does on destruction comes too late.
        QVCSgmlBuilder builder(&scratch);
        builder.Parse(sgml.GetBuffer());
    }
    char* markup = scratch.WriteToNewString(QVCText::kMarkup, 0xA00, nullptr, nullptr);
    u16 result = 0;
    if (markup != nullptr) {
        // The width is fixed while the height limit is practically endless, so the content decides
        // how tall the row becomes.
        auto* frame = new (std::nothrow) QVCColumnFrame(width, INT32_MAX / 2, 1, 0);
        result = frame != nullptr && text.SetTextInFrame(markup, QVCText::kMarkup, frame, 1) ? 1 : 0;
        std::free(markup);
    }
    SetStyleSheetForStyleCommand(nullptr);
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// ResultsPaintCache

namespace {

// The rows a collage can show at once: no more than its page size, than its rows, or than its length on
// the screen allows at one pixel a row.
i32 RowsShownAtOnce(QVCCollage& collage) {
    i64 rows = std::min<i64>(collage.GetPageSize(), collage.ShownLength());
    if (QVCDataManager* data = collage.GetDataManager()) rows = std::min<i64>(rows, data->GetCount());
    return static_cast<i32>(std::max<i64>(rows, 0));
}

} // namespace

ResultsPaintCache::ResultsPaintCache(QVCCollage* collage) : m_Collage(collage) {
    // One slot more than the rows shown, so that a row outside the view can be built without
    // displacing a visible one: a page of 12 with only 5 hits gives 6 slots. No collage gives a
    // single slot.
    const i32 count = collage != nullptr ? RowsShownAtOnce(*collage) + 1 : 1;
    m_Slots.reset(new (std::nothrow) Slot[static_cast<size_t>(count)]);
    if (m_Slots == nullptr) {
        ReportError(FormatById1(1068, QVCErrorArg("Paint cache could not be created")), 0x170, kSource, __LINE__,
                    __DATE__, __TIME__);
        return;
    }
    // Set only once the slots exist, because the other methods index them up to this count.
    m_SlotCount = count;
}

ResultsPaintCache::~ResultsPaintCache() = default;

// The index -1 marks a slot without a usable row; DrawRow turns that index away before it asks the
// cache.
QVCText* ResultsPaintCache::Find(i32 index) {
    for (i32 k = 0; k < m_SlotCount; ++k)
        if (m_Slots[k].m_Index == index && m_Slots[k].m_Text != nullptr) return m_Slots[k].m_Text.get();
    return nullptr;
}

// Gives up the first slot whose row lies outside the visible range, or the last slot if there is
// none. With rows 3, 4, 9 and 5 held and 3 to 6 visible, the slot of row 9 is reused. Slots marked
// -1 count as outside.
QVCText* ResultsPaintCache::TakeSlot(i32 index) {
    // With no slots, a single scratch text serves, and each call replaces the one before.
    if (m_SlotCount == 0) {
        m_Scratch.reset(new (std::nothrow) QVCText);
        return m_Scratch.get();
    }
    const i32 start = m_Collage != nullptr ? m_Collage->GetScrollPosition() : 0;
    const i32 end = m_Collage != nullptr ? m_Collage->VisibleEnd() : 0;
    i32 k = 0;
    while (k + 1 < m_SlotCount && m_Slots[k].m_Index >= start && m_Slots[k].m_Index <= end) ++k;
    Slot& slot = m_Slots[k];
    // Destroys the text the slot held, so a pointer from an earlier Get must not be kept across
    // another one.
    slot.m_Text.reset(new (std::nothrow) QVCText);
    slot.m_Index = slot.m_Text != nullptr ? index : -1;
    return slot.m_Text.get();
}

// The cache owns the text it returns. A row that fails to build is tried again at the next
// request, and m_Builds counts failed attempts too.
QVCText* ResultsPaintCache::Get(i32 index, ResultsRowSource& source) {
    if (QVCText* found = Find(index)) return found;
    QVCText* text = TakeSlot(index);
    if (text == nullptr) return nullptr;
    ++m_Builds;
    if (source.BuildRow(index, *text)) return text;
    // A row that cannot be built is not kept.
    for (i32 k = 0; k < m_SlotCount; ++k)
        if (m_Slots[k].m_Text.get() == text) m_Slots[k].m_Index = -1;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// ResultsArrangement

ResultsArrangement::ResultsArrangement() {
    SetDrawHooks(ResultsDraw, ResultsHitTest);
    SetExtentHooks(IndexStart, IndexEnd, ResultsItemRect);
    SetPositionHooks(ItemAt, ItemEndingAt);
}

u16 ResultsArrangement::Attach(QVCCollage* collage) {
    m_DataManager = collage != nullptr ? collage->GetDataManager() : nullptr;
    m_Manager = dynamic_cast<ResultsListDataManager*>(m_DataManager);
    // Has no effect until a positive item count has been set.
    FitUnitSize();
    return 1;
}

// Forgets all measured heights, -1 meaning not yet measured, so the layout work is done again only
// for rows that are asked for. A negative count changes nothing.
void ResultsArrangement::SetItemCount(i32 n) {
    if (n < 0) return;
    m_ItemCount = n;
    m_Heights.assign(static_cast<size_t>(n), -1);
    m_Measured = 0;
    SetExtent(n);
}

i32 ResultsArrangement::Height() const {
    return m_Collage != nullptr ? m_Collage->GetRect().bottom - m_Collage->GetRect().top : 0;
}

i32 ResultsArrangement::RowHeight(i32 index) {
    if (index < 0 || index >= m_ItemCount) return 0;
    // A reference into m_Heights is held while the row is measured, so MeasureRow must not lead
    // back to SetItemCount, which refills that array. A height of 0 from a failed row is kept and
    // not measured again.
    i32& height = m_Heights[static_cast<size_t>(index)];
    if (height < 0) {
        height = m_Manager != nullptr ? m_Manager->MeasureRow(index) : 0;
        ++m_Measured;
    }
    return height;
}

// Both ends are included, rows out of range add nothing, and an end before the start gives 0,
// which ResultsItemRect relies on. The 64-bit sum keeps long lists from overflowing; callers clamp
// it.
i64 ResultsArrangement::SumHeights(i32 from, i32 to) {
    i64 sum = 0;
    for (i32 i = std::max(from, 0); i <= to && i < m_ItemCount; ++i) sum += RowHeight(i);
    return sum;
}

// Counts the row that crosses the view's end as well: rows of 40 in a view of 100 give 3 with
// m_LastClipped set, rows of 50 give 2 with it clear. Each call overwrites that flag.
i32 ResultsArrangement::RowsForward(i32 start) {
    const i64 h = Height();
    i64 sum = 0;
    i32 rows = 0;
    for (i32 i = std::max(start, 0); i < m_ItemCount; ++i) {
        sum += RowHeight(i);
        ++rows;
        if (sum >= h) break;
    }
    m_LastClipped = sum > h ? 1 : 0;
    return rows;
}

i32 ResultsArrangement::RowsBackward(i32 start) {
    const i64 h = Height();
    i64 sum = 0;
    i32 rows = 0;
    for (i32 i = std::min(start, m_ItemCount - 1); i >= 0; --i) {
        sum += RowHeight(i);
        ++rows;
        if (sum >= h) break;
    }
    m_LastClipped = sum > h ? 1 : 0;
    return rows;
}

// Divides the view by the number of whole rows that fit at the end of the list. With a view of 100
// and rows of 40, three are counted back, one is clipped, and the unit becomes 50. If not even one
// row fits whole, the unit is the view's height.
void ResultsArrangement::FitUnitSize() {
    if (m_ItemCount <= 0) return;
    i32 rows = RowsBackward(m_ItemCount - 1);
    if (m_LastClipped) --rows;
    const i32 h = Height();
    SetUnitSize(rows > 0 ? h / rows : h);
}

// ---------------------------------------------------------------------------------------------------------
// ResultsRowList

ResultsPaintCache* ResultsRowList::EnsurePaintCache() {
    // Made at the first draw; until then MeasureRow lays rows out in a temporary text.
    if (m_Cache == nullptr) m_Cache.reset(new (std::nothrow) ResultsPaintCache(m_Collage));
    return m_Cache.get();
}

u16 ResultsRowList::BuildRow(i32 index, QVCText& text) {
    QVCMapSearch* search = GetSearchData();
    if (search == nullptr || m_Collage == nullptr) return 0;
    const QVCRect rect = m_Collage->GetRect();
    return LayOutSgmlRow(text, RowSgml(*search, index), m_SheetName, rect.right - rect.left);
}

// Returns 0 only for an item without an index; a row whose text can't be had counts as drawn. With
// fitFill the black ground ends with the text and the drawing gets the row's rectangle.
u16 ResultsRowList::DrawRow(const QVCItemRef& item, const QVCRect& rect, QVCSlate* slate, u16 selected,
                            u16 fitFill) {
    auto* list = static_cast<ResultsRowList*>(static_cast<QVCDataManager*>(item.m_DataManager));
    ResultsPaintCache* cache = list->EnsurePaintCache();
    if (item.m_Index == -1) return 0;
    QVCText* text = cache != nullptr ? cache->Get(item.m_Index, *list) : nullptr;
    if (text == nullptr) return 1;
    QVCRect whole;
    const QVCTextPos from{0, 0}, to{INT32_MAX, INT32_MAX};
    if (selected) {
        QVCRect fill = rect;
        if (fitFill) {
            const QVCRect bounds = text->GetBounds();
            fill.bottom = std::min(fill.bottom, fill.top + (bounds.bottom - bounds.top));
        }
        Drawing().FillSolid(slate, fill, QVCColour(0, 0, 0));
    }
    // Called for unselected rows too, because a cached text keeps the highlight of its last
    // drawing. The two positions span the whole text.
    text->SetHighlight(whole, &from, &to, selected ? 1 : 0);
    if (fitFill)
        text->Draw(slate, rect.left, rect.top, &rect, 2);
    else
        text->Draw(slate, rect.left, rect.top);
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// ResultsListDataManager

namespace {

u16 DrawResult(const QVCItemRef& item, const QVCRect& rect, QVCSlate* slate, u16 selected, u16 /*hovered*/) {
    const u16 drawn = ResultsRowList::DrawRow(item, rect, slate, selected, 1);
    // Painting the selected row is what stores it as the remembered result, which the results
    // controls select again in Prepare.
    if (drawn && selected)
        if (SearchSettings* settings = GetSearchSettings()) settings->SetRememberedResult(item.m_Index);
    return drawn;
}

u16 FollowResult(const QVCItemRef& item, u32 value) {
    ResultsListDataManager* m = ResultsOf(item);
    if (m->GetCount() <= 0) return 1;
    if (item.m_Index == -1) return 0;
    // The value is read as signed: 0xFFFFFFFF is -1, and the row is then accepted without being
    // followed.
    if (static_cast<i32>(value) < 0) return 1;
    FollowHit(item.m_Index, m->m_PageId, item.m_Collage);
    return 1;
}

} // namespace

ResultsListDataManager::ResultsListDataManager() {
    SetComparator(QVCKeyComparator(NoOrder));
    SetItemHooks(DrawResult, FollowResult, nullptr, nullptr, nullptr);
    SetKeyHooks(nullptr, FindByKeyLowerBound);
}

ResultsListDataManager::~ResultsListDataManager() = default;

u16 ResultsListDataManager::Load(QVCStream* stream) {
    ReadString(*stream, m_SheetName);
    // The page that FollowHit brings up before it starts the link.
    ReadU32BE(*stream, m_PageId);
    return stream->HadShortRead() ? 0 : 1;
}

// Asks the search each time, so after a new search it can differ from the arrangement's item count
// until Reset runs.
i32 ResultsListDataManager::GetCount() {
    QVCMapSearch* search = GetSearchData();
    return search != nullptr ? search->GetResultCount() : 0;
}

u16 ResultsListDataManager::Attach(QVCCollage* collage) {
    const i32 count = GetCount();
    SetCount(count);
    m_Collage = collage;
    m_Arrangement = collage != nullptr ? dynamic_cast<ResultsArrangement*>(collage->GetArrangement()) : nullptr;
    if (m_Arrangement != nullptr) m_Arrangement->SetItemCount(count);
    return 1;
}

QVCString ResultsListDataManager::RowSgml(QVCMapSearch& search, i32 index) { return search.GetHit(index).GetText(); }

i32 ResultsListDataManager::MeasureRow(i32 index) {
    QVCText* text = nullptr;
    QVCText scratch;
    if (m_Cache != nullptr)
        text = m_Cache->Get(index, *this);
    else if (BuildRow(index, scratch))
        text = &scratch;
    // The extra pixel separates rows: content 30 high makes a row of 31. A row that can't be built
    // measures 0.
    return text != nullptr ? text->m_ContentHeight + 1 : 0;
}

// The new count goes to the arrangement first, as the unit size and the page size are worked out
// from it. Without a collage or arrangement only the count is stored.
void ResultsListDataManager::Reset() {
    const i32 count = GetCount();
    SetCount(count);
    if (m_Collage == nullptr || m_Arrangement == nullptr) return;
    if (count >= 0) m_Arrangement->SetItemCount(count);
    m_Arrangement->FitUnitSize();
    m_Collage->UpdatePageSize();
    if (m_Cache != nullptr) m_Cache.reset(new (std::nothrow) ResultsPaintCache(m_Collage));
    // The next paint of row 0 as the selection also makes it the remembered result.
    m_Collage->SelectItem(0, &QVCCollage::ScrollSelectionIntoView);
    m_Collage->Redraw();
}

// ---------------------------------------------------------------------------------------------------------
// Following a result

namespace {

ResultStarter& Starter() {
    static auto* starter = new ResultStarter;
    return *starter;
}

} // namespace

// An installed starter takes the place of Start altogether and supplies the result.
i16 StartResultAction(QVCAction& action) {
    return Starter() ? Starter()(action) : action.Start();
}

// Returns the former starter so that a caller can put it back; an empty one brings back the plain
// Start.
ResultStarter SetResultStarter(ResultStarter starter) {
    ResultStarter before = Starter();
    Starter() = std::move(starter);
    return before;
}

void FollowHit(i32 index, u32 pageId, QVCCollage* list) {
    ServiceResources(0);
    QVCPanelObject* panel = list != nullptr ? list->GetPanel() : nullptr;
    QVCPage* page = panel != nullptr ? panel->GetPage() : nullptr;
    // The page is changed first, when the list has no page or sits on another one; list is not
    // used after this point.
    if (page == nullptr || static_cast<u32>(page->GetId()) != pageId) {
        QVCChangePageAction change(ActionNamed("changepage"));
        if (change.SetTarget(&pageId, FindTransitionNameId(QVCString("None")))) StartResultAction(change);
    }
    QVCMapSearch* search = GetSearchData();
    if (search == nullptr) return;
    const QVCQueryHit hit = search->GetHit(index);
    LinkAction link(ActionNamed("link"));
    const i32 object = hit.GetSecondNumber();
    // A second number of 65535 is passed as -1, any other unchanged: 12 and 65535 become 12 and
    // -1.
    link.m_Target.SetFromCatalog(static_cast<u32>(hit.GetFirstNumber()), object == 65535 ? -1 : object);
    if (SearchSettings* settings = GetSearchSettings()) {
        // The queries are added in order and empty ones skipped, so a lone second query becomes
        // the first parameter.
        for (const QVCString* query : {&settings->GetQuery1(), &settings->GetQuery2()})
            if (!query->IsEmpty()) link.m_Target.AddParameter(*query);
    }
    // This is the action name ResultsPanel subscribes to, so its finish decides whether that
    // panel's page stays.
    StartResultAction(link);
}
