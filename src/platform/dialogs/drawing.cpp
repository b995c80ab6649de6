/*
 * Paints and measures the dialog widgets and keeps their fonts. Shapes are built from solid
 * rectangles passed to Fill, while text is measured and drawn in whatever font is selected in the
 * device context, so a caller selects the font before it asks for widths or wraps. Dialog fonts
 * sit in one shared list with a count of users: an open dialog acquires its font and gives it back
 * on closing, and idle fonts are trimmed by age. PaintScrollBar and ScrollClick compute the same
 * thumb and must change together. A static object hands the caption painter and the system menu to
 * the window manager at program start.
 */
#include "platform/dialogs/dialog_internal.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace plat::dlg {

// Makes and deletes a brush on each call, so no handle outlives it. An empty rectangle draws
// nothing, so callers may pass degenerate strips.
void Fill(DcHandle dc, const Rect& r, int sysColour) {
    if (r.IsEmpty()) return;
    const BrushHandle brush = CreateSolidBrush(GetSysColor(sysColour));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The outline lies inside r: right and bottom are exclusive, so the last column is right - 1 and
// the last row bottom - 1.
void Frame(DcHandle dc, const Rect& r, int c) {
    Fill(dc, {r.left, r.top, r.right, r.top + 1}, c);
    Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, c);
    Fill(dc, {r.left, r.top, r.left + 1, r.bottom}, c);
    Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, c);
}

// Draws two nested one-pixel rings and leaves the inside untouched, so the face is filled first,
// as PaintScrollBar does. Two rings take two pixels on each side, hence the minimum of 4.
void Edge(DcHandle dc, const Rect& r, bool raised) {
    if (r.Width() < 4 || r.Height() < 4) return;
    const int outerLight = raised ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW;
    const int outerDark = raised ? COLOR_WINDOWFRAME : COLOR_BTNHIGHLIGHT;
    const int innerLight = raised ? COLOR_BTNFACE : COLOR_WINDOWFRAME;
    const int innerDark = raised ? COLOR_BTNSHADOW : COLOR_BTNFACE;
    // The light strips stop one pixel short, which leaves the top right and bottom left corners to
    // the dark ones.
    Fill(dc, {r.left, r.top, r.right - 1, r.top + 1}, outerLight);
    Fill(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, outerLight);
    Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, outerDark);
    Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, outerDark);
    Fill(dc, {r.left + 1, r.top + 1, r.right - 2, r.top + 2}, innerLight);
    Fill(dc, {r.left + 1, r.top + 1, r.left + 2, r.bottom - 2}, innerLight);
    Fill(dc, {r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, innerDark);
    Fill(dc, {r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, innerDark);
}

namespace {

// The label without its markers, and the position of the underlined letter (-1 for none).
std::pair<std::string, int> StripMarkers(const std::string& label) {
    std::string out;
    int mark = -1;
    for (size_t i = 0; i < label.size(); ++i) {
        // A '&' with a character behind it is dropped and that character taken as it is: "Save &&
        // &Exit" becomes "Save & Exit" with mark 7, the E. A lone '&' at the very end stays as
        // text.
        if (label[i] == '&' && i + 1 < label.size()) {
            ++i;
            // The position counts in the stripped text, so it is taken before the letter is
            // appended. Only the first marked letter counts.
            if (label[i] != '&' && mark < 0) mark = static_cast<int>(out.size());
        }
        out += label[i];
    }
    return {out, mark};
}

} // namespace

// Measures with the font selected in dc; empty text and a failed measurement both give 0.
i32 TextWidth(DcHandle dc, const std::string& text) {
    Size s;
    if (text.empty() || !GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &s)) return 0;
    return s.cx;
}

i32 LineHeight(DcHandle dc) {
    TextMetric tm;
    return GetTextMetrics(dc, &tm) ? tm.tmHeight : 13;
}

i32 LabelWidth(DcHandle dc, const std::string& label) {
    return TextWidth(dc, StripMarkers(label).first);
}

// Leaves the background mode and the text colour of dc changed. The underline is a separate
// one-pixel Fill just below the baseline, placed by measuring the text before the marked letter.
void DrawLabel(DcHandle dc, const std::string& label, i32 x, i32 y, int sysColour) {
    const auto [text, mark] = StripMarkers(label);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(sysColour));
    TextOut(dc, x, y, text.data(), static_cast<int>(text.size()));
    if (mark < 0) return;
    TextMetric tm;
    if (!GetTextMetrics(dc, &tm)) return;
    const i32 left = x + TextWidth(dc, text.substr(0, static_cast<size_t>(mark)));
    const i32 width = TextWidth(dc, text.substr(static_cast<size_t>(mark), 1));
    Fill(dc, {left, y + tm.tmAscent + 1, left + width, y + tm.tmAscent + 2}, sysColour);
}

