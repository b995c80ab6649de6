/*
 * A display and input backend without a window: time is a virtual counter, input is a queue sorted
 * by time, and the picture stays in memory. Waiting jumps the clock to the next event, timeout or
 * listener's wish, and MoveTo stops at the wishes on the way so that timed work runs at its own
 * time. Present stores palette indexes; Convert turns them into colours later, when the picture is
 * read or the pending batch must end. LoadScript and Queue fill one queue, from which NextEvent
 * hands out due input and writes due screenshots itself.
 */
#include "platform/headless/headless_backend.h"

#include "platform/window/codes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <png.h>
#include <sstream>

namespace plat {

HeadlessBackend::HeadlessBackend(u32 startTicks) : m_now(startTicks) {}

HeadlessBackend::~HeadlessBackend() {
    if (m_listener) m_listener->ClockGone();
}

void HeadlessBackend::SetClockListener(ClockListener* listener) {
    m_listener = listener;
    // A wish of the former listener must not stop the clock for the new one, which is told the
    // time at once so that its own first wish is known.
    m_hasWish = false;
    if (m_listener) Tell();
}

// Tells the listener the present time and keeps its answer, a delay from now, as an absolute time.
// kInfinite means it wants no stop.
void HeadlessBackend::Tell() {
    const u32 delay = m_listener->ClockMoved(m_now);
    m_hasWish = delay != kInfinite;
    // A delay of 0 counts as 1, so the wish lies ahead of the clock and the loop in MoveTo gets on
    // with each turn.
    if (m_hasWish) m_wishAt = m_now + std::max<u32>(delay, 1);
}

// Moves the clock in steps. With now 100, target 125 and a listener that asks for 10 each time, it
// is told at 100, 110, 120 and 125. The target is passed by value because Tell rewrites m_wishAt,
// which Wait passes in.
void HeadlessBackend::MoveTo(u32 target) {
    if (m_listener) Tell(); // what it started since the clock last moved
    // The signed difference keeps the order right when the tick counter wraps past 0xFFFFFFFF. A
    // wish exactly at the target is left to the last Tell, so that time is not told twice.
    while (m_listener && m_hasWish && static_cast<i32>(target - m_wishAt) > 0) {
        m_now = m_wishAt;
        Tell();
    }
    m_now = target;
    if (m_listener) Tell();
}

bool HeadlessBackend::Open(const Screen& screen) {
    m_width = screen.Width();
    m_height = screen.Height();
    // An empty frame no longer matches the size, which makes Convert start again from black even
    // when the new size equals the old one.
    m_frame.clear(); // made when first read
    m_indexes.assign(static_cast<std::size_t>(m_width) * m_height, 0);
    m_pending.clear();
    return true;
}

void HeadlessBackend::Close() {}

u32 HeadlessBackend::Ticks() {
    return m_now;
}

void HeadlessBackend::Advance(u32 ms) {
    MoveTo(m_now + ms);
}

bool HeadlessBackend::NextEvent(InputEvent* out) {
    // The queue is sorted, so when its first event is not yet due none is. The loop goes on past
    // screenshots, which are done here and not handed to the caller.
    while (!m_events.empty() && static_cast<i32>(m_now - m_events.front().ev.time) >= 0) {
        Timed t = std::move(m_events.front());
        m_events.pop_front();
        if (!t.screenshot.empty()) {
            std::string error;
            // Written when its turn in the queue comes, so it shows what was presented up to then.
            // A failure is reported and counted but does not hold up the events behind it.
            if (!WriteScreenshot(t.screenshot, &error)) {
                std::fprintf(stderr, "quarn: %s\n", error.c_str());
                ++m_failedScreenshots;
            }
            continue;
        }
        *out = t.ev;
        return true;
    }
    return false;
}

// Ends at the earlier of the first event and the timeout: with now 1000 and an event at 1030, a
// timeout of 50 stops at 1030 and one of 20 at 1020. An overdue event counts as 0 ms away, yet
// MoveTo still tells the listener.
void HeadlessBackend::Wait(u32 timeoutMs) {
    if (!m_events.empty()) {
        const u32 now = m_now;
        const u32 untilEvent =
            static_cast<i32>(m_events.front().ev.time - now) > 0 ? m_events.front().ev.time - now : 0;
        if (timeoutMs == kInfinite || untilEvent <= timeoutMs) {
            MoveTo(now + untilEvent);
            return;
        }
    }
    if (timeoutMs != kInfinite) {
        MoveTo(m_now + timeoutMs);
        return;
    }
    // Sound that plays moves the clock to its next event.
    if (m_listener) Tell();
    // One wish ends the wait, so the caller can look at what the listener did before it waits
    // again.
    if (m_listener && m_hasWish) {
        MoveTo(m_wishAt);
        return;
    }
    // Nothing can happen on the virtual clock: only another thread's message can end the wait.
    std::unique_lock<std::mutex> lock(m_wakeLock);
    // The flag keeps a Wake that came before this wait, which then returns at once. It is cleared
    // only here, so a Wake during a wait on the virtual clock also lasts until this point.
    m_wakeSignal.wait(lock, [this] { return m_woken; });
    m_woken = false;
}

void HeadlessBackend::LetTimePass() {
    // An event that is due comes first; else a pass of the spinning program takes a millisecond, as it would
    // on a real clock, so that what spins without telling the clock (a moving sprite) sees its times come.
    // The clock stops on the way where the listener asks. Either way the listener hears of the time first
    // (MoveTo tells it before it moves the clock).
    if (!m_events.empty() && static_cast<i32>(m_events.front().ev.time - m_now) <= 0) {
        if (m_listener) Tell();
        return;
    }
    MoveTo(m_now + kSpinMs);
}

void HeadlessBackend::Wake() {
    {
        // Set under the lock, so it cannot fall between the waiter's look at the flag and its
        // going to sleep, where the signal would be lost.
        std::lock_guard<std::mutex> lock(m_wakeLock);
        m_woken = true;
    }
    m_wakeSignal.notify_all();
}

// Copies the changed indexes and notes the area as pending. Areas that share a palette and caret
// are batched, so many presents between two reads cost one conversion.
void HeadlessBackend::Present(const Screen& screen, const Rect& area, const std::vector<Rect>& caret) {
    if (screen.Width() != m_width || screen.Height() != m_height) Open(screen);
    const Rect a = area.Intersect(screen.Bounds());
    ++m_presents;
    if (a.IsEmpty()) return;
    u32 argb[256];
    for (int i = 0; i < 256; ++i) argb[i] = screen.ArgbOf(i);
    // Must come before the copy below: the pending areas belong to the old colours and caret, and
    // m_indexes still holds their pixels. The limit of 64 keeps the list, which is searched at
    // every present, short.
    if (!m_pending.empty() &&
        (std::memcmp(argb, m_pendingArgb, sizeof argb) != 0 || caret != m_pendingCaret || m_pending.size() >= 64))
        Convert();
    if (m_pending.empty()) {
        std::memcpy(m_pendingArgb, argb, sizeof argb);
        m_pendingCaret = caret;
    }
    for (int y = a.top; y < a.bottom; ++y)
        std::memcpy(m_indexes.data() + static_cast<std::size_t>(y) * m_width + a.left, screen.Row(y) + a.left,
                    static_cast<std::size_t>(a.Width()));
    // An area turned later turns what it holds of the earlier ones from the same indexes.
    auto inside = [](const Rect& r, const Rect& outer) { return r.Intersect(outer) == r; };
    // An area inside a pending one is already covered, since its new indexes are read when that
    // one is turned. In the other direction, the smaller pending areas are dropped below.
    for (const Rect& r : m_pending)
        if (inside(a, r)) return;
    std::erase_if(m_pending, [&](const Rect& r) { return inside(r, a); });
    m_pending.push_back(a);
}

// Brings m_frame up to date with the pending areas. It is const because the readers call it, and
// with nothing pending it does no more than make a missing frame.
void HeadlessBackend::Convert() const {
    const std::size_t size = static_cast<std::size_t>(m_width) * m_height;
    if (m_frame.size() != size) m_frame.assign(size, 0xFF000000u); // black until presented
    for (const Rect& a : m_pending) {
        for (int y = a.top; y < a.bottom; ++y) {
            const u8* src = m_indexes.data() + static_cast<std::size_t>(y) * m_width;
            u32* dst = m_frame.data() + static_cast<std::size_t>(y) * m_width;
            for (int x = a.left; x < a.right; ++x) dst[x] = m_pendingArgb[src[x]];
        }
        // The caret shows the inverse colour.
        for (const Rect& inv : m_pendingCaret) {
            // Clipped to the area being turned, so a caret outside what was presented is not
            // drawn. The area was filled with plain colours first, which wipes an earlier caret
            // there.
            const Rect ic = inv.Intersect(a);
            for (int y = ic.top; y < ic.bottom; ++y) {
                const u8* src = m_indexes.data() + static_cast<std::size_t>(y) * m_width;
                u32* dst = m_frame.data() + static_cast<std::size_t>(y) * m_width;
                // The index is inverted, not the colour: index 0 shows entry 255, and 15 shows
                // 240.
                for (int x = ic.left; x < ic.right; ++x) dst[x] = m_pendingArgb[src[x] ^ 0xFF];
            }
        }
    }
    m_pending.clear();
}

void HeadlessBackend::SetCursorShape(const CursorShape* shape) {
    m_cursorVisible = shape != nullptr;
    m_cursorId = shape ? shape->systemId : 0;
}

u32 HeadlessBackend::FramePixel(int x, int y) const {
    // Outside the picture the answer is 0, which differs from the opaque black 0xFF000000 of a
    // pixel not yet presented.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    Convert();
    return m_frame[static_cast<std::size_t>(y) * m_width + x];
}

bool HeadlessBackend::WriteScreenshot(const std::string& path, std::string* error) const {
    Convert();
    return WritePng(path, m_frame.data(), m_width, m_height, error);
}

void HeadlessBackend::Queue(const InputEvent& ev) {
    Timed t;
    t.ev = ev;
    QueueTimed(std::move(t));
}

// Keeps the queue in order of time. A time already past becomes now, so it cannot sort ahead of
// events that are due.
void HeadlessBackend::QueueTimed(Timed t) {
    if (static_cast<i32>(t.ev.time - m_now) < 0) t.ev.time = m_now;
    // upper_bound puts an event behind those of the same time, so equal times keep the order in
    // which they were queued; the down and up of a click rely on this.
    auto it = std::upper_bound(m_events.begin(), m_events.end(), t.ev.time, [](u32 time, const Timed& x) {
        return static_cast<i32>(time - x.ev.time) < 0;
    });
    m_events.insert(it, std::move(t));
}

namespace {

struct KeyName {
    const char* name;
    u32 vk;
};

constexpr KeyName kKeyNames[] = {
    {"BACK", VK_BACK},     {"BACKSPACE", VK_BACK},   {"TAB", VK_TAB},        {"RETURN", VK_RETURN},
    {"ENTER", VK_RETURN},  {"SHIFT", VK_SHIFT},      {"LSHIFT", VK_LSHIFT},  {"RSHIFT", VK_RSHIFT},
    {"CTRL", VK_CONTROL},  {"CONTROL", VK_CONTROL},  {"LCTRL", VK_LCONTROL}, {"RCTRL", VK_RCONTROL},
    {"ALT", VK_MENU},      {"MENU", VK_MENU},        {"LALT", VK_LMENU},     {"RALT", VK_RMENU},
    {"PAUSE", VK_PAUSE},   {"CAPSLOCK", VK_CAPITAL}, {"ESCAPE", VK_ESCAPE},  {"ESC", VK_ESCAPE},
    {"SPACE", VK_SPACE},   {"PAGEUP", VK_PRIOR},     {"PRIOR", VK_PRIOR},    {"PAGEDOWN", VK_NEXT},
    {"NEXT", VK_NEXT},     {"END", VK_END},          {"HOME", VK_HOME},      {"LEFT", VK_LEFT},
    {"UP", VK_UP},         {"RIGHT", VK_RIGHT},      {"DOWN", VK_DOWN},      {"INSERT", VK_INSERT},
    {"DELETE", VK_DELETE}, {"NUMLOCK", VK_NUMLOCK},
};

// Takes the whole string or nothing, and leaves *out alone on failure. Base 0 lets the prefix
// choose: "0x1B" is 27, "010" is octal 8, and "09" fails because the 9 is left over.
bool ParseInt(const std::string& s, long min, long max, long* out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 0);
    if (errno != 0 || end == s.c_str() || *end != 0 || v < min || v > max) return false;
    *out = v;
    return true;
}

bool ParseKey(std::string s, u32* vk) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    // Letters and digits have their upper-case character as key code. This comes first, so "F" is
    // the letter and "5" the digit key, not code 5.
    if (s.size() == 1 && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= '0' && s[0] <= '9'))) {
        *vk = static_cast<u32>(s[0]);
        return true;
    }
    long n = 0;
    // "F12" gives n = 12 and so VK_F1 + 11.
    if (s.size() >= 2 && s[0] == 'F' && ParseInt(s.substr(1), 1, 24, &n)) {
        *vk = VK_F1 + static_cast<u32>(n - 1);
        return true;
    }
    // The X is a capital because the text was raised above; strtol accepts either case.
    if (s.size() > 2 && s[0] == '0' && s[1] == 'X' && ParseInt(s, 1, 254, &n)) {
        *vk = static_cast<u32>(n);
        return true;
    }
    for (const KeyName& k : kKeyNames)
        if (s == k.name) {
            *vk = k.vk;
            return true;
        }
    return false;
}

