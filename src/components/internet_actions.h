#pragma once

#include "engine/action.h"
#include "foundation/string.h"

// Opens a web address (or a local file named by the title) in the user's browser ("Go_URL"), copying it to
// the clipboard first; the browser comes from the "Internet" settings, else the desktop's choice. The
// browser is started with the address as its one argument, never through a shell.
class QVCGoUrlAction : public QVCAction {
public:
    QVCGoUrlAction() = default;
    explicit QVCGoUrlAction(const QVCActionName& type) : QVCAction(type) {}

    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    i16 Execute() override;
    i16 Start() override;

    const QVCString& GetAddress() const { return m_Address; }
    const QVCString& GetAolAddress() const { return m_AolAddress; }
    void SetAddresses(const QVCString& address, const QVCString& aolAddress) {
        m_Address = address;
        m_AolAddress = aolAddress;
    }
    // The address as the browser gets it: a local file found beside the program, below the data path or
    // in the owner's resource folder, else the address as it stands.
    QVCString ResolveAddress() const;

private:
    QVCString m_Address;
    QVCString m_AolAddress; // for the AOL client, which never loads here
};

// Lets the user choose the browser again ("OnLineSetup").
class QVCOnLineSetupAction : public QVCAction {
public:
    QVCOnLineSetupAction() = default;
    explicit QVCOnLineSetupAction(const QVCActionName& type) : QVCAction(type) {}

    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    i16 Execute() override;
    i16 Start() override;
};

// Clears the browser choice and asks again; 1 when a browser was stored. file (a host path or null): the
// file whose program is offered.
u16 ResetBrowserSetup(const char* file);
// The set-up dialogue; 1 when a browser was stored.
u16 SetUpBrowser(const char* file);
// The text on the clipboard for the main window; nothing when it cannot be had.
void CopyTextToClipboard(const QVCString& text);

QVCAction* CreateGoUrlAction(const QVCActionName& type);
QVCAction* CopyGoUrlAction(const QVCAction* source);
i16 CompareGoUrlActions(const QVCAction* a, const QVCAction* b);
QVCAction* CreateOnLineSetupAction(const QVCActionName& type);
QVCAction* CopyOnLineSetupAction(const QVCAction* source);
i16 CompareOnLineSetupActions(const QVCAction* a, const QVCAction* b);
