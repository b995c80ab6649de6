/*
 * Answers queries about system metrics and colours and manages the desktop's one caret and its
 * cursors. Metrics and colours come from fixed tables and the desktop's configuration, while the
 * caret and cursors live in the shared State and need a running desktop. Cursor handles pack a
 * slot and a generation, so each use goes through FindCursor, and changes to the visible cursor go
 * to the backend through ShowCurrentCursor. The caret isn't drawn here: its position, hide count
 * and blink phase are kept, and GetCaretInfo works out whether it shows at this moment.
 */
#include "platform/window/window_state.h"

#include <algorithm>

// Carets, cursors, system metrics and system colours.
namespace plat {

using namespace detail;

namespace {

struct SysColour {
    int index;
    u8 red, green, blue;
};

// The colours of the classic grey scheme; each is one of the static colours of the palette.
constexpr SysColour kSysColours[] = {
    {COLOR_BACKGROUND, 0, 128, 128},
    {COLOR_ACTIVECAPTION, 0, 0, 128},
    {COLOR_INACTIVECAPTION, 128, 128, 128},
    {COLOR_WINDOW, 255, 255, 255},
    {COLOR_WINDOWFRAME, 0, 0, 0},
    {COLOR_WINDOWTEXT, 0, 0, 0},
    {COLOR_CAPTIONTEXT, 255, 255, 255},
    {COLOR_HIGHLIGHT, 0, 0, 128},
    {COLOR_HIGHLIGHTTEXT, 255, 255, 255},
    {COLOR_BTNFACE, 192, 192, 192},
    {COLOR_BTNSHADOW, 128, 128, 128},
    {COLOR_GRAYTEXT, 128, 128, 128},
    {COLOR_BTNTEXT, 0, 0, 0},
    {COLOR_INACTIVECAPTIONTEXT, 192, 192, 192},
    {COLOR_BTNHIGHLIGHT, 255, 255, 255},
};

// Answers null for an index without a row, such as 4; the public functions turn that into 0.
const SysColour* FindSysColour(int index) {
    for (const SysColour& c : kSysColours)
        if (c.index == index) return &c;
    return nullptr;
}

constexpr u32 kSystemCursors[] = {IDC_ARROW,   IDC_IBEAM, IDC_WAIT, IDC_CROSS,      IDC_UPARROW,
                                  IDC_SIZEALL, IDC_NO,    IDC_HAND, IDC_APPSTARTING};

// A handle is good only while its slot is in use and the generations match, so a handle to a
// destroyed cursor doesn't reach the cursor that took over its slot.
CursorRec* FindCursor(CursorHandle c) {
    State* s = Current();
    if (!s) return nullptr;
    const auto v = static_cast<std::uint64_t>(c);
    const long slot = SlotOf(v, s->cursors.size());
    if (slot < 0) return nullptr;
    CursorRec& r = s->cursors[static_cast<std::size_t>(slot)];
    return r.used && r.generation == GenerationOf(v) ? &r : nullptr;
}

// Takes the first free slot and adds one only when all are in use. The caller fills in the record
// through out.
CursorHandle NewCursor(CursorRec** out) {
    State& s = S();
    std::size_t slot = 0;
    while (slot < s.cursors.size() && s.cursors[slot].used)
        ++slot;
    if (slot == s.cursors.size()) s.cursors.emplace_back();
    CursorRec& r = s.cursors[slot];
    // Worked out before the record is reset, because the reset would wipe the old generation and
    // let stale handles match again.
    const u32 generation = NextGeneration(r.generation);
    r = CursorRec{};
    r.generation = generation;
    r.used = true;
    *out = &r;
    return static_cast<CursorHandle>(PackHandle(slot, generation));
}

// Hands the backend the current cursor, or null when the show count is negative or the cursor no
// longer exists.
void ShowCurrentCursor() {
    State& s = S();
    CursorRec* r = s.cursorCount >= 0 ? FindCursor(s.cursor) : nullptr;
    if (!r) {
        s.backend->SetCursorShape(nullptr);
        return;
    }
    CursorShape shape;
    shape.systemId = r->systemId;
    shape.width = r->width;
    shape.height = r->height;
    shape.hotX = r->hotX;
    shape.hotY = r->hotY;
    // The pixels still belong to the record; the shape only points at them. A system cursor has
    // none and is known by systemId.
    shape.argb = r->argb.empty() ? nullptr : r->argb.data();
    s.backend->SetCursorShape(&shape);
}

} // namespace

int GetSystemMetrics(int index) {
    State* s = Current();
    // Without a desktop the answers fall back to a 640 x 480 screen, so metrics can be asked for
    // before it starts.
    const int width = s ? s->config.width : 640;
    const int height = s ? s->config.height : 480;
    const int caption = s ? s->config.captionHeight : 19;
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return width;
    case SM_CYSCREEN:
        return height;
    case SM_CYFULLSCREEN:
        // With the fallback values this is 480 - 19 = 461.
        return height - caption;
    case SM_CYCAPTION:
        return caption;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_MOUSEPRESENT:
        return 1;
    case SM_SWAPBUTTON:
        return 0;
    case SM_CXDOUBLECLK:
        return s ? s->config.doubleClickWidth : 4;
    case SM_CYDOUBLECLK:
        return s ? s->config.doubleClickHeight : 4;
    case SM_CMOUSEBUTTONS:
        return 3;
    default:
        return 0;
    }
}

