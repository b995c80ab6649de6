#include "graphics/png_reader.h"

#include "foundation/big_endian.h"
#include "foundation/error_report.h"
#include "graphics/dib.h"
#include "graphics/display_host.h"
#include "graphics/wing_dc_pool.h"
#include "platform/memory/global_memory.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <new>
#include <png.h>

namespace {

constexpr const char* kSource = "Graphics\\PNG";
constexpr u32 kBufferSize = 2048;

// Where the library's bytes come from: a block of memory, or a stream through a buffer of 2048 bytes.
struct Input {
    QVCByteStream* stream = nullptr;
    const u8* data = nullptr;
    u32 size = 0;
    u32 position = 0;
    u8 buffer[kBufferSize];
    u32 unread = 0;
    u32 next = 0;
    u32 code = kPngOk; // why the library was stopped
};

// Fills count bytes; answers the code.
u32 Fill(Input& in, u8* out, u32 count) {
    if (in.data) {
        if (count > in.size - in.position) return kPngShortRead;
        std::memcpy(out, in.data + in.position, count);
        in.position += count;
        return kPngOk;
    }
    if (out == nullptr || in.stream == nullptr) return kPngShortRead;
    if (in.unread >= count) {
        std::memcpy(out, in.buffer + in.next, count);
        in.next += count;
        in.unread -= count;
        return kPngOk;
    }
    std::memcpy(out, in.buffer + in.next, in.unread);
    out += in.unread;
    const u32 rest = count - in.unread;
    in.unread = in.next = 0;
    u32 got = 0;
    if (rest < kBufferSize) {
        if (in.stream->Read(in.buffer, 1, kBufferSize, &got) != 0 || got < rest) return kPngShortRead;
        std::memcpy(out, in.buffer, rest);
        in.next = rest;
        in.unread = got - rest;
        return kPngOk;
    }
    if (in.stream->Read(out, 1, rest, &got) != 0 || got < rest) return kPngShortRead;
    return kPngOk;
}

void ReadCallback(png_structp png, png_bytep out, png_size_t count) {
    auto* in = static_cast<Input*>(png_get_io_ptr(png));
    const u32 code = count > 0xFFFFFFFFu ? kPngShortRead : Fill(*in, out, static_cast<u32>(count));
    if (code != kPngOk) {
        in->code = code;
        png_error(png, "short read");
    }
}

void ErrorCallback(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void WarningCallback(png_structp, png_const_charp) {}

// The library never needs more than this at once for a picture the reader can take; a larger request
// comes from a chunk length that lies.
constexpr png_alloc_size_t kLargestAllocation = png_alloc_size_t{64} << 20;

// The library's memory: fixed global blocks.
png_voidp Allocate(png_structp png, png_alloc_size_t size) {
    if (size == 0 || size > kLargestAllocation) {
        if (auto* in = static_cast<Input*>(png_get_mem_ptr(png))) in->code = kPngNoMemory;
        return nullptr;
    }
    const plat::MemoryHandle block = plat::GlobalAlloc(plat::GMEM_FIXED, static_cast<u32>(size));
    void* p = plat::GlobalLock(block);
    if (p == nullptr) plat::GlobalFree(block);
    return p;
}

void Free(png_structp, png_voidp p) {
    if (p == nullptr) return;
    const plat::MemoryHandle block = plat::GlobalHandle(p);
    plat::GlobalUnlock(block);
    plat::GlobalFree(block);
}

// The library's structures for one call.
class Reader {
public:
    explicit Reader(Input& in) {
        m_Png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, ErrorCallback, WarningCallback,
                                         nullptr, Allocate, Free);
        if (m_Png) m_Info = png_create_info_struct(m_Png);
        if (m_Info == nullptr) return;
        png_set_read_fn(m_Png, &in, ReadCallback);
        png_set_user_limits(m_Png, 32767, 32767);
        png_set_chunk_malloc_max(m_Png, kLargestAllocation);
        // Every chunk's CRC is checked already, the image data's included; the deflate stream's own
        // Adler-32 of the rows only repeats that check at a cost of a tenth of the decode.
        png_set_option(m_Png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() { png_destroy_read_struct(m_Png ? &m_Png : nullptr, m_Info ? &m_Info : nullptr, nullptr); }
    bool Ok() const { return m_Info != nullptr; }
    png_structp Png() const { return m_Png; }
    png_infop Info() const { return m_Info; }

private:
    png_structp m_Png = nullptr;
    png_infop m_Info = nullptr;
};

// The index table of a palette, its colours chosen as pictures meet them: a picture of few colours needs few
// of the 32,768. Once many have been chosen one by one, the rest are chosen all at once.
struct QuantizeTable {
    static constexpr u32 kChosenOneByOne = 1024;

    plat::PaletteEntry colours[256] = {};
    u32 count = 0;
    bool valid = false;
    bool whole = false;
    u32 chosen = 0;
    u8 known[32768 / 8] = {};
    u8 lookup[32768] = {};

    void Reset(const plat::PaletteEntry* palette, u32 n) {
        count = n;
        std::memcpy(colours, palette, n * sizeof *palette);
        std::memset(known, 0, sizeof known);
        valid = true;
        whole = false;
        chosen = 0;
    }

    u8 Index(u32 colour) {
        if (whole || (known[colour >> 3] >> (colour & 7) & 1) != 0) return lookup[colour];
        if (++chosen > kChosenOneByOne) {
            BuildQuantizeTable(colours, count, lookup);
            whole = true;
            return lookup[colour];
        }
        known[colour >> 3] = static_cast<u8>(known[colour >> 3] | 1u << (colour & 7));
        return lookup[colour] = QuantizeIndex(colours, count, colour);
    }
};

// Index tables of the last palettes mapped to, kept while the palettes stay the same.
struct QuantizeCache {
    QuantizeTable tables[2];
    u32 next = 0;

    QuantizeTable* Find(const plat::PaletteEntry* colours, u32 count) {
        for (QuantizeTable& t : tables) {
            if (!t.valid || t.count != count) continue;
            bool same = true;
            for (u32 i = 0; i < count && same; ++i)
                same = t.colours[i].red == colours[i].red && t.colours[i].green == colours[i].green &&
                       t.colours[i].blue == colours[i].blue;
            if (same) return &t;
        }
        QuantizeTable& t = tables[next];
        next = (next + 1) % 2;
        t.Reset(colours, count);
        return &t;
    }
};

QuantizeCache* Cache() {
    static auto* cache = new (std::nothrow) QuantizeCache;
    return cache;
}

// What one decode holds; everything is released by Finish whatever happened.
struct Decode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    u32 width = 0, height = 0;
    u32 stride = 0;
    int colourType = 0;
    int depth = 0; // the file's bit depth, before the library's transforms
    int interlace = 0;
    bool trueColour = false;
    plat::PaletteEntry target[256] = {}; // the colours true-colour pixels are mapped to
    u32 targetCount = 0;
    QVCDibHandle dib;
    u8** rows = nullptr;
    u8* rgb = nullptr; // rows of three bytes a pixel
    u8* inflated = nullptr; // the image data of a picture held whole, inflated at once
    u8* joined = nullptr;   // its IDAT chunks' data, when there are several
};

// Asks the library for rows of one byte a pixel, or three for true colour; false for a picture that gives
// neither.
bool SetTransforms(Decode& d) {
    png_structp png = d.png;
    png_infop info = d.info;
    const int depth = d.depth = png_get_bit_depth(png, info);
    d.colourType = png_get_color_type(png, info);
    d.interlace = png_get_interlace_type(png, info);
    if (depth == 16) png_set_strip_16(png);
    if (d.colourType & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
    if (d.colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (d.colourType == PNG_COLOR_TYPE_PALETTE && depth < 8) png_set_packing(png);
    if (d.interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    d.trueColour = (d.colourType & PNG_COLOR_MASK_COLOR) && d.colourType != PNG_COLOR_TYPE_PALETTE;
    png_read_update_info(png, info);
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    if (png_get_bit_depth(png, info) != 8) return false;
    if (d.trueColour)
        return png_get_channels(png, info) == 3 && rowBytes == static_cast<png_size_t>(d.width) * 3;
    return png_get_channels(png, info) == 1 && rowBytes <= d.stride;
}

// The rows of three bytes a pixel are read four bytes at a time, so that their buffer has a byte to spare.
constexpr std::size_t kRowSlack = 1;

// The three bytes of a pixel, read as four: the fourth is the next pixel's, or the row buffer's spare byte.
u32 PixelAt(const u8* rgb) {
    u32 pixel;
    std::memcpy(&pixel, rgb, sizeof pixel);
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
        return pixel & 0xFFFFFFu;
    else
        return pixel >> 8;
}

// Pictures are mostly runs of one colour: a run asks the table once, and goes on four pixels at a time.
void MapRow(const u8* rgb, u8* out, u32 width, QuantizeTable& table) {
    u32 x = 0;
    while (x < width) {
        const u8* first = rgb + 3 * x;
        const u32 colour = PixelAt(first);
        const u8 index = table.Index(((first[0] >> 3) << 10) | ((first[1] >> 3) << 5) | (first[2] >> 3));
        out[x++] = index;
        if (x == width || PixelAt(rgb + 3 * x) != colour) continue;
        // Four pixels of the colour are twelve bytes of its three repeated, read as eight and four.
        u64 head;
        u32 tail;
        if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
            head = colour | u64{colour} << 24 | u64{colour} << 48;
            tail = colour >> 16 | colour << 8;
        } else {
            u8 four[12];
            for (int i = 0; i < 12; ++i)
                four[i] = first[i % 3];
            std::memcpy(&head, four, sizeof head);
            std::memcpy(&tail, four + 8, sizeof tail);
        }
        const u32 indexes = index * 0x01010101u;
        for (; x + 4 <= width; x += 4) {
            u64 h;
            u32 t;
            std::memcpy(&h, rgb + 3 * x, sizeof h);
            std::memcpy(&t, rgb + 3 * x + 8, sizeof t);
            if (h != head || t != tail) break;
            std::memcpy(out + x, &indexes, sizeof indexes);
        }
        for (; x < width && PixelAt(rgb + 3 * x) == colour; ++x)
            out[x] = index;
    }
}


// The decompressor of this thread, made once.
libdeflate_decompressor* Decompressor() {
    struct Held {
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        ~Held() {
            if (d) libdeflate_free_decompressor(d);
        }
    };
    thread_local Held held;
    return held.d;
}

// Undoes a row's filter in place against the row above (null above the first); false for an unknown filter.
bool Unfilter(u8 filter, u8* row, const u8* above, u32 n, u32 bpp) {
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (u32 i = bpp; i < n; ++i)
            row[i] = static_cast<u8>(row[i] + row[i - bpp]);
        return true;
    case 2:
        if (above)
            for (u32 i = 0; i < n; ++i)
                row[i] = static_cast<u8>(row[i] + above[i]);
        return true;
    case 3:
        for (u32 i = 0; i < n; ++i) {
            const u32 left = i >= bpp ? row[i - bpp] : 0, up = above ? above[i] : 0;
            row[i] = static_cast<u8>(row[i] + ((left + up) >> 1));
        }
        return true;
    case 4:
        for (u32 i = 0; i < n; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0, b = above ? above[i] : 0,
                      c = above && i >= bpp ? above[i - bpp] : 0;
            const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            row[i] = static_cast<u8>(row[i] + predicted);
        }
        return true;
    default:
        return false;
    }
}

bool IsChunkName(const u8* type) {
    for (int i = 0; i < 4; ++i)
        if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z'))) return false;
    return true;
}

// The rows of a picture held whole in memory, of rowBytes bytes each and bpp bytes a pixel: its image data
// inflated at once and unfiltered here into d.inflated, each row after its filter byte. Taken only for a
// file that the library would read to the end without an error: one run of IDAT chunks with good CRCs,
// then ancillary chunks only (the library passes over those whatever they hold), then IEND. False leaves the
// rows to the library, which has read nothing of them yet.
bool InflateWhole(Decode& d, const u8* file, u32 size, u32 rowBytes, u32 bpp) {
    const u64 whole = (u64{rowBytes} + 1) * d.height;
    if (file == nullptr || whole == 0 || whole + kRowSlack > kLargestAllocation) return false;
    const u8* data = nullptr;
    u64 compressed = 0;
    bool inData = false, afterData = false, ended = false;
    for (u64 at = 8; at + 12 <= size && !ended;) {
        const u32 length = BigEndian32(file + at);
        const u8* type = file + at + 4;
        if (length > kLargestAllocation || at + 12 + length > size) return false;
        const bool idat = std::memcmp(type, "IDAT", 4) == 0;
        if (idat) {
            if (afterData || libdeflate_crc32(0, type, length + 4) != BigEndian32(type + 4 + length))
                return false;
            if (!inData) data = type + 4;
            inData = true;
            compressed += length;
        } else if (inData) {
            afterData = true;
            if (!IsChunkName(type)) return false;
            if (std::memcmp(type, "IEND", 4) == 0) {
                if (length != 0 || libdeflate_crc32(0, type, 4) != BigEndian32(type + 4)) return false;
                ended = true;
            } else if ((type[0] & 0x20) == 0) {
                return false; // a critical chunk out of place
            }
        }
        at += 12 + length;
    }
    if (!ended || compressed < 2) return false;
    const u32 first = BigEndian32(data - 8);
    if (compressed > first) {
        d.joined = static_cast<u8*>(std::malloc(compressed));
        if (d.joined == nullptr) return false;
        u64 put = 0;
        for (u64 at = static_cast<u64>(data - file) - 8; put < compressed;) {
            const u32 length = BigEndian32(file + at);
            std::memcpy(d.joined + put, file + at + 8, length);
            put += length;
            at += 12 + length;
        }
        data = d.joined;
    }
    // The zlib header: deflate without a preset dictionary, with the window the inflater keeps (32 KB), or a
    // smaller one that the whole image fits in, so that no distance can reach past the window the library
    // would keep. Its Adler-32 is not checked, as the library is told not to.
    const u32 cmf = data[0], flg = data[1];
    if ((cmf & 15) != 8 || (cmf >> 4) > 7 || (cmf << 8 | flg) % 31 != 0 || (flg & 0x20) != 0) return false;
    if ((cmf >> 4) != 7 && whole > u64{1} << ((cmf >> 4) + 8)) return false;
    libdeflate_decompressor* inflater = Decompressor();
    if (inflater == nullptr) return false;
    d.inflated = static_cast<u8*>(std::malloc(whole + kRowSlack));
    if (d.inflated == nullptr) return false;
    d.inflated[whole] = 0;
    if (libdeflate_deflate_decompress(inflater, data + 2, compressed - 2, d.inflated, whole, nullptr) !=
        LIBDEFLATE_SUCCESS)
        return false;
    const u8* above = nullptr;
    for (u32 y = 0; y < d.height; ++y) {
        u8* row = d.inflated + y * (u64{rowBytes} + 1);
        if (!Unfilter(row[0], row + 1, above, rowBytes, bpp)) return false;
        above = row + 1;
    }
    return true;
}

// Deflate gives at most 1032 bytes for one of its own: a match of 258 bytes in two one-bit codes.
constexpr u64 kMostInflatedPerByte = 1032;

// Whether `available` bytes can hold the image data of the picture whose header was read: every pixel of
// the file's depth is in its rows, which the library and the inflater take only whole.
bool HoldsPicture(png_structp png, png_infop info, u64 available) {
    const u64 bits = u64{png_get_bit_depth(png, info)} * png_get_channels(png, info);
    const u64 pixels = u64{png_get_image_width(png, info)} * png_get_image_height(png, info);
    return pixels * bits / 8 <= available * kMostInflatedPerByte;
}

// The decode itself, where the library may jump back on an error: only plain data lives here. available
// is what is left of the file.
u32 Run(Decode& d, const u8* file, u32 size, u64 available) {
    if (setjmp(png_jmpbuf(d.png))) return kPngBadData;
    png_read_info(d.png, d.info);
    d.width = png_get_image_width(d.png, d.info);
    d.height = png_get_image_height(d.png, d.info);
    d.stride = (d.width + 3) & ~3u;
    // A picture its file cannot hold gets no bitmap.
    if (!HoldsPicture(d.png, d.info, available)) return kPngShortRead;
    if (!SetTransforms(d)) return kPngNoMemory;

    if (d.trueColour) {
        png_colorp plte = nullptr;
        int n = 0;
        if (png_get_PLTE(d.png, d.info, &plte, &n) && n > 0) {
            d.targetCount = n > 256 ? 256 : static_cast<u32>(n);
            for (u32 i = 0; i < d.targetCount; ++i)
                d.target[i] = {plte[i].red, plte[i].green, plte[i].blue, 0};
        } else {
            d.targetCount = GetShownPaletteEntries(GetCurrentPalette(), 0, 256, d.target);
        }
    }

    const plat::DcHandle dc = GetWinGDCPool().AllocDC();
    void* bits = nullptr;
    d.dib = CreateWinGBitmap(dc, GetCurrentPalette(), static_cast<i16>(d.width),
                             static_cast<i16>(-static_cast<i32>(d.height)), &bits, nullptr);
    GetWinGDCPool().FreeDC(dc);
    if (d.dib.m_Bitmap == plat::kNoBitmap || bits == nullptr) return kPngNoMemory;
    d.dib.m_Bits = bits;
    d.dib.m_TopDown = 1;
    auto* pixels = static_cast<u8*>(bits);

    // A picture of one or three bytes a pixel, not interlaced, held whole: its rows without the library.
    const bool plain = d.interlace == PNG_INTERLACE_NONE && d.depth == 8 &&
                       (d.colourType == PNG_COLOR_TYPE_RGB || d.colourType == PNG_COLOR_TYPE_GRAY ||
                        d.colourType == PNG_COLOR_TYPE_PALETTE);
    const u32 bpp = d.trueColour ? 3 : 1;
    if (plain && InflateWhole(d, file, size, d.width * bpp, bpp)) {
        QuantizeCache* cache = d.trueColour ? Cache() : nullptr;
        if (d.trueColour && (cache == nullptr || d.targetCount == 0)) return kPngNoMemory;
        QuantizeTable* lookup = d.trueColour ? cache->Find(d.target, d.targetCount) : nullptr;
        for (u32 y = 0; y < d.height; ++y) {
            const u8* row = d.inflated + y * (u64{d.width} * bpp + 1) + 1;
            u8* out = pixels + static_cast<std::size_t>(y) * d.stride;
            if (lookup)
                MapRow(row, out, d.width, *lookup);
            else
                std::memcpy(out, row, d.width);
        }
        return kPngOk;
    }

    if (!d.trueColour) {
        d.rows = static_cast<u8**>(std::malloc(sizeof(u8*) * d.height));
        if (d.rows == nullptr) return kPngNoMemory;
        for (u32 y = 0; y < d.height; ++y)
            d.rows[y] = pixels + static_cast<std::size_t>(y) * d.stride;
        png_read_image(d.png, d.rows);
    } else {
        QuantizeCache* cache = Cache();
        if (cache == nullptr || d.targetCount == 0) return kPngNoMemory;
        QuantizeTable& lookup = *cache->Find(d.target, d.targetCount);
        const std::size_t rowBytes = static_cast<std::size_t>(d.width) * 3;
        // Interlaced rows are filled over several passes, so they need the whole picture, however few
        // rows it has.
        const bool interlaced = d.interlace != PNG_INTERLACE_NONE;
        d.rgb = static_cast<u8*>(std::malloc(rowBytes * (interlaced ? d.height : 1) + kRowSlack));
        if (d.rgb == nullptr) return kPngNoMemory;
        if (!interlaced) {
            for (u32 y = 0; y < d.height; ++y) {
                png_read_row(d.png, d.rgb, nullptr);
                MapRow(d.rgb, pixels + static_cast<std::size_t>(y) * d.stride, d.width, lookup);
            }
        } else {
            d.rows = static_cast<u8**>(std::malloc(sizeof(u8*) * d.height));
            if (d.rows == nullptr) return kPngNoMemory;
            for (u32 y = 0; y < d.height; ++y)
                d.rows[y] = d.rgb + y * rowBytes;
            png_read_image(d.png, d.rows);
            for (u32 y = 0; y < d.height; ++y)
                MapRow(d.rows[y], pixels + static_cast<std::size_t>(y) * d.stride, d.width, lookup);
        }
    }
    png_read_end(d.png, nullptr);
    return kPngOk;
}

// Reads the header chunks only; false when the library stopped.
bool ReadInfo(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    return true;
}

// 16 one-byte lanes: half the blue steps of a column of the 5-5-5 colour cube.
using Lanes = u8 __attribute__((vector_size(16)));
using SignedLanes = signed char __attribute__((vector_size(16)));

Lanes Splat(u8 v) {
    return Lanes{} + v;
}

Lanes Min(Lanes a, Lanes b) {
    return a < b ? a : b;
}

Lanes Max(Lanes a, Lanes b) {
    return a > b ? a : b;
}

// Where a is below b, for values below 128.
Lanes Below(Lanes a, Lanes b) {
    return reinterpret_cast<Lanes>(reinterpret_cast<SignedLanes>(a) < reinterpret_cast<SignedLanes>(b));
}

// The choice of one half column: best distances and chosen entries, updated by an entry.
struct Half {
    Lanes best = Splat(127), chosen = {};
    void Try(Lanes db, Lanes most, Lanes total, Lanes index) {
        const Lanes d = Max(db, most) + total + db;
        const Lanes nearer = Below(d, best);
        best = Min(d, best);
        chosen = (index & nearer) | (chosen & ~nearer);
    }
};

} // namespace

u8 QuantizeIndex(const plat::PaletteEntry* palette, u32 count, u32 colour) {
    if (count > 256) count = 256;
    const int r = static_cast<int>(colour >> 10 & 31), g = static_cast<int>(colour >> 5 & 31),
              b = static_cast<int>(colour & 31);
    int best = 127;
    u8 chosen = 0;
    for (u32 i = 0; i < count; ++i) {
        const int dr = std::abs(r - (palette[i].red >> 3)), dg = std::abs(g - (palette[i].green >> 3)),
                  db = std::abs(b - (palette[i].blue >> 3));
        const int d = std::max({dr, dg, db}) + dr + dg + db;
        if (d < best) {
            best = d;
            chosen = static_cast<u8>(i);
        }
    }
    return chosen;
}

void BuildQuantizeTable(const plat::PaletteEntry* palette, u32 count, u8 table[32768]) {
    if (count > 256) count = 256;
    if (count == 0) {
        std::memset(table, 0, 32768);
        return;
    }
    // Each column of the cube (one red and one green step, every blue step) is settled in registers: the
    // entries are tried in order and one replaces the column's choice only where it is strictly nearer,
    // so the first of equally near entries wins. Distances stay below 128.
    Lanes low[256], high[256];
    u8 red[256], green[256];
    Lanes lowSteps = {}, highSteps = {};
    for (int i = 0; i < 16; ++i) {
        lowSteps[i] = static_cast<u8>(i);
        highSteps[i] = static_cast<u8>(i + 16);
    }
    for (u32 i = 0; i < count; ++i) {
        const Lanes b = Splat(static_cast<u8>(palette[i].blue >> 3));
        low[i] = Max(lowSteps, b) - Min(lowSteps, b);
        high[i] = Max(highSteps, b) - Min(highSteps, b);
        red[i] = static_cast<u8>(palette[i].red >> 3);
        green[i] = static_cast<u8>(palette[i].green >> 3);
    }
    Lanes splat[64];
    for (int v = 0; v < 64; ++v)
        splat[v] = Splat(static_cast<u8>(v));
    for (int ir = 0; ir < 32; ++ir) {
        u8 dr[256];
        for (u32 i = 0; i < count; ++i)
            dr[i] = static_cast<u8>(ir > red[i] ? ir - red[i] : red[i] - ir);
        for (int ig = 0; ig < 32; ++ig) {
            Half a, b;
            Lanes index = {};
            for (u32 i = 0; i < count; ++i) {
                const int dg = ig > green[i] ? ig - green[i] : green[i] - ig;
                const Lanes most = splat[dr[i] > dg ? dr[i] : dg], total = splat[dr[i] + dg];
                a.Try(low[i], most, total, index);
                b.Try(high[i], most, total, index);
                index += 1;
            }
            u8* out = table + ((ir << 10) | (ig << 5));
            std::memcpy(out, &a.chosen, 16);
            std::memcpy(out + 16, &b.chosen, 16);
        }
    }
}

namespace {

// The bytes of the input from where the decode begins.
u64 Available(const Input& in) {
    if (in.data) return in.size;
    u32 size = 0, position = 0;
    if (in.stream == nullptr || in.stream->GetSize(&size) != 0 || in.stream->Tell(&position) != 0) return 0;
    return size > position ? size - position : 0;
}

} // namespace

u32 LoadPngImage(QVCByteStream* stream, QVCDibHandle* out, const void* data, u32 size) {
    if (out) out->Clear();
    auto* in = new (std::nothrow) Input;
    if (in == nullptr || out == nullptr) {
        delete in;
        return kPngNoMemory;
    }
    in->stream = stream;
    in->data = static_cast<const u8*>(data);
    in->size = data ? size : 0;
    u32 code = kPngNoMemory;
    {
        Reader reader(*in);
        if (reader.Ok()) {
            auto* d = new (std::nothrow) Decode;
            if (d != nullptr) {
                d->png = reader.Png();
                d->info = reader.Info();
                code = Run(*d, in->data, in->size, Available(*in));
                if (code == kPngBadData && in->code != kPngOk) code = in->code;
                std::free(d->rows);
                std::free(d->rgb);
                std::free(d->inflated);
                std::free(d->joined);
                if (code == kPngOk)
                    *out = d->dib;
                else if (d->dib.m_Bitmap != plat::kNoBitmap)
                    plat::DeleteObject(d->dib.m_Bitmap);
                delete d;
            }
        }
    }
    delete in;
    return code;
}

plat::PaletteHandle CreatePngPalette(QVCByteStream* stream) {
    plat::PaletteHandle palette = plat::kNoPalette;
    u32 position = 0;
    auto* in = new (std::nothrow) Input;
    if (in != nullptr && stream != nullptr && stream->Seek(0, 0, &position) == 0) {
        in->stream = stream;
        Reader reader(*in);
        if (reader.Ok() && ReadInfo(reader.Png(), reader.Info())) {
            plat::PaletteEntry entries[256] = {};
            u16 count = 256;
            png_colorp plte = nullptr;
            int n = 0;
            if (png_get_PLTE(reader.Png(), reader.Info(), &plte, &n) && n > 0) {
                count = static_cast<u16>(n > 256 ? 256 : n);
                for (u16 i = 0; i < count; ++i)
                    entries[i] = {plte[i].red, plte[i].green, plte[i].blue, 0};
                MakeLogicalPalette(entries, count, -1);
            } else {
                GetShownPaletteEntries(GetCurrentPalette(), 0, 256, entries);
                for (plat::PaletteEntry& e : entries)
                    e.flags = 0;
            }
            palette = plat::CreatePalette(entries, count);
        }
    }
    delete in;
    if (palette == plat::kNoPalette)
        ReportError(LoadMessageText(1002), 0x170, kSource, __LINE__, __DATE__, __TIME__);
    return palette;
}
