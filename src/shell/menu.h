#pragma once

#include <memory>
#include <vector>

#include "foundation/string.h"
#include "foundation/types.h"
#include "platform/dialogs/menus.h"

// Menus as a small object model: menus hold items, items hold commands, and native objects stand for the
// window system's menus and items. A global item table gives every registered item its command id, so that
// WM_COMMAND and WM_SYSCOMMAND find the item and run its command. The menu registry holds the program's
// menus: the window's system menu and the developer popup menu.

// A command runs one function.
class QVCClassCommand {
public:
    virtual ~QVCClassCommand() = default;
    // Takes a command into a list; plain commands hold none and answer -1 (the command is deleted).
    virtual int Add(QVCClassCommand* command);
    virtual void Execute() {}
    virtual const char* GetTypeText() const { return "Class Command "; }
    virtual QVCString GetDebugText() const { return QVCString(); }
};

// Calls a member operation of an object.
template <class T>
class SimpleCommand : public QVCClassCommand {
public:
    SimpleCommand(T* object, void (T::*function)()) : m_Object(object), m_Function(function) {}
    void Execute() override { (m_Object->*m_Function)(); }
    QVCString GetDebugText() const override { return QVCString("SimpleCommand [ ]"); }

private:
    T* m_Object;
    void (T::*m_Function)();
};

template <class T>
class SimpleCommandConst : public QVCClassCommand {
public:
    SimpleCommandConst(const T* object, void (T::*function)() const) : m_Object(object), m_Function(function) {}
    void Execute() override { (m_Object->*m_Function)(); }
    QVCString GetDebugText() const override { return QVCString("SimpleCommandConst [ ]"); }

private:
    const T* m_Object;
    void (T::*m_Function)() const;
};

// Calls a function with a 16-bit value.
class QVCValueCommand : public QVCClassCommand {
public:
    QVCValueCommand(bool (*function)(u16), u16 value) : m_Function(function), m_Value(value) {}
    void Execute() override { m_Function(m_Value); }

private:
    bool (*m_Function)(u16);
    u16 m_Value;
};

class QVCFunctionCommand : public QVCClassCommand {
public:
    explicit QVCFunctionCommand(void (*function)()) : m_Function(function) {}
    void Execute() override { m_Function(); }

private:
    void (*m_Function)();
};

// Runs its commands in the order of adding; owns them.
class QVCCommandList : public QVCClassCommand {
public:
    int Add(QVCClassCommand* command) override;
    void Execute() override;
    // Finds nothing, so removes nothing: answers 0.
    int Remove(QVCClassCommand* command);

private:
    std::vector<std::unique_ptr<QVCClassCommand>> m_Commands;
};

class Menu;
class MenuItem;

class MenuVisitor {
public:
    virtual ~MenuVisitor() = default;
    virtual void VisitItem(MenuItem&) {}
    virtual void VisitMenu(Menu&) {}
};

// The window system's side of a menu or an item.
struct NativeMenu {
    plat::MenuHandle m_Handle = plat::kNoMenu;
    bool m_Made = false; // destroyed with the model (the system menu is the window's)
    int m_Base = 0;      // items the native menu had before the model's
};
struct NativeItem {
    QVCString m_Type;
};

class MenuAtom {
public:
    MenuAtom(const QVCString& label, const QVCString& type) : m_Label(label), m_Type(type) {}
    virtual ~MenuAtom();
    MenuAtom(const MenuAtom&) = delete;
    MenuAtom& operator=(const MenuAtom&) = delete;

    virtual void Accept(MenuVisitor& visitor) = 0;
    virtual void Disable() { SetEnabled(0); }
    virtual void SetEnabled(u16 enabled);
    virtual void Invoke() {}
    virtual i32 GetCommandId() const { return -1; }
    virtual void SetChecked(u16) {}
    virtual QVCString Dump() const { return QVCString("MenuAtom [ ]"); }
    virtual void CreateNative() {}
    virtual void DestroyNative() {}
    virtual void Refresh() {}

    u16 GetEnabled() const { return m_Enabled; }
    const QVCString& GetLabel() const { return m_Label; }
    const QVCString& GetType() const { return m_Type; }
    Menu* GetParent() const { return m_Parent; }
    void SetParent(Menu* parent) { m_Parent = parent; }

protected:
    u16 m_Enabled = 1;
    QVCString m_Label;
    Menu* m_Parent = nullptr;
    QVCString m_Type;
};

