#pragma once

// The main-window dispatcher: the window procedure of the main window and of every page window hands it
// each message, and it turns them into calls on the application object, the pages and through them the
// panels and display objects. Input is dropped here while the program is busy, while a page changes and
// when it was stamped inside the cursor manager's last busy period.

#include "foundation/types.h"
#include "platform/window/types.h"

class QVCPage;

class QVCMainWindowDispatcher {
public:
    static constexpr int kStackDepth = 10;

    QVCMainWindowDispatcher() = default;
    QVCMainWindowDispatcher(const QVCMainWindowDispatcher&) = delete;
    QVCMainWindowDispatcher& operator=(const QVCMainWindowDispatcher&) = delete;
    virtual ~QVCMainWindowDispatcher() = default;

    // Every message of a "QVZantu" window.
    plat::LResult Dispatch(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam);

    virtual plat::LResult DefaultProc(plat::WindowHandle w, u32 message, plat::WParam wParam,
                                      plat::LParam lParam);
    virtual plat::LResult OnCreate(plat::WindowHandle w, u32 message, plat::WParam wParam,
                                   plat::LParam lParam);
    virtual void OnDestroy(plat::WindowHandle w);
    virtual void OnEnable(plat::WindowHandle w, plat::WParam enable);
    virtual void OnMove(plat::WindowHandle w, i32 x, i32 y);
    virtual void OnActivate(plat::WindowHandle w, u32 state, plat::LParam other, u32 minimised);
    virtual void OnActivateApp(plat::WindowHandle w, plat::WParam active, plat::LParam thread);
    virtual void OnClose(plat::WindowHandle w);
    virtual void OnGetMinMaxInfo(plat::WindowHandle w, plat::LParam info);
    virtual plat::LResult OnWindowPosChanging(plat::WindowHandle w, plat::LParam pos);
    virtual plat::LResult OnNcActivate(plat::WindowHandle w, plat::WParam active);
    virtual plat::LResult OnNcHitTest(plat::WindowHandle w, i32 x, i32 y);
    virtual void OnPaint(plat::WindowHandle w);
    virtual plat::LResult OnEraseBkgnd(plat::WindowHandle w, plat::WParam dc);
    virtual plat::LResult OnQueryNewPalette(plat::WindowHandle w);
    virtual void OnPaletteChanged(plat::WindowHandle w, plat::WParam by);
    virtual void OnChar(plat::WindowHandle w, i16 character, u32 repeat);
    virtual void OnSetFocus(plat::WindowHandle w, plat::WParam other);
    virtual void OnKillFocus(plat::WindowHandle w, plat::WParam other);
    virtual void OnSysCommand(plat::WindowHandle w, plat::WParam command, i32 x, i32 y);
    // Runs the About box (dialog 3011) owned by the main window: the system menu's About command.
    void ShowAboutDialog() const;
    virtual void OnKeyUp(plat::WindowHandle w, u32 key, u16 down, u32 repeat, u32 data);
    virtual void OnKeyDown(plat::WindowHandle w, u32 key, u16 down, u32 repeat, u32 data);
    virtual void OnSysKeyDown(plat::WindowHandle w, u32 key, u16 down, u32 repeat, u32 data);
    virtual void OnMouseMove(plat::WindowHandle w, i32 x, i32 y, plat::WParam keys);
    virtual void OnLButtonDown(plat::WindowHandle w, u16 isDouble, i32 x, i32 y, plat::WParam keys);
    virtual void OnNcLButtonDown(plat::WindowHandle w, u16 isDouble, i32 x, i32 y, plat::WParam hit);
    virtual void OnNcLButtonUp(plat::WindowHandle w, i32 x, i32 y, plat::WParam hit);
    virtual void OnLButtonUp(plat::WindowHandle w, i32 x, i32 y, plat::WParam keys);
    virtual void OnRButtonDown(plat::WindowHandle w, u16 isDouble, i32 x, i32 y, plat::WParam keys);
    virtual void OnRButtonUp(plat::WindowHandle w, i32 x, i32 y, plat::WParam keys);
    virtual void OnNcRButtonUp(plat::WindowHandle w, i32 x, i32 y, plat::WParam hit);
    virtual void OnTimer(plat::WindowHandle w, plat::WParam id);
    virtual plat::LResult OnWaveOutDone(plat::WindowHandle w, u32 message, plat::WParam wParam,
                                        plat::LParam lParam);
    virtual plat::LResult OnRunActions(plat::WindowHandle w, u32 message, plat::WParam wParam,
                                       plat::LParam lParam);
    virtual plat::LResult OnOpenPagePanels(plat::WindowHandle w, u32 message, plat::WParam wParam,
                                           plat::LParam lParam);
    virtual void OnLButtonDblClk(plat::WindowHandle w, i32 x, i32 y, plat::WParam keys);
    virtual void OnLButtonPress(plat::WindowHandle w, i32 x, i32 y, plat::WParam keys);
    virtual void OnNcLButtonPress(plat::WindowHandle w, i32 x, i32 y, plat::WParam hit);

    // The activation of page windows (their window object's Activate).
    plat::LResult ActivatePageWindow(plat::WindowHandle w, u32 kind, plat::WParam wParam, plat::LParam lParam,
                                     u16 serviceOnDeactivate);

    // The stack of messages in handling; the accessors see the innermost.
    void PushMessage(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam);
    void PopMessage();
    plat::WindowHandle CurrentWindow() const;
    u32 CurrentMessage() const;
    plat::WParam CurrentWParam() const;
    plat::LParam CurrentLParam() const;

    // Module state the tests look at.
    u16 IsApplicationActive() const { return m_AppActive; }
    u16 IsJustActivated() const { return m_JustActivated; }
    u16 IsSwallowingButtonUp() const { return m_Swallow; }
    void Reset();

private:
    bool Busy() const;
    bool ChangingPage() const;
    bool Discarded() const;
    QVCPage* PageOf(plat::WindowHandle w) const;

    u16 m_ClickDelivered = 0;
    u16 m_DoubleClickPending = 0;
    u16 m_CharacterKind = 0;
    u16 m_AltF4 = 0;
    plat::WindowHandle m_Windows[kStackDepth] = {};
    u32 m_Messages[kStackDepth] = {};
    plat::WParam m_WParams[kStackDepth] = {};
    plat::LParam m_LParams[kStackDepth] = {};
    int m_Depth = 0;

    u16 m_AppActive = 1;
    u16 m_JustActivated = 0;
    u32 m_ActivationState = 0;
    plat::WindowHandle m_LastMouseWindow = plat::kNoWindow;
    u16 m_Swallow = 0;
};

QVCMainWindowDispatcher& GetMainWindowDispatcher();
// The first open page whose window is the window; null when none.
QVCPage* PageFromWindow(plat::WindowHandle w);
// Every panel of the page of the window (the main window when none is given) repaints itself fully.
void RepaintPagePanels(plat::WindowHandle w);
// What happens when a page window is destroyed: the main window ends the message loop; another closes
// its page's owner's current status and fires "on_close" on the application.
void OnWindowDestroyed(plat::WindowHandle w);
