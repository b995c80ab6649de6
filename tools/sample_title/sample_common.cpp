/*
 * Turns drawn pictures and descriptions of page objects into the bytes that the sample title is
 * made of. A picture is filled and lettered in 32-bit colour, then either matched pixel by pixel
 * to the static colours for a BMP or handed on as it is for a PNG. An object becomes a base record
 * followed by the fields of its class, in one buffer. Names and strings are looked up in the
 * title's own tables, and a failed lookup gives a default instead of an error, so a page's names
 * have to be added before the records that use them.
 */
#include "sample_common.h"

#include "platform/font/font.h"
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace sampletitle {

using testsupport::DisplayObjectRecord;
using testsupport::RecordWriter;

bool MakeFolders(const std::string& path) {
    // Makes each parent before its child: "/a/b" gives "/a" at i = 2 and "/a/b" at i = 4. Starting
    // at 1 keeps a leading slash from giving an empty name. An empty path makes nothing and
    // succeeds.
    for (std::size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') {
            const std::string part = path.substr(0, i);
            // A folder that is already there counts as made, so the tool can run again over its
            // own output.
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    return true;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One test covers opening and writing: a failed open leaves the stream in a failed state, and
    // the write then does nothing.
    if (out) return true;
    if (error) *error = "cannot write " + path;
    return false;
}

// The twenty static colours of the program palette, where the engine finds them: an 8-bit picture's pixels
// are indexes of the program palette.
struct PaletteEntry {
    std::uint8_t m_Index;
    Colour m_Colour;
};
// Ten entries at each end of the 256. Indexes 10 to 245 are not listed, so BmpOf leaves them black
// in its colour table and gives no pixel such an index.
static constexpr PaletteEntry kStaticColours[] = {
    {0, {0, 0, 0}},         {1, {128, 0, 0}},       {2, {0, 128, 0}},       {3, {128, 128, 0}},
    {4, {0, 0, 128}},       {5, {128, 0, 128}},     {6, {0, 128, 128}},     {7, {192, 192, 192}},
    {8, {192, 220, 192}},   {9, {166, 202, 240}},   {246, {255, 251, 240}}, {247, {160, 160, 164}},
    {248, {128, 128, 128}}, {249, {255, 0, 0}},     {250, {0, 255, 0}},     {251, {255, 255, 0}},
    {252, {0, 0, 255}},     {253, {255, 0, 255}},   {254, {0, 255, 255}},   {255, {255, 255, 255}},
};

// The static colour nearest to the pixel.
static std::uint8_t PaletteIndexOf(std::uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    std::uint8_t best = 0;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry is always
    // taken.
    int bestDistance = 1 << 30;
    for (const PaletteEntry& e : kStaticColours) {
        const int dr = r - e.m_Colour.r, dg = g - e.m_Colour.g, db = b - e.m_Colour.b;
        const int d = dr * dr + dg * dg + db * db;
        // Strictly less, so a tie keeps the earlier entry: grey 64 is as far from black as from
        // grey 128 and becomes index 0. Grey 200 is 192 away from entry 7 and 528 from entry 8,
        // and becomes 7.
        if (d < bestDistance) bestDistance = d, best = e.m_Index;
    }
    return best;
}

// An 8-bit BMP in the program palette's static colours.
std::vector<std::uint8_t> BmpOf(const Picture& p) {
    std::vector<std::uint32_t> table(256, 0);
    for (const PaletteEntry& e : kStaticColours)
        table[e.m_Index] = Picture::Argb(e.m_Colour) & 0xFFFFFF;
    std::vector<std::uint8_t> indexes(p.m_Pixels.size());
    for (std::size_t i = 0; i < p.m_Pixels.size(); ++i)
        indexes[i] = PaletteIndexOf(p.m_Pixels[i]);
    // BMP rows are padded to a multiple of four bytes: a width of 117 gives 120, a width of 120
    // stays.
    const int stride = (p.m_Width + 3) & ~3;
    // The file header, the info header and 256 colours of four bytes: the pixels begin at byte
    // 1078.
    const std::uint32_t bitsOffset = 14 + 40 + 256 * 4;
    const std::uint32_t size = bitsOffset + static_cast<std::uint32_t>(stride * p.m_Height);
    std::vector<std::uint8_t> out;
    auto u16 = [&](std::uint32_t v) { out.push_back(v & 0xFF), out.push_back((v >> 8) & 0xFF); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    out.push_back('B'), out.push_back('M');
    u32(size), u32(0), u32(bitsOffset);
    // A positive height declares the rows bottom-up, so the loop over the rows below has to run
    // from the last row to the first.
    u32(40), u32(static_cast<std::uint32_t>(p.m_Width)), u32(static_cast<std::uint32_t>(p.m_Height));
    u16(1), u16(8), u32(0), u32(static_cast<std::uint32_t>(stride * p.m_Height)), u32(2835), u32(2835),
        u32(256), u32(0);
    // Colours are stored blue, green, red and a zero byte. The alpha was masked off when the table
    // was filled, so the shift by 16 leaves red alone.
    for (std::uint32_t c : table)
        out.push_back(c & 0xFF), out.push_back((c >> 8) & 0xFF), out.push_back(c >> 16), out.push_back(0);
    for (int y = p.m_Height - 1; y >= 0; --y) {
        for (int x = 0; x < p.m_Width; ++x)
            out.push_back(indexes[static_cast<std::size_t>(y * p.m_Width + x)]);
        for (int x = p.m_Width; x < stride; ++x)
            out.push_back(0);
    }
    return out;
}

// Words on a picture, drawn with the platform's fonts: the face, its em height and weight, centred on
// centreX with its baseline at baseline.
void Letter(Picture& p, const std::string& text, const char* face, int em, bool bold, int centreX, int baseline,
            Colour ink) {
    const plat::DcHandle dc = plat::CreateCompatibleDC(plat::DcHandle{});
    // Without a device context the picture simply stays without its words; the caller is not told.
    if (dc == plat::DcHandle{}) return;
    plat::LogFont lf;
    // A negative height asks for the em height; a positive one would be taken as the cell height,
    // and the letters would come out smaller.
    lf.lfHeight = -em;
    lf.lfWeight = bold ? plat::FW_BOLD : plat::FW_NORMAL;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
    const plat::FontHandle font = plat::CreateFontIndirect(&lf);
    const plat::FontHandle old = plat::SelectObject(dc, font);
    plat::Size size;
    plat::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    int pen = centreX - size.cx / 2;
    for (char c : text) {
        plat::GlyphMetrics gm;
        // Through an unsigned byte, so that a character above 127 does not turn into a huge code
        // by sign extension.
        const auto ch = static_cast<std::uint8_t>(c);
        // Asked twice: first without a buffer for the size, then for the bits. A glyph without
        // ink, such as a space, has size 0 and draws nothing, but the pen still moves on by its
        // cell width.
        const std::uint32_t bytes = plat::GetGlyphOutline(dc, ch, plat::GGO_BITMAP, &gm, 0, nullptr, nullptr);
        std::vector<std::uint8_t> mask(bytes == plat::GDI_ERROR ? 0 : bytes);
        if (!mask.empty() &&
            plat::GetGlyphOutline(dc, ch, plat::GGO_BITMAP, &gm, bytes, mask.data(), nullptr) != plat::GDI_ERROR) {
            // Mask rows are one bit per pixel, padded to 32 bits: a box 10 wide takes 4 bytes a
            // row, one 33 wide takes 8. The leftmost pixel is the high bit.
            const std::uint32_t stride = (gm.gmBlackBoxX + 31) / 32 * 4;
            for (std::uint32_t y = 0; y < gm.gmBlackBoxY; ++y)
                for (std::uint32_t x = 0; x < gm.gmBlackBoxX; ++x)
                    if (y * stride + x / 8 < mask.size() && (mask[y * stride + x / 8] & (0x80 >> (x % 8)))) {
                        const int px = pen + gm.gmptGlyphOrigin.x + static_cast<int>(x);
                        // The glyph's origin is measured upwards from the baseline while picture
                        // rows run down: with the baseline at 19 and an origin of 9 the top row is
                        // 10. Fill clips, so words may run over the edge.
                        const int py = baseline - gm.gmptGlyphOrigin.y + static_cast<int>(y);
                        p.Fill(px, py, px + 1, py + 1, ink);
                    }
        }
        pen += gm.gmCellIncX;
    }
    // The font has to be out of the device context before it is deleted, so the old one goes back
    // first.
    plat::SelectObject(dc, old);
    plat::DeleteObject(font);
    plat::DeleteDC(dc);
}

DisplayObjectRecord At(std::int16_t id, int l, int t, int r, int b, std::int16_t z) {
    DisplayObjectRecord o;
    o.m_Id = id;
    o.m_Z = z;
    o.m_Left = l, o.m_Top = t, o.m_Right = r, o.m_Bottom = b;
    return o;
}

// Any class but kBitmapClass gets the hotspot's fields, so pass only classes with that layout. The
// picture is ignored for a hotspot, the highlight for a bitmap.
std::vector<std::uint8_t> ObjectRecord(const DisplayObjectRecord& base, std::uint16_t classId,
                                       const std::string& picture, bool classHeaders,
                                       std::int16_t highlight) {
    RecordWriter w(classHeaders);
    testsupport::WriteDisplayObject(w, base);
    if (classId == kBitmapClass)
        w.ClassHeader("QVCBitmap").String(picture);
    else
        w.ClassHeader("QVCHotspot").I16(highlight).I16(0);
    return w.Data();
}

// An "OPENPAGE" of the page without transitions.
testsupport::TemplateRecord PopupTemplate(std::uint16_t popupType, std::int16_t id, std::int16_t panel, int w, int h,
                                          Colour c) {
    testsupport::TemplateRecord t;
    t.m_PageType = popupType;
    t.m_TemplateId = id;
    t.m_Width = w;
    t.m_Height = h;
    t.m_CaptionHeight = kPopupCaption;
    t.m_BorderWidth = kPopupShadow;
    t.m_Centre = 1;
    t.m_AnchorMode = 0x2; // over the page that opens it
    testsupport::PanelDefinitionRecord p;
    p.m_PanelId = panel;
    p.m_Width = w, p.m_Height = h;
    p.m_Red = c.r, p.m_Green = c.g, p.m_Blue = c.b;
    t.m_Panels = {p};
    return t;
}

testsupport::ActionRecord OpenPage(int page, bool headers) {
    return {kOpenPage, RecordWriter(headers)
                           .ClassHeader("QVCOpenPageAction")
                           .U32(static_cast<std::uint32_t>(page))
                           .I16(0)
                           .I16(0)
                           .Data()};
}

// A content-panel rectangle of a main-window area.
DisplayObjectRecord InContent(std::int16_t id, const Area& a, std::int16_t z) {
    // An area that starts at kContentLeft + 20 starts at 20 in the panel; width and height do not
    // change.
    return At(id, a.m_Left - kContentLeft, a.m_Top - kContentTop, a.m_Right - kContentLeft, a.m_Bottom - kContentTop, z);
}

Picture Filled(int w, int h, Colour c) {
    Picture p(w, h, c);
    p.Frame(0, 0, w, h, kInk);
    return p;
}

bool WriteBmp(const std::string& path, const Picture& p, std::string* error) {
    return WriteFile(path, BmpOf(p), error);
}

bool WritePngFile(const std::string& path, const Picture& p, std::string* error) {
    std::string why;
    // The title's pictures are drawn in flat colours: unfiltered rows make smaller files that read faster.
    if (plat::WritePng(path, p.m_Pixels.data(), p.m_Width, p.m_Height, &why, plat::PngFilter::None)) return true;
    if (error) *error = why;
    return false;
}

std::int16_t TableIndex(testsupport::TitleFileDescription& title, const std::string& text) {
    auto& strings = title.m_Strings;
    auto it = std::find(strings.begin(), strings.end(), text);
    // The position is taken from the iterator that insert returns, since growing the vector
    // invalidates older ones. The first text has index 1.
    if (it == strings.end()) it = strings.insert(strings.end(), text);
    return static_cast<std::int16_t>(it - strings.begin() + 1);
}

std::int16_t StringIndex(const testsupport::TitleFileDescription& title, const std::string& text) {
    const auto it = std::find(title.m_Strings.begin(), title.m_Strings.end(), text);
    return it == title.m_Strings.end() ? 0 : static_cast<std::int16_t>(it - title.m_Strings.begin() + 1);
}

std::uint16_t NameIdIn(const std::vector<std::pair<std::string, std::uint16_t>>& table, const std::string& name,
                       std::uint16_t otherwise) {
    for (const auto& entry : table)
        if (entry.first == name) return entry.second;
    return otherwise;
}

std::uint16_t NameId(std::vector<std::pair<std::string, std::uint16_t>>& table, const std::string& name,
                     std::uint16_t id) {
    // Use the id returned, not the one offered: a name held with 9 and offered with 12 stays 9.
    // Zero means absent here, so no name may have the id 0. Nothing checks whether another name
    // has the offered id.
    if (const std::uint16_t named = NameIdIn(table, name)) return named;
    table.push_back({name, id});
    return id;
}

std::uint16_t ClassId(testsupport::TitleFileDescription& title, const std::string& name, std::uint16_t id) {
    return NameId(title.m_NameTables[0], name, id);
}

namespace {
// The messages every toggle bitmap of the title shows and hides by.
constexpr std::int16_t kShowNote = 5101, kHideNote = 5102;
} // namespace

std::pair<std::uint16_t, std::vector<std::uint8_t>> HiddenNote(const testsupport::TitleFileDescription& title,
                                                               const DisplayObjectRecord& base,
                                                               const std::string& picture, bool headers) {
    DisplayObjectRecord hidden = base;
    hidden.m_Visible = 0;
    RecordWriter w(headers);
    testsupport::WriteDisplayObject(w, hidden);
    // Every note shows by the same message, so it is the object id in ShowNote that picks the
    // note; it must be the id of the base given here.
    w.ClassHeader("QVCBitmap").String(picture).I16(kShowNote).I16(kHideNote);
    return {NameIdIn(title.m_NameTables[0], "togglebitmap"), w.Data()};
}

testsupport::ActionRecord ShowNote(const testsupport::TitleFileDescription& title, std::int16_t id, bool headers) {
    return {NameIdIn(title.m_NameTables[1], "sendmessage"),
            RecordWriter(headers).ClassHeader("QVCSendMessageAction").I16(id).I16(kShowNote).Data()};
}

} // namespace sampletitle
