/*
 * Has fuzzseeds build each target's seeds in memory, then writes one file per seed. Targets are
 * handled in turn, and a reported failure ends the run with status 1, leaving the folders already
 * written.
 */
#include "seeds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// make_fuzz_seeds <folder> [<target>...]: writes each target's seeds (every target's when none is named)
// into <folder>/<target>/, in place of what was there.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <folder> [<target>...]\n");
        return 2;
    }
    std::vector<std::string> targets(argv + 2, argv + argc);
    if (targets.empty()) targets = fuzzseeds::TargetNames();
    for (const std::string& target : targets) {
        std::vector<fuzzseeds::Seed> seeds;
        std::string error;
        // Runs before the old folder is removed, so a target whose seeds cannot be made keeps its
        // earlier files.
        if (!fuzzseeds::MakeSeeds(target, &seeds, &error)) {
            std::fprintf(stderr, "make_fuzz_seeds: %s: %s\n", target.c_str(), error.c_str());
            return 1;
        }
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / target;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::create_directories(folder);
        for (const fuzzseeds::Seed& seed : seeds) {
            std::ofstream out(folder / seed.m_Name, std::ios::binary | std::ios::trunc);
            out.write(seed.m_Bytes.data(), static_cast<std::streamsize>(seed.m_Bytes.size()));
            // This also catches a file that could not be opened, because the stream is then
            // already in a failed state.
            if (!out) {
                std::fprintf(stderr, "make_fuzz_seeds: cannot write %s\n", (folder / seed.m_Name).c_str());
                return 1;
            }
        }
    }
    return 0;
}
