#pragma once

// What the sample title's page files share: pictures drawn here and written as 8-bit BMPs in the program
// palette's static colours (or as PNGs), object records, and the ids of the title's name tables that every
// page uses.

#include "record_writer.h"
#include "sample_title.h"
#include "title_file_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sampletitle {

inline constexpr int kWidth = 640, kHeight = 460; // the page, below the caption
inline constexpr int kMastheadHeight = kContentTop;
inline constexpr int kNavigationWidth = kContentLeft;
// The content panel's size.
inline constexpr int kContentWidth = kWidth - kContentLeft, kContentHeight = kHeight - kContentTop;
inline constexpr Colour kPaper{192, 192, 192};
inline constexpr Colour kInk{0, 0, 0};

// Ids of the title's name tables that every page uses. Each page file adds its own names, in its own range
// of ids (see sample_pages.h).
enum : std::uint16_t {
    kHotspotClass = 1,
    kBitmapClass = 2,
    kAnimHotspotClass = 3,
    kSampleTextClass = 4,
    kTourSpotClass = 5,
    kEditBoxClass = 6,
    kRadioGroupClass = 7,
    kRadioButtonClass = 8,
    kCollageClass = 9
};
enum : std::uint16_t { kChangePage = 1, kOpenPage = 4, kCommand = 5, kLink = 6, kBack = 7 }; // 2 and 3: media actions
enum : std::uint16_t { kOnClick = 1, kOnOpen = 2, kOnClose = 3 };
// The highlight colour of hotspots that light while pressed.
inline constexpr std::int16_t kHighlightYellow = 1;

bool MakeFolders(const std::string& path);
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error);

// A picture drawn here: 0xAARRGGBB pixels.
struct Picture {
    int m_Width, m_Height;
    std::vector<std::uint32_t> m_Pixels;
    Picture(int w, int h, Colour c)
        : m_Width(w), m_Height(h), m_Pixels(static_cast<std::size_t>(w * h), Argb(c)) {}
    static std::uint32_t Argb(Colour c) { return 0xFF000000u | (c.r << 16) | (c.g << 8) | c.b; }
    void Fill(int l, int t, int r, int b, Colour c) {
        for (int y = t; y < b && y < m_Height; ++y)
            for (int x = l; x < r && x < m_Width; ++x)
                if (x >= 0 && y >= 0) m_Pixels[static_cast<std::size_t>(y * m_Width + x)] = Argb(c);
    }
    // Another picture's pixels at (x, y), clipped to this one.
    void Paste(const Picture& other, int x, int y) {
        for (int oy = 0; oy < other.m_Height; ++oy)
            for (int ox = 0; ox < other.m_Width; ++ox)
                if (x + ox >= 0 && x + ox < m_Width && y + oy >= 0 && y + oy < m_Height)
                    m_Pixels[static_cast<std::size_t>((y + oy) * m_Width + x + ox)] =
                        other.m_Pixels[static_cast<std::size_t>(oy * other.m_Width + ox)];
    }
    void Frame(int l, int t, int r, int b, Colour c) {
        Fill(l, t, r, t + 2, c);
        Fill(l, b - 2, r, b, c);
        Fill(l, t, l + 2, b, c);
        Fill(r - 2, t, r, b, c);
    }
};
// A picture of one colour in a frame of ink.
Picture Filled(int w, int h, Colour c);

// An 8-bit BMP in the program palette's static colours (each pixel becomes the nearest of them).
std::vector<std::uint8_t> BmpOf(const Picture& p);
// Writes the picture as a BMP, or as a PNG that keeps its colours in any page palette. False, with the
// reason, when the file cannot be written.
bool WriteBmp(const std::string& path, const Picture& p, std::string* error);
bool WritePngFile(const std::string& path, const Picture& p, std::string* error);

// Words on a picture, drawn with the platform's fonts: the face, its em height and weight, centred on
// centreX with its baseline at baseline.
void Letter(Picture& p, const std::string& text, const char* face, int em, bool bold, int centreX, int baseline,
            Colour ink);

// A display object's base record: its id, rectangle (in its panel) and Z order.
testsupport::DisplayObjectRecord At(std::int16_t id, int l, int t, int r, int b, std::int16_t z);
// The base record of a content-panel object at a main-window area.
testsupport::DisplayObjectRecord InContent(std::int16_t id, const Area& a, std::int16_t z);
// The record of a "Bitmap" (the picture's name) or of a "Hotspot" (its highlight colour).
std::vector<std::uint8_t> ObjectRecord(const testsupport::DisplayObjectRecord& base, std::uint16_t classId,
                                       const std::string& picture, bool classHeaders, std::int16_t highlight = 0);
// The index of a text in the title's string table (1-based), added when it is not there yet.
std::int16_t TableIndex(testsupport::TitleFileDescription& title, const std::string& text);
// The index of a text in the title's string table (1-based); 0, the empty string, when it is not there.
std::int16_t StringIndex(const testsupport::TitleFileDescription& title, const std::string& text);
// The id of a name in one of the title's name tables; the name is added with the given id when no page
// names it yet.
std::uint16_t NameId(std::vector<std::pair<std::string, std::uint16_t>>& table, const std::string& name,
                     std::uint16_t id);
// The id of a display class in the title's name table; the class is added with the given id when no page
// names it yet (a name stands in the table once).
std::uint16_t ClassId(testsupport::TitleFileDescription& title, const std::string& name, std::uint16_t id);
// The id of a name in one of the title's name tables, or the given value when the table does not hold it.
std::uint16_t NameIdIn(const std::vector<std::pair<std::string, std::uint16_t>>& table, const std::string& name,
                       std::uint16_t otherwise = 0);
// A popup page's template: centred over the page that opens it, with a caption and a shadow, and one display
// panel of its colour.
testsupport::TemplateRecord PopupTemplate(std::uint16_t popupType, std::int16_t id, std::int16_t panel, int w, int h,
                                          Colour c);
// An "OPENPAGE" of the page without transitions.
testsupport::ActionRecord OpenPage(int page, bool headers);
// A note: a "ToggleBitmap" of the picture, hidden until a "SendMessage" action shows it (the title names both
// with the timeline page's names).
std::pair<std::uint16_t, std::vector<std::uint8_t>> HiddenNote(const testsupport::TitleFileDescription& title,
                                                               const testsupport::DisplayObjectRecord& base,
                                                               const std::string& picture, bool headers);
testsupport::ActionRecord ShowNote(const testsupport::TitleFileDescription& title, std::int16_t id, bool headers);

} // namespace sampletitle
