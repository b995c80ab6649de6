/*
 * Takes each window message apart, hands it to the page that owns the window, and keeps the state
 * one message leaves for the next. Dispatch picks a handler by message number; handlers look the
 * page up by window handle and fall back on DefWindowProc where Windows' own behaviour is wanted.
 * The caller must bracket Dispatch with PushMessage and PopMessage, because OnChar,
 * OnQueryNewPalette and ActivatePageWindow read the current message back from that stack. The
 * mouse, activation and system command handlers share the click flags, so the order in which these
 * are set and cleared decides which button releases count as clicks.
 */
#include "shell/main_window_dispatcher.h"

#include "shell/printing.h"

#include "engine/action_scheduler.h"
#include "media/wave_channel.h"
#include "engine/caret_services.h"
#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_definition.h"
#include "engine/resource.h"
#include "foundation/developer.h"
#include "foundation/version_info.h"
#include "platform/dialogs/dialogs.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window_manager.h"
#include "shell/developer_options.h"
#include "shell/entry_point.h"
#include "shell/key_message.h"
#include "shell/menu.h"
#include "shell/window_class.h"

namespace {

// Bit 29 of a key message's lParam is set while Alt is held down.
constexpr plat::WParam kSysKeyAltBit = 1u << 29;
// Takes the same path as WM_CHAR in Dispatch; OnChar tells the two apart through CurrentMessage.
constexpr u32 kInterimChar = 0x10C;
// Dispatch treats this message as another double click, so it reaches OnLButtonDblClk.
constexpr u32 kTripleClick = plat::WM_USER + 3;

// Made on first use, so the registration below can take its address during static initialisation
// whatever order the source files are initialised in. It is never deleted.
QVCEventName& OnActivateAppHandle() {
    static auto* handle = new QVCEventName;
    return *handle;
}
// Ties the name to the handle that ActivatePageWindow fires when the program comes back to the
// front.
const QVCEventRegistration g_OnActivateApp("on_activateapp", &OnActivateAppHandle());

i32 LowX(plat::LParam l) {
    return plat::XFromLParam(l);
}
i32 HighY(plat::LParam l) {
    return plat::YFromLParam(l);
}
u32 LowWord(std::uintptr_t v) {
    return static_cast<u32>(v & 0xFFFF);
}
u32 HighWord(std::uintptr_t v) {
    return static_cast<u32>((v >> 16) & 0xFFFF);
}

// May be null, so the handlers test the result before they use it.
QVCProduct* App() {
    return GetApplication();
}

// Keeps one coordinate of a window's client area on a 4-pixel screen boundary. The remainder keeps the sign
// of the client edge, so a window left of or above the screen's origin moves towards it.
i32 Align(i32 v, i32 offset) {
    // The offset is the distance from the window's edge to its client area, so r is how far the
    // client edge lies past a boundary. With offset 3, v = 101 puts the client edge at 104 and
    // stays as it is.
    const i32 r = (v + offset) % 4;
    if (r == 0) return v;
    // One pixel forward is nearer than three back: v = 100 with offset 3 leaves 3 and becomes 101.
    if (r == 3) return v + 1;
    // Stepping back would take a small coordinate below zero, so the next boundary is used
    // instead: v = 1 with offset 1 leaves 2 and becomes 3, client edge 4, rather than -1.
    if (v < r) return v - r + 4;
    return v - r;
}

} // namespace

// Created on first use and never deleted, so messages that arrive while the program is ending
// still find it.
QVCMainWindowDispatcher& GetMainWindowDispatcher() {
    static auto* dispatcher = new QVCMainWindowDispatcher;
    return *dispatcher;
}

QVCPage* PageFromWindow(plat::WindowHandle w) {
    QVCProduct* app = App();
    return app ? app->FindPageByWindow(w) : nullptr;
}

// Without a window (kNoWindow) the main window's page is repainted. Nothing happens while there is
// no application, page or page definition.
void RepaintPagePanels(plat::WindowHandle w) {
    QVCProduct* app = App();
    if (app == nullptr) return;
    QVCPage* page = PageFromWindow(w != plat::kNoWindow ? w : app->GetMainWindow());
    QVCPageDefinition* definition = page ? page->GetPageDefinition() : nullptr;
    if (definition == nullptr) return;
    for (QVCListNode* n = definition->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next)
        QVCPanelList::ItemOf(n)->Paint(nullptr, nullptr, 0);
}

// m_AppActive starts at 1, so the first activation does not count as a return to the program and
// the first click is not lost. Setting the depth to 0 forgets the messages being handled; a
// PopMessage still to come is harmless, as it stops at 0.
void QVCMainWindowDispatcher::Reset() {
    m_ClickDelivered = m_DoubleClickPending = m_CharacterKind = m_AltF4 = 0;
    m_Depth = 0;
    m_AppActive = 1;
    m_JustActivated = 0;
    m_ActivationState = 0;
    m_LastMouseWindow = plat::kNoWindow;
    m_Swallow = 0;
}

// Without an application this answers false, as do ChangingPage and Discarded, so these tests
// alone do not prove that App() is usable.
bool QVCMainWindowDispatcher::Busy() const {
    return App() != nullptr && App()->IsBusy();
}
bool QVCMainWindowDispatcher::ChangingPage() const {
    return App() != nullptr && App()->IsChangingPage();
}
// GetMessageTime gives the time of the message last fetched from the queue. The test is therefore
// about when the user acted, not about when the message is handled, and input left over from a
// busy spell can be told from fresh input.
bool QVCMainWindowDispatcher::Discarded() const {
    QVCProduct* app = App();
    return app != nullptr && !app->GetCursorManager().AcceptInputAt(static_cast<i32>(plat::GetMessageTime()));
}
QVCPage* QVCMainWindowDispatcher::PageOf(plat::WindowHandle w) const {
    return PageFromWindow(w);
}

