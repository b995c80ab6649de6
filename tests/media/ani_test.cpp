/*
 * These tests build animation files in memory and check how they are read at two levels. The first
 * group hands the bytes to QVCAniDecoder through a memory stream and looks at header values, frame
 * order, seeking and refusal of damaged files. The second writes the bytes to disk and reads them
 * through QVCAnimSource, which turns each frame into a bitmap and a block of sound. Both levels
 * are stateful: a file is opened first, each read moves on to the next frame, and a seek sets
 * which frame the next read returns. The fixture keeps one source and one frame for a whole test,
 * so loops over several files close the source between rounds.
 */
#include "ani_writer.h"
#include "graphics/dib.h"
#include "media/ani_decoder.h"
#include "media/ms_adpcm.h"
#include "media/wave_decoder.h"
#include "media_fixture.h"
#include "memory_stream.h"
#include "riff_writer.h"

#include <gtest/gtest.h>

using testsupport::AniFrameSpec;
using testsupport::AniSpec;
using testsupport::MemoryStream;
using testsupport::RlePicture;
using testsupport::WaveFormat;
using testsupport::WriteAni;
using testsupport::WriteWaveFormat;
using Bytes = std::vector<u8>;

namespace {

// The byte rate equals the sample rate, so a second of sound is 11025 bytes. withSize decides
// whether the record carries its trailing size field.
Bytes PcmFormat(bool withSize = false) {
    WaveFormat f;
    f.rate = 11025;
    f.byteRate = 11025;
    f.withSize = withSize;
    return WriteWaveFormat(f);
}

// Frames whose sound is n bytes of their own index and which have no picture.
AniSpec SoundOnly(u32 frames, u16 fps = 10, u16 leadIn = 0, u32 soundBytes = 4) {
    AniSpec spec;
    spec.framesPerSecond = fps;
    spec.leadInSeconds = leadIn;
    spec.format = PcmFormat();
    for (u32 i = 0; i < frames; ++i) {
        AniFrameSpec f;
        // The fill value is the index cut to eight bits, so frames can be told apart by content
        // only up to 256 of them.
        f.sound.assign(soundBytes, static_cast<u8>(i));
        spec.frames.push_back(f);
    }
    return spec;
}

// Ties a decoder to the bytes it reads and opens it at once. A test checks m_Open before it relies
// on anything else.
struct AniFile {
    // The decoder is given the stream's address, so m_Stream has to be declared before m_Decoder:
    // it is then built first and destroyed last.
    explicit AniFile(const Bytes& bytes) : m_Stream(bytes), m_Decoder(&m_Stream) {
        m_Open = m_Decoder.Open();
    }
    // For numbers only: the answer is GetInfo's return value. Rectangles need a pointer to fill,
    // so tests ask the decoder for them directly.
    u32 Info(u16 id) { return static_cast<u32>(m_Decoder.GetInfo(id, nullptr)); }
    // The next frame's data: its sound and picture bytes.
    Bytes Next(u16* error = nullptr) {
        // The block starts with no room at all; ReadItem is expected to size it to the frame's
        // data.
        QVCMovableBlock item(0, 0);
        const u16 e = m_Decoder.ReadItem(&item);
        if (error) *error = e;
        QVCBlockLock lock(&item);
        // A failed read and a frame without data both give an empty result, so a test that must
        // tell them apart passes error.
        return e || item.GetSize() == 0 ? Bytes() : Bytes(lock.GetBytes(), lock.GetBytes() + item.GetSize());
    }
    MemoryStream m_Stream;
    QVCAniDecoder m_Decoder;
    u16 m_Open;
};

TEST(AniDecoder, HeaderLayoutOfBothVersions) {
    // The version 1 header has 14 bytes before a 16-byte format, so the first frame begins at 30.
    // Version 2 adds two rectangles of four 16-bit numbers, 16 bytes, which makes 46.
    struct Case {
        u16 version;
        u32 firstFrame;
    } cases[] = {{1, 30}, {2, 46}};
    for (const Case& c : cases) {
        // Frames of the sound a tenth of a second holds.
        AniSpec spec = SoundOnly(2, 10, 0, 1102);
        spec.version = c.version;
        spec.rectA[0] = 1, spec.rectA[1] = 2, spec.rectA[2] = 30, spec.rectA[3] = 40;
        spec.rectB[2] = 7, spec.rectB[3] = 8;
        AniFile a(WriteAni(spec));
        ASSERT_EQ(a.m_Open, 0) << c.version;
        EXPECT_EQ(a.m_Decoder.GetFormatVersion(), c.version);
        EXPECT_EQ(a.Info(kInfoItemNumber), c.firstFrame) << "next header offset";
        // A 16-byte format gets 18-byte records with cbSize 0.
        const auto* format = reinterpret_cast<const u8*>(a.m_Decoder.GetInfo(kInfoWaveFileFormat, nullptr));
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format[16] | format[17] << 8, 0);
        EXPECT_EQ(a.Info(kInfoWaveRate), 11025u);
        // The division drops the half byte: 11025 / 10 is 1102, the size given to each frame's
        // sound above.
        EXPECT_EQ(a.m_Decoder.GetBlockSize(0), 11025u / 10) << "playing bytes per frame";
        QVCRect rectA, rectB;
        a.m_Decoder.GetInfo(kInfoAniRectA, &rectA);
        a.m_Decoder.GetInfo(kInfoAniRectB, &rectB);
        if (c.version == 2) {
            EXPECT_EQ(rectA, QVCRect(1, 2, 30, 40));
            EXPECT_EQ(rectB, QVCRect(0, 0, 7, 8));
        } else {
            EXPECT_TRUE(rectA.IsEmpty());
        }
        EXPECT_EQ(a.Next(), Bytes(1102, 0));
        // A frame takes a 28-byte header and then its data, so in version 1 the second header is
        // at 30 + 28 + 1102 = 1160, and in version 2 at 1176.
        EXPECT_EQ(a.Info(kInfoItemNumber), c.firstFrame + 28 + 1102);
    }
}

