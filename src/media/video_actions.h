#pragma once

// The actions that play, stop and seek a digital video: "_playv", "_stopv" and "_seekv".

#include "engine/action.h"
#include "foundation/string.h"

class QVCDigitalVideo;

class QVCBasePlayVideoAction : public QVCAction {
public:
    explicit QVCBasePlayVideoAction(const QVCActionName& type);
    void SetCompletesAtOnce(u16 value) { m_CompletesAtOnce = value; }
    ~QVCBasePlayVideoAction() override;

    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    // Plays from the action's from frame.
    i16 Execute() override;
    u32 GetPosition() override;
    // Plays on from where the video stopped, with the action's placement.
    i16 PassToResource() override;
    i16 RewindOwner() override;
    u32 GetLength() override;
    // The video plays and the application knows it.
    i16 IsRunning() override;
    i16 IsPaused() override;
    // A play of this action that ended by itself is done: the video's users are finished first.
    i16 IsDone() override;
    void SetDone(u16 value) override;
    i16 StopResource(u32 position) override;
    QVCResource* GetCurrentResource() override;

    i16 StartResourceTimerFor(QVCObject* object);
    i16 StopResourceTimerFor(QVCObject* object);
    bool IsEqual(const QVCBasePlayVideoAction& other) const;
    // Stores the fields (a repeat of 0 or -1 becomes 1) and fetches the resource; false without a window
    // number, a panel id or a resource.
    bool Setup(const QVCString& name, i32 from, i32 to, i16 param, i32 repeat, u16 spare, QVCBaseObject* owner,
               i32 objectWindow, i32 panelId, i16 zoom, u16 fullScreen);
    // Copies what the copier copies, and becomes a user of the resource.
    void CopyFrom(const QVCBasePlayVideoAction& source);
    QVCDigitalVideo* GetVideo() const { return m_Resource; }

    QVCDigitalVideo* m_Resource = nullptr;
    QVCNameString m_ResourceName;
    i32 m_From = 0;
    i32 m_To = 0;
    i32 m_Repeat = 0;
    i16 m_Param = 0;
    u16 m_Spare = 0;
    i32 m_PanelId = 0;
    i32 m_ObjectWindow = 0;
    i16 m_Zoom = 1;
    u16 m_FullScreen = 0;
    u16 m_OptionWord = 1;

protected:
    u16 m_Played = 0; // this action started a play that has not been finished
    void CopyPlacementTo(QVCDigitalVideo* video) const;
    bool Fetch();
};

class QVCBaseSeekVideoAction : public QVCAction {
public:
    explicit QVCBaseSeekVideoAction(const QVCActionName& type);
    void SetCompletesAtOnce(u16 value) { m_CompletesAtOnce = value; }
    ~QVCBaseSeekVideoAction() override;
    i16 Execute() override;
    QVCResource* GetCurrentResource() override;
    bool Setup(const QVCString& name, i32 position, QVCBaseObject* owner);
    void CopyFrom(const QVCBaseSeekVideoAction& source);

    QVCDigitalVideo* m_Resource = nullptr;
    QVCNameString m_ResourceName;
    i32 m_Position = 0;
    i32 m_Param = 1;
};

class QVCBaseStopVideoAction : public QVCAction {
public:
    explicit QVCBaseStopVideoAction(const QVCActionName& type);
    void SetCompletesAtOnce(u16 value) { m_CompletesAtOnce = value; }
    ~QVCBaseStopVideoAction() override;
    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    i16 Execute() override;
    QVCResource* GetCurrentResource() override;
    bool Setup(const QVCString& name, QVCBaseObject* owner);
    void CopyFrom(const QVCBaseStopVideoAction& source);

    QVCString m_ResourceName;
    QVCDigitalVideo* m_Resource = nullptr;
};

const QVCActionName& PlayVideoActionType();
const QVCActionName& StopVideoActionType();
const QVCActionName& SeekVideoActionType();
// A new action of the type for resources of the resource type ("videoRes" when not given); null when it
// cannot be made.
QVCAction* CreateVideoAction(const QVCActionName& type, const QVCResourceTypeName* resourceType = nullptr);
