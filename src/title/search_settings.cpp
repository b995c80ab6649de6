/*
 * Holds the user's search choices and runs the controls that change them: a set of section buttons
 * and a one-line query field. Loading a section control only reads window numbers; preparing it
 * finds the panel's buttons by those numbers and makes the control their partner, and from then on
 * clicks arrive as notifications. A click merely flips a button, and the apply button carries the
 * differences into the settings and the search data. The query field turns mouse and key input
 * into text events for the editor it creates when prepared, and reports to a partner of its own.
 * Both reach the settings and the search data through a shared context that can stand in front of
 * the title's own.
 */
#include "title/search_settings.h"

#include "components/mapping_data.h"
#include "engine/hotspot.h"
#include "engine/page.h"
#include "engine/product_services.h"
#include "engine/resource.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"
#include "shell/key_message.h"
#include "text/char_string.h"
#include "text/text_editor.h"
#include "title/results_control.h"
#include "title/title_buttons.h"
#include "title/title_product.h"

#include <new>
#include <string>

namespace {

// Created on first use, so the registration objects below can take a handle during static
// initialisation whatever order things are built in, and not deleted, so the handles stay valid
// during shutdown. The index must stay below 2 and differ for each class.
QVCClassName& ClassHandle(int which) {
    static auto* handles = new QVCClassName[2];
    return handles[which];
}
QVCPanelTypeName& DatesPanelName() {
    static auto* name = new QVCPanelTypeName;
    return *name;
}

const QVCDisplayClassRegistration g_DatesControls("DatesControls", ToAnyFunction(&DatesControls::Create),
                                                  &ClassHandle(0));
const QVCDisplayClassRegistration g_EditControl("EditControl", ToAnyFunction(&EditControl::Create), &ClassHandle(1));
const QVCPanelTypeRegistration g_DatesPanel("DatesPanel", ToAnyFunction(&DatesPanel::Create), &DatesPanelName());

// Null settings mean that no context is set and the title's settings and data apply.
struct SearchContext {
    SearchSettings* m_Settings = nullptr;
    QVCMapSearch* m_Search = nullptr;
};
SearchContext& Context() {
    static auto* context = new SearchContext;
    return *context;
}

const QVCString& ArrowName() {
    static const auto* arrow = new QVCString("Arrow");
    return *arrow;
}

// The slate of an object for the length of a call.
class ObjectSlate {
public:
    // The object must outlive this holder, because the slate is handed back to it. CreateSlate may
    // answer null, in which case nothing is released. Copying is barred because two holders would
    // release the same slate twice.
    explicit ObjectSlate(QVCDisplayObject* object) : m_Object(object), m_Slate(object->CreateSlate()) {}
    ~ObjectSlate() {
        if (m_Slate != nullptr) m_Object->ReleaseSlate(m_Slate);
    }
    ObjectSlate(const ObjectSlate&) = delete;
    ObjectSlate& operator=(const ObjectSlate&) = delete;
    QVCSlate* Get() const { return m_Slate; }

private:
    QVCDisplayObject* m_Object;
    QVCSlate* m_Slate;
};

// The high bit of the key state marks a key that is down and makes the value negative; the low
// toggle bit does not count.
bool KeyHeld(u32 vk) {
    return plat::GetKeyState(vk) < 0;
}

} // namespace

// Empty because the registration objects above do the work as they are constructed. When linking
// from a static library, a reference to this function brings in the object file that holds them.
void RegisterSearchSettings() {}

// ---------------------------------------------------------------------------------------------------------
// SearchSettings

SearchSettings::SearchSettings() {
    SetAllSwitches(1);
    // Centres an area of 320 by 420 on the primary screen: 1024 by 768 gives (352, 174).
    m_WindowPosition.x = (plat::GetSystemMetrics(plat::SM_CXSCREEN) - 320) / 2;
    m_WindowPosition.y = (plat::GetSystemMetrics(plat::SM_CYSCREEN) - 420) / 2;
}

