/*
 * Shows the program's own message dialog with up to kMaxButtons buttons, an optional second text
 * and a check box, and offers plain message boxes and two ways to end the program. A caller sets
 * up the buttons and then calls Run, which blocks until the dialog ends. Procedure receives the
 * window messages and finds its dialog through g_Running, so one dialog can run at a time. SetUp
 * lays out the template's controls when the window opens. QVCAlertPresenter drives one shared
 * dialog, cleared before each use.
 */
#include "foundation/alert_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/version_info.h"
#include "platform/dialogs/dialogs.h"
#include "platform/font/font.h"

namespace {

constexpr int kFirstButton = 101;
constexpr int kMessageId = 109;
constexpr int kCheckBoxId = 111;
constexpr int kSecondId = 112;
constexpr size_t kCaptionMax = 79;

plat::WindowHandle (*g_Owner)() = nullptr;
QVCAlertDialog* g_Running = nullptr;

plat::WindowHandle Owner() {
    return g_Owner ? g_Owner() : plat::kNoWindow;
}

QVCString& SharedCaption() {
    // Allocated once and not deleted, so the reference stays valid while static objects are
    // destroyed at exit.
    static QVCString* caption = new QVCString;
    return *caption;
}

QVCString Cut(const QVCString& text) {
    return text.GetLength() > static_cast<int>(kCaptionMax) ? text.Left(static_cast<int>(kCaptionMax)) : text;
}

// A copy with a carriage return before every line feed, owned by the caller.
char* WithCrLf(const QVCString& text) {
    const char* s = text.GetBuffer();
    const size_t n = std::strlen(s);
    // Each line feed costs one extra byte: "a\nb" has 3 characters and 1 feed, so 5 bytes are
    // allocated with the closing zero.
    const size_t feeds = static_cast<size_t>(std::count(s, s + n, '\n'));
    char* out = new (std::nothrow) char[n + feeds + 1];
    if (out == nullptr) return nullptr;
    char* p = out;
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == '\n') *p++ = '\r';
        *p++ = s[i];
    }
    *p = 0;
    return out;
}

// Rows by button count: the first row's count (the rest go to the second).
int FirstRowCount(int n) {
    // Four buttons go 2 and 2, five go 3 and 2, seven go 4 and 3; up to three stay in one row.
    static const int kFirst[9] = {0, 1, 2, 3, 2, 3, 3, 4, 4};
    return kFirst[std::clamp(n, 0, 8)];
}

// Hides the scroll bar of a text that fits its control.
void FitScrollBar(plat::WindowHandle control) {
    const int lines = static_cast<int>(plat::SendMessage(control, plat::EM_GETLINECOUNT, 0, 0));
    // The screen's device context serves just to measure the control's font. The previous font is
    // selected back before the context is released.
    const plat::DcHandle dc = plat::GetDC(plat::kNoWindow);
    const auto font = static_cast<plat::FontHandle>(plat::SendMessage(control, plat::WM_GETFONT, 0, 0));
    const plat::FontHandle old = plat::SelectObject(dc, font);
    plat::TextMetric tm;
    const int lineHeight = plat::GetTextMetrics(dc, &tm) && tm.tmHeight > 0 ? tm.tmHeight : 13;
    if (old != plat::kNoFont) plat::SelectObject(dc, old);
    plat::ReleaseDC(plat::kNoWindow, dc);
    plat::Rect r;
    plat::GetClientRect(control, &r);
    // Six pixels are left out of the height. A control 110 high with lines of 13 shows (110 - 6) /
    // 13 = 8 lines, so the bar appears from the ninth.
    const int visible = std::max(1, (r.Height() - 6) / lineHeight);
    plat::ShowScrollBar(control, plat::SB_VERT, lines > visible);
}

} // namespace

QVCAlertDialog::QVCAlertDialog(u16 templateId, u16 captionId) {
    // The shared caption is filled once, from the product name. If there is none, the first dialog
    // with a caption of its own supplies it below.
    if (SharedCaption().IsEmpty()) SharedCaption() = Cut(GetProductName());
    QVCString caption;
    if (captionId != 0 && caption.LoadString(captionId) && !caption.IsEmpty()) m_Caption = Cut(caption);
    if (SharedCaption().IsEmpty()) SharedCaption() = m_Caption;
    m_TemplateId = templateId;
    LoadTemplate(templateId);
}

