/*
 * Links a search form's two fields, buttons, mode group and hit list to the shared search data and
 * settings. Prepare finds the parts in the panel and restores the saved query; after that the
 * parts report through OnNotify, which moves the hit list, swaps the focus, clears the fields or
 * runs Search. Search writes the mode and queries to the settings, runs the search and refreshes
 * the results. The data manager supplies the hit list's rows, and its item hook puts a chosen row
 * back into the focused field.
 */
#include "title/search_control.h"

#include "components/collage.h"
#include "components/group_collage.h"
#include "components/mapping_data.h"
#include "components/radio_group.h"
#include "engine/drawing_services.h"
#include "engine/product_services.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "platform/window/codes.h"
#include "shell/key_message.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "title/results_control.h"
#include "title/search_settings.h"
#include "title/title_buttons.h"

#include <algorithm>
#include <climits>
#include <new>

namespace {

// Made on first use, so it exists whenever a registration below asks for it during static
// initialization. It is not deleted, so it stays valid while other statics are destroyed at exit.
QVCClassName& ClassHandle() {
    static auto* handle = new QVCClassName;
    return *handle;
}
QVCPanelTypeName& PanelName() {
    static auto* name = new QVCPanelTypeName;
    return *name;
}
QVCDataManager* CreateSearchDataManager() { return new (std::nothrow) SearchDataManager; }

const QVCDisplayClassRegistration g_SearchControl("SearchControl", ToAnyFunction(&SearchControl::Create),
                                                  &ClassHandle());
const QVCPanelTypeRegistration g_SearchPanel("SearchPanel", ToAnyFunction(&SearchPanel::Create), &PanelName());
const QVCDataManagerRegistration g_SearchData("SearchDataManager", ToAnyFunction(&CreateSearchDataManager));

// Calls every pair of keys equal, so this comparator gives no order to search by; JumpHitList asks
// the search data for the row instead.
int NoOrder(const char*, const char*) { return 0; }

// Passes 0 in place of the hovered flag, so hovering does not change how a hit is drawn.
u16 DrawHit(const QVCItemRef& item, const QVCRect& rect, QVCSlate* slate, u16 selected, u16 /*hovered*/) {
    return ResultsRowList::DrawRow(item, rect, slate, selected, 0);
}

// Answers 0 only for an item without an index. A value that is negative as an i32 is accepted but
// leaves the field as it is.
u16 PutHitInField(const QVCItemRef& item, u32 value) {
    if (item.m_Index == -1) return 0;
    if (static_cast<i32>(value) < 0) return 1;
    SearchSettings* settings = GetSearchSettings();
    QVCMapSearch* search = GetSearchData();
    SearchControl* control = settings != nullptr ? settings->GetSearchControl() : nullptr;
    if (control == nullptr || search == nullptr) return 1;
    EditControl* field = control->FocusedField();
    if (field == nullptr) return 1;
    field->SetTextString(search->GetString(item.m_Index));
    // Sent by hand so that the hit list jumps to the new text by the same path as a reported
    // change.
    control->OnNotify(EditControl::kChangedCode, field);
    return 1;
}

} // namespace

// Has no work of its own; the registrations above run as static objects are set up. A call to it
// makes a linker take this object file from a static library, and the registrations come with it.
void RegisterSearchControl() {}

QVCPanelObject* SearchPanel::Create() { return new (std::nothrow) SearchPanel; }

// ---------------------------------------------------------------------------------------------------------
// SearchControl

QVCDisplayObject* SearchControl::Create() { return new (std::nothrow) SearchControl; }

SearchControl::~SearchControl() {
    Unlink(nullptr);
    SearchSettings* settings = GetSearchSettings();
    // Cleared only if the settings still name this control, as another one may have registered
    // itself since.
    if (settings != nullptr && settings->GetSearchControl() == this) settings->SetSearchControl(nullptr);
}

// With null it lets go of every part, as the destructor needs; otherwise only of the part given. A
// field's partner is reset only in the first case, and only when it is still this control, so a
// link to another partner survives.
void SearchControl::Unlink(QVCDisplayObject* part) {
    for (EditControl*& field : m_Fields) {
        if (field == nullptr || (part != nullptr && part != field)) continue;
        if (part == nullptr && field->GetPartner() == this) field->SetPartner(nullptr);
        field = nullptr;
    }
    for (ZibelBut** button : {&m_SearchButton, &m_ClearButton})
        if (part == nullptr || *button == part) Unpartner(*button, this);
}

