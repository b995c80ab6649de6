#pragma once

#include "foundation/point.h"
#include "foundation/rect.h"
#include "media/media_source.h"

#include <memory>

// Picture animations: a file of frames that each carry a piece of sound and a run-length coded picture.
// All numbers are little-endian:
//   u16 version (1, or 2 with two rectangles), u32 picture frames, u16 frames per second, u16 lead-in
//   seconds, [version 2: rectangles A and B as 4 x u16], u32 format length L, L bytes of WAVEFORMATEX,
//   then the frames: a 28-byte header (u16 unused, u32 sound size S, 4 x u16 rectangle, u32 draw value,
//   u32 picture size P, 6 unused bytes), S bytes of sound in the file's format, P bytes of picture.
// The first (frames per second x lead-in) frames carry sound for the channel to run ahead.

constexpr u16 kAniNoMoreFrames = 9071; // the end of the animation, or a frame header cut short
constexpr i32 kAniNoOverlay = 0x7fffffff;

// Information ids of the animation decoder (besides the wave format's 516-522 and 525-527).
enum : u16 {
    kInfoAniFrameCount = 529,
    kInfoAniFramesPerSecond = 530,
    kInfoAniLeadInFrames = 531,
    kInfoAniDraw = 532,
    kInfoAniPictureSize = 533,
    kInfoAniSoundSize = 534,
    kInfoAniEndValue = 535, // not 0x7fffffff: frames are laid over what lies under them
    kInfoAniOrigin = 536,   // a QVCPoint
    kInfoAniSlate = 537,    // the slate frames are drawn on
    kInfoAniOwner = 538,    // the display object or panel that paints what lies under a frame
    kInfoAniPictureFrame = 539,
    kInfoAniRectB = 540,
    kInfoAniRectA = 541,
};

QVCMediaTag AniTag();

class QVCSlate;
class QVCBaseObject;

// An animation frame: its sound goes into a sound block of the channel (not owned), its picture into the
// embedded bitmap item. The frame has no memory of its own.
class QVCAnimFrame : public QVCStoreItem {
public:
    QVCAnimFrame() : QVCStoreItem(kItemAnimationFrame) {}
    u32 GetSize() const override { return 0; }

    QVCStoreItem* m_SoundBlock = nullptr;
    QVCBitmapItem m_Bitmap;
};

class QVCAniDecoder : public QVCDecoder {
public:
    explicit QVCAniDecoder(QVCByteStream* stream) : QVCDecoder(stream) {}
    ~QVCAniDecoder() override;

    u16 Open() override;
    u16 Close() override;
    u32 GetFormatVersion() override { return m_Version; }
    u32 GetBlockSize(u32) override { return m_PlayingBytesPerFrame; }
    std::uintptr_t GetInfo(u16 id, void* out) override;
    // 535 takes a pointer to an i32, 536 a pointer to a QVCPoint, 537 a QVCSlate*, 538 a QVCBaseObject*.
    void SetInfo(u16 id, std::uintptr_t value) override;
    // Item 0 is the current frame (the one just read, or the one a seek stopped at); another is sought first
    // and the current frame restored afterwards.
    std::uintptr_t GetItemInfo(u32 item, u16 id, void* out) override;
    void SetItemInfo(u32 item, u16 id, std::uintptr_t value) override {
        SetInfo(id, value);
        (void)item;
    }
    // Frames count from 0.
    u16 SeekBlock(u32 n) override;
    u16 ReadItem(QVCStoreItem* item) override;
    u16 ReadItemAt(u32 n, QVCStoreItem* item) override;
    u16 GetItemPlace(u32* position, u32* size) override;
    u16 PassItem(QVCStoreItem* item) override;

