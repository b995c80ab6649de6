/*
 * Reads an animation file whose frames each carry a header, sound bytes and then picture bytes,
 * and turns them into playing sound and bitmaps. Open takes in the file header and the wave
 * format, and ReadItem then delivers the raw data of one frame after another. The converters split
 * that data by the sizes the decoder keeps from the last header it read, so a frame must be
 * converted before the decoder moves on to another header. Pictures are unpacked into an
 * off-screen slate whose bitmap passes to the target item.
 */
#include "media/ani_decoder.h"

#include "engine/display_object.h"
#include "engine/panel_object.h"
#include "foundation/little_endian.h"
#include "graphics/display_host.h"
#include "graphics/offscreen_slate.h"
#include "graphics/pixel_loops.h"
#include "media/wave_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr u32 kHeaderSize = 10;
constexpr u32 kRectanglesSize = 16;
constexpr u32 kFrameHeaderSize = 28;
constexpr u32 kMinFormat = 18;
// With sides held to this, an even row width fits 16 bits and the largest picture, 32768 times
// 32767 bytes, fits a signed 32-bit count.
constexpr i32 kMaxSide = 32767;
constexpr u64 kLongestRun = 127;

// The most output `size` bytes of picture code can reach. Per two bytes nothing covers more than a repeat
// run of 127; where rows end in a 2-byte skip, a run also covers the skip of every row end it reaches, at
// most one for each rowWidth pixels of the run, rounded up. A frame larger than that is not a picture of
// its data and is refused before its slate is made, so the work stays within a fixed multiple of the data.
u64 MostOutput(u32 size, u32 rowWidth, bool skip) {
    // For rows of 14 with a skip, a run of 127 reaches at most 10 row ends, which makes 147 bytes
    // for each two bytes of code; 100 bytes of code can then fill at most 7350.
    const u64 perRun = kLongestRun + (skip ? 2 * ((kLongestRun + rowWidth - 1) / rowWidth) : 0);
    return u64{size / 2} * perRun;
}

QVCRect RectAt(const u8* p) {
    return QVCRect(LittleEndian16(p), LittleEndian16(p + 2), LittleEndian16(p + 4), LittleEndian16(p + 6));
}

// Items tagged with number 1 or number 2 are both taken, so the converters serve either.
bool IsAniTag(const QVCMediaTag& tag) {
    return tag.Matches(AniTag()) || tag.Matches(QVCMediaTag::FromNumber(2));
}

// Bytes of another item handed to a converter as an item of their own.
class QVCByteView : public QVCStoreItem {
public:
    QVCByteView(u16 kind, u8* data, u32 size) : QVCStoreItem(kind), m_Data(data) {
        m_Size = size;
        // The bytes stay the property of the item they came from, which must remain locked for as
        // long as the view is in use.
        m_OwnsMemory = 0;
    }
    void* AttachLock(QVCBlockLock* lock) override {
        AddLock(lock);
        return m_Data;
    }

private:
    u8* m_Data;
};

// Gives null for a null decoder and for one of another class, which the callers turn into an error
// or a zero.
QVCAniDecoder* AniDecoderOf(QVCDecoder* decoder) {
    return dynamic_cast<QVCAniDecoder*>(decoder);
}

// Reads the frame header at `at` into header, its data size through data: 9071 when the header is cut
// short or its data runs past the end of the file.
u16 ReadFrameAt(QVCByteStream& stream, u32 fileSize, u32 at, u8* header, u32* data) {
    u32 done = 0;
    if (const u16 e = ReadAt(stream, at, header, 1, kFrameHeaderSize, &done)) return e;
    if (done != kFrameHeaderSize) return kAniNoMoreFrames;
    // A frame must lie within the file; one that does not is not passed over.
    const u64 size = u64{LittleEndian32(header + 2)} + LittleEndian32(header + 18);
    // The sum is taken in 64 bits and the position is capped at the file size, so neither side can
    // wrap. In a file of 1000 bytes, a header at 900 leaves 72 bytes for data, and a frame that
    // claims 73 is refused.
    if (size > fileSize - std::min<u64>(fileSize, u64{at} + kFrameHeaderSize)) return kAniNoMoreFrames;
    *data = static_cast<u32>(size);
    return 0;
}

} // namespace

