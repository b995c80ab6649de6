/*
 * Times picture decoding, palette table building, text drawing and animation frames, most of them
 * beside a simpler piece of work that gives the figure a scale. The input files are made in memory
 * by test writers on first use and kept in function statics, so neither disk reads nor file
 * building enter the timed loops. Benchmarks that need the program palette call Host before
 * anything else, since the display host is shared by the whole process. Paired benchmarks count
 * the same bytes per pass, which makes their rates directly comparable.
 */
#include "ani_writer.h"
#include "graphics/display_host.h"
#include "graphics/font.h"
#include "graphics/offscreen_slate.h"
#include "graphics/png_reader.h"
#include "media/ani_decoder.h"
#include "media/picture_decoders.h"
#include "memory_stream.h"
#include "picture_writer.h"
#include "program_palette_host.h"
#include "riff_writer.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <png.h>
#include <vector>

// Pictures and text: a 640 x 480 true-colour PNG into the 8-bit program palette against libpng's own
// decode of the same file to RGB; a 640 x 480 8-bit BMP against copying its pixels; a line of text
// measured and drawn.
namespace {

constexpr u32 kW = 640, kH = 480;

// The static makes repeated calls harmless: the first installs the host and later ones do nothing.
// The host is not deleted, so the pointer given to SetDisplayHost stays valid while benchmarks
// run.
void Host() {
    static const bool installed = [] {
        SetDisplayHost(new testsupport::ProgramPaletteHost);
        return true;
    }();
    (void)installed;
}

// A photograph-like picture: smooth gradients with fine detail, compressed as such pictures are.
const testsupport::Bytes& TrueColourPng() {
    static const testsupport::Bytes file = [] {
        testsupport::PngSpec s;
        s.width = kW;
        s.height = kH;
        s.colourType = 2;
        s.bitDepth = 8;
        u32 noise = 12345;
        for (u32 y = 0; y < kH; ++y)
            for (u32 x = 0; x < kW; ++x) {
                // The generator wraps in 32 bits, and four of its upper bits give n from 0 to 15,
                // added alike to all three channels of a pixel.
                noise = noise * 1103515245 + 12345;
                const u32 n = (noise >> 16) & 15;
                // Red rises with x and green with y, and both wrap near the far edge: at x = 639
                // the gradient is 254, and with n = 15 the sum 269 becomes 13. The third channel
                // reaches 127 + 64 + 15 = 206 at most, so it does not wrap.
                s.samples.push_back(static_cast<u16>((x * 255 / kW + n) & 255));
                s.samples.push_back(static_cast<u16>((y * 255 / kH + n) & 255));
                s.samples.push_back(static_cast<u16>(((x + y) * 128 / (kW + kH) + 64 + n) & 255));
            }
        return testsupport::WritePng(s);
    }();
    return file;
}

void BM_PngToProgramPalette(benchmark::State& state) {
    Host();
    const testsupport::Bytes& file = TrueColourPng();
    for (auto _ : state) {
        QVCDibHandle dib;
        if (LoadPngImage(nullptr, &dib, file.data(), static_cast<u32>(file.size())) != kPngOk)
            state.SkipWithError("decode failed");
        // Each pass produces a new bitmap, which has to be deleted here or they would pile up over
        // the iterations.
        plat::DeleteObject(dib.m_Bitmap);
    }
    // Counts the three bytes a pixel has in the source, although the result is 8-bit, to match
    // BM_LibpngToRgb.
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * kW * kH * 3);
}
BENCHMARK(BM_PngToProgramPalette)->Unit(benchmark::kMillisecond);

// The read position libpng's callback works from: data is borrowed from the file, and position is
// the next byte to hand out.
struct MemoryInput {
    const u8* data;
    std::size_t size, position;
};

void BM_LibpngToRgb(benchmark::State& state) {
    const testsupport::Bytes& file = TrueColourPng();
    std::vector<u8> rgb(static_cast<std::size_t>(kW) * kH * 3);
    std::vector<png_bytep> rows(kH);
    // png_read_image wants one pointer per row. These point into a single block at steps of 640 x
    // 3 = 1,920 bytes, so the rows lie end to end.
    for (u32 y = 0; y < kH; ++y)
        rows[y] = rgb.data() + static_cast<std::size_t>(y) * kW * 3;
    for (auto _ : state) {
        // Starts again at position 0 in each pass, together with new libpng structures, because a
        // read structure serves for one image.
        MemoryInput in{file.data(), file.size(), 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_read_fn(png, &in, [](png_structp p, png_bytep out, png_size_t n) {
            auto* m = static_cast<MemoryInput*>(png_get_io_ptr(p));
            std::memcpy(out, m->data + m->position, n);
            m->position += n;
        });
        png_read_info(png, info);
        // No transformations are requested, so the 8-bit RGB rows come out at three bytes a pixel,
        // the size rgb was made for.
        png_read_update_info(png, info);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(rgb.data());
    }
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * kW * kH * 3);
}
BENCHMARK(BM_LibpngToRgb)->Unit(benchmark::kMillisecond);

