/*
 * Shows the program's screen in an SDL window and turns SDL's events into InputEvents. Open loads
 * SDL and builds window, renderer and texture; Present converts a changed area into a kept ARGB
 * frame, uploads it and draws the texture enlarged by a whole factor and centred. Mouse positions
 * and cursor warps go through the same target rectangle, so the two directions agree. NextEvent
 * hands out one event per call and keeps surplus typed characters for later calls. Most calls do
 * nothing until Open has succeeded, and Close undoes it in reverse.
 */
#include "platform/sdl/sdl_backend.h"

#include "platform/clipboard/clipboard.h"
#include "platform/sdl/sdl_library.h"
#include "platform/window/codes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace plat {

namespace {

// Returns the virtual key for an SDL key, or 0 for one without a counterpart, which NextEvent
// drops. The extended flag tells apart keys sharing a code, such as Enter on the keypad from the
// main Return.
u32 KeyFromSdl(SDL_Keycode k, bool* extended) {
    *extended = false;
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<u32>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<u32>('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + static_cast<u32>(k - SDLK_F1);
    // SDL numbers F13 to F24 in a run apart from F1 to F12, hence the second range: F14 gives
    // VK_F1 + 13.
    if (k >= SDLK_F13 && k <= SDLK_F24) return VK_F1 + 12 + static_cast<u32>(k - SDLK_F13);
    // SDL places keypad 0 after 9, so only 1 to 9 form a range here and 0 is in the table.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD0 + 1 + static_cast<u32>(k - SDLK_KP_1);
    static const struct {
        SDL_Keycode sdl;
        u32 vk;
        bool extended;
    } kKeys[] = {
        {SDLK_BACKSPACE, VK_BACK, false},
        {SDLK_TAB, VK_TAB, false},
        {SDLK_RETURN, VK_RETURN, false},
        {SDLK_ESCAPE, VK_ESCAPE, false},
        {SDLK_SPACE, VK_SPACE, false},
        {SDLK_PAUSE, VK_PAUSE, false},
        {SDLK_CAPSLOCK, VK_CAPITAL, false},
        {SDLK_NUMLOCKCLEAR, VK_NUMLOCK, false},
        {SDLK_SCROLLLOCK, VK_SCROLL, false},
        {SDLK_PRINTSCREEN, VK_SNAPSHOT, false},
        {SDLK_LSHIFT, VK_LSHIFT, false},
        {SDLK_RSHIFT, VK_RSHIFT, false},
        {SDLK_LCTRL, VK_LCONTROL, false},
        {SDLK_LALT, VK_LMENU, false},
        {SDLK_LGUI, VK_LWIN, false},
        {SDLK_RGUI, VK_RWIN, false},
        {SDLK_APPLICATION, VK_APPS, false},
        {SDLK_SEMICOLON, VK_OEM_1, false},
        {SDLK_EQUALS, VK_OEM_PLUS, false},
        {SDLK_COMMA, VK_OEM_COMMA, false},
        {SDLK_MINUS, VK_OEM_MINUS, false},
        {SDLK_PERIOD, VK_OEM_PERIOD, false},
        {SDLK_SLASH, VK_OEM_2, false},
        {SDLK_BACKQUOTE, VK_OEM_3, false},
        {SDLK_LEFTBRACKET, VK_OEM_4, false},
        {SDLK_BACKSLASH, VK_OEM_5, false},
        {SDLK_RIGHTBRACKET, VK_OEM_6, false},
        {SDLK_QUOTE, VK_OEM_7, false},
        {SDLK_KP_0, VK_NUMPAD0, false},
        {SDLK_KP_MULTIPLY, VK_MULTIPLY, false},
        {SDLK_KP_PLUS, VK_ADD, false},
        {SDLK_KP_MINUS, VK_SUBTRACT, false},
        {SDLK_KP_PERIOD, VK_DECIMAL, false},
        {SDLK_RCTRL, VK_RCONTROL, true},
        {SDLK_RALT, VK_RMENU, true},
        {SDLK_KP_ENTER, VK_RETURN, true},
        {SDLK_KP_DIVIDE, VK_DIVIDE, true},
        {SDLK_INSERT, VK_INSERT, true},
        {SDLK_DELETE, VK_DELETE, true},
        {SDLK_HOME, VK_HOME, true},
        {SDLK_END, VK_END, true},
        {SDLK_PAGEUP, VK_PRIOR, true},
        {SDLK_PAGEDOWN, VK_NEXT, true},
        {SDLK_LEFT, VK_LEFT, true},
        {SDLK_RIGHT, VK_RIGHT, true},
        {SDLK_UP, VK_UP, true},
        {SDLK_DOWN, VK_DOWN, true},
    };
    for (const auto& key : kKeys)
        if (key.sdl == k) {
            *extended = key.extended;
            return key.vk;
        }
    return 0;
}

// Keys whose typing comes as text input right after them.
bool TypesText(u32 vk) {
    // Return, Tab, Backspace and Escape are left out, since SDL sends no text input for them.
    return (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') || vk == VK_SPACE ||
           (vk >= VK_OEM_1 && vk <= VK_OEM_3) || (vk >= VK_OEM_4 && vk <= VK_OEM_7) ||
           (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE && vk != 0x6C);
}

int FloorDiv(int a, int b) {
    // Rounds down where C++ division rounds towards zero: -1 by 2 gives -((1 + 2 - 1) / 2) = -1,
    // not 0. The divisor must be positive.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

// Decodes UTF-8 and keeps what CP1252 can hold; other characters and malformed sequences are left
// out without a substitute. For the euro sign, E2 82 AC, cp goes from 0x02 to 0x82 to 0x20AC,
// which kHigh maps to 0x80. Null gives an empty string.
std::string Utf8ToCp1252(const char* text) {
    static const std::pair<u32, u8> kHigh[] = {
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
        {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
        {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
        {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
        {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
    std::string out;
    if (!text) return out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        u32 cp;
        int extra;
        if (*p < 0x80) {
            cp = *p;
            extra = 0;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07;
            extra = 3;
        } else {
            ++p; // not a lead byte
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++p) {
            // The byte that breaks a sequence is not consumed, so the outer loop looks at it
            // afresh as a possible lead byte. The terminator fails this test too, which keeps a
            // cut-off sequence from running past the end.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
        }
        if (!ok) continue;
        // These codes are the same in CP1252. The range 0x80 to 0x9F differs and is reached only
        // through kHigh.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        for (const auto& [code, byte] : kHigh)
            if (code == cp) out.push_back(static_cast<char>(byte));
    }
    return out;
}

struct SdlBackend::Impl {
    Options options;
    const SdlLibrary* sdl = nullptr; // once loaded, for good
    bool open = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    int scale = 1;
    // The whole screen as last converted, width * height pixels; Present rewrites only the changed
    // area.
    std::vector<u32> frame;
    // The event type Wake pushes; all bits set when SDL had none left to give.
    u32 wakeEvent = 0;
    // The time WaitFrame counts the next frame from.
    u32 lastFrame = 0;
    std::map<u32, SDL_Cursor*> systemCursors;
    // The last cursor made from a program's own image. It belongs to the backend and is freed when
    // another replaces it or at Close.
    SDL_Cursor* ownCursor = nullptr;
    std::string pendingText;    // CP1252 characters of text input not yet handed on
    bool minimizeAsked = false; // the window is to be iconified: asked at minimizeAskedAt, not yet seen
    u32 minimizeAskedAt = 0;

    // The rectangle the picture fills inside the renderer's output, centred. A 640x480 screen at
    // scale 2 in an output of 1920x1080 gives 1280x960 at 320, 60. If the size query leaves ow and
    // oh as they were, the offsets are 0.
    SDL_Rect Target() const {
        int ow = width * scale, oh = height * scale;
        sdl->SDL_GetRendererOutputSize(renderer, &ow, &oh);
        return SDL_Rect{(ow - width * scale) / 2, (oh - height * scale) / 2, width * scale, height * scale};
    }
    // Turns a window position into a screen pixel. Positions in the border give coordinates
    // outside the screen: with the target at x 320 and scale 2, x 319 becomes -1, and rounding
    // towards zero would make it pixel 0.
    Point ToScreen(int x, int y) const {
        const SDL_Rect t = Target();
        return {FloorDiv(x - t.x, scale), FloorDiv(y - t.y, scale)};
    }
    // Draws without presenting, so that ReadWindow can read the pixels in between. The clear is
    // needed because the copy does not cover the border around the target.
    void Render() {
        sdl->SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        sdl->SDL_RenderClear(renderer);
        const SDL_Rect t = Target();
        sdl->SDL_RenderCopy(renderer, texture, nullptr, &t);
    }
};

SdlBackend::SdlBackend() : SdlBackend(Options{}) {}

SdlBackend::SdlBackend(Options options) : m(std::make_unique<Impl>()) {
    m->options = std::move(options);
}

SdlBackend::~SdlBackend() {
    Close();
}

bool SdlBackend::DisplayNamed() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as not set.
    return (x && *x) || (wl && *wl);
}

bool SdlBackend::Open(const Screen& screen) {
    if (m->open) return true;
    std::string why;
    m->sdl = LoadSdlLibrary(&why);
    if (!m->sdl) {
        m_error = "cannot load SDL: " + why;
        return false;
    }
    // Nearest-pixel scaling keeps enlarged pixels sharp. SDL reads the hint when a texture is
    // created, so it has to come before that.
    m->sdl->SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // Lets the click that brings the window to the front also arrive as a button event.
    m->sdl->SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (m->sdl->SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        m_error = std::string("cannot start SDL video: ") + m->sdl->SDL_GetError();
        return false;
    }
    // SDL falls back to drivers that show nothing; they serve only when asked for by name.
    const char* driver = m->sdl->SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        m_error = "no display to open a window on";
        m->sdl->SDL_Quit();
        return false;
    }
    m->width = screen.Width();
    m->height = screen.Height();
    int scale = m->options.scale;
    if (scale <= 0) {
        SDL_Rect usable;
        scale = 1;
        // With no scale given, the largest whole factor that fits is taken, and at least 1: usable
        // bounds of 1920x1040 and a 640x480 screen give min(3, 2) = 2.
        if (m->sdl->SDL_GetDisplayUsableBounds(0, &usable) == 0)
            scale = std::max(1, std::min(usable.w / m->width, usable.h / m->height));
    }
    m->scale = scale;
    m->window =
        m->sdl->SDL_CreateWindow(m->options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 m->width * scale, m->height * scale, SDL_WINDOW_SHOWN);
    // The software renderer is tried only where no accelerated one can be made.
    if (m->window) m->renderer = m->sdl->SDL_CreateRenderer(m->window, -1, SDL_RENDERER_ACCELERATED);
    if (m->window && !m->renderer)
        m->renderer = m->sdl->SDL_CreateRenderer(m->window, -1, SDL_RENDERER_SOFTWARE);
    if (m->renderer)
        m->texture = m->sdl->SDL_CreateTexture(m->renderer, SDL_PIXELFORMAT_ARGB8888,
                                               SDL_TEXTUREACCESS_STREAMING, m->width, m->height);
    if (!m->texture) {
        m_error = std::string("cannot open the window: ") + m->sdl->SDL_GetError();
        // Close returns at once unless open is set, so it is set here to have the parts already
        // made torn down. The error text is fetched first, as later SDL calls may change it.
        m->open = true;
        Close();
        return false;
    }
    m->wakeEvent = m->sdl->SDL_RegisterEvents(1);
    // Opaque black until the first Present fills it.
    m->frame.assign(static_cast<std::size_t>(m->width) * m->height, 0xFF000000u);
    m->sdl->SDL_StartTextInput();
    m->open = true;
    m->lastFrame = m->sdl->SDL_GetTicks();
    // Plain text put on the clipboard reaches the desktop's clipboard while the window is open (SDL is loaded
    // by then, for good).
    SetDesktopClipboardSink(
        [](const std::string& utf8) { LoadSdlLibrary()->SDL_SetClipboardText(utf8.c_str()); });
    return true;
}

void SdlBackend::Close() {
    if (!m || !m->open) return;
    // Unhooked first, so that no clipboard text is sent to SDL while it shuts down. Texture,
    // renderer and window then go in that order, each before the one it was made from.
    SetDesktopClipboardSink(nullptr);
    for (auto& [id, c] : m->systemCursors)
        m->sdl->SDL_FreeCursor(c);
    m->systemCursors.clear();
    if (m->ownCursor) m->sdl->SDL_FreeCursor(m->ownCursor);
    m->ownCursor = nullptr;
    if (m->texture) m->sdl->SDL_DestroyTexture(m->texture);
    if (m->renderer) m->sdl->SDL_DestroyRenderer(m->renderer);
    if (m->window) m->sdl->SDL_DestroyWindow(m->window);
    m->texture = nullptr;
    m->renderer = nullptr;
    m->window = nullptr;
    m->sdl->SDL_Quit();
    m->open = false;
}

u32 SdlBackend::Ticks() {
    return m->sdl ? m->sdl->SDL_GetTicks() : 0;
}

int SdlBackend::Scale() const {
    return m->scale;
}

u32 SdlBackend::WindowId() const {
    return m->window ? m->sdl->SDL_GetWindowID(m->window) : 0;
}

// Looks first at an overdue minimise request, then at characters left from earlier text, and only
// then at SDL's queue. False means that nothing is waiting.
bool SdlBackend::NextEvent(InputEvent* out) {
    if (!m->open) return false;
    // A desktop without a window manager never iconifies the window: the program's window comes back rather
    // than stay minimised in a window that shows nothing and has no way back.
    constexpr u32 kIconifyMs = 1000;
    // The unsigned difference holds across a wrap of the tick counter: asked at 0xFFFFFF00 and now
    // 0x2E8 gives 1000.
    if (m->minimizeAsked && m->sdl->SDL_GetTicks() - m->minimizeAskedAt >= kIconifyMs) {
        // Cleared whether or not the window was iconified, so one request yields at most one
        // Restore from here.
        m->minimizeAsked = false;
        if (!(m->sdl->SDL_GetWindowFlags(m->window) & SDL_WINDOW_MINIMIZED)) {
            *out = InputEvent{};
            out->kind = InputEvent::Kind::Restore;
            out->time = m->sdl->SDL_GetTicks();
            return true;
        }
    }
    // Handed out before new events are polled, so that characters of one text stay together and
    // ahead of later keys.
    if (!m->pendingText.empty()) {
        *out = InputEvent{};
        out->kind = InputEvent::Kind::Character;
        out->time = m->sdl->SDL_GetTicks();
        out->character = static_cast<u8>(m->pendingText.front());
        m->pendingText.erase(0, 1);
        return true;
    }
    SDL_Event e;
    while (m->sdl->SDL_PollEvent(&e)) {
        InputEvent ev;
        ev.time = e.common.timestamp;
        auto give = [&](InputEvent::Kind kind) {
            ev.kind = kind;
            *out = ev;
            return true;
        };
        switch (e.type) {
        case SDL_QUIT:
            return give(InputEvent::Kind::Close);
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                return give(InputEvent::Kind::Close);
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                return give(InputEvent::Kind::Activate);
            case SDL_WINDOWEVENT_FOCUS_LOST:
                return give(InputEvent::Kind::Deactivate);
            case SDL_WINDOWEVENT_MINIMIZED:
                m->minimizeAsked = false;
                return give(InputEvent::Kind::Minimize);
            case SDL_WINDOWEVENT_RESTORED:
                return give(InputEvent::Kind::Restore);
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // The texture still holds the last picture, so it can be drawn again, centred
                // anew, without asking the program.
                m->Render();
                m->sdl->SDL_RenderPresent(m->renderer);
                continue;
            default:
                // Continues the polling loop, not just the switch: an event of no interest must
                // not end the search for the next one.
                continue;
            }
        case SDL_MOUSEMOTION:
            ev.pt = m->ToScreen(e.motion.x, e.motion.y);
            return give(InputEvent::Kind::MouseMove);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT &&
                e.button.button != SDL_BUTTON_MIDDLE)
                continue;
            ev.button = e.button.button == SDL_BUTTON_LEFT    ? InputEvent::kLeft
                        : e.button.button == SDL_BUTTON_RIGHT ? InputEvent::kRight
                                                              : InputEvent::kMiddle;
            ev.pt = m->ToScreen(e.button.x, e.button.y);
            return give(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::ButtonDown
                                                      : InputEvent::Kind::ButtonUp);
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            ev.vk = KeyFromSdl(e.key.keysym.sym, &ev.extended);
            if (ev.vk == 0) continue;
            ev.repeat = e.key.repeat != 0;
            if (e.type == SDL_KEYDOWN && TypesText(ev.vk)) {
                // The character this key types arrives as text input right behind it, if at all.
                m->sdl->SDL_PumpEvents();
                SDL_Event next;
                // Only the head of the queue is looked at, and it is removed only if it is text
                // input. Text behind some other event stays put, so it is not credited to this key
                // and the order is kept.
                if (m->sdl->SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                    next.type == SDL_TEXTINPUT &&
                    m->sdl->SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1) {
                    const std::string cp = Utf8ToCp1252(next.text.text);
                    if (!cp.empty()) {
                        ev.character = static_cast<u8>(cp[0]);
                        // The key event carries one character. If the text converts to two, the
                        // second comes from the next NextEvent call as a Character event.
                        m->pendingText += cp.substr(1);
                    }
                }
            }
            return give(e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp);
        }
        case SDL_TEXTINPUT: {
            // Text that no key press above has claimed, such as that of an input method, arrives
            // as a Character event of its own.
            const std::string cp = Utf8ToCp1252(e.text.text);
            if (cp.empty()) continue;
            ev.character = static_cast<u8>(cp[0]);
            m->pendingText += cp.substr(1);
            return give(InputEvent::Kind::Character);
        }
        default:
            continue;
        }
    }
    return false;
}

void SdlBackend::Wait(u32 timeoutMs) {
    if (!m->open) return;
    // Bounded, so that signals and other sources are looked at again soon.
    const u32 t = std::min<u32>(timeoutMs, 100);
    // With a null event pointer SDL leaves the event in its queue, where NextEvent then finds it.
    m->sdl->SDL_WaitEventTimeout(nullptr, static_cast<int>(t));
}

void SdlBackend::Wake() {
    // Without a registered event type there is nothing to push, and Wait ends by its time limit
    // instead.
    if (!m->open || m->wakeEvent == static_cast<u32>(-1)) return;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    // NextEvent passes over this type in its default case; its arrival alone ends the wait.
    e.type = m->wakeEvent;
    m->sdl->SDL_PushEvent(&e);
}

void SdlBackend::Present(const Screen& screen, const Rect& area, const std::vector<Rect>& caret) {
    // The frame and the texture were sized at Open, so a screen of another size cannot be written
    // into them.
    if (!m->open || screen.Width() != m->width || screen.Height() != m->height) return;
    const Rect a = area.Intersect(screen.Bounds());
    if (!a.IsEmpty()) {
        // The area's first pixel inside the full frame: at width 640, top 2 and left 10 give index
        // 1290. Both calls below step by the full screen width, not the area's, to reach the next
        // row.
        u32* at = m->frame.data() + static_cast<std::size_t>(a.top) * m->width + a.left;
        screen.ConvertToArgb(a, at, m->width, caret);
        const SDL_Rect r{a.left, a.top, a.Width(), a.Height()};
        m->sdl->SDL_UpdateTexture(m->texture, &r, at, m->width * 4);
    }
    // Drawn whole even when the area is empty or small, since SDL does not promise to keep the
    // back buffer's contents after a present.
    m->Render();
    m->sdl->SDL_RenderPresent(m->renderer);
}

void SdlBackend::WaitFrame() {
    if (!m->open) return;
    constexpr u32 kFrame = 16;
    const u32 now = m->sdl->SDL_GetTicks();
    const u32 next = m->lastFrame + kFrame;
    // With lastFrame 1000 and now 1006, the next frame is due at 1016 and the wait is 10 ms. The
    // signed test recognises a due time already past, where the unsigned difference would be huge.
    if (static_cast<i32>(next - now) > 0 && next - now <= kFrame) m->sdl->SDL_Delay(next - now);
    // A late frame restarts the count from the present time: at 1030 the next is due at 1046, and
    // missed frames are not made up in a burst.
    m->lastFrame = std::max(m->sdl->SDL_GetTicks(), next);
    m->sdl->SDL_PumpEvents();
}

// Null hides the cursor. A system id uses a cursor made once and kept until Close, and an image
// makes a new one each time. If neither yields a cursor, the one in use stays and is shown.
void SdlBackend::SetCursorShape(const CursorShape* shape) {
    if (!m->open) return;
    if (!shape) {
        m->sdl->SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_Cursor* c = nullptr;
    if (shape->systemId != 0) {
        auto it = m->systemCursors.find(shape->systemId);
        if (it == m->systemCursors.end()) {
            // Ids not listed below get the arrow.
            SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
            switch (shape->systemId) {
            case IDC_IBEAM:
                id = SDL_SYSTEM_CURSOR_IBEAM;
                break;
            case IDC_WAIT:
                id = SDL_SYSTEM_CURSOR_WAIT;
                break;
            case IDC_CROSS:
                id = SDL_SYSTEM_CURSOR_CROSSHAIR;
                break;
            case IDC_SIZEALL:
                id = SDL_SYSTEM_CURSOR_SIZEALL;
                break;
            case IDC_NO:
                id = SDL_SYSTEM_CURSOR_NO;
                break;
            case IDC_HAND:
                id = SDL_SYSTEM_CURSOR_HAND;
                break;
            case IDC_APPSTARTING:
                id = SDL_SYSTEM_CURSOR_WAITARROW;
                break;
            default:
                break;
            }
            it = m->systemCursors.emplace(shape->systemId, m->sdl->SDL_CreateSystemCursor(id)).first;
        }
        c = it->second;
    } else if (shape->argb && shape->width > 0 && shape->height > 0) {
        const int s = m->scale;
        SDL_Surface* surf = m->sdl->SDL_CreateRGBSurfaceWithFormat(0, shape->width * s, shape->height * s, 32,
                                                                   SDL_PIXELFORMAT_ARGB8888);
        if (surf) {
            for (int y = 0; y < surf->h; ++y) {
                // Rows are found by the surface's pitch, which may be wider than its pixels.
                auto* row = reinterpret_cast<u32*>(static_cast<u8*>(surf->pixels) + y * surf->pitch);
                for (int x = 0; x < surf->w; ++x)
                    row[x] = shape->argb[(y / s) * shape->width + x / s];
            }
            SDL_Cursor* own = m->sdl->SDL_CreateColorCursor(surf, shape->hotX * s, shape->hotY * s);
            m->sdl->SDL_FreeSurface(surf);
            if (own) {
                // The new cursor is set before the old one is freed, so that the cursor in use is
                // not the one destroyed.
                m->sdl->SDL_SetCursor(own);
                if (m->ownCursor) m->sdl->SDL_FreeCursor(m->ownCursor);
                m->ownCursor = own;
                m->sdl->SDL_ShowCursor(SDL_ENABLE);
                return;
            }
        }
    }
    if (c) m->sdl->SDL_SetCursor(c);
    m->sdl->SDL_ShowCursor(SDL_ENABLE);
}

void SdlBackend::WarpCursor(Point p) {
    if (!m->open) return;
    const SDL_Rect t = m->Target();
    // The reverse of ToScreen, aimed at the middle of the enlarged pixel: at scale 3 with no
    // border, x 10 goes to 31, which ToScreen turns back into 10.
    m->sdl->SDL_WarpMouseInWindow(m->window, t.x + p.x * m->scale + m->scale / 2,
                                  t.y + p.y * m->scale + m->scale / 2);
}

void SdlBackend::SetMinimized(bool minimized) {
    if (!m->open) return;
    const bool now = (m->sdl->SDL_GetWindowFlags(m->window) & SDL_WINDOW_MINIMIZED) != 0;
    // Starts the time limit NextEvent watches, but only if the window is not minimised yet; a
    // request to restore cancels it.
    m->minimizeAsked = minimized && !now;
    m->minimizeAskedAt = m->sdl->SDL_GetTicks();
    if (now == minimized) return;
    if (minimized)
        m->sdl->SDL_MinimizeWindow(m->window);
    else
        m->sdl->SDL_RestoreWindow(m->window);
}

void SdlBackend::Raise() {
    if (m->open) m->sdl->SDL_RaiseWindow(m->window);
}

bool SdlBackend::ReadWindow(std::vector<u32>* out, int* width, int* height) {
    if (!m->open || !out) return false;
    int w = 0, h = 0;
    m->sdl->SDL_GetRendererOutputSize(m->renderer, &w, &h);
    out->assign(static_cast<std::size_t>(w) * h, 0);
    // Drawn afresh and read before the present, as the back buffer may not be relied on
    // afterwards. The result has the size of the renderer's output, border included, not that of
    // the screen.
    m->Render();
    const int rc =
        m->sdl->SDL_RenderReadPixels(m->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out->data(), w * 4);
    m->sdl->SDL_RenderPresent(m->renderer);
    // On failure width and height are left alone, but out has already been resized.
    if (rc != 0) return false;
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

} // namespace plat