void SearchSettings::SetAllSwitches(u16 value) {
    for (u16& option : m_Options) option = value;
    for (u16& section : m_Sections) section = value;
}

void SearchSettings::ResetQuery(QVCMapQuery* search) {
    if (search == nullptr) return;
    search->Start(nullptr);
    for (i32 column : {9, 10, 11, 8}) search->SelectColumn(column);
    search->Run();
}

SearchSettings* GetSearchSettings() {
    if (Context().m_Settings != nullptr) return Context().m_Settings;
    TitleProduct* title = GetTitleProduct();
    return title != nullptr ? &title->GetSearchSettings() : nullptr;
}

QVCMapSearch* GetSearchData() {
    // The settings decide here too, not the search pointer: a context set with settings but no
    // search data answers null instead of falling back to the title's data. Callers must be ready
    // for null.
    if (Context().m_Settings != nullptr) return Context().m_Search;
    TitleProduct* title = GetTitleProduct();
    return title != nullptr ? title->GetSearch() : nullptr;
}

void SetSearchContext(SearchSettings* settings, QVCMapSearch* search) {
    Context().m_Settings = settings;
    // Search data given without settings is dropped, so the context cannot be half set.
    Context().m_Search = settings != nullptr ? search : nullptr;
}

// When the flag is 0 nothing more is read, so the next field follows the flag directly. A stored
// -1 cannot be told from an absent number. Short reads are not reported here; the loaders ask the
// stream once at their end.
i32 ReadOptionalNumber(QVCStream& stream) {
    u16 present = 0;
    ReadU16BE(stream, present);
    if (present == 0) return -1;
    i32 number = -1;
    ReadI16(stream, number);
    return number;
}

QVCDisplayObject* FindInPanel(QVCPanelObject* panel, i32 number) {
    if (panel == nullptr || number == -1) return nullptr;
    const u32 window = static_cast<u32>(number);
    return panel->FindObjectByWindow(&window);
}

// Answers the button it was given, null included, so that a lookup and the link fit in one
// expression. An earlier partner is overwritten.
ZibelBut* Partner(ZibelBut* button, QVCDisplayObject* control) {
    if (button != nullptr) button->m_Partner = control;
    return button;
}

// The link is cut only while it still points to this control, so a button that another control has
// since claimed keeps its new partner. The caller's pointer is cleared either way.
void Unpartner(ZibelBut*& button, QVCDisplayObject* control) {
    if (button != nullptr && button->m_Partner == control) button->m_Partner = nullptr;
    button = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// DatesControls

const i32 DatesControls::kSectionColumns[kSections] = {22, 13, 14, 15, 16, 17, 18, 19, 20, 21, 25, 23, 12, 24};

QVCDisplayObject* DatesControls::Create() { return new (std::nothrow) DatesControls; }

// The buttons belong to the panel and may outlive the control; without this they would go on
// notifying a destroyed partner.
DatesControls::~DatesControls() { Unlink(nullptr); }

void DatesControls::Unlink(QVCDisplayObject* button) {
    for (ZibelBut*& b : m_Buttons)
        if (button == nullptr || b == button) Unpartner(b, this);
    if (button == nullptr || m_Apply == button) Unpartner(m_Apply, this);
}

i16 DatesControls::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCDisplayObject::Load(stream, owner, className)) return 0;
    // The reading order is the record's layout: the base part, fourteen section numbers, then the
    // apply button.
    for (i32& id : m_ButtonIds) id = ReadOptionalNumber(*stream);
    m_ApplyId = ReadOptionalNumber(*stream);
    return stream->HadShortRead() ? 0 : 1;
}

