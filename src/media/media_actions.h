#pragma once

#include "engine/action.h"
#include "foundation/point.h"
#include "foundation/rect.h"
#include "foundation/string.h"

// The actions that play, stop and seek waves and picture animations through the media resources.

class QVCResource;

// What the media actions share: the file they name and the resource that plays it.
class QVCMediaAction : public QVCAction {
public:
    QVCMediaAction(const QVCActionName& type, const QVCResourceTypeName& resourceType);
    ~QVCMediaAction() override;

    QVCResource* GetCurrentResource() override { return m_Resource; }
    QVCString GetResourceName() const { return m_FileName; }
    const QVCString& GetFileName() const { return m_FileName; }
    void SetFileName(const QVCString& name) { m_FileName = name; }
    u16 GetChannelNumber() const { return m_Channel; }
    i16 GetResourceKey() const { return m_ResourceKey; }
    // Takes the resource of the file name from the cache when none is bound; false without one.
    bool Bind(i16 key);
    // Shares the other's resource, as its copy.
    void ShareResource(const QVCMediaAction& other);

protected:
    u16 m_Channel = 0;
    QVCResource* m_Resource = nullptr;
    QVCString m_FileName;
    i16 m_ResourceKey = -1;
};

// Plays a picture animation with its sound.
class QVCPicsAction : public QVCMediaAction {
public:
    explicit QVCPicsAction(const QVCActionName& type);

    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    i16 Execute() override;
    u32 GetPosition() override;
    u32 GetLength() override;
    i16 PassToResource() override;
    i16 RewindOwner() override;
    i16 Finish() override;
    i16 IsRunning() override;
    i16 IsPaused() override;
    i16 IsDone() override { return m_Done; }
    i16 Matches(const QVCAction* other) override;
    i16 MatchesType(const QVCActionName&, const QVCResourceTypeName&) override { return 0; }
    i16 Describe(QVCString* out) override;
    i16 GetKindCode(u32) override { return 5; }

    // Every field; the animation's drawing origin and the rectangle too.
    void SetAll(const QVCString& name, u16 start, u16 end, i16 repeat, i16 key, u16 option, u16 channel,
                u16 endMode, u16 rewindOwner, QVCPoint origin, QVCRect rect);
    i16 StopAt(i32 position);
    // End mode 1: from here on the frames are laid over what lies under them.
    void Stop();
    u16 RewindsOwner() const { return m_RewindOwner; }
    bool IsEqual(const QVCPicsAction& other) const;
    void CopyFields(const QVCPicsAction& from);

    u16 GetStartFrame() const { return m_StartFrame; }
    u16 GetEndFrame() const { return m_EndFrame; }
    i16 GetRepeat() const { return m_Repeat; }
    QVCPoint GetOrigin() const { return m_Origin; }

protected:
    QVCRect m_Rect;
    u16 m_StartFrame = 1;
    u16 m_EndFrame = 0;
    i16 m_Repeat = 1;
    u16 m_RewindOwner = 0;
    u16 m_Option = 0;
    u16 m_EndMode = 0;
    QVCPoint m_Origin;
};

class PlayPics : public QVCPicsAction {
public:
    using QVCPicsAction::QVCPicsAction;
    // The set-up the title uses: a non-zero key is stored as 1, a repeat of 0 or 65535 as 1.
    void SetAll(const QVCString& name, u16 start, u16 end, u16 key, u16 repeat, u16 option, u16 owner,
                i32 originX, i32 originY);
    using QVCPicsAction::SetAll;
    // The same set-up made in code, the owner being the object whose panel the frames are shown on;
    // false when the animation resource cannot be bound.
    bool SetTarget(const QVCString& name, u16 start, u16 end, u16 key, u16 repeat, u16 option,
                   QVCBaseObject* owner, i32 originX, i32 originY);
};

// Pauses an animation where it is.
class StopPics : public QVCMediaAction {
public:
    explicit StopPics(const QVCActionName& type);
    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    i16 Execute() override;
    // Made in code: false when the animation resource cannot be bound.
    bool SetTarget(const QVCString& name, QVCBaseObject* owner);
};

// Stops an animation at a frame.
class SeekPics : public QVCMediaAction {
public:
    explicit SeekPics(const QVCActionName& type);
    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    i16 Execute() override;
    // Made in code: false when the animation resource cannot be bound.
    bool SetTarget(const QVCString& name, u16 frame, QVCBaseObject* owner);
    u16 m_Frame = 0;
};

// Plays a wave on a sound channel.
class PlayWavech : public QVCMediaAction {
public:
    explicit PlayWavech(const QVCActionName& type);

    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    i16 Execute() override;
    u32 GetPosition() override;
    u32 GetLength() override;
    i16 PassToResource() override;
    i16 RewindOwner() override;
    i16 Finish() override;
    i16 IsRunning() override;
    i16 IsPaused() override;
    i16 Matches(const QVCAction* other) override;
    i16 MatchesType(const QVCActionName&, const QVCResourceTypeName&) override { return 0; }
    i16 Describe(QVCString* out) override;
    i16 GetKindCode(u32) override { return 5; }

    // A repeat of 0 is taken as 1; a negative one loops.
    void SetAll(const QVCString& name, u16 channel, i16 key, i16 repeat);
    bool IsEqual(const PlayWavech& other) const;
    void CopyFields(const PlayWavech& from);
    i16 GetRepeat() const { return m_Repeat; }

protected:
    i16 m_Repeat = 1;
};

class PLAYWAVE : public PlayWavech {
public:
    using PlayWavech::PlayWavech;
    // Channel 0, a repeat of 0 or 65535 taken as 1, then bound.
    void SetSound(const QVCString& name, i16 key, u16 repeat, QVCBaseObject* owner);
};

// Ends a wave at once, outside the scheduler.
class StopWavech : public QVCMediaAction {
public:
    explicit StopWavech(const QVCActionName& type);
    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    i16 Execute() override;
    i16 Start() override;
    i16 Describe(QVCString* out) override;
    i16 GetKindCode(u32) override { return 0; }
};

// Moves a wave to a block of 200 ms, at once, outside the scheduler.
class SeekWavech : public QVCMediaAction {
public:
    explicit SeekWavech(const QVCActionName& type);
    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    i16 Execute() override;
    i16 Start() override;
    u16 m_Position = 0;
};

// Plays the navigation sound of a page change on the path: a "PLAYWAVE" played once.
void PlayNavigationSoundFile(const QVCString& path);

// Links the media actions and resources into the program and installs the navigation sound player.
void RegisterMediaActions();