bool QVCAlertDialog::LoadTemplate(u16 id) {
    // A loaded template is kept whatever id is asked for later; ReloadTemplate drops it first to
    // force a new load.
    if (m_HaveTemplate) return true;
    m_HaveTemplate = plat::LoadDialogTemplate(plat::GetModuleHandle(), id, &m_Template);
    return m_HaveTemplate;
}

bool QVCAlertDialog::ReloadTemplate() {
    m_HaveTemplate = false;
    m_Template = plat::DialogTemplate{};
    return LoadTemplate(m_TemplateId ? m_TemplateId : 110);
}

void QVCAlertDialog::ClearButtons() {
    for (Button& b : m_Buttons) b = Button{};
    m_ButtonCount = 0;
    m_HasCheckBox = 0;
    m_CheckValue = 0;
    m_CheckLabel = QVCString();
}

bool QVCAlertDialog::AddButton(const char* label, u16 value) {
    if (m_ButtonCount >= kMaxButtons) return false;
    // Run answers with the button's value, so two buttons with the same value could not be told
    // apart.
    for (int i = 0; i < m_ButtonCount; ++i)
        if (m_Buttons[i].m_Value == value) return false;
    m_Buttons[m_ButtonCount].m_Label = label ? label : "";
    m_Buttons[m_ButtonCount].m_Value = value;
    ++m_ButtonCount;
    return true;
}

bool QVCAlertDialog::SetCheckBox(const char* label, u16 value) {
    if (m_HasCheckBox) return false;
    m_HasCheckBox = 1;
    m_CheckLabel = label ? label : "";
    m_CheckValue = value;
    return true;
}

bool QVCAlertDialog::SetDefaultButton(u16 value) {
    // A single button needs no choice. The position is stored from 1, and the answer is true only
    // when it changed, so false can also mean that the button was already the default.
    if (m_ButtonCount < 2) return false;
    for (int i = 0; i < m_ButtonCount; ++i)
        if (m_Buttons[i].m_Value == value) {
            const bool changed = m_DefaultButton != i + 1;
            m_DefaultButton = static_cast<u16>(i + 1);
            return changed;
        }
    return false;
}

void QVCAlertDialog::DeleteFonts() {
    for (std::uintptr_t& f : m_Fonts) {
        if (f) plat::DeleteObject(static_cast<plat::FontHandle>(f));
        f = 0;
    }
}

i16 QVCAlertDialog::Run(const QVCString& message, const QVCString& second) {
    // Procedure relies on g_Running, so a second dialog started from inside the first is refused
    // with -1.
    if (g_Running != nullptr) return -1;
    // SetUp reads these copies while the dialog opens; they are freed once it has closed. A failed
    // copy is null: the message then shows empty and the second text is left out.
    m_Message = WithCrLf(message);
    m_Second = second.IsEmpty() ? nullptr : WithCrLf(second);
    plat::LParam result = -1;
    if (m_ButtonCount == 0) {
        QVCString text;
        if (!text.LoadString(8114)) text = "Text dialog has no buttons";
        ShowMessageBox(text.GetBuffer(), nullptr, plat::MB_NOFOCUS);
    } else if (LoadTemplate(m_TemplateId ? m_TemplateId : 110)) {
        g_Running = this;
        result = plat::DialogBoxIndirectParam(m_Template, Owner(), Procedure, reinterpret_cast<plat::LParam>(this));
        g_Running = nullptr;
    }
    // The fonts go only after the dialog has ended, since its controls use them until then.
    DeleteFonts();
    delete[] m_Message;
    delete[] m_Second;
    m_Message = m_Second = nullptr;
    // Closing the window and the cancel id both give 0; a dialog that could not run gives -1.
    if (result == 0 || result == plat::IDCANCEL) return 0;
    if (result < 0) return -1;
    // Turns the control id back into the button's value: with three buttons, id 102 gives that of
    // m_Buttons[1], while id 104 falls outside and gives -1.
    if (result >= kFirstButton && result < kFirstButton + m_ButtonCount)
        return static_cast<i16>(m_Buttons[result - kFirstButton].m_Value);
    return -1;
}