    // The frame's picture decoded into the bitmap item (its old bitmap deleted): over what lies under the
    // frame when the end value asks for it.
    u16 DecodePicture(const u8* picture, u32 size, QVCBitmapItem* target);
    // The lead-in frames, up to most, that lie whole within the file from the first on.
    u32 GetLeadInFramesHeld(u32 most);
    // The most sound, in playing bytes, that the file has room for after the first frame's header.
    u32 GetSoundRoom() const { return m_SoundRoom; }
    u32 GetSoundSize() const { return m_SoundSize; }
    u32 GetPictureSize() const { return m_PictureSize; }

private:
    u16 ReadFrameHeader();
    u16 Rewind();
    void PaintBackground(QVCSlate* frameSlate, const QVCRect& area);

    u32 m_Version = 0;
    u32 m_FrameCount = 0;
    u32 m_FramesPerSecond = 0;
    u32 m_LeadInSeconds = 0;
    u32 m_FirstFrame = 0;
    u32 m_NextHeader = 0;
    u32 m_FileSize = 0;
    std::unique_ptr<u8[]> m_FileFormat;
    std::unique_ptr<u8[]> m_PlayingFormat;
    u32 m_FormatLength = 0;
    u32 m_PlayingBytesPerFrame = 0;
    u32 m_SoundRoom = 0;
    i32 m_EndValue = kAniNoOverlay;
    QVCPoint m_Origin;
    QVCRect m_FrameRect;
    u32 m_DataSize = 0;
    u32 m_PictureSize = 0;
    u32 m_Draw = 0;
    u32 m_SoundSize = 0;
    u32 m_HeaderRead = 0;
    QVCRect m_RectB;
    QVCRect m_RectA;
    u32 m_Current = 0; // the frame the next read gives, from 0; m_Item is one more
    QVCSlate* m_Slate = nullptr;
    QVCBaseObject* m_Owner = nullptr;
    u16 m_Open = 0;
};

// The sound of a frame to "PCM" through the wave converter; the frame and its picture to the animation's
// own tag; the picture alone to "BMP".
class QVCAniPictureConverter : public QVCConverter {
public:
    u16 CanConvert(const QVCMediaTag& from, const QVCMediaTag& wanted, QVCDecoder* decoder) override;
    u16 Convert(const QVCMediaTag& wanted, QVCDecoder* decoder, QVCStoreItem* source,
                QVCStoreItem* target) override;
};

class QVCAniSoundConverter : public QVCConverter {
public:
    ~QVCAniSoundConverter() override;
    u16 CanConvert(const QVCMediaTag& from, const QVCMediaTag& wanted, QVCDecoder* decoder) override;
    u16 Begin(QVCDecoder* decoder) override;
    u16 End(QVCDecoder* decoder) override;
    u16 Convert(const QVCMediaTag& wanted, QVCDecoder* decoder, QVCStoreItem* source,
                QVCStoreItem* target) override;

protected:
    // The first size bytes of the locked source through the inner converter into target.
    u16 ConvertSound(QVCDecoder* decoder, const u8* sound, u32 size, QVCStoreItem* target);
    QVCConverter* m_Inner = nullptr;
};

class QVCAniFrameConverter : public QVCAniSoundConverter {
public:
    u16 CanConvert(const QVCMediaTag& from, const QVCMediaTag& wanted, QVCDecoder* decoder) override;
    u16 Begin(QVCDecoder* decoder) override;
    u16 Convert(const QVCMediaTag& wanted, QVCDecoder* decoder, QVCStoreItem* source,
                QVCStoreItem* target) override;

private:
    QVCRect m_RectB;
    QVCRect m_RectA;
};

// The source of animation frames: hands out kind-6 items.
class QVCAnimSource : public QVCMediaSource {
public:
    QVCAnimSource();
    // A given item must be an animation frame (else 9907); without one a new frame is made and handed back.
    u16 ReadBlock(QVCStoreItem*& item, u32 flags) override;
    // The lead-in frames, up to most, that the file holds, and the sound it has room for (0 when it is not
    // open).
    u32 GetLeadInFramesHeld(u32 most);
    u32 GetSoundRoom();
};

// Registers the animation decoder and its three converters, after the wave converter.
void RegisterAnimationCodecs();
