/*
 * Plays AVI and QuickTime videos as MCI devices, decoding with FFmpeg and drawing 8-bit pictures
 * through a palette. MciSendCommand opens devices into a table keyed by id and passes later
 * commands to them. A play is driven by a window timer: each tick works out the frame from the
 * time passed, decodes up to it, converts it to palette indexes and draws it. The window procedure
 * gets from a window to its device through the id kept in the window's user data, so a device must
 * be in the table before its windows can act on messages.
 */
#include "platform/gdi/gdi.h"
#include "platform/mci/ffmpeg_library.h"
#include "platform/mci/mci.h"
#include "platform/mmio/mmio.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

namespace {

constexpr const char* kPlaybackClass = "AVIVideoPlayback";
constexpr WParam kFrameTimer = 1;
// Bounds each side of a video, so that a picture has at most 4096 x 4096 = 16,777,216 pixels.
constexpr i32 kMaxSide = 4096;
constexpr int kIoBufferSize = 32768;

// A frame count or time stamp computed from file values, kept where 64-bit integers can hold it.
i64 ClampedRound(double v) {
    // NaN is unequal to itself and gives 0. The clamp must come before the rounding, because
    // llround has no defined result for a value outside its range.
    if (!(v == v)) return 0;
    return std::llround(std::clamp(v, -1e15, 1e15));
}

// The palette entry whose colour lies nearest (the first of those as near).
u8 NearestEntry(const PaletteEntry* entries, u32 count, int r, int g, int b) {
    // The largest possible distance is 3 x 255 x 255 = 195,075, so the first entry always replaces
    // this start value. With a count of 0 the answer is index 0.
    int best = 0x7FFFFFFF;
    u8 index = 0;
    for (u32 i = 0; i < count; ++i) {
        const int dr = entries[i].red - r, dg = entries[i].green - g, db = entries[i].blue - b;
        const int dist = dr * dr + dg * dg + db * db;
        if (dist < best) {
            best = dist;
            index = static_cast<u8>(i);
            if (dist == 0) break;
        }
    }
    return index;
}

// The nearest entry of the palette for every 15-bit colour. A table takes 32,768 searches of the palette,
// and a title's videos play in one palette: the last table made is kept and given again while the colours
// are the same.
void MakeColourTable(const PaletteEntry* entries, u32 count, std::vector<u8>& table) {
    struct Made {
        std::vector<PaletteEntry> colours;
        std::vector<u8> table;
    };
    // Both objects are allocated once and never deleted, so they stay usable whatever the order in
    // which static objects are destroyed at exit.
    static auto* last = new Made;
    static auto* lock = new std::mutex;
    std::lock_guard<std::mutex> hold(*lock);
    // The flags are left out, since the search reads nothing but the three colours.
    const auto sameColour = [](const PaletteEntry& a, const PaletteEntry& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    // The counts are compared first, because std::equal reads as many kept colours as there are
    // entries.
    if (last->table.empty() || last->colours.size() != count ||
        !std::equal(entries, entries + count, last->colours.begin(), sameColour)) {
        last->table.assign(32768, 0);
        // The index is laid out like an RGB555 pixel, red in bits 10-14, green in 5-9, blue in
        // 0-4. Each channel is spread over 0-255: 31 becomes 255 and 16 becomes 16 * 255 / 31 =
        // 131.
        for (u32 c = 0; c < 32768; ++c)
            last->table[c] = NearestEntry(entries, count, static_cast<int>((c >> 10) & 31) * 255 / 31,
                                          static_cast<int>((c >> 5) & 31) * 255 / 31, static_cast<int>(c & 31) * 255 / 31);
        last->colours.assign(entries, entries + count);
    }
    table = last->table;
}

struct Device;

std::map<MciDeviceId, std::unique_ptr<Device>>& Devices() {
    static auto* devices = new std::map<MciDeviceId, std::unique_ptr<Device>>;
    return *devices;
}

// The pointer holds until the entry is erased by MCI_CLOSE. Id 0 is never given out, so a window
// whose user data is 0 finds no device.
Device* FindDevice(MciDeviceId id) {
    auto it = Devices().find(id);
    return it == Devices().end() ? nullptr : it->second.get();
}

LResult PlaybackProc(WindowHandle w, u32 message, WParam wParam, LParam lParam);

// FFmpeg, loaded with the first file that opens; why not is told once.
const FfmpegLibrary* Library() {
    std::string why;
    // The load is asked for on every call; it is the message alone that is held back after the
    // first time.
    const FfmpegLibrary* av = LoadFfmpegLibrary(&why);
    static bool told = false;
    if (av == nullptr && !told) {
        std::fprintf(stderr, "quarn: videos cannot play: %s\n", why.c_str());
        told = true;
    }
    return av;
}

bool RegisterPlaybackClass() {
    WindowClass existing;
    if (GetClassInfo(kPlaybackClass, &existing)) return true;
    WindowClass cls;
    cls.name = kPlaybackClass;
    cls.proc = PlaybackProc;
    cls.cursor = LoadSystemCursor(IDC_ARROW);
    return RegisterClass(cls);
}

// One open "AVIVideo" device: the file through mmio, the demuxer and decoder, the playback window and the
// play in progress. Positions are frames 0 to length; the picture shown at a position is that frame, or
// the last one at the end.
struct Device {
    const FfmpegLibrary* av = nullptr;
    MciDeviceId id = 0;
    MmioHandle mmio = kNoMmio;
    i64 size = 0;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    // One frame object is reused by every decode; `decoded` says which index it holds.
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    i64 startPts = 0;
    double timeBase = 0;
    // Stays at 15 when the file gives no usable rate.
    double fps = 15;
    i32 width = 0;
    i32 height = 0;
    u32 length = 0;
    u32 timeFormat = MCI_FORMAT_MILLISECONDS;

    WindowHandle window = kNoWindow;
    // While this window exists, Redraw draws into it instead of `window`.
    WindowHandle fullWindow = kNoWindow;
    // Either the caller's palette or ownPalette. The destructor deletes ownPalette alone, so the
    // caller keeps ownership of what it passed.
    PaletteHandle palette = kNoPalette;
    PaletteHandle ownPalette = kNoPalette; // the screen's colours, when no palette is given
    PaletteEntry entries[256]; // the colours the palette's entries show
    u32 entryCount = 0;
    std::vector<u8> lut; // 15-bit colour to palette index
    u32 framePalette[256] = {};
    u8 frameMap[256] = {}; // a palettised frame's index to palette index
    // Cleared when `entries` change, since the map depends on them as well as on the frame's
    // palette.
    bool frameMapValid = false;
    // Made at the first frame decoded, so that a device that never plays holds no frame.
    std::vector<u16> rgb;   // a frame converted to 15-bit colour; kept while a play goes on
    std::vector<u8> pixels; // bottom-up 8-bit rows of the shown frame
    bool havePicture = false;

    i64 decoded = -1; // index of the frame in `frame`
    i64 next = 0;     // index the next decoded frame gets when it has no time
    // Set once the decoder has been told that no more packets follow; cleared by Rewind.
    bool drained = false;
    // The index last asked for and converted; asking for it again does no work.
    i64 shown = -1;

    u32 mode = MCI_MODE_STOP;
    u32 position = 0;
    u32 playFrom = 0;
    u32 playTo = 0;
    // The tick at which the play began. Positions are worked out from it and not counted by timer
    // ticks, so a late tick skips frames and the play keeps its speed.
    u32 playStart = 0;
    WindowHandle notifyWindow = kNoWindow;
    bool notifyPending = false;

    // Copes with a device at whatever point Open stopped, since members not reached are still
    // null. The order matters: the demuxer goes before the io context it reads through, and the
    // mmio handle goes after both. The buffer is freed through io->buffer, because FFmpeg may have
    // replaced the one that Open allocated.
    ~Device() {
        if (fullWindow != kNoWindow) DestroyWindow(fullWindow);
        if (window != kNoWindow) DestroyWindow(window);
        if (av != nullptr) {
            av->sws_freeContext(scaler);
            av->av_frame_free(&frame);
            av->av_packet_free(&packet);
            av->avcodec_free_context(&codec);
            av->avformat_close_input(&format);
            if (io != nullptr) {
                av->av_freep(&io->buffer);
                av->avio_context_free(&io);
            }
        }
        if (mmio != kNoMmio) MmioClose(mmio, 0);
        if (ownPalette != kNoPalette) DeleteObject(ownPalette);
    }

    static int Read(void* opaque, uint8_t* buffer, int count) {
        auto* d = static_cast<Device*>(opaque);
        const i32 n = MmioRead(d->mmio, buffer, count);
        if (n < 0) return AVERROR(EIO);
        // FFmpeg expects an explicit end code and not a count of 0.
        return n == 0 ? AVERROR_EOF : n;
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto* d = static_cast<Device*>(opaque);
        // With AVSEEK_SIZE, FFmpeg asks for the file's size and the read position must not move.
        if (whence & AVSEEK_SIZE) return d->size;
        whence &= ~AVSEEK_FORCE;
        // mmio seeks take 32-bit offsets, so a larger one is refused before the cast could cut it.
        // The whence values 0 to 2 mean start, current position and end on both sides.
        if (offset < INT32_MIN || offset > INT32_MAX || whence < 0 || whence > 2) return AVERROR(EINVAL);
        const i32 at = MmioSeek(d->mmio, static_cast<i32>(offset), whence);
        return at < 0 ? AVERROR(EIO) : at;
    }

    // Only the two container formats of the device are parsed.
    const AVInputFormat* Container() {
        // Twelve bytes decide: "RIFF" at 0 with "AVI " at 8, or a QuickTime atom type at 4, behind
        // the atom's four-byte size. The position goes back to 0 because the demuxer reads the
        // header again.
        u8 head[12] = {};
        const i32 n = MmioRead(mmio, head, sizeof head);
        if (MmioSeek(mmio, 0, 0) != 0 || n < 12) return nullptr;
        if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "AVI ", 4) == 0)
            return av->av_find_input_format("avi");
        static const char* const atoms[] = {"moov", "mdat", "ftyp", "wide", "free", "skip", "pnot"};
        for (const char* atom : atoms)
            if (std::memcmp(head + 4, atom, 4) == 0) return av->av_find_input_format("mov");
        return nullptr;
    }

