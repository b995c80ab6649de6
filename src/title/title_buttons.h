#pragma once

// The title's own buttons: a rollover button that ignores the mouse while a child page holds its page, and
// a four-picture toggle button that tells a controlling partner of every click.

#include "components/buttons.h"
#include "graphics/dib_handle.h"

// "Button", "RolloverButton" and "QuarnRollButton".
class QuarnRollButton : public QVCRolloverButton {
public:
    // A button made without a record: the object's owner and class, its rectangle, its pictures and flags;
    // answers Prepare's result.
    i16 Init(QVCPanelObject* owner, const QVCClassName& className, const QVCRect& rect, const QVCString& normal,
             const QVCString& pressed, const QVCString& rollover, const QVCString& disabled, u16 transparent,
             u16 startDisabled, u16 rectHit);
    i16 Prepare() override;
    i16 HitTest(const QVCPoint* point) override;
    i16 OnMouseDown(const QVCPoint* point) override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 OnMouseMove(const QVCPoint* point) override;
    i16 OnMouseEnter() override;
    i16 OnMouseLeave() override;

    // True unless always active, when a child page of the button's page holds it.
    bool IsBlockedByChildPage();
    // The normal picture as it was when the button was prepared.
    const QVCDibHandle& GetSavedPicture() const { return m_Saved; }

private:
    QVCDibHandle m_Saved;
};

// "ZibelBut": normal, held, pressed and disabled pictures. It shows the held picture while the mouse is
// down on it, can be set pressed, and tells its partner (code 104) of every click.
class ZibelBut : public QVCDisplayObject {
public:
    enum Picture { kNormal = 0, kHeld = 1, kPressed = 2, kDisabled = 3 };
    // What the partner is told: a click, and the button going.
    static constexpr i32 kClickedCode = 104, kGoneCode = 105;

    ZibelBut();
    ~ZibelBut() override;

    // The display object's record, then the four picture names as table strings.
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Reset() override;
    i16 Prepare() override;
    i16 ReleaseBitmapNames() override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    i16 OnMouseDown(const QVCPoint* point) override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 OnMouseMove(const QVCPoint* point) override;

    // Stores the flag and, unless told not to, shows the pressed or the normal picture at once.
    void SetPressed(u16 pressed, bool draw = true);
    u16 IsPressed() const { return m_Pressed; }
    void SetPictureName(Picture which, const QVCString& name) { m_Names[which] = name; }
    const QVCDibHandle& GetPicture(Picture which) const { return m_Pictures[which]; }
    // The picture the button shows at rest: disabled, pressed or normal.
    const QVCDibHandle& RestingPicture();
    // The picture drawn last: the held one while the mouse holds it.
    const QVCDibHandle* GetShown() const { return m_Shown; }

    // Written by the controlling object; null once it goes.
    QVCDisplayRef m_Partner;

private:
    void Show(const QVCDibHandle& picture);
    bool EnsurePrepared();

    QVCDibHandle m_Pictures[4];
    QVCString m_Names[4];
    u16 m_Pressed = 0;
    const QVCDibHandle* m_Shown = nullptr;
};

// Registers the classes of this file; called by the title's name table.
void RegisterTitleButtons();
