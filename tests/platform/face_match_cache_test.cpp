// The face files fontconfig matched, kept between runs: answered while the host is as it was, not used
// once anything they depend on has changed or the file is damaged.
#include "platform/font/face.h"
#include "platform/font/face_match_cache.h"
#include "platform/font/font.h"
#include "platform/registry/config.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using plat::font::FaceFile;
using plat::font::FaceMatches;
using plat::font::FaceQuery;

// Replaces the whole file. The stream is a temporary, so it is flushed and closed at the end of
// the statement and the bytes can be read back by the next one. The parent folder must exist; a
// failed open goes unreported.
void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Gives each test its own folder in /tmp with a small imitation of a host: a configuration file, a
// font folder and one face file. XDG_CACHE_HOME points inside that folder, so the tests neither
// read nor overwrite the user's own cache.
class FaceMatchCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char folder[] = "/tmp/face_match_cache_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Dir = folder;
        if (const char* cache = std::getenv("XDG_CACHE_HOME")) m_SavedCache = cache;
        setenv("XDG_CACHE_HOME", (m_Dir + "/cache").c_str(), 1);
        m_Cache = plat::font::FaceMatchCachePath();
        fs::create_directory(m_Dir + "/fonts");
        Write(Conf(), "<fontconfig/>");
        Write(Font(), "a face");
        // The key is family, weight and slant. One entry was matched to a file and one was not, as
        // a failed match has to survive the round trip too.
        m_Matches[{"Liberation Serif", 80, 0}] = {true, Font(), 0};
        m_Matches[{"Made Up", 200, 100}] = {false, "", 0};
        // A file, a folder and a path that does not exist: the appearance of the last also counts
        // as a change.
        m_Watched = {Conf(), m_Dir + "/fonts", m_Dir + "/absent"};
    }
    void TearDown() override {
        if (m_SavedCache.empty())
            unsetenv("XDG_CACHE_HOME");
        else
            setenv("XDG_CACHE_HOME", m_SavedCache.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(m_Dir, ignored);
    }

    std::string Conf() const { return m_Dir + "/fonts.conf"; }
    std::string Font() const { return m_Dir + "/fonts/serif.ttf"; }

    // Whether the cache answers, and with what.
    bool Load(FaceMatches& out) const { return plat::font::LoadFaceMatches(m_Cache, out); }

    std::string m_Dir, m_SavedCache, m_Cache;
    FaceMatches m_Matches;
    std::vector<std::string> m_Watched;
};

// Walks both maps in step, so equal contents must iterate in the same order. The size check comes
// first because the loop tests only a's end and would otherwise run past b's.
bool Same(const FaceMatches& a, const FaceMatches& b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first.family != j->first.family || i->first.weight != j->first.weight ||
            i->first.slant != j->first.slant || i->second.found != j->second.found ||
            i->second.file != j->second.file || i->second.index != j->second.index)
            return false;
    return true;
}

TEST_F(FaceMatchCacheTest, TheCacheLivesInTheUsersCacheFolder) {
    EXPECT_EQ(m_Cache, m_Dir + "/cache/quarn/face-matches");
    setenv("XDG_CACHE_HOME", "relative", 1);
    const char* home = std::getenv("HOME");
    if (home && *home == '/') {
        EXPECT_EQ(plat::font::FaceMatchCachePath(), std::string(home) + "/.cache/quarn/face-matches");
    }
}