// The text after the first `words` words of the line, without the blanks around it; a text in double quotes
// loses its quotes. False when there is none, or when something follows the closing quote.
bool RestOfLine(const std::string& line, int words, std::string* out) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t at = 0;
    for (int i = 0; i < words; ++i) {
        while (at < line.size() && blank(line[at])) ++at;
        while (at < line.size() && !blank(line[at])) ++at;
    }
    while (at < line.size() && blank(line[at])) ++at;
    std::size_t end = line.size();
    while (end > at && blank(line[end - 1])) --end;
    std::string text = line.substr(at, end - at);
    if (!text.empty() && text[0] == '"') {
        const std::size_t close = text.find('"', 1);
        // One test for two errors: text after the closing quote, and no closing quote at all,
        // where find gives npos.
        if (close != text.size() - 1) return false;
        text = text.substr(1, close - 1);
    }
    if (text.empty()) return false;
    *out = text;
    return true;
}

bool ParseButton(const std::string& s, u8* button) {
    if (s == "left")
        *button = InputEvent::kLeft;
    else if (s == "right")
        *button = InputEvent::kRight;
    else if (s == "middle")
        *button = InputEvent::kMiddle;
    else
        return false;
    return true;
}

} // namespace

// All or nothing: the events gather in parsed and reach the queue only when every line was
// accepted, so a bad script leaves the queue as it was. Lines need not be in order of time.
bool HeadlessBackend::LoadScript(const std::string& text, std::string* error) {
    std::vector<Timed> parsed;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "input script line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;)
            w.push_back(x);
        if (w.empty() || w[0][0] == '#') continue;
        long at = 0;
        // The upper limit is the largest offset that the signed comparison of times still sees as
        // ahead; one more would count as past.
        if (!ParseInt(w[0], 0, 0x7FFFFFFF, &at)) return fail("the time must be a number of milliseconds");
        if (w.size() < 2) return fail("a command must follow the time");
        const std::string& cmd = w[1];
        Timed t;
        // Script times count from the moment of loading, not from tick 0.
        t.ev.time = m_now + static_cast<u32>(at);
        auto point = [&](std::size_t i, Point* p) {
            long x = 0, y = 0;
            // The coordinates must be the last words of the line, so anything after them is an
            // error too.
            if (w.size() != i + 2 || !ParseInt(w[i], -32768, 32767, &x) ||
                !ParseInt(w[i + 1], -32768, 32767, &y))
                return false;
            *p = {static_cast<i32>(x), static_cast<i32>(y)};
            return true;
        };
        if (cmd == "move") {
            t.ev.kind = InputEvent::Kind::MouseMove;
            if (!point(2, &t.ev.pt)) return fail("move needs x and y");
            parsed.push_back(t);
        } else if (cmd == "down" || cmd == "up" || cmd == "click") {
            if (w.size() < 3 || !ParseButton(w[2], &t.ev.button))
                return fail("the button must be left, right or middle");
            if (!point(3, &t.ev.pt)) return fail(cmd + " needs a button, x and y");
            t.ev.kind = cmd == "up" ? InputEvent::Kind::ButtonUp : InputEvent::Kind::ButtonDown;
            parsed.push_back(t);
            // A click is two events with the same time, down first.
            if (cmd == "click") {
                t.ev.kind = InputEvent::Kind::ButtonUp;
                parsed.push_back(t);
            }
        } else if (cmd == "keydown" || cmd == "keyup" || cmd == "key") {
            if (w.size() != 3 || !ParseKey(w[2], &t.ev.vk)) return fail("unknown key");
            t.ev.kind = cmd == "keyup" ? InputEvent::Kind::KeyUp : InputEvent::Kind::KeyDown;
            parsed.push_back(t);
            if (cmd == "key") {
                t.ev.kind = InputEvent::Kind::KeyUp;
                parsed.push_back(t);
            }
        } else if (cmd == "char") {
            long c = 0;
            if (w.size() != 3) return fail("char needs one character");
            // A single character stands for itself: "5" is the character 5, while code 5 is
            // written 0x05. A blank splits words and so needs its code, 0x20.
            if (w[2].size() == 1)
                c = static_cast<unsigned char>(w[2][0]);
            else if (!ParseInt(w[2], 1, 255, &c))
                return fail("char needs one character or a code 0x01-0xFF");
            t.ev.kind = InputEvent::Kind::Character;
            t.ev.character = static_cast<u8>(c);
            parsed.push_back(t);
        } else if (cmd == "close" || cmd == "activate" || cmd == "deactivate" || cmd == "minimize" ||
                   cmd == "restore") {
            if (w.size() != 2) return fail(cmd + " takes no arguments");
            t.ev.kind = cmd == "close"        ? InputEvent::Kind::Close
                        : cmd == "activate"   ? InputEvent::Kind::Activate
                        : cmd == "deactivate" ? InputEvent::Kind::Deactivate
                        : cmd == "minimize"   ? InputEvent::Kind::Minimize
                                              : InputEvent::Kind::Restore;
            parsed.push_back(t);
        } else if (cmd == "screenshot") {
            // Read from the raw line, as splitting into words would lose the number of blanks
            // within a name. The event needs no kind, because NextEvent looks at the screenshot
            // name first.
            if (!RestOfLine(line, 2, &t.screenshot))
                return fail("screenshot needs a file name (in double quotes when it has blanks at its ends)");
            parsed.push_back(t);
        } else {
            return fail("unknown command \"" + cmd + "\"");
        }
    }
    // Done in script order, which QueueTimed keeps for lines of equal time.
    for (Timed& t : parsed)
        QueueTimed(std::move(t));
    return true;
}

bool WritePng(const std::string& path, const u32* argb, int width, int height, std::string* error,
              PngFilter filter) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot write " + path + ": " + why;
        return false;
    };
    if (!argb || width <= 0 || height <= 0) return fail("no picture");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail(std::strerror(errno));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return fail("out of memory");
    }
    // Made before setjmp, so that it is alive on the error path too and is freed by the ordinary
    // return.
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    // libpng reports an error by jumping back here, with a value other than 0; both the structures
    // and the file are then released in this one place.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return fail("write error");
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (filter == PngFilter::None) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const u32* src = argb + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            // The alpha byte is dropped: 0xFF336699 is written as 33, 66, 99.
            row[x * 3 + 0] = static_cast<png_byte>(src[x] >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only now, so a full disk can show first at the close.
    if (std::fclose(f) != 0) return fail(std::strerror(errno));
    return true;
}

} // namespace plat
