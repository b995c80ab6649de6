/*
 * Ties the search results screen to the shared SearchSettings and the current search data. Load
 * reads object numbers, and Prepare turns them into buttons and a list, registers the control with
 * the settings and restores the remembered selection. A click on an option flips it, runs the
 * search again for that option's column and refreshes the list, its scroll bar and the indicators.
 * The panel listens for finished links only between Open and Close, and then either brings its
 * page forward or closes it.
 */
#include "title/results_control.h"

#include "components/collage.h"
#include "components/collage_button.h"
#include "components/group_collage.h"
#include "components/mapping_data.h"
#include "engine/change_page_action.h"
#include "engine/page.h"
#include "engine/product.h"
#include "foundation/registry.h"
#include "foundation/settings.h"
#include "foundation/stream.h"
#include "foundation/subscription.h"
#include "platform/window/window_manager.h"
#include "title/link_action.h"
#include "title/results_list.h"
#include "title/search_settings.h"
#include "title/title_buttons.h"

#include <new>

namespace {

// Made on first use, because the registrations below ask for the handles during static
// initialisation, and never deleted, so they stay valid through shutdown.
QVCClassName& ClassHandle(int which) {
    static auto* handles = new QVCClassName[2];
    return handles[which];
}
QVCPanelTypeName& PanelName() {
    static auto* name = new QVCPanelTypeName;
    return *name;
}

const QVCDisplayClassRegistration g_ResultsControl("ResultsControl", ToAnyFunction(&ResultsControl::Create),
                                                   &ClassHandle(0));
const QVCDisplayClassRegistration g_ResultsMinControl("ResultsMinControl", ToAnyFunction(&ResultsMinControl::Create),
                                                      &ClassHandle(1));
const QVCPanelTypeRegistration g_ResultsPanel("ResultsPanel", ToAnyFunction(&ResultsPanel::Create), &PanelName());

QVCGroupCollage* FindList(QVCPanelObject* panel, i32 number) {
    return dynamic_cast<QVCGroupCollage*>(FindInPanel(panel, number));
}

// The list's collage at the remembered result.
void ShowRememberedResult(QVCGroupCollage* list) {
    QVCCollage* collage = list != nullptr ? list->GetCollage() : nullptr;
    SearchSettings* settings = GetSearchSettings();
    if (collage != nullptr && settings != nullptr)
        collage->SelectItem(settings->GetRememberedResult(), &QVCCollage::ScrollSelectionIntoView);
}

} // namespace

// The static registration objects above do the work; the name table's call refers to this file, so
// a linker taking it from a library keeps them.
void RegisterResultsControl() {}

// ---------------------------------------------------------------------------------------------------------
// ResultsControl

const i32 ResultsControl::kOptionColumns[4] = {29, 27, 28, 26};

QVCDisplayObject* ResultsControl::Create() { return new (std::nothrow) ResultsControl; }

// The settings are cleared only when they still name this control, since another results control
// may have registered itself in the meantime.
ResultsControl::~ResultsControl() {
    Unlink(nullptr);
    SearchSettings* settings = GetSearchSettings();
    if (settings != nullptr && settings->GetResultsControl() == this) settings->SetResultsControl(nullptr);
}

// A null button stands for all of them. The options were partnered with this control in Prepare
// and must be unpartnered; the indicators are one-sided links and are just cleared.
void ResultsControl::Unlink(QVCDisplayObject* button) {
    for (ZibelBut*& b : m_Options)
        if (button == nullptr || b == button) Unpartner(b, this);
    for (DisplayLink<ZibelBut>& b : m_Indicators)
        if (button == nullptr || b == button) b = nullptr;
}

i16 ResultsControl::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCDisplayObject::Load(stream, owner, className)) return 0;
    // The record holds the indicators before the options, unlike the order of the members, so
    // these loops must not be swapped.
    for (i32& id : m_IndicatorIds) id = ReadOptionalNumber(*stream);
    for (i32& id : m_OptionIds) id = ReadOptionalNumber(*stream);
    m_ListId = ReadOptionalNumber(*stream);
    return stream->HadShortRead() ? 0 : 1;
}

i16 ResultsControl::Prepare() {
    QVCPanelObject* panel = GetPanel();
    for (i32 i = 0; i < 2; ++i) m_Indicators[i] = dynamic_cast<ZibelBut*>(FindInPanel(panel, m_IndicatorIds[i]));
    for (i32 i = 0; i < 4; ++i) m_Options[i] = Partner(dynamic_cast<ZibelBut*>(FindInPanel(panel, m_OptionIds[i])), this);
    m_List = FindList(panel, m_ListId);
    SearchSettings* settings = GetSearchSettings();
    // Without settings the buttons and the list are still linked, but no states are set and the
    // control is registered nowhere.
    if (settings == nullptr) return 1;
    settings->SetResultsControl(this);
    // The option buttons take their states without a repaint: the panel draws them as it shows.
    for (i32 i = 0; i < 4; ++i)
        if (m_Options[i] != nullptr) m_Options[i]->SetPressed(settings->GetOption(i), false);
    ShowRememberedResult(m_List);
    if (m_Indicators[0] != nullptr) m_Indicators[0]->SetPressed(settings->m_HaveResults);
    if (m_Indicators[1] != nullptr) m_Indicators[1]->SetPressed(settings->m_SectionsOff);
    return 1;
}