QVCMediaTag AniTag() {
    return QVCMediaTag::FromNumber(1);
}

// ---------------------------------------------------------------------------------------------------------
// Decoder

QVCAniDecoder::~QVCAniDecoder() {
    Close();
}

// Resets everything first, so a decoder can be opened again. m_Open is set as the very last step,
// and a failure on the way leaves the decoder closed.
u16 QVCAniDecoder::Open() {
    Close();
    m_Error = 0;
    m_Version = m_FrameCount = m_FramesPerSecond = m_LeadInSeconds = 0;
    m_FirstFrame = m_NextHeader = m_FileSize = m_PlayingBytesPerFrame = m_SoundRoom = 0;
    m_DataSize = m_PictureSize = m_Draw = m_SoundSize = m_HeaderRead = 0;
    m_FrameRect = m_RectA = m_RectB = QVCRect();
    m_ItemCount = 0;
    // m_Current is the zero-based number of the item to be read next, and m_Item is one more than
    // it.
    m_Current = 0;
    m_Item = 1;
    if (m_Stream == nullptr) return Record(kMediaBadHeader);
    if (const u16 e = m_Stream->GetSize(&m_FileSize)) return Record(e);
    u8 head[kHeaderSize];
    if (const u16 e = ReadExactly(0, head, sizeof head)) return e;
    m_Version = LittleEndian16(head);
    m_FrameCount = LittleEndian32(head + 2);
    m_FramesPerSecond = LittleEndian16(head + 6);
    m_LeadInSeconds = LittleEndian16(head + 8);
    // Frames per second divide the sound's rates.
    if (m_FramesPerSecond == 0) return Record(kMediaBadHeader);
    // The lead-in counts as items ahead of the stated frames: 10 frames a second, 2 seconds of
    // lead-in and 300 frames make 320. The sum must fit the 32-bit item numbers.
    const u64 items = u64{m_FramesPerSecond} * m_LeadInSeconds + m_FrameCount;
    if (items > 0xffffffffu) return Record(kMediaBadHeader);
    u32 at = kHeaderSize;
    // Version 2 places two rectangles between the header and the length of the wave format.
    if (m_Version == 2) {
        u8 rects[kRectanglesSize];
        if (const u16 e = ReadExactly(at, rects, sizeof rects)) return e;
        m_RectA = RectAt(rects);
        m_RectB = RectAt(rects + 8);
        at += kRectanglesSize;
    }
    u8 lengthField[4];
    if (const u16 e = ReadExactly(at, lengthField, sizeof lengthField)) return e;
    at += 4;
    const u32 length = LittleEndian32(lengthField);
    // A length beyond the rest of the file is refused before it decides how much memory is taken.
    if (length > m_FileSize - std::min(m_FileSize, at)) return Record(kMediaBadHeader);
    // Room for the whole extension that the record announces, zero past what the file gives.
    u32 size = std::max(length, kMinFormat);
    if (length >= kMinFormat) {
        u8 extension[2];
        if (const u16 e = ReadExactly(at + 16, extension, 2)) return e;
        // A record of 18 bytes that announces an extension of 32 gets 50 bytes, so later reads of
        // the extension stay inside the block.
        size = std::max(size, kMinFormat + LittleEndian16(extension));
    }
    m_FileFormat.reset(new (std::nothrow) u8[size]());
    m_PlayingFormat.reset(new (std::nothrow) u8[size]());
    if (!m_FileFormat || !m_PlayingFormat) {
        Close();
        return Record(kMediaNoMemory);
    }
    m_FormatLength = size;
    if (const u16 e = ReadExactly(at, m_FileFormat.get(), length)) {
        Close();
        return e;
    }
    // A record of 17 bytes would leave half of the extension size filled from the file; clearing
    // both bytes makes it 0.
    if (length < kMinFormat) std::memset(m_FileFormat.get() + 16, 0, 2);
    const u8* file = m_FileFormat.get();
    // Sample rate, byte rate and block alignment must not be zero; they are checked before the
    // playing format and the block sizes are derived.
    if (LittleEndian32(file + 4) == 0 || LittleEndian32(file + 8) == 0 || LittleEndian16(file + 12) == 0) {
        Close();
        return Record(kMediaBadHeader);
    }
    MakePlayingFormat(file, size, m_PlayingFormat.get());
    m_ItemCount = static_cast<u32>(items);
    m_FirstFrame = m_NextHeader = at + length;
    // No frame holds more sound than the file has room for after one header: a block need not hold more
    // than that sound becomes, whatever rates the header gives.
    const u64 frameData = u64{m_FirstFrame} + kFrameHeaderSize;
    const u32 room = m_FileSize - static_cast<u32>(std::min<u64>(m_FileSize, frameData));
    // A playing format of 44100 bytes a second at 10 frames a second gives 4410 bytes a frame. If
    // the file has room for no more than 1000 bytes of playing sound, the smaller figure is kept.
    const u32 nominal = LittleEndian32(m_PlayingFormat.get() + 8) / m_FramesPerSecond;
    m_SoundRoom = PlayingBytesFor(file, m_PlayingFormat.get(), WholeFileBlocks(file, room));
    m_PlayingBytesPerFrame = std::min(nominal, m_SoundRoom);
    m_Open = 1;
    return 0;
}