    // Answers 0 or an MCIERR code. An early return cleans up nothing itself: OpenDevice then drops
    // the device, and the destructor frees whatever was made so far.
    u32 Open(const char* element) {
        MmioInfo info;
        std::string name = element;
        mmio = MmioOpen(name.data(), &info, MMIO_READ);
        if (mmio == kNoMmio) return MCIERR_FILE_NOT_FOUND;
        av = Library();
        if (av == nullptr) return MCIERR_CANNOT_LOAD_DRIVER;
        const i32 end = MmioSeek(mmio, 0, 2);
        if (end < 0 || MmioSeek(mmio, 0, 0) != 0) return MCIERR_FILE_READ;
        size = end;
        const AVInputFormat* container = Container();
        if (container == nullptr) return MCIERR_INVALID_FILE;

        auto* buffer = static_cast<u8*>(av->av_malloc(kIoBufferSize));
        if (buffer == nullptr) return MCIERR_OUT_OF_MEMORY;
        // The callbacks get `this` back as their opaque pointer, so the device must stay at one
        // address; OpenDevice allocates it on the heap. There is no write callback, as files are
        // only read.
        io = av->avio_alloc_context(buffer, kIoBufferSize, 0, this, Read, nullptr, Seek);
        format = av->avformat_alloc_context();
        if (io == nullptr || format == nullptr) {
            // Without an io context nothing owns the buffer, so it is freed here; with one, the
            // destructor frees it.
            if (io == nullptr) av->av_free(buffer);
            return MCIERR_OUT_OF_MEMORY;
        }
        format->pb = io;
        // Tells FFmpeg that the io context is the caller's, so closing the input leaves it for the
        // destructor to free.
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        // On failure this call frees the context and sets `format` to null, so the destructor does
        // not free it a second time.
        if (av->avformat_open_input(&format, nullptr, container, nullptr) < 0) return MCIERR_INVALID_FILE;
        stream = av->av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream < 0) return MCIERR_INVALID_FILE;
        AVStream* st = format->streams[stream];
        // Scanning the stream means reading and perhaps decoding packets, so it is done just when
        // the header gives no size.
        if (st->codecpar->width <= 0 || st->codecpar->height <= 0) av->avformat_find_stream_info(format, nullptr);
        width = st->codecpar->width;
        height = st->codecpar->height;
        if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return MCIERR_INVALID_FILE;

