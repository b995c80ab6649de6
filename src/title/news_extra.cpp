/*
 * Cycles a few short texts in one area of a panel, each paired with a button whose disabled state
 * marks it as the text on show. Load reads sources, page ids and button ids; Prepare must then
 * find the buttons and lay out the texts before Open starts the timer. The timer and the mouse
 * handlers both move m_Current, and each move enables the old button and disables the new one. A
 * mouse press stops the timer. It starts again at the release of a pressed button, or through
 * OnPostNotify once the page opened from a text has closed.
 */
#include "title/news_extra.h"

#include "engine/button.h"
#include "engine/change_page_action.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "foundation/error_report.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"
#include "text/paragraph.h"
#include "text/sgml_builder.h"
#include "text/style_sheet.h"
#include "text/text.h"
#include "title/link_action.h"
#include "title/style_sheet_list.h"
#include "title/title_product.h"

#include <algorithm>
#include <new>

namespace {

constexpr const char* kSource = "Title\\NewsExtra";

const QVCDisplayClassRegistration g_NewsExtra("NewsExtra", ToAnyFunction(&NewsExtra::Create), &NewsExtra::ClassName());

// A text is SGML, laid out with the sheet in one column of the text area's size.
u16 ReadAsSgml(QVCText& text, const QVCString& source, const StyleSheetEntry* sheet, i32 width, i32 height) {
    // The sheet is shared state that style commands use while the builder parses, so it must be
    // set before Parse. It is put back to null whether or not the columns were made, so that it
    // does not reach texts built later by other code.
    SetStyleSheetForStyleCommand(sheet ? const_cast<QVCStyleSheet*>(&sheet->m_Sheet) : nullptr);
    const u16 made = text.SetTextInColumns("", QVCText::kMarkup, width, height, 1, 16);
    if (made) {
        QVCSgmlBuilder builder(&text);
        builder.Parse(source.GetBuffer());
    }
    SetStyleSheetForStyleCommand(nullptr);
    return made;
}

// Returns a reference so that SetNewsTextReader can replace the reader in place. The local static
// is set at the first call, whatever the order in which other statics are built.
NewsTextReader& Reader() {
    static NewsTextReader reader = &ReadAsSgml;
    return reader;
}

bool Empty(const QVCRect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

// The new reader applies from the next LayoutTexts on; texts already laid out stay as they are.
// Passing the answer back in restores the earlier reader.
NewsTextReader SetNewsTextReader(NewsTextReader reader) {
    const NewsTextReader before = Reader();
    Reader() = reader ? reader : &ReadAsSgml;
    return before;
}

// Empty because the constructor of g_NewsExtra does the registering. When this code sits in a
// static library, a call from outside gives the linker a reason to keep it, and g_NewsExtra with
// it.
void RegisterNewsExtra() {}

QVCDisplayObject* NewsExtra::Create() { return new (std::nothrow) NewsExtra; }

QVCClassName& NewsExtra::ClassName() {
    static auto* name = new QVCClassName;
    return *name;
}

NewsExtra::NewsExtra() = default;

// The timer and the subscription both name this object as their receiver, so both end here. The
// texts are owned and deleted; the buttons belong to the panel and are left alone.
NewsExtra::~NewsExtra() {
    StopCycling();
    for (QVCText*& text : m_Texts) {
        delete text;
        text = nullptr;
    }
    if (m_CloseSubscription != nullptr) Unsubscribe(m_CloseSubscription);
}

i16 NewsExtra::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCDisplayObject::Load(stream, owner, className)) return 0;
    QVCStream& s = *stream;
    u16 count = 0;
    ReadU16BE(s, count);
    ReadRect(s, m_TextArea);
    m_TextArea = ClampEdges(m_TextArea);
    // Texts beyond the eighth are read past and dropped.
    m_Count = std::min<i32>(count, kMaxTexts);
    for (i32 i = 0; i < count; ++i) {
        if (s.AtEnd()) return 0; // the count promises more texts than the record holds
        TagTextRef dropped;
        TagTextRef& source = i < kMaxTexts ? m_Sources[i] : dropped;
        u32 page = 0;
        i32 button = 0;
        source.Read(s, this);
        ReadU32BE(s, page);
        ReadI16(s, button);
        if (i >= kMaxTexts) continue;
        m_PageIds[i] = page;
        m_ButtonIds[i] = button;
    }
    return 1;
}

