#pragma once

#include <string>
#include <vector>

// The seed corpora of the fuzz targets: small valid inputs of each target's format, made by the fixture
// writers (and, for videos, by the ffmpeg command), so that fuzzing starts past every reader's opening.
namespace fuzzseeds {

struct Seed {
    std::string m_Name;
    std::string m_Bytes;
};

// Every target of fuzz/, by name.
const std::vector<std::string>& TargetNames();
// The seeds of a target; false, with the reason, for a name that is no target or when a seed cannot be
// made.
bool MakeSeeds(const std::string& target, std::vector<Seed>* out, std::string* error);

} // namespace fuzzseeds