// Splits at '\n', drops '\r' and wraps each paragraph on its own. The answer has at least one
// line: empty text gives one empty line, and a trailing '\n' adds one.
std::vector<std::string> WrapText(DcHandle dc, const std::string& text, i32 width) {
    std::vector<std::string> lines;
    std::string paragraph;
    auto flush = [&](const std::string& p) {
        if (p.empty()) {
            lines.emplace_back();
            return;
        }
        size_t start = 0;
        while (start < p.size()) {
            size_t end = p.size();
            if (TextWidth(dc, p.substr(start)) > width) {
                // The longest run of whole words that fits; a word too long alone is cut by letters.
                size_t fit = start;
                // Tries each word end in turn and remembers the last that fits: with room for five
                // equal letters, "aa bb cc" breaks into "aa bb" and "cc".
                for (size_t i = start; i <= p.size(); ++i) {
                    if (i == p.size() || p[i] == ' ') {
                        if (TextWidth(dc, p.substr(start, i - start)) > width) break;
                        fit = i;
                    }
                }
                if (fit == start) {
                    // Takes one letter even when it is wider than the width; otherwise start would
                    // not advance and the loop would never end.
                    fit = start + 1;
                    while (fit < p.size() && TextWidth(dc, p.substr(start, fit + 1 - start)) <= width) ++fit;
                }
                end = fit;
            }
            lines.push_back(p.substr(start, end - start));
            // The spaces at a break belong to neither line, so the next line starts with a word.
            start = end;
            while (start < p.size() && p[start] == ' ') ++start;
        }
    };
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            flush(paragraph);
            paragraph.clear();
        } else {
            paragraph += c;
        }
    }
    flush(paragraph);
    return lines;
}

namespace {

// Dialog fonts by face and points. A description may name any face, and each font holds a face and its
// glyphs: the fonts of open dialogs stay while the dialogs are open, of the others the last few used.
struct KeptFont {
    std::string face;
    u16 points = 0;
    FontHandle font = kNoFont;
    u32 users = 0; // open dialogs that draw with it (the default font: for good)
    u64 used = 0;  // when it was last asked for or given back
};

// A counter, not a time: it only orders the fonts by their last use.
u64 g_FontClock = 0;

// Allocated once and not destroyed at exit. Adding or erasing an entry can move the others, so a
// KeptFont pointer is good only until the list next changes.
std::vector<KeptFont>& KeptFonts() {
    static auto* fonts = new std::vector<KeptFont>;
    return *fonts;
}

// Deletes the fonts nobody uses beyond the last kKeptDialogFonts of them; one still selected somewhere
// stays until a later turn.
void TrimDialogFonts() {
    std::vector<KeptFont>& fonts = KeptFonts();
    std::vector<size_t> idle;
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i].users == 0) idle.push_back(i);
    if (idle.size() <= kKeptDialogFonts) return;
    std::sort(idle.begin(), idle.end(), [&](size_t a, size_t b) { return fonts[a].used < fonts[b].used; });
    // With the oldest first, cutting the list to the surplus leaves just the fonts to delete: of 6
    // idle with room for 4, the 2 oldest.
    idle.resize(idle.size() - kKeptDialogFonts);
    // Highest index first, so that erasing one entry does not shift those still to be erased.
    std::sort(idle.begin(), idle.end(), std::greater<>());
    for (const size_t i : idle)
        if (DeleteObject(fonts[i].font)) fonts.erase(fonts.begin() + static_cast<std::ptrdiff_t>(i));
}

// Finds the font or makes it, without counting a user. Points are capped before the search, so all
// sizes above the limit share one entry.
KeptFont* FindDialogFont(const std::string& face, u16 points) {
    points = std::min(points, kMaxDialogPoints);
    for (KeptFont& kept : KeptFonts())
        if (kept.points == points && kept.face == face) {
            kept.used = ++g_FontClock;
            return &kept;
        }
    LogFont lf;
    // Points to pixels at 96 dots an inch, with 36 added to round: 8 points give (768 + 36) / 72 =
    // 11. The negative sign asks for the height of the characters rather than of the cell.
    lf.lfHeight = -((points * 96 + 36) / 72);
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
    const FontHandle font = CreateFontIndirect(&lf);
    if (font == kNoFont) return nullptr;
    KeptFont made;
    made.face = face;
    made.points = points;
    made.font = font;
    made.used = ++g_FontClock;
    KeptFonts().push_back(std::move(made));
    TrimDialogFonts(); // the newest is kept
    // Trimming may have erased entries and moved this one, so it is looked up again by its handle.
    for (KeptFont& kept : KeptFonts())
        if (kept.font == font) return &kept;
    return nullptr;
}

} // namespace

