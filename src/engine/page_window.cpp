#include "engine/page_window.h"

#include "engine/change_page_action.h"
#include "engine/held_closes.h"
#include "engine/page_definition.h"
#include "engine/panel_object.h"
#include "engine/picture_animation.h"
#include "engine/product.h"
#include "engine/product_services.h"
#include "engine/shell_services.h"
#include "foundation/error_report.h"
#include "foundation/file_finder.h"
#include "foundation/registry.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window_manager.h"

#include <new>

namespace {

constexpr i32 kZoomPercent[QVCZoomBox::kSteps] = {0, 1, 3, 10, 17, 25, 33, 50, 70, 100};
constexpr int kMessagesPerFrame = 32;
// How long a navigation animation may stay at one position before it counts as stalled.
constexpr u32 kStalledMs = 5000;

// A name from the data file may only name a file of the navigation folder.
bool IsPlainName(const char* name) {
    if (name == nullptr || *name == '\0') return false;
    for (const char* c = name; *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':') return false;
    return QVCString(name) != QVCString("..") && QVCString(name) != QVCString(".");
}

// One busy level for the effect, unless the application is busy already.
class EffectBusy {
public:
    explicit EffectBusy(QVCProduct* app) : m_App(app) {
        if (m_App != nullptr && !m_App->IsBusy()) {
            m_App->BeginBusy();
            m_Raised = true;
        }
    }
    ~EffectBusy() {
        if (m_Raised) m_App->EndBusy();
    }
    EffectBusy(const EffectBusy&) = delete;
    EffectBusy& operator=(const EffectBusy&) = delete;

private:
    QVCProduct* m_App;
    bool m_Raised = false;
};

// The last mouse-down point on the screen: it was taken in the parent's client area.
QVCPoint MouseDownOnScreen(const QVCProduct& app, plat::WindowHandle parent) {
    const QVCPoint down = app.GetLastMouseDownPoint();
    plat::Point origin;
    plat::ClientToScreen(parent, &origin);
    return QVCPoint(down.x + origin.x, down.y + origin.y);
}

void PlayTransitionSound(const QVCProduct& app, const QVCString& text, u16 closing) {
    if (text.IsEmpty() || app.IsSilent()) return;
    const QVCNavigationSoundPlayer player = GetNavigationSoundPlayer();
    if (player == nullptr) return;
    const QVCString path = TransitionSoundPath(text, closing, Shell().GetDataPath());
    if (!path.IsEmpty()) player(path);
}

// The navigation animation "nav\N" over the current page; false when there is no current page.
bool PlayNavAnimation(QVCProduct& app, const QVCString& text) {
    QVCPage* current = app.GetCurrentPage();
    if (current == nullptr) return false;
    auto* animation = new (std::nothrow) QVCNavAnimation;
    if (animation == nullptr) return false;
    const QVCString path = QVCString("nav\\") + text;
    const QVCString file = Shell().GetDataPath() + "\\" + path + ".ani";
    QVCPageDefinition* definition = current->GetPageDefinition();
    QVCPanelObject* host = definition ? definition->m_Panels.GetFirst() : nullptr;
    if (IsPlainName(text.GetBuffer()) && FileExists(file.GetBuffer()) &&
        animation->SetAnimation(path, host) == 1) {
        animation->GetAction()->ApplyTransparency();
        animation->Play();
    }
    delete animation;
    return true;
}

} // namespace

QVCString TransitionSoundPath(const QVCString& text, u16 closing, const QVCString& dataPath) {
    const char* t = text.GetBuffer();
    if (t == nullptr || *t == '\0') return QVCString();
    if (t[0] == '@') {
        if (!IsPlainName(t + 1)) return QVCString();
        return closing ? QVCString("@r") + (t + 1) : text;
    }
    return NavigationSoundPath(closing ? QVCString("r") + text : text, dataPath);
}

// ---------------------------------------------------------------------------------------------------------
// Opening and closing

