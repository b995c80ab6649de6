#include "run_benchmarks.h"
#include "sample_title.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

// The headless tour of scripts/run as whole runs of the program on the sample title: the wall time of a run
// and the peak memory of the process (its largest resident set), with the tour's screenshots written and
// without them.

extern char** environ;

namespace {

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

    // One run of the program through the tour: its exit status, its resource use in usage.
    int Run(const std::string& tour, rusage* usage) const {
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
        if (wait4(pid, &status, 0, usage) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string Stderr() const {
        std::ifstream in(m_Folder + "/stderr.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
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
void BM_WholeTour(benchmark::State& state) {
    TourWorld& world = World();
    if (!world.Error().empty()) {
        state.SkipWithError(world.Error().c_str());
        return;
    }
    const bool screenshots = state.range(0) != 0;
    long peakKb = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        rusage usage{};
        const int status = world.Run(world.Tour(screenshots), &usage);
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
    state.counters["cpu_ms"] =
        benchmark::Counter(cpuSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["screenshots"] = screenshots ? world.Screenshots() : 0;
}
BENCHMARK(BM_WholeTour)->Arg(1)->Arg(0)->ArgNames({"screenshots"})->Unit(benchmark::kMillisecond)->MinTime(4)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [] { delete g_World; });
}