TEST(AniDecoder, LeadInFramesRunAheadOfThePictureFrames) {
    // Two seconds of lead-in at 15 frames a second are 30 frames, which leaves 40 of the 70 as
    // picture frames.
    AniFile a(WriteAni(SoundOnly(70, 15, 2, 0)));
    ASSERT_EQ(a.m_Open, 0);
    EXPECT_EQ(a.Info(kInfoItemCount), 70u);
    EXPECT_EQ(a.Info(kInfoAniFrameCount), 40u);
    EXPECT_EQ(a.Info(kInfoAniLeadInFrames), 30u);
    // The picture frame number trails the number of frames read by 30 and stays at 0 until then:
    // after 30 reads it is 0, after 31 it is 1.
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(a.Info(kInfoAniPictureFrame), 0u);
        a.Next();
    }
    EXPECT_EQ(a.Info(kInfoAniPictureFrame), 0u) << "until frame 31 has been read";
    a.Next();
    EXPECT_EQ(a.Info(kInfoAniPictureFrame), 1u);
    EXPECT_EQ(a.Info(kInfoWaveNextBlock), 31u);
}

TEST(AniDecoder, ReadsToTheEndThenSeeksBack) {
    AniFile a(WriteAni(SoundOnly(3)));
    for (u8 i = 0; i < 3; ++i)
        EXPECT_EQ(a.Next(), Bytes(4, i));
    // Reading past the end is tried twice, to show that the failure repeats and leaves the
    // position alone.
    u16 e = 0;
    a.Next(&e);
    EXPECT_EQ(e, kAniNoMoreFrames);
    EXPECT_EQ(a.Info(kInfoWaveNextBlock), 3u) << "the current frame stays at the item count";
    a.Next(&e);
    EXPECT_EQ(e, kAniNoMoreFrames);
    // Seeking (frames from 0) and reading give that frame; asking about another frame keeps the place.
    EXPECT_EQ(a.m_Decoder.SeekBlock(0), 0);
    EXPECT_EQ(a.Next(), Bytes(4, 0));
    // Asked with the position at frame 1. All frames have four bytes of sound, so it is the
    // content of the later read, not this size, that shows the position was kept.
    EXPECT_EQ(a.m_Decoder.GetItemInfo(2, kInfoAniSoundSize, nullptr), 4u);
    EXPECT_EQ(a.m_Decoder.SeekBlock(2), 0);
    EXPECT_EQ(a.m_Decoder.GetItemInfo(1, kInfoAniSoundSize, nullptr), 4u);
    EXPECT_EQ(a.Next(), Bytes(4, 2));
    // Without a block to fill the read reports an error code rather than crashing.
    EXPECT_EQ(a.m_Decoder.ReadItemAt(1, nullptr), kMediaNoMemory);
    QVCMovableBlock item(0, 0);
    EXPECT_EQ(a.m_Decoder.ReadItemAt(1, &item), 0);
    EXPECT_EQ(item.GetSize(), 4u);
}

