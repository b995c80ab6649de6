#include "engine/page.h"
#include "engine/product.h"
#include "platform/window/window_manager.h"
#include "run_benchmarks.h"
#include "sample_host.h"
#include "sample_news_page.h"
#include "sample_title.h"
#include "shell/entry_point.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

// The headless tour of scripts/run as whole runs of the program on the sample title: the wall time of a run
// and the peak memory of the process (its largest resident set), with the tour's screenshots written and
// without them. And the same tour in this process, every page change it makes timed on its own.

extern char** environ;

namespace {

using sampletitle::NeedsPaint;

// A folder of its own with the program beside the sample title's data file, the title's CD and its drive
// table, and the tour taken from scripts/run.
class TourWorld {
public:
    TourWorld() {
        char pattern[] = "/tmp/quarn-tour-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            m_Error = "no temporary folder";
            return;
        }
        m_Folder = pattern;
        namespace fs = std::filesystem;
        std::error_code failed;
        fs::create_directories(m_Folder + "/prog", failed);
        fs::create_directories(m_Folder + "/shots", failed);
        fs::create_directories(m_Folder + "/run", failed);
        fs::copy_file(QUARN_EXECUTABLE, m_Folder + "/prog/quarn", failed);
        if (failed) {
            m_Error = "the program could not be copied: " + failed.message();
            return;
        }
        if (!sampletitle::WriteSampleTitle(m_Folder + "/prog", m_Folder + "/cd", &m_Error) ||
            !sampletitle::WriteDriveTable(m_Folder + "/drives.txt", m_Folder + "/cd", &m_Error))
            return;
        WriteTour();
        // The files are left to settle, as those of an installed title have, so that the file layer may
        // trust what it lists of their folders.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    ~TourWorld() {
        std::error_code ignored;
        if (!m_Folder.empty()) std::filesystem::remove_all(m_Folder, ignored);
    }
    TourWorld(const TourWorld&) = delete;
    TourWorld& operator=(const TourWorld&) = delete;