// May be called when nothing is open, and then returns 0. It frees the formats, so pointers to
// them obtained through GetInfo end here. The error arises when an open decoder has lost its
// stream.
u16 QVCAniDecoder::Close() {
    const u16 wasOpen = m_Open;
    m_Open = 0;
    m_FileFormat.reset();
    m_PlayingFormat.reset();
    m_FormatLength = 0;
    return m_Stream == nullptr && wasOpen ? Record(kMediaBadHeader) : 0;
}

// Clears the fields of the previous frame before reading, so a failed read leaves an empty frame
// and not a stale one.
u16 QVCAniDecoder::ReadFrameHeader() {
    m_FrameRect = QVCRect();
    m_DataSize = m_PictureSize = m_Draw = m_SoundSize = 0;
    m_HeaderRead = 0;
    u8 header[kFrameHeaderSize];
    u32 data = 0;
    if (const u16 e = ReadFrameAt(*m_Stream, m_FileSize, m_NextHeader, header, &data)) return Record(e);
    // From here until the frame is passed, m_NextHeader points at the frame's data and not at a
    // header; m_HeaderRead tells the two states apart. Adding m_DataSize then reaches the
    // following header.
    m_NextHeader += kFrameHeaderSize;
    m_SoundSize = LittleEndian32(header + 2);
    m_FrameRect = RectAt(header + 6);
    m_Draw = LittleEndian32(header + 14);
    m_PictureSize = LittleEndian32(header + 18);
    m_DataSize = data;
    m_HeaderRead = 1;
    return 0;
}

// Counts the lead-in frames that lie whole in the file, at most the given number. It walks with an
// offset of its own, so the reading position and the recorded error stay as they are. With 20
// frames wanted and 12 whole ones present, the answer is 12.
u32 QVCAniDecoder::GetLeadInFramesHeld(u32 most) {
    if (!m_Open) return 0;
    const u32 wanted = std::min(m_FramesPerSecond * m_LeadInSeconds, most);
    u8 header[kFrameHeaderSize];
    u32 at = m_FirstFrame;
    u32 held = 0;
    for (u32 data = 0; held < wanted && ReadFrameAt(*m_Stream, m_FileSize, at, header, &data) == 0; ++held)
        at += kFrameHeaderSize + data;
    return held;
}