i16 NewsExtra::Prepare() {
    QVCPanelObject* panel = GetPanel();
    for (i32 i = 0; i < m_Count; ++i) {
        const u32 number = static_cast<u32>(m_ButtonIds[i]);
        // A number that finds nothing, or an object that is not a button, fails the whole
        // preparation. The loop below can therefore use each of the m_Count entries without
        // testing it.
        m_Buttons[i] = panel ? dynamic_cast<QVCButton*>(panel->FindObjectByWindow(&number)) : nullptr;
        if (m_Buttons[i] == nullptr) {
            ReportError(FormatById1(1068, QVCErrorArg("Missing button object")), 0x170, kSource, __LINE__, __DATE__,
                        __TIME__);
            return 0;
        }
    }
    i32 z = -3000;
    for (i32 i = 0; i < m_Count; ++i) {
        // m_Rect grows to enclose the buttons, because OnTimer and OnClick repaint texts and
        // buttons together through it. For example (0,0,100,50) joined with (90,40,130,60) gives
        // (0,0,130,60). An empty m_Rect is replaced, as its zero corner would otherwise stretch
        // the union.
        const QVCRect r = m_Buttons[i]->GetRect();
        if (Empty(m_Rect))
            m_Rect = r;
        else
            m_Rect.Set(std::min(m_Rect.left, r.left), std::min(m_Rect.top, r.top), std::max(m_Rect.right, r.right),
                       std::max(m_Rect.bottom, r.bottom));
        z = std::max(z, m_Buttons[i]->GetZOrder());
    }
    // The object goes one above its highest button: buttons at 4, 7 and 5 put it at 8. The
    // property is set only when the value differs.
    if (GetZOrder() != z + 1) SetIntProperty(kPropZOrder, z + 1);
    if (m_Count > 0) m_Buttons[0]->Disable(0);
    return static_cast<i16>(LayoutTexts());
}

// Each old text is deleted first, so the layout can be run again. A text that finds no memory
// stays null and Draw passes over it; the others are still laid out, and the answer is 1 even
// then.
u16 NewsExtra::LayoutTexts() {
    const TitleProduct* title = GetTitleProduct();
    const StyleSheetList* sheets = title ? title->GetStyleSheets() : nullptr;
    const StyleSheetEntry* sheet = sheets ? sheets->Find(QVCString("NEWSSCRN")) : nullptr;
    const i32 width = m_TextArea.Width(), height = m_TextArea.Height();
    for (i32 i = 0; i < m_Count; ++i) {
        delete m_Texts[i];
        m_Texts[i] = new (std::nothrow) QVCText;
        if (m_Texts[i] == nullptr) {
            ReportErrorId(1063, 0x170, kSource, __LINE__, __DATE__, __TIME__);
            continue;
        }
        Reader()(*m_Texts[i], m_Sources[i].m_Text, sheet, width, height);
    }
    return 1;
}

i16 NewsExtra::Draw(QVCSlate* slate, const QVCRect* /*area*/) {
    if (QVCText* text = m_Current < m_Count ? m_Texts[m_Current] : nullptr)
        text->Draw(slate, m_TextArea.left, m_TextArea.top);
    return 1;
}

i16 NewsExtra::Open() {
    StartCycling();
    return 1;
}

// Calling this while the timer runs does nothing, so there is at most one timer. StartTimer gets
// the address of m_Timer, which StopCycling later hands back. If the timer does not start,
// m_Cycling stays 0 and a later call tries again.
void NewsExtra::StartCycling() {
    QVCProduct* app = GetApplication();
    if (m_Count < 1 || m_Cycling || app == nullptr) return;
    if (app->StartTimer(this, &m_Timer, m_Period)) m_Cycling = 1;
}

void NewsExtra::StopCycling() {
    if (!m_Cycling) return;
    if (QVCProduct* app = GetApplication()) app->StopTimer(this, m_Timer);
    m_Cycling = 0;
}

void NewsExtra::EnableButton(i32 index, u16 repaint) {
    if (index >= 0 && index < m_Count && m_Buttons[index]) m_Buttons[index]->Enable(repaint);
}

void NewsExtra::DisableButton(i32 index, u16 repaint) {
    if (index >= 0 && index < m_Count && m_Buttons[index]) m_Buttons[index]->Disable(repaint);
}

bool NewsExtra::OnButton(i32 index, const QVCPoint& point) const {
    return index >= 0 && index < m_Count && m_Buttons[index] && m_Buttons[index]->GetRect().Contains(point);
}