        const AVCodec* decoder = av->avcodec_find_decoder(st->codecpar->codec_id);
        if (decoder == nullptr) return MCIERR_UNSUPPORTED_COMPRESSION;
        codec = av->avcodec_alloc_context3(decoder);
        if (codec == nullptr) return MCIERR_OUT_OF_MEMORY;
        if (av->avcodec_parameters_to_context(codec, st->codecpar) < 0) return MCIERR_INVALID_FILE;
        // A single thread avoids the extra frames of delay that frame threading brings.
        codec->thread_count = 1;
        if (av->avcodec_open2(codec, decoder, nullptr) < 0) return MCIERR_UNSUPPORTED_COMPRESSION;

        // The average rate is preferred; the stream's base rate serves when there is no average.
        AVRational rate = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate
                                                                                   : st->r_frame_rate;
        if (rate.num > 0 && rate.den > 0) fps = av_q2d(rate);
        // The test is negated so that NaN, which fails every comparison, falls back to 15 too.
        if (!(fps > 0.01 && fps <= 1000)) fps = 15;
        timeBase = av_q2d(st->time_base);
        // Subtracted from every time stamp, so that a stream starting late still has its first
        // frame at index 0.
        startPts = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
        // The length comes from the first source that gives one: the frame count, the stream's
        // duration, then the container's. A container duration of 10,000,000 (AV_TIME_BASE is
        // 1,000,000 a second) at 15 frames a second gives 150 frames.
        i64 frames = st->nb_frames;
        if (frames <= 0 && st->duration != AV_NOPTS_VALUE && timeBase > 0)
            frames = ClampedRound(static_cast<double>(st->duration) * timeBase * fps);
        if (frames <= 0 && format->duration > 0)
            frames = ClampedRound(static_cast<double>(format->duration) / AV_TIME_BASE * fps);
        // From here on length is at least 1, which Show relies on when it steps back to the last
        // frame.
        if (frames <= 0 || frames > INT32_MAX) return MCIERR_INVALID_FILE;
        length = static_cast<u32>(frames);