TEST(AniDecoder, BadFilesAreRefused) {
    // The undamaged file is 94 bytes: a 30-byte header, then two frames of 28 + 4 bytes. The first
    // frame's header begins at 30 and its sound at 58, which is where the offsets below come from.
    const Bytes good = WriteAni(SoundOnly(2));
    // Damage to the file header or the format shows at Open; damage to a frame leaves Open
    // successful and shows at the first read. A format length of 127, for instance, would run to
    // byte 141 of 94.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        u16 open;
        u16 read; // of the first frame, when open
    } cases[] = {
        {"no frames per second", [](Bytes& b) { b[6] = b[7] = 0; }, kMediaBadHeader, 0},
        {"header cut short", [](Bytes& b) { b.resize(8); }, kMediaBadHeader, 0},
        {"format longer than the file", [](Bytes& b) { b[12] = 0x7f; }, kMediaBadHeader, 0},
        {"format cut short", [](Bytes& b) { b.resize(20); }, kMediaBadHeader, 0},
        {"no sample rate", [](Bytes& b) { b[18] = b[19] = b[20] = b[21] = 0; }, kMediaBadHeader, 0},
        {"frame header cut short", [](Bytes& b) { b.resize(40); }, 0, kAniNoMoreFrames},
        {"frame data past the end", [](Bytes& b) { b[32] = 0xff, b[33] = 0xff; }, 0, kAniNoMoreFrames},
        {"frame data cut short", [](Bytes& b) { b.resize(30 + 28 + 2); }, 0, kAniNoMoreFrames},
        {"huge item count", [](Bytes& b) { b[2] = b[3] = b[4] = b[5] = 0xff, b[8] = 0xff; }, kMediaBadHeader,
         0},
    };
    for (const Case& c : cases) {
        // Each case spoils its own copy, so the damage does not add up.
        Bytes bytes = good;
        c.spoil(bytes);
        AniFile a(bytes);
        EXPECT_EQ(a.m_Open, c.open) << c.what;
        if (a.m_Open != 0) continue;
        u16 e = 0;
        a.Next(&e);
        EXPECT_EQ(e, c.read) << c.what;
        if (e == 0) continue;
        // A frame that cannot be read stays where it is: reading again meets the same end.
        const u32 at = a.Info(kInfoItemNumber);
        a.Next(&e);
        EXPECT_EQ(e, c.read) << c.what;
        EXPECT_EQ(a.Info(kInfoItemNumber), at) << c.what;
    }
}

// Adds the animation source and a reusable frame to the picture fixture, whose helpers write the
// file and look up pixels.
class AniSourceTest : public media_test::PictureTest {
protected:
    // Opens the file through the animation source.
    u16 Open(const Bytes& file) {
        Write("ANIM.ANI", file);
        return m_Source.Open(Path("ANIM.ANI").c_str(), 0, 0, 0x1000);
    }
    u16 ReadFrame() {
        // ReadBlock takes the pointer by reference and makes a new item when it is null. Pointing
        // it at m_Frame makes it decode into the fixture's frame, where the pixel checks look.
        QVCStoreItem* item = &m_Frame;
        return m_Source.ReadBlock(item, 0);
    }
    u8 Pixel(i32 x, i32 y) const { return At(m_Frame.m_Bitmap.m_Dib, x, y); }

    QVCAnimSource m_Source;
    // Carried from read to read, so a frame without a picture can leave the previous bitmap in
    // place.
    QVCAnimFrame m_Frame;
};

AniFrameSpec PictureFrame(u16 left, u16 top, int w, int h, const std::function<u8(int, int)>& pixel) {
    AniFrameSpec f;
    // Right and bottom lie one past the last pixel: a frame 4 wide at left 10 has right 14.
    f.left = left, f.top = top, f.right = static_cast<u16>(left + w), f.bottom = static_cast<u16>(top + h);
    f.picture = RlePicture(w, h, pixel);
    return f;
}