plat::WindowHandle OpenPageWindow(const QVCString& title, i32 x, i32 y, i32 width, i32 height,
                                  plat::WindowHandle parent, i32 transitionId, QVCPoint* origin, u32 style) {
    QVCProduct* app = GetApplication();
    EffectBusy busy(app);
    if (app != nullptr && app->IsCreatingPageWindow()) {
        if (origin != nullptr) *origin = MouseDownOnScreen(*app, parent);
    } else if (app != nullptr) {
        u32 value = 0;
        QVCString text;
        GetTransitionInfo(transitionId, &value, &text);
        PlayTransitionSound(*app, text, 0);
        if (value == kZoomBoxTransition) {
            // A given origin is where the box starts; without one (or an unset one) the clicked point is,
            // and the caller learns it.
            QVCPoint from = origin != nullptr ? *origin : QVCPoint();
            if (origin == nullptr || (from.x == 0 && from.y == 0)) {
                from = MouseDownOnScreen(*app, parent);
                if (origin != nullptr) *origin = from;
            }
            PlayZoomBox(QVCRect(from.x, from.y, from.x, from.y), QVCRect(x, y, x + width, y + height), 1);
        } else if (value == kNavAnimationTransition) {
            if (!PlayNavAnimation(*app, text)) return plat::kNoWindow;
        }
    }
    QVCWindowParams params;
    params.m_Title = title;
    params.m_X = x;
    params.m_Y = y;
    params.m_Width = width;
    params.m_Height = height;
    params.m_Style = style;
    params.m_Parent = parent;
    return Shell().CreateClassWindow(params, QVCString(kPageWindowClass));
}