// The test for m_Count also keeps the modulo from dividing by zero. With three texts m_Current
// runs 0, 1, 2, 0. The buttons change without repainting, since the repaint of m_Rect covers them;
// with the main window minimised the text still advances and only that repaint is left out.
i16 NewsExtra::OnTimer(const QVCTimerMessage* /*message*/) {
    QVCPanelObject* panel = GetPanel();
    if (m_Count < 1 || (panel != nullptr && panel->IsDrawingStopped())) return 1;
    EnableButton(m_Current, 0);
    m_Current = (m_Current + 1) % m_Count;
    DisableButton(m_Current, 0);
    QVCProduct* app = GetApplication();
    const plat::WindowHandle main = app ? app->GetMainWindow() : plat::kNoWindow;
    const bool minimised =
        main != plat::kNoWindow && (static_cast<u32>(plat::GetWindowLong(main, plat::GWL_STYLE)) & plat::WS_MINIMIZE);
    if (!minimised) RepaintInPanel(m_Rect);
    return 1;
}

i16 NewsExtra::OnMouseDown(const QVCPoint* point) {
    StopCycling();
    if (QVCPanelObject* panel = GetPanel()) panel->SetCaptureObject(this);
    // A press still recorded here never got its release, so it is finished through the button's
    // own OnClick before a new one is looked for.
    if (m_Pressed != -1) {
        if (m_Buttons[m_Pressed]) m_Buttons[m_Pressed]->OnClick(point, 0);
        m_Pressed = -1;
    }
    if (point == nullptr) return 1;
    for (i32 i = 0; i < m_Count && m_Pressed == -1; ++i)
        if (OnButton(i, *point)) m_Pressed = i;
    // The pressed button shows as selected at once, but m_Current moves only in OnClick. With text
    // 0 shown and button 2 pressed, button 0 is enabled and 2 disabled while text 0 stays current,
    // so a release elsewhere can undo it.
    if (m_Pressed != -1 && m_Pressed != m_Current) {
        EnableButton(m_Current, 1);
        DisableButton(m_Pressed, 1);
    }
    return 1;
}

i16 NewsExtra::OnMouseMove(const QVCPoint* point) {
    if (point != nullptr) {
        if (m_Pressed == -1) {
            if (OnButton(m_Current, *point)) m_Buttons[m_Current]->OnMouseMove(point);
        } else if (m_Pressed != m_Current) {
            // Off the pressed button the current one shows as selected again.
            const bool inside = OnButton(m_Pressed, *point);
            if (inside) {
                DisableButton(m_Pressed, 1);
                EnableButton(m_Current, 1);
            } else {
                EnableButton(m_Pressed, 1);
                DisableButton(m_Current, 1);
            }
        }
    }
    return QVCDisplayObject::OnMouseMove(point);
}

i16 NewsExtra::OnClick(const QVCPoint* point, u16 flags) {
    QVCDisplayObject::OnClick(point, flags);
    if (QVCPanelObject* panel = GetPanel()) panel->ClearCaptureObject();
    // No button was pressed, so this is a click on the text. OpenPage runs before
    // m_CloseSubscription is tested: the page opens even while an earlier subscription waits, and
    // the test only prevents a second one. The timer stays stopped until OnPostNotify.
    if (m_Pressed == -1) {
        if (point != nullptr && m_Rect.Contains(*point) && m_Count > 0 && OpenPage(m_PageIds[m_Current]) &&
            m_CloseSubscription == nullptr)
            m_CloseSubscription = SubscribeToEvent(this, OnCloseEvent(), 0, nullptr);
        return 1;
    }
    if (point != nullptr && OnButton(m_Pressed, *point)) {
        EnableButton(m_Current, 0);
        m_Current = m_Pressed;
        DisableButton(m_Current, 1);
        RepaintInPanel(m_Rect);
    } else {
        // The order matters when the pressed button is the current one: enabled first and disabled
        // last, it ends up disabled, as the button of the text on show must be.
        EnableButton(m_Pressed, 1);
        DisableButton(m_Current, 1);
    }
    StartCycling();
    m_Pressed = -1;
    return 1;
}

u16 NewsExtra::OpenPage(u32 page) {
    QVCOpenPageAction open(ActionNamed("openpage"));
    return open.SetTarget2(&page, -1, 0, nullptr) && open.Start() ? 1 : 0;
}

// A close counts only when the current page is the one that holds this panel. Otherwise the
// subscription is kept, and the next close is tested again.
void NewsExtra::OnPostNotify(QVCSubscription* subscription, void* /*sender*/) {
    if (subscription == nullptr || subscription != m_CloseSubscription) return;
    QVCProduct* app = GetApplication();
    QVCPage* current = app ? app->GetCurrentPage() : nullptr;
    QVCPanelObject* panel = GetPanel();
    QVCPage* own = panel ? panel->GetPage() : nullptr;
    if (current == nullptr || own == nullptr || current->GetId() != own->GetId()) return;
    Unsubscribe(m_CloseSubscription);
    m_CloseSubscription = nullptr;
    StartCycling();
}