bool QVCAlertDialog::SetUp(plat::WindowHandle w) {
    if (m_ButtonCount == 0) return false;
    // The template must hold a control for every possible button, as unused ones are disabled and
    // hidden below. If one is missing, the dialog ends with -1.
    for (int id = kFirstButton; id < kFirstButton + kMaxButtons; ++id)
        if (plat::GetDlgItem(w, id) == plat::kNoWindow) return false;
    const plat::WindowHandle secondText = plat::GetDlgItem(w, kSecondId);
    const plat::WindowHandle checkBox = plat::GetDlgItem(w, kCheckBoxId);

    plat::Rect client;
    plat::GetClientRect(w, &client);
    const i32 width = client.Width();
    i32 height = client.Height();
    if (m_Second != nullptr) {
        plat::LogFont lf;
        const auto font = static_cast<plat::FontHandle>(plat::SendMessage(w, plat::WM_GETFONT, 0, 0));
        if (plat::GetObject(font, &lf)) {
            // The second text gets a thin variant of the dialog's own font. It is kept in m_Fonts
            // so that DeleteFonts can free it; if it cannot be made, the control keeps its font.
            lf.lfWeight = 100;
            const plat::FontHandle thin = plat::CreateFontIndirect(&lf);
            if (thin != plat::kNoFont) {
                m_Fonts[0] = static_cast<std::uintptr_t>(thin);
                plat::SendMessage(secondText, plat::WM_SETFONT, static_cast<plat::WParam>(thin), 0);
            }
        }
    } else {
        // Without a second text the dialog gives up that text's space. From a client height of
        // 200, two rows and a check box then make 200 - 36 + 30 + 30 = 224.
        height -= 36;
    }
    const int n = m_ButtonCount;
    const int first = FirstRowCount(n);
    const bool twoRows = n > first;
    if (twoRows) height += 30;
    if (m_HasCheckBox) height += 30;
    // The outer size becomes the old client size: the frame and caption come off the client area.
    plat::SetWindowPos(w, plat::kNoWindow, 0, 0, width, height, plat::SWP_NOMOVE | plat::SWP_NOZORDER);
    // Measured again because the resize changed the client area; the button positions below depend
    // on the new size.
    plat::GetClientRect(w, &client);
    const i32 w2 = client.Width(), h2 = client.Height();
    plat::Rect b;
    plat::GetClientRect(plat::GetDlgItem(w, kFirstButton), &b);
    const i32 bw = b.Width(), bh = b.Height();
    for (int i = 1; i <= n; ++i) {
        const bool firstRow = i <= first;
        const int column = firstRow ? i : i - first;
        const int k = firstRow ? first : n - first;
        // Rows are placed from the bottom up. With two rows, 21 pixels lie between them; a check
        // box moves all the buttons up by 30 to make room below.
        i32 y = firstRow ? (twoRows ? h2 - 2 * bh - 26 : h2 - bh - 10) : h2 - bh - 5;
        if (m_HasCheckBox) y -= 30;
        // Fifteen pixels stay free at each side. One or two buttons have a gap before the first as
        // well, three or four start at the margin. For w2 = 330 and bw = 80, two buttons have a
        // gap of 140 / 3 = 46 and stand at 61 and 187; three have 60 / 2 = 30 and stand at 15, 125
        // and 235.
        i32 gap = w2 - k * bw - 30;
        gap /= (k == 1 || k == 3) ? 2 : 3;
        const i32 x = (k == 3 || k == 4) ? (gap + bw) * (column - 1) : (gap + bw) * (column - 1) + gap;
        plat::SetWindowPos(plat::GetDlgItem(w, kFirstButton + i - 1), plat::kNoWindow, x + 15, y, 0, 0,
                           plat::SWP_NOSIZE | plat::SWP_NOZORDER);
    }
    if (checkBox != plat::kNoWindow) {
        plat::SetWindowPos(checkBox, plat::kNoWindow, 15, h2 - 26, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER);
        plat::EnableWindow(checkBox, m_HasCheckBox != 0);
        plat::ShowWindow(checkBox, m_HasCheckBox ? plat::SW_SHOWNA : plat::SW_HIDE);
        if (m_HasCheckBox) {
            plat::SetWindowText(checkBox, m_CheckLabel.GetBuffer());
            plat::SendMessage(checkBox, plat::BM_SETCHECK, m_CheckValue ? plat::BST_CHECKED : plat::BST_UNCHECKED, 0);
        }
    }
    for (int i = 0; i < kMaxButtons; ++i) {
        const plat::WindowHandle button = plat::GetDlgItem(w, kFirstButton + i);
        const bool used = i < n;
        plat::EnableWindow(button, used);
        plat::ShowWindow(button, used ? plat::SW_SHOWNA : plat::SW_HIDE);
        if (used) plat::SetWindowText(button, m_Buttons[i].m_Label.GetBuffer());
    }
    // The clamp keeps the position within the buttons in use, so 0 means the first. The dialog is
    // told the id for the Enter key, and the button is given the matching look.
    const int defaultId = kFirstButton + std::clamp<int>(m_DefaultButton, 1, n) - 1;
    plat::SendMessage(w, plat::DM_SETDEFID, static_cast<plat::WParam>(defaultId), 0);
    plat::SendMessage(plat::GetDlgItem(w, defaultId), plat::BM_SETSTYLE, plat::BS_DEFPUSHBUTTON, 1);

    const plat::WindowHandle messageText = plat::GetDlgItem(w, kMessageId);
    // The text is set before FitScrollBar, which counts the lines the control holds.
    plat::SetDlgItemText(w, kMessageId, m_Message ? m_Message : "");
    FitScrollBar(messageText);
    if (m_Second != nullptr) {
        plat::SetDlgItemText(w, kSecondId, m_Second);
        FitScrollBar(secondText);
    } else {
        plat::ShowWindow(secondText, plat::SW_HIDE);
    }
    // The dialog's own caption wins over the shared one.
    plat::SetWindowText(w, (m_Caption.IsEmpty() ? SharedCaption() : m_Caption).GetBuffer());
    return true;
}