TEST_F(AniSourceTest, FramesDecodeIntoBitmapsOfEveryRowWidth) {
    // 101 pixels: rows of 102 bytes with a 2-byte skip; 104: no skip; 3: rows of 4, no skip either; 1: rows
    // of 2 with a skip.
    for (int width : {101, 104, 3, 1}) {
        AniSpec spec;
        spec.format = PcmFormat(true);
        const auto pixel = [width](int x, int y) {
            // Values run from 1 to 200 and depend on the width too, so a pixel left at 0 or kept
            // from another round counts as wrong. At width 101 pixel (0, 0) is 102 and (1, 0) is
            // 105.
            return static_cast<u8>((x * 3 + y * 5 + width) % 200 + 1);
        };
        spec.frames.push_back(PictureFrame(5, 6, width, 7, pixel));
        ASSERT_EQ(Open(WriteAni(spec)), 0) << width;
        ASSERT_EQ(ReadFrame(), 0) << width;
        const QVCDibHandle& dib = m_Frame.m_Bitmap.m_Dib;
        ASSERT_NE(dib.m_Bitmap, plat::kNoBitmap);
        EXPECT_EQ(GetBitmapWidth(dib.m_Bitmap), width);
        EXPECT_EQ(GetBitmapHeight(dib.m_Bitmap), 7);
        // Mismatches are counted and checked once, so a bad decode gives one failure instead of
        // hundreds.
        int wrong = 0;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < width; ++x)
                wrong += Pixel(x, y) != pixel(x, y);
        EXPECT_EQ(wrong, 0) << width;
        QVCRect rect;
        m_Source.GetItemInfo(0, kInfoBounds, &rect);
        EXPECT_EQ(rect, QVCRect(5, 6, 5 + width, 13));
        // The next width opens a new file in the same source.
        m_Source.Close(0);
    }
}

// What the animation resource asks once a frame is read: that frame's rectangle and draw value, not those of
// the frame after it.
TEST_F(AniSourceTest, TheFrameJustReadAnswersForItself) {
    AniSpec spec;
    spec.format = PcmFormat(true);
    struct Frame {
        u16 left;
        u32 draw;
    } frames[] = {{0, 1}, {10, 0}, {20, 7}};
    for (const Frame& f : frames) {
        spec.frames.push_back(PictureFrame(f.left, 2, 4, 3, [](int, int) { return u8{5}; }));
        spec.frames.back().draw = f.draw;
    }
    ASSERT_EQ(Open(WriteAni(spec)), 0);
    for (const Frame& f : frames) {
        ASSERT_EQ(ReadFrame(), 0) << f.left;
        QVCRect rect;
        // In the source, item 0 means the current frame, not the file's first: after the second
        // read it answers left 10 and draw value 0.
        m_Source.GetItemInfo(0, kInfoBounds, &rect);
        EXPECT_EQ(rect, QVCRect(f.left, 2, f.left + 4, 5));
        EXPECT_EQ(m_Source.GetItemInfo(0, kInfoAniDraw, nullptr), f.draw) << f.left;
        EXPECT_EQ(m_Source.GetItemInfo(0, kInfoWidth, nullptr), 4u);
    }
    EXPECT_EQ(ReadFrame(), kAniNoMoreFrames);
    // Seeking reads the header of the frame sought: it answers before it is read.
    ASSERT_EQ(m_Source.SeekBlock(1), 0);
    // Frame 1 has draw value 0 while its neighbours have 1 and 7, so the answer shows which header
    // was read.
    EXPECT_EQ(m_Source.GetItemInfo(0, kInfoAniDraw, nullptr), 0u);
    ASSERT_EQ(ReadFrame(), 0);
    EXPECT_EQ(m_Source.GetItemInfo(0, kInfoAniDraw, nullptr), 0u);
    EXPECT_EQ(m_Source.GetItemInfo(0, kInfoDataSize, nullptr), static_cast<u32>(spec.frames[1].picture.size()));
    // Another frame is asked by its number from 0, the next one to be read included, and reading goes on.
    ASSERT_EQ(m_Source.SeekBlock(0), 0);
    ASSERT_EQ(ReadFrame(), 0);
    EXPECT_EQ(m_Source.GetItemInfo(1, kInfoAniDraw, nullptr), 0u);
    EXPECT_EQ(m_Source.GetItemInfo(2, kInfoAniDraw, nullptr), 7u);
    EXPECT_EQ(m_Source.GetItemInfo(1, kInfoAniDraw, nullptr), 0u);
    // The questions about frames 1 and 2 must not move the position: this read still has to give
    // frame 1, whose left edge is 10.
    ASSERT_EQ(ReadFrame(), 0);
    QVCRect rect;
    m_Source.GetItemInfo(0, kInfoBounds, &rect);
    EXPECT_EQ(rect, QVCRect(10, 2, 14, 5));
}