class MenuItem : public MenuAtom {
public:
    MenuItem(const QVCString& label, const QVCString& type, QVCClassCommand* command, u16 enabled);
    ~MenuItem() override;
    void Accept(MenuVisitor& visitor) override { visitor.VisitItem(*this); }
    // Runs the command when there is one and the enabled word is exactly 1.
    void Invoke() override;
    i32 GetCommandId() const override { return m_Id; }
    QVCString Dump() const override;
    void CreateNative() override;
    void DestroyNative() override;
    void Refresh() override;

    bool HasNative() const { return m_Native != nullptr; }
    void SetCommandId(i32 id) { m_Id = id; }
    bool IsSeparator() const;

protected:
    std::unique_ptr<QVCClassCommand> m_Command;
    std::unique_ptr<NativeItem> m_Native;
    i32 m_Id = -1;
};

class CheckItem : public MenuItem {
public:
    // The command runs after the item's checked state flips.
    CheckItem(const QVCString& label, QVCClassCommand* command, u16 enabled);
    void SetChecked(u16 checked) override;
    u16 IsChecked() const { return m_Checked; }
    void Refresh() override;
    QVCString Dump() const override;

private:
    void Flip();
    u16 m_Checked = 0;
};

class Menu : public MenuAtom {
public:
    Menu(const QVCString& label, const QVCString& type) : MenuAtom(label, type) {}
    ~Menu() override;
    void Accept(MenuVisitor& visitor) override;
    QVCString Dump() const override;
    void CreateNative() override;
    void DestroyNative() override;
    void Refresh() override;

    const std::vector<std::unique_ptr<MenuItem>>& GetItemList() const { return m_Items; }
    // "Item", "CheckItem" (unchecked) or "separator", compared ignoring case; null for any other type.
    MenuItem* AddItem(const QVCString& label, const QVCString& type, QVCClassCommand* command, u16 enabled);
    MenuItem* AddSeparator(const QVCString& label);
    MenuItem* AddItemObject(MenuItem* item);
    bool RemoveItem(MenuItem* item);
    // A "Menu" becomes the owner window's menu bar; a "PopupMenu" is tracked at the cursor.
    void Show();

    const NativeMenu* GetNative() const { return m_Native.get(); }
    // The native position of an item of this menu, -1 when it has none.
    int PositionOf(const MenuItem* item) const;

private:
    // Appends the item's native form and registers it in the item table.
    void AppendNative(MenuItem& item);

    std::vector<std::unique_ptr<MenuItem>> m_Items;
    std::unique_ptr<NativeMenu> m_Native;
};

class MenuRegistry : public Menu {
public:
    static MenuRegistry* create();
    // Reports when create has not run, and answers null.
    static MenuRegistry* instance();
    static void destroy();

    // Removes every held menu of the same type, then holds the menu and makes its native objects.
    Menu* AddMenu(Menu* menu);
    Menu* FindMenu(const QVCString& label) const;
    bool RemoveMenuAt(int index);
    const std::vector<std::unique_ptr<Menu>>& GetMenus() const { return m_Menus; }

private:
    MenuRegistry() : Menu("MenuRegistry", "MenuRegistry") {}
    std::vector<std::unique_ptr<Menu>> m_Menus;
};

// The table of registered items: an item's command id is its slot.
class NativeItemList {
public:
    explicit NativeItemList(i32 firstId = 0) : m_FirstId(firstId) {}
    i32 Add(MenuItem* item);
    bool Remove(const MenuItem* item);
    i32 NextId() const;
    MenuItem* Find(i32 id) const;

private:
    i32 m_FirstId;
    std::vector<MenuItem*> m_Slots;
};
NativeItemList& GlobalItemTable();

// Runs the item of the id: with menuIndex -1 any registered item, else the item of the registry's menu at
// that index. Answers 1 when an item was found and invoked.
int DispatchMenuCommand(i32 id, i32 menuIndex);

// The window all menus belong to (the main window).
void SetMenuOwnerWindow(plat::WindowHandle w);
plat::WindowHandle GetMenuOwnerWindow();

// The developer's right-click menu: builds it, holds it in the registry and shows it at the cursor.
void ShowDeveloperPopupMenu();
// The developer menu's commands.
void UpdateProduct();
void LoadCurrentPageFile();