plat::LResult QVCAlertDialog::Procedure(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam) {
    // Messages that arrive while no dialog is running are left to the default handling.
    QVCAlertDialog* self = g_Running;
    if (self == nullptr) return 0;
    switch (message) {
    case plat::WM_INITDIALOG: {
        if (!self->SetUp(w)) {
            plat::EndDialog(w, -1);
            return 0;
        }
        plat::Rect r, desktop;
        plat::GetWindowRect(w, &r);
        plat::GetWindowRect(plat::GetDesktopWindow(), &desktop);
        // Centred on the desktop: a 300 by 200 dialog on 1024 by 768 goes to 362, 284.
        plat::SetWindowPos(w, plat::kNoWindow, (desktop.Width() - r.Width()) / 2, (desktop.Height() - r.Height()) / 2,
                           0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER);
        // The style belongs to the window class, so other windows of that class share it. The flag
        // records whether the bit was added here, and WM_DESTROY removes it only in that case.
        const auto style = static_cast<u32>(plat::GetClassLong(w, plat::GCL_STYLE));
        self->m_AddedNoClose = !(style & plat::CS_NOCLOSE);
        if (self->m_AddedNoClose) plat::SetClassLong(w, plat::GCL_STYLE, static_cast<plat::LParam>(style | plat::CS_NOCLOSE));
        const plat::WindowHandle def = plat::GetDlgItem(w, kFirstButton + std::clamp<int>(self->m_DefaultButton, 1, self->m_ButtonCount) - 1);
        // Answering 1 lets the system set the focus; 0 tells it that the focus was set here.
        if (plat::GetFocus() == def) return 1;
        plat::SetFocus(def);
        return 0;
    }
    case plat::WM_PAINT: {
        u32 icon = 0;
        switch (self->m_Icon) {
        case kIconQuestion: icon = plat::IDI_QUESTION; break;
        case kIconInformation: icon = plat::IDI_ASTERISK; break;
        case kIconStop: icon = plat::IDI_HAND; break;
        case kIconExclamation: icon = plat::IDI_EXCLAMATION; break;
        default: break;
        }
        // With no icon to draw, painting is left entirely to the default handling.
        if (icon == 0) return 0;
        plat::PaintStruct ps;
        plat::BeginPaint(w, &ps);
        if (ps.dc) plat::DrawIcon(static_cast<plat::DcHandle>(ps.dc), 10, 36, plat::LoadIcon(icon));
        plat::EndPaint(w, &ps);
        return 0;
    }
    case plat::WM_COMMAND: {
        const int id = plat::LoWord(wParam);
        // Notifications from the two text controls must not reach EndDialog below, which closes
        // the dialog for any other id.
        if (id == kMessageId || id == kSecondId) return 1;
        if (id == kCheckBoxId) {
            // Stored at each click, because the control no longer exists when the caller asks for
            // the state after Run.
            self->m_CheckValue = static_cast<u16>(plat::IsDlgButtonChecked(w, kCheckBoxId));
            return 1;
        }
        plat::EndDialog(w, id);
        return 1;
    }
    case plat::WM_CLOSE:
        plat::EndDialog(w, 0);
        return 1;
    case plat::WM_DESTROY:
        if (self->m_AddedNoClose) {
            const auto style = static_cast<u32>(plat::GetClassLong(w, plat::GCL_STYLE));
            plat::SetClassLong(w, plat::GCL_STYLE, static_cast<plat::LParam>(style & ~plat::CS_NOCLOSE));
            self->m_AddedNoClose = false;
        }
        return 0;
    default:
        (void)lParam;
        return 0;
    }
}