i16 ClosePageWindow(plat::WindowHandle window, i32 transitionId, const QVCPoint* target) {
    QVCProduct* app = GetApplication();
    EffectBusy busy(app);
    if (!plat::IsWindow(window)) return 0;
    plat::Rect r;
    plat::GetWindowRect(window, &r);
    plat::ShowWindow(window, plat::SW_HIDE);
    // What the window covered is painted before it goes.
    if (app != nullptr)
        for (QVCListNode* n = app->GetPageList().GetHeadNode(); n != nullptr; n = n->m_Next)
            if (plat::WindowHandle w = QVCPageList::ItemOf(n)->GetWindow(); w != window && plat::IsWindow(w))
                plat::UpdateWindow(w);
    plat::DestroyWindow(window);
    if (app != nullptr && !app->IsCreatingPageWindow()) {
        u32 value = 0;
        QVCString text;
        GetTransitionInfo(transitionId, &value, &text);
        PlayTransitionSound(*app, text, 1);
        if (value == kZoomBoxTransition) {
            const QVCPoint to = target != nullptr ? *target : QVCPoint(r.right, r.bottom);
            PlayZoomBox(QVCRect(r.left, r.top, r.right, r.bottom), QVCRect(to.x, to.y, to.x, to.y), 0);
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Zoom box

QVCZoomBox::QVCZoomBox(const QVCRect& from, const QVCRect& to, u16 growing) {
    // Each term is worked out on its own and cut to 16 bits.
    auto term = [](i32 c, i32 percent) { return static_cast<i16>(static_cast<i64>(c) * percent / 100); };
    auto mix = [&](i32 a, i32 b, i32 p) { return static_cast<i32>(term(a, 100 - p)) + term(b, p); };
    for (i32 i = 0; i < kSteps; ++i) {
        const QVCRect& a = growing ? from : to;
        const QVCRect& b = growing ? to : from;
        const i32 p = growing ? kZoomPercent[i] : kZoomPercent[kSteps - 1 - i];
        m_Rects[i] = QVCRect(mix(a.left, b.left, p), mix(a.top, b.top, p), mix(a.right, b.right, p),
                             mix(a.bottom, b.bottom, p));
    }
}

void QVCZoomBox::DrawOutline(std::uintptr_t dc, const QVCRect& r) {
    const auto d = static_cast<plat::DcHandle>(dc);
    plat::MoveToEx(d, r.left, r.top, nullptr);
    plat::LineTo(d, r.right, r.top);
    plat::LineTo(d, r.right, r.bottom);
    plat::LineTo(d, r.left, r.bottom);
    plat::LineTo(d, r.left, r.top);
}

void QVCZoomBox::DrawFrame(std::uintptr_t dc, i32 frame) const {
    if (frame >= 0 && frame < kSteps) DrawOutline(dc, m_Rects[frame]);
    if (frame >= 3 && frame - 3 < kSteps) DrawOutline(dc, m_Rects[frame - 3]);
}

void PlayZoomBox(const QVCRect& from, const QVCRect& to, u16 growing) {
    auto* box = new (std::nothrow) QVCZoomBox(from, to, growing);
    if (box == nullptr) {
        ReportMessageId(1002, QVCErrorArg("ZoomBox memory allocation error"));
        return;
    }
    const plat::DcHandle dc = plat::GetDC(plat::kNoWindow);
    const int previousRop = plat::SetROP2(dc, plat::R2_NOT);
    const auto handle = static_cast<std::uintptr_t>(dc);
    u32 due = plat::GetTickCount();
    i32 frame = 0;
    QVCHeldCloses held;
    while (frame < QVCZoomBox::kFrames) {
        if (static_cast<i32>(plat::GetTickCount() - due) >= 0) {
            box->DrawFrame(handle, frame);
            ++frame;
            due += QVCZoomBox::kFrameMs;
            continue;
        }
        // Until the next step, the messages that wait are handled (a bounded number, so that messages that
        // keep coming cannot hold the effect up), then the display frame is waited for. A request to close a
        // window waits for the effect's end: the opening or closing that runs it goes on with the pages.
        bool quit = false;
        plat::Message m;
        for (int handled = 0; handled < kMessagesPerFrame &&
                              plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE);
             ++handled) {
            if (m.message == plat::WM_QUIT) {
                // The main loop ends on it: it goes back to the queue and the effect stops.
                plat::PostQuitMessage(static_cast<int>(m.wParam));
                quit = true;
                break;
            }
            if (m.message >= 0x200 && m.message <= 0x209) continue; // mouse input is thrown away
            if (held.Hold(m)) continue;
            plat::TranslateMessage(&m);
            plat::DispatchMessage(&m);
        }
        if (quit) break;
        plat::WaitForNextFrame();
    }
    // The outlines still on the screen are erased: after the last frame only the final one.
    for (i32 i = frame - 3 < 0 ? 0 : frame - 3; i < frame && i < QVCZoomBox::kSteps; ++i)
        QVCZoomBox::DrawOutline(handle, box->GetRect(i));
    plat::PresentScreen();
    plat::SetROP2(dc, previousRop);
    plat::ReleaseDC(plat::kNoWindow, dc);
    delete box;
    held.Release();
}

// ---------------------------------------------------------------------------------------------------------
// Navigation animation

QVCNavAnimation::~QVCNavAnimation() {
    delete m_Action;
}

i16 QVCNavAnimation::SetAnimation(const QVCString& path, QVCObject* host) {
    delete m_Action;
    m_Action = CreatePictureAnimationAction();
    if (m_Action == nullptr) return 0;
    m_Action->SetWaitFlag(0);
    m_Action->SetOwnerWindow(plat::kNoWindow);
    // Channel 0: a channel of -1 could never open.
    return m_Action->SetUpAnimation(path, 0, -1, 1, host, QVCPoint());
}

i16 QVCNavAnimation::Play() {
    if (m_Action == nullptr) return 0;
    if (!m_Action->Execute()) return 1;
    QVCProduct* app = GetApplication();
    EffectBusy busy(app);
    m_Running = 1;
    const plat::WindowHandle previous = plat::SetCapture(app ? app->GetMainWindow() : plat::kNoWindow);
    u32 position = m_Action->GetPosition();
    u32 moved = plat::GetTickCount();
    for (;;) {
        Product().HandleWaitingWaveDone();
        if (!m_Action->IsRunning()) break;
        // A quit waiting for the main loop ends the animation there.
        plat::Message m;
        if (plat::PeekMessage(&m, plat::kNoWindow, plat::WM_QUIT, plat::WM_QUIT, plat::PM_NOREMOVE)) break;
        // An animation that stops getting on (damaged data) is not waited for without end.
        const u32 now = plat::GetTickCount();
        if (m_Action->GetPosition() != position) {
            position = m_Action->GetPosition();
            moved = now;
        } else if (now - moved >= kStalledMs) {
            m_Action->PauseAnimation();
            break;
        }
        plat::WaitForNextFrame();
    }
    if (plat::IsWindow(previous))
        plat::SetCapture(previous);
    else
        plat::ReleaseCapture();
    m_Running = 0;
    return 1;
}
