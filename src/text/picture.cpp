/*
 * Keeps one shared record per load name in a linked list and counts the references to it; the last
 * one released unlinks the record and deletes its bitmap. Finding a picture loads nothing: sizes
 * and bitmaps are fetched when first asked for and then stay in the record. Drawing and RTF output
 * both load through LoadPictureBitmap, so whichever comes first pays for the load. The list and
 * the counts are plain globals without locking.
 */
#include "text/picture.h"

#include "engine/base_object.h"
#include "graphics/dib.h"
#include "graphics/display_host.h"
#include "graphics/font.h"
#include "graphics/slate.h"
#include "graphics/wing_dc_pool.h"
#include "media/decoder.h"
#include "media/media_source.h"
#include "text/char_string.h"
#include "text/formats.h"

#include <cstdio>

namespace {

QVCPicture* g_Pictures = nullptr;
QVCPictureNameHook g_NameHook = nullptr;

// Reached from Release once the count is zero. A record without m_Prev is the list's head, so
// g_Pictures has to move on to its successor.
void FreePicture(QVCPicture* p) {
    if (p->m_Prev)
        p->m_Prev->m_Next = p->m_Next;
    else
        g_Pictures = p->m_Next;
    if (p->m_Next) p->m_Next->m_Prev = p->m_Prev;
    if (p->m_Bitmap.m_Bitmap != plat::kNoBitmap) plat::DeleteObject(p->m_Bitmap.m_Bitmap);
    delete p;
}

void TakeBitmapSize(QVCPicture* p) {
    if (p->m_Bitmap.m_Bitmap == plat::kNoBitmap) return;
    // A negative dimension means the size is not known yet. A size found earlier stays, so
    // measuring first and loading later does not change it.
    if (p->m_Width < 0 || p->m_Height < 0) {
        p->m_Width = GetBitmapWidth(p->m_Bitmap.m_Bitmap);
        p->m_Height = GetBitmapHeight(p->m_Bitmap.m_Bitmap);
    }
}

// "~" names a bitmap of the program's resource pack, "@" a picture of the picture source.
void LoadSpecialPicture(QVCPicture* p) {
    // Names without either prefix leave the record untouched, and callers take that as the sign to
    // try the name as an ordinary file.
    if (p->m_Bitmap.m_Bitmap != plat::kNoBitmap) return;
    const char* name = p->m_LoadName.GetBuffer();
    if (name[0] == '~')
        p->m_Bitmap = LoadBitmapFile(name + 1);
    else if (name[0] == '@')
        p->m_Bitmap = LoadDIBByName(QVCString(name + 1), 1);
    else
        return;
    if (p->m_Bitmap.m_Bitmap != plat::kNoBitmap) {
        p->m_Width = GetBitmapWidth(p->m_Bitmap.m_Bitmap);
        p->m_Height = GetBitmapHeight(p->m_Bitmap.m_Bitmap);
    }
}

// Lower-case hexadecimal pairs of little-endian values.
class HexWriter {
public:
    explicit HexWriter(QVCCharString& out) : m_Out(out) {}
    void Bytes(const void* data, u64 n) {
        static const char digits[] = "0123456789abcdef";
        const u8* p = static_cast<const u8*>(data);
        for (u64 i = 0; i < n; ++i) {
            m_Out.AppendChar(digits[p[i] >> 4]);
            m_Out.AppendChar(digits[p[i] & 15]);
        }
    }
    // Low byte first: 0x0F43 comes out as "430f". Higher bits are dropped, so a negative value
    // cast to u32 keeps its 16-bit two's complement form.
    void U16(u32 v) {
        const u8 b[2] = {u8(v), u8(v >> 8)};
        Bytes(b, 2);
    }
    void U32(u32 v) {
        const u8 b[4] = {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)};
        Bytes(b, 4);
    }
    // The size counts 16-bit words and includes its own two and the function's one: two parameters
    // make 5. The caller passes it because a record's data may follow separately.
    void Record(u32 words, u32 function, std::initializer_list<u32> params) {
        U32(words);
        U16(function);
        for (u32 v : params)
            U16(v);
    }

private:
    QVCCharString& m_Out;
};

i32 PixelsToTwips(i32 pixels, u32 axisUnit, QVCDeviceMetrics* device) {
    return DimensionToPixels(DimensionFromValue(pixels, axisUnit, device), kUnitTw, device);
}

} // namespace

QVCPictureRef::QVCPictureRef(const QVCPictureRef& o) : m_Picture(o.m_Picture) {
    if (m_Picture) ++m_Picture->m_Count;
}