TEST_F(FaceMatchCacheTest, SavedMatchesAnswerWhileTheHostIsAsItWas) {
    ASSERT_TRUE(plat::font::SaveFaceMatches(m_Cache, m_Watched, m_Matches));
    FaceMatches read;
    std::vector<std::string> watched;
    ASSERT_TRUE(plat::font::LoadFaceMatches(m_Cache, read, &watched));
    EXPECT_TRUE(Same(read, m_Matches));
    // The expected order is the paths given, then the matched face file; the entry that was not
    // found has no file to add.
    std::vector<std::string> expected = m_Watched;
    expected.push_back(Font()); // the face files are watched too
    EXPECT_EQ(watched, expected);
    // Names that a line of the file cannot hold are left out, the rest kept.
    FaceMatches odd = m_Matches;
    // Tabs separate the fields of a line, so this family cannot be written. Saving still succeeds,
    // and what loads equals the two original entries.
    odd[{"Tab\tbed", 80, 0}] = {true, Font(), 0};
    ASSERT_TRUE(plat::font::SaveFaceMatches(m_Cache, m_Watched, odd));
    ASSERT_TRUE(Load(read));
    EXPECT_TRUE(Same(read, m_Matches));
}

// For each case the host is put back, the cache saved and seen to load, then one thing changed,
// after which Load must fail and leave its output empty.
TEST_F(FaceMatchCacheTest, AChangedHostPutsTheCacheOutOfDate) {
    const struct {
        const char* what;
        std::function<void(const std::string& dir)> change; // in the folder of fonts.conf and fonts/serif.ttf
    } cases[] = {
        {"a configuration file's time",
         [](const std::string& dir) {
             // A fixed time in 2001, far from that of the file just written, with the contents
             // untouched: the time alone has to be enough.
             const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
             ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/fonts.conf").c_str(), times, 0), 0);
         }},
        {"a font folder gains a file", [](const std::string& dir) { Write(dir + "/fonts/new.ttf", "x"); }},
        {"a missing folder appears", [](const std::string& dir) { fs::create_directory(dir + "/absent"); }},
        {"a face file is gone",
         [](const std::string& dir) { fs::rename((dir + "/fonts/serif.ttf"), dir + "/moved.ttf"); }},
        {"a face file is rewritten",
         [](const std::string& dir) { Write((dir + "/fonts/serif.ttf"), "another face"); }},
        {"fontconfig's environment", [](const std::string&) { setenv("FONTCONFIG_PATH", "/nowhere", 1); }},
        {"the language faces are matched for", [](const std::string&) { setenv("LC_CTYPE", "ja_JP.UTF-8", 1); }},
    };
    // Copied before the cases run, as a later setenv may invalidate the pointer getenv returned.
    // The flag keeps unset apart from set but empty.
    const char* ctype = std::getenv("LC_CTYPE");
    const bool hadCtype = ctype != nullptr;
    const std::string savedCtype = hadCtype ? ctype : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what earlier cases did. Removing a path that is not there is no error. The
        // changed time of fonts.conf may stay, since the save below records the host as it is now.
        Write(Font(), "a face");
        fs::remove(m_Dir + "/fonts/new.ttf");
        fs::remove(m_Dir + "/absent");
        unsetenv("FONTCONFIG_PATH");
        if (hadCtype)
            setenv("LC_CTYPE", savedCtype.c_str(), 1);
        else
            unsetenv("LC_CTYPE");
        ASSERT_TRUE(plat::font::SaveFaceMatches(m_Cache, m_Watched, m_Matches));
        FaceMatches read;
        // Without this a cache that never loaded would pass the check below.
        ASSERT_TRUE(Load(read));
        c.change(m_Dir);
        read.clear();
        EXPECT_FALSE(Load(read));
        EXPECT_TRUE(read.empty());
    }
    unsetenv("FONTCONFIG_PATH");
    if (hadCtype)
        setenv("LC_CTYPE", savedCtype.c_str(), 1);
    else
        unsetenv("LC_CTYPE");
}

