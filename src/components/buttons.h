#pragma once

#include "engine/button.h"
#include "engine/hotspot.h"

// "RepeatingButton": fires "on_click" when pressed and again every period while it is held.
class QVCRepeatingButton : public QVCButton {
public:
    ~QVCRepeatingButton() override;
    i16 OnTimer(const QVCTimerMessage* message) override;
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    i16 OnMouseDown(const QVCPoint* point) override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 OnMouseMove(const QVCPoint* point) override;
    virtual void Click();

    i32 GetPeriod() const { return m_Period; }
    u16 IsRepeating() const { return m_Repeating; }

private:
    void StartRepeat();
    void StopRepeat();
    // Draws a picture over the button at once.
    void ShowPicture(const QVCDibHandle& picture);

    i32 m_Period = 0;
    u16 m_Repeating = 0;
    i32 m_TimerSlot = -1;
};

// A button that shows a third picture while the mouse is over it and fires "on_rollon" and "on_rolloff".
class QVCRolloverButton : public QVCButton {
public:
    ~QVCRolloverButton() override;
    i16 Prepare() override;
    void ReleaseBitmaps() override;
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 OnMouseEnter() override;
    i16 OnMouseLeave() override;

    const QVCDibHandle& GetRolloverPicture() const { return m_Rollover; }
    void SetRolloverName(const QVCString& name) { m_RolloverName = name; }

protected:
    void ShowPicture(const QVCDibHandle& picture);

    QVCDibHandle m_Rollover;
    QVCString m_RolloverName;
};

// What "Hotspot" makes: a hotspot that fires "on_rollon" and "on_rolloff" as the mouse enters and leaves,
// on the current page only unless it is always active.
class QVCRollHotspot : public QVCHotspot {
public:
    i16 OnMouseEnter() override;
    i16 OnMouseLeave() override;

private:
    void Roll(const QVCEventName& event);
};

// Draws a picture over an object's rectangle at once; 0 when it could not be drawn.
i16 DrawNow(QVCDisplayObject* object, const QVCDibHandle& picture, u16 transparent);

const QVCEventName& OnRollOnEvent();
const QVCEventName& OnRollOffEvent();

QVCDisplayObject* CreateRepeatingButton();
QVCHotspot* CreateRollHotspot();
