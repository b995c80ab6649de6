#pragma once

// A control bar for one action that plays a resource: a play/pause button, a rewind button and a progress
// bar drawn from bitmaps, a timer while the action plays, and the action's start and finish heard. The
// derived class loads the bitmaps and makes the three actions.

#include "engine/display_object.h"
#include "foundation/point.h"
#include "foundation/string.h"
#include "graphics/dib_handle.h"

class QVCAction;
class QVCRenderCache;

class QVCResourceController : public QVCDisplayObject {
public:
    QVCResourceController();
    ~QVCResourceController() override;

    void OnPreNotify(QVCSubscription* subscription, void* sender) override;
    void OnPostNotify(QVCSubscription* subscription, void* sender) override;
    i16 OnTimer(const QVCTimerMessage* message) override;
    i16 Rewind() override;
    i16 Prepare() override = 0;
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    i16 OnMouseDown(const QVCPoint* point) override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 OnMouseMove(const QVCPoint* point) override;
    i16 Open() override;

    // The application's timer for the object (100 ms), and its end.
    virtual i16 StartTimerFor(QVCObject* object);
    virtual i16 StopTimerFor(QVCObject* object);
    virtual QVCPoint GetPlayButtonOrigin() { return QVCPoint(15, 0); }
    virtual QVCPoint GetRewindButtonOrigin() { return QVCPoint(0, 0); }
    virtual QVCPoint GetProgressBarOrigin() { return QVCPoint(4, 3); }

    QVCAction* GetControlledAction() const { return m_Action; }
    u16 IsStarted() const { return m_Started; }
    u16 IsPressed() const { return m_Pressed; }
    const QVCString& GetResourceName() const { return m_ResourceName; }
    // The width of the progress bar drawn at the position of a length (clamped to the bar).
    static i32 ProgressWidth(i32 barWidth, i32 position, i32 length);

protected:
    // The size of a bitmap (0 by 0 when none is loaded).
    static QVCSize BitmapSize(const QVCDibHandle& bitmap);
    static QVCRect AreaAt(QVCPoint origin, const QVCDibHandle& bitmap);
    // An origin from the record, held within the edge limit as the rectangle is, so that the rectangle's
    // corner plus an origin plus a picture's size stays in 32 bits.
    static void ReadOrigin(QVCStream& s, QVCPoint& p);
    i16 Redraw();
    i16 DrawAt(QVCSlate* slate, QVCPoint origin, const QVCDibHandle& bitmap, i32 width = -1);
    void DeleteBitmap(QVCDibHandle& bitmap);

    QVCPoint m_PlayOrigin;
    QVCRect m_PlayArea;
    QVCDibHandle m_Play, m_PlayPressed, m_Extra, m_Spare, m_Pause, m_PausePressed;
    QVCPoint m_RewindOrigin;
    QVCRect m_RewindArea;
    QVCDibHandle m_Rewind, m_RewindPressed, m_RewindAtStart, m_RewindAtStartPressed;
    QVCPoint m_ProgressOrigin;
    QVCDibHandle m_ProgressBar, m_Background;
    u16 m_HasPressedImages = 0;
    u16 m_Pressed = 0;
    QVCAction* m_Action = nullptr; // owned
    QVCAction* m_StopAction = nullptr;
    QVCAction* m_RewindAction = nullptr;
    QVCNameString m_ResourceName;
    u16 m_AutoPlay = 0;
    u16 m_AutoRewind = 0;
    u16 m_Third = 0;
    i32 m_LastPosition = 0;
    u16 m_Started = 0;
    u16 m_PlayDown = 0;
    u16 m_RewindDown = 0;
    QVCRenderCache* m_Cache = nullptr;
    // The parts are drawn leaving out the transparent colour.
    u16 m_DrawTransparent = 0;
};
