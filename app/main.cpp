#include "foundation/alert_dialog.h"
#include "media/wave_channel.h"
#include "platform/audio/audio.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/menus.h"
#include "platform/font/font.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window/termination.h"
#include "platform/window/window_manager.h"
#include "sample_text.h"
#include "shell/entry_point.h"
#include "title/title_product.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

void Usage(FILE* to) {
    std::fprintf(to, "usage: quarn [--backend=sdl|headless] [--input=FILE] [/start=N] [Developer]\n"
                     "  --backend  where to show the title: sdl opens a window, headless shows nothing\n"
                     "             (default: sdl when a display is present, else headless)\n"
                     "  --input    a script of timed clicks, keys and screenshots for the headless backend\n"
                     "             (chosen by it when --backend is not given); the program closes half a\n"
                     "             second after its last line\n");
}

// The script with a close half a second after its last event, so that a headless run ends. Times are read as
// the backend reads them; one it does not take is its to report, and the close comes no later than it takes.
std::string WithClosingLine(const std::string& script) {
    constexpr long kLatest = 0x7FFFFFFF;
    long last = 0;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        const long at = std::strtol(line.c_str(), nullptr, 0);
        if (at >= 0 && at <= kLatest) last = std::max(last, at);
    }
    return script + "\n" + std::to_string(std::min(last + 500, kLatest)) + " close\n";
}

int RunTitle(std::string commandLine) {
    std::string line = commandLine;
    RegisterTitle();
    const int code = WinMain(nullptr, nullptr, line.data(), 1);
    StopAllSounds();
    plat::StopAudio();
    return code;
}

// Without a display nobody answers dialogs: each is cancelled (or acknowledged) as soon as it is up, so that
// the scripted tour reaches the title.
class HeadlessAnswers : public plat::DialogScript {
public:
    void OnModal(plat::WindowHandle w, plat::ModalKind kind) override {
        if (kind == plat::ModalKind::PopupMenu) {
            plat::ChooseTrackedItem(w, -1);
            return;
        }
        for (int id : {plat::IDCANCEL, plat::IDNO, plat::IDOK})
            if (plat::PressDlgButton(w, id)) return;
        plat::SendMessage(w, plat::WM_CLOSE, 0, 0);
    }
};

int RunHeadless(const std::string& commandLine, const std::string& inputPath) {
    plat::StartFontLookup();
    HeadlessAnswers answers;
    plat::SetDialogScript(&answers);
    struct Uninstall {
        ~Uninstall() { plat::SetDialogScript(nullptr); }
    } uninstall;
    plat::HeadlessBackend backend;
    if (!plat::StartDesktop(&backend)) {
        std::fprintf(stderr, "quarn: the headless display could not start.\n");
        return 1;
    }
    std::string script;
    if (!inputPath.empty()) {
        std::ifstream in(inputPath, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "quarn: cannot read the input script \"%s\"\n", inputPath.c_str());
            plat::StopDesktop();
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        script = text.str();
    }
    std::string error;
    if (!backend.LoadScript(WithClosingLine(script), &error)) {
        std::fprintf(stderr, "quarn: %s\n", error.c_str());
        plat::StopDesktop();
        return 2;
    }
    int code = RunTitle(commandLine);
    plat::StopDesktop();
    if (const unsigned failed = backend.FailedScreenshots(); failed != 0) {
        std::fprintf(stderr, "quarn: %u screenshot%s of the input script could not be written\n", failed,
                     failed == 1 ? "" : "s");
        if (code == 0) code = 1;
    }
    return code;
}

// Answers -1 when the window could not open at all. Reports show in the alert dialog.
int RunSdl(const std::string& commandLine) {
    plat::SdlBackend backend;
    if (!plat::StartDesktop(&backend)) {
        std::fprintf(stderr, "quarn: %s\n", backend.Error().c_str());
        return -1;
    }
    static QVCAlertPresenter* presenter = new QVCAlertPresenter;
    SetErrorPresenter(presenter);
    // Sound plays on the real clock into the sound card, or nowhere when there is none.
    plat::SdlAudioSink sound;
    if (!plat::StartAudio({&sound, {}, nullptr})) {
        std::fprintf(stderr, "quarn: no sound output: %s\n", sound.Error().c_str());
        plat::StartAudio({});
    }
    // Only now: the display and sound libraries fork helpers as they start (the session bus's launcher, the
    // sound server), and a child forked while another thread held the allocator's lock would hang on it for
    // good, and the window with it.
    plat::StartFontLookup();
    const int code = RunTitle(commandLine);
    SetErrorPresenter(nullptr);
    plat::StopDesktop();
    return code;
}

} // namespace

int main(int argc, char** argv) {
    // A termination signal ends the run whatever it shows, with the signal's status.
    plat::InstallTerminationSignals([](int) { EndRunAtOnce(); });
    // Until the title's own classes are registered, the sample title's text column shows the text library.
    sampletitle::RegisterSampleTextClass();
    std::string backend;
    std::string input;
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strncmp(a, "--backend=", 10) == 0) {
            backend = a + 10;
            if (backend != "sdl" && backend != "headless") {
                std::fprintf(stderr, "quarn: unknown backend \"%s\"\n", backend.c_str());
                Usage(stderr);
                return 2;
            }
        } else if (std::strncmp(a, "--input=", 8) == 0) {
            input = a + 8;
        } else if (std::strcmp(a, "--help") == 0) {
            Usage(stdout);
            return 0;
        } else if (std::strncmp(a, "--", 2) == 0) {
            std::fprintf(stderr, "quarn: unknown option \"%s\"\n", a);
            Usage(stderr);
            return 2;
        } else {
            // The program's own command line: /start=N, Developer.
            if (!commandLine.empty()) commandLine += ' ';
            commandLine += a;
        }
    }
    const bool chosen = !backend.empty();
    if (backend == "sdl" && !input.empty()) {
        std::fprintf(stderr, "quarn: --input drives the headless backend only, not --backend=sdl\n");
        Usage(stderr);
        return 2;
    }
    if (!chosen) backend = !input.empty() || !plat::SdlBackend::DisplayNamed() ? "headless" : "sdl";
    if (backend == "headless") return RunHeadless(commandLine, input);
    const int result = RunSdl(commandLine);
    if (result >= 0) return result;
    if (chosen) return 1;
    std::fprintf(stderr, "quarn: going on without a window.\n");
    return RunHeadless(commandLine, input);
}