// Counts no user, so a later trim may delete this font; whoever keeps the handle uses
// AcquireDialogFont.
FontHandle DialogFont(const std::string& face, u16 points) {
    const KeptFont* kept = FindDialogFont(face, points);
    return kept != nullptr ? kept->font : kNoFont;
}

// Each successful call needs one ReleaseDialogFont, or the font stays for good.
FontHandle AcquireDialogFont(const std::string& face, u16 points) {
    KeptFont* kept = FindDialogFont(face, points);
    if (kept == nullptr) return kNoFont;
    ++kept->users;
    return kept->font;
}

void ReleaseDialogFont(FontHandle font) {
    for (KeptFont& kept : KeptFonts())
        if (kept.font == font && kept.users > 0) {
            // Stamped before the trim, so the font just given back ranks as the newest of the idle
            // ones.
            kept.used = ++g_FontClock;
            if (--kept.users == 0) TrimDialogFonts();
            return;
        }
}

// Acquired once with no matching release, so its count keeps it from being trimmed. A failure is
// not remembered: the next call tries again.
FontHandle DefaultDialogFont() {
    static FontHandle font = kNoFont;
    if (font == kNoFont) font = AcquireDialogFont("MS Sans Serif", 8);
    return font;
}

Size BaseUnitsOf(FontHandle font) {
    const DcHandle dc = GetDC(kNoWindow);
    Size base{6, 13};
    if (dc == kNoDc) return base;
    const FontHandle old = SelectObject(dc, font);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    Size s;
    TextMetric tm;
    // The average letter width, rounded: 52 letters 338 pixels wide give 338 / 26 = 13, then (13 +
    // 1) / 2 = 7. If measuring fails, 6 x 13 stands.
    if (GetTextExtentPoint32(dc, kLetters, 52, &s) && GetTextMetrics(dc, &tm)) base = {(s.cx / 26 + 1) / 2, tm.tmHeight};
    if (old != kNoFont) SelectObject(dc, old);
    ReleaseDC(kNoWindow, dc);
    return base;
}

Rect ScrollBarRect(const Rect& client) {
    return {client.right - kScrollWidth, client.top, client.right, client.bottom};
}

namespace {

// Four rows, 1, 3, 5 and 7 pixels wide; the point is at the top for up and at the bottom for down.
void Arrow(DcHandle dc, const Rect& box, bool up) {
    const i32 cx = (box.left + box.right) / 2;
    const i32 cy = (box.top + box.bottom) / 2;
    for (i32 i = 0; i < 4; ++i) {
        const i32 y = up ? cy - 2 + i : cy + 1 - i;
        Fill(dc, {cx - i, y, cx + i + 1, y + 1}, COLOR_BTNTEXT);
    }
}

} // namespace

void PaintScrollBar(DcHandle dc, const Rect& bar, i32 first, i32 visible, i32 total) {
    const i32 w = bar.Width();
    const Rect up{bar.left, bar.top, bar.right, bar.top + w};
    const Rect down{bar.left, bar.bottom - w, bar.right, bar.bottom};
    Fill(dc, {bar.left, up.bottom, bar.right, down.top}, COLOR_BTNHIGHLIGHT);
    for (const Rect& b : {up, down}) {
        Fill(dc, b, COLOR_BTNFACE);
        Edge(dc, b, true);
    }
    Arrow(dc, up, true);
    Arrow(dc, down, false);
    const i32 track = down.top - up.bottom;
    // With nothing to scroll, or a track shorter than the smallest thumb, only the arrows and the
    // empty track show.
    if (total <= visible || track < 8) return;
    // A bar 16 wide and 132 high has a track of 100. With 10 of 40 lines visible the thumb is 25
    // high, and first = 15 puts it 75 * 15 / 30 = 37 pixels below the up arrow.
    const i32 thumb = std::max<i32>(8, track * visible / total);
    const i32 range = std::max<i32>(1, total - visible);
    const i32 top = up.bottom + (track - thumb) * std::clamp(first, 0, range) / range;
    const Rect t{bar.left, top, bar.right, top + thumb};
    Fill(dc, t, COLOR_BTNFACE);
    Edge(dc, t, true);
}

