/*
 * Gathers messages from the posted queue, input, the quit flag, dirty windows and timers, hands
 * them to the caller one at a time, and gives default handling to those sent on to DefWindowProc.
 * The blocking calls repeat a retrieval pass, presenting and then sleeping until the next timer or
 * caret change between passes. Other threads may add to the posted queue, so it is used under
 * postLock; the remaining state is used here without a lock and belongs to the UI thread.
 */
#include "platform/window/termination.h"
#include "platform/window/window_state.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace detail {

// A range of 0 to 0 means no filter; any other pair is inclusive at both ends.
bool InRange(u32 message, u32 min, u32 max) {
    return (min == 0 && max == 0) || (min <= message && message <= max);
}

// Tests whether two inclusive ranges overlap: 5..10 meets 10..20 because 5 <= 20 and 10 <= 10.
bool RangeMeets(u32 min, u32 max, u32 first, u32 last) {
    return (min == 0 && max == 0) || (min <= last && first <= max);
}

namespace {

bool Matches(const Message& m, WindowHandle filter, u32 min, u32 max) {
    return (filter == kNoWindow || m.window == filter) && InRange(m.message, min, max);
}

// The signed difference survives tick wraparound: due 0xFFFFFFF0 and now 0x10 give 0x20, so it is
// due. This holds only while the two lie less than 2^31 ms apart.
bool DueNow(u32 due, u32 now) {
    return static_cast<i32>(now - due) >= 0;
}

// Picks the longest overdue timer, so a short period cannot starve the others; on a tie the
// earlier entry wins. The result points into the timer list and must be used before that list
// changes.
TimerRec* DueTimer(WindowHandle filter, u32 now) {
    TimerRec* best = nullptr;
    for (TimerRec& t : S().timers) {
        if (filter != kNoWindow && t.window != filter) continue;
        if (!DueNow(t.due, now)) continue;
        if (!best || static_cast<i32>(t.due - best->due) < 0) best = &t;
    }
    return best;
}

// Called only when a message is removed, so a mere peek leaves the values behind GetMessageTime
// and GetMessagePos alone.
void Stamp(const Message& m) {
    State& s = S();
    s.messageTime = m.time;
    s.messagePos = m.pt;
}

} // namespace

// Takes postLock itself. The mutex is not recursive, so the caller must not already hold it.
void PurgePosted(WindowHandle w) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.postLock);
    s.posted.erase(
        std::remove_if(s.posted.begin(), s.posted.end(), [w](const Message& m) { return m.window == w; }),
        s.posted.end());
}

void KillTimersOf(WindowHandle w) {
    auto& t = S().timers;
    t.erase(std::remove_if(t.begin(), t.end(), [w](const TimerRec& x) { return x.window == w; }), t.end());
}

// Returns how long a wait may last before a timer matching the filter or a caret blink needs
// attention, or kInfinite if neither is pending.
u32 NextWakeDelay(WindowHandle filter, u32 min, u32 max) {
    State& s = S();
    const u32 now = s.backend->Ticks();
    u32 delay = Backend::kInfinite;
    if (InRange(WM_TIMER, min, max))
        for (const TimerRec& t : s.timers) {
            if (filter != kNoWindow && t.window != filter) continue;
            // An overdue timer must give 0, because the unsigned subtraction would wrap to a huge
            // delay.
            const u32 d = DueNow(t.due, now) ? 0 : t.due - now;
            delay = std::min(delay, d);
        }
    if (s.backend->IsRealTime() && s.caret.exists && s.caret.hideCount == 0) {
        // The floor of 1 keeps the modulo below from dividing by zero.
        const u32 blink = std::max<u32>(1, s.config.caretBlinkTime);
        const u32 elapsed = now - s.caret.phaseStart;
        // Time left to the next blink edge: with blink 500 and elapsed 1200, 500 - 200 = 300. The
        // remainder is below blink, so the result is at least 1.
        delay = std::min(delay, blink - elapsed % blink);
    }
    return delay;
}