// Frames differ in size and have no index, so a seek walks the headers from the first frame and
// its cost grows with n. A first frame at 60 with 500 bytes of data puts the second header at 588.
u16 QVCAniDecoder::SeekBlock(u32 n) {
    if (!m_Open) return Record(kMediaBadHeader);
    // Having run off the end must not block a later seek back to an earlier frame.
    if (m_Error == kAniNoMoreFrames) m_Error = 0;
    if (n == m_Current) return 0;
    m_NextHeader = m_FirstFrame;
    m_HeaderRead = 0;
    for (u32 i = 0; i < n; ++i) {
        // The position follows the walk, so after a failure it names the frame whose header could
        // not be read.
        m_Current = i;
        m_Item = i + 1;
        if (const u16 e = ReadFrameHeader()) return e;
        m_NextHeader += m_DataSize;
        m_HeaderRead = 0;
    }
    m_Current = n;
    m_Item = n + 1;
    // The number just past the last item is a valid stopping place, but it has no header to read.
    return n < m_ItemCount ? ReadFrameHeader() : 0;
}

// Finds where the current frame's data lies, reading its header if that has not been done.
// Repeated calls give the same place, because the frame is not passed here.
u16 QVCAniDecoder::GetItemPlace(u32* position, u32* size) {
    if (!m_Open) return Record(kMediaBadHeader);
    if (m_Current >= m_ItemCount) {
        // Beyond the end the position is pulled back to the end, so repeated attempts do not
        // drift.
        m_Current = m_ItemCount;
        m_Item = m_ItemCount + 1;
        return Record(kAniNoMoreFrames);
    }
    if (!m_HeaderRead)
        if (const u16 e = ReadFrameHeader()) return e;
    *position = m_NextHeader;
    *size = m_DataSize;
    return 0;
}

// Steps over the current frame without touching its data; ReadItem finishes with it. The header
// fields go on describing the frame just passed, and the converters depend on that.
u16 QVCAniDecoder::PassItem(QVCStoreItem* item) {
    if (!m_Open) return Record(kMediaBadHeader);
    if (item == nullptr) return Record(kMediaNoMemory);
    if (!m_HeaderRead || m_Current >= m_ItemCount) {
        u32 position = 0, size = 0;
        if (const u16 e = GetItemPlace(&position, &size)) return e;
    }
    m_NextHeader += m_DataSize;
    m_HeaderRead = 0;
    m_Current = m_Item;
    ++m_Item;
    return 0;
}

u16 QVCAniDecoder::ReadItem(QVCStoreItem* item) {
    if (!m_Open) return Record(kMediaBadHeader);
    if (item == nullptr) return Record(kMediaNoMemory);
    u32 position = 0, size = 0;
    if (const u16 e = GetItemPlace(&position, &size)) return e;
    if (item->Resize(size) < size) return Record(kMediaNoMemory);
    // A frame without data reads nothing but is still passed, so it keeps its place in the
    // sequence.
    if (size > 0) {
        QVCBlockLock lock(item);
        if (lock.GetData() == nullptr) return Record(kMediaNoMemory);
        u32 done = 0;
        if (const u16 e = ReadAt(*m_Stream, position, lock.GetData(), 1, size, &done)) return Record(e);
        // A short read returns before the frame is passed, so the position stays on it.
        if (done != size) return Record(kAniNoMoreFrames);
    }
    return PassItem(item);
}

u16 QVCAniDecoder::ReadItemAt(u32 n, QVCStoreItem* item) {
    if (n != m_Current)
        if (const u16 e = SeekBlock(n)) return e;
    return ReadItem(item);
}