// Answers how many lines to move, not limited to the range. The arrows give one line; the track
// gives a page less one line, so 10 visible lines move by 9 and one stays in view. A click on the
// thumb itself counts as below its top and pages down.
i32 ScrollClick(const Rect& bar, Point p, i32 first, i32 visible, i32 total) {
    if (!bar.Contains(p)) return 0;
    const i32 w = bar.Width();
    if (p.y < bar.top + w) return -1;
    if (p.y >= bar.bottom - w) return 1;
    const i32 track = bar.Height() - 2 * w;
    if (total <= visible || track <= 0) return 0;
    const i32 range = std::max<i32>(1, total - visible);
    const i32 thumbTop = bar.top + w + (track - std::max<i32>(8, track * visible / total)) * first / range;
    return p.y < thumbTop ? -std::max(1, visible - 1) : std::max(1, visible - 1);
}

void NotifyParent(WindowHandle control, u32 code) {
    const WindowHandle parent = GetParent(control);
    if (parent == kNoWindow) return;
    // The id shares wParam with the code, so only its low 16 bits are sent.
    const u32 id = static_cast<u32>(GetWindowLong(control, GWL_ID)) & 0xFFFF;
    SendMessage(parent, WM_COMMAND, MakeWParam(id, code), ToParam(control));
}

Point CentreOver(WindowHandle owner, Size size) {
    Rect area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner != kNoWindow && IsWindowVisible(owner)) GetWindowRect(owner, &area);
    Point p{area.left + (area.Width() - size.cx) / 2, area.top + (area.Height() - size.cy) / 2};
    // Keeps the window on the screen: on one 640 wide, a window of 200 over an owner at 500 to 600
    // would start at 450 and is moved to 440. The inner max keeps the bounds in order when the
    // window is larger than the screen, which then starts at 0.
    p.x = std::clamp(p.x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - size.cx));
    p.y = std::clamp(p.y, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - size.cy));
    return p;
}

Size OuterSize(u32 style, u32 exStyle, Size client) {
    int f = 0;
    if (style & WS_THICKFRAME) f = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) f = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER) f = GetSystemMetrics(SM_CXBORDER);
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared; a
    // plain border has no title bar.
    const int caption = (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
    return {client.cx + 2 * f, client.cy + 2 * f + caption};
}

} // namespace plat::dlg

namespace plat::dlg {

namespace {

// The caption's title, in the bold dialog font, cut at the bar's end.
void DrawCaption(WindowHandle w, const Rect& bar, const Region& clip, bool active) {
    // Made on the first caption drawn and kept from then on.
    static const FontHandle bold = [] {
        LogFont lf;
        lf.lfHeight = -11;
        lf.lfWeight = FW_BOLD;
        std::strncpy(lf.lfFaceName, "MS Sans Serif", sizeof lf.lfFaceName - 1);
        return CreateFontIndirect(&lf);
    }();
    char title[256];
    const int n = GetWindowText(w, title, sizeof title);
    if (n <= 0) return;
    const DcHandle dc = GetDC(kNoWindow);
    if (dc == kNoDc) return;
    // Gathers the visible parts of the bar into one region, so the title does not paint over
    // windows in front or past the bar's end. The context is the screen's, so bar and clip are in
    // screen coordinates.
    RegionHandle area = CreateRectRgn(0, 0, 0, 0);
    for (const Rect& r : clip.Rects()) {
        const Rect part = r.Intersect({bar.left + 3, bar.top, bar.right, bar.bottom});
        if (part.IsEmpty()) continue;
        const RegionHandle piece = CreateRectRgn(part.left, part.top, part.right, part.bottom);
        CombineRgn(area, area, piece, RGN_OR);
        DeleteObject(piece);
    }
    SelectClipRgn(dc, area);
    const FontHandle old = SelectObject(dc, bold);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    const i32 lh = LineHeight(dc);
    TextOut(dc, bar.left + 4, bar.top + (bar.Height() - lh) / 2, title, n);
    if (old != kNoFont) SelectObject(dc, old);
    // The font and the clip are taken out of the context before the region is deleted and the
    // context returned.
    SelectClipRgn(dc, kNoRegion);
    DeleteObject(area);
    ReleaseDC(kNoWindow, dc);
}

// Its constructor runs during static initialisation, when objects of other source files may not be
// built yet, so it only fills in and passes on function pointers.
struct InstallAtStart {
    InstallAtStart() {
        NonClientHooks hooks;
        hooks.drawCaption = DrawCaption;
        hooks.systemMenu = TrackSystemMenuHook;
        SetNonClientHooks(hooks);
    }
} g_installAtStart;

} // namespace

} // namespace plat::dlg