i16 DatesControls::Prepare() {
    QVCPanelObject* panel = GetPanel();
    SearchSettings* settings = GetSearchSettings();
    for (i32 i = 0; i < kSections; ++i) {
        // An absent number, an unknown one and an object of another class all end as null, and
        // that section is then simply left without a button.
        m_Buttons[i] = Partner(dynamic_cast<ZibelBut*>(FindInPanel(panel, m_ButtonIds[i])), this);
        if (m_Buttons[i] == nullptr) continue;
        // The buttons start out showing the stored switches, or pressed when there are no
        // settings.
        m_Buttons[i]->SetPressed(settings != nullptr ? settings->SectionSwitchGet(i) : 1);
    }
    m_Apply = Partner(dynamic_cast<ZibelBut*>(FindInPanel(panel, m_ApplyId)), this);
    return 1;
}

i16 DatesControls::OnClick(const QVCPoint* point, u16 flags) {
    Product().ReleaseMouseCapture();
    return QVCDisplayObject::OnClick(point, flags);
}

i32 DatesControls::OnNotify(i32 code, QVCDisplayObject* sender) {
    if (code == ZibelBut::kGoneCode && sender != nullptr) Unlink(sender);
    if (code != ZibelBut::kClickedCode || sender == nullptr) return 0;
    if (sender == m_Apply) {
        Apply();
        return 0;
    }
    // Only the button's look changes here. The settings and the search data stay as they are until
    // Apply compares them with the buttons.
    if (auto* button = dynamic_cast<ZibelBut*>(sender)) button->SetPressed(button->IsPressed() == 0 ? 1 : 0);
    return 0;
}

// Brings the settings and the search data in line with the buttons, touching the query only for
// sections whose state differs from the stored switch.
void DatesControls::Apply() {
    SearchSettings* settings = GetSearchSettings();
    QVCMapSearch* search = GetSearchData();
    if (settings == nullptr) return;
    QVCPanelObject* panel = GetPanel();
    bool anyOff = false;
    for (i32 i = 0; i < kSections; ++i) {
        auto* button = dynamic_cast<ZibelBut*>(FindInPanel(panel, m_ButtonIds[i]));
        if (button == nullptr) continue;
        const u16 pressed = button->IsPressed() ? 1 : 0;
        // Noted before the unchanged sections are skipped, so a section that was already off still
        // counts. Sections without a button do not.
        if (pressed == 0) anyOff = true;
        if (settings->SectionSwitchGet(i) == pressed) continue;
        settings->SectionSwitchSet(i, pressed);
        if (search != nullptr) {
            // The mode is set before the column it is meant for. Releasing button 0 gives mode 4
            // and column 22; pressing button 1 again gives mode 2 and column 13.
            search->SetMode(pressed == 1 ? 2 : 4);
            search->SelectColumn(kSectionColumns[i]);
        }
    }
    // One run after the loop covers all the changed columns, and it happens even when none
    // changed.
    if (search != nullptr) search->Run();
    if (ResultsControl* results = settings->GetResultsControl()) {
        // Stored ahead of the refresh, so the flag is current while the results are rebuilt.
        // Without a results control it keeps its earlier value.
        settings->m_SectionsOff = anyOff ? 1 : 0;
        results->RefreshResults();
    }
}

QVCPanelObject* DatesPanel::Create() { return new (std::nothrow) DatesPanel; }

// ---------------------------------------------------------------------------------------------------------
// EditControl

QVCDisplayObject* EditControl::Create() { return new (std::nothrow) EditControl; }

EditControl::EditControl() { m_CursorName = "Arrow"; }

EditControl::~EditControl() {
    // The partner is told after the field has left it, so that it can tell which field went.
    QVCDisplayObject* partner = SetPartner(nullptr);
    if (partner != nullptr) partner->OnNotify(kGoneCode, nullptr);
}

i16 EditControl::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCDisplayObject::Load(stream, owner, className)) return 0;
    ReadU16BE(*stream, m_StartDisabled);
    return stream->HadShortRead() ? 0 : 1;
}

