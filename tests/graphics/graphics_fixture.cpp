/*
 * Sets up the drawing environment of the graphics tests and reads bitmaps back for them. SetUp
 * hands the fixture's host, message texts and presenter to global hooks, and TearDown withdraws
 * them. The other helpers turn pixel positions into memory offsets, or build BMP files paired with
 * a function that gives the colour expected at each pixel.
 */
#include "graphics_fixture.h"

#include "foundation/error_report.h"
#include "graphics/dib.h"
#include "image_magick.h"

#include <cstring>
#include <map>

namespace graphics_test {

namespace {

bool Messages(u32 id, QVCString& out) {
    static const std::map<u32, const char*> texts = {
        {1002, "Your system is low on memory.\n\nPlease quit one or more applications and try again."},
        {1045, "Cannot find  resource id %d"},
        {1094, "Unable to load a bitmap from file %s."},
        {1135, "Your system has reached it's limit of %d WinG DC's."},
    };
    auto it = texts.find(id);
    if (it == texts.end()) return false;
    out = it->second;
    return true;
}

} // namespace

void GraphicsTest::SetUp() {
    const std::vector<plat::PaletteEntry> entries = testsupport::ProgramPaletteEntries();
    m_Host.m_Palette = plat::CreatePalette(entries.data(), 256);
    SetDisplayHost(&m_Host);
    SetMessageTextSource(Messages);
    ResetErrorReporting();
    m_Presenter.SetQuiet(true);
    SetErrorPresenter(&m_Presenter);
}

void GraphicsTest::TearDown() {
    // The hooks were given pointers to members of this fixture, so they are cleared before those
    // members die and before the palette is deleted.
    SetErrorPresenter(nullptr);
    SetMessageTextSource(nullptr);
    SetDisplayHost(nullptr);
    plat::DeleteObject(m_Host.m_Palette);
}

QVCColour GraphicsTest::Colour(int index) const {
    plat::PaletteEntry e;
    plat::GetPaletteEntries(m_Host.m_Palette, static_cast<u32>(index), 1, &e);
    // In an explicit entry the red byte is an index into the screen's own palette, so the colour
    // is read from there.
    if (e.flags & plat::PC_EXPLICIT) {
        const plat::PaletteEntry& s = plat::ActiveScreen().Entry(e.red);
        return QVCColour(s.red, s.green, s.blue);
    }
    return QVCColour(e.red, e.green, e.blue);
}

u8 GraphicsTest::At(const QVCDibHandle& dib, i32 x, i32 y) {
    const i32 w = GetBitmapWidth(dib.m_Bitmap), h = GetBitmapHeight(dib.m_Bitmap);
    // A bottom-up bitmap stores its last line first, and rows are padded to 4 bytes: at 23 by 9,
    // pixel (2, 0) lies at 8 * 24 + 2 = 194.
    const i32 row = dib.m_TopDown ? y : h - 1 - y;
    return static_cast<const u8*>(dib.m_Bits)[static_cast<std::size_t>(row) * ((w + 3) & ~3) + x];
}

GraphicsTest::ColourMatch
GraphicsTest::MatchColours(const QVCDibHandle& dib, plat::PaletteHandle palette,
                           const std::function<testsupport::Rgb(int, int)>& expected) {
    plat::PaletteEntry entries[256] = {};
    const u32 count = plat::GetPaletteEntries(palette, 0, 256, entries);
    ColourMatch m;
    for (i32 y = 0; y < GetBitmapHeight(dib.m_Bitmap); ++y)
        for (i32 x = 0; x < GetBitmapWidth(dib.m_Bitmap); ++x) {
            const u8 i = At(dib, x, y);
            // Skipped pixels enter neither total, so a bitmap of explicit entries alone gives
            // compared 0 and differing 0.
            if (i < count && (entries[i].flags & plat::PC_EXPLICIT)) continue;
            const testsupport::Rgb c = expected(x, y);
            ++m.compared;
            if (i >= count || entries[i].red != c.r || entries[i].green != c.g || entries[i].blue != c.b)
                ++m.differing;
        }
    return m;
}

namespace {

testsupport::Rgb Shade(int k) {
    return {static_cast<u8>(k), static_cast<u8>(255 - k), static_cast<u8>(k * 53 % 256)};
}

// A different colour for every pixel of the layout picture.
int LayoutIndex(int x, int y) {
    return x + kLayoutWidth * y;
}

} // namespace

std::vector<BmpLayout> BmpLayouts(const std::string& folder) {
    std::vector<BmpLayout> out;
    // Pixels take their position modulo the table size, so no index passes the end of a short
    // table: with 100 colours, position 206 uses entry 6.
    const auto ours = [&](const char* name, int colours, u32 used, i64 gap) {
        testsupport::BmpSpec s;
        s.width = kLayoutWidth;
        s.height = kLayoutHeight;
        s.colourUsed = used;
        for (int i = 0; i < colours; ++i)
            s.colours.push_back(Shade(i));
        s.pixels = testsupport::PackRows8(kLayoutWidth, kLayoutHeight, false, [&](int x, int y) {
            return static_cast<u8>(LayoutIndex(x, y) % colours);
        });
        // The pixels follow a 14-byte file header, a 40-byte info header, 4 bytes a colour and the
        // gap: 256 colours and a gap of 20 give 1098.
        if (gap > 0) s.pixelOffset = 14 + 40 + 4 * colours + gap;
        // The count is captured by value because the colour function is called after this lambda
        // has returned.
        out.push_back({name, testsupport::WriteBmp(s),
                       [colours](int x, int y) { return Shade(LayoutIndex(x, y) % colours); }});
    };
    ours("gap before the pixels", 256, 0, 20);
    ours("odd gap after a counted table", kLayoutWidth * kLayoutHeight, kLayoutWidth * kLayoutHeight, 6);
    ours("table shorter than its bit count", 100, 0, 0);
    const auto colour = [](int x, int y) { return Shade(LayoutIndex(x, y)); };
    for (const int header : {40, 108, 124}) {
        testsupport::Bytes file =
            testsupport::ImageMagickBmp(folder, header, kLayoutWidth, kLayoutHeight, colour);
        if (file.empty()) continue;
        out.push_back({"ImageMagick, header of " + std::to_string(header), std::move(file), colour});
    }
    return out;
}

// Keeps a bare pointer to the slate's bits, so it must not be used once the slate's bitmap is
// gone. A depth other than 24 is treated as one byte per pixel.
Pixels::Pixels(QVCOffscreenSlate& slate) {
    const QVCDibHandle b = slate.GetBitmap();
    m_Bits = static_cast<u8*>(b.m_Bits);
    m_Width = slate.GetDeviceRect().Width();
    m_Height = slate.GetDeviceRect().Height();
    m_Bytes = slate.GetBitsPerPixel() == 24 ? 3 : 1;
    m_Stride = plat::DibStride(m_Width, static_cast<u32>(m_Bytes * 8));
    m_TopDown = b.m_TopDown != 0;
}

u8* Pixels::At(i32 x, i32 y) const {
    const i32 row = m_TopDown ? y : m_Height - 1 - y;
    return m_Bits + static_cast<std::ptrdiff_t>(row) * m_Stride + static_cast<std::ptrdiff_t>(x) * m_Bytes;
}

u32 Pixels::Rgb(i32 x, i32 y) const {
    const u8* p = At(x, y);
    // The bytes of a 24-bit pixel are stored blue, green, red.
    return (u32{p[2]} << 16) | (u32{p[1]} << 8) | p[0];
}

void Pixels::Fill(u8 v) const {
    // Goes row by row so that the padding after each row is left alone.
    for (i32 y = 0; y < m_Height; ++y)
        std::memset(At(0, y), v, static_cast<size_t>(m_Width * m_Bytes));
}

int Pixels::Count(u8 v) const {
    int n = 0;
    for (i32 y = 0; y < m_Height; ++y)
        for (i32 x = 0; x < m_Width; ++x)
            n += Index(x, y) == v;
    return n;
}

QVCRect Pixels::Bounds(u8 v) const {
    // Starts inside out, so without a match r stays at or below l and the result is the empty
    // rectangle. A single match at (3, 5) gives (3, 5, 4, 6).
    i32 l = m_Width, t = m_Height, r = 0, b = 0;
    for (i32 y = 0; y < m_Height; ++y)
        for (i32 x = 0; x < m_Width; ++x)
            if (Index(x, y) == v) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x + 1);
                b = std::max(b, y + 1);
            }
    return r > l ? QVCRect(l, t, r, b) : QVCRect();
}

} // namespace graphics_test