    const std::string& Error() const { return m_Error; }
    const std::string& Folder() const { return m_Folder; }
    std::string Tour(bool screenshots) const { return m_Folder + (screenshots ? "/tour.txt" : "/tour-quiet.txt"); }
    int Screenshots() const { return m_Screenshots; }
    // How many screenshots the runs wrote.
    int Written() const {
        int n = 0;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_Folder + "/shots", ignored))
            n += entry.path().extension() == ".png";
        return n;
    }

    // One run of the program through the tour: its exit status, its resource use in usage, and its resident
    // size in KiB every few milliseconds into samples when given.
    int Run(const std::string& tour, rusage* usage, std::vector<long>* samples = nullptr) const {
        const std::string program = m_Folder + "/prog/quarn";
        std::vector<std::string> args = {program, "--backend=headless", "--input=" + tour};
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "QUARN_DRIVES" && name != "QUARN_CONFIG_DIR" && name != "QUARN_PRINTER_FOLDER" &&
                name != "XDG_RUNTIME_DIR" && name != "DISPLAY" && name != "WAYLAND_DISPLAY")
                env.push_back(entry);
        }
        // Settings, the single-instance lock and the printed pages stay in the folder.
        env.push_back("QUARN_DRIVES=" + m_Folder + "/drives.txt");
        env.push_back("QUARN_CONFIG_DIR=" + m_Folder + "/config");
        env.push_back("QUARN_PRINTER_FOLDER=" + m_Folder + "/shots");
        env.push_back("XDG_RUNTIME_DIR=" + m_Folder + "/run");
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        for (std::string& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, (m_Folder + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        int status = 0;
        for (;;) {
            const pid_t done = wait4(pid, &status, samples != nullptr ? WNOHANG : 0, usage);
            if (done == pid) break;
            if (done != 0) return -1;
            const long kib = ResidentKib(pid);
            if (kib > 0) samples->push_back(kib);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string Stderr() const {
        std::ifstream in(m_Folder + "/stderr.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    // The process's resident size in KiB; 0 when it cannot be read.
    static long ResidentKib(pid_t pid) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
        return 0;
    }

    // scripts/run writes its tour, with the screenshots going into the folder.
    void WriteTour() {
        const std::string command = "QUARN_TOUR_ONLY='" + m_Folder + "/tour.txt' QUARN_SCREENSHOTS='" + m_Folder +
                                    "/shots' QUARN_PRINTER_FOLDER='" + m_Folder + "' bash '" QUARN_SOURCE_DIR
                                    "/scripts/run'";
        if (std::system(command.c_str()) != 0) {
            m_Error = "the tour could not be written";
            return;
        }
        std::string line;
        std::ifstream tour(m_Folder + "/tour.txt");
        std::ofstream quiet(Tour(false));
        while (std::getline(tour, line)) {
            if (line.find(" screenshot ") != std::string::npos) ++m_Screenshots;
            else quiet << line << "\n";
        }
        if (m_Screenshots == 0) m_Error = "the tour takes no screenshots";
    }

    std::string m_Folder;
    std::string m_Error;
    int m_Screenshots = 0;
};

// Made on first use; main takes it down, with its folder, after the benchmarks.
TourWorld* g_World = nullptr;
TourWorld& World() {
    if (g_World == nullptr) g_World = new TourWorld;
    return *g_World;
}

// The whole tour, one run of the program an iteration; the argument says whether its screenshots are taken.
// Its peak resident size, and its steady one (the median of what it holds while it runs).
void BM_WholeTour(benchmark::State& state) {
    TourWorld& world = World();
    if (!world.Error().empty()) {
        state.SkipWithError(world.Error().c_str());
        return;
    }
    const bool screenshots = state.range(0) != 0;
    long peakKb = 0;
    double cpuSeconds = 0;
    std::vector<long> steady;
    for (auto _ : state) {
        rusage usage{};
        std::vector<long> samples;
        const int status = world.Run(world.Tour(screenshots), &usage, &samples);
        // The steady state: the median of the resident sizes seen while the tour ran.
        if (!samples.empty()) {
            std::sort(samples.begin(), samples.end());
            steady.push_back(samples[samples.size() / 2]);
        }
        if (status != 0) {
            std::fprintf(stderr, "%s", world.Stderr().c_str());
            state.SkipWithError(("the tour ended with status " + std::to_string(status)).c_str());
            break;
        }
        peakKb = std::max(peakKb, usage.ru_maxrss);
        cpuSeconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    if (screenshots && world.Written() != world.Screenshots()) state.SkipWithError("screenshots are missing");
    state.counters["peak_MiB"] = static_cast<double>(peakKb) / 1024;
    state.counters["peak_rss_mib"] = static_cast<double>(peakKb) / 1024;
    std::sort(steady.begin(), steady.end());
    state.counters["steady_rss_mib"] = steady.empty() ? 0 : static_cast<double>(steady[steady.size() / 2]) / 1024;
    state.counters["cpu_ms"] =
        benchmark::Counter(cpuSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["screenshots"] = screenshots ? world.Screenshots() : 0;
}
BENCHMARK(BM_WholeTour)->Arg(1)->Arg(0)->ArgNames({"screenshots"})->Unit(benchmark::kMillisecond)->MinTime(4)->UseRealTime();

// The process's CPU time in milliseconds.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The page in front: the current page (a popup over the main window's page included); -1 when none.
int PageInFront(sampletitle::SampleHost& host) {
    QVCPage* page = host.App() ? host.App()->GetCurrentPage() : nullptr;
    return page ? page->GetId() : host.ShownPage();
}

struct PageChange {
    int m_Page;
    double m_CpuMs;
};

// The tour's lines fed to the title at their times, screenshots left out. Every page change is timed from
// what began it (the input that did, or the program's last idle moment when a timer did) to the new page
// painted and presented, in the process's CPU time. The passes of the loop that find nothing to do are left
// out: where this loop looks again a millisecond later, the program waits for its next message.
bool ReplayTour(sampletitle::SampleHost& host, const std::string& tour, std::vector<PageChange>* changes) {
    plat::HeadlessBackend& backend = host.Backend();
    const u32 base = backend.Ticks();
    int before = PageInFront(host);
    bool input = false;
    double spent = 0; // since what began the change
    plat::Message m;
    // One pass of the message loop.
    auto pass = [&] {
        const double start = ProcessCpuMs();
        const bool waiting = plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE);
        if (waiting) {
            plat::TranslateMessage(&m);
            plat::DispatchMessage(&m);
        }
        const bool busy = !waiting && RunIdle(0);
        if (waiting || busy) spent += ProcessCpuMs() - start;
        const int now = PageInFront(host);
        if (now != before && !backend.HasPendingEvents() && !NeedsPaint(host.App()->GetMainWindow())) {
            const double presenting = ProcessCpuMs();
            plat::PresentScreen();
            changes->push_back({now, spent + ProcessCpuMs() - presenting});
            before = now;
            input = false;
            spent = 0;
        }
        if (!waiting) {
            if (!input) spent = 0;
            plat::LetTimePass();
        }
    };
    std::istringstream lines(tour);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        long at = 0;
        std::string command;
        if (!(words >> at >> command) || command == "screenshot") continue;
        for (int guard = 0; static_cast<i32>(backend.Ticks() - (base + static_cast<u32>(at))) < 0; ++guard) {
            if (guard > 10000000) return false;
            pass();
        }
        std::string rest;
        std::getline(words, rest);
        std::string error;
        if (!backend.LoadScript("0 " + command + rest + "\n", &error)) return false;
        if (command != "move" && command != "down") {
            input = true;
            spent = 0;
        }
    }
    for (int guard = 0; guard < 2000; ++guard) pass();
    return true;
}

// A page's name for its counter.
std::string ChangeName(int page) {
    using namespace sampletitle;
    if (NewsStoryOf(page) >= 0) return "NewsStory" + std::to_string(NewsStoryOf(page));
    if (page == kPopupPage) return "About";
    if (page == kTourPage) return "Tour";
    const std::string name = PageName(page);
    return name.empty() ? "Page" + std::to_string(page) : name;
}

// Every page change of the tour, one after another, each on its own: the CPU time of each page's change
// (the costliest of its visits, the least over the runs) and the largest of them.
void BM_EveryTourPageChange(benchmark::State& state) {
    TourWorld& world = World();
    if (!world.Error().empty()) {
        state.SkipWithError(world.Error().c_str());
        return;
    }
    std::ifstream in(world.Tour(false));
    std::stringstream tour;
    tour << in.rdbuf();
    // What the tour prints goes into the world's folder.
    setenv("QUARN_PRINTER_FOLDER", (world.Folder() + "/shots").c_str(), 1);
    sampletitle::SampleHost host;
    // The host's title files are left to settle as the world's were.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    std::vector<std::vector<PageChange>> runs;
    for (auto _ : state) {
        std::vector<PageChange> changes;
        if (!host.Start("", false) || !ReplayTour(host, tour.str(), &changes)) {
            state.SkipWithError("the tour did not run");
            return;
        }
        host.Stop();
        runs.push_back(std::move(changes));
    }
    std::map<std::string, double> pages;
    double largest = 0;
    for (std::size_t i = 0; i < runs.front().size(); ++i) {
        std::vector<double> times;
        for (const auto& run : runs)
            if (i < run.size()) times.push_back(run[i].m_CpuMs);
        // The least of the runs: the machine only ever adds to a change's time.
        const double least = *std::min_element(times.begin(), times.end());
        const std::string name = ChangeName(runs.front()[i].m_Page);
        double& page = pages[name + "_cpu_ms"];
        page = std::max(page, least);
        largest = std::max(largest, least);
        if (std::getenv("QUARN_TOUR_PAGES") != nullptr)
            std::fprintf(stderr, "%zu %s %.3f\n", i, name.c_str(), least);
    }
    for (const auto& [name, ms] : pages) state.counters[name] = ms;
    state.counters["largest_cpu_ms"] = largest;
    state.counters["page_changes"] = static_cast<double>(runs.front().size());
}
BENCHMARK(BM_EveryTourPageChange)->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [] { delete g_World; });
}