// One retrieval pass in the order: posted, input, quit, paint, timer. A termination signal ends the program
// here first, in whatever loop it looks.
bool Retrieve(Message* out, WindowHandle filter, u32 min, u32 max, bool remove) {
    if (PendingTerminationSignal() != 0) EndForPendingSignal();
    State& s = S();
    PullInput();
    PaintDesktop();
    {
        // A unique_lock allows the early unlock below. Find runs while it is held, so Find must
        // not take postLock.
        std::unique_lock<std::mutex> lock(s.postLock);
        for (auto it = s.posted.begin(); it != s.posted.end();) {
            if (it->window != kNoWindow &&
                !Find(it->window)) { // posted from another thread to a window now gone
                it = s.posted.erase(it);
                continue;
            }
            // The first match from the front wins; messages that do not match keep their place and
            // order.
            if (Matches(*it, filter, min, max)) {
                *out = *it;
                if (remove) {
                    s.posted.erase(it);
                    lock.unlock();
                    Stamp(*out);
                }
                return true;
            }
            ++it;
        }
    }
    if (RetrieveInput(out, filter, min, max, remove)) return true;
    const u32 now = s.backend->Ticks();
    // Quit is a flag, not a queue entry, so matching posted messages and input go out first. A
    // call that filters on a window does not see it.
    if (s.quit && filter == kNoWindow && InRange(WM_QUIT, min, max)) {
        *out = Message{kNoWindow, WM_QUIT, static_cast<WParam>(s.quitCode), 0, now, s.cursorPos};
        if (remove) {
            s.quit = false;
            Stamp(*out);
        }
        return true;
    }
    if (InRange(WM_PAINT, min, max)) {
        // The procedure called for WM_NCPAINT may dirty windows again, so the cap keeps one pass
        // from looping forever; at the cap, control goes on to timers.
        for (int guard = 0; guard < 4096; ++guard) {
            const WindowHandle w = FindPaintWindow(filter);
            WindowRec* r = Find(w);
            if (!r) break;
            if (r->ncDirty) {
                // Cleared before the call, so a frame dirtied again during WM_NCPAINT is not
                // forgotten.
                r->ncDirty = false;
                CallProc(w, WM_NCPAINT, 1, 0);
                // The procedure may have destroyed the window, so the record is looked up again. A
                // window with only its frame dirty gets no WM_PAINT and the search moves on.
                r = Find(w);
                if (!r || r->update.IsEmpty()) continue;
            }
            *out = Message{w, WM_PAINT, 0, 0, now, s.cursorPos};
            // Removal does not touch the update region; that is left to whoever handles the
            // message.
            if (remove) Stamp(*out);
            return true;
        }
    }
    if (InRange(WM_TIMER, min, max)) {
        if (TimerRec* t = DueTimer(filter, now)) {
            *out = Message{t->window, WM_TIMER, t->id, 0, now, s.cursorPos};
            if (remove) {
                // Rearmed from now, not from the old due time, so missed periods merge: period
                // 100, due 1000, now 1350 gives one message and a next due time of 1450.
                t->due = now + t->period;
                Stamp(*out);
            }
            return true;
        }
    }
    return false;
}

} // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------------------------------------
// Sending, posting and retrieving.

LResult SendMessage(WindowHandle w, u32 message, WParam wParam, LParam lParam) {
    // Calls the procedure directly, without the queue. A result of 0 can mean a missing window or
    // simply the procedure's own answer.
    if (!Find(w)) return 0;
    return CallProc(w, message, wParam, lParam);
}

