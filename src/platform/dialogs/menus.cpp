/*
 * Keeps menus as item lists in one process-wide table and shows a popup by running a modal loop
 * over a borderless window. Handles are plain numbers that Find turns into records, so a stale one
 * yields null instead of a dangling pointer. Track puts a Tracking on its stack and hangs it on
 * the window. PopupProc and ChooseTrackedItem write the outcome there, and the loop ends once done
 * is set. The callers of Track turn the chosen position into a command id and look the menu up
 * again first, because messages handled in the loop may have destroyed it.
 */
#include "platform/dialogs/menus.h"
#include "platform/dialogs/dialog_internal.h"

#include <algorithm>
#include <map>
#include <memory>

namespace plat {

namespace {

// Only the flags AppendMenu lets through are stored here, so addressing bits such as MF_BYPOSITION
// never appear in an item.
struct Item {
    u32 flags = 0;
    std::uintptr_t id = 0; // the command id, or the sub-menu's handle with MF_POPUP
    std::string text;
};

struct MenuRec {
    bool popup = false;
    std::vector<Item> items;
};

// Records sit behind unique_ptr, so a MenuRec pointer stays good while other menus are added or
// removed; only destroying that very menu ends it.
struct Menus {
    std::map<std::uintptr_t, std::unique_ptr<MenuRec>> menus;
    // Counts up from 1 and is not wound back, so 0 stays free for kNoMenu and a destroyed menu's
    // number is not handed to a new one.
    std::uintptr_t next = 1;
    std::map<std::uintptr_t, MenuHandle> systemMenus; // by window
    std::map<std::uintptr_t, MenuHandle> bars;
};

// Built on first use and not destroyed at exit, so menu calls from other static constructors and
// destructors still find the tables.
Menus& M() {
    static auto* m = new Menus;
    return *m;
}

MenuRec* Find(MenuHandle h) {
    const auto it = M().menus.find(static_cast<std::uintptr_t>(h));
    return it == M().menus.end() ? nullptr : it->second.get();
}

MenuHandle Make(bool popup) {
    auto rec = std::make_unique<MenuRec>();
    rec->popup = popup;
    const std::uintptr_t h = M().next++;
    M().menus[h] = std::move(rec);
    return static_cast<MenuHandle>(h);
}

// The index of the item named by position or command id, -1 for none.
int IndexOf(const MenuRec& m, u32 item, u32 flags) {
    // The position is unsigned, so one comparison covers the range: in a menu of 3 items, 3 and
    // above answer -1.
    if (flags & MF_BYPOSITION) return item < m.items.size() ? static_cast<int>(item) : -1;
    // By command, sub-menus and separators are passed over, since a sub-menu's id holds a handle
    // that could equal a command id. With duplicate ids the first item wins.
    for (size_t i = 0; i < m.items.size(); ++i)
        if (!(m.items[i].flags & (MF_POPUP | MF_SEPARATOR)) && m.items[i].id == item) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------------------
// The tracked popup: a top-level window that lists the items.

constexpr const char* kPopupClass = "QMenuPopup";
constexpr i32 kItemHeight = 18, kSeparatorHeight = 8, kPad = 3;

// Lives on Track's stack while its popup is open. chosen stays -1 unless a selectable item is
// picked, so setting done alone means dismissal.
struct Tracking {
    MenuHandle menu = kNoMenu;
    int hot = -1;
    bool done = false;
    int chosen = -1; // position
};

// Null before Track has stored the pointer and after it has cleared it, so callers must check.
// Only valid for windows whose procedure is PopupProc.
Tracking* TrackingOf(WindowHandle w) {
    return reinterpret_cast<Tracking*>(GetWindowLong(w, GWL_USERDATA));
}

// Adds up the heights of the items above, so painting and hit testing share one layout. With text,
// separator, text, index 2 starts at 3 + 18 + 8 = 29 and ends at 47. The index must be in range.
Rect ItemRect(const MenuRec& m, int index, i32 width) {
    i32 y = kPad;
    for (int i = 0; i < index; ++i) y += (m.items[static_cast<size_t>(i)].flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    const bool sep = m.items[static_cast<size_t>(index)].flags & MF_SEPARATOR;
    return {kPad, y, width - kPad, y + (sep ? kSeparatorHeight : kItemHeight)};
}

int ItemAt(const MenuRec& m, Point p, i32 width) {
    for (size_t i = 0; i < m.items.size(); ++i)
        if (ItemRect(m, static_cast<int>(i), width).Contains(p)) return static_cast<int>(i);
    return -1;
}

// Sub-menu items are refused too: they are listed but cannot be chosen, as Track returns only a
// position in its own menu.
bool Selectable(const Item& it) {
    return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_POPUP));
}

// Looks up the tracking state and the menu afresh for each message. Either may be null, during
// creation and teardown or once the menu is destroyed, and the cases then leave the state alone or
// touch only what is there.
LResult PopupProc(WindowHandle w, u32 message, WParam wParam, LParam lParam) {
    Tracking* t = TrackingOf(w);
    MenuRec* m = t ? Find(t->menu) : nullptr;
    Rect client;
    GetClientRect(w, &client);
    switch (message) {
    case WM_PAINT: {
        PaintStruct ps;
        BeginPaint(w, &ps);
        const auto dc = static_cast<DcHandle>(ps.dc);
        if (dc != kNoDc && m) {
            const FontHandle old = SelectObject(dc, dlg::DefaultDialogFont());
            dlg::Fill(dc, client, COLOR_BTNFACE);
            dlg::Edge(dc, client, true);
            const i32 lh = dlg::LineHeight(dc);
            for (size_t i = 0; i < m->items.size(); ++i) {
                const Item& it = m->items[i];
                const Rect r = ItemRect(*m, static_cast<int>(i), client.Width());
                if (it.flags & MF_SEPARATOR) {
                    // Two one-pixel lines, shadow above highlight, give an etched groove. A
                    // separator from 21 to 29 gets them at 24 and 25.
                    const i32 y = (r.top + r.bottom) / 2 - 1;
                    dlg::Fill(dc, {r.left + 1, y, r.right - 1, y + 1}, COLOR_BTNSHADOW);
                    dlg::Fill(dc, {r.left + 1, y + 1, r.right - 1, y + 2}, COLOR_BTNHIGHLIGHT);
                    continue;
                }
                // The mouse can make any item hot, even a grey one or a separator, so the
                // highlight also asks Selectable.
                const bool hot = static_cast<int>(i) == t->hot && Selectable(it);
                if (hot) dlg::Fill(dc, r, COLOR_HIGHLIGHT);
                const bool grey = it.flags & (MF_GRAYED | MF_DISABLED);
                const int ink = grey ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT;
                const i32 ty = r.top + (r.Height() - lh) / 2;
                if (it.flags & MF_CHECKED) {
                    // Draws the tick as seven columns, each three pixels high. Their tops lie at
                    // ty + 4, 5, 6, 7, 6, 5, 4: down to the fourth column, then up again.
                    for (i32 k = 0; k < 7; ++k) {
                        const i32 x = r.left + 4 + k;
                        const i32 y = k < 3 ? ty + 4 + k : ty + 8 - (k - 2);
                        dlg::Fill(dc, {x, y, x + 1, y + 3}, ink);
                    }
                }
                std::string label = it.text;
                // The part after a tab, such as Alt+F4 in the system menu's Close, is left out of
                // the painted label.
                const size_t tab = label.find('\t');
                if (tab != std::string::npos) label.resize(tab);
                dlg::DrawLabel(dc, label, r.left + 18, ty, ink);
            }
            if (old != kNoFont) SelectObject(dc, old);
        }
        EndPaint(w, &ps);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (t && m) {
            const int hot = ItemAt(*m, {XFromLParam(lParam), YFromLParam(lParam)}, client.Width());
            // Repaints only when the hot item changes, not on each mouse move. Leaving the items
            // sets hot to -1, which clears the highlight.
            if (hot != t->hot) {
                t->hot = hot;
                InvalidateRect(w, nullptr, true);
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // The popup holds the capture, so presses outside it arrive here as well, with coordinates
        // beyond the client area; those dismiss the menu.
        if (t && m && !client.Contains({XFromLParam(lParam), YFromLParam(lParam)})) t->done = true;
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (t && m) {
            const Point p{XFromLParam(lParam), YFromLParam(lParam)};
            const int at = ItemAt(*m, p, client.Width());
            // The choice is made on release, so a button can be pressed on one item and let go on
            // another. Releasing over nothing selectable keeps the menu open.
            if (at >= 0 && Selectable(m->items[static_cast<size_t>(at)])) {
                t->chosen = at;
                t->done = true;
            }
        }
        return 0;
    case WM_KEYDOWN:
        if (!t || !m) return 0;
        if (wParam == VK_ESCAPE) t->done = true;
        if (wParam == VK_RETURN && t->hot >= 0 && Selectable(m->items[static_cast<size_t>(t->hot)])) {
            t->chosen = t->hot;
            t->done = true;
        }
        if ((wParam == VK_DOWN || wParam == VK_UP) && !m->items.empty()) {
            const int n = static_cast<int>(m->items.size());
            int h = t->hot;
            for (int k = 0; k < n; ++k) {
                // Adding n keeps the left side of the remainder from going negative: Up from 0
                // among 5 items gives (0 - 1 + 5) % 5 = 4. Down from no hot item gives 0. The loop
                // takes at most n steps, so it ends even when nothing is selectable.
                h = wParam == VK_DOWN ? (h + 1 + n) % n : (h - 1 + n) % n;
                if (Selectable(m->items[static_cast<size_t>(h)])) break;
            }
            t->hot = h;
            InvalidateRect(w, nullptr, true);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Without the capture, outside clicks would no longer reach the popup, so losing it
        // dismisses the menu.
        if (t) t->done = true;
        return 0;
    default:
        return DefWindowProc(w, message, wParam, lParam);
    }
}

// Tracks the menu; answers the chosen item's position, -1 when dismissed.
int Track(MenuHandle menu, Point at, WindowHandle owner) {
    MenuRec* m = Find(menu);
    if (m == nullptr || m->items.empty() || !IsDesktopRunning()) return -1;
    dlg::RegisterClasses();
    WindowClass existing;
    // The class is registered once and found again by later popups.
    if (!GetClassInfo(kPopupClass, &existing)) {
        WindowClass cls;
        cls.name = kPopupClass;
        cls.proc = PopupProc;
        cls.cursor = LoadSystemCursor(IDC_ARROW);
        RegisterClass(cls);
    }
    // Measures with a screen DC, because the size is needed before the window exists.
    const DcHandle dc = GetDC(kNoWindow);
    const FontHandle old = SelectObject(dc, dlg::DefaultDialogFont());
    i32 width = 80, height = 2 * kPad;
    for (const Item& it : m->items) {
        // Room for the 18-pixel tick column, 24 pixels to the right of the text, and the padding:
        // a label 100 wide gives 148. Narrow menus keep the minimum of 80.
        width = std::max(width, dlg::LabelWidth(dc, it.text) + 18 + 24 + 2 * kPad);
        height += (it.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    }
    if (old != kNoFont) SelectObject(dc, old);
    ReleaseDC(kNoWindow, dc);
    const i32 sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Shifts the popup back onto the screen: at x 1000, 148 wide on a 1024 screen, it opens at
    // 876. The inner max keeps the upper bound from falling below 0, which std::clamp requires,
    // when the menu is larger than the screen.
    const i32 x = std::clamp(at.x, 0, std::max(0, sw - width));
    const i32 y = std::clamp(at.y, 0, std::max(0, sh - height));
    Tracking t;
    t.menu = menu;
    const WindowHandle w = CreateWindowEx(WS_EX_TOPMOST, kPopupClass, "", WS_POPUP, x, y, width, height, owner, nullptr);
    if (w == kNoWindow) return -1;
    // Must come before the window is shown and painted, as PopupProc paints no items without the
    // tracking state.
    SetWindowLong(w, GWL_USERDATA, reinterpret_cast<LParam>(&t));
    ShowWindow(w, SW_SHOWNA);
    UpdateWindow(w);
    SetCapture(w);
    const WindowHandle oldFocus = GetFocus();
    SetFocus(w);
    dlg::ModalLoop(w, ModalKind::PopupMenu, kNoWindow, [&] { return t.done; }, [&] { t.done = true; });
    // Cleared before the capture is released and the window destroyed: both can send messages, and
    // PopupProc must not write to the tracking state during teardown.
    SetWindowLong(w, GWL_USERDATA, 0);
    if (GetCapture() == w) ReleaseCapture();
    DestroyWindow(w);
    // The previous focus window may have been destroyed while the loop ran.
    if (oldFocus != kNoWindow && IsWindow(oldFocus)) SetFocus(oldFocus);
    return t.chosen;
}

// Fills the id of the system menu's separator; command lookups skip separators, so it is never
// matched.
constexpr WParam SC_SEPARATORLESS = 0;

} // namespace

MenuHandle CreateMenu() {
    return Make(false);
}

MenuHandle CreatePopupMenu() {
    return Make(true);
}

// Changes made to the returned menu persist, since later calls answer the same handle until revert
// is set or the menu is destroyed.
MenuHandle GetSystemMenu(WindowHandle w, bool revert) {
    if (!IsWindow(w)) return kNoMenu;
    auto& sys = M().systemMenus;
    // The menus of windows that are gone go with them.
    for (auto it = sys.begin(); it != sys.end();) {
        if (IsWindow(static_cast<WindowHandle>(it->first))) {
            ++it;
        } else {
            DestroyMenu(it->second);
            it = sys.erase(it);
        }
    }
    const auto key = static_cast<std::uintptr_t>(w);
    auto it = sys.find(key);
    // A remembered handle can be stale if the menu was destroyed directly. Resetting the iterator
    // sends both cases on to the rebuild below.
    if (it != sys.end() && (revert || !Find(it->second))) {
        DestroyMenu(it->second);
        sys.erase(it);
        it = sys.end();
    }
    if (it != sys.end()) return it->second;
    const MenuHandle m = Make(true);
    AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(m, MF_SEPARATOR, SC_SEPARATORLESS, nullptr);
    AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    sys[key] = m;
    return m;
}

// Erases the record only; the window tables may still hold the number, which is why GetSystemMenu
// checks it with Find.
bool DestroyMenu(MenuHandle menu) {
    return M().menus.erase(static_cast<std::uintptr_t>(menu)) != 0;
}

bool IsMenu(MenuHandle menu) {
    return Find(menu) != nullptr;
}

bool AppendMenu(MenuHandle menu, u32 flags, std::uintptr_t idOrPopup, const char* text) {
    MenuRec* m = Find(menu);
    if (m == nullptr) return false;
    // A sub-menu must already exist when it is attached.
    if ((flags & MF_POPUP) && !Find(static_cast<MenuHandle>(idOrPopup))) return false;
    Item it;
    it.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    it.id = idOrPopup;
    if (!(flags & MF_SEPARATOR)) it.text = text ? text : "";
    m->items.push_back(std::move(it));
    return true;
}

namespace {

// Sets the item's flags of the mask from flags; answers the old ones, 0xFFFFFFFF when there is no item.
u32 ChangeItemFlags(MenuHandle menu, u32 item, u32 flags, u32 mask) {
    MenuRec* m = Find(menu);
    const int i = m ? IndexOf(*m, item, flags) : -1;
    if (i < 0) return 0xFFFFFFFF;
    Item& it = m->items[static_cast<size_t>(i)];
    const u32 old = it.flags & mask;
    // flags both addresses the item and carries its new state, so only the masked bits are taken
    // over. Passing none of them clears the state, and a tick survives enabling or greying.
    it.flags = (it.flags & ~mask) | (flags & mask);
    return old;
}

} // namespace

u32 EnableMenuItem(MenuHandle menu, u32 item, u32 flags) {
    return ChangeItemFlags(menu, item, flags, MF_GRAYED | MF_DISABLED);
}

u32 CheckMenuItem(MenuHandle menu, u32 item, u32 flags) {
    return ChangeItemFlags(menu, item, flags, MF_CHECKED);
}

bool DeleteMenu(MenuHandle menu, u32 item, u32 flags) {
    MenuRec* m = Find(menu);
    const int i = m ? IndexOf(*m, item, flags) : -1;
    if (i < 0) return false;
    // Copied, because erasing would leave a reference pointing at another item or past the end. A
    // sub-menu is destroyed along with its item, so its handle is dead afterwards.
    const Item it = m->items[static_cast<size_t>(i)];
    m->items.erase(m->items.begin() + i);
    if (it.flags & MF_POPUP) DestroyMenu(static_cast<MenuHandle>(it.id));
    return true;
}

int GetMenuItemCount(MenuHandle menu) {
    const MenuRec* m = Find(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

u32 GetMenuState(MenuHandle menu, u32 item, u32 flags) {
    MenuRec* m = Find(menu);
    const int i = m ? IndexOf(*m, item, flags) : -1;
    return i < 0 ? 0xFFFFFFFF : m->items[static_cast<size_t>(i)].flags;
}

u32 GetMenuItemID(MenuHandle menu, int position) {
    const MenuRec* m = Find(menu);
    if (m == nullptr || position < 0 || position >= static_cast<int>(m->items.size())) return 0xFFFFFFFF;
    const Item& it = m->items[static_cast<size_t>(position)];
    return (it.flags & MF_POPUP) ? 0xFFFFFFFF : static_cast<u32>(it.id);
}

// The text comes back as stored, with ampersands and tabs. An empty result can mean a missing
// item, a separator or an item without text.
std::string GetMenuString(MenuHandle menu, u32 item, u32 flags) {
    MenuRec* m = Find(menu);
    const int i = m ? IndexOf(*m, item, flags) : -1;
    return i < 0 ? std::string() : m->items[static_cast<size_t>(i)].text;
}

bool SetMenu(WindowHandle w, MenuHandle menu) {
    // kNoMenu is accepted and takes the menu off the window.
    if (!IsWindow(w) || (menu != kNoMenu && !Find(menu))) return false;
    M().bars[static_cast<std::uintptr_t>(w)] = menu;
    return true;
}

MenuHandle GetMenu(WindowHandle w) {
    const auto it = M().bars.find(static_cast<std::uintptr_t>(w));
    return it == M().bars.end() || !IsWindow(w) ? kNoMenu : it->second;
}

bool DrawMenuBar(WindowHandle w) {
    return IsWindow(w);
}

int TrackPopupMenu(MenuHandle menu, u32 flags, i32 x, i32 y, int, WindowHandle owner, const Rect*) {
    const int at = Track(menu, {x, y}, owner);
    const MenuRec* m = Find(menu);
    const u32 id = at >= 0 && m ? static_cast<u32>(m->items[static_cast<size_t>(at)].id) : 0;
    // The id is only returned here, with no message posted; 0 also stands for a dismissed menu.
    if (flags & TPM_RETURNCMD) return static_cast<int>(id);
    if (at < 0) return 0;
    if (owner != kNoWindow) PostMessage(owner, WM_COMMAND, id, 0);
    return 1;
}

void TrackSystemMenu(WindowHandle w, Point screen) {
    const MenuHandle menu = GetSystemMenu(w, false);
    const int at = Track(menu, screen, w);
    const MenuRec* m = Find(menu);
    // The system command carries the opening point in lParam, not where the item was clicked.
    if (at >= 0 && m) PostMessage(w, WM_SYSCOMMAND, m->items[static_cast<size_t>(at)].id, MakeLParam(screen.x, screen.y));
}

void dlg::TrackSystemMenuHook(WindowHandle w, Point screen) {
    TrackSystemMenu(w, screen);
}

MenuHandle GetTrackedMenu(WindowHandle popup) {
    // Checked before the user data is read: in a window of another class that value need not be a
    // Tracking pointer.
    if (GetWindowProc(popup) != PopupProc) return kNoMenu;
    const Tracking* t = TrackingOf(popup);
    return t ? t->menu : kNoMenu;
}

// Only records the outcome, as a click would; the window closes when the loop in Track sees done.
bool ChooseTrackedItem(WindowHandle popup, int position) {
    if (GetWindowProc(popup) != PopupProc) return false;
    Tracking* t = TrackingOf(popup);
    MenuRec* m = t ? Find(t->menu) : nullptr;
    if (m == nullptr) return false;
    if (position < 0) {
        t->done = true;
        return true;
    }
    if (position >= static_cast<int>(m->items.size()) || !Selectable(m->items[static_cast<size_t>(position)]))
        return false;
    t->chosen = position;
    t->done = true;
    return true;
}

} // namespace plat