TEST_F(AniSourceTest, SoundGoesToTheFramesSoundBlockAndAnEmptyPictureKeepsTheLastOne) {
    AniSpec spec;
    spec.format = PcmFormat(true);
    AniFrameSpec first = PictureFrame(0, 0, 4, 2, [](int, int) { return u8{9}; });
    first.sound = {1, 2, 3};
    AniFrameSpec second;
    second.sound = {4, 5, 6, 7, 8};
    spec.frames = {first, second};
    ASSERT_EQ(Open(WriteAni(spec)), 0);
    // Room for a tenth of a second at 11025 bytes a second. The frame only points to this block;
    // the test owns it.
    QVCGlobalBlock sound(kItemSoundBlock, 1102);
    m_Frame.m_SoundBlock = &sound;
    ASSERT_EQ(ReadFrame(), 0);
    EXPECT_EQ(sound.GetSize(), 3u);
    const plat::BitmapHandle kept = m_Frame.m_Bitmap.m_Dib.m_Bitmap;
    ASSERT_NE(kept, plat::kNoBitmap);
    // The first read shrank the block to its 3 bytes. It gets its full room back before the second
    // frame's 5 bytes are read.
    sound.Resize(1102);
    ASSERT_EQ(ReadFrame(), 0);
    {
        // The inner scope releases the lock before the next read uses the block.
        QVCBlockLock lock(&sound);
        ASSERT_EQ(sound.GetSize(), 5u);
        EXPECT_EQ(Bytes(lock.GetBytes(), lock.GetBytes() + 5), second.sound);
    }
    EXPECT_EQ(m_Frame.m_Bitmap.m_Dib.m_Bitmap, kept) << "a frame without a picture changes only the sound";
    EXPECT_EQ(ReadFrame(), kAniNoMoreFrames);
}

// A frame's PCM sound that ends inside a sound frame gives the channel its whole frames only.
TEST_F(AniSourceTest, PcmSoundOfAFrameGoesInWholeFrames) {
    struct Case {
        u16 channels;
        u16 bits;
        u32 bytes;
        u32 played;
    } cases[] = {{1, 16, 7, 6}, {2, 16, 10, 8}, {2, 8, 5, 4}, {1, 8, 5, 5}, {2, 16, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " x " << c.bits << " bits, " << c.bytes << " bytes");
        // Bytes in one sample of all channels, the unit that must stay whole: two 16-bit channels
        // make 4, so 10 bytes play as 8 and 3 bytes play as none.
        const u16 align = static_cast<u16>(c.channels * c.bits / 8);
        AniSpec spec;
        spec.format = WriteWaveFormat({1, c.channels, 11025, 11025u * align, align, c.bits, {}, true});
        AniFrameSpec frame;
        for (u32 i = 0; i < c.bytes; ++i)
            frame.sound.push_back(static_cast<u8>(i + 1));
        spec.frames.push_back(frame);
        ASSERT_EQ(Open(WriteAni(spec)), 0);
        // The block is as large as the source says a frame's sound can be, so any shortening comes
        // from the rounding to whole sample frames.
        QVCGlobalBlock sound(kItemSoundBlock, m_Source.GetBlockSize(0));
        m_Frame.m_SoundBlock = &sound;
        ASSERT_EQ(ReadFrame(), 0);
        ASSERT_EQ(sound.GetSize(), c.played);
        QVCBlockLock lock(&sound);
        EXPECT_EQ(Bytes(lock.GetBytes(), lock.GetBytes() + c.played),
                  Bytes(frame.sound.begin(), frame.sound.begin() + c.played));
        // The block lives only for this round, so the frame lets go of it before it is destroyed.
        m_Frame.m_SoundBlock = nullptr;
        m_Source.Close(0);
    }
}