i16 EditControl::Prepare() {
    if (m_StartDisabled == 1) SetState(kStateDisabled);
    // The editor is made once, so preparing the field again keeps its text. The origin is taken
    // from the rectangle at this moment and does not follow later moves. If the allocation fails
    // the editor stays null, which the other methods check for.
    if (m_Editor == nullptr) {
        m_OriginX = m_Rect.left;
        m_OriginY = m_Rect.top;
        m_Editor.reset(new (std::nothrow) QVCLineEditor(m_Rect.right - m_Rect.left, m_Rect.bottom - m_Rect.top,
                                                        kMaxChars));
        if (m_Editor != nullptr) {
            ObjectSlate slate(this);
            m_Editor->GetField().ShowCaret(slate.Get(), m_OriginX, m_OriginY, 0);
        }
    }
    return 1;
}

i16 EditControl::Draw(QVCSlate* slate, const QVCRect* area) {
    if (IsVisible() && !TestState(kStateDisabled) && m_Editor != nullptr)
        m_Editor->GetField().Draw(slate, m_OriginX, m_OriginY, area);
    return 1;
}

// Answers the previous partner so that the destructor can detach first and still notify it.
QVCDisplayObject* EditControl::SetPartner(QVCDisplayObject* partner) {
    QVCDisplayObject* before = m_Partner;
    m_Partner = partner;
    return before;
}

void EditControl::Tell(i32 code) {
    if (m_Partner != nullptr) m_Partner->OnNotify(code, this);
}

// Records the focus and shows or hides the caret. It neither moves the window focus nor takes the
// focus from another field, and it tells the partner nothing. The flag is stored even when there
// is no editor yet.
void EditControl::SetFocus(u16 on) {
    m_Focus = on ? 1 : 0;
    if (m_Editor == nullptr) return;
    ObjectSlate slate(this);
    m_Editor->GetField().ShowCaret(slate.Get(), m_OriginX, m_OriginY, m_Focus);
}

// Does not report a change, so a partner may set the text while handling a notification without
// being called again. The text a\b is handed to the editor as a\\b.
i16 EditControl::SetText(const char* text) {
    if (m_Editor == nullptr) return 1;
    // The editor reads markup: a backslash stands for itself when doubled.
    std::string markup;
    for (const char* p = text != nullptr ? text : ""; *p; ++p) {
        if (*p == '\\') markup += '\\';
        markup += *p;
    }
    m_Editor->SetText(markup.c_str());
    ObjectSlate slate(this);
    m_Editor->Update(slate.Get(), m_OriginX, m_OriginY);
    // The caret is shown again after the new text is drawn, and only if the field has the focus.
    if (m_Focus) m_Editor->GetField().ShowCaret(slate.Get(), m_OriginX, m_OriginY, 1);
    return 1;
}

i32 EditControl::GetText(QVCString& out) const {
    out = QVCString();
    if (m_Editor == nullptr) return 0;
    QVCCharString plain;
    m_Editor->GetField().Write(plain, QVCText::kPlain, 0);
    out = QVCString(plain.m_Text != nullptr ? plain.m_Text : "");
    return static_cast<i32>(plain.m_Length);
}

QVCString EditControl::GetTextString() const {
    QVCString text;
    GetText(text);
    return text;
}

// Turns panel coordinates into the editor's own: with the origin at (100, 40), the point (130, 52)
// becomes (30, 12).
void EditControl::SendMouse(u32 slot, const QVCPoint& point, QVCTextEvent& e) {
    e.m_X = point.x - m_OriginX;
    e.m_Y = point.y - m_OriginY;
    Send(slot, e);
}

// The slate lives only until this call returns, so the event's slate pointer must not be used
// afterwards. The editor's result is dropped.
void EditControl::Send(u32 slot, QVCTextEvent& e) {
    if (m_Editor == nullptr) return;
    ObjectSlate slate(this);
    e.m_Slate = slate.Get();
    e.m_OriginX = m_OriginX;
    e.m_OriginY = m_OriginY;
    QVCTextEventResult r;
    m_Editor->Dispatch(slot, r, e);
}

