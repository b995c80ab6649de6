#pragma once

#include "foundation/error_report.h"
#include "foundation/string.h"
#include "foundation/types.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/window/types.h"

// The alert dialog of the error reporter, built from dialog resource 110: a message, an optional second
// text (the source location), an icon by kind, up to eight buttons laid out in one or two rows, and an
// optional check box. The one instance exists for the whole run; only one alert runs at a time.
class QVCAlertDialog {
public:
    enum : u16 {
        kIconNone = 0xFFFF,
        kIconInformation = 0,
        kIconQuestion = 0x2000,
        kIconExclamation = 0x4000,
        kIconStop = 0x8000,
    };
    static constexpr int kMaxButtons = 8;

    QVCAlertDialog(u16 templateId, u16 captionId);

    bool LoadTemplate(u16 id);
    // Frees the template and loads it again.
    bool ReloadTemplate();
    void ClearButtons();
    // Refused when eight buttons exist or the value is already used.
    bool AddButton(const char* label, u16 value);
    // Refused when the dialog already has its check box.
    bool SetCheckBox(const char* label, u16 value);
    u16 IsChecked() const { return m_CheckValue; }
    // With two buttons or more the default becomes the button with that value; answers whether it changed.
    bool SetDefaultButton(u16 value);
    void SetIcon(u16 kind) { m_Icon = kind; }
    // Answers 0 when the dialog was closed or cancelled, -1 when it could not run, else the value of the
    // pressed button.
    i16 Run(const QVCString& message, const QVCString& second);

    const QVCString& GetCaption() const { return m_Caption; }
    i16 GetButtonCount() const { return m_ButtonCount; }
    u16 GetDefaultButton() const { return m_DefaultButton; }
    u16 GetIcon() const { return m_Icon; }

    // The dialog procedure.
    static plat::LResult Procedure(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam);

private:
    struct Button {
        QVCString m_Label;
        u16 m_Value = 0;
    };
    bool SetUp(plat::WindowHandle w);
    void DeleteFonts();

    char* m_Message = nullptr;
    char* m_Second = nullptr;
    QVCString m_Caption;
    u16 m_Icon = kIconNone;
    u16 m_DefaultButton = 1;
    i16 m_ButtonCount = 0;
    u16 m_TemplateId = 110;
    u16 m_CheckValue = 0;
    u16 m_HasCheckBox = 0;
    QVCString m_CheckLabel;
    std::uintptr_t m_Fonts[2] = {};
    Button m_Buttons[kMaxButtons];
    plat::DialogTemplate m_Template;
    bool m_HaveTemplate = false;
    bool m_AddedNoClose = false;
};

// The one alert dialog (template 110, no caption id), made on first use.
QVCAlertDialog& GetAlertDialog();
// The caption a report shows when its own is empty: the product name, or empty.
const QVCString& GetDefaultAlertCaption();
// The window that owns the alert dialog and message boxes (the main window once it exists).
void SetAlertDialogOwner(plat::WindowHandle (*owner)());

// The presenter that shows reports in the alert dialog and message boxes.
class QVCAlertPresenter : public QVCErrorPresenter {
public:
    int RunDialog(const QVCErrorDialogSetup& setup, const QVCString& message, const QVCString& secondText,
                  u16* checked) override;
    int MessageBox(const QVCString& text, u32 style, const QVCString& caption = QVCString()) override;
    void ReloadDialog() override { GetAlertDialog().ReloadTemplate(); }
};

// Message boxes with no owner; a null caption is the default caption.
int ShowMessageBox(const char* text, const char* caption, u16 style);
void ShowStopMessageBox(const char* text, const char* caption);
// Ends the process at once with exit code 1, without exit handlers.
[[noreturn]] void AbortProgram();
// Closes the main window and ends the program normally with exit code 0.
[[noreturn]] void QuitApplication();