QVCAlertDialog& GetAlertDialog() {
    static QVCAlertDialog* dialog = new QVCAlertDialog(110, 0);
    return *dialog;
}

const QVCString& GetDefaultAlertCaption() {
    // Called for its effect: constructing the shared dialog fills the caption.
    GetAlertDialog();
    return SharedCaption();
}

void SetAlertDialogOwner(plat::WindowHandle (*owner)()) {
    g_Owner = owner;
}

int QVCAlertPresenter::RunDialog(const QVCErrorDialogSetup& setup, const QVCString& message,
                                 const QVCString& secondText, u16* checked) {
    QVCAlertDialog& dialog = GetAlertDialog();
    // The dialog is shared, so the previous call's buttons and check box have to go first;
    // otherwise AddButton and SetCheckBox could refuse the new ones.
    dialog.ClearButtons();
    for (int i = 0; i < setup.m_ButtonCount && i < QVCAlertDialog::kMaxButtons; ++i)
        dialog.AddButton(setup.m_Buttons[i].m_Label.GetBuffer(), setup.m_Buttons[i].m_Bit);
    if (setup.m_HasCheckBox) dialog.SetCheckBox(setup.m_CheckLabel.GetBuffer(), 0);
    // Zero means that the setup names no default. The buttons must already be added, as the value
    // is looked up among them.
    if (setup.m_DefaultButton) dialog.SetDefaultButton(setup.m_DefaultButton);
    switch (setup.m_Icon) {
    case kErrKindMessage: dialog.SetIcon(QVCAlertDialog::kIconInformation); break;
    case kErrKindQuestion: dialog.SetIcon(QVCAlertDialog::kIconQuestion); break;
    case kErrKindError: dialog.SetIcon(QVCAlertDialog::kIconStop); break;
    default: dialog.SetIcon(QVCAlertDialog::kIconExclamation); break;
    }
    const int result = dialog.Run(message, secondText);
    // Read after Run, since clicks change the value while the dialog is open.
    if (checked) *checked = dialog.IsChecked();
    return result;
}

int QVCAlertPresenter::MessageBox(const QVCString& text, u32 style, const QVCString& caption) {
    return ShowMessageBox(text.GetBuffer(), caption.IsEmpty() ? nullptr : caption.GetBuffer(), static_cast<u16>(style));
}

int ShowMessageBox(const char* text, const char* caption, u16 style) {
    // A null caption is replaced by the shared one, which may construct the shared dialog on first
    // use.
    return plat::MessageBox(plat::kNoWindow, text, caption ? caption : GetDefaultAlertCaption().GetBuffer(), style);
}

void ShowStopMessageBox(const char* text, const char* caption) {
    ShowMessageBox(text, caption, static_cast<u16>(plat::MB_OK | plat::MB_ICONHAND | plat::MB_SYSTEMMODAL));
}

void AbortProgram() {
    // Ends at once, without running exit handlers or destructors of static objects.
    std::_Exit(1);
}

void QuitApplication() {
    const plat::WindowHandle main = Owner();
    // SendMessage returns only after the main window has handled the close, so its own shutdown
    // comes before the exit, which then runs the exit handlers.
    if (main != plat::kNoWindow) plat::SendMessage(main, plat::WM_CLOSE, 0, 0);
    std::exit(0);
}