bool PostMessage(WindowHandle w, u32 message, WParam wParam, LParam lParam) {
    State* s = Current();
    if (!s) return false;
    // Window lookup is kept to the UI thread. Posts from elsewhere are accepted unchecked, and
    // Retrieve drops those whose window is gone.
    const bool ui = std::this_thread::get_id() == s->uiThread;
    if (ui && w != kNoWindow && !Find(w)) return false;
    {
        std::lock_guard<std::mutex> lock(s->postLock);
        // Checked under the same lock as the push, so two posting threads cannot both take the
        // last slot.
        if (s->posted.size() >= s->config.postedLimit) return false;
        const u32 now = s->backend->Ticks();
        s->posted.push_back(Message{w, message, wParam, lParam, now, ui ? s->cursorPos : Point{}});
    }
    // The UI thread may be asleep in Wait with a long delay, so a post from another thread has to
    // wake it.
    if (!ui) s->backend->Wake();
    return true;
}

void PostQuitMessage(int exitCode) {
    State* s = Current();
    if (!s) return;
    // Repeated calls before retrieval yield a single WM_QUIT carrying the last exit code.
    s->quit = true;
    s->quitCode = exitCode;
}

bool PeekMessage(Message* out, WindowHandle w, u32 filterMin, u32 filterMax, u32 removeFlags) {
    if (!Current() || !out) return false;
    const bool found = Retrieve(out, w, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0);
    // Presents only when nothing was found, so a run of waiting messages is handled before the
    // screen is updated.
    if (!found) PresentIfNeeded(false);
    return found;
}

bool GetMessage(Message* out, WindowHandle w, u32 filterMin, u32 filterMax) {
    if (!Current() || !out) return false;
    for (;;) {
        // False is returned for WM_QUIT, and also above for a null pointer or absent state, so a
        // loop on this result ends in each case.
        if (Retrieve(out, w, filterMin, filterMax, true)) return out->message != WM_QUIT;
        PresentIfNeeded(true);
        S().backend->Wait(NextWakeDelay(w, filterMin, filterMax));
    }
}

bool WaitMessage() {
    if (!Current()) return false;
    Message m;
    for (;;) {
        // Looks without removing, so the message is still there for the caller's next retrieval.
        if (Retrieve(&m, kNoWindow, 0, 0, false)) return true;
        PresentIfNeeded(true);
        S().backend->Wait(NextWakeDelay(kNoWindow, 0, 0));
    }
}

LResult DispatchMessage(const Message* m) {
    // The window may have been destroyed since retrieval; such messages, and those without a
    // window, are dropped with 0.
    if (!m || m->window == kNoWindow || !Find(m->window)) return 0;
    return CallProc(m->window, m->message, m->wParam, m->lParam);
}

// True means the message was a key message, even if no character was produced or the queue was
// full.
bool TranslateMessage(const Message* m) {
    if (!m || !Current()) return false;
    const u32 msg = m->message;
    if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN && msg != WM_KEYUP && msg != WM_SYSKEYUP) return false;
    if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
        const u8 ch = CharForKey(static_cast<u32>(m->wParam & 0xFF));
        if (ch != 0) {
            State& s = S();
            std::lock_guard<std::mutex> lock(s.postLock);
            // The character goes into the posted queue, which Retrieve searches before input, so
            // it is ahead of later keystrokes. It keeps the key's own time and position.
            if (s.posted.size() < s.config.postedLimit)
                s.posted.push_back(Message{m->window, msg == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, m->lParam,
                                           m->time, m->pt});
        }
    }
    return true;
}