TEST_F(AniSourceTest, OverlayFramesShowTheTargetThroughTransparentPixels) {
    m_Host.m_Transparent = 250;
    AniSpec spec;
    spec.format = PcmFormat(true);
    // A frame at (10, 20) on an origin of (3, 4): left half transparent.
    spec.frames.push_back(PictureFrame(10, 20, 6, 2, [](int x, int) { return x < 3 ? u8{250} : u8{7}; }));
    ASSERT_EQ(Open(WriteAni(spec)), 0);
    QVCOffscreenSlate target(64, 64);
    graphics_test::Pixels(target).Fill(42);
    // The frame's corner (10, 20) plus the origin (3, 4) is (13, 24). Marking that one pixel shows
    // that both offsets are added; a plain fill would look the same from a wrong place.
    graphics_test::Pixels(target).At(13, 24)[0] = 43;
    const QVCPoint origin(3, 4);
    m_Source.SetInfo(kInfoAniOrigin, reinterpret_cast<std::uintptr_t>(&origin));
    // The address travels as an integer, so it is first converted to the base class: a base part
    // need not begin at the address of the whole object.
    m_Source.SetInfo(kInfoAniSlate, reinterpret_cast<std::uintptr_t>(static_cast<QVCSlate*>(&target)));
    // The same frame is read twice: with kAniNoOverlay its transparent pixels are kept, with 0
    // they are replaced by what the target shows there.
    for (const i32 endValue : {kAniNoOverlay, 0}) {
        m_Source.SetInfo(kInfoAniEndValue, reinterpret_cast<std::uintptr_t>(&endValue));
        // The file has a single frame, so the second round must go back to it.
        ASSERT_EQ(m_Source.SeekBlock(0), 0);
        ASSERT_EQ(ReadFrame(), 0);
        if (endValue == kAniNoOverlay) {
            EXPECT_EQ(Pixel(0, 0), 250) << "copied as it stands";
        } else {
            EXPECT_EQ(Pixel(0, 0), 43) << "the target under the frame at (13, 24)";
            // Frame pixel (1, 1) lies over (14, 25) of the target, which has the plain fill.
            EXPECT_EQ(Pixel(1, 1), 42);
        }
        EXPECT_EQ(Pixel(3, 0), 7);
        EXPECT_EQ(Pixel(5, 1), 7);
    }
}

TEST_F(AniSourceTest, PicturesTheirDataCannotFillAreRefused) {
    // Sides past the largest, and sides within it that two bytes of data could never cover.
    for (u16 side : {u16{0xffff}, u16{32767}, u16{1000}}) {
        AniSpec spec;
        spec.format = PcmFormat(true);
        AniFrameSpec f;
        f.right = side, f.bottom = side;
        f.picture = {0x7f, 1};
        spec.frames.push_back(f);
        // Opening succeeds because the picture's size is judged only when its frame is read.
        ASSERT_EQ(Open(WriteAni(spec)), 0) << side;
        EXPECT_EQ(ReadFrame(), kMediaBadHeader) << side;
        EXPECT_EQ(m_Frame.m_Bitmap.m_Dib.m_Bitmap, plat::kNoBitmap) << side;
        m_Source.Close(0);
    }
}

