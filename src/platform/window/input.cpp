/*
 * Turns raw backend events into window messages and keeps activation, focus, capture and key state
 * in step with them. PullInput empties the backend into a queue and updates asyncKeys at once;
 * RetrieveInput looks for the first queued event that fits the caller's filter, Route works out
 * its message, and Accept applies its effects, syncKeys among them, when it is taken. So a program
 * sees the key state that belongs to the message it took. Many steps send messages, and a handler
 * can destroy windows or move the activation, which is why handles are so often looked up again
 * after a send.
 */
#include "platform/window/window_state.h"

#include <algorithm>
#include <cstdlib>

namespace plat {

namespace detail {

namespace {

// Each key state byte uses two bits: the top one while the key is down, the lowest flipping with
// each fresh press, which gives Caps Lock and Num Lock their state.
constexpr u8 kDown = 0x80;
constexpr u8 kToggled = 0x01;

// Maps the sided Shift, Ctrl and Alt codes to the generic ones; other codes are cut to 8 bits, so
// the result can index the key tables.
u32 GenericKey(u32 vk) {
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return vk & 0xFF;
    }
}

bool Held(const u8* keys, u32 vk) {
    return (keys[vk & 0xFF] & kDown) != 0;
}

// Key state after a key goes down or up; the generic Shift, Ctrl and Alt follow either side.
void ApplyKey(u8* keys, u32 vk, bool down, bool repeat) {
    const u32 generic = GenericKey(vk);
    auto set = [&](u32 k) {
        if (down) {
            // Only a fresh press flips the toggle; a held key that repeats would otherwise switch
            // Caps Lock back and forth.
            if (!repeat && !(keys[k] & kDown)) keys[k] ^= kToggled;
            keys[k] |= kDown;
        } else {
            // Release clears just the down bit, so the toggle outlives the key press.
            keys[k] &= static_cast<u8>(~kDown);
        }
    };
    set(vk & 0xFF);
    if (generic != (vk & 0xFF)) {
        if (down) {
            set(generic);
        } else {
            // The generic key stays down while the other side is held: with both Shift keys down,
            // releasing the left one clears VK_LSHIFT but leaves VK_SHIFT set until the right one
            // goes up.
            const bool otherSide = generic == VK_SHIFT ? Held(keys, vk == VK_LSHIFT ? VK_RSHIFT : VK_LSHIFT)
                                   : generic == VK_CONTROL
                                       ? Held(keys, vk == VK_LCONTROL ? VK_RCONTROL : VK_LCONTROL)
                                       : Held(keys, vk == VK_LMENU ? VK_RMENU : VK_LMENU);
            if (!otherSide) set(generic);
        }
    }
}

u32 ButtonKey(u8 button) {
    return button == InputEvent::kRight    ? VK_RBUTTON
           : button == InputEvent::kMiddle ? VK_MBUTTON
                                           : VK_LBUTTON;
}

// Builds the MK_ bits of a mouse message from a key table. PullInput stores the result with the
// event, so the message shows the keys as they were when the event was read.
WParam MouseKeys(const u8* keys) {
    WParam mk = 0;
    if (Held(keys, VK_LBUTTON)) mk |= MK_LBUTTON;
    if (Held(keys, VK_RBUTTON)) mk |= MK_RBUTTON;
    if (Held(keys, VK_MBUTTON)) mk |= MK_MBUTTON;
    if (Held(keys, VK_SHIFT)) mk |= MK_SHIFT;
    if (Held(keys, VK_CONTROL)) mk |= MK_CONTROL;
    return mk;
}

// Applies an event to either key table. Moves, characters and application events leave the keys
// alone.
void ApplyToState(u8* keys, const InputEvent& ev) {
    switch (ev.kind) {
    case InputEvent::Kind::ButtonDown:
    case InputEvent::Kind::ButtonUp:
        ApplyKey(keys, ButtonKey(ev.button), ev.kind == InputEvent::Kind::ButtonDown, false);
        break;
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp:
        ApplyKey(keys, ev.vk, ev.kind == InputEvent::Kind::KeyDown, ev.repeat);
        break;
    default:
        break;
    }
}

// Set-1 scan codes of the keys, as the key messages carry them in bits 16-23.
u32 ScanCode(u32 vk) {
    // Scan codes run on along each keyboard row, so a code is the row's start plus the position: E
    // is third in its row, 0x10 + 2 = 0x12. The 0 stands after the 9, which gives it 0x02 + 9 =
    // 0x0B.
    static const char* const rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const u32 starts[] = {0x02, 0x10, 0x1E, 0x2C};
    for (int i = 0; i < 4; ++i)
        for (const char* c = rows[i]; *c; ++c)
            if (static_cast<u32>(*c) == vk) return starts[i] + static_cast<u32>(c - rows[i]);
    // F1 to F10 are consecutive from 0x3B to 0x44; F11 and F12 lie elsewhere and are in the table.
    if (vk >= VK_F1 && vk <= VK_F1 + 9) return 0x3B + (vk - VK_F1);
    static const struct {
        u32 vk;
        u8 scan;
    } kScan[] = {
        {VK_ESCAPE, 0x01},      {VK_OEM_MINUS, 0x0C},   {VK_OEM_PLUS, 0x0D},    {VK_BACK, 0x0E},
        {VK_TAB, 0x0F},         {VK_OEM_4, 0x1A},       {VK_OEM_6, 0x1B},       {VK_RETURN, 0x1C},
        {VK_CONTROL, 0x1D},     {VK_LCONTROL, 0x1D},    {VK_RCONTROL, 0x1D},    {VK_OEM_1, 0x27},
        {VK_OEM_7, 0x28},       {VK_OEM_3, 0x29},       {VK_SHIFT, 0x2A},       {VK_LSHIFT, 0x2A},
        {VK_OEM_5, 0x2B},       {VK_OEM_COMMA, 0x33},   {VK_OEM_PERIOD, 0x34},  {VK_OEM_2, 0x35},
        {VK_DIVIDE, 0x35},      {VK_RSHIFT, 0x36},      {VK_MULTIPLY, 0x37},    {VK_MENU, 0x38},
        {VK_LMENU, 0x38},       {VK_RMENU, 0x38},       {VK_SPACE, 0x39},       {VK_CAPITAL, 0x3A},
        {VK_NUMLOCK, 0x45},     {VK_SCROLL, 0x46},      {VK_HOME, 0x47},        {VK_NUMPAD0 + 7, 0x47},
        {VK_UP, 0x48},          {VK_NUMPAD0 + 8, 0x48}, {VK_PRIOR, 0x49},       {VK_NUMPAD0 + 9, 0x49},
        {VK_SUBTRACT, 0x4A},    {VK_LEFT, 0x4B},        {VK_NUMPAD0 + 4, 0x4B}, {VK_NUMPAD0 + 5, 0x4C},
        {VK_RIGHT, 0x4D},       {VK_NUMPAD0 + 6, 0x4D}, {VK_ADD, 0x4E},         {VK_END, 0x4F},
        {VK_NUMPAD0 + 1, 0x4F}, {VK_DOWN, 0x50},        {VK_NUMPAD0 + 2, 0x50}, {VK_NEXT, 0x51},
        {VK_NUMPAD0 + 3, 0x51}, {VK_INSERT, 0x52},      {VK_NUMPAD0, 0x52},     {VK_DELETE, 0x53},
        {VK_DECIMAL, 0x53},     {VK_F1 + 10, 0x57},     {VK_F12, 0x58},
    };
    for (const auto& k : kScan)
        if (k.vk == vk) return k.scan;
    // Keys without an entry report scan code 0 and still get their message.
    return 0;
}

// Keys that share a scan code with another key and are told apart by the extended bit: VK_LEFT and
// the keypad 4 both have 0x4B. A backend can also set the bit itself through InputEvent::extended.
bool IsExtendedKey(u32 vk) {
    switch (vk) {
    case VK_HOME:
    case VK_UP:
    case VK_PRIOR:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_END:
    case VK_DOWN:
    case VK_NEXT:
    case VK_INSERT:
    case VK_DELETE:
    case VK_DIVIDE:
    case VK_RCONTROL:
    case VK_RMENU:
        return true;
    default:
        return false;
    }
}

// Where a raw event goes, decided without side effects beyond hit-test messages.
struct Routed {
    Message m;
    LResult hit = HTCLIENT;
    // Set for button presses only, so that Accept runs mouse activation and the double-click
    // memory for nothing else.
    bool down = false;
    bool dbl = false;
    u8 button = 0;
};

// Finds the window that takes the mouse at pt by asking the deepest one there and, while the
// answer is HTTRANSPARENT, leaving it out and asking the next. The loop gives up after 64 windows.
WindowHandle HitTest(Point pt, LResult* hit) {
    State& s = S();
    std::vector<WindowHandle> excluded;
    for (int guard = 0; guard < 64; ++guard) {
        const WindowHandle w = DeepestAt(s.desktop, pt, excluded);
        if (w == kNoWindow || IsDesktop(w)) return kNoWindow;
        const LResult h = SendMessage(w, WM_NCHITTEST, 0, MakeLParam(pt.x, pt.y));
        if (h != HTTRANSPARENT) {
            *hit = h;
            // The handler may have destroyed its own window while answering.
            return Find(w) ? w : kNoWindow;
        }
        excluded.push_back(w);
    }
    return kNoWindow;
}

// A press is a double-click if it matches the last one in button, window and area, and is close
// enough in time and place.
bool IsDoubleClick(const QueuedInput& q, WindowHandle target, bool client) {
    State& s = S();
    const LastClick& c = s.lastClick;
    if (!c.valid || c.button != q.ev.button || c.window != target || c.client != client) return false;
    // Client areas need the class to ask for double-clicks; captions and borders get them
    // regardless.
    if (client) {
        WindowRec* r = Find(target);
        if (!r || !r->cls || !(r->cls->style & CS_DBLCLKS)) return false;
    }
    // The unsigned difference stays correct when the tick count wraps between the two clicks.
    if (q.ev.time - c.time > s.config.doubleClickTime) return false;
    // The configured size is the full width around the first click: 4 allows 2 pixels to either
    // side.
    return std::abs(q.ev.pt.x - c.pt.x) <= s.config.doubleClickWidth / 2 &&
           std::abs(q.ev.pt.y - c.pt.y) <= s.config.doubleClickHeight / 2;
}

// Builds the message for a queued event without changing input state, so that a peek can call it
// repeatedly. Answers false when no window can take the event.
bool Route(const QueuedInput& q, Routed* out) {
    State& s = S();
    const InputEvent& ev = q.ev;
    Routed r;
    r.m.time = ev.time;
    r.m.pt = ev.pt;
    switch (ev.kind) {
    case InputEvent::Kind::MouseMove:
    case InputEvent::Kind::ButtonDown:
    case InputEvent::Kind::ButtonUp: {
        WindowHandle target;
        // A window with the capture gets mouse events wherever the pointer is, without a hit test
        // and as client messages, so its coordinates can be negative or beyond its size.
        if (Find(s.capture)) {
            target = s.capture;
            r.hit = HTCLIENT;
        } else {
            target = HitTest(ev.pt, &r.hit);
        }
        WindowRec* t = Find(target);
        if (!t || r.hit == HTNOWHERE || r.hit == HTERROR) return false;
        const WindowRec* root = Find(RootOf(target));
        // A disabled top-level window shuts out the mouse for everything inside it, which is what
        // keeps a modal dialog's owner quiet.
        if (!root || (root->style & WS_DISABLED)) return false;
        const bool client = r.hit == HTCLIENT;
        r.button = ev.button;
        u32 msg;
        if (ev.kind == InputEvent::Kind::MouseMove) {
            msg = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
        } else {
            const u32 base = client ? (ev.button == InputEvent::kRight    ? WM_RBUTTONDOWN
                                       : ev.button == InputEvent::kMiddle ? WM_MBUTTONDOWN
                                                                          : WM_LBUTTONDOWN)
                                    : (ev.button == InputEvent::kRight    ? WM_NCRBUTTONDOWN
                                       : ev.button == InputEvent::kMiddle ? WM_NCMBUTTONDOWN
                                                                          : WM_NCLBUTTONDOWN);
            r.down = ev.kind == InputEvent::Kind::ButtonDown;
            r.dbl = r.down && IsDoubleClick(q, target, client);
            // Relies on the order down, up, double-click: a second right press in a client area is
            // 0x0204 + 2 = 0x0206, its release 0x0204 + 1 = 0x0205.
            msg = r.down ? (r.dbl ? base + 2 : base) : base + 1;
        }
        r.m.window = target;
        r.m.message = msg;
        if (client) {
            const Rect c = ClientScreenRect(*t);
            r.m.wParam = q.mk;
            // Relative to the client area: a point at screen x 110 over a client area that starts
            // at 100 becomes 10.
            r.m.lParam = MakeLParam(ev.pt.x - c.left, ev.pt.y - c.top);
        } else {
            r.m.wParam = static_cast<WParam>(r.hit);
            r.m.lParam = MakeLParam(ev.pt.x, ev.pt.y);
        }
        break;
    }
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp: {
        const bool hasFocus = Find(s.focus) != nullptr;
        // With no focus window the active window gets the keys, and as system keys, because
        // hasFocus is false below.
        const WindowHandle target = hasFocus ? s.focus : s.active;
        if (!Find(target)) return false;
        const u32 vk = GenericKey(ev.vk);
        const bool down = ev.kind == InputEvent::Kind::KeyDown;
        // Alt with Ctrl doesn't count as a system key, since that pair is how AltGr arrives.
        const bool sys = (q.alt && !q.ctrl) || vk == VK_F10 || !hasFocus;
        // Repeat count 1 in the low word and the scan code from bit 16. Pressing A gives
        // 0x001E0001; its release, with bits 30 and 31 added below, gives 0xC01E0001.
        u32 lp = 1u | (ScanCode(ev.vk) << 16);
        if (ev.extended || IsExtendedKey(ev.vk)) lp |= 1u << 24;
        if (q.alt) lp |= 1u << 29;
        // Bit 30 says the key was down before this event, which is true of each release and of a
        // repeated press.
        if (!down || q.wasDown) lp |= 1u << 30;
        if (!down) lp |= 1u << 31;
        r.m.window = target;
        r.m.message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        r.m.wParam = vk;
        r.m.lParam = static_cast<LParam>(lp);
        r.m.pt = s.cursorPos;
        break;
    }
    case InputEvent::Kind::Character:
        if (!Find(s.focus) || ev.character == 0) return false;
        r.m.window = s.focus;
        r.m.message = WM_CHAR;
        r.m.wParam = ev.character;
        r.m.lParam = 1;
        r.m.pt = s.cursorPos;
        break;
    case InputEvent::Kind::Close:
        // The close request takes the route of the system menu's Close command, so the window can
        // refuse it like any other.
        r.m.window = MainWindow();
        if (r.m.window == kNoWindow) return false;
        r.m.message = WM_SYSCOMMAND;
        r.m.wParam = SC_CLOSE;
        r.m.lParam = 0;
        r.m.pt = s.cursorPos;
        break;
    default:
        return false;
    }
    *out = r;
    return true;
}

// The effects of taking a routed event: mouse activation, the double-click memory, key state.
// Answers false when the activation ate the click.
bool Accept(const QueuedInput& q, const Routed& r) {
    State& s = S();
    if (r.down) {
        const WindowHandle root = RootOf(r.m.window);
        // Only a press outside the active top-level window asks about activation; clicks within it
        // go straight through.
        if (root != kNoWindow && root != s.active) {
            const u32 downMsg = r.m.message;
            const LResult a = SendMessage(r.m.window, WM_MOUSEACTIVATE, ToParam(root),
                                          MakeLParam(static_cast<i32>(r.hit), static_cast<i32>(downMsg)));
            // The handler may have destroyed the window it agreed to activate, so it is looked up
            // again.
            if ((a == MA_ACTIVATE || a == MA_ACTIVATEANDEAT) && Find(root))
                SetActiveInternal(root, WA_CLICKACTIVE);
            if (a == MA_ACTIVATEANDEAT || a == MA_NOACTIVATEANDEAT) {
                // A swallowed click must not count as the first half of a double-click, yet the
                // button really is down, so the key state still changes.
                s.lastClick.valid = false;
                ApplyToState(s.syncKeys, q.ev);
                return false;
            }
            if (!Find(r.m.window)) return false;
        }
        if (r.dbl) {
            // Forgetting the click after a double-click makes a third quick press a plain one that
            // starts a new pair.
            s.lastClick.valid = false;
        } else {
            s.lastClick = LastClick{true, q.ev.time, q.ev.pt, r.m.window, r.button, r.hit == HTCLIENT};
        }
    }
    // Keeps the character the backend supplied with the key, or 0, for CharForKey to use.
    if (q.ev.kind == InputEvent::Kind::KeyDown) s.keyChars[GenericKey(q.ev.vk)] = q.ev.character;
    ApplyToState(s.syncKeys, q.ev);
    return true;
}

} // namespace

void PullInput() {
    // Runs the pollers, then moves the due backend events into the queue with a snapshot of the
    // keys at that time. Windows get nothing yet; that waits for RetrieveInput.
    State& s = S();
    if (!s.polling && !Pollers().empty()) {
        s.polling = true; // a poller that pumps messages does not poll again
        // Loops over a copy, so a poller that adds or removes pollers doesn't disturb the loop.
        const auto pollers = Pollers();
        for (const auto& [fn, ctx] : pollers)
            fn(ctx);
        s.polling = false;
    }
    InputEvent ev;
    while (s.backend->NextEvent(&ev)) {
        QueuedInput q;
        // Must be read before ApplyToState marks the key as down; a press of a key already held is
        // then treated as a repeat, whatever the backend said.
        if (ev.kind == InputEvent::Kind::KeyDown) q.wasDown = Held(s.asyncKeys, ev.vk);
        if (q.wasDown) ev.repeat = true;
        if (ev.kind == InputEvent::Kind::MouseMove || ev.kind == InputEvent::Kind::ButtonDown ||
            ev.kind == InputEvent::Kind::ButtonUp)
            s.cursorPos = ev.pt;
        ApplyToState(s.asyncKeys, ev);
        q.ev = ev;
        q.mk = MouseKeys(s.asyncKeys);
        // By now the release of Alt has cleared its own bit, so it is added back here; otherwise
        // the key-up would go out as WM_KEYUP and not WM_SYSKEYUP.
        q.alt = Held(s.asyncKeys, VK_MENU) ||
                (ev.kind == InputEvent::Kind::KeyUp && GenericKey(ev.vk) == VK_MENU);
        q.ctrl = Held(s.asyncKeys, VK_CONTROL);
        q.shift = Held(s.asyncKeys, VK_SHIFT);
        // Only neighbouring moves with the same buttons and modifiers merge. A click or key
        // between them keeps both, so the order of events is preserved.
        if (ev.kind == InputEvent::Kind::MouseMove && !s.input.empty() &&
            s.input.back().ev.kind == InputEvent::Kind::MouseMove && s.input.back().mk == q.mk) {
            s.input.back() = q; // moves coalesce: only the latest position counts
            continue;
        }
        s.input.push_back(q);
    }
}

// Walks the queue from the front and fills out with the first event whose message fits the window
// filter and the range. Events that don't fit stay queued for a later call. Answers false when
// nothing fits.
bool RetrieveInput(Message* out, WindowHandle filter, u32 min, u32 max, bool remove) {
    State& s = S();
    const bool wantMouse = RangeMeets(min, max, WM_MOUSEFIRST, WM_MOUSELAST) ||
                           RangeMeets(min, max, WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK);
    const bool wantKeys = RangeMeets(min, max, WM_KEYFIRST, WM_KEYLAST);
    const bool wantClose = InRange(WM_SYSCOMMAND, min, max);
    for (std::size_t i = 0; i < s.input.size();) {
        const InputEvent::Kind kind = s.input[i].ev.kind;
        if (kind == InputEvent::Kind::Activate || kind == InputEvent::Kind::Deactivate ||
            kind == InputEvent::Kind::Minimize || kind == InputEvent::Kind::Restore) {
            // Activation and minimising happen only at the front of the queue, once the input
            // before them has been dealt with; further back they are stepped over. They produce no
            // queued message of their own.
            if (i == 0) {
                s.input.pop_front();
                if (kind == InputEvent::Kind::Activate || kind == InputEvent::Kind::Deactivate) {
                    ApplyAppActivation(kind == InputEvent::Kind::Activate);
                } else {
                    const WindowHandle main = MainWindow();
                    // Skips the call when the window is already in the wanted state, for instance
                    // because the program minimised it itself.
                    if (main != kNoWindow && IsIconic(main) != (kind == InputEvent::Kind::Minimize))
                        ShowWindow(main,
                                   kind == InputEvent::Kind::Minimize ? SW_SHOWMINNOACTIVE : SW_RESTORE);
                }
                continue;
            }
            ++i;
            continue;
        }
        const bool mouse = kind == InputEvent::Kind::MouseMove || kind == InputEvent::Kind::ButtonDown ||
                           kind == InputEvent::Kind::ButtonUp;
        const bool keys = kind == InputEvent::Kind::KeyDown || kind == InputEvent::Kind::KeyUp ||
                          kind == InputEvent::Kind::Character;
        // Sorts out kinds that can't match before Route is called, which saves sending hit-test
        // messages for them.
        if ((mouse && !wantMouse) || (keys && !wantKeys) || (kind == InputEvent::Kind::Close && !wantClose)) {
            ++i;
            continue;
        }
        // A close asked for while the main window is disabled (a modal dialog or a print job runs, inside a
        // call that goes on with the pages) waits until the window takes input again.
        if (kind == InputEvent::Kind::Close && MainWindow() != kNoWindow && !IsWindowEnabled(MainWindow())) {
            ++i;
            continue;
        }
        Routed r;
        if (!Route(s.input[i], &r)) {
            // At the front, an event that no window can take is dropped, but its keys still count,
            // so a button released over nothing doesn't stay down. Further back it is kept, since
            // events before it may yet change where it goes.
            if (i == 0) {
                ApplyToState(s.syncKeys, s.input.front().ev);
                s.input.pop_front();
                continue;
            }
            ++i;
            continue;
        }
        if (!((filter == kNoWindow || r.m.window == filter) && InRange(r.m.message, min, max))) {
            ++i;
            continue;
        }
        // A peek stops here: no activation, no double-click memory and no change to the key state.
        if (!remove) {
            *out = r.m;
            return true;
        }
        // Copied and taken out of the queue first, because Accept sends messages and a handler may
        // read or add input itself.
        const QueuedInput q = s.input[i];
        s.input.erase(s.input.begin() + static_cast<std::ptrdiff_t>(i));
        if (!Accept(q, r)) {
            // Accept may have run handlers that changed the queue, so the old position means
            // nothing and the search starts over.
            i = 0;
            continue;
        }
        *out = r.m;
        s.messageTime = r.m.time;
        s.messagePos = r.m.pt;
        return true;
    }
    return false;
}

// Gives the character for a key press from syncKeys, the state as of the last message taken, or 0
// if the key types nothing.
u8 CharForKey(u32 vk) {
    State& s = S();
    vk &= 0xFF;
    const u8* k = s.syncKeys;
    const bool shift = Held(k, VK_SHIFT);
    const bool ctrl = Held(k, VK_CONTROL);
    const bool alt = Held(k, VK_MENU);
    const bool caps = (k[VK_CAPITAL] & kToggled) != 0;
    // The character that came with the key wins over the US table below, so other keyboard layouts
    // work. With Ctrl held the control characters are worked out instead.
    if (s.keyChars[vk] != 0 && !ctrl) return s.keyChars[vk];
    if (ctrl && alt) return 0;
    if (ctrl) {
        // Ctrl with a letter gives its place in the alphabet: Ctrl+C is 3.
        if (vk >= 'A' && vk <= 'Z') return static_cast<u8>(vk - 'A' + 1);
        switch (vk) {
        case VK_RETURN:
            return 10;
        case VK_BACK:
            return 127;
        case VK_OEM_4:
            return 27;
        case VK_OEM_5:
            return 28;
        case VK_OEM_6:
            return 29;
        case VK_SPACE:
            return ' ';
        default:
            return 0;
        }
    }
    // Shift and Caps Lock cancel each other out. A letter's key code is its capital, and adding 32
    // makes it small: 65 becomes 97.
    if (vk >= 'A' && vk <= 'Z') return static_cast<u8>((shift != caps) ? vk : vk + 32);
    // The string is in the order of the digits 0 to 9, so Shift+2 picks the third character, @.
    if (vk >= '0' && vk <= '9') return shift ? static_cast<u8>(")!@#$%^&*("[vk - '0']) : static_cast<u8>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return (k[VK_NUMLOCK] & kToggled) ? static_cast<u8>('0' + vk - VK_NUMPAD0) : 0;
    // Keys of the US layout: the character plain and with Shift.
    static const struct {
        u32 vk;
        char plain;
        char shifted;
    } kKeys[] = {
        {VK_SPACE, ' ', ' '},     {VK_RETURN, 13, 13},       {VK_BACK, 8, 8},
        {VK_TAB, 9, 9},           {VK_ESCAPE, 27, 27},       {VK_MULTIPLY, '*', '*'},
        {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},   {VK_DIVIDE, '/', '/'},
        {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
        {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
        {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
        {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
    };
    // Like the keypad digits, this types only with Num Lock on, and Shift makes no difference to
    // it.
    if (vk == VK_DECIMAL) return (k[VK_NUMLOCK] & kToggled) ? '.' : 0;
    for (const auto& key : kKeys)
        if (key.vk == vk) return static_cast<u8>(shift ? key.shifted : key.plain);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Activation.

void SetActiveInternal(WindowHandle w, u32 how, bool raise) {
    // Moves the activation to a top-level window, or to none, and tells both sides: first the old
    // window, then the application if it is newly active, then the new window. Other windows than
    // top-level ones are ignored.
    State& s = S();
    if (w != kNoWindow && (!Find(w) || !IsTopLevel(*Find(w)))) return;
    if (w != kNoWindow && raise) {
        // Raising comes before the check for an already active window, so activating it again
        // still brings it to the front.
        SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (!Find(w)) return;
    }
    if (w == s.active) return;
    const WindowHandle old = s.active;
    s.active = w;
    if (Find(old)) {
        SendMessage(old, WM_NCACTIVATE, 0, 0);
        SendMessage(old, WM_ACTIVATE, MakeWParam(WA_INACTIVE, IsIconic(old) ? 1 : 0), ToParam(w));
    }
    if (s.active != w) return; // a handler moved the activation on
    if (w == kNoWindow) {
        if (Find(s.focus)) SetFocus(kNoWindow);
        return;
    }
    // The first activation since the application became active is announced to its top-level
    // windows once; later switches among them skip this.
    if (!s.appAnnounced) {
        s.appAnnounced = true;
        s.appActive = true;
        WindowRec* d = Find(s.desktop);
        // A copy, because handlers may create or destroy top-level windows while the loop runs.
        const std::vector<WindowHandle> tops = d ? d->children : std::vector<WindowHandle>{};
        for (WindowHandle t : tops)
            if (Find(t)) SendMessage(t, WM_ACTIVATEAPP, 1, 0);
    }
    if (!Find(w) || s.active != w) return;
    SendMessage(w, WM_NCACTIVATE, 1, 0);
    SendMessage(w, WM_ACTIVATE, MakeWParam(how, IsIconic(w) ? 1 : 0), ToParam(old));
    // Placing the focus is left to the WM_ACTIVATE handler; a focus that still lies in another
    // top-level window afterwards is taken away.
    if (s.active == w && Find(s.focus) && RootOf(s.focus) != w) SetFocus(kNoWindow);
}

// Picks a successor for a window that is going away: its owner if that can be active, otherwise
// the first eligible window in the desktop's child list, otherwise none.
void ActivateOther(WindowHandle leaving) {
    State& s = S();
    WindowRec* l = Find(leaving);
    WindowHandle next = kNoWindow;
    auto eligible = [&](WindowHandle c) {
        WindowRec* r = Find(c);
        return r && c != leaving && !r->destroying && IsTopLevel(*r) && OnScreen(*r) &&
               !(r->style & WS_DISABLED);
    };
    if (l && eligible(l->owner)) {
        next = l->owner;
    } else if (WindowRec* d = Find(s.desktop)) {
        for (WindowHandle c : d->children)
            if (eligible(c)) {
                next = c;
                break;
            }
    }
    SetActiveInternal(next, WA_ACTIVE);
}

// Handles the application gaining or losing activation as a whole. The active window is remembered
// on the way out and restored on the way in; repeated notices of the same state do nothing.
void ApplyAppActivation(bool active) {
    State& s = S();
    if (active) {
        if (s.appActive) return;
        s.appActive = true;
        s.appAnnounced = false;
        WindowHandle w = s.savedActive;
        s.savedActive = kNoWindow;
        WindowRec* r = Find(w);
        // The remembered window is gone or no longer on screen, so another one is chosen.
        if (!r || !OnScreen(*r)) {
            ActivateOther(kNoWindow);
            return;
        }
        // Cleared so that SetActiveInternal doesn't take w for the active window already and
        // return without sending the messages.
        s.active = kNoWindow;
        SetActiveInternal(w, WA_ACTIVE);
        return;
    }
    if (!s.appActive) return;
    if (Find(s.capture)) ReleaseCapture();
    const WindowHandle old = s.active;
    s.savedActive = old;
    // Cleared before the messages go out, so that a handler asking for the active window gets
    // none.
    s.active = kNoWindow;
    if (Find(old)) {
        SendMessage(old, WM_NCACTIVATE, 0, 0);
        SendMessage(old, WM_ACTIVATE, MakeWParam(WA_INACTIVE, IsIconic(old) ? 1 : 0), 0);
    }
    WindowRec* d = Find(s.desktop);
    const std::vector<WindowHandle> tops = d ? d->children : std::vector<WindowHandle>{};
    for (WindowHandle t : tops)
        if (Find(t)) SendMessage(t, WM_ACTIVATEAPP, 0, 0);
    if (Find(s.focus)) SetFocus(kNoWindow);
    s.appActive = false;
    s.appAnnounced = false;
}

// The modal move of a window dragged by its caption: every move sends WM_WINDOWPOSCHANGING and WM_MOVE.
void RunMoveLoop(WindowHandle w) {
    State& s = S();
    WindowRec* r = Find(w);
    if (!r) return;
    // Each step is computed from these two starting values and not from the last position, so
    // errors can't add up.
    const Point start = s.cursorPos;
    const Rect origin = r->rect;
    SetCapture(w);
    SendMessage(w, WM_ENTERSIZEMOVE, 0, 0);
    Message m;
    for (;;) {
        if (!PeekMessage(&m, kNoWindow, 0, 0, PM_REMOVE)) {
            // Without this check a script that ends in the middle of a drag would leave the loop
            // waiting forever.
            if (!s.backend->InputCanArrive()) break; // the button-up can never come: the input script ran out
            PresentIfNeeded(true);
            s.backend->Wait(NextWakeDelay(kNoWindow, 0, 0));
            continue;
        }
        if (m.message == WM_QUIT) {
            // The quit message was meant for the program's main loop; posting it again lets that
            // loop see it after this one ends.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        // The window is gone or lost the capture, so the move is over; the message in hand is
        // still delivered, as it has already left the queue.
        if (!Find(w) || GetCapture() != w) {
            TranslateMessage(&m);
            DispatchMessage(&m);
            break;
        }
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
            // A drag from x 200 to 230 puts a window that started at 50 to 50 + 230 - 200 = 80.
            // The release moves it too, so it ends exactly where the button came up.
            if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP)
                SetWindowPos(w, kNoWindow, origin.left + m.pt.x - start.x, origin.top + m.pt.y - start.y, 0,
                             0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (m.message == WM_LBUTTONUP) break;
            continue;
        }
        // Escape cancels the move and puts the window back where it started.
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            SetWindowPos(w, kNoWindow, origin.left, origin.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // If another window took the capture meanwhile, it must keep it.
    if (Find(w) && GetCapture() == w) ReleaseCapture();
    if (Find(w)) SendMessage(w, WM_EXITSIZEMOVE, 0, 0);
}

} // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------------------------------------
// Capture, focus, activation, key state.

WindowHandle SetCapture(WindowHandle w) {
    State* s = Current();
    if (!s) return kNoWindow;
    const WindowHandle old = Live(s->capture);
    // An invalid window, the desktop or the present holder changes nothing, and the answer is
    // still the current capture window.
    if (!Find(w) || IsDesktop(w) || w == old) return old;
    s->capture = w;
    if (old != kNoWindow) SendMessage(old, WM_CAPTURECHANGED, 0, ToParam(w));
    return old;
}

bool ReleaseCapture() {
    State* s = Current();
    if (!s) return false;
    const WindowHandle old = s->capture;
    // Cleared before the message, so the old holder's handler already sees no capture and may take
    // it again.
    s->capture = kNoWindow;
    if (Find(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

WindowHandle GetCapture() {
    State* s = Current();
    return s ? Live(s->capture) : kNoWindow;
}

WindowHandle SetFocus(WindowHandle w) {
    State* s = Current();
    if (!s) return kNoWindow;
    const WindowHandle old = Live(s->focus);
    if (w != kNoWindow) {
        WindowRec* r = Find(w);
        // A window being destroyed is refused, or the focus would be left on a window about to
        // vanish.
        if (!r || IsDesktop(w) || r->destroying) return kNoWindow;
        const WindowHandle root = RootOf(w);
        WindowRec* rr = Find(root);
        if (!rr || (rr->style & WS_DISABLED) || (r->style & WS_DISABLED)) return kNoWindow;
        // The focus belongs in the active top-level window, so that one is activated first; its
        // handlers may destroy w.
        if (root != s->active) {
            SetActiveInternal(root, WA_ACTIVE);
            if (!Find(w)) return kNoWindow;
        }
    }
    // Read again because the activation's handlers may have moved the focus, possibly onto w
    // already, in which case there is nothing left to send.
    const WindowHandle now = Live(s->focus);
    if (w == now) return w == old ? old : now;
    if (now != kNoWindow) SendMessage(now, WM_KILLFOCUS, ToParam(w), 0);
    // The window losing the focus may have destroyed w in its handler; the focus then goes to
    // none.
    if (w != kNoWindow && !Find(w)) w = kNoWindow;
    s->focus = w;
    if (w != kNoWindow) SendMessage(w, WM_SETFOCUS, ToParam(now), 0);
    return old;
}

WindowHandle GetFocus() {
    State* s = Current();
    return s ? Live(s->focus) : kNoWindow;
}

WindowHandle SetActiveWindow(WindowHandle w) {
    State* s = Current();
    if (!s) return kNoWindow;
    const WindowHandle old = Live(s->active);
    if (w != kNoWindow) {
        WindowRec* r = Find(w);
        if (!r || !IsTopLevel(*r)) return kNoWindow;
    }
    SetActiveInternal(w, WA_ACTIVE);
    return old;
}

WindowHandle GetActiveWindow() {
    State* s = Current();
    return s ? Live(s->active) : kNoWindow;
}

bool SetForegroundWindow(WindowHandle w) {
    WindowRec* r = Find(w);
    if (!r) return false;
    // Any window may be passed, a child included; it is its top-level window that gets activated.
    const WindowHandle root = RootOf(w);
    if (root == kNoWindow) return false;
    SetActiveInternal(root, WA_ACTIVE);
    S().backend->Raise();
    return true;
}

WindowHandle GetForegroundWindow() {
    return GetActiveWindow();
}

bool IsApplicationActive() {
    return Current() && S().appActive;
}

i16 GetKeyState(u32 vk) {
    if (!Current()) return 0;
    const u8 k = S().syncKeys[vk & 0xFF];
    // The down bit lands in the sign, so callers can test for a negative value; the toggle is the
    // lowest bit. A key both down and toggled gives 0x8001.
    return static_cast<i16>(((k & kDown) ? 0x8000 : 0) | (k & kToggled));
}

i16 GetAsyncKeyState(u32 vk) {
    if (!Current()) return 0;
    // Fetches waiting events first, so the answer is the key's state now, even if its message
    // hasn't been taken yet. A program that polls without reading messages still sees changes.
    PullInput();
    const u8 k = S().asyncKeys[vk & 0xFF];
    return static_cast<i16>((k & kDown) ? 0x8000 : 0);
}

bool GetCursorPos(Point* out) {
    if (!Current() || !out) return false;
    *out = S().cursorPos;
    return true;
}

bool SetCursorPos(i32 x, i32 y) {
    State* s = Current();
    if (!s) return false;
    const Rect b = s->screen->Bounds();
    // The right and bottom edges lie outside the screen: on a 640-pixel-wide one the largest x is
    // 639.
    const Point p{std::clamp(x, b.left, b.right - 1), std::clamp(y, b.top, b.bottom - 1)};
    s->backend->WarpCursor(p);
    s->cursorPos = p;
    // Queues a move as if the user had made it, so the window now under the pointer gets its mouse
    // message and can set its cursor.
    QueuedInput q;
    q.ev.kind = InputEvent::Kind::MouseMove;
    q.ev.time = s->backend->Ticks();
    q.ev.pt = p;
    q.mk = MouseKeys(s->asyncKeys);
    s->input.push_back(q);
    return true;
}

u32 GetDoubleClickTime() {
    return Current() ? S().config.doubleClickTime : 500;
}

} // namespace plat