        packet = av->av_packet_alloc();
        frame = av->av_frame_alloc();
        if (packet == nullptr || frame == nullptr) return MCIERR_OUT_OF_MEMORY;
        return 0;
    }

    u32 MakeWindow(u32 style, WindowHandle parent) {
        if (!RegisterPlaybackClass()) return MCIERR_CREATEWINDOW;
        // A child window cannot be made without a parent, so the style is dropped instead of
        // failing. WS_VISIBLE goes as well: the window stays hidden until a play or MCI_WINDOW
        // shows it.
        if ((style & WS_CHILD) && parent == kNoWindow) style &= ~WS_CHILD;
        style &= ~WS_VISIBLE;
        window = CreateWindowEx(0, kPlaybackClass, "", style, 0, 0, width, height, parent, nullptr);
        if (window == kNoWindow) return MCIERR_CREATEWINDOW;
        // The id is stored and not the device's address, so a message that arrives when the device
        // is not in the table finds null.
        SetWindowLong(window, GWL_USERDATA, static_cast<LParam>(id));
        // Needed before the first frame: it fills the colour table that Convert reads.
        UsePalette(kNoPalette);
        return 0;
    }

    // The palette frames are drawn in: the one given, else one of the screen's colours. An explicit entry
    // shows the screen's colour it names.
    void UsePalette(PaletteHandle p) {
        palette = p;
        std::fill(std::begin(entries), std::end(entries), PaletteEntry{});
        u32 n = 0;
        const DcHandle dc = GetDC(kNoWindow);
        if (p != kNoPalette) n = GetPaletteEntries(p, 0, 256, entries);
        for (u32 i = 0; i < n; ++i) {
            PaletteEntry onScreen;
            // In a PC_EXPLICIT entry the red field is an index into the system palette and not a
            // colour. The flags are kept beside the colour read from there.
            if ((entries[i].flags & PC_EXPLICIT) && GetSystemPaletteEntries(dc, entries[i].red, 1, &onScreen) == 1)
                entries[i] = {onScreen.red, onScreen.green, onScreen.blue, entries[i].flags};
        }
        if (n == 0) {
            n = GetSystemPaletteEntries(dc, 0, 256, entries);
            // One default entry keeps the count above 0, so that the colour search always has
            // something to answer.
            if (n == 0) {
                n = 1;
                entries[0] = PaletteEntry{};
            }
            // The palette is made once and refilled on later calls, so its handle stays the same.
            if (ownPalette == kNoPalette) ownPalette = CreatePalette(entries, static_cast<u16>(n));
            else SetPaletteEntries(ownPalette, 0, n, entries);
            palette = ownPalette;
        }
        ReleaseDC(kNoWindow, dc);
        entryCount = n;
        MakeColourTable(entries, entryCount, lut);
        // The old map leads to the old colours and must go before the conversion below. That
        // conversion starts from the frame still held, so a standing picture takes the new colours
        // without being decoded again; drawing it is left to the caller.
        frameMapValid = false;
        if (havePicture) Convert();
    }

    u8 Nearest(int r, int g, int b) const { return NearestEntry(entries, entryCount, r, g, b); }

    i64 IndexOf(const AVFrame* f) {
        const i64 pts = f->best_effort_timestamp;
        // Without a time stamp or time base, the frame counts as the one after the last decoded.
        if (pts == AV_NOPTS_VALUE || timeBase <= 0) return next;
        // Turns ticks into seconds and seconds into frames: with a start of 0, a time base of
        // 1/600 and 15 frames a second, time stamp 1200 is 2 seconds, so frame 30.
        return ClampedRound((static_cast<double>(pts) - static_cast<double>(startPts)) * timeBase * fps);
    }

    // Decodes the next frame; false at the end of the stream or on an error the decoder cannot pass.
    bool DecodeNext() {
        // The bound keeps a damaged file from holding the loop forever; each round takes a frame,
        // reads a packet or starts the draining.
        for (int guard = 0; guard < 1000000; ++guard) {
            const int r = av->avcodec_receive_frame(codec, frame);
            if (r == 0) {
                decoded = IndexOf(frame);
                next = decoded + 1;
                return true;
            }
            // EAGAIN means that the decoder wants another packet. Once it is being drained no
            // packet will come, so EAGAIN ends the stream like any other code.
            if (r != AVERROR(EAGAIN) || drained) return false;
            if (av->av_read_frame(format, packet) < 0) {
                drained = true;
                // A null packet makes the decoder give out the frames it still holds back, so the
                // loop goes on receiving after the file has ended.
                av->avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream) av->avcodec_send_packet(codec, packet);
            // The packet is released whether or not it belonged to the video stream, since the
            // next read reuses it.
            av->av_packet_unref(packet);
        }
        return false;
    }

    void Rewind(i64 target) {
        // The reverse of IndexOf: frame 30 at 15 frames a second with a time base of 1/600 and a
        // start of 0 gives 1200. BACKWARD lands on a key frame at or before that time, from which
        // Show decodes forward.
        const i64 ts = ClampedRound(static_cast<double>(startPts) +
                                    (timeBase > 0 ? static_cast<double>(target) / fps / timeBase : 0));
        if (av->av_seek_frame(format, stream, ts, AVSEEK_FLAG_BACKWARD) < 0)
            av->avformat_seek_file(format, stream, INT64_MIN, startPts, startPts, 0);
        // Drops the frames and references of the old place, and ends a drain, so that the decoder
        // takes packets again.
        av->avcodec_flush_buffers(codec);
        // The place reached is unknown until the next frame's time stamp tells it.
        decoded = -1;
        next = 0;
        drained = false;
    }

    // Decodes up to the frame and converts it; a frame that cannot be had keeps the picture shown.
    void Show(i64 target) {
        // Position `length` is the end of the video, where the last frame stays in view.
        if (target >= length) target = static_cast<i64>(length) - 1;
        if (target < 0 || target == shown) return;
        // Seeks when the target lies behind, when nothing is decoded yet, or when decoding through
        // would take too long. With a gop_size of 12 the limit is 2 * 30 = 60 frames: from frame
        // 100, target 160 is decoded through and 161 seeks.
        if (decoded > target || decoded < 0 || target - decoded > 2 * std::max<i64>(codec->gop_size, 30))
            Rewind(target);
        bool have = decoded >= 0 && decoded <= target;
        // Frames on the way are decoded but not converted, as later ones may be built on them. A
        // gap in the time stamps can carry `decoded` past the target.
        while (decoded < target && DecodeNext())
            have = true;
        // `shown` is left alone here, so a later call for the same frame tries again.
        if (!have && decoded < 0) return;
        shown = target;
        Convert();
    }

    // The buffer at its size; false when there is no room for it.
    template <typename T>
    static bool Hold(std::vector<T>& buffer, std::size_t size) {
        // During a play the size stays the same, so frames after the first allocate nothing. When
        // memory runs out the buffer is emptied, and the next call tries again.
        if (buffer.size() == size) return true;
        try {
            buffer.assign(size, 0);
        } catch (const std::bad_alloc&) {
            std::vector<T>().swap(buffer);
            return false;
        }
        return true;
    }

    // Swapping with an empty vector gives the memory back, where clear() would keep it.
    void DropScratch() { std::vector<u16>().swap(rgb); }

    void Convert() {
        // avcodec_receive_frame empties the frame before filling it, so after a failed decode its
        // width is 0 and the old pixels stay.
        if (decoded < 0 || frame->width <= 0 || frame->height <= 0) return;
        if (!Hold(pixels, static_cast<std::size_t>(DibStride(width, 8)) * height)) return;
        // Palettised frames skip the scaler, so their colours are matched at 8 bits a channel and
        // not at 5.
        if (frame->format == AV_PIX_FMT_PAL8 && frame->data[0] != nullptr && frame->data[1] != nullptr) {
            ConvertPalettised();
            return;
        }
        // Gives back the same context while sizes and format are unchanged; otherwise it frees the
        // old one and makes another, so the result must replace `scaler`.
        scaler = av->sws_getCachedContext(scaler, frame->width, frame->height,
                                          static_cast<AVPixelFormat>(frame->format), width, height,
                                          AV_PIX_FMT_RGB555, SWS_POINT, nullptr, nullptr, nullptr);
        if (scaler == nullptr || !Hold(rgb, static_cast<std::size_t>(width) * height)) return;
        u8* planes[4] = {reinterpret_cast<u8*>(rgb.data()), nullptr, nullptr, nullptr};
        int strides[4] = {width * 2, 0, 0, 0};
        // The answer is the number of rows written; fewer than the full height leaves the earlier
        // picture in place.
        if (av->sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) != height) return;
        const u32 stride = DibStride(width, 8);
        for (i32 y = 0; y < height; ++y) {
            const u16* from = rgb.data() + static_cast<std::size_t>(y) * width;
            // The picture is stored bottom-up, as a DIB with a positive height is: with 240 rows,
            // row 0 goes to row 239.
            u8* to = pixels.data() + static_cast<std::size_t>(height - 1 - y) * stride;
            for (i32 x = 0; x < width; ++x)
                to[x] = lut[from[x] & 0x7FFF];
        }
        havePicture = true;
        // A seek or a palette change converts a single picture, so the scratch buffer goes at
        // once. In a play or a pause it is kept for the next frame.
        if (mode == MCI_MODE_STOP) DropScratch();
    }

    // A palettised frame goes through its own palette, each of its colours to the nearest of ours.
    void ConvertPalettised() {
        // In the PAL8 format data[1] holds 256 colours of 32 bits, alpha in the top byte, then
        // red, green and blue.
        const auto* colours = reinterpret_cast<const u32*>(frame->data[1]);
        // Building the map takes 256 palette searches, so it is kept while the frame's palette
        // stays the same.
        if (!frameMapValid || std::memcmp(colours, framePalette, sizeof framePalette) != 0) {
            std::memcpy(framePalette, colours, sizeof framePalette);
            for (int i = 0; i < 256; ++i)
                frameMap[i] = Nearest((colours[i] >> 16) & 255, (colours[i] >> 8) & 255, colours[i] & 255);
            frameMapValid = true;
        }
        const u32 stride = DibStride(width, 8);
        for (i32 y = 0; y < height; ++y) {
            // Picks the nearest source row when the decoded size differs: 120 rows shown as 240
            // make row 5 read row 5 * 120 / 240 = 2.
            const i64 sy = static_cast<i64>(y) * frame->height / height;
            const u8* from = frame->data[0] + sy * frame->linesize[0];
            u8* to = pixels.data() + static_cast<std::size_t>(height - 1 - y) * stride;
            if (frame->width == width) {
                for (i32 x = 0; x < width; ++x)
                    to[x] = frameMap[from[x]];
            } else {
                for (i32 x = 0; x < width; ++x)
                    to[x] = frameMap[from[static_cast<i64>(x) * frame->width / width]];
            }
        }
        havePicture = true;
    }

    // Draws the picture into the window, at the largest whole multiple of its size that fits, centred in a
    // full-screen window.
    void Draw(WindowHandle w, DcHandle given) {
        if (!havePicture || w == kNoWindow) return;
        Rect client;
        GetClientRect(w, &client);
        // A 320 x 240 video on a 1024 x 768 screen gets min(3, 3) = 3, so 960 x 720 at (32, 24). A
        // window smaller than the video gives 0, which is raised to 1.
        const i32 zoom = std::max(1, std::min(client.Width() / width, client.Height() / height));
        i32 x = 0, y = 0;
        if (w == fullWindow) {
            x = (client.Width() - width * zoom) / 2;
            y = (client.Height() - height * zoom) / 2;
        }
        // WM_PAINT passes its own context, which EndPaint releases; a context fetched here is
        // released below.
        const DcHandle dc = given != kNoDc ? given : GetDC(w);
        if (dc == kNoDc) return;
        BitmapInfo info;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biBitCount = 8;
        info.bmiHeader.biClrUsed = 256;
        const PaletteHandle old = SelectPalette(dc, palette, false);
        RealizePalette(dc);
        // With DIB_PAL_COLORS the colour table is read as 16-bit indexes into the palette selected
        // in the context. Filling it with 0 to 255 makes each pixel value name the entry of that
        // number, which is why the palette is selected and realized first.
        auto* indexes = reinterpret_cast<u16*>(info.bmiColors);
        for (u16 i = 0; i < 256; ++i)
            indexes[i] = i;
        StretchDIBits(dc, x, y, width * zoom, height * zoom, 0, 0, width, height, pixels.data(), &info,
                      DIB_PAL_COLORS, SRCCOPY);
        if (old != kNoPalette) SelectPalette(dc, old, false);
        if (given == kNoDc) ReleaseDC(w, dc);
    }

    void Redraw() {
        Draw(fullWindow != kNoWindow ? fullWindow : window, kNoDc);
    }

    u32 ToUnits(u32 frames) const {
        if (timeFormat == MCI_FORMAT_FRAMES) return frames;
        // Rounding to the nearest in both directions brings a frame back to itself: at 15 frames a
        // second frame 1 is 67 ms, and 67 * 15 / 1000 = 1.005 is frame 1 again.
        return static_cast<u32>(std::llround(frames * 1000.0 / fps));
    }
    u32 FromUnits(u32 units) const {
        if (timeFormat == MCI_FORMAT_FRAMES) return units;
        return static_cast<u32>(std::llround(units * fps / 1000.0));
    }

    void Notify(u32 code) {
        if (!notifyPending) return;
        // Cleared before the post, so that one play sends at most one notification.
        notifyPending = false;
        if (notifyWindow != kNoWindow) PostMessage(notifyWindow, MM_MCINOTIFY, code, static_cast<LParam>(id));
    }

    void CloseFullWindow() {
        if (fullWindow == kNoWindow) return;
        const WindowHandle full = fullWindow;
        // The field is cleared first, because DestroyWindow can send messages to PlaybackProc,
        // which must no longer take this window for the full-screen one.
        fullWindow = kNoWindow;
        DestroyWindow(full);
    }

    void EndPlay(u32 code) {
        KillTimer(window, kFrameTimer);
        // The device is fully stopped before Notify posts, so the receiver of the message finds it
        // ready for the next command.
        mode = MCI_MODE_STOP;
        DropScratch();
        CloseFullWindow();
        Notify(code);
    }

    // Moves a play on by the time that passed.
    void Advance() {
        if (mode != MCI_MODE_PLAY) return;
        const double elapsed = static_cast<double>(GetTickCount() - playStart) / 1000.0;
        // The small addition keeps a product that should be whole, but came out a hair below, from
        // losing a frame. After 1000 ms at 15 frames a second a play from 30 stands at 45.
        const u64 frames = static_cast<u64>(std::floor(elapsed * fps + 1e-9));
        const u64 at = std::min<u64>(u64{playFrom} + frames, playTo);
        position = static_cast<u32>(at);
        Show(position);
        Redraw();
        // Checked after drawing, so the last frame is seen before the play ends.
        if (position >= playTo) EndPlay(MCI_NOTIFY_SUCCESSFUL);
    }

    u32 Play(u32 flags, const MciPlayParms* p) {
        // Without MCI_FROM the play goes on from the current position, which is how a paused one
        // resumes; at the end of the video it starts over.
        const u32 from = (flags & MCI_FROM) ? FromUnits(p->dwFrom) : (position >= length ? 0 : position);
        const u32 to = (flags & MCI_TO) ? FromUnits(p->dwTo) : length;
        // Checked before anything changes, so a play refused here leaves the running one as it
        // was.
        if (from > length || to > length || to < from) return MCIERR_OUTOFRANGE;
        if (mode == MCI_MODE_PLAY || mode == MCI_MODE_PAUSE) KillTimer(window, kFrameTimer);
        // The earlier play's window must be told before its handle is overwritten below.
        Notify(MCI_NOTIFY_SUPERSEDED);
        if (flags & MCI_NOTIFY) {
            notifyPending = true;
            notifyWindow = p->dwCallback;
        }
        if (flags & MCI_MCIAVI_PLAY_FULLSCREEN) {
            if (fullWindow == kNoWindow) {
                fullWindow = CreateWindowEx(0, kPlaybackClass, "", WS_POPUP | WS_VISIBLE, 0, 0,
                                            GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                            kNoWindow, nullptr);
                if (fullWindow == kNoWindow) {
                    notifyPending = false;
                    return MCIERR_CREATEWINDOW;
                }
                SetWindowLong(fullWindow, GWL_USERDATA, static_cast<LParam>(id));
                // With the focus, key presses reach the full-screen window and can end the play.
                SetFocus(fullWindow);
            }
        } else {
            // A play in the window takes over from a full-screen one.
            CloseFullWindow();
            ShowWindow(window, SW_SHOW);
        }
        playFrom = from;
        playTo = to;
        position = from;
        playStart = GetTickCount();
        mode = MCI_MODE_PLAY;
        Show(position);
        Redraw();
        // A play of no length, from equal to to, shows its frame and ends successfully without a
        // timer.
        if (position >= playTo) {
            EndPlay(MCI_NOTIFY_SUCCESSFUL);
            return 0;
        }
        // Rounded down, so ticks come no further apart than frames: 66 ms at 15 frames a second.
        const u32 period = std::max<u32>(1, static_cast<u32>(1000.0 / fps));
        if (SetTimer(window, kFrameTimer, period) == 0) {
            EndPlay(MCI_NOTIFY_FAILURE);
            return MCIERR_CREATEWINDOW;
        }
        return 0;
    }

    u32 Stop(u32 code) {
        // Brings the position up to the moment of the stop. If the play turns out to have reached
        // its end, it finishes as successful here and `code` is no longer sent.
        Advance();
        if (mode == MCI_MODE_PLAY || mode == MCI_MODE_PAUSE || notifyPending) EndPlay(code);
        return 0;
    }

    u32 SeekTo(u32 frameNumber) {
        // `length` itself is allowed, as the position at the end.
        if (frameNumber > length) return MCIERR_OUTOFRANGE;
        Stop(MCI_NOTIFY_ABORTED);
        position = frameNumber;
        Show(position);
        Redraw();
        return 0;
    }

    u32 Status(MciStatusParms* p) {
        // Makes the position and mode right for the moment of asking, even between two timer
        // ticks.
        Advance();
        switch (p->dwItem) {
        case MCI_STATUS_LENGTH: p->dwReturn = ToUnits(length); return 0;
        case MCI_STATUS_POSITION: p->dwReturn = ToUnits(position); return 0;
        case MCI_STATUS_MODE: p->dwReturn = mode; return 0;
        case MCI_DGV_STATUS_HWND: p->dwReturn = static_cast<std::uintptr_t>(window); return 0;
        default: return MCIERR_UNSUPPORTED_FUNCTION;
        }
    }
};