// ---------------------------------------------------------------------------------------------------------
// The message stack

void QVCMainWindowDispatcher::PushMessage(plat::WindowHandle w, u32 message, plat::WParam wParam,
                                          plat::LParam lParam) {
    // Deeper than the stack, the innermost level shares the top entry.
    const int at = m_Depth < kStackDepth ? m_Depth : kStackDepth - 1;
    // Messages nest: a handler that calls SendMessage or DispatchMessage can bring the program
    // back into Dispatch before it has returned. The level below keeps its own entry for when the
    // inner message is done.
    m_Windows[at] = w;
    m_Messages[at] = message;
    m_WParams[at] = wParam;
    m_LParams[at] = lParam;
    // The depth goes on counting past kStackDepth, so that pushes and pops stay paired. The
    // readers limit the index, not the count.
    ++m_Depth;
}

void QVCMainWindowDispatcher::PopMessage() {
    if (m_Depth > 0) --m_Depth;
}

// Answers kNoWindow when no message is being handled; the three readers below answer 0 in that
// case.
plat::WindowHandle QVCMainWindowDispatcher::CurrentWindow() const {
    return m_Depth ? m_Windows[(m_Depth < kStackDepth ? m_Depth : kStackDepth) - 1] : plat::kNoWindow;
}
u32 QVCMainWindowDispatcher::CurrentMessage() const {
    return m_Depth ? m_Messages[(m_Depth < kStackDepth ? m_Depth : kStackDepth) - 1] : 0;
}
plat::WParam QVCMainWindowDispatcher::CurrentWParam() const {
    return m_Depth ? m_WParams[(m_Depth < kStackDepth ? m_Depth : kStackDepth) - 1] : 0;
}
plat::LParam QVCMainWindowDispatcher::CurrentLParam() const {
    return m_Depth ? m_LParams[(m_Depth < kStackDepth ? m_Depth : kStackDepth) - 1] : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Routing

plat::LResult QVCMainWindowDispatcher::Dispatch(plat::WindowHandle w, u32 message, plat::WParam wParam,
                                                plat::LParam lParam) {
    // The point is decoded for all messages but means something only where lParam holds one.
    // Handlers without a result are answered with 0 here, so what DefaultProc returns inside them
    // is dropped; a message whose answer matters needs a handler that returns it.
    const i32 x = LowX(lParam), y = HighY(lParam);
    switch (message) {
    case plat::WM_CREATE:
        return OnCreate(w, message, wParam, lParam);
    case plat::WM_DESTROY:
        OnDestroy(w);
        return 0;
    case plat::WM_MOVE:
        OnMove(w, x, y);
        return 0;
    case plat::WM_ACTIVATE:
        OnActivate(w, LowWord(wParam), lParam, HighWord(wParam));
        return 0;
    case plat::WM_SETFOCUS:
        OnSetFocus(w, wParam);
        return 0;
    case plat::WM_KILLFOCUS:
        OnKillFocus(w, wParam);
        return 0;
    case plat::WM_ENABLE:
        OnEnable(w, wParam);
        return 0;
    case plat::WM_PAINT:
        OnPaint(w);
        return 0;
    case plat::WM_CLOSE:
        OnClose(w);
        return 0;
    case plat::WM_ERASEBKGND:
        return OnEraseBkgnd(w, wParam);
    case plat::WM_ACTIVATEAPP:
        OnActivateApp(w, wParam, lParam);
        return 0;
    case plat::WM_GETMINMAXINFO:
        OnGetMinMaxInfo(w, lParam);
        return 0;
    case plat::WM_WINDOWPOSCHANGING:
        return OnWindowPosChanging(w, lParam);
    case plat::WM_NCHITTEST:
        return OnNcHitTest(w, x, y);
    case plat::WM_NCACTIVATE:
        return OnNcActivate(w, wParam);
    case plat::WM_NCLBUTTONDOWN:
        OnNcLButtonDown(w, 0, x, y, wParam);
        return 0;
    case plat::WM_NCLBUTTONUP:
        OnNcLButtonUp(w, x, y, wParam);
        return 0;
    case plat::WM_NCRBUTTONUP:
        OnNcRButtonUp(w, x, y, wParam);
        return 0;
    case plat::WM_KEYDOWN:
        // The words of lParam travel separately: the low word is the repeat count, the high word
        // the scan code and the flags. OnSysKeyDown puts the two together again.
        OnKeyDown(w, static_cast<u32>(wParam), 1, LowWord(lParam), HighWord(lParam));
        return 0;
    case plat::WM_KEYUP:
        OnKeyUp(w, static_cast<u32>(wParam), 0, LowWord(lParam), HighWord(lParam));
        return 0;
    case plat::WM_CHAR:
    case kInterimChar:
        // Only the low byte counts, and it is taken as signed: 0xE9 becomes -23 and arrives in
        // m_KeyCode as 0xFFE9, while codes below 0x80 are unchanged.
        OnChar(w, static_cast<i16>(static_cast<i8>(wParam & 0xFF)), LowWord(lParam));
        return 0;
    case plat::WM_SYSKEYDOWN:
        OnSysKeyDown(w, static_cast<u32>(wParam), 1, LowWord(lParam), HighWord(lParam));
        return 0;
    case plat::WM_COMMAND:
        DispatchMenuCommand(plat::LoWord(wParam), -1);
        return 0;
    case plat::WM_SYSCOMMAND:
        OnSysCommand(w, wParam, x, y);
        return 0;
    case plat::WM_TIMER:
        OnTimer(w, wParam);
        return 0;
    case plat::WM_MOUSEMOVE:
        OnMouseMove(w, x, y, wParam);
        return 0;
    case plat::WM_LBUTTONDOWN:
        OnLButtonDown(w, 0, x, y, wParam);
        return 0;
    case plat::WM_LBUTTONUP:
        OnLButtonUp(w, x, y, wParam);
        return 0;
    case plat::WM_LBUTTONDBLCLK:
        OnLButtonDown(w, 1, x, y, wParam);
        return 0;
    case plat::WM_RBUTTONDOWN:
        OnRButtonDown(w, 0, x, y, wParam);
        return 0;
    case plat::WM_RBUTTONUP:
        OnRButtonUp(w, x, y, wParam);
        return 0;
    case plat::WM_QUERYNEWPALETTE:
        return static_cast<plat::LResult>(OnQueryNewPalette(w) & 0xFFFF);
    case plat::WM_PALETTECHANGED:
        OnPaletteChanged(w, wParam);
        return 0;
    case plat::MM_WOM_DONE:
        return OnWaveOutDone(w, message, wParam, lParam);
    case kRunActionsMessage:
        return OnRunActions(w, message, wParam, lParam);
    case QVCProduct::kOpenPagePanelsMessage:
        return OnOpenPagePanels(w, message, wParam, lParam);
    case kTripleClick:
        OnLButtonDown(w, 1, x, y, wParam);
        return 0;
    default:
        return DefaultProc(w, message, wParam, lParam);
    }
}

plat::LResult QVCMainWindowDispatcher::DefaultProc(plat::WindowHandle w, u32 message, plat::WParam wParam,
                                                   plat::LParam lParam) {
    return plat::DefWindowProc(w, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------------------
// Windows

plat::LResult QVCMainWindowDispatcher::OnCreate(plat::WindowHandle w, u32, plat::WParam,
                                                plat::LParam lParam) {
    // The 0 that follows lets the creation go on; -1 would make Windows destroy the new window.
    BindCreatedWindowObject(w, lParam);
    return 0;
}

void QVCMainWindowDispatcher::OnDestroy(plat::WindowHandle w) {
    DeleteWindowObject(w);
}

// A move of the main window concerns all the pages in the list, a move of another window only its
// own page.
void QVCMainWindowDispatcher::OnMove(plat::WindowHandle w, i32, i32) {
    QVCProduct* app = App();
    if (app == nullptr) return;
    if (w == app->GetMainWindow()) {
        for (QVCListNode* n = app->GetPageList().GetHeadNode(); n != nullptr; n = n->m_Next)
            QVCPageList::ItemOf(n)->OnOwnerMoved();
    } else if (QVCPage* page = PageOf(w)) {
        page->OnOwnerMoved();
    }
}

void QVCMainWindowDispatcher::OnActivate(plat::WindowHandle w, u32 state, plat::LParam other, u32 minimised) {
    // A minimised window's activation is ignored, and m_ActivationState keeps its earlier value.
    if (minimised) return;
    // Stored before the call because ActivatePageWindow reads it for kind 2: 1 is an activation
    // without a click, 2 one by a mouse click. The kinds passed to Activate follow the same
    // numbering as that method's cases: 0 program, 1 title bar, 2 window, 3 focus.
    m_ActivationState = state;
    if (QVCWindow* object = GetWindowObject(w)) object->Activate(2, state != 0, other);
}

void QVCMainWindowDispatcher::OnSetFocus(plat::WindowHandle w, plat::WParam other) {
    if (QVCWindow* object = GetWindowObject(w)) object->Activate(3, 1, static_cast<plat::LParam>(other));
}

void QVCMainWindowDispatcher::OnKillFocus(plat::WindowHandle w, plat::WParam other) {
    if (QVCWindow* object = GetWindowObject(w)) object->Activate(3, 0, static_cast<plat::LParam>(other));
}

// The other page windows follow the main window. When a modal dialog such as the About box
// disables its owner, the pages stop taking input too, and they wake again with it.
void QVCMainWindowDispatcher::OnEnable(plat::WindowHandle w, plat::WParam enable) {
    QVCProduct* app = App();
    if (app != nullptr && w == app->GetMainWindow()) {
        for (QVCListNode* n = app->GetPageList().GetHeadNode(); n != nullptr; n = n->m_Next) {
            const plat::WindowHandle other = QVCPageList::ItemOf(n)->GetWindow();
            // The main window is passed over, since it is the one being changed, and so is a page
            // whose window is gone.
            if (other != w && plat::IsWindow(other)) plat::EnableWindow(other, enable != 0);
        }
        if (QVCPage* active = app->GetActivePage(); app->IsPageOpen(active)) active->PaintFrame();
    }
    DefaultProc(w, plat::WM_ENABLE, enable, 0);
}

void QVCMainWindowDispatcher::OnPaint(plat::WindowHandle w) {
    if (QVCPage* page = PageOf(w)) {
        page->Show();
        return;
    }
    // BeginPaint and EndPaint draw nothing here but mark the area as painted. Without them Windows
    // would go on sending WM_PAINT to a window that has no page.
    plat::PaintStruct ps;
    plat::BeginPaint(w, &ps);
    plat::EndPaint(w, &ps);
}

// Skips DefWindowProc, which would fill the area with the class brush; the background is left to
// the painting itself.
plat::LResult QVCMainWindowDispatcher::OnEraseBkgnd(plat::WindowHandle, plat::WParam) {
    return 0;
}

void QVCMainWindowDispatcher::OnActivateApp(plat::WindowHandle w, plat::WParam active, plat::LParam thread) {
    if (QVCWindow* object = GetWindowObject(w)) object->Activate(0, active, thread);
    if (QVCProduct* app = App())
        for (QVCListNode* n = app->GetPageList().GetHeadNode(); n != nullptr; n = n->m_Next)
            QVCPageList::ItemOf(n)->SetTopmost(static_cast<u32>(active));
}

void QVCMainWindowDispatcher::OnGetMinMaxInfo(plat::WindowHandle w, plat::LParam info) {
    if (auto* mm = reinterpret_cast<plat::MinMaxInfo*>(info)) {
        // The first limit holds for the maximised window, the second for dragging the border.
        mm->maxSize = plat::Point{640, 480};
        mm->maxTrackSize = plat::Point{640, 480};
    }
    DefaultProc(w, plat::WM_GETMINMAXINFO, 0, info);
}

plat::LResult QVCMainWindowDispatcher::OnWindowPosChanging(plat::WindowHandle w, plat::LParam lParam) {
    auto* pos = reinterpret_cast<plat::WindowPos*>(lParam);
    QVCProduct* app = App();
    if (pos == nullptr) return 0;
    // An alignment of 0 in the product definition switches the snapping off, and the proposed
    // position stands.
    if (app != nullptr && app->GetProductDefinition() != nullptr &&
        app->GetProductDefinition()->m_WindowAlignment == 0)
        return 0;
    if (app != nullptr && w == app->GetMainWindow()) {
        const plat::DcHandle dc = plat::GetDC(w);
        const int width = plat::GetDeviceCaps(dc, plat::HORZRES);
        plat::ReleaseDC(w, dc);
        // On a screen 640 pixels wide the main window is left where it was asked to go.
        if (width == 640) return 0;
    }
    // With this flag x and y carry no position, so there is nothing to align.
    if (pos->flags & plat::SWP_NOMOVE) return 0;
    const u32 style = static_cast<u32>(plat::GetWindowLong(w, plat::GWL_STYLE));
    const u32 exStyle = static_cast<u32>(plat::GetWindowLong(w, plat::GWL_EXSTYLE));
    // WS_CAPTION consists of two bits, one of them WS_BORDER. A plain non-zero test would take a
    // window with only a border for one with a title bar.
    const bool caption = (style & plat::WS_CAPTION) == plat::WS_CAPTION;
    // dx and dy are the widths of frame and title bar between the window's corner and its client
    // area. They stay 0 for a window without either, whose own corner is then aligned.
    i32 dx = 0, dy = 0;
    if (exStyle & plat::WS_EX_WINDOWEDGE) {
        dx = plat::GetSystemMetrics(plat::SM_CXDLGFRAME);
        dy = plat::GetSystemMetrics(plat::SM_CYDLGFRAME) +
             (caption ? plat::GetSystemMetrics(plat::SM_CYCAPTION) : 0);
    } else if (style & plat::WS_BORDER) {
        dx = plat::GetSystemMetrics(plat::SM_CXBORDER);
        dy = caption ? plat::GetSystemMetrics(plat::SM_CYCAPTION) : plat::GetSystemMetrics(plat::SM_CYBORDER);
    }
    // Changing the structure in place changes the move before it happens. With a frame of 3, x =
    // 102 becomes 101, and the client area starts at 104.
    pos->x = Align(pos->x, dx);
    pos->y = Align(pos->y, dy);
    return 0;
}

plat::LResult QVCMainWindowDispatcher::OnNcHitTest(plat::WindowHandle w, i32 x, i32 y) {
    QVCProduct* app = App();
    if (app != nullptr && w != app->GetMainWindow())
        if (QVCPage* page = PageOf(w)) {
            const QVCPoint screen(x, y);
            // Any answer but 0 from the page's own frame is final; 0 leaves the decision to
            // Windows. The main window is not asked and goes straight to the default.
            if (const i16 hit = page->FrameHitTest(&screen)) return hit;
        }
    return DefaultProc(w, plat::WM_NCHITTEST, 0, plat::MakeLParam(x, y));
}

plat::LResult QVCMainWindowDispatcher::OnNcActivate(plat::WindowHandle w, plat::WParam active) {
    QVCWindow* object = GetWindowObject(w);
    const plat::LResult r =
        object ? object->Activate(1, active, 0) : DefaultProc(w, plat::WM_NCACTIVATE, active, 0);
    // Only the low word of the answer counts, with its sign.
    return static_cast<i16>(r & 0xFFFF);
}

void QVCMainWindowDispatcher::OnClose(plat::WindowHandle w) {
    // A close that does not come through the close box stops a print job.
    SetPrintAbortFlag(1);
    QVCProduct* app = App();
    QVCPage* page = PageOf(w);
    if (app == nullptr || page == nullptr) return;
    // The child pages opened from this page's panels are closed first, while the page and its
    // panels still exist.
    page->SetSurvivesOwner(0);
    QVCPageDefinition* definition = page->GetPageDefinition();
    if (definition != nullptr)
        for (QVCListNode* n = definition->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next)
            QVCPanelList::ItemOf(n)->CloseChildPages(nullptr, 1);
    if (w == app->GetMainWindow()) {
        page->FireEvent(OnCloseEvent(), 0);
        // The close event can run actions that close the page themselves. IsPageOpen has to come
        // before IsClosing, which would otherwise be called on a page that is gone.
        if (!app->IsPageOpen(page)) return;
        if (page->IsClosing()) return;
    }
    // The definition is fetched again rather than reused, since closing child pages and firing the
    // event may have changed it.
    if ((definition = page->GetPageDefinition()) != nullptr) definition->m_Panels.RemoveAll();
    // From here on only w is used, not the page pointer, and IsWindow checks that the window has
    // outlived the removal.
    app->GetPageList().Remove(page);
    // The main window's page goes with its window object; its window ends the program.
    if (w == app->GetMainWindow() && plat::IsWindow(w)) plat::DestroyWindow(w);
}

// ---------------------------------------------------------------------------------------------------------
// Palette

plat::LResult QVCMainWindowDispatcher::OnQueryNewPalette(plat::WindowHandle w) {
    QVCProduct* app = App();
    const auto palette = static_cast<plat::PaletteHandle>(app ? app->GetDefaultPalette() : 0);
    if (palette == plat::PaletteHandle{}) return 0;
    const plat::DcHandle dc = plat::GetDC(w);
    if (dc == plat::DcHandle{}) return 0;
    // The last argument asks for a background palette. It is true when OnPaletteChanged led here,
    // so that this window takes what colours are left instead of claiming the foreground again,
    // and false for WM_QUERYNEWPALETTE.
    const plat::PaletteHandle old =
        plat::SelectPalette(dc, palette, CurrentMessage() == plat::WM_PALETTECHANGED);
    const bool had = old != plat::PaletteHandle{};
    if (had) {
        // The repaint is forced with UpdateWindow instead of being left in the queue, and the old
        // palette is put back before the DC is released.
        plat::RealizePalette(dc);
        plat::InvalidateRect(w, nullptr, true);
        plat::UpdateWindow(w);
        plat::SelectPalette(dc, old, false);
    }
    plat::ReleaseDC(w, dc);
    return had ? 1 : 0;
}

void QVCMainWindowDispatcher::OnPaletteChanged(plat::WindowHandle w, plat::WParam by) {
    const auto changer = static_cast<plat::WindowHandle>(by);
    // A window must not answer its own change: realising the palette again would send the message
    // again, without end.
    if (changer == w) return;
    // When a child window made the change, the palette is not realised a second time; this window
    // only repaints.
    if (plat::GetParent(changer) == w) {
        plat::InvalidateRect(w, nullptr, true);
        plat::UpdateWindow(w);
        return;
    }
    OnQueryNewPalette(w);
}

// ---------------------------------------------------------------------------------------------------------
// Keyboard

void QVCMainWindowDispatcher::OnKeyDown(plat::WindowHandle w, u32 key, u16, u32, u32 data) {
    QVCKeyMessage record;
    record.m_Message = plat::WM_KEYDOWN;
    record.m_KeyCode = static_cast<u16>(key);
    record.m_KeyData = data;
    record.m_KeyDown = 1;
    QVCProduct* app = App();
    // Keys from 0x30 to 0x60, digits and letters among them, go to the window's page even while
    // another page holds the mouse capture. The remaining keys go to the capture holder first.
    if (key < 0x30 || key > 0x60) {
        record.m_KeyCode = 0;
        // F1 is 0x70 and gives 1, F24 is 0x87 and gives 24.
        if (key >= 0x70 && key <= 0x87) record.m_FunctionKey = static_cast<u16>(key - 0x6F);
        if (app != nullptr && app->GetCaptureHolder() != nullptr) {
            // The capture holder gets these keys with key code 0, so a function key is known to it
            // by m_FunctionKey alone. The real code is filled in only for the window's page.
            app->GetCaptureHolder()->OnKey(&record);
            return;
        }
        record.m_KeyCode = static_cast<u16>(key);
    }
    if (QVCPage* page = PageOf(w)) page->OnKey(&record);
}

void QVCMainWindowDispatcher::OnKeyUp(plat::WindowHandle, u32, u16, u32, u32) {}

void QVCMainWindowDispatcher::OnChar(plat::WindowHandle w, i16 character, u32 repeat) {
    QVCKeyMessage record;
    record.m_Message = CurrentMessage();
    record.m_KeyCode = static_cast<u16>(character);
    record.m_KeyData = repeat;
    // The record carries the kind of the character before, so it must be filled before the next
    // line stores the kind of this one.
    record.m_CharacterKind = m_CharacterKind;
    record.m_KeyDown = record.m_Message == kInterimChar;
    m_CharacterKind = record.m_Message == kInterimChar ? 1 : 0;
    QVCProduct* app = App();
    // Characters go to the capture holder whatever their code, unlike the keys in OnKeyDown.
    QVCPage* target = app && app->GetCaptureHolder() ? app->GetCaptureHolder() : PageOf(w);
    if (target != nullptr) target->OnKey(&record);
}

void QVCMainWindowDispatcher::OnSysKeyDown(plat::WindowHandle w, u32 key, u16, u32 repeat, u32 data) {
    // Once Alt+F4 has been seen, further system keys are dropped, so a repeating key does not ask
    // for the close again. Reset clears the flag.
    if (m_AltF4) return;
    QVCProduct* app = App();
    if (app != nullptr && app->GetCaptureHolder() != nullptr) app->ReleaseMouseCapture();
    // Rebuilds the lParam that Dispatch split, for the Alt test and for DefWindowProc. The Alt
    // bit, 29, is bit 13 of data.
    const plat::LParam lParam = static_cast<plat::LParam>((static_cast<std::uintptr_t>(data) << 16) | repeat);
    if (key == plat::VK_F4 && (static_cast<plat::WParam>(lParam) & kSysKeyAltBit)) {
        m_AltF4 = 1;
        // Alt+F4 in a page's window closes the program's main window, not just that page. In the
        // main window itself DefWindowProc turns the key into the same command.
        if (app != nullptr && w != app->GetMainWindow()) {
            plat::SendMessage(app->GetMainWindow(), plat::WM_SYSCOMMAND, plat::SC_CLOSE, 0);
            return;
        }
    }
    DefaultProc(w, plat::WM_SYSKEYDOWN, key, lParam);
}

void QVCMainWindowDispatcher::OnSysCommand(plat::WindowHandle w, plat::WParam command, i32 x, i32 y) {
    QVCProduct* app = App();
    if (app != nullptr && app->GetCaptureHolder() != nullptr) app->ReleaseMouseCapture();
    // Windows uses the low four bits of a system command for itself, so they are masked off before
    // comparing.
    const plat::WParam kind = command & 0xFFF0;
    DispatchMenuCommand(static_cast<i32>(command), -1);
    // A double click on the title bar maximises or restores the window while the button is still
    // down. The flag makes the next release count for nothing; a new press clears it.
    if (kind == plat::SC_MAXIMIZE || kind == plat::SC_RESTORE) m_Swallow = 1;
    DefaultProc(w, plat::WM_SYSCOMMAND, command, plat::MakeLParam(x, y));
}

namespace {

// The About box's title and text from the version information.
void FillAboutText(plat::WindowHandle dialog) {
    const QVCString product = GetProductName();
    plat::SetWindowText(dialog, product.GetBuffer());
    QVCString text = product;
    text += "  ";
    text += GetFileVersionText();
    if (IsDeveloperMode()) {
        text += " (32 bit)";
        text += "\nZeviRez 45";
        if (IsMungedData()) text += "  (Munged)";
        // The date and time are those at which this source was last compiled; a build that does
        // not recompile it keeps showing the older ones.
        text += "\n\nCompiled on: " __DATE__ " at " __TIME__ "\n\n";
    }
    // WM_SETTEXT copies the text before SendMessage returns, so the local string may end with this
    // function.
    plat::SendMessage(plat::GetDlgItem(dialog, 6001), plat::WM_SETTEXT, 0,
                      reinterpret_cast<plat::LParam>(text.GetBuffer()));
}

plat::LResult AboutDialogProc(plat::WindowHandle dialog, u32 message, plat::WParam wParam, plat::LParam) {
    switch (message) {
    case plat::WM_INITDIALOG: {
        QVCProduct* app = GetApplication();
        plat::WindowPlacement placement;
        // The placement is not used; the call only shows whether there is a main window to ask
        // about. The box is moved over the first page when there is none or when it is minimised,
        // and otherwise stays where the dialog manager put it.
        if (app == nullptr || !plat::GetWindowPlacement(app->GetMainWindow(), &placement) ||
            plat::IsIconic(app->GetMainWindow()))
            CenterOverFirstPage(dialog);
        FillAboutText(dialog);
        return 1;
    }
    case plat::WM_COMMAND:
        // 1 is the OK button, 2 is Cancel, which the Esc key sends as well.
        if (plat::LoWord(wParam) == 1) plat::EndDialog(dialog, 1);
        if (plat::LoWord(wParam) == 2) plat::EndDialog(dialog, 0);
        return 1;
    default:
        return 0;
    }
}

} // namespace

void QVCMainWindowDispatcher::ShowAboutDialog() const {
    QVCProduct* app = GetApplication();
    // The box is modal: the call returns once it is closed, and how it was closed makes no
    // difference.
    plat::DialogBoxParam(plat::GetModuleHandle(), 3011u, app ? app->GetMainWindow() : plat::kNoWindow,
                         AboutDialogProc, 0);
}

// ---------------------------------------------------------------------------------------------------------
// Mouse

void QVCMainWindowDispatcher::OnLButtonDown(plat::WindowHandle w, u16 isDouble, i32 x, i32 y,
                                            plat::WParam keys) {
    if (isDouble)
        OnLButtonDblClk(w, x, y, keys);
    else
        OnLButtonPress(w, x, y, keys);
    DefaultProc(w, isDouble ? plat::WM_LBUTTONDBLCLK : plat::WM_LBUTTONDOWN, keys, plat::MakeLParam(x, y));
}

void QVCMainWindowDispatcher::OnLButtonPress(plat::WindowHandle w, i32 x, i32 y, plat::WParam) {
    // A new press starts a new click, so a leftover swallow flag is dropped even when the press
    // itself is then refused.
    m_Swallow = 0;
    // The click that brought the program to the front only activates it. Its press stops here, and
    // OnLButtonUp clears m_JustActivated with its release.
    if (Busy() || m_JustActivated) return;
    if (Discarded() || ChangingPage()) return;
    m_DoubleClickPending = 0;
    QVCProduct* app = App();
    if (app == nullptr) return;
    const QVCPoint point(x, y);
    app->SetLastMouseDownPoint(point);
    QVCPage* page = PageOf(w);
    if (page == nullptr) return;
    // The current page is saved as the previous one before it is overwritten below. The page hears
    // of the press last, when the product already reflects the new state.
    app->SetPreviousPage(app->GetCurrentPage());
    // A click beside the panels makes the page current but not active.
    if (page->CanBeActive() && page->QueryPanelAt(&point)) app->SetActivePage(page);
    app->SetCurrentPage(page);
    page->OnButtonDown(&point);
}

void QVCMainWindowDispatcher::OnLButtonUp(plat::WindowHandle w, i32 x, i32 y, plat::WParam) {
    // The tests below use up one reason for ignoring a release at a time. In a double click the
    // messages are down, up, double click, up: the first release reaches the page, and the second
    // is taken by m_Swallow, which OnLButtonDblClk set.
    m_ClickDelivered = 0;
    if (m_Swallow) {
        m_Swallow = 0;
        return;
    }
    if (m_JustActivated) {
        m_JustActivated = 0;
        return;
    }
    if (Busy() || Discarded() || ChangingPage()) return;
    // Catches the release after a double click when m_Swallow was cleared in between, for instance
    // by the right button.
    if (m_DoubleClickPending) {
        m_DoubleClickPending = 0;
        return;
    }
    m_ClickDelivered = 1;
    QVCProduct* app = App();
    // The page that holds the capture gets the release even if the pointer has left its window.
    QVCPage* page = app && app->GetCaptureHolder() ? app->GetCaptureHolder() : PageOf(w);
    const QVCPoint point(x, y);
    if (page != nullptr) page->OnButtonUp(&point);
}

void QVCMainWindowDispatcher::OnLButtonDblClk(plat::WindowHandle w, i32 x, i32 y, plat::WParam) {
    m_Swallow = 1;
    if (Busy()) return;
    // If the first click of the pair got through, its double click is accepted even when its time
    // would rule it out. Only a double click whose first half was refused has to pass the time
    // test.
    if (!m_ClickDelivered && Discarded()) return;
    if (ChangingPage()) return;
    m_DoubleClickPending = 1;
    const QVCPoint point(x, y);
    if (QVCPage* page = PageOf(w)) page->OnDoubleClick(&point);
}

void QVCMainWindowDispatcher::OnMouseMove(plat::WindowHandle w, i32 x, i32 y, plat::WParam keys) {
    QVCProduct* app = App();
    if (!m_AppActive || Busy()) return;
    // During a page change the move still reaches Windows, but no page hears of it. While the
    // program is busy or in the background it is dropped altogether.
    if (ChangingPage() || app == nullptr) {
        DefaultProc(w, plat::WM_MOUSEMOVE, keys, plat::MakeLParam(x, y));
        return;
    }
    QVCPage* page = PageOf(w);
    // The last window is kept as a handle and looked up afresh, so no pointer is held to a page
    // that may have closed since the last move.
    QVCPage* last = PageOf(m_LastMouseWindow);
    if (last != nullptr && last != page) last->OnMouseLeave();
    m_LastMouseWindow = w;
    const QVCPoint point(x, y);
    QVCPage* target = app->GetCaptureHolder() ? app->GetCaptureHolder() : page;
    if (target != nullptr) target->OnMouseMove(&point);
    // Without an active window in this program, a capture still held would keep drawing mouse
    // input to it, so it is given up.
    if (plat::GetActiveWindow() == plat::kNoWindow) app->ReleaseMouseCapture();
    DefaultProc(w, plat::WM_MOUSEMOVE, keys, plat::MakeLParam(x, y));
}

void QVCMainWindowDispatcher::OnRButtonDown(plat::WindowHandle, u16, i32, i32, plat::WParam) {
    m_Swallow = 0;
    if (IsDeveloperMode()) ShowDeveloperPopupMenu();
}
void QVCMainWindowDispatcher::OnRButtonUp(plat::WindowHandle, i32, i32, plat::WParam) {
    m_Swallow = 0;
}
void QVCMainWindowDispatcher::OnNcRButtonUp(plat::WindowHandle, i32, i32, plat::WParam) {
    m_Swallow = 0;
}

void QVCMainWindowDispatcher::OnNcLButtonDown(plat::WindowHandle w, u16, i32 x, i32 y, plat::WParam hit) {
    OnNcLButtonPress(w, x, y, hit);
}

void QVCMainWindowDispatcher::OnNcLButtonPress(plat::WindowHandle w, i32 x, i32 y, plat::WParam hit) {
    m_Swallow = 0;
    // Without DefaultProc the press has no effect, so a window cannot be dragged while the program
    // is busy or changing pages.
    if (Busy() || ChangingPage()) return;
    // Done before DefaultProc, because for a press on the title bar Windows runs its own loop
    // until the button is released, and the program's message loop gets no turn meanwhile.
    ServiceResources(0);
    DefaultProc(w, plat::WM_NCLBUTTONDOWN, hit, plat::MakeLParam(x, y));
}

void QVCMainWindowDispatcher::OnNcLButtonUp(plat::WindowHandle w, i32 x, i32 y, plat::WParam hit) {
    if (m_Swallow) {
        m_Swallow = 0;
        return;
    }
    if (Busy() || ChangingPage()) return;
    QVCProduct* app = App();
    if (app != nullptr && w == app->GetMainWindow())
        DefaultProc(w, plat::WM_NCLBUTTONUP, hit, plat::MakeLParam(x, y));
    else if (hit == static_cast<plat::WParam>(plat::HTSYSMENU))
        plat::SendMessage(w, plat::WM_SYSCOMMAND, plat::SC_CLOSE, 0);
}

// ---------------------------------------------------------------------------------------------------------
// Timers, sound, the scheduler and opening pages

void QVCMainWindowDispatcher::OnTimer(plat::WindowHandle, plat::WParam id) {
    if (QVCProduct* app = App()) {
        const QVCTimerMessage timer{id, 0};
        app->OnTimer(&timer);
    }
}

plat::LResult QVCMainWindowDispatcher::OnWaveOutDone(plat::WindowHandle, u32 message, plat::WParam wParam,
                                                     plat::LParam lParam) {
    // A mouse message that waits behind the sound goes first.
    plat::Message m;
    // At most one mouse message is taken for each finished sound buffer. Its dispatch can re-enter
    // Dispatch and finish before the sound is dealt with.
    if (plat::PeekMessage(&m, plat::kNoWindow, plat::WM_MOUSEFIRST, plat::WM_MOUSELAST, plat::PM_REMOVE)) {
        plat::TranslateMessage(&m);
        plat::DispatchMessage(&m);
    }
    OnWaveOutMessage(message, static_cast<plat::WaveOutHandle>(wParam), reinterpret_cast<plat::WaveHdr*>(lParam));
    return 1;
}

plat::LResult QVCMainWindowDispatcher::OnRunActions(plat::WindowHandle, u32 message, plat::WParam,
                                                    plat::LParam lParam) {
    HandleRunActionsMessage(message, lParam);
    return 1;
}

plat::LResult QVCMainWindowDispatcher::OnOpenPagePanels(plat::WindowHandle, u32, plat::WParam,
                                                        plat::LParam lParam) {
    if (QVCProduct* app = App()) app->OnOpenPagePanels(lParam);
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Activation

plat::LResult QVCMainWindowDispatcher::ActivatePageWindow(plat::WindowHandle w, u32 kind, plat::WParam wParam,
                                                          plat::LParam lParam, u16 serviceOnDeactivate) {
    QVCProduct* app = App();
    switch (kind) {
    case 0: {
        const u16 active = wParam != 0;
        // Only a change from background to front sets the flag; a repeated activation does not
        // cost the user a click.
        if (active && !m_AppActive) m_JustActivated = 1;
        m_AppActive = active;
        if (app == nullptr) return 1;
        if (!active) {
            // The wait state ends with the deactivation: the busy count drops to 0 and the arrow
            // replaces whatever cursor was set.
            app->SetBusyCount(0);
            app->SetCursorByName(QVCString("Arrow"));
            if (serviceOnDeactivate) ServiceResources(0);
            QVCPage* page = app->GetActivePage();
            if (app->IsPageOpen(page)) {
                // The page is remembered before it is made inactive, so the next activation can
                // restore it. It is repainted afterwards, when its frame can show the new state.
                app->SetSavedActivePage(page);
                app->SetActivePage(nullptr);
                page->PaintFrame();
                plat::InvalidateRect(app->GetMainWindow(), nullptr, false);
                // Calls Windows directly to draw the title bar as inactive, because case 1 leaves
                // it alone when an enabled window is deactivated.
                plat::DefWindowProc(app->GetMainWindow(), plat::WM_NCACTIVATE, 0, 0);
            }
        } else if (QVCPage* saved = app->GetSavedActivePage()) {
            app->SetActivePage(saved);
            app->SetSavedActivePage(nullptr);
            if (app->IsPageOpen(saved)) saved->PaintFrame();
            plat::DefWindowProc(app->GetMainWindow(), plat::WM_NCACTIVATE, 1, 0);
            // Fired only when a page had been saved on the way out, and after that page is active
            // again.
            app->FireEvent(OnActivateAppHandle(), 0);
        }
        return 1;
    }
    case 1:
        if (!plat::IsWindowEnabled(w)) return plat::DefWindowProc(w, plat::WM_NCACTIVATE, 0, 0);
        if (wParam == 1) return plat::DefWindowProc(w, plat::WM_NCACTIVATE, 1, 0);
        // Answers 1 without drawing: the change is allowed, but the title bar keeps its active
        // look while focus moves between the program's own windows.
        return 1;
    case 2: {
        if (app == nullptr) return 0;
        if (app->GetCaptureHolder() != nullptr) app->ReleaseMouseCapture();
        QVCPage* page = PageOf(w);
        if (page == nullptr) return 0;
        // The original parameters come from the message stack, since wParam here is only an on or
        // off value.
        if (wParam == 0) return plat::DefWindowProc(w, plat::WM_ACTIVATE, CurrentWParam(), CurrentLParam());
        app->SetPreviousPage(app->GetCurrentPage());
        app->SetCurrentPage(page);
        QVCPage* active = app->GetActivePage();
        if (m_ActivationState == 1) {
            // Without a click the page that was active stays so if it is still open; otherwise the
            // activated window's page takes its place.
            QVCPage* candidate = app->IsPageOpen(active) && active != page ? active : page;
            if (candidate->CanBeActive()) app->SetActivePage(candidate);
            // No button release will follow this kind of activation, so the flag would otherwise
            // swallow the user's next real click.
            m_JustActivated = 0;
            if (w == app->GetMainWindow())
                return plat::DefWindowProc(w, plat::WM_ACTIVATE, CurrentWParam(), CurrentLParam());
            if (app->IsPageOpen(app->GetActivePage())) plat::SetFocus(app->GetActivePage()->GetWindow());
            return 0;
        }
        plat::Point p;
        plat::GetCursorPos(&p);
        // The window under the pointer is looked up from the screen position before the same point
        // is converted to that window's client coordinates.
        plat::ScreenToClient(plat::WindowFromPoint(p), &p);
        const QVCPoint point(p.x, p.y);
        if (page->CanBeActive() && page->QueryPanelAt(&point)) {
            app->SetActivePage(page);
            return 0;
        }
        if (w == app->GetMainWindow())
            return plat::DefWindowProc(w, plat::WM_ACTIVATE, CurrentWParam(), CurrentLParam());
        if (active != nullptr && plat::GetFocus() != active->GetWindow()) {
            // Passes the activating click on as a press. OnLButtonPress still ignores it while
            // m_JustActivated is set, so it takes effect only when the program was already in
            // front.
            plat::SendMessage(w, plat::WM_LBUTTONDOWN, 0, plat::MakeLParam(p.x, p.y));
            if (page->CanBeActive() && app->GetActivePage() != nullptr)
                plat::SetFocus(app->GetActivePage()->GetWindow());
        }
        return 0;
    }
    case 3: {
        QVCCaretManager* caret = app ? app->GetCaretManager() : nullptr;
        // The caret manager, when there is one, answers focus changes in place of DefWindowProc.
        if (caret != nullptr) return wParam ? caret->OnSetFocus(w) : caret->OnKillFocus(w);
        // For focus messages lParam carries the other window's handle, which DefWindowProc expects
        // as its wParam.
        return plat::DefWindowProc(w, wParam ? plat::WM_SETFOCUS : plat::WM_KILLFOCUS,
                                   static_cast<plat::WParam>(lParam), 0);
    }
    default:
        return 0;
    }
}