QVCPictureRef& QVCPictureRef::operator=(const QVCPictureRef& o) {
    // Counting the new picture before releasing the old keeps self-assignment alive: a count of 1
    // goes to 2 and back, never to 0.
    if (o.m_Picture) ++o.m_Picture->m_Count;
    Release();
    m_Picture = o.m_Picture;
    return *this;
}

QVCPictureRef& QVCPictureRef::operator=(QVCPictureRef&& o) noexcept {
    // The count moves over unchanged. Without this check a self-move would release the picture and
    // lose it.
    if (this != &o) {
        Release();
        m_Picture = o.m_Picture;
        o.m_Picture = nullptr;
    }
    return *this;
}

void QVCPictureRef::Release() {
    if (m_Picture && --m_Picture->m_Count == 0) FreePicture(m_Picture);
    m_Picture = nullptr;
}

QVCPictureNameHook SetPictureNameHook(QVCPictureNameHook hook) {
    const QVCPictureNameHook previous = g_NameHook;
    g_NameHook = hook;
    return previous;
}

// The hook may rewrite the name, and the result is the key. Two given names that map to one load
// name therefore share a record, which keeps the first one's m_Name. An empty key or a failed
// allocation gives an empty reference.
QVCPictureRef FindPicture(const char* name) {
    QVCString given(name ? name : "");
    QVCString load(given);
    if (g_NameHook) g_NameHook(load);
    if (load.IsEmpty()) return QVCPictureRef();
    for (QVCPicture* p = g_Pictures; p; p = p->m_Next)
        if (p->m_LoadName == load) {
            ++p->m_Count;
            return QVCPictureRef(p);
        }
    auto* p = new (std::nothrow) QVCPicture;
    if (p == nullptr) return QVCPictureRef();
    p->m_Name = given;
    p->m_LoadName = load;
    p->m_Next = g_Pictures;
    if (g_Pictures) g_Pictures->m_Prev = p;
    g_Pictures = p;
    return QVCPictureRef(p);
}

u32 CachedPictureCount() {
    u32 n = 0;
    for (QVCPicture* p = g_Pictures; p; p = p->m_Next)
        ++n;
    return n;
}

// Tries the cheapest way first: the stored size, then the special loaders, then the source's own
// information without keeping a bitmap. An empty reference succeeds with 0 by 0; an unknown size
// also gives zeros but returns 0, and is tried again next time.
u16 GetPictureSize(const QVCPictureRef& ref, i32* width, i32* height) {
    QVCPicture* p = ref.Get();
    i32 w = 0, h = 0;
    u16 ok = 1;
    if (p) {
        if (p->m_Width < 0 || p->m_Height < 0) LoadSpecialPicture(p);
        if (p->m_Width < 0 || p->m_Height < 0) {
            QVCPictureSource source;
            if (source.Open(p->m_LoadName.GetBuffer(), 0, 0, 4096) == 0 && source.IsReady()) {
                const i32 sw = static_cast<i32>(source.GetInfo(kInfoWidth, nullptr));
                const i32 sh = static_cast<i32>(source.GetInfo(kInfoHeight, nullptr));
                if (sw > 0 && sh > 0) {
                    p->m_Width = sw;
                    p->m_Height = sh;
                }
                source.Close(0);
            }
        }
        if (p->m_Width >= 0 && p->m_Height >= 0) {
            w = p->m_Width;
            h = p->m_Height;
        } else {
            ok = 0;
        }
    }
    if (width) *width = w;
    if (height) *height = h;
    return ok;
}

void LoadPictureBitmap(QVCPicture* p) {
    if (p == nullptr || p->m_Bitmap.m_Bitmap != plat::kNoBitmap) return;
    LoadSpecialPicture(p);
    if (p->m_Bitmap.m_Bitmap == plat::kNoBitmap) LoadImageFile(&p->m_Bitmap, p->m_LoadName, nullptr, 0);
    TakeBitmapSize(p);
}

void DrawPicture(const QVCPictureRef& ref, QVCSlate* slate, i32 x, i32 y, i32 width, i32 height) {
    QVCPicture* p = ref.Get();
    if (p == nullptr || slate == nullptr) return;
    LoadPictureBitmap(p);
    if (p->m_Bitmap.m_Bitmap == plat::kNoBitmap) return;
    // Zero takes the picture's own size on that axis alone, without keeping proportions: 0 by 50
    // for a 64 by 64 picture draws 64 by 50.
    if (width == 0) width = p->m_Width;
    if (height == 0) height = p->m_Height;
    if (width <= 0 || height <= 0) return;
    const QVCRect dest(x, y, x + width, y + height);
    slate->DrawBitmap(p->m_Bitmap, nullptr, &dest, 0);
}