// The ids are read in the record's order: fields, hit list, mode group, modes, search and clear.
// They become pointers only in Prepare.
i16 SearchControl::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCDisplayObject::Load(stream, owner, className)) return 0;
    for (i32& id : m_FieldIds) id = ReadOptionalNumber(*stream);
    m_HitListId = ReadOptionalNumber(*stream);
    m_ModeGroupId = ReadOptionalNumber(*stream);
    for (i32& id : m_ModeIds) id = ReadOptionalNumber(*stream);
    m_SearchId = ReadOptionalNumber(*stream);
    m_ClearId = ReadOptionalNumber(*stream);
    return stream->HadShortRead() ? 0 : 1;
}

i16 SearchControl::Prepare() {
    QVCPanelObject* panel = GetPanel();
    // A part of another type becomes null through the cast, which is why each later use tests its
    // pointer.
    for (i32 i = 0; i < 2; ++i) m_Fields[i] = dynamic_cast<EditControl*>(FindInPanel(panel, m_FieldIds[i]));
    m_HitList = dynamic_cast<QVCGroupCollage*>(FindInPanel(panel, m_HitListId));
    m_ModeGroup = dynamic_cast<QVCRadioGroup*>(FindInPanel(panel, m_ModeGroupId));
    m_SearchButton = Partner(dynamic_cast<ZibelBut*>(FindInPanel(panel, m_SearchId)), this);
    m_ClearButton = Partner(dynamic_cast<ZibelBut*>(FindInPanel(panel, m_ClearId)), this);
    SearchSettings* settings = GetSearchSettings();
    if (settings == nullptr) return 1;
    settings->SetSearchControl(this);
    // Keeps the saved mode a valid index into m_ModeIds; a stored 7 becomes 2.
    const i32 mode = std::clamp(settings->GetMode(), 0, 2);
    if (m_ModeGroup != nullptr) m_ModeGroup->SelectById(m_ModeIds[mode], 1, 0);
    for (EditControl* field : m_Fields)
        if (field != nullptr) field->SetPartner(this);
    JumpHitList(settings->GetQuery1());
    if (m_Fields[0] != nullptr) {
        m_Fields[0]->SetTextString(settings->GetQuery1());
        m_Fields[0]->SetFocus(1);
    }
    if (m_Fields[1] != nullptr) {
        m_Fields[1]->SetTextString(settings->GetQuery2());
        m_Fields[1]->SetFocus(0);
    }
    return 1;
}

i16 SearchControl::OnClick(const QVCPoint* point, u16 flags) {
    Product().ReleaseMouseCapture();
    return QVCDisplayObject::OnClick(point, flags);
}

// Empty text or no search data selects row 0. The chosen row is scrolled to the top of the list.
void SearchControl::JumpHitList(const QVCString& text) {
    QVCMapSearch* search = GetSearchData();
    const i32 index = text.IsEmpty() || search == nullptr ? 0 : search->LookUpValue(text);
    QVCCollage* collage = m_HitList != nullptr ? m_HitList->GetCollage() : nullptr;
    if (collage == nullptr) return;
    collage->SelectItem(index, &QVCCollage::ScrollSelectionToTop);
    collage->Redraw();
}

// Falls back to the second field even when neither has the focus, and that field may be null.
EditControl* SearchControl::FocusedField() const {
    return m_Fields[0] != nullptr && m_Fields[0]->HasFocus() ? m_Fields[0] : m_Fields[1];
}

// The first field's state is read before either changes and decides both. When neither has the
// focus, the first field gets it.
void SearchControl::SwapFocus() {
    const u16 first = m_Fields[0] != nullptr ? m_Fields[0]->HasFocus() : 0;
    if (m_Fields[0] != nullptr) m_Fields[0]->SetFocus(first ? 0 : 1);
    if (m_Fields[1] != nullptr) m_Fields[1]->SetFocus(first ? 1 : 0);
}

i16 SearchControl::OnKey(const QVCKeyMessage* key) {
    // Only the key going down counts, or releasing Tab would swap the focus straight back.
    if (key == nullptr || key->m_Message != plat::WM_KEYDOWN || key->m_KeyCode != kTabKey) return 1;
    SwapFocus();
    if (EditControl* field = FocusedField()) JumpHitList(field->GetTextString());
    return 1;
}

