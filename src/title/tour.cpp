/*
 * Runs the random tour. The deck holds catalogue indexes and deals each once; the spot's Open
 * refills an empty deck and takes the first step. Each step stops the timer, draws a record,
 * starts a timer for its display time and follows its link, and the timer leads to the next step
 * until the deck is empty and the page is closed. The deck belongs to the title, so a tour left
 * early goes on with the remaining places.
 */
#include "title/tour.h"

#include "engine/change_page_action.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/resource.h"
#include "foundation/registry.h"
#include "title/link_action.h"
#include "title/object_catalog.h"
#include "title/title_product.h"
#include "title/tour_record.h"

#include <ctime>
#include <new>

namespace {

constexpr u32 kFirstPlaceMs = 10000;

u32 g_RandomState = 1;

i64 TimeOfDay() {
    return static_cast<i64>(std::time(nullptr));
}

QVCDisplayObject* CreateTourSpot() {
    return new (std::nothrow) TourSpot;
}

// Made on first use, so that it exists when the static registration below needs it, and not
// destroyed at exit.
QVCClassName& TourSpotHandle() {
    static auto* handle = new QVCClassName;
    return *handle;
}

const QVCDisplayClassRegistration g_TourSpot("TourSpot", ToAnyFunction(&CreateTourSpot), &TourSpotHandle());

} // namespace

void MsvcSrand(u32 seed) {
    g_RandomState = seed;
}

i32 MsvcRand() {
    // Unsigned arithmetic wraps at 32 bits, as the sequence needs. From state 1 the new state is
    // 2745024, and its upper half gives 41; answers lie between 0 and 32767.
    g_RandomState = g_RandomState * 214013u + 2531011u;
    return static_cast<i32>((g_RandomState >> 16) & 0x7FFF);
}

// The static g_TourSpot does the registering; a call to this function makes the linker take the
// file in from a library.
void RegisterTourClasses() {}

ShuffleDeck::ShuffleDeck(const ObjectCatalog* catalog) : m_Catalog(catalog), m_Clock(&TimeOfDay) {
    Reset();
}

void ShuffleDeck::Reset() {
    const u32 n = m_Catalog ? m_Catalog->GetCount() : 0;
    // The count must fit the signed m_Remaining.
    if (n == 0 || n > 0x7FFFFFFFu) return;
    auto* indexes = new (std::nothrow) i32[n];
    if (indexes == nullptr) return;
    for (u32 i = 0; i < n; ++i) indexes[i] = static_cast<i32>(i);
    // The old array goes only once the new one exists, so failed memory leaves the deck as it was.
    delete[] m_Indexes;
    m_Indexes = indexes;
    m_Remaining = static_cast<i32>(n);
}

TourRecord* ShuffleDeck::Draw() {
    if (m_Remaining <= 0 || m_Indexes == nullptr || m_Catalog == nullptr) return nullptr;
    const i32 r = m_Remaining;
    // Lowered before RemoveAt, whose loop ends at the new count.
    m_Remaining = r - 1;
    i32 k = 0;
    if (r != 1) {
        MsvcSrand(static_cast<u32>(m_Clock()));
        k = MsvcRand() % r;
    }
    const i32 index = m_Indexes[k];
    RemoveAt(k);
    // The catalogue may have been read again with fewer entries since the deck was filled; such an
    // index is used up without a record.
    if (static_cast<u32>(index) >= m_Catalog->GetCount()) return nullptr;
    return static_cast<TourRecord*>(m_Catalog->Load(static_cast<u32>(index)));
}

void ShuffleDeck::RemoveAt(i32 k) {
    if (k < 0 || m_Indexes == nullptr) return;
    // Expects m_Remaining already lowered. Removing k = 1 from 0, 1, 2, 3 with m_Remaining at 3
    // leaves 0, 2, 3 in front.
    for (i32 i = k; i < m_Remaining; ++i) m_Indexes[i] = m_Indexes[i + 1];
}

TourSpot::~TourSpot() {
    if (m_Running) StopTimers();
}

void TourSpot::StopTimers() {
    // Repeats until StopTimer answers 0, but at most 16 times, so that it ends in any case.
    if (QVCProduct* app = GetApplication())
        for (i32 i = 0; i < 16 && app->StopTimer(this, -1); ++i) {
        }
    m_Timer = 0;
    m_Running = 0;
}

i16 TourSpot::Open() {
    TitleProduct* title = GetTitleProduct();
    QVCProduct* app = GetApplication();
    ShuffleDeck* deck = title ? title->GetTourDeck() : nullptr;
    if (deck == nullptr || app == nullptr) return 0;
    if (deck->GetRemaining() == 0) deck->Reset();
    // Step stops this timer at once and starts the place's own; if no timer can be had, Open fails
    // before a place is drawn.
    if (!app->StartTimer(this, &m_Timer, kFirstPlaceMs)) return 0;
    m_Running = 1;
    // A tour with no place closes its page; the opening itself went well.
    Step();
    return 1;
}

// The deck is not dealt again here: a tour that has shown every place ends.
i16 TourSpot::OnTimer(const QVCTimerMessage* /*message*/) {
    return Step();
}

i16 TourSpot::Step() {
    StopTimers();
    TitleProduct* title = GetTitleProduct();
    QVCProduct* app = GetApplication();
    ShuffleDeck* deck = title ? title->GetTourDeck() : nullptr;
    if (deck == nullptr || app == nullptr) return 0;
    if (deck->GetRemaining() == 0) {
        QVCPanelObject* panel = GetPanel();
        QVCPage* page = panel ? panel->GetPage() : nullptr;
        if (page != nullptr) {
            QVCClosePageAction close(ActionNamed("closepage"));
            const u32 id = static_cast<u32>(page->GetId());
            if (close.SetTarget(&id)) close.Start();
        }
        return 0;
    }
    ServiceResources(0);
    TourRecord* record = deck->Draw();
    if (record == nullptr) return 0;
    // Started before the link is followed, so the display time includes the way there. Without a
    // timer the tour stays at this place.
    if (app->StartTimer(this, &m_Timer, record->m_DisplayMs)) m_Running = 1;
    LinkAction link(ActionNamed("link"));
    link.m_Target.SetFromCatalog(record->m_Id, -1);
    link.Execute();
    delete record;
    return 1;
}
