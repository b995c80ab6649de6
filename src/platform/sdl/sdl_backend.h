#pragma once

#include "platform/window/backend.h"

#include <memory>
#include <string>
#include <vector>

// The backend for people: one real window showing the emulated screen scaled by a whole number, SDL input
// turned into raw events with SDL's timestamps (the tick clock is SDL's), and the window's close button and
// the quit signals turned into the close command.
namespace plat {

class SdlBackend final : public Backend {
public:
    struct Options {
        int scale = 0; // 0: the largest whole number that fits the display
        std::string title = "quarn";
    };

    SdlBackend();
    explicit SdlBackend(Options options);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Whether the environment names a display to open a window on.
    static bool DisplayNamed();

    const char* Name() const override { return "sdl"; }
    bool Open(const Screen& screen) override;
    void Close() override;
    u32 Ticks() override;
    bool IsRealTime() const override { return true; }
    bool NextEvent(InputEvent* out) override;
    void Wait(u32 timeoutMs) override;
    void Wake() override;
    // A program that spins while its sound plays gives the processor up for a millisecond at a time.
    void LetTimePass() override { Wait(1); }
    void Present(const Screen& screen, const Rect& area, const std::vector<Rect>& caret) override;
    void WaitFrame() override;
    void SetCursorShape(const CursorShape* shape) override;
    void WarpCursor(Point p) override;
    void SetMinimized(bool minimized) override;
    void Raise() override;

    const std::string& Error() const { return m_error; }
    int Scale() const;
    u32 WindowId() const; // SDL's id of the window, for events pushed by tests
    // Renders the window once more and reads it back as 0xAARRGGBB pixels.
    bool ReadWindow(std::vector<u32>* out, int* width, int* height);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    std::string m_error;
};

// For tests: the folder SDL's library is loaded from by the window and the sound sink (null or empty: the
// dynamic loader's search path); it counts only while the library is not loaded.
void SdlSetLibraryFolder(const char* folder);

// UTF-8 text to CP1252 bytes; characters that code page does not have are left out.
std::string Utf8ToCp1252(const char* text);

} // namespace plat