i32 SearchControl::OnNotify(i32 code, QVCDisplayObject* sender) {
    auto* field = dynamic_cast<EditControl*>(sender);
    switch (code) {
    case EditControl::kGoneCode:
        // A field going has left this control already.
        for (EditControl*& f : m_Fields)
            if (f != nullptr && f->GetPartner() != this) f = nullptr;
        return 0;
    case ZibelBut::kGoneCode:
        if (sender != nullptr) Unlink(sender);
        return 0;
    case EditControl::kPressedCode:
        // Swaps rather than giving the focus to the sender, so it relies on the pressed field
        // being the one without it.
        SwapFocus();
        if (field != nullptr) JumpHitList(field->GetTextString());
        return 0;
    case EditControl::kChangedCode:
        if (field != nullptr) JumpHitList(field->GetTextString());
        return 0;
    case ZibelBut::kClickedCode:
        if (sender != nullptr && sender == m_SearchButton) return Search();
        if (sender != nullptr && sender == m_ClearButton) {
            for (EditControl* f : m_Fields)
                if (f != nullptr) f->SetText(nullptr);
            if (m_Fields[0] != nullptr) m_Fields[0]->SetFocus(1);
            if (m_Fields[1] != nullptr) m_Fields[1]->SetFocus(0);
        }
        return 0;
    default: return 0;
    }
}

// Answers -1 when the search cannot start, before any setting is changed. The results control is
// refreshed last, once the queries, the mode and m_HaveResults are up to date.
i32 SearchControl::Search() {
    QVCMapSearch* search = GetSearchData();
    SearchSettings* settings = GetSearchSettings();
    if (search == nullptr || settings == nullptr || !search->Start(nullptr)) return -1;
    i32 selected = -1;
    if (m_ModeGroup == nullptr || !m_ModeGroup->GetSelectedId(&selected)) selected = -1;
    i32 mode = 0;
    // The test against -1 keeps a mode id that is itself -1 from matching a missing selection.
    // With no match the mode stays 0.
    if (selected != -1 && selected == m_ModeIds[1])
        mode = 1;
    else if (selected != -1 && selected == m_ModeIds[2])
        mode = 2;
    settings->SetMode(mode);
    // The settings count modes from 0 and the search data from 1, so the third choice is stored as
    // 2 and passed as 3.
    search->SetSourceMode(mode + 1);
    const QVCString text1 = m_Fields[0] != nullptr ? m_Fields[0]->GetTextString() : QVCString();
    const QVCString text2 = m_Fields[1] != nullptr ? m_Fields[1]->GetTextString() : QVCString();
    // Text in the second field alone moves up: an empty first field and "cat" in the second give
    // "cat" as query one and an empty query two. Query one is therefore empty only when both
    // fields are.
    settings->SetQuery1(text1.IsEmpty() ? text2 : text1);
    settings->SetQuery2(text1.IsEmpty() ? QVCString() : text2);
    if (settings->GetQuery1().IsEmpty()) {
        search->SelectColumn(8);
        search->Run();
        settings->m_HaveResults = 0;
    } else {
        search->Search(settings->GetQuery1(), settings->GetQuery2());
        settings->m_HaveResults = 1;
    }
    if (ResultsControl* results = settings->GetResultsControl()) results->RefreshResults();
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// SearchDataManager

SearchDataManager::SearchDataManager() {
    SetComparator(QVCKeyComparator(NoOrder));
    SetItemHooks(DrawHit, PutHitInField, nullptr, nullptr, nullptr);
    QVCMapSearch* search = GetSearchData();
    // The total is taken once here, and Attach hands this stored number to SetCount.
    m_Total = search != nullptr ? search->GetTotalCount() : 0;
}

u16 SearchDataManager::Load(QVCStream* stream) {
    ReadString(*stream, m_SheetName);
    return stream->HadShortRead() ? 0 : 1;
}

// The row count is set even when the early return skips the measuring. Otherwise the text of row 0
// is laid out just to learn a line's height, which then serves for every row.
u16 SearchDataManager::Attach(QVCCollage* collage) {
    SetCount(m_Total);
    m_Collage = collage;
    QVCMapSearch* search = GetSearchData();
    QVCArrangementManager* arrangement = collage != nullptr ? collage->GetArrangement() : nullptr;
    if (search == nullptr || arrangement == nullptr) return 1;
    const QVCString sample = search->GetString(0);
    QVCText text(sample.GetBuffer(), QVCText::kPlain, 0, INT32_MAX / 2, 1, 16);
    const QVCTextLine* line = text.m_First != nullptr ? text.m_First->m_FirstLine : nullptr;
    const QVCRect r = line != nullptr ? line->GetRect() : QVCRect();
    // A line from 0 to 15 gives 16. Without a line the default rectangle is measured instead.
    arrangement->SetUnitSize(r.bottom - r.top + 1);
    return 1;
}

// Puts the row's text, as GetString gives it, inside one QSRCHHEAD element.
QVCString SearchDataManager::RowSgml(QVCMapSearch& search, i32 index) {
    return QVCString("<QSRCHHEAD>") + search.GetString(index) + QVCString("</QSRCHHEAD>");
}
