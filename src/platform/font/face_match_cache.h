#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

// The face files fontconfig matched in earlier runs, kept in a file of the program's own with what the
// matches depend on: the files and folders of fontconfig's configuration and fonts (their modification
// times and sizes, or that they were missing), the face files themselves, the environment fontconfig reads
// and its version. A run whose host is as it was answers from it without reading the configuration.
namespace plat::font {

// What fontconfig is asked for a font: its family, weight and slant (sizes share a face file).
struct FaceQuery {
    std::string family;
    int weight = 0;
    int slant = 0;
    bool operator<(const FaceQuery& o) const {
        return std::tie(family, weight, slant) < std::tie(o.family, o.weight, o.slant);
    }
};

struct FaceFile {
    bool found = false;
    std::string file;
    int index = 0;
};

using FaceMatches = std::map<FaceQuery, FaceFile>;

// $XDG_CACHE_HOME/quarn/face-matches, or ~/.cache/quarn/face-matches.
std::string FaceMatchCachePath();

// The cached matches and the paths they depend on; false (and nothing given) when the file is missing,
// cannot be read whole, or anything it depends on has changed.
bool LoadFaceMatches(const std::string& path, FaceMatches& matches,
                     std::vector<std::string>* watched = nullptr);

// Writes the matches with the present state of the watched paths and of the face files they name; matches
// that cannot be written as they are (a tab or a line break in a name) are left out.
bool SaveFaceMatches(const std::string& path, const std::vector<std::string>& watched,
                     const FaceMatches& matches);

} // namespace plat::font