void WritePictureRtf(const QVCPictureRef& ref, QVCCharString& out, QVCDeviceMetrics* device) {
    QVCPicture* p = ref.Get();
    if (p == nullptr) return;
    // The bitmap may never have been drawn.
    LoadPictureBitmap(p);
    if (p->m_Bitmap.m_Bitmap == plat::kNoBitmap) return;
    plat::BitmapInfoHeader header;
    const u8* bits = static_cast<const u8*>(
        GetDIBInfo(p->m_Bitmap.m_Bitmap, p->m_Bitmap.m_Bits, p->m_Bitmap.m_TopDown, &header));
    if (bits == nullptr || header.biWidth <= 0 || header.biHeight == 0) return;
    const bool topDown = header.biHeight < 0;
    const i32 rows = topDown ? -header.biHeight : header.biHeight;
    const u32 bitCount = header.biBitCount;
    u32 colours = header.biClrUsed;
    // Zero stands for a full palette at 8 bits or less, so 4 bits give 16 colours. The cap below
    // matches the size of the table.
    if (colours == 0 && bitCount <= 8) colours = 1u << bitCount;
    if (colours > 256) colours = 256;
    const u64 whole = u64{plat::DibStride(header.biWidth, bitCount)} * static_cast<u64>(rows);
    // The pixels held are all that is written, whatever the header claims.
    const u64 image = header.biSizeImage != 0 && header.biSizeImage < whole ? header.biSizeImage : whole;
    const u64 size = image + colours * 4 + 40;
    if (size > 0x7FFFFFFF) return;
    // Rounded up to whole words; the padding byte for an odd size is written after the pixels.
    const u32 words = static_cast<u32>((size + (size & 1)) / 2);

    const i32 w = p->m_Width >= 0 ? p->m_Width : header.biWidth;
    const i32 h = p->m_Height >= 0 ? p->m_Height : rows;
    char head[160];
    const i32 tw = PixelsToTwips(w, kUnitXp, device), th = PixelsToTwips(h, kUnitYp, device);
    std::snprintf(head, sizeof head, "{\\pict\\wmetafile8\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d ", tw, th, tw, th);
    out.Append(head);

    HexWriter hex(out);
    hex.U16(1);
    hex.U16(9);
    hex.U16(0x300);
    // The whole length in words: 9 for this header, 24 for the five small records, words + 14 for
    // the bitmap record and 3 for the last. A change to any record must be carried over here.
    hex.U32(words + 50);
    hex.U16(0);
    hex.U32(words + 14);
    hex.U16(0);
    hex.Record(5, 0x020B, {0, 0});
    hex.Record(5, 0x020C, {u32(h), u32(w)});
    hex.Record(5, 0x0209, {0, 0});
    hex.Record(5, 0x0201, {0xFFFF, 0x00FF});
    hex.Record(4, 0x0107, {3});
    // Three words of size and function plus eleven parameters make the 14. The header below claims
    // bottom-up rows, so top-down pixels are turned over by the destination: a height of 20 is
    // written as -20, starting at 20.
    hex.Record(words + 14, 0x0F43,
               {0x0020, 0x00CC, 0, u32(rows), u32(header.biWidth), 0, 0, topDown ? u32(-h) : u32(h), u32(w),
                topDown ? u32(h) : 0u, 0});
    plat::BitmapInfoHeader written = header;
    written.biHeight = rows;
    hex.Bytes(&written, sizeof written);
    if (colours) {
        // Without a device context the table stays zero but is still written, since the sizes
        // above already count it.
        plat::RgbQuad table[256] = {};
        plat::DcHandle dc = GetWinGDCPool().AllocDC();
        if (dc != plat::kNoDc) {
            const plat::BitmapHandle old = plat::SelectObject(dc, p->m_Bitmap.m_Bitmap);
            ::GetDIBColorTable(dc, 0, colours, table);
            // The bitmap must be out of the context before that returns to the pool.
            plat::SelectObject(dc, old);
            GetWinGDCPool().FreeDC(dc);
        }
        hex.Bytes(table, colours * 4);
    }
    hex.Bytes(bits, image);
    if (size & 1) out.Append("00");
    hex.Record(3, 0, {});
    out.AppendChar('}');
}

// Format 2 writes the name as first given, not the hook's result. Format 3 writes the picture
// itself, and only while UseWinG() holds; other formats write nothing.
void WritePicture(const QVCPictureRef& picture, QVCCharString& out, u32 format, QVCDeviceMetrics* device) {
    if (picture.Get() == nullptr) return;
    if (format == 2)
        out.Append(picture.Get()->m_Name.GetBuffer());
    else if (format == 3 && UseWinG())
        WritePictureRtf(picture, out, device);
}