// The nearest-colour table of a new palette, made once per program palette, against the plain loop over
// every entry and every colour that gives the same table.
void PlainQuantizeTable(const plat::PaletteEntry* palette, u32 count, u8 table[32768]) {
    // The best distance so far for each of the 32 x 32 x 32 colours. The largest possible is 31 x
    // 4 = 124, so it fits a byte, and the starting value 255 loses to the first palette entry.
    u8 distance[32768];
    std::memset(distance, 0xFF, sizeof distance);
    // The size is written out because table is a pointer here and sizeof would give the pointer's
    // size. With an empty palette the table stays all zero.
    std::memset(table, 0, 32768);
    for (u32 i = 0; i < count && i < 256; ++i) {
        // Keeps the top five bits of each channel: 100, 150, 88 becomes 12, 18, 11, which is cell
        // 12 x 1024 + 18 x 32 + 11 = 12875.
        const int r = palette[i].red >> 3, g = palette[i].green >> 3, b = palette[i].blue >> 3;
        for (int ir = 0; ir < 32; ++ir) {
            const int dr = ir > r ? ir - r : r - ir;
            for (int ig = 0; ig < 32; ++ig) {
                const int dg = ig > g ? ig - g : g - ig;
                const int dt = dr + dg, dm = dr > dg ? dr : dg;
                const int base = (ir << 10) | (ig << 5);
                for (int ib = 0; ib < 32; ++ib) {
                    const int db = ib > b ? ib - b : b - ib;
                    // The sum of the three differences plus the largest of them. From 12, 18, 11
                    // to 14, 17, 11 the differences are 2, 1 and 0, which gives 2 + 3 = 5.
                    const int d = (dm > db ? dm : db) + dt + db;
                    // The strict comparison leaves a tie with the lower palette index; a table
                    // meant to equal this one has to settle ties the same way.
                    if (d < distance[base | ib]) {
                        distance[base | ib] = static_cast<u8>(d);
                        table[base | ib] = static_cast<u8>(i);
                    }
                }
            }
        }
    }
}

