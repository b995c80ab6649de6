/*
 * Keeps one text caret for one owner object at a time and places it in window coordinates.
 * SetOwner takes the caret from the previous owner, works out the new origin, creates the caret,
 * then places and shows it; after that SetPosition, Show, Hide and Release obey only the current
 * owner and return false for another object. Position, height and the shown flag are remembered,
 * because losing the focus destroys the platform caret and OnSetFocus has to build it again.
 */
#include "components/caret_manager.h"

#include "foundation/saturating.h"

#include "engine/display_object.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_services.h"
#include "platform/window/window_manager.h"

#include <new>

void QVCCaretCalls::CreateCaret(plat::WindowHandle window, i32 width, i32 height) {
    plat::CreateCaret(window, width, height);
}
void QVCCaretCalls::DestroyCaret() { plat::DestroyCaret(); }
void QVCCaretCalls::ShowCaret(plat::WindowHandle window) { plat::ShowCaret(window); }
void QVCCaretCalls::HideCaret(plat::WindowHandle window) { plat::HideCaret(window); }
void QVCCaretCalls::SetCaretPos(i32 x, i32 y) { plat::SetCaretPos(x, y); }
void QVCCaretCalls::SetFocus(plat::WindowHandle window) { plat::SetFocus(window); }

namespace {

QVCCaretCalls& PlatformCalls() {
    static auto* calls = new QVCCaretCalls;
    return *calls;
}

// The page whose window may show the caret: the active page of the application, else the current page.
QVCPage* ActivePage() {
    QVCProduct* app = GetApplication();
    if (app != nullptr) return app->GetActivePage();
    return Product().GetCurrentPage();
}

QVCCaretManager* CreateEditCaretManager() { return new (std::nothrow) QVCEditCaretManager; }

} // namespace

QVCEditCaretManager::QVCEditCaretManager(QVCCaretCalls* calls) : m_Calls(calls) {}

QVCCaretCalls& QVCEditCaretManager::Calls() { return m_Calls ? *m_Calls : PlatformCalls(); }

void QVCEditCaretManager::SetOwner(QVCDisplayObject* object, QVCPoint position, i32 height) {
    if (object != m_Owner && m_Window != plat::kNoWindow) {
        // The old owner is told while m_Owner and m_Window still hold the old values; an object
        // that is no QVCCaretOwner just loses the caret.
        if (auto* owner = dynamic_cast<QVCCaretOwner*>(m_Owner.Get())) owner->OnCaretLost();
        OnKillFocus(m_Window);
        m_Window = plat::kNoWindow;
    }
    QVCPage* page = Product().GetCurrentPage();
    m_Window = page ? page->GetWindow() : plat::kNoWindow;
    if (object == nullptr) {
        m_Owner = nullptr;
        return;
    }
    m_Owner = object;
    const QVCRect r = object->GetRect();
    QVCPanelObject* panel = object->GetPanel();
    const QVCRect panelRect = panel ? panel->GetRect() : QVCRect();
    // The offsets add up: left 12 in a panel at 100 gives x = 112, and top 30 in a panel at 50
    // with a caption of 20 gives y = 100.
    m_Origin = QVCPoint(SumI32(r.left, panelRect.left),
                        SumI32(i64{page ? page->GetCaptionHeight() : 0} + r.top, panelRect.top));
    m_Height = height;
    Calls().HideCaret(m_Window);
    Calls().CreateCaret(m_Window, kCaretWidth, m_Height);
    SetPosition(object, position);
    Show(object);
}

bool QVCEditCaretManager::SetPosition(QVCDisplayObject* object, QVCPoint position) {
    if (object == nullptr || object != m_Owner) return false;
    Calls().HideCaret(m_Window);
    m_Position = position;
    Calls().SetCaretPos(SumI32(m_Origin.x, position.x), SumI32(m_Origin.y, position.y));
    // Hides add up on the platform, so the one above needs this show to balance it while the caret
    // is meant to be visible.
    if (m_Shown) Calls().ShowCaret(m_Window);
    return true;
}

bool QVCEditCaretManager::Show(QVCDisplayObject* object) {
    if (object == nullptr || object != m_Owner) return false;
    QVCPage* active = ActivePage();
    if (active == nullptr || active->GetWindow() != m_Window) return false;
    // Set before the focus moves, because OnSetFocus reads it to decide whether the rebuilt caret
    // is shown.
    m_Shown = 1;
    if (m_Window != plat::kNoWindow) {
        // The focus goes round so that the window's focus handling makes the caret again.
        Calls().SetFocus(plat::kNoWindow);
        Calls().ShowCaret(m_Window);
        Calls().SetFocus(m_Window);
    }
    return true;
}

bool QVCEditCaretManager::Hide(QVCDisplayObject* object) {
    if (object == nullptr || object != m_Owner) return false;
    m_Shown = 0;
    if (m_Window != plat::kNoWindow) Calls().HideCaret(m_Window);
    return true;
}

bool QVCEditCaretManager::Release(QVCDisplayObject* object) {
    // Hide doubles as the ownership test. With the window forgotten below, a later focus change no
    // longer builds a caret.
    if (!Hide(object)) return false;
    m_Owner = nullptr;
    m_Window = plat::kNoWindow;
    return true;
}

void QVCEditCaretManager::HideForPaint(plat::WindowHandle window, const QVCRect* area) {
    if (window != m_Window || window == plat::kNoWindow || !m_Shown || m_Owner == nullptr) return;
    if (area != nullptr && !area->Intersects(m_Owner->GetRect())) return;
    // m_Shown stays set, as the caret is still wanted; this second flag tells RestoreAfterPaint
    // that there is something to bring back.
    m_HiddenForPaint = 1;
    Calls().HideCaret(m_Window);
}

void QVCEditCaretManager::RestoreAfterPaint() {
    if (!m_HiddenForPaint) return;
    Show(m_Owner);
    m_HiddenForPaint = 0;
}

u16 QVCEditCaretManager::OnSetFocus(plat::WindowHandle window) {
    // The result is 1 for a window that does not hold the caret, and 0 once the caret has been
    // rebuilt.
    if (window != m_Window || window == plat::kNoWindow) return 1;
    Calls().CreateCaret(window, kCaretWidth, m_Height);
    Calls().SetCaretPos(SumI32(m_Origin.x, m_Position.x), SumI32(m_Origin.y, m_Position.y));
    if (m_Shown) Calls().ShowCaret(window);
    return 0;
}

u16 QVCEditCaretManager::OnKillFocus(plat::WindowHandle window) {
    Calls().HideCaret(window);
    Calls().DestroyCaret();
    return 0;
}

void QVCEditCaretManager::OnWindowDestroyed(plat::WindowHandle window) {
    if (window != m_Window || window == plat::kNoWindow) return;
    // Hide accepts only the current owner, so it has to run before the owner is cleared.
    Hide(m_Owner);
    Calls().HideCaret(window);
    Calls().DestroyCaret();
    m_Owner = nullptr;
    m_Window = plat::kNoWindow;
    m_Shown = 0;
    m_HiddenForPaint = 0;
}

// Null when the product's caret manager is of another kind.
QVCEditCaretManager* GetEditCaretManager() { return dynamic_cast<QVCEditCaretManager*>(Product().GetCaretManager()); }

void RegisterEditCaretManager() { SetCaretManagerFactory(&CreateEditCaretManager); }