u32 GetSysColor(int index) {
    const SysColour* c = FindSysColour(index);
    if (!c) return 0;
    // Packs the colour as 0x00BBGGRR: the background's 0, 128, 128 becomes 0x00808000.
    return static_cast<u32>(c->red) | (static_cast<u32>(c->green) << 8) | (static_cast<u32>(c->blue) << 16);
}

u8 GetSysColorIndex(int index) {
    const SysColour* c = FindSysColour(index);
    if (!c) return 0;
    // The static colours sit at both ends of the 256-entry palette: the first ten at 0 to 9, later
    // ones shifted by 236, so entry 10 is found at 246. The first match wins.
    for (int i = 0; i < Screen::kStaticCount; ++i) {
        const PaletteEntry& e = Screen::kStaticColours[i];
        if (e.red == c->red && e.green == c->green && e.blue == c->blue)
            return static_cast<u8>(i < 10 ? i : 236 + i);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// The caret.

bool CreateCaret(WindowHandle w, int width, int height) {
    State* s = Current();
    if (!s || !Find(w) || IsDesktop(w)) return false;
    // There is one caret for the desktop, so a new one replaces whatever was there, whoever owned
    // it.
    s->caret = Caret{};
    s->caret.exists = true;
    s->caret.window = w;
    s->caret.width = width > 0 ? ClampSize(width) : GetSystemMetrics(SM_CXBORDER);
    s->caret.height = height > 0 ? ClampSize(height) : GetSystemMetrics(SM_CYBORDER);
    // A new caret starts hidden and needs one ShowCaret to appear.
    s->caret.hideCount = 1;
    s->caret.phaseStart = s->backend->Ticks();
    return true;
}

bool DestroyCaret() {
    State* s = Current();
    if (!s || !s->caret.exists) return false;
    s->caret = Caret{};
    return true;
}

bool ShowCaret(WindowHandle w) {
    State* s = Current();
    if (!s || !s->caret.exists || (w != kNoWindow && w != s->caret.window)) return false;
    // Hides nest: after two HideCaret calls the first ShowCaret changes only the count. The count
    // stops at 0, and the blink restarts when the caret appears, so it begins visible.
    if (s->caret.hideCount > 0 && --s->caret.hideCount == 0) s->caret.phaseStart = s->backend->Ticks();
    return true;
}

bool HideCaret(WindowHandle w) {
    State* s = Current();
    if (!s || !s->caret.exists || (w != kNoWindow && w != s->caret.window)) return false;
    ++s->caret.hideCount;
    return true;
}

bool SetCaretPos(i32 x, i32 y) {
    State* s = Current();
    if (!s || !s->caret.exists) return false;
    s->caret.pos = {ClampPosition(x), ClampPosition(y)};
    // Restarting the blink keeps the caret visible right after each move, for instance while
    // typing.
    s->caret.phaseStart = s->backend->Ticks();
    return true;
}

bool GetCaretPos(Point* out) {
    State* s = Current();
    if (!s || !out || !s->caret.exists) return false;
    *out = s->caret.pos;
    return true;
}

u32 GetCaretBlinkTime() {
    return Current() ? S().config.caretBlinkTime : 530;
}

bool GetCaretInfo(CaretInfo* out) {
    State* s = Current();
    if (!s || !out || !s->caret.exists) return false;
    const Caret& c = s->caret;
    out->window = c.window;
    out->rect = {c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height};
    out->hideCount = c.hideCount;
    // At least 1, since a configured time of 0 would divide by zero below.
    const u32 blink = std::max<u32>(1, s->config.caretBlinkTime);
    // Even blink periods show the caret and odd ones hide it: with 530 ms it is on for 0 to 529
    // and off for 530 to 1059. The unsigned subtraction stays right when the tick count wraps.
    out->blinkOn = c.hideCount == 0 && ((s->backend->Ticks() - c.phaseStart) / blink) % 2 == 0;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Cursors.

CursorHandle LoadSystemCursor(u32 idc) {
    State* s = Current();
    if (!s ||
        std::find(std::begin(kSystemCursors), std::end(kSystemCursors), idc) == std::end(kSystemCursors))
        return kNoCursor;
    // A system cursor is made once and then shared, so repeated loads of one number give the same
    // handle.
    for (std::size_t i = 0; i < s->cursors.size(); ++i) {
        const CursorRec& r = s->cursors[i];
        if (r.used && r.systemId == idc) return static_cast<CursorHandle>(PackHandle(i, r.generation));
    }
    CursorRec* r = nullptr;
    const CursorHandle c = NewCursor(&r);
    r->systemId = idc;
    r->width = r->height = 32;
    return c;
}

CursorHandle CreateCursor(int hotX, int hotY, int width, int height, const u32* argb) {
    if (!Current() || !argb || width <= 0 || height <= 0 || width > 256 || height > 256) return kNoCursor;
    CursorRec* r = nullptr;
    const CursorHandle c = NewCursor(&r);
    r->width = width;
    r->height = height;
    // The hot spot is pulled inside the image: for width 32 it ends up between 0 and 31.
    r->hotX = std::clamp(hotX, 0, width - 1);
    r->hotY = std::clamp(hotY, 0, height - 1);
    r->argb.assign(argb, argb + static_cast<std::size_t>(width) * height);
    return c;
}

bool DestroyCursor(CursorHandle c) {
    CursorRec* r = FindCursor(c);
    if (!r) return false;
    if (r->systemId != 0) return true; // shared; they live as long as the desktop
    State& s = S();
    r->used = false;
    r->argb.clear();
    // The current cursor was just destroyed, so the backend must drop its shape, which pointed at
    // the record's pixels.
    if (s.cursor == c) {
        s.cursor = kNoCursor;
        ShowCurrentCursor();
    }
    return true;
}

CursorHandle SetCursor(CursorHandle c) {
    State* s = Current();
    if (!s) return kNoCursor;
    // A cursor that has since been destroyed counts as none, and so does an invalid new handle,
    // which therefore hides the cursor.
    const CursorHandle old = FindCursor(s->cursor) ? s->cursor : kNoCursor;
    const CursorHandle now = FindCursor(c) ? c : kNoCursor;
    if (now == old) return old;
    s->cursor = now;
    ShowCurrentCursor();
    return old;
}

CursorHandle GetCursor() {
    State* s = Current();
    return s && FindCursor(s->cursor) ? s->cursor : kNoCursor;
}

int ShowCursor(bool show) {
    State* s = Current();
    if (!s) return 0;
    // Calls nest through a count, and the cursor shows while it is 0 or more: from 0, two hides
    // give -2 and it takes two shows to bring it back. The backend hears only of the crossings.
    const bool wasShown = s->cursorCount >= 0;
    s->cursorCount += show ? 1 : -1;
    if (wasShown != (s->cursorCount >= 0)) ShowCurrentCursor();
    return s->cursorCount;
}

} // namespace plat