std::uintptr_t QVCAniDecoder::GetInfo(u16 id, void* out) {
    const u8* f = m_FileFormat.get();
    // Without a loaded format, each question about the wave is answered with 0.
    const auto format16 = [f](u32 offset) -> u32 { return f ? LittleEndian16(f + offset) : 0; };
    const auto format32 = [f](u32 offset) -> u32 { return f ? LittleEndian32(f + offset) : 0; };
    // Keeps the divisions below defined before a file has been opened.
    const u32 fps = std::max(m_FramesPerSecond, 1u);
    switch (id) {
    case kInfoTag:
        if (out) *static_cast<QVCMediaTag*>(out) = AniTag();
        return 0;
    case kInfoDataSize:
        return Answer(m_FileSize, out);
    case kInfoItemNumber:
        return Answer(m_NextHeader, out);
    case kInfoWaveBits:
        return Answer(format16(14), out);
    case kInfoWaveRate:
        return Answer(format32(4), out);
    case kInfoWaveByteRate:
        return Answer(format32(8), out);
    case kInfoWaveChannels:
        return Answer(format16(2), out);
    case kInfoWaveBlockAlign:
        return Answer(format16(12), out);
    case kInfoWaveFileBytesPerBlock:
        return Answer(format32(8) / fps, out);
    case kInfoWaveSamplesPerBlock:
        return Answer(format32(4) / fps, out);
    case kInfoWaveNextBlock:
        return Answer(m_Item - 1, out);
    case kInfoWaveFileFormat:
        return Answer(reinterpret_cast<std::uintptr_t>(m_FileFormat.get()), out);
    case kInfoWavePlayingFormat:
        return Answer(reinterpret_cast<std::uintptr_t>(m_PlayingFormat.get()), out);
    case kInfoAniFrameCount:
        return Answer(m_FrameCount, out);
    case kInfoAniFramesPerSecond:
        return Answer(m_FramesPerSecond, out);
    case kInfoAniLeadInFrames:
        return Answer(m_FramesPerSecond * m_LeadInSeconds, out);
    case kInfoAniEndValue:
        // Going through u32 keeps a negative value from being sign-extended in a 64-bit answer: -1
        // comes back as 0xffffffff.
        return Answer(static_cast<std::uintptr_t>(static_cast<u32>(m_EndValue)), out);
    case kInfoAniOrigin:
        if (out) *static_cast<QVCPoint*>(out) = m_Origin;
        return 0;
    case kInfoAniSlate:
        return Answer(reinterpret_cast<std::uintptr_t>(m_Slate), out);
    case kInfoAniOwner:
        return Answer(reinterpret_cast<std::uintptr_t>(m_Owner), out);
    case kInfoAniPictureFrame: {
        const u32 leadIn = m_FramesPerSecond * m_LeadInSeconds;
        // With 20 lead-in frames, position 25 is picture frame 5; throughout the lead-in the
        // answer is 0.
        return Answer(m_Current > leadIn ? m_Current - leadIn : 0, out);
    }
    case kInfoAniRectB:
        if (out) *static_cast<QVCRect*>(out) = m_RectB;
        return 0;
    case kInfoAniRectA:
        if (out) *static_cast<QVCRect*>(out) = m_RectA;
        return 0;
    default:
        return QVCDecoder::GetInfo(id, out);
    }
}

// The end value and the origin arrive as addresses and are copied, with null ignored. The slate
// and the owner are kept as plain pointers and must outlive their use by DecodePicture.
void QVCAniDecoder::SetInfo(u16 id, std::uintptr_t value) {
    switch (id) {
    case kInfoAniEndValue:
        if (value) m_EndValue = *reinterpret_cast<const i32*>(value);
        break;
    case kInfoAniOrigin:
        if (value) m_Origin = *reinterpret_cast<const QVCPoint*>(value);
        break;
    case kInfoAniSlate:
        m_Slate = reinterpret_cast<QVCSlate*>(value);
        break;
    case kInfoAniOwner:
        m_Owner = reinterpret_cast<QVCBaseObject*>(value);
        break;
    default:
        Record(kMediaUnknownInfo);
    }
}

std::uintptr_t QVCAniDecoder::GetItemInfo(u32 item, u16 id, void* out) {
    // The frame last met answers: the one just read, or the one a seek stopped at. Its successor's header
    // is read only when that frame is read.
    const u32 current = m_Current;
    // Item 0 asks about the frame last met and moves nothing.
    if (item != 0 && m_Open) {
        SeekBlock(item);
        // The next frame to be read, when asked by its number, has its header read now.
        if (!m_HeaderRead && m_Current == item && item < m_ItemCount) ReadFrameHeader();
    }
    std::uintptr_t answer = 0;
    switch (id) {
    case kInfoWidth:
        answer = Answer(static_cast<u32>(m_FrameRect.Width()), out);
        break;
    case kInfoHeight:
        answer = Answer(static_cast<u32>(m_FrameRect.Height()), out);
        break;
    case kInfoDataSize:
        answer = Answer(m_DataSize, out);
        break;
    case kInfoBounds:
        if (out) *static_cast<QVCRect*>(out) = m_FrameRect;
        break;
    case kInfoAniDraw:
        answer = Answer(m_Draw, out);
        break;
    case kInfoAniPictureSize:
        answer = Answer(m_PictureSize, out);
        break;
    case kInfoAniSoundSize:
        answer = Answer(m_SoundSize, out);
        break;
    default:
        answer = GetInfo(id, out);
    }
    // Returns to where reading stood, which may walk the headers from the start again, so asking
    // by number is costly late in a long file.
    if (item != 0 && m_Open) SeekBlock(current);
    return answer;
}

