#pragma once

#include "engine/caret_services.h"
#include "engine/display_object.h"
#include "foundation/point.h"

// What the caret manager does to the system caret and focus; the default goes to the platform. Tests
// record the calls.
class QVCCaretCalls {
public:
    virtual ~QVCCaretCalls() = default;
    virtual void CreateCaret(plat::WindowHandle window, i32 width, i32 height);
    virtual void DestroyCaret();
    virtual void ShowCaret(plat::WindowHandle window);
    virtual void HideCaret(plat::WindowHandle window);
    virtual void SetCaretPos(i32 x, i32 y);
    virtual void SetFocus(plat::WindowHandle window);
};

// An object that can own the caret hears when another takes it away.
class QVCCaretOwner {
public:
    virtual ~QVCCaretOwner() = default;
    virtual void OnCaretLost() = 0;
};

// The product's single owner of the system caret: one display object at a time owns it; the manager
// creates, places, shows and hides the caret for that owner. Calls for another object than the owner are
// ignored and answer 0.
class QVCEditCaretManager : public QVCCaretManager {
public:
    static constexpr i32 kCaretWidth = 2;

    explicit QVCEditCaretManager(QVCCaretCalls* calls = nullptr);

    void SetOwner(QVCDisplayObject* object, QVCPoint position, i32 height);
    bool SetPosition(QVCDisplayObject* object, QVCPoint position);
    bool Show(QVCDisplayObject* object);
    bool Hide(QVCDisplayObject* object);
    bool Release(QVCDisplayObject* object);

    void OnWindowDestroyed(plat::WindowHandle window) override;
    u16 OnSetFocus(plat::WindowHandle window) override;
    u16 OnKillFocus(plat::WindowHandle window) override;
    // The area is in the coordinates of the owner's rectangle (its panel's).
    void HideForPaint(plat::WindowHandle window, const QVCRect* area) override;
    void RestoreAfterPaint() override;

    QVCDisplayObject* GetOwner() const { return m_Owner; }
    plat::WindowHandle GetWindow() const { return m_Window; }
    QVCPoint GetPosition() const { return m_Position; }
    QVCPoint GetOrigin() const { return m_Origin; }
    u16 IsShown() const { return m_Shown; }

private:
    QVCCaretCalls& Calls();

    QVCCaretCalls* m_Calls;
    plat::WindowHandle m_Window = plat::kNoWindow;
    QVCDisplayRef m_Owner; // null once the owner goes
    QVCPoint m_Position;
    QVCPoint m_Origin;
    i32 m_Height = 10;
    u16 m_Shown = 0;
    u16 m_HiddenForPaint = 0;
};

// The product's caret manager when it is the components' one; null otherwise.
QVCEditCaretManager* GetEditCaretManager();
// Makes the engine create the components' caret manager at start-up.
void RegisterEditCaretManager();