u32 GetMessageTime() {
    return Current() ? S().messageTime : 0;
}
Point GetMessagePos() {
    return Current() ? S().messagePos : Point{};
}
u32 GetTickCount() {
    return Current() ? S().backend->Ticks() : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Timers.

WParam SetTimer(WindowHandle w, WParam id, u32 periodMs) {
    if (!Find(w) || IsDesktop(w)) return 0;
    State& s = S();
    // The lower bound keeps a period of 0 from firing constantly; the upper bound keeps due times
    // within reach of the signed comparison in DueNow.
    const u32 period = std::clamp<u32>(periodMs, 10, 0x7FFFFFFF);
    const u32 due = s.backend->Ticks() + period;
    // Setting an existing window and id pair rearms it in place, so pairs stay unique and
    // KillTimer need erase only one entry.
    for (TimerRec& t : s.timers)
        if (t.window == w && t.id == id) {
            t.period = period;
            t.due = due;
            return 1;
        }
    s.timers.push_back(TimerRec{w, id, period, due});
    return 1;
}

bool KillTimer(WindowHandle w, WParam id) {
    if (!Current()) return false;
    auto& t = S().timers;
    const auto it =
        std::find_if(t.begin(), t.end(), [&](const TimerRec& x) { return x.window == w && x.id == id; });
    if (it == t.end()) return false;
    t.erase(it);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// The default procedure.

LResult DefWindowProc(WindowHandle w, u32 message, WParam wParam, LParam lParam) {
    WindowRec* r = Find(w);
    if (!r) return 0;
    switch (message) {
    case WM_NCCREATE:
        return 1;
    case WM_CLOSE:
        DestroyWindow(w);
        return 0;
    case WM_SETTEXT:
        r->title = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (HasFrame(*r)) DrawFrame(w);
        return 1;
    case WM_GETTEXT: {
        char* buf = reinterpret_cast<char*>(lParam);
        // A size of 0 is refused because wParam - 1 would wrap around and allow the full title to
        // be copied.
        if (!buf || wParam == 0) return 0;
        // One byte is kept for the terminator: title "Editor" with wParam 4 copies "Edi" and
        // returns 3.
        const std::size_t n = std::min<std::size_t>(r->title.size(), wParam - 1);
        std::memcpy(buf, r->title.data(), n);
        buf[n] = 0;
        return static_cast<LResult>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LResult>(r->title.size());
    case WM_PAINT: {
        PaintStruct ps;
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        // A negative background means the class has none; 0 reports that nothing was erased.
        if (!r->cls || r->cls->background < 0) return 0;
        Region area =
            r->paintDepth > 0 ? r->painting : VisibleRegion(w, true, (r->style & WS_CLIPCHILDREN) != 0);
        S().screen->Fill(area, static_cast<u8>(r->cls->background));
        return 1;
    }
    case WM_NCPAINT:
        DrawFrame(w);
        return 0;
    case WM_NCACTIVATE:
        r->ncActive = wParam != 0;
        if (HasFrame(*r)) DrawFrame(w);
        return 1;
    case WM_NCHITTEST: {
        const Point pt{XFromLParam(lParam), YFromLParam(lParam)};
        const Rect win = WindowScreenRect(*r);
        // Tests run from outside inward: off the window, client area, caption; whatever remains is
        // border.
        if (!win.Contains(pt)) return HTNOWHERE;
        const Rect client = ClientScreenRect(*r);
        if (client.Contains(pt)) return HTCLIENT;
        // Compared against the full mask, since WS_CAPTION combines several bits and one of them
        // alone is no caption.
        if ((r->style & WS_CAPTION) == WS_CAPTION) {
            const Rect in = Insets(*r);
            const int cap = S().config.captionHeight;
            // The left inset doubles as the frame thickness above the caption. With the window at
            // 0..200, side insets 4 and cap 20, x 4..23 is the system menu, 176..195 is close and
            // the rest between is caption.
            const int captionTop = win.top + in.left;
            if (pt.y >= captionTop && pt.y < captionTop + cap && pt.x >= win.left + in.left &&
                pt.x < win.right - in.right) {
                if (r->style & WS_SYSMENU) {
                    if (pt.x < win.left + in.left + cap) return HTSYSMENU;
                    if (pt.x >= win.right - in.right - cap) return HTCLOSE;
                }
                return HTCAPTION;
            }
        }
        return HTBORDER;
    }
    case WM_MOUSEACTIVATE:
        // A child asks its parent first and passes on any nonzero answer, so an ancestor can
        // decide for the whole chain.
        if (!IsTopLevel(*r)) {
            const LResult p = SendMessage(r->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (p) return p;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // The low word is the activation state and a nonzero high word means minimized; focus is
        // taken only when active and not minimized.
        if (LoWord(wParam) != WA_INACTIVE && HiWord(wParam) == 0) SetFocus(w);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const auto* wp = reinterpret_cast<const WindowPos*>(lParam);
        if (!wp) return 0;
        const Rect win = WindowScreenRect(*r);
        const Rect client = ClientScreenRect(*r);
        // Gives the client origin in the coordinates of r->rect: rect.left 50, window at screen
        // 150 and client at 154 send 54.
        if (!(wp->flags & SWP_NOMOVE))
            SendMessage(
                w, WM_MOVE, 0,
                MakeLParam(r->rect.left + client.left - win.left, r->rect.top + client.top - win.top));
        // The WM_MOVE handler may have destroyed the window, hence the second lookup before
        // WM_SIZE.
        if (!(wp->flags & SWP_NOSIZE) && Find(w))
            SendMessage(w, WM_SIZE, (r->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED,
                        MakeLParam(client.Width(), client.Height()));
        return 0;
    }
    case WM_NCLBUTTONDOWN:
        if (wParam == static_cast<WParam>(HTCAPTION)) {
            if (IsTopLevel(*r)) SetActiveInternal(w, WA_ACTIVE);
            RunMoveLoop(w);
        } else if (wParam == static_cast<WParam>(HTCLOSE)) {
            // Only remembers the press; closing waits for a release on the same window's close
            // button.
            S().closePressed = w;
        }
        return 0;
    case WM_NCRBUTTONUP:
        if ((wParam == static_cast<WParam>(HTCAPTION) || wParam == static_cast<WParam>(HTSYSMENU)) &&
            (r->style & WS_SYSMENU) && GetNonClientHooks().systemMenu)
            GetNonClientHooks().systemMenu(w, {XFromLParam(lParam), YFromLParam(lParam)});
        return 0;
    case WM_NCLBUTTONUP: {
        State& s = S();
        const bool pressed = s.closePressed == w;
        // Cleared on any release here, so dragging off the button cancels the close and an old
        // press cannot pair with a later release.
        s.closePressed = kNoWindow;
        if (pressed && wParam == static_cast<WParam>(HTCLOSE))
            SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    }
    case WM_NCLBUTTONDBLCLK:
        if (wParam == static_cast<WParam>(HTSYSMENU) && (r->style & WS_SYSMENU))
            SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam is set while Alt is down. The close command goes to the root window, so
        // Alt+F4 works with focus in a child.
        if (wParam == VK_F4 && (static_cast<std::uintptr_t>(lParam) & (1u << 29))) {
            const WindowHandle root = RootOf(w);
            SendMessage(root != kNoWindow ? root : w, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        if (wParam == VK_SPACE && (static_cast<std::uintptr_t>(lParam) & (1u << 29)) &&
            GetNonClientHooks().systemMenu) {
            // Alt+Space: the system menu of the top-level window, under its caption's left end.
            const WindowHandle root = RootOf(w) != kNoWindow ? RootOf(w) : w;
            WindowRec* rr = Find(root);
            if (rr && (rr->style & WS_SYSMENU)) {
                const Rect win = WindowScreenRect(*rr);
                const Rect in = Insets(*rr);
                GetNonClientHooks().systemMenu(root, {win.left + in.left, win.top + in.top});
            }
        }
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked off, so 0xF012 and 0xF010 select the same case.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // CS_NOCLOSE is enforced here for the close button, system menu double-click and
            // Alt+F4 alike; a WM_CLOSE sent directly bypasses it.
            if (!(r->cls && (r->cls->style & CS_NOCLOSE))) SendMessage(w, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(w, SW_MINIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(w, SW_RESTORE);
            return 0;
        case SC_MOVE:
            RunMoveLoop(w);
            return 0;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

} // namespace plat
