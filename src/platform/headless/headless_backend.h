#pragma once

#include "platform/window/backend.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// The backend for tests and runs without a display: a virtual clock that moves only when waited on or
// advanced, input from a script of timed events, and the presented screen kept as pixels that can be
// written to a PNG file.
namespace plat {

class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(u32 startTicks = 10000);
    ~HeadlessBackend() override;
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    const char* Name() const override { return "headless"; }
    bool Open(const Screen& screen) override;
    void Close() override;
    u32 Ticks() override;
    bool IsRealTime() const override { return false; }
    bool NextEvent(InputEvent* out) override;
    void Wait(u32 timeoutMs) override;
    void Wake() override;
    void LetTimePass() override;
    bool InputCanArrive() const override { return !m_events.empty(); }
    void Present(const Screen& screen, const Rect& area, const std::vector<Rect>& caret) override;
    void WaitFrame() override { Advance(kFrameMs); }
    void SetCursorShape(const CursorShape* shape) override;
    void SetClockListener(ClockListener* listener) override;

    static constexpr u32 kFrameMs = 16;
    // How far the clock moves while a spinning program makes one pass (LetTimePass).
    static constexpr u32 kSpinMs = 1;

    // Moves the virtual clock forward, stopping at every time the clock listener asks to see.
    void Advance(u32 ms);
    // Queues one event at its time (events never go back in time: a past time counts as now).
    void Queue(const InputEvent& ev);
    // Queues a script of events, one a line, timed relative to now:
    //   <ms> move <x> <y>
    //   <ms> down|up|click left|right|middle <x> <y>      (click is a down and an up at the same time)
    //   <ms> keydown|keyup|key <key>                      (key: A-Z, 0-9, F1-F24, or a name such as
    //                                                     RETURN, ESCAPE, ALT, SHIFT, CTRL, LEFT, or 0xNN)
    //   <ms> char <c>                                     (one character, or 0xNN)
    //   <ms> close | activate | deactivate | minimize | restore
    //   <ms> screenshot <file.png>                        (the rest of the line, blanks included; or in
    //                                                     double quotes)
    // Blank lines and lines starting with '#' are skipped. On a bad line nothing is queued and error says
    // which line and why.
    bool LoadScript(const std::string& text, std::string* error);
    bool HasPendingEvents() const { return !m_events.empty(); }

    // The last presented screen as 0xAARRGGBB pixels, width x height.
    const std::vector<u32>& Frame() const {
        Convert();
        return m_frame;
    }
    int FrameWidth() const { return m_width; }
    int FrameHeight() const { return m_height; }
    u32 PresentCount() const { return m_presents; }
    u32 FramePixel(int x, int y) const;
    bool WriteScreenshot(const std::string& path, std::string* error) const;
    // How many of the script's screenshots could not be written (each said why on standard error).
    u32 FailedScreenshots() const { return m_failedScreenshots; }
    // The cursor last set: its system number, or 0 for an image or none.
    u32 CursorId() const { return m_cursorId; }
    bool CursorVisible() const { return m_cursorVisible; }

private:
    struct Timed {
        InputEvent ev;
        std::string screenshot; // a screenshot request instead of an event
    };
    void QueueTimed(Timed t);
    void MoveTo(u32 target);
    void Tell();
    // Turns what was presented since the last time into the frame's pixels. A presentation keeps the
    // screen's indexes, its colours and the caret; presentations in the same colours with the same caret
    // are turned together when the frame is looked at.
    void Convert() const;

    ClockListener* m_listener = nullptr;
    bool m_hasWish = false;
    u32 m_wishAt = 0;

    std::atomic<u32> m_now;     // read by other threads' PostMessage
    std::deque<Timed> m_events; // sorted by time, then by queueing order
    std::mutex m_wakeLock;
    std::condition_variable m_wakeSignal;
    bool m_woken = false;
    int m_width = 0;
    int m_height = 0;
    mutable std::vector<u32> m_frame;
    std::vector<u8> m_indexes;           // the presented screen's indexes
    mutable std::vector<Rect> m_pending; // presented areas not yet in m_frame
    u32 m_pendingArgb[256] = {};         // their colours
    std::vector<Rect> m_pendingCaret;    // and their caret
    u32 m_presents = 0;
    u32 m_failedScreenshots = 0;
    u32 m_cursorId = 0;
    bool m_cursorVisible = false;
};

// How the rows of a PNG file are filtered before they are deflated: as the library chooses row by row, or
// not at all, which suits pictures drawn in flat colours: their files come out smaller and read back faster.
enum class PngFilter { Adaptive, None };

// Writes width x height 0xAARRGGBB pixels as an 8-bit RGB PNG file.
bool WritePng(const std::string& path, const u32* argb, int width, int height, std::string* error,
              PngFilter filter = PngFilter::Adaptive);

} // namespace plat
