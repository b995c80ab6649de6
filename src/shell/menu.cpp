/*
 * Builds menus as trees of items that carry commands, mirrors them into native window menus and
 * runs an item's command when its id comes back. A menu gets its native handle when it is handed
 * to the registry, and each item appended then takes an id from one shared item table. A chosen id
 * travels through DispatchMenuCommand to the item and its command. State changes go the other way:
 * the item finds its position in the parent menu and updates the native entry there. The owner
 * window must be set before a system menu is built or a menu is shown. The last part builds the
 * developer popup afresh on each call.
 */
#include "shell/menu.h"

#include <algorithm>
#include <string>

#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/product.h"
#include "engine/product_definition.h"
#include "foundation/developer.h"
#include "foundation/error_report.h"
#include "foundation/file_finder.h"
#include "foundation/system_services.h"
#include "platform/files/files.h"
#include "shell/developer_options.h"
#include "shell/main_window_dispatcher.h"

namespace {

constexpr const char* kSource = "Core\\Windows\\Menu";

// While this is kNoWindow, items keep their state but do not touch the native menu, and Show does
// nothing.
plat::WindowHandle g_Owner = plat::kNoWindow;
MenuRegistry* g_Registry = nullptr;
// Made on first use by GlobalItemTable. Code that only looks up or cleans up tests the pointer
// instead, so that it does not create a table.
NativeItemList* g_ItemTable = nullptr;

bool TypeIs(const QVCString& type, const char* name) {
    return type == name;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Commands

int QVCClassCommand::Add(QVCClassCommand* command) {
    // The argument is owned from the call on, so a plain command that cannot hold children has to
    // free it. The caller must not use it after a result of -1.
    delete command;
    return -1;
}

int QVCCommandList::Add(QVCClassCommand* command) {
    if (command == nullptr) return -1;
    m_Commands.emplace_back(command);
    return static_cast<int>(m_Commands.size()) - 1;
}

void QVCCommandList::Execute() {
    // Commands appended while the list runs wait for the next run, and the second bound covers a
    // list that shrinks meanwhile.
    const size_t count = m_Commands.size();
    for (size_t i = 0; i < count && i < m_Commands.size(); ++i) m_Commands[i]->Execute();
}

int QVCCommandList::Remove(QVCClassCommand*) {
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// The item table

i32 NativeItemList::Add(MenuItem* item) {
    // The first freed slot is reused before the table grows. With first id 0 and slots A, null, C
    // the new item gets id 1; with no gap it would get 3.
    const auto empty = std::find(m_Slots.begin(), m_Slots.end(), nullptr);
    if (empty != m_Slots.end()) {
        *empty = item;
        return m_FirstId + static_cast<i32>(empty - m_Slots.begin());
    }
    m_Slots.push_back(item);
    return m_FirstId + static_cast<i32>(m_Slots.size()) - 1;
}

bool NativeItemList::Remove(const MenuItem* item) {
    const auto it = std::find(m_Slots.begin(), m_Slots.end(), item);
    // The slot is blanked, not erased, because an id is a slot index: erasing would shift the ids
    // of all later items.
    if (it == m_Slots.end()) return false;
    *it = nullptr;
    return true;
}

i32 NativeItemList::NextId() const {
    // Predicts the id that the next Add returns, as long as the table is not changed in between.
    // With no gap, the distance to the end is the size, which is the index Add appends at.
    const auto empty = std::find(m_Slots.begin(), m_Slots.end(), nullptr);
    return m_FirstId + static_cast<i32>(empty - m_Slots.begin());
}

MenuItem* NativeItemList::Find(i32 id) const {
    const i32 slot = id - m_FirstId;
    // An id outside the table and an id whose slot was freed both give null.
    return slot >= 0 && slot < static_cast<i32>(m_Slots.size()) ? m_Slots[static_cast<size_t>(slot)] : nullptr;
}

NativeItemList& GlobalItemTable() {
    if (g_ItemTable == nullptr) g_ItemTable = new NativeItemList(0);
    return *g_ItemTable;
}

// ---------------------------------------------------------------------------------------------------------
// Atoms and items

MenuAtom::~MenuAtom() = default;

void MenuAtom::SetEnabled(u16 enabled) {
    m_Enabled = enabled;
    Refresh();
}

MenuItem::MenuItem(const QVCString& label, const QVCString& type, QVCClassCommand* command, u16 enabled)
    : MenuAtom(label, type), m_Command(command) {
    m_Enabled = enabled;
}

MenuItem::~MenuItem() {
    if (g_ItemTable) g_ItemTable->Remove(this);
}

bool MenuItem::IsSeparator() const {
    return TypeIs(m_Type, "separator");
}

void MenuItem::Invoke() {
    // Needs exactly 1, while Refresh greys an entry only for 0.
    if (m_Command && m_Enabled == 1) m_Command->Execute();
}

QVCString MenuItem::Dump() const {
    QVCString text("\t\tMenuItem [ ");
    text += m_Label;
    text += " type ";
    text += m_Type;
    text += m_Enabled ? " enabled" : " disabled";
    text += " id ";
    text += QVCErrorArg(static_cast<int>(m_Id));
    text += m_Command ? " command" : " no command";
    text += " ]\n";
    return text;
}

void MenuItem::CreateNative() {
    if (!m_Native) m_Native = std::make_unique<NativeItem>(NativeItem{m_Type});
}

void MenuItem::DestroyNative() {
    // Frees the id for reuse but leaves the platform's menu entry alone; removing that is the job
    // of the owning Menu.
    GlobalItemTable().Remove(this);
    m_Native.reset();
    m_Id = -1;
}

void MenuItem::Refresh() {
    if (!m_Native || m_Parent == nullptr || m_Parent->GetNative() == nullptr) return;
    // Entries are addressed by position, which is worked out anew each time because it moves as
    // siblings come and go.
    const int position = m_Parent->PositionOf(this);
    if (position < 0 || g_Owner == plat::kNoWindow) return;
    plat::EnableMenuItem(m_Parent->GetNative()->m_Handle, static_cast<u32>(position),
                         plat::MF_BYPOSITION | (m_Enabled == 0 ? plat::MF_GRAYED : plat::MF_ENABLED));
    plat::DrawMenuBar(g_Owner);
}

CheckItem::CheckItem(const QVCString& label, QVCClassCommand* command, u16 enabled)
    : MenuItem(label, "CheckItem", nullptr, enabled) {
    // The command is wrapped in a list that flips the mark first, so the caller's command already
    // sees the new state. Without a command nothing is installed: choosing the item does nothing
    // and the mark changes only through SetChecked.
    if (command != nullptr) {
        auto* list = new QVCCommandList;
        list->Add(new SimpleCommand<CheckItem>(this, &CheckItem::Flip));
        list->Add(command);
        m_Command.reset(list);
    }
}

void CheckItem::Flip() {
    SetChecked(m_Checked ? 0 : 1);
}

void CheckItem::SetChecked(u16 checked) {
    m_Checked = checked;
    Refresh();
}

void CheckItem::Refresh() {
    MenuItem::Refresh();
    if (!m_Native || m_Parent == nullptr || m_Parent->GetNative() == nullptr || g_Owner == plat::kNoWindow) return;
    const int position = m_Parent->PositionOf(this);
    if (position < 0) return;
    plat::CheckMenuItem(m_Parent->GetNative()->m_Handle, static_cast<u32>(position),
                        plat::MF_BYPOSITION | (m_Checked ? plat::MF_CHECKED : plat::MF_UNCHECKED));
    plat::DrawMenuBar(g_Owner);
}

QVCString CheckItem::Dump() const {
    QVCString text = MenuItem::Dump();
    text += m_Checked ? "\t\t\tchecked\n" : "\t\t\tunchecked\n";
    return text;
}

// ---------------------------------------------------------------------------------------------------------
// Menus

Menu::~Menu() {
    DestroyNative();
}

void Menu::Accept(MenuVisitor& visitor) {
    // Items are visited before the menu that holds them.
    for (auto& item : m_Items) item->Accept(visitor);
    visitor.VisitMenu(*this);
}

QVCString Menu::Dump() const {
    QVCString text("\tMenu [ \n");
    for (const auto& item : m_Items) text += item->Dump();
    text += "\t]\n";
    return text;
}

int Menu::PositionOf(const MenuItem* item) const {
    if (!m_Native) return -1;
    // Counting starts after the entries that were in the native menu before ours, and items
    // without a native part take no place. With base 7 and items A, B, C where B has none, A is at
    // 7, C at 8 and B gives -1.
    int position = m_Native->m_Base;
    for (const auto& i : m_Items) {
        if (i.get() == item) return i->HasNative() ? position : -1;
        if (i->HasNative()) ++position;
    }
    return -1;
}

void Menu::AppendNative(MenuItem& item) {
    item.SetParent(this);
    item.CreateNative();
    if (!m_Native) return;
    NativeItemList& table = GlobalItemTable();
    // The id has to be known before the append, since the platform stores it in the entry. Add
    // then picks the same slot, because nothing touches the table between the two calls.
    const i32 id = table.NextId();
    const bool appended =
        item.IsSeparator()
            ? plat::AppendMenu(m_Native->m_Handle, plat::MF_SEPARATOR, 0, nullptr)
            : plat::AppendMenu(m_Native->m_Handle, plat::MF_STRING, static_cast<std::uintptr_t>(id),
                               item.GetLabel().GetBuffer());
    if (appended) item.SetCommandId(table.Add(&item));
    // A new entry starts out enabled and unchecked, so state set before the native menu existed is
    // applied here.
    item.Refresh();
}

void Menu::CreateNative() {
    if (!m_Native) {
        plat::MenuHandle handle = plat::kNoMenu;
        bool made = true;
        if (TypeIs(m_Type, "Menu")) {
            handle = plat::CreateMenu();
        } else if (TypeIs(m_Type, "PopupMenu")) {
            handle = plat::CreatePopupMenu();
        } else if (TypeIs(m_Type, "SystemMenu")) {
            handle = plat::GetSystemMenu(g_Owner, false);
            // The system menu belongs to the window, so DestroyNative must remove only our entries
            // from it and not destroy the handle.
            made = false;
        }
        if (handle == plat::kNoMenu) return;
        // The present entry count becomes the base for PositionOf. The count call reports failure
        // as -1, hence the clamp to 0.
        m_Native = std::make_unique<NativeMenu>(NativeMenu{handle, made, std::max(0, plat::GetMenuItemCount(handle))});
    }
    // Items that already have a native part are skipped, so a repeated call appends just those
    // still waiting.
    for (auto& item : m_Items)
        if (!item->HasNative()) AppendNative(*item);
}

void Menu::DestroyNative() {
    for (auto& item : m_Items) {
        if (m_Native && !m_Native->m_Made) {
            // The position must be read before the item loses its native part. As each item then
            // stops counting, the next one slides into its place: with base 7, three items are
            // each deleted at position 7.
            const int position = PositionOf(item.get());
            if (position >= 0) plat::DeleteMenu(m_Native->m_Handle, static_cast<u32>(position), plat::MF_BYPOSITION);
        }
        item->DestroyNative();
    }
    if (m_Native && m_Native->m_Made) plat::DestroyMenu(m_Native->m_Handle);
    m_Native.reset();
}

void Menu::Refresh() {
    for (auto& item : m_Items) item->Refresh();
}

// Takes over the command in every case: the new item gets it, or it is deleted when the type
// matches none of the three and null is returned.
MenuItem* Menu::AddItem(const QVCString& label, const QVCString& type, QVCClassCommand* command, u16 enabled) {
    MenuItem* item = nullptr;
    if (TypeIs(type, "Item")) item = new MenuItem(label, "Item", command, enabled);
    else if (TypeIs(type, "CheckItem")) item = new CheckItem(label, command, enabled);
    else if (TypeIs(type, "separator")) item = new MenuItem(label, "separator", command, enabled);
    if (item == nullptr) {
        delete command;
        return nullptr;
    }
    return AddItemObject(item);
}

MenuItem* Menu::AddSeparator(const QVCString& label) {
    return AddItem(label, "separator", nullptr, 1);
}

MenuItem* Menu::AddItemObject(MenuItem* item) {
    if (item == nullptr) return nullptr;
    m_Items.emplace_back(item);
    item->SetParent(this);
    // Before the menu has a handle the item just waits in the list, and CreateNative appends it
    // later.
    if (m_Native) AppendNative(*item);
    return item;
}

bool Menu::RemoveItem(MenuItem* item) {
    const auto it = std::find_if(m_Items.begin(), m_Items.end(), [&](const auto& p) { return p.get() == item; });
    if (it == m_Items.end()) return false;
    // Taken while the item is still in the list, as PositionOf could not find it after the erase.
    // The erase also destroys the item, whose destructor frees its id, so the caller's pointer is
    // dead afterwards.
    const int position = PositionOf(item);
    if (m_Native && position >= 0) {
        plat::DeleteMenu(m_Native->m_Handle, static_cast<u32>(position), plat::MF_BYPOSITION);
        if (g_Owner != plat::kNoWindow) plat::DrawMenuBar(g_Owner);
    }
    m_Items.erase(it);
    return true;
}

// A system menu needs no step here, since its entries were added straight to the window's own
// menu.
void Menu::Show() {
    if (!m_Native || g_Owner == plat::kNoWindow) return;
    if (TypeIs(m_Type, "Menu")) {
        plat::SetMenu(g_Owner, m_Native->m_Handle);
    } else if (TypeIs(m_Type, "PopupMenu")) {
        plat::Point at;
        plat::GetCursorPos(&at);
        plat::TrackPopupMenu(m_Native->m_Handle, 0, at.x, at.y, 0, g_Owner, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The registry

MenuRegistry* MenuRegistry::create() {
    // A failed allocation gives null, not an exception, so callers have to check the result.
    if (g_Registry == nullptr) g_Registry = new (std::nothrow) MenuRegistry;
    return g_Registry;
}

MenuRegistry* MenuRegistry::instance() {
    if (g_Registry == nullptr)
        ReportError("MenuRegistry::create not called before instance called", 368, kSource, __LINE__, __DATE__,
                    __TIME__);
    return g_Registry;
}

void MenuRegistry::destroy() {
    // The registry goes first: its menus release their ids through GlobalItemTable while being
    // destroyed, which would create a new table if the old one were already gone.
    delete g_Registry;
    g_Registry = nullptr;
    delete g_ItemTable;
    g_ItemTable = nullptr;
}

Menu* MenuRegistry::AddMenu(Menu* menu) {
    if (menu == nullptr) return nullptr;
    // Holds one menu per type, whatever the label. The old one is destroyed before the new one is
    // built, so its entries have left the system menu when the new base is counted.
    m_Menus.erase(std::remove_if(m_Menus.begin(), m_Menus.end(),
                                 [&](const auto& held) { return held->GetType() == menu->GetType(); }),
                  m_Menus.end());
    m_Menus.emplace_back(menu);
    menu->CreateNative();
    return menu;
}

Menu* MenuRegistry::FindMenu(const QVCString& label) const {
    for (const auto& m : m_Menus)
        if (m->GetLabel() == label) return m.get();
    return nullptr;
}

bool MenuRegistry::RemoveMenuAt(int index) {
    if (index < 0 || index >= static_cast<int>(m_Menus.size())) return false;
    // Later menus move down by one, which changes the menuIndex that DispatchMenuCommand expects
    // for them.
    m_Menus.erase(m_Menus.begin() + index);
    return true;
}

// Index -1 searches the shared table; any other index searches just that menu's items. The result
// is 1 once an item is found, even if it is disabled and its command does not run.
int DispatchMenuCommand(i32 id, i32 menuIndex) {
    MenuItem* item = nullptr;
    if (menuIndex == -1) {
        item = g_ItemTable ? g_ItemTable->Find(id) : nullptr;
    } else if (g_Registry != nullptr && menuIndex >= 0 && menuIndex < static_cast<i32>(g_Registry->GetMenus().size())) {
        for (const auto& i : g_Registry->GetMenus()[static_cast<size_t>(menuIndex)]->GetItemList())
            if (i->GetCommandId() == id) item = i.get();
    }
    if (item == nullptr) return 0;
    item->Invoke();
    return 1;
}

void SetMenuOwnerWindow(plat::WindowHandle w) {
    g_Owner = w;
}

plat::WindowHandle GetMenuOwnerWindow() {
    return g_Owner;
}

// ---------------------------------------------------------------------------------------------------------
// The developer popup menu

namespace {

struct PageFileLoader {
    void Load() const { LoadCurrentPageFile(); }
};
// Lives as long as the program, because the menu command keeps a pointer to it.
const PageFileLoader g_PageFileLoader;

// The current page's file name, empty when it has none.
QVCString CurrentPageFile() {
    QVCProduct* app = GetApplication();
    QVCPage* page = app ? app->GetCurrentPage() : nullptr;
    if (page == nullptr || app->GetProductDefinition() == nullptr) return QVCString();
    QVCString name;
    GetPageName(&name, page->GetId());
    if (name.IsEmpty()) return QVCString();
    // No separator is added, so the folder must end with one: "Pages\" and "Intro" give
    // "Pages\Intro.PAG".
    QVCString path = app->GetProductDefinition()->m_PageFolder;
    path += name;
    path += ".PAG";
    return path;
}

void ToggleHotspots() {
    SetDisplayHotspots(DeveloperOptions().m_DisplayHotspots ? 0 : 1);
    // With no window given, the main window's page is repainted so that the change shows at once.
    RepaintPagePanels(plat::kNoWindow);
}

} // namespace

void UpdateProduct() {
    QVCProduct* app = GetApplication();
    if (app == nullptr) return;
    for (QVCListNode* n = app->GetPageList().GetHeadNode(); n != nullptr; n = n->m_Next)
        if (QVCPage* page = QVCPageList::ItemOf(n)) RepaintPagePanels(page->GetWindow());
}

void LoadCurrentPageFile() {
    const QVCString path = CurrentPageFile();
    if (path.IsEmpty()) return;
    QVCFileFinder finder(path, 0);
    // The editor is started only for a page file that can be found.
    if (!finder.FindFirst()) return;
    const QVCString editor = DeveloperOptions().m_Editor.IsEmpty() ? QVCString("notepad") : DeveloperOptions().m_Editor;
    // The editor is a host program: it opens the file by its host path.
    const std::string host = plat::GetHostPath(path.GetBuffer());
    // When there is no host path, the program's own path is passed on instead.
    RunProgram(host.empty() ? path.GetBuffer() : host.c_str(), editor, 1);
}

void ShowDeveloperPopupMenu() {
    if (!IsDeveloperMode()) return;
    MenuRegistry* registry = MenuRegistry::instance();
    if (registry == nullptr) return;
    const bool canLoad = !CurrentPageFile().IsEmpty();
    auto* menu = new Menu("RightClick", "PopupMenu");
    menu->AddItem("RELEASE", "Item", nullptr, 1);
    menu->AddSeparator("-");
    if (DeveloperOptions().m_DisplayPageName)
        menu->AddItem("Load Current Page File", "item",
                      new SimpleCommandConst<PageFileLoader>(&g_PageFileLoader, &PageFileLoader::Load), canLoad ? 1 : 0);
    menu->AddItem("Display hotspots", "CheckItem", new QVCFunctionCommand(ToggleHotspots), 0);
    menu->AddItem("Update Product", "item", new QVCFunctionCommand(UpdateProduct), 1);
    const u16 forced = DeveloperOptions().m_ForceScreenPaint;
    auto* force = new QVCCommandList;
    // The value is fixed while the menu is built: if painting is forced now, choosing the item
    // sets 0. The repaint comes second so that it runs under the new setting.
    force->Add(new QVCValueCommand(SetForceScreenPaint, forced ? 0 : 1));
    force->Add(new QVCFunctionCommand(UpdateProduct));
    MenuItem* item = menu->AddItem("Force Screen Paint", "CheckItem", force, 1);
    // There is no native entry yet, so this only stores the mark; AddMenu applies it when it
    // appends the item.
    if (item) item->SetChecked(forced ? 1 : 0);
    // The registry keeps the menu after Show returns, so its ids still resolve when the chosen
    // command is dispatched. The next popup replaces it.
    registry->AddMenu(menu)->Show();
}
