#pragma once

#include "platform/dialogs/dialogs.h"

#include <string>

// Menus: menu bars, popup menus and each window's system menu, as lists of items addressed by position or
// by command id. A popup menu is tracked as a modal list under the cursor; the choice comes back to the
// owner as WM_COMMAND (WM_SYSCOMMAND for the system menu). A system menu opens by Alt+Space or a right
// click on the caption. User-interface thread only.
namespace plat {

enum class MenuHandle : std::uintptr_t {};
inline constexpr MenuHandle kNoMenu{};

MenuHandle CreateMenu();
MenuHandle CreatePopupMenu();
// The window's system menu, made with its standard items on first use; revert makes it again.
MenuHandle GetSystemMenu(WindowHandle w, bool revert);
bool DestroyMenu(MenuHandle menu);
bool IsMenu(MenuHandle menu);
// MF_STRING with a command id, MF_SEPARATOR, or MF_POPUP with a menu handle in place of the id; MF_GRAYED
// and MF_CHECKED may be added.
bool AppendMenu(MenuHandle menu, u32 flags, std::uintptr_t idOrPopup, const char* text);
// Answer the item's previous state (MF_GRAYED, MF_CHECKED), 0xFFFFFFFF when there is no such item.
u32 EnableMenuItem(MenuHandle menu, u32 item, u32 flags);
u32 CheckMenuItem(MenuHandle menu, u32 item, u32 flags);
bool DeleteMenu(MenuHandle menu, u32 item, u32 flags);
int GetMenuItemCount(MenuHandle menu);
u32 GetMenuState(MenuHandle menu, u32 item, u32 flags); // the item's flags, 0xFFFFFFFF when none
u32 GetMenuItemID(MenuHandle menu, int position);        // 0xFFFFFFFF for a sub-menu or none
std::string GetMenuString(MenuHandle menu, u32 item, u32 flags);
bool SetMenu(WindowHandle w, MenuHandle menu);
MenuHandle GetMenu(WindowHandle w);
bool DrawMenuBar(WindowHandle w);
// Shows the menu at a screen point until an item is chosen or the menu is dismissed. With TPM_RETURNCMD
// answers the chosen id (0 for none); otherwise posts WM_COMMAND with it to the owner and answers whether
// an item was chosen.
int TrackPopupMenu(MenuHandle menu, u32 flags, i32 x, i32 y, int reserved, WindowHandle owner, const Rect* unused);
// Shows the window's system menu at the screen point; a choice reaches the window as WM_SYSCOMMAND.
void TrackSystemMenu(WindowHandle w, Point screen);

// The menu a tracked popup window shows, and choosing in it (tests and scripts): by position, or -1 to
// dismiss. False for a disabled item, a separator or a window that is no popup menu.
MenuHandle GetTrackedMenu(WindowHandle popup);
bool ChooseTrackedItem(WindowHandle popup, int position);

} // namespace plat