LResult PlaybackProc(WindowHandle w, u32 message, WParam wParam, LParam lParam) {
    Device* d = FindDevice(static_cast<MciDeviceId>(GetWindowLong(w, GWL_USERDATA)));
    switch (message) {
    case WM_TIMER:
        if (d != nullptr && wParam == kFrameTimer && w == d->window) d->Advance();
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased, so that it does not flash up before each picture.
        return 1;
    case WM_PAINT: {
        PaintStruct ps;
        if (!BeginPaint(w, &ps)) return 0;
        if (d != nullptr) d->Draw(w, static_cast<DcHandle>(ps.dc));
        EndPaint(w, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_KEYDOWN:
        // The user ends a full-screen play.
        if (d != nullptr && w == d->fullWindow) {
            // Stop can destroy the very window this message is for, so the procedure returns
            // without passing it on to DefWindowProc.
            d->Stop(MCI_NOTIFY_ABORTED);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProc(w, message, wParam, lParam);
}

bool IsAviVideo(const char* type) {
    if (type == nullptr) return false;
    const char* want = "avivideo";
    for (; *type != 0 && *want != 0; ++type, ++want)
        if (std::tolower(static_cast<unsigned char>(*type)) != *want) return false;
    // Both strings must end together, so neither "avi" nor "avivideo2" matches.
    return *type == 0 && *want == 0;
}

u32 OpenDevice(u32 flags, MciOpenParms* p) {
    if (!(flags & MCI_OPEN_TYPE) || !IsAviVideo(p->lpstrDeviceType)) return MCIERR_INVALID_DEVICE_NAME;
    if (!(flags & MCI_OPEN_ELEMENT) || p->lpstrElementName == nullptr || *p->lpstrElementName == 0)
        return MCIERR_FILENAME_REQUIRED;
    // A title opens a device for each video it names: past the bound the open fails as if memory ran out.
    // It also leaves ids free, so that the search for one ends.
    static_assert(kMciMaxDevices < 0xFFFF);
    if (Devices().size() >= static_cast<std::size_t>(kMciMaxDevices)) return MCIERR_OUT_OF_MEMORY;
    static MciDeviceId lastId = 0;
    // The search starts after the last id given out and wraps from 0xFFFF to 1, so the id of a
    // device just closed is not soon used again.
    MciDeviceId id = lastId;
    do {
        id = id >= 0xFFFF ? 1 : id + 1;
    } while (FindDevice(id) != nullptr);
    // Until it is moved into the table the device belongs to this pointer, so each error return
    // below frees it entirely.
    auto device = std::make_unique<Device>();
    device->id = id;
    u32 error = device->Open(p->lpstrElementName);
    if (error == 0)
        error = device->MakeWindow((flags & MCI_DGV_OPEN_WS) ? p->dwStyle : WS_POPUP,
                                   (flags & MCI_DGV_OPEN_PARENT) ? p->hWndParent : kNoWindow);
    if (error != 0) return error;
    lastId = id;
    p->wDeviceID = id;
    Devices()[id] = std::move(device);
    return 0;
}

} // namespace

u32 MciSendCommand(MciDeviceId id, u32 command, u32 flags, void* params) {
    if (command == MCI_OPEN) {
        if (params == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
        return OpenDevice(flags, static_cast<MciOpenParms*>(params));
    }
    Device* d = FindDevice(id);
    if (d == nullptr) return MCIERR_INVALID_DEVICE_ID;
    const bool needsParams = command != MCI_STOP && command != MCI_CLOSE && command != MCI_PAUSE &&
                             command != MCI_PLAY;
    if (needsParams && params == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    // The window to notify is named in the parameter block, so the flag cannot work without one.
    if ((flags & MCI_NOTIFY) && params == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    u32 result = 0;
    switch (command) {
    case MCI_CLOSE:
        d->notifyPending = false;
        // Destroys the device, so `d` must not be used afterwards and the command returns at once.
        Devices().erase(id);
        return 0;
    case MCI_PLAY: {
        MciPlayParms none;
        const auto* p = params != nullptr ? static_cast<const MciPlayParms*>(params) : &none;
        // Play deals with MCI_NOTIFY itself and posts when the play ends; the post below the
        // switch would come at once.
        return d->Play(flags, p);
    }
    case MCI_STOP:
        return d->Stop(MCI_NOTIFY_ABORTED);
    case MCI_PAUSE:
        // The position must be current, since a resumed play starts from it. This call can also
        // end the play, so the mode is tested after it.
        d->Advance();
        if (d->mode == MCI_MODE_PLAY) {
            KillTimer(d->window, kFrameTimer);
            d->mode = MCI_MODE_PAUSE;
        }
        return 0;
    case MCI_SEEK: {
        if (!(flags & MCI_TO)) return MCIERR_MISSING_PARAMETER;
        // The value is read in the time format set by MCI_SET, milliseconds by default.
        return d->SeekTo(d->FromUnits(static_cast<MciSeekParms*>(params)->dwTo));
    }
    case MCI_SET: {
        if (!(flags & MCI_SET_TIME_FORMAT)) return MCIERR_UNSUPPORTED_FUNCTION;
        const u32 format = static_cast<MciSetParms*>(params)->dwTimeFormat;
        if (format != MCI_FORMAT_FRAMES && format != MCI_FORMAT_MILLISECONDS) return MCIERR_BAD_TIME_FORMAT;
        d->timeFormat = format;
        break;
    }
    case MCI_STATUS:
        if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
        result = d->Status(static_cast<MciStatusParms*>(params));
        break;
    case MCI_WINDOW:
        if (!(flags & MCI_DGV_WINDOW_STATE)) return MCIERR_UNSUPPORTED_FUNCTION;
        ShowWindow(d->window, static_cast<int>(static_cast<MciWindowParms*>(params)->nCmdShow));
        break;
    case MCI_WHERE:
        if (!(flags & MCI_DGV_WHERE_SOURCE)) return MCIERR_UNSUPPORTED_FUNCTION;
        // This is the video's own size, whatever size its window has.
        static_cast<MciWhereParms*>(params)->rc = Rect{0, 0, d->width, d->height};
        break;
    case MCI_SETVIDEO: {
        const auto* p = static_cast<MciSetVideoParms*>(params);
        if ((flags & (MCI_DGV_SETVIDEO_ITEM | MCI_DGV_SETVIDEO_VALUE)) !=
                (MCI_DGV_SETVIDEO_ITEM | MCI_DGV_SETVIDEO_VALUE) ||
            p->dwItem != MCI_DGV_SETVIDEO_PALHANDLE)
            return MCIERR_UNSUPPORTED_FUNCTION;
        d->UsePalette(static_cast<PaletteHandle>(p->dwValue));
        d->Redraw();
        break;
    }
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
    // Reached by the commands that leave the switch with break, whose work is already done.
    if (result == 0 && (flags & MCI_NOTIFY)) {
        const WindowHandle callback = static_cast<MciGenericParms*>(params)->dwCallback;
        if (callback != kNoWindow) PostMessage(callback, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, static_cast<LParam>(id));
    }
    return result;
}

bool MciGetErrorString(u32 error, char* buffer, u32 size) {
    static const struct {
        u32 code;
        const char* text;
    } texts[] = {
        {MCIERR_INVALID_DEVICE_ID, "Invalid device ID. Use the ID given to the device when the device was opened."},
        {MCIERR_UNRECOGNIZED_COMMAND, "The driver cannot recognize the specified command."},
        {MCIERR_INVALID_DEVICE_NAME, "The specified device is not open or is not recognized by MCI."},
        {MCIERR_OUT_OF_MEMORY, "There is not enough memory available for this task."},
        {MCIERR_CANNOT_LOAD_DRIVER, "The video device cannot be loaded: the FFmpeg libraries it plays with "
                                    "(libavcodec, libavformat, libswscale, libavutil) are missing or of "
                                    "another version."},
        {MCIERR_MISSING_PARAMETER, "The specified command requires a parameter."},
        {MCIERR_UNSUPPORTED_FUNCTION, "The MCI device you are using does not support the specified command."},
        {MCIERR_FILE_NOT_FOUND, "Cannot find the specified file. Make sure the path and filename are correct."},
        {MCIERR_OUTOFRANGE, "The specified parameter is out of range for the specified command."},
        {MCIERR_FLAGS_NOT_COMPATIBLE, "The specified parameters cannot be used together."},
        {MCIERR_BAD_TIME_FORMAT, "The specified value for the time format is invalid."},
        {MCIERR_INVALID_FILE, "The specified file cannot be played on the specified MCI device. The file may be "
                              "corrupt, or not in the correct format."},
        {MCIERR_NULL_PARAMETER_BLOCK, "A null parameter block was passed to MCI."},
        {MCIERR_FILENAME_REQUIRED, "The specified command requires a filename."},
        {MCIERR_NO_WINDOW, "There is no display window."},
        {MCIERR_CREATEWINDOW, "Could not create or use window."},
        {MCIERR_FILE_READ, "A read from the file failed. Make sure the file is present on your system."},
        {MCIERR_UNSUPPORTED_COMPRESSION, "The video in this file uses a compression format that cannot be played."},
    };
    const char* text = nullptr;
    for (const auto& t : texts)
        if (t.code == error) text = t.text;
    // An unknown number still fills the buffer with a general text, though the answer is false.
    // Longer texts are cut to size - 1 characters, leaving room for the closing zero.
    if (buffer != nullptr && size > 0) {
        const char* shown = text != nullptr ? text : "Unknown error.";
        const std::size_t n = std::min<std::size_t>(std::strlen(shown), size - 1);
        std::memcpy(buffer, shown, n);
        buffer[n] = 0;
    }
    return text != nullptr;
}

int MciOpenDeviceCount() {
    return static_cast<int>(Devices().size());
}

} // namespace plat