i16 EditControl::OnMouseDown(const QVCPoint* point) {
    if (!IsVisible() || TestState(kStateDisabled) || point == nullptr) return 1;
    if (TestStyle(kStyleResetResources)) ServiceResources(0);
    // Told before the press reaches the editor, so that a partner can move the focus here first. A
    // field that already has the focus stays silent.
    if (!m_Focus) Tell(kPressedCode);
    // The keys come to the field through its page's window: an edit box of another page that cleared the
    // focus when it went left no window holding it.
    if (QVCPage* page = GetPanel() != nullptr ? GetPanel()->GetPage() : nullptr)
        if (page->GetWindow() != plat::kNoWindow && plat::GetFocus() != page->GetWindow())
            plat::SetFocus(page->GetWindow());
    QVCTextEvent e;
    e.m_Extend = KeyHeld(plat::VK_SHIFT) ? 1 : 0;
    e.m_ByWord = KeyHeld(plat::VK_CONTROL) ? 1 : 0;
    SendMouse(0, *point, e);
    // Phase 1 lasts from the press to a click inside the field, which sets 2. While it lasts,
    // captured moves extend the selection.
    m_MousePhase = 1;
    return 1;
}

i16 EditControl::OnMouseMove(const QVCPoint* point) {
    const bool disabled = TestState(kStateDisabled);
    if (IsVisible() && IsCaptured() && !disabled && point != nullptr) {
        QVCTextEvent e;
        e.m_Extend = m_MousePhase == 1 ? 1 : 0;
        SendMouse(4, *point, e);
    }
    Product().SetCursorByName(disabled ? ArrowName() : m_CursorName);
    return 1;
}

// The selected state is cleared even for a disabled field or a release outside it, but the phase
// change and the click event need an enabled field and a point inside.
i16 EditControl::OnClick(const QVCPoint* point, u16 /*flags*/) {
    if (!IsVisible()) return 1;
    ClearState(kStateSelected);
    if (!TestState(kStateDisabled) && point != nullptr && m_Rect.Contains(*point)) {
        m_MousePhase = 2;
        FireEvent(OnClickEvent(), 0);
    }
    return 1;
}

i16 EditControl::OnKey(const QVCKeyMessage* key) {
    if (!m_Focus || key == nullptr || m_Editor == nullptr) return 1;
    QVCTextEvent e;
    bool changed = false;
    // The two messages must be kept apart because their codes overlap: 37 is a percent sign as a
    // character but the left arrow as a key, and 46 is a full stop or Delete. Backspace is taken
    // from the character message alone, so one press deletes once.
    if (key->m_Message == plat::WM_CHAR) {
        const u16 c = key->m_KeyCode;
        if (c == 8) {
            e.m_Code = QVCTextEditor::kBackspace;
            changed = true;
        } else if (c >= 32 && c <= 126) {
            e.m_Code = QVCTextEditor::kCharacter;
            e.m_Char = c;
            // A space is entered like other characters but does not by itself count as a change to
            // report.
            changed = c != 32;
        }
    } else if (key->m_Message == plat::WM_KEYDOWN) {
        switch (key->m_KeyCode) {
        // Enter goes to the partner and not to the editor.
        case 13: Tell(kEnterCode); return 1;
        case 37: e.m_Code = QVCTextEditor::kLeft; break;
        case 38: e.m_Code = QVCTextEditor::kLineUp; break;
        case 39: e.m_Code = QVCTextEditor::kRight; break;
        case 40: e.m_Code = QVCTextEditor::kLineDown; break;
        case 46:
            e.m_Code = QVCTextEditor::kDelete;
            changed = true;
            break;
        default: return 1;
        }
    } else {
        return 1;
    }
    // The editor works first, so a partner that reads the text on the change notice gets the new
    // one. Backspace and Delete are reported even if there was nothing to remove.
    Send(5, e);
    if (changed) Tell(kChangedCode);
    return 1;
}