// Paints what lies behind the frame, from the owner itself when it is a panel or from the panel of
// an owning display. The object kind must be tested before each cast, and without a panel nothing
// is painted.
void QVCAniDecoder::PaintBackground(QVCSlate* frameSlate, const QVCRect& area) {
    QVCPanelObject* panel = nullptr;
    if (m_Owner == nullptr) return;
    if (m_Owner->GetObjectKind() == kKindPanel)
        panel = static_cast<QVCPanelObject*>(m_Owner);
    else if (m_Owner->GetObjectKind() == kKindDisplay)
        panel = static_cast<QVCDisplayObject*>(m_Owner)->GetPanel();
    if (panel != nullptr) panel->Paint(frameSlate, &area, 0);
}

// Unpacks the picture of the frame last read into a new bitmap and gives it to the target. Every
// failure returns before the target is touched, so its earlier bitmap survives a picture that
// cannot be decoded.
u16 QVCAniDecoder::DecodePicture(const u8* picture, u32 size, QVCBitmapItem* target) {
    if (target == nullptr) return Record(kMediaWrongKind);
    const i32 width = m_FrameRect.Width();
    const i32 height = m_FrameRect.Height();
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return Record(kMediaBadHeader);
    // The picture code fills rows of even width, while bitmap rows take a multiple of 4 bytes.
    // Width 13 becomes 14 and needs a skip of 2 to reach 16; width 15 becomes 16 and needs none.
    const u32 even = (static_cast<u32>(width) + 1) & ~1u;
    const bool skip = even % 4 != 0;
    const u64 output = u64{skip ? even + 2 : even} * static_cast<u32>(height);
    if (output > MostOutput(size, even, skip)) return Record(kMediaBadHeader);
    // The slate lies where the frame will appear, so the background is fetched with the same
    // coordinates on both sides.
    const i32 left = m_FrameRect.left + m_Origin.x;
    const i32 top = m_FrameRect.top + m_Origin.y;
    QVCOffscreenSlate slate(width, height, left, top, 1, 0);
    const QVCDibHandle bitmap = slate.GetBitmap();
    if (bitmap.m_Bitmap == plat::kNoBitmap || bitmap.m_Bits == nullptr) return Record(kMediaNoMemory);
    auto* bits = static_cast<u8*>(bitmap.m_Bits);
    const auto out = static_cast<u32>(output);
    const auto rowWidth = static_cast<u16>(even);
    // An overlay needs its background in the slate before decoding, so that it can show through at
    // the transparent index. An owner takes precedence over a slate as the source of that
    // background.
    if (m_EndValue != kAniNoOverlay) {
        const QVCRect area(left, top, left + width, top + height);
        if (m_Owner != nullptr)
            PaintBackground(&slate, area);
        else if (m_Slate != nullptr)
            slate.CopyFrom(m_Slate, &area, &area, 0);
        const u8 transparent = GetTransparentColourIndex();
        if (skip)
            RleDecodeRowsTransparent(picture, size, out, bits, rowWidth, transparent);
        else
            RleDecodeTransparent(picture, size, out, bits, transparent);
    } else if (skip) {
        RleDecodeRows(picture, size, static_cast<i32>(out), bits, rowWidth);
    } else {
        RleDecode(picture, size, static_cast<i32>(out), bits);
    }
    target->DeleteBitmap();
    slate.Attach(bitmap.m_Bitmap, bitmap.m_Bits, 1); // the item keeps the bitmap
    target->m_Dib = bitmap;
    target->m_Dib.m_TopDown = 1;
    target->m_OwnsBitmap = 1;
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Converters

u16 QVCAniPictureConverter::CanConvert(const QVCMediaTag& from, const QVCMediaTag& wanted, QVCDecoder*) {
    return wanted.Matches(QVCMediaTag("BMP")) && IsAniTag(from) ? 1 : 0;
}

u16 QVCAniPictureConverter::Convert(const QVCMediaTag&, QVCDecoder* decoder, QVCStoreItem* source,
                                    QVCStoreItem* target) {
    if (target == nullptr || target->GetKind() != kItemPicture) return kMediaWrongKind;
    QVCAniDecoder* ani = AniDecoderOf(decoder);
    if (ani == nullptr) return kMediaNoDecoder;
    // A frame without a picture is a success and leaves the target's bitmap alone.
    if (ani->GetPictureSize() == 0) return 0;
    if (source == nullptr) return kMediaNoMemory;
    QVCBlockLock lock(source);
    // Two 32-bit sizes can add up past 32 bits, so the end is computed in 64.
    const u64 end = u64{ani->GetSoundSize()} + ani->GetPictureSize();
    if (lock.GetData() == nullptr || source->GetSize() < end) return kMediaNoMemory;
    return ani->DecodePicture(lock.GetBytes() + ani->GetSoundSize(), ani->GetPictureSize(),
                              static_cast<QVCBitmapItem*>(target));
}

QVCAniSoundConverter::~QVCAniSoundConverter() {
    delete m_Inner;
}

u16 QVCAniSoundConverter::CanConvert(const QVCMediaTag& from, const QVCMediaTag& wanted, QVCDecoder*) {
    return wanted.Matches(QVCMediaTag("PCM")) && IsAniTag(from) ? 1 : 0;
}

// Sets up the wave converter that does the actual work. When none is found this still returns 0,
// and Convert reports the lack instead. Deleting the previous one first lets Begin be called again
// without an End between.
u16 QVCAniSoundConverter::Begin(QVCDecoder* decoder) {
    if (decoder == nullptr) return kMediaNoDecoder;
    delete m_Inner;
    m_Inner = FindConverter(RiffTag(), QVCMediaTag("PCM"), decoder);
    return m_Inner ? m_Inner->Begin(decoder) : 0;
}

u16 QVCAniSoundConverter::End(QVCDecoder* decoder) {
    if (decoder == nullptr) return kMediaNoDecoder;
    u16 e = 0;
    // The inner converter must finish before it is deleted, and its error is handed on after the
    // clean-up.
    if (m_Inner) e = m_Inner->End(decoder);
    delete m_Inner;
    m_Inner = nullptr;
    return e;
}

// The caller must have checked m_Inner and must hold the lock on the bytes, because the view
// merely borrows them.
u16 QVCAniSoundConverter::ConvertSound(QVCDecoder* decoder, const u8* sound, u32 size, QVCStoreItem* target) {
    QVCByteView view(kItemSoundBlock, const_cast<u8*>(sound), size);
    return m_Inner->Convert(QVCMediaTag("PCM"), decoder, &view, target);
}

u16 QVCAniSoundConverter::Convert(const QVCMediaTag&, QVCDecoder* decoder, QVCStoreItem* source,
                                  QVCStoreItem* target) {
    if (target == nullptr || target->GetKind() != kItemSoundBlock) return kMediaWrongKind;
    if (m_Inner == nullptr) return kMediaNoSoundConverter;
    QVCAniDecoder* ani = AniDecoderOf(decoder);
    if (ani == nullptr) return kMediaNoDecoder;
    if (source == nullptr) return kMediaNoMemory;
    QVCBlockLock lock(source);
    if (lock.GetData() == nullptr || source->GetSize() < ani->GetSoundSize()) return kMediaNoMemory;
    return ConvertSound(decoder, lock.GetBytes(), ani->GetSoundSize(), target);
}

u16 QVCAniFrameConverter::CanConvert(const QVCMediaTag& from, const QVCMediaTag& wanted, QVCDecoder*) {
    return IsAniTag(wanted) && IsAniTag(from) ? 1 : 0;
}

// The rectangles are fetched once for the whole run; for a file that is not version 2 they are
// empty.
u16 QVCAniFrameConverter::Begin(QVCDecoder* decoder) {
    if (decoder == nullptr) return kMediaNoDecoder;
    decoder->GetInfo(kInfoAniRectB, &m_RectB);
    decoder->GetInfo(kInfoAniRectA, &m_RectA);
    return QVCAniSoundConverter::Begin(decoder);
}

// Splits one frame's data between the frame's sound block and its bitmap. Sound goes first, so an
// error there leaves the bitmap undecoded.
u16 QVCAniFrameConverter::Convert(const QVCMediaTag&, QVCDecoder* decoder, QVCStoreItem* source,
                                  QVCStoreItem* target) {
    if (target == nullptr || target->GetKind() != kItemAnimationFrame) return kMediaWrongKind;
    if (m_Inner == nullptr) return kMediaNoSoundConverter;
    QVCAniDecoder* ani = AniDecoderOf(decoder);
    if (ani == nullptr) return kMediaNoDecoder;
    if (source == nullptr) return kMediaNoMemory;
    auto* frame = static_cast<QVCAnimFrame*>(target);
    const u32 soundSize = ani->GetSoundSize();
    const u32 pictureSize = ani->GetPictureSize();
    QVCBlockLock lock(source);
    // A frame with neither sound nor picture has no data to lock, so a null block is accepted for
    // it alone.
    if (u64{soundSize} + pictureSize > 0 &&
        (lock.GetData() == nullptr || source->GetSize() < u64{soundSize} + pictureSize))
        return kMediaNoMemory;
    // A frame without sound takes no block of the channel.
    if (frame->m_SoundBlock != nullptr && soundSize > 0)
        if (const u16 e = ConvertSound(decoder, lock.GetBytes(), soundSize, frame->m_SoundBlock)) return e;
    // Without picture data the frame's bitmap stays as it was.
    if (pictureSize == 0) return 0;
    return ani->DecodePicture(lock.GetBytes() + soundSize, pictureSize, &frame->m_Bitmap);
}

// ---------------------------------------------------------------------------------------------------------
// Source

QVCAnimSource::QVCAnimSource() : QVCMediaSource(AniTag()) {}

// A caller may pass in a frame to be reused or a null pointer to have one made. The new frame is
// stored in item before the read starts.
u16 QVCAnimSource::ReadBlock(QVCStoreItem*& item, u32 flags) {
    if (item != nullptr) {
        if (item->GetKind() != kItemAnimationFrame) return Fail(kMediaWrongKind);
    } else {
        auto* made = new (std::nothrow) QVCAnimFrame;
        if (made == nullptr) return Fail(kMediaNoMemory);
        item = made;
    }
    return QVCMediaSource::ReadBlock(item, flags);
}

// Answers 0 while the source has no decoder of this kind.
u32 QVCAnimSource::GetLeadInFramesHeld(u32 most) {
    QVCAniDecoder* ani = AniDecoderOf(m_Decoder);
    return ani ? ani->GetLeadInFramesHeld(most) : 0;
}

u32 QVCAnimSource::GetSoundRoom() {
    QVCAniDecoder* ani = AniDecoderOf(m_Decoder);
    return ani ? ani->GetSoundRoom() : 0;
}

// The initialiser of the static runs once, so repeated calls do not register the same codecs
// twice.
void RegisterAnimationCodecs() {
    static const bool once = [] {
        new QVCDecoderRegistration(AniTag(), MakeDecoder<QVCAniDecoder>);
        new QVCConverterRegistration(MakeConverter<QVCAniPictureConverter>);
        new QVCConverterRegistration(MakeConverter<QVCAniSoundConverter>);
        new QVCConverterRegistration(MakeConverter<QVCAniFrameConverter>);
        return true;
    }();
    (void)once;
}