i32 ResultsControl::OnNotify(i32 code, QVCDisplayObject* sender) {
    // A button that goes away is unlinked here, so the loop below and RefreshResults don't use a
    // dangling pointer.
    if (code == ZibelBut::kGoneCode && sender != nullptr) Unlink(sender);
    if (code != ZibelBut::kClickedCode) return 0;
    SearchSettings* settings = GetSearchSettings();
    QVCMapSearch* search = GetSearchData();
    for (i32 k = 0; k < 4 && settings != nullptr; ++k) {
        if (sender == nullptr || sender != m_Options[k]) continue;
        // Taken before the option is flipped, because the search mode below depends on the old
        // state: an option that was on is stored as 0 and searched with mode 4, one that was off
        // is stored as 1 and searched with mode 2.
        const bool on = settings->GetOption(k) > 0;
        settings->SetOption(k, on ? 0 : 1);
        m_Options[k]->SetPressed(settings->GetOption(k));
        if (search != nullptr) {
            search->SetMode(on ? 4 : 2);
            search->SelectColumn(kOptionColumns[k]);
            search->Run();
        }
        break;
    }
    // Runs for every click notification, also when the sender is none of the four options.
    RefreshResults();
    return 0;
}

// The data manager's Reset has to come first: it renews the extent and the page size from which
// the scroll range is computed.
void ResultsControl::RefreshResults() {
    QVCCollage* collage = m_List != nullptr ? m_List->GetCollage() : nullptr;
    auto* manager = collage != nullptr ? dynamic_cast<ResultsListDataManager*>(collage->GetDataManager()) : nullptr;
    if (manager != nullptr) manager->Reset();
    if (collage != nullptr && m_List->GetScrollBar() != nullptr) {
        const i32 page = collage->GetPageSize();
        const i32 extent = collage->GetArrangement() != nullptr ? collage->GetArrangement()->GetExtent() : 0;
        // With 40 rows and a page of 12 the range is 0 to 28 and the step 10 (10.8 cut off). A
        // page of 1 would give 0, hence the minimum of 1.
        const i32 step = static_cast<i32>(page * 0.9);
        m_List->GetScrollBar()->SetRangeAndPage(0, extent - page, step != 0 ? step : 1);
    }
    if (SearchSettings* settings = GetSearchSettings()) {
        if (m_Indicators[0] != nullptr) m_Indicators[0]->SetPressed(settings->m_HaveResults);
        if (m_Indicators[1] != nullptr) m_Indicators[1]->SetPressed(settings->m_SectionsOff);
    }
    // The list's first button can be used only while there is at least one hit.
    if (m_List != nullptr && !m_List->GetButtons().empty() && m_List->GetButtons().front() != nullptr) {
        QVCCollageButton* first = m_List->GetButtons().front();
        if (manager != nullptr && manager->GetCount() > 0)
            first->Enable(1);
        else
            first->Disable(1);
    }
}

// ---------------------------------------------------------------------------------------------------------
// ResultsMinControl

QVCDisplayObject* ResultsMinControl::Create() { return new (std::nothrow) ResultsMinControl; }

i16 ResultsMinControl::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCDisplayObject::Load(stream, owner, className)) return 0;
    m_ListId = ReadOptionalNumber(*stream);
    return stream->HadShortRead() ? 0 : 1;
}

i16 ResultsMinControl::Prepare() {
    m_List = FindList(GetPanel(), m_ListId);
    ShowRememberedResult(m_List);
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// ResultsPanel

QVCPanelObject* ResultsPanel::Create() { return new (std::nothrow) ResultsPanel; }

// Covers a panel destroyed without Close; after a Close the pointer is already null and nothing
// happens.
ResultsPanel::~ResultsPanel() { StopWatching(); }

void ResultsPanel::StopWatching() {
    if (m_LinkSubscription != nullptr) Unsubscribe(m_LinkSubscription);
    m_LinkSubscription = nullptr;
}

i16 ResultsPanel::Open() {
    const i16 opened = QVCDisplayPanel::Open();
    // The null check keeps a repeated Open from adding a second subscription and losing the first.
    if (m_LinkSubscription == nullptr) m_LinkSubscription = SubscribeToActionFinish(this, ActionNamed("link"), 0, nullptr);
    return opened;
}

i16 ResultsPanel::Close() {
    StopWatching();
    return QVCDisplayPanel::Close();
}

void ResultsPanel::OnPostNotify(QVCSubscription* subscription, void* /*sender*/) {
    if (subscription == nullptr || subscription != m_LinkSubscription || !subscription->IsActionSubscription())
        return;
    // String 704 gives the settings section and 705 identifies the entry; keep starts at 1, the
    // value that leaves the page open.
    QVCString section;
    section.LoadString(704);
    u32 keep = 1;
    GetProgramSettings().ReadIntById(705, &keep, section, 1);
    QVCPage* page = GetPage();
    if (page == nullptr) return;
    if (keep != 0) {
        plat::SetFocus(page->GetWindow());
        if (QVCProduct* app = GetApplication()) app->SetActivePage(page);
        return;
    }
    QVCClosePageAction close(ActionNamed("closepage"));
    const u32 id = static_cast<u32>(page->GetId());
    // Goes through StartResultAction, so an installed starter receives this close as well as the
    // link.
    if (close.SetTarget(&id)) StartResultAction(close);
}

i16 ResultsPanel::OnLButtonDown(const QVCPoint* point) {
    QVCPage* page = GetPage();
    SearchSettings* settings = GetSearchSettings();
    if (page != nullptr && settings != nullptr) {
        // The window's client origin in screen coordinates is what gets remembered, not the
        // pressed point; if the conversion fails the former position stays.
        plat::Point corner{0, 0};
        if (plat::ClientToScreen(page->GetWindow(), &corner)) settings->SetWindowPosition(QVCPoint(corner.x, corner.y));
    }
    return QVCPanelObject::OnLButtonDown(point);
}