void BM_QuantizeTable(benchmark::State& state, bool plain) {
    const std::vector<plat::PaletteEntry> entries = testsupport::ProgramPaletteEntries();
    static u8 table[32768];
    for (auto _ : state) {
        (plain ? PlainQuantizeTable : BuildQuantizeTable)(entries.data(), 256, table);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK_CAPTURE(BM_QuantizeTable, plain_loop, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuantizeTable, ours, false)->Unit(benchmark::kMillisecond);

const testsupport::Bytes& EightBitBmp() {
    static const testsupport::Bytes file = [] {
        testsupport::BmpSpec s;
        s.width = kW;
        s.height = kH;
        s.colours.resize(256);
        // The cast keeps the low eight bits: x = 300, y = 5 gives 297, stored as 41.
        s.pixels = testsupport::PackRows8(kW, kH, false, [](int x, int y) { return static_cast<u8>(x ^ y); });
        return testsupport::WriteBmp(s);
    }();
    return file;
}

void BM_Bmp8(benchmark::State& state) {
    Host();
    const testsupport::Bytes& file = EightBitBmp();
    for (auto _ : state) {
        // Stream, decoder and converter are all made anew, so the time covers opening the file as
        // well as converting it. Open comes before GetItemInfo, whose answer sizes the block that
        // ReadItem fills and Convert then reads.
        testsupport::MemoryStream stream(file);
        QVCBmpDecoder decoder(&stream);
        QVCBmpConverter converter;
        decoder.Open();
        QVCMovableBlock source(0, static_cast<u32>(decoder.GetItemInfo(0, kInfoDataSize, nullptr)));
        decoder.ReadItem(&source);
        QVCBitmapItem picture;
        converter.Convert(QVCMediaTag("BMP"), &decoder, &source, &picture);
        if (picture.m_Dib.m_Bitmap == plat::kNoBitmap) state.SkipWithError("decode failed");
    }
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * kW * kH);
}
BENCHMARK(BM_Bmp8)->Unit(benchmark::kMicrosecond);

// What the same bytes cost to copy: the file into memory, and the pixels into a bitmap.
void BM_Bmp8Memcpy(benchmark::State& state) {
    const testsupport::Bytes& file = EightBitBmp();
    std::vector<u8> a(file.size()), b(static_cast<std::size_t>(kW) * kH);
    for (auto _ : state) {
        std::memcpy(a.data(), file.data(), file.size());
        // Takes 307,200 bytes from offset 1078, so the file must hold at least 308,278.
        std::memcpy(b.data(), a.data() + 1078, b.size());
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * kW * kH);
}
BENCHMARK(BM_Bmp8Memcpy)->Unit(benchmark::kMicrosecond);

const char kLine[] = "The armistice was signed at eleven o'clock on the eleventh day";

void BM_MeasureText(benchmark::State& state) {
    Host();
    QVCOffscreenSlate slate(640, 40);
    // The font is looked up and set before the loop, which leaves only the measuring in the time.
    slate.GetDrawState()->SetFont(FindOrCreateFont(QVCFontDesc(QVCFontDesc::kTimesNewRoman, 16, 400, 0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(slate.GetTextWidth(kLine, -1));
}
BENCHMARK(BM_MeasureText);

void BM_DrawText(benchmark::State& state) {
    Host();
    QVCOffscreenSlate slate(640, 40);
    QVCDrawState* s = slate.GetDrawState();
    s->SetFont(FindOrCreateFont(QVCFontDesc(QVCFontDesc::kTimesNewRoman, 16, 400, 0)));
    s->SetTextColour(QVCColour(0, 0, 0));
    for (auto _ : state)
        slate.DrawText(4, 30, kLine, -1);
}
BENCHMARK(BM_DrawText);

// A fill of the line's cells, for scale.
void BM_FillLine(benchmark::State& state) {
    Host();
    QVCOffscreenSlate slate(640, 40);
    // Covers 430 x 22 = 9,460 pixels and starts at the same x as the text in BM_DrawText.
    const QVCRect r(4, 12, 4 + 430, 34);
    for (auto _ : state)
        slate.FillRect(&r, QVCColour(0, 0, 0));
}
BENCHMARK(BM_FillLine);

// A full-screen animation frame (640 x 480, runs of a banded picture, 200 ms of 16-bit sound) read and
// split into its sound block and its bitmap, plain and laid over a target; each frame must take far less
// than one frame time (100 ms at 10 frames a second).
const testsupport::Bytes& FullScreenAnimation() {
    static const testsupport::Bytes file = [] {
        testsupport::WaveFormat f;
        f.rate = 22050;
        // The byte rate has to agree with the other fields: 22,050 samples of 2 bytes each make
        // 44,100.
        f.byteRate = 44100;
        f.align = 2;
        f.bits = 16;
        testsupport::AniSpec spec;
        spec.format = testsupport::WriteWaveFormat(f);
        testsupport::AniFrameSpec frame;
        frame.sound.assign(4410, 7);
        frame.right = kW, frame.bottom = kH;
        frame.picture = testsupport::RlePicture(static_cast<int>(kW), static_cast<int>(kH), [](int x, int y) {
            // Blocks 7 pixels wide and 5 high share a value, which gives the run-length coding its
            // runs. At x = 14, y = 5 the value is (2 ^ 1) + 10 = 13.
            return static_cast<u8>(((x / 7) ^ (y / 5)) % 200 + 10);
        });
        spec.frames.push_back(frame);
        return testsupport::WriteAni(spec);
    }();
    return file;
}

void AniFrame(benchmark::State& state, bool overlay) {
    Host();
    testsupport::MemoryStream stream(FullScreenAnimation());
    QVCAniDecoder decoder(&stream);
    QVCAniFrameConverter converter;
    // Begin is reached only if Open returned 0, and a failure of either leaves before the loop;
    // End is called only after a successful Begin.
    if (decoder.Open() != 0 || converter.Begin(&decoder) != 0) {
        state.SkipWithError("open failed");
        return;
    }
    QVCOffscreenSlate target(static_cast<i32>(kW), static_cast<i32>(kH));
    // The end value is all that differs between the two benchmarks; both give the decoder the same
    // kind of target slate.
    const i32 endValue = overlay ? 0 : kAniNoOverlay;
    // This call passes the address of endValue and the next that of target, so both are declared
    // outside the loop and outlast the reads. The inner cast to QVCSlate* matters because a base
    // class pointer may differ from the object's own address, and the integer carries no type to
    // correct it.
    decoder.SetInfo(kInfoAniEndValue, reinterpret_cast<std::uintptr_t>(&endValue));
    decoder.SetInfo(kInfoAniSlate, reinterpret_cast<std::uintptr_t>(static_cast<QVCSlate*>(&target)));
    QVCGlobalBlock sound(kItemSoundBlock, decoder.GetBlockSize(0));
    QVCMovableBlock source(0, 0);
    QVCAnimFrame frame;
    frame.m_SoundBlock = &sound;
    for (auto _ : state) {
        // The animation has one frame, so the position moves away and back to make every pass read
        // block 0 again.
        decoder.SeekBlock(1);
        decoder.SeekBlock(0);
        sound.Resize(decoder.GetBlockSize(0));
        if (decoder.ReadItem(&source) != 0 || converter.Convert(AniTag(), &decoder, &source, &frame) != 0)
            state.SkipWithError("frame failed");
    }
    converter.End(&decoder);
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * kW * kH);
}

void BM_AniFrame(benchmark::State& state) {
    AniFrame(state, false);
}
BENCHMARK(BM_AniFrame)->Unit(benchmark::kMillisecond);

void BM_AniFrameOverlay(benchmark::State& state) {
    AniFrame(state, true);
}
BENCHMARK(BM_AniFrameOverlay)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
