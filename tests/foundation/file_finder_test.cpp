/*
 * Checks suffix handling, wildcard matching and file search. The first two tests run tables of
 * literal cases; the last builds a small tree on a temporary drive and walks it with
 * QVCFileFinder. A walk starts with FindFirst and goes on with FindNext until a call returns
 * false, and GetName is read after each success.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "foundation/file_finder.h"
#include "foundation/file_util.h"
#include "temp_drive.h"

namespace {

TEST(FileUtilTest, Suffixes) {
    struct Case {
        const char* text;
        const char* result;
        bool appended;
    } cases[] = {{"quarn", "quarn.mnt", true}, {"quarn.mnt", "quarn.mnt", false}, {"a.mnt.b", "a.mnt.b.mnt", true},
                 {"QUARN.MNT", "QUARN.MNT.mnt", true}};
    for (const Case& c : cases) {
        QVCString s(c.text);
        // The comparison is case-sensitive and looks at the end alone, so a.mnt.b and QUARN.MNT
        // both gain .mnt.
        EXPECT_EQ(AppendIfMissing(s, ".mnt"), c.appended) << c.text;
        EXPECT_STREQ(s.GetBuffer(), c.result);
    }
    // An empty suffix counts as no match.
    EXPECT_FALSE(StringEndsWith("abc", ""));
    EXPECT_TRUE(StringEndsWith("abc", "bc"));
    EXPECT_FALSE(StringEndsWith("bc", "abc"));
}

TEST(FileFinderTest, PatternsFollowTheShellRules) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"PIC.PNG", "*.png", true}, {"pic.png", "P?C.*", true},  {"pic.pn", "*.png", false},
        {"a1", "a[0-9]", true},     {"ab", "a[0-9]", false},    {"ab", "a[!0-9]", true},
        {"a5", "a[^0-9]", false},   {"a]", "a[]]", true},       {"a*", "a\\*", true},
        {"ab", "a\\*", false},      {"ab", "a[b", false},        {"", "*", true},
        {"x.y.z", "*.*", true},     {"abc", "a*c*", true},       {"ABC", "[a-c][A-C]?", true},
    };
    // Letters match in either case, ! and ^ both negate a set, a ] right after the opening bracket
    // is a member, and an unclosed set fails.
    for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST(FileFinderTest, RecursiveSearchSkipsDotFolders) {
    testsupport::TempDrive drive('F');
    drive.Write("TOP.PNG", "x");
    drive.Write("top.txt", "x");
    drive.Write("A/ONE.png", "x");
    drive.Write("A/B/TWO.PNG", "x");
    drive.Write(".hidden/THREE.PNG", "x");
    drive.MakeFolder("EMPTY");
    std::set<std::string> found;
    // With 1 the search enters subfolders, with 0 it stays in the top one. GetName gives no folder
    // part.
    QVCFileFinder finder(drive.Path("*.png").c_str(), 1);
    for (bool more = finder.FindFirst(); more; more = finder.FindNext()) found.insert(finder.GetName());
    EXPECT_EQ(found, (std::set<std::string>{"TOP.PNG", "ONE.png", "TWO.PNG"}));

    std::set<std::string> flat;
    QVCFileFinder top(drive.Path("*.PNG").c_str(), 0);
    for (bool more = top.FindFirst(); more; more = top.FindNext()) flat.insert(top.GetName());
    EXPECT_EQ(flat, (std::set<std::string>{"TOP.PNG"}));

    EXPECT_TRUE(FileExists(drive.Path("A").c_str())); // a folder counts
    // Wildcards work here too: one matching entry is enough.
    EXPECT_TRUE(FileExists(drive.Path("A\\B\\*.png").c_str()));
    EXPECT_FALSE(FileExists(drive.Path("A\\*.txt").c_str()));
    EXPECT_FALSE(FileExists(drive.Path("NOWHERE\\X").c_str()));
}

} // namespace
