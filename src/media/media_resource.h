#pragma once

#include "engine/resource.h"
#include "media/ani_decoder.h"
#include "media/wave_channel.h"

// The resources that play media for actions, each on a sound channel of its own: "waveChannelRes" plays a
// WAVE file, "aniRes" a picture animation with its sound. Each feeds its channel: the device asks for the
// next block, which the resource reads straight into the device's ring.

class QVCSlate;

// Where a media resource's file lies: "@name" is first the program's resource "@name" + ext; "&name" (and an
// "@" name without such a resource) the program's folder + name + ext, and when that file does not exist
// the name loses its first character for good and is looked for like any other name, from the requester's
// resource folder.
QVCString MediaResourcePath(QVCString& name, const QVCString& ext, const QVCAction* requester);

class QVCMediaResource : public QVCResource {
public:
    i16 Init(const QVCString& name, u32 param) override;
    i16 Pause() override;
    i16 Resume() override;
    u16 IsPlaying() override { return m_Channel.IsPlaying() ? 1 : 0; }
    u16 IsPaused() override { return m_Channel.IsPaused() ? 1 : 0; }
    QVCWaveChannel& GetChannel() { return m_Channel; }
    QVCMediaSource& GetSource() { return *m_Source; }
    void SetRepeat(i16 repeat) {
        m_Repeat = repeat;
        m_LoopForever = repeat < 0 ? 1 : 0;
    }
    i16 GetRepeat() const { return m_Repeat; }
    void SetRequester(QVCAction* action) { m_Requester = action; }
    // The action, loaded with its owner, goes, and so does the owner: the users the owner has left here (the
    // copies the scheduler performs) no longer refer to it. A medium that draws through the owner stops.
    void ForgetOwnerOf(const QVCAction* going);

protected:
    explicit QVCMediaResource(QVCMediaSource* source) : m_Source(source) {}
    // Opens the source on the path and the channel for it; reports message 1001 when either fails.
    i16 OpenMedia(const char* ext, QVCAction* requester);
    // The blocks of the channel's ring, asked once the source is open.
    virtual i16 ChannelBlocks() = 0;
    // Plays the channel on the blocks read for it; with none, the medium has ended before it began.
    void PlayFilled();
    // Whether the sound goes round again: always when looping, else while the count, lowered, stays above 0.
    bool PlaysAgain();
    // Whether playing for a user draws through that user's owner.
    virtual bool DrawsThroughOwner() const { return false; }
    // Stops the medium for nobody; the users are not told.
    virtual void StopMedium() { m_Channel.Stop(); }
    // Finishes the current user when no filled block remains; 0 then.
    i16 FinishWhenDrained(u32 filledBlocks);

    QVCAction* m_Requester = nullptr;
    QVCWaveChannel m_Channel;
    QVCMediaSource* m_Source; // owned by the derived class
    u16 m_LoopForever = 0;
    i16 m_Repeat = 1;
};

class waveChannelRes : public QVCMediaResource {
public:
    waveChannelRes() : QVCMediaResource(&m_Sound) {}
    ~waveChannelRes() override;

    i16 Open(QVCAction* requester) override;
    i16 Play(QVCAction* user) override;
    void FinishPlaying() override;
    i16 Stop(u32 position) override;
    i16 Service(u32 filledBlocks, u32 flags) override;
    u16 IsAtStart() override;
    u16 IsAtEnd() override;

    // Where the next block begins, in bytes of the file; the file's size past the last block.
    u32 GetSoundPosition();
    u32 GetSoundLength();

private:
    i16 ChannelBlocks() override { return 10; }
    // The current block has passed the last.
    bool IsExhausted();
    QVCSoundSource m_Sound;
};

class aniRes : public QVCMediaResource {
public:
    aniRes() : QVCMediaResource(&m_Anim) {}
    ~aniRes() override;

    i16 Open(QVCAction* requester) override;
    i16 Play(QVCAction* user) override;
    void FinishPlaying() override;
    i16 Stop(u32 position) override;
    i16 Service(u32 filledBlocks, u32 flags) override;
    u16 IsAtStart() override;
    u16 IsAtEnd() override;

    void SetEndValue(i32 value) { m_EndValue = value; }
    i32 GetEndValue() const { return m_EndValue; }
    i16 GetStartFrame() const { return m_StartFrame; }
    i16 GetEndFrame() const { return m_EndFrame; }
    QVCAnimFrame& GetFrame() { return m_Frame; }
    // Where the next frame header lies, not beyond the file's size.
    u32 NextHeaderOffset();
    u32 GetFileSize();
    // The area of the owner's slate that the frames drawn since the last Play covered.
    QVCRect GetDrawnArea() const { return QVCRect(m_Drawn.left, m_Drawn.top, m_Drawn.right, m_Drawn.bottom); }

private:
    // The lead-in frames the file holds and one more, at least 2.
    i16 ChannelBlocks() override;
    bool DrawsThroughOwner() const override { return true; }
    void StopMedium() override;
    // The drawing context of the current user: its owner and the owner's slate; false without them.
    bool BeginDrawing(QVCSlate*& slate);
    void EndDrawing(QVCSlate* slate);
    // Reads the next frame: sound into the ring, picture into the frame item; draws it when asked.
    u16 ReadFrame(QVCSlate* slate, bool draw);
    void DrawFrame(QVCSlate* slate);
    // Reads and draws the next frame; true when the read failed without moving on.
    bool ReadNextFrame(QVCSlate* slate);
    // Whether frames are left before the end frame and the file's end.
    bool HasMoreFrames(u32 end);
    // Frames without sound queue nothing, and once the ring has run dry no block comes back to ask for the
    // next frame: they are read on until one gives the channel something to play. True when stuck, or when
    // a read failed without moving on.
    bool ReadWhileDry(QVCSlate* slate, u32 end, bool stuck);
    u32 PictureFrame();
    i16 FrameCount();

    QVCAnimSource m_Anim;
    QVCPoint m_Origin;
    i16 m_StartFrame = 1;
    i16 m_EndFrame = 0;
    i32 m_EndValue = kAniNoOverlay;
    QVCAnimFrame m_Frame;
    QVCBaseObject* m_SlateOwner = nullptr; // the owner of the slate being drawn on
    QVCSoundBlock* m_SoundBlock = nullptr;
    plat::Rect m_Drawn;
};

// The registered resource types.
const QVCResourceTypeName& WaveResourceType();
const QVCResourceTypeName& AnimationResourceType();