TEST_F(FaceMatchCacheTest, ADamagedCacheIsNotUsed) {
    ASSERT_TRUE(plat::font::SaveFaceMatches(m_Cache, m_Watched, m_Matches));
    std::string good;
    ASSERT_TRUE(plat::ReadFileContents(m_Cache, &good));
    // The fields are weight, slant, found, index, family and file. This must match the saved line
    // byte for byte, or the replacements below have nothing to replace.
    const std::string faceLine = "face\t80\t0\t1\t0\tLiberation Serif\t" + Font() + "\n";
    ASSERT_NE(good.find(faceLine), std::string::npos);
    // Works on a fresh copy of the good bytes and changes the first occurrence. The text must be
    // present: for a missing one find gives npos and replace throws.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"without its end", good.substr(0, good.size() - 4)},
        {"cut in a line", good.substr(0, good.size() / 2)},
        {"something after its end", good + "face\t80\t0\t0\t0\tX\t\n"},
        {"another header", replaced("quarn face matches 1", "quarn face matches 9")},
        {"a number that is not one",
         replaced(faceLine, "face\t8x\t0\t1\t0\tLiberation Serif\t" + Font() + "\n")},
        {"a number out of range",
         replaced(faceLine, "face\t99999999999\t0\t1\t0\tLiberation Serif\t" + Font() + "\n")},
        {"a relative face file", replaced(faceLine, "face\t80\t0\t1\t0\tLiberation Serif\tserif.ttf\n")},
        {"a face file that is a folder",
         replaced(faceLine, "face\t80\t0\t1\t0\tLiberation Serif\t" + m_Dir + "\n")},
        {"a field short", replaced(faceLine, "face\t80\t0\t1\tLiberation Serif\t" + Font() + "\n")},
        {"an unknown line", replaced(faceLine, "font\t80\t0\t1\t0\tLiberation Serif\t" + Font() + "\n")},
        {"the environment left out", replaced("env\tHOME\t", "env\tHOMER\t")},
        {"bytes of nothing", std::string("\0\x01\xff\n", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(m_Cache, c.bytes);
        FaceMatches read;
        EXPECT_FALSE(Load(read));
        EXPECT_TRUE(read.empty());
    }
}

// The program's own lookups: the cache is written, used for the face it names, and a damaged one is
// written anew.
TEST_F(FaceMatchCacheTest, FontsAreRealisedFromTheCache) {
    auto faceOf = [](const char* name) {
        plat::LogFont f;
        f.lfHeight = -16;
        std::strncpy(f.lfFaceName, name, sizeof f.lfFaceName - 1);
        return std::string(plat::font::RealiseFace(f)->Name());
    };
    // Drops the matches held in the process, so the next lookup has to go to the cache file.
    plat::font::ForgetFaceMatches();
    if (faceOf("Times New Roman") != "Liberation Serif" || faceOf("Courier New") != "Liberation Mono")
        GTEST_SKIP() << "the host has not the Liberation faces";
    FaceMatches read;
    std::vector<std::string> watched;
    ASSERT_TRUE(plat::font::LoadFaceMatches(m_Cache, read, &watched));
    EXPECT_FALSE(watched.empty());
    // These point into read, so writing through serif changes the entry that is saved below.
    FaceFile* serif = nullptr;
    const FaceFile* mono = nullptr;
    for (auto& [query, file] : read) {
        if (query.family == "Liberation Serif") serif = &file;
        if (query.family == "Liberation Mono") mono = &file;
    }
    ASSERT_TRUE(serif && mono && serif->found && mono->found);
    // A cache that names another file for the serif face is believed while the host is as it was.
    *serif = *mono;
    // Saved with the watched list just loaded, so the file stays valid and only the serif answer
    // is wrong. Getting the mono face then proves that the answer came from the cache.
    ASSERT_TRUE(plat::font::SaveFaceMatches(m_Cache, watched, read));
    plat::font::ForgetFaceMatches();
    EXPECT_EQ(faceOf("Times New Roman"), "Liberation Mono");
    // A damaged one is not, and is written anew.
    Write(m_Cache, "quarn face matches 1\tdamaged\n");
    plat::font::ForgetFaceMatches();
    EXPECT_EQ(faceOf("Times New Roman"), "Liberation Serif");
    EXPECT_TRUE(Load(read));
    // Keeps matches read from this temporary cache from reaching later tests in the process.
    plat::font::ForgetFaceMatches();
}

} // namespace