// Frames coded as one stream whose runs go on from row to row: where rows have a 2-byte skip, each run
// that fills a row covers the skip too, so the data makes more pixels than within rows.
TEST_F(AniSourceTest, RunsAcrossRowsDecodeWhateverTheyCover) {
    // The bands change every 250 pixels, which is no multiple of the width 101: the first change
    // falls at row 2, column 48, so runs have to cross row ends.
    struct Case {
        const char* what;
        int width;
        int height;
        std::function<u8(int, int)> pixel;
    } cases[] = {
        {"solid 101 x 200", 101, 200, [](int, int) { return u8{7}; }},
        {"solid 1 x 300", 1, 300, [](int, int) { return u8{9}; }},
        {"solid 5 x 500", 5, 500, [](int, int) { return u8{3}; }},
        {"bands 101 x 120", 101, 120,
         [](int x, int y) { return static_cast<u8>((y * 101 + x) / 250 % 2 + 1); }},
        {"solid 100 x 200, no skip", 100, 200, [](int, int) { return u8{4}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AniSpec spec;
        spec.format = PcmFormat(true);
        AniFrameSpec f;
        f.right = static_cast<u16>(c.width), f.bottom = static_cast<u16>(c.height);
        f.picture = testsupport::RleRowsPicture(c.width, c.height, c.pixel);
        spec.frames.push_back(f);
        ASSERT_EQ(Open(WriteAni(spec)), 0);
        const u16 read = ReadFrame();
        EXPECT_EQ(read, 0);
        // A case that fails to decode has no pixels to compare. It closes the source and lets the
        // remaining cases run.
        if (read != 0 || m_Frame.m_Bitmap.m_Dib.m_Bitmap == plat::kNoBitmap) {
            m_Source.Close(0);
            continue;
        }
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                wrong += Pixel(x, y) != c.pixel(x, y);
        EXPECT_EQ(wrong, 0);
        m_Source.Close(0);
    }
}

TEST_F(AniSourceTest, OnlyFramesAndOnlyVersionOneFiles) {
    ASSERT_EQ(Open(WriteAni(SoundOnly(1))), 0);
    QVCBitmapItem picture;
    QVCStoreItem* item = &picture;
    // An item of another kind is refused without using up the frame: the file has only one, and
    // the next read still gets it.
    EXPECT_EQ(m_Source.ReadBlock(item, 0), kMediaWrongKind);
    item = nullptr;
    EXPECT_EQ(m_Source.ReadBlock(item, 0), 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetKind(), kItemAnimationFrame);
    // The source made this item for the null pointer, and the caller owns it.
    delete item;
    m_Source.Close(0);
    AniSpec two = SoundOnly(1);
    two.version = 2;
    EXPECT_EQ(Open(WriteAni(two)), kMediaNoCodec) << "no decoder is registered for the tag 02";
}

TEST_F(AniSourceTest, MsAdpcmSoundIsDecodedForDirectSound) {
    // This setting is global and is consulted when the file is opened: it is off again before the
    // frame is read, yet the sound still comes out decoded.
    SetWaveUsesDirectSound(true);
    const WaveFormat f = testsupport::MsAdpcmFormat(1, 11155);
    AniSpec spec;
    spec.format = WriteWaveFormat(f);
    spec.framesPerSecond = 2;
    // Blocks enough for the half second a frame lasts, each with a delta of 16.
    AniFrameSpec frame;
    // A 512-byte mono block decodes to 1012 samples, so 11 blocks give 11132, just over the 11025
    // of half a second at 22050 Hz. Ten would fall short.
    frame.sound.assign(512 * 11, 0);
    // The first seven bytes of a block are its header, zero but for the one at offset 2. The rest
    // get varied values cut to eight bits: offset 7 gives 203, offset 9 gives 5.
    for (std::size_t i = 0; i < frame.sound.size(); ++i)
        frame.sound[i] = i % 512 == 2 ? u8{16} : i % 512 < 7 ? u8{0} : static_cast<u8>(i * 29);
    spec.frames.push_back(frame);
    // The result is kept and checked only after the setting is restored, since a failing ASSERT
    // leaves the function at once.
    const u16 opened = Open(WriteAni(spec));
    SetWaveUsesDirectSound(false);
    ASSERT_EQ(opened, 0);
    const u32 blockSize = m_Source.GetBlockSize(0);
    // 22050 samples a second of two bytes each, divided by two frames a second.
    EXPECT_EQ(blockSize, 22050u * 2 / 2);
    QVCGlobalBlock sound(kItemSoundBlock, blockSize);
    m_Frame.m_SoundBlock = &sound;
    ASSERT_EQ(ReadFrame(), 0);
    QVCAdpcmFormat format;
    const Bytes record = WriteWaveFormat(f);
    ASSERT_TRUE(ReadAdpcmFormat(record.data(), static_cast<u32>(record.size()), format));
    // The reference is decoded directly from the same bytes into the same amount of room, so both
    // results end at the same sample. It is then cut to what was produced.
    Bytes expected(blockSize);
    u32 produced = 0;
    ASSERT_EQ(DecodeMsAdpcm(format, frame.sound.data(), static_cast<u32>(frame.sound.size()), expected.data(),
                            blockSize, 16, produced),
              0);
    expected.resize(produced);
    ASSERT_EQ(sound.GetSize(), produced);
    QVCBlockLock lock(&sound);
    EXPECT_EQ(Bytes(lock.GetBytes(), lock.GetBytes() + produced), expected);
}

} // namespace
