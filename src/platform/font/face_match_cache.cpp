/*
 * Carries the face files matched in one run over to the next as a text file of tab-separated
 * records. Saving writes the header, the environment, the state of the watched paths, the matches
 * and an end mark; loading walks the same records and compares each environment value and path
 * state with the present one. A single difference or malformed line refuses the whole file, and
 * the caller then has to match afresh. Writer and reader share the record layout, so a change to
 * one needs the other changed and a new number in the header.
 */
#include "platform/font/face_match_cache.h"

#include "platform/registry/config.h"

#include <cerrno>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <set>
#include <sys/stat.h>

namespace plat::font {

namespace {

// One record a line, fields apart by tabs, a path always last:
//   quarn face matches 1 <tab> fontconfig's version
//   env <tab> name <tab> 0 | 1 <tab> value
//   watch <tab> state <tab> path
//   face <tab> weight <tab> slant <tab> found 0 | 1 <tab> index <tab> family <tab> file
//   end
constexpr const char* kHeader = "quarn face matches 1";
constexpr std::size_t kLargestCache = 1u << 20;
// What fontconfig reads from the environment to find its configuration and fonts, and the languages it
// matches for.
constexpr const char* kEnvironment[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                                        "XDG_CONFIG_HOME", "XDG_DATA_HOME", "FC_LANG", "LC_ALL", "LC_CTYPE",
                                        "LANG"};

// A path's kind, modification time and size, or "-" when there is nothing there.
std::string StateOf(const std::string& path) {
    // stat follows links, so a link shows its target's state. The nanoseconds are not padded,
    // which is harmless because states are only compared for equality: a file might give "f
    // 1700000000.52 4096".
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return "-";
    const char kind = S_ISDIR(info.st_mode) ? 'd' : S_ISREG(info.st_mode) ? 'f' : 'o';
    return std::string(1, kind) + ' ' + std::to_string(info.st_mtim.tv_sec) + '.' +
           std::to_string(info.st_mtim.tv_nsec) + ' ' + std::to_string(info.st_size);
}

// Fields are written without escaping, so a tab would split one and a line break would end its
// record early.
bool Writable(const std::string& field) {
    return field.find_first_of("\t\n\r") == std::string::npos;
}

// Empty fields are kept, so there is at least one even for an empty line, and "env", "HOME", "0"
// and a trailing tab give the four fields the reader demands.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        out.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos) return out;
        from = tab + 1;
    }
}

// Eleven characters hold the longest int, "-2147483648". On failure the output is left as it was.
bool ToInt(const std::string& text, int& out) {
    if (text.empty() || text.size() > 11) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < -2147483647L - 1 || value > 2147483647L) return false;
    out = static_cast<int>(value);
    return true;
}

// The version is that of the fontconfig library in use, so another version refuses the file.
std::string Header() {
    return std::string(kHeader) + '\t' + std::to_string(FcGetVersion());
}

} // namespace

// Relative paths in the environment are passed over; an empty result makes both load and save
// return false.
std::string FaceMatchCachePath() {
    std::string folder;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') {
        folder = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home != '/') return {};
        folder = std::string(home) + "/.cache";
    }
    return folder + "/quarn/face-matches";
}

// Results gather in locals and are moved out only at the end, so a refused file leaves the
// caller's matches and paths untouched.
bool LoadFaceMatches(const std::string& path, FaceMatches& matches, std::vector<std::string>* watched) {
    std::string bytes;
    if (path.empty() || !ReadFileContents(path, &bytes) || bytes.size() > kLargestCache) return false;
    FaceMatches read;
    std::vector<std::string> paths;
    std::set<std::string> named; // the environment variables the file speaks of
    bool header = false, ended = false;
    std::size_t from = 0;
    while (from < bytes.size()) {
        const std::size_t newline = bytes.find('\n', from);
        if (newline == std::string::npos || ended) return false; // cut short, or something after its end
        const std::vector<std::string> f = Fields(bytes.substr(from, newline - from));
        from = newline + 1;
        if (!header) {
            if (f.size() != 2 || f[0] + '\t' + f[1] != Header()) return false;
            header = true;
        } else if (f[0] == "env" && f.size() == 4 && (f[2] == "0" || f[2] == "1")) {
            const char* value = std::getenv(f[1].c_str());
            // The flag tells a variable set to nothing from one that is not set.
            if ((value != nullptr) != (f[2] == "1") || (value != nullptr && f[3] != value)) return false;
            named.insert(f[1]);
        } else if (f[0] == "watch" && f.size() == 3 && !f[2].empty() && f[2][0] == '/') {
            // A path absent at saving has the state "-", so its later appearance refuses the file
            // too.
            if (StateOf(f[2]) != f[1]) return false;
            paths.push_back(f[2]);
        } else if (f[0] == "face" && f.size() == 7 && (f[3] == "0" || f[3] == "1")) {
            FaceQuery query{f[5], 0, 0};
            FaceFile file{f[3] == "1", f[6], 0};
            if (!ToInt(f[1], query.weight) || !ToInt(f[2], query.slant) || !ToInt(f[4], file.index))
                return false;
            if (file.found && (file.file.empty() || file.file[0] != '/' || StateOf(file.file)[0] != 'f'))
                return false;
            read[query] = file;
        } else if (f[0] == "end" && f.size() == 1) {
            ended = true;
        } else {
            return false;
        }
    }
    // A name added to the list refuses older files, which lack its record.
    for (const char* name : kEnvironment)
        if (named.count(name) == 0) return false;
    if (!ended) return false;
    matches = std::move(read);
    if (watched) *watched = std::move(paths);
    return true;
}

bool SaveFaceMatches(const std::string& path, const std::vector<std::string>& watched,
                     const FaceMatches& matches) {
    if (path.empty()) return false;
    std::string out = Header() + '\n';
    for (const char* name : kEnvironment) {
        const char* value = std::getenv(name);
        if (value != nullptr && !Writable(value)) return false;
        out += std::string("env\t") + name + (value ? std::string("\t1\t") + value : std::string("\t0\t")) +
               '\n';
    }
    std::vector<std::string> paths = watched;
    // Matched files are watched as well, so a font replaced in place is noticed.
    for (const auto& match : matches)
        if (match.second.found) paths.push_back(match.second.file);
    std::set<std::string> seen;
    for (const std::string& p : paths)
        if (!p.empty() && p[0] == '/' && Writable(p) && seen.insert(p).second)
            out += "watch\t" + StateOf(p) + '\t' + p + '\n';
    for (const auto& [query, file] : matches) {
        if (!Writable(query.family) || !Writable(file.file)) continue;
        // The reader would refuse the whole file over such a record, so only this match is
        // dropped.
        if (file.found && (file.file.empty() || file.file[0] != '/')) continue;
        out += "face\t" + std::to_string(query.weight) + '\t' + std::to_string(query.slant) + '\t' +
               (file.found ? "1\t" : "0\t") + std::to_string(file.index) + '\t' + query.family + '\t' +
               file.file + '\n';
    }
    out += "end\n";
    return ReplaceFileContents(path, out);
}

} // namespace plat::font
