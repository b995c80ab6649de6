/*
 * Checks resource and string lookups in the program's own pack and in modules loaded at run time
 * from memory or a file. BytesOf and StringOf turn a lookup into a std::string, so the tests can
 * compare plain values. SamplePack builds a small pack that the loading tests use whole, cut short
 * or changed with PutU32. The last error is shared state, so a test reads it straight after the
 * call that should have set it.
 */
#include "platform/kernel/last_error.h"
#include "platform/resources/pack_writer.h"
#include "platform/resources/resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace plat;

std::string BytesOf(ModuleHandle module, ResourceKey name, ResourceKey type) {
    ResourceHandle found = FindResource(module, name, type);
    if (found == nullptr) return "<none>";
    const void* data = LockResource(LoadResource(module, found));
    return std::string(static_cast<const char*>(data), SizeofResource(module, found));
}

// The buffer starts full of 'x', so the terminator strlen finds has to come from LoadString. The
// returned count must leave that terminator out. bufferSize must be at least 1.
std::string StringOf(ModuleHandle module, u32 id, int bufferSize = 512) {
    std::vector<char> buffer(static_cast<size_t>(bufferSize), 'x');
    const int n = LoadString(module, id, buffer.data(), bufferSize);
    EXPECT_EQ(static_cast<size_t>(n), std::strlen(buffer.data()));
    return buffer.data();
}

// The program's pack of this test comes from tests/platform/pack through the resource compiler.
TEST(ProgramResources, CompiledFromTheFolder) {
    ModuleHandle program = GetModuleHandle();
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(StringOf(nullptr, 1), "Hello");
    EXPECT_EQ(StringOf(program, 2), "Tab\there, a \\ and A\nnext line ");
    EXPECT_EQ(StringOf(program, 3), "Caf\xE9");
    // 70000 does not fit in 16 bits: an id cut to its low half would look up 4464 instead.
    EXPECT_EQ(StringOf(program, 70000), "A large id");
    EXPECT_EQ(BytesOf(program, "HELLO", RT_RCDATA), "rcdata bytes");
    EXPECT_EQ(BytesOf(nullptr, "intro", "WINPICS"), "ANI frames");
    EXPECT_EQ(BytesOf(program, 110, RT_DIALOG).substr(0, 4), "QDLG"); // a description, compiled
    EXPECT_EQ(BytesOf(program, "CLICK1", "wave"), "RIFF....WAVE");
    EXPECT_EQ(BytesOf(program, "TINY", RT_BITMAP), "INFO"); // the file header is dropped
}

TEST(ProgramResources, MissingOnesSayWhy) {
    // Cleared first, so an error left by an earlier call cannot pass for this one.
    SetLastError(0);
    EXPECT_EQ(FindResource(nullptr, "NOPE", RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), kErrorResourceNameNotFound);
    // HELLO does exist under RT_RCDATA, so only the type can be what is missing.
    EXPECT_EQ(FindResource(nullptr, "HELLO", "NOTYPE"), nullptr);
    EXPECT_EQ(GetLastError(), kErrorResourceTypeNotFound);
    EXPECT_EQ(FindResource(nullptr, "110", RT_DIALOG), nullptr); // a text name is not a number
    char buffer[8] = "x";
    // A missing string still empties the buffer, which held "x" before the call.
    EXPECT_EQ(LoadString(nullptr, 4, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(LoadString(nullptr, 1, buffer, 0), 0);
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
}

// The size counts the terminator: 5 bytes hold "Hell" and a zero, and 6 is the smallest size that
// holds all of "Hello".
TEST(ProgramResources, LoadStringCutsToTheBuffer) {
    const struct {
        int bufferSize;
        const char* text;
    } cases[] = {{1, ""}, {2, "H"}, {5, "Hell"}, {6, "Hello"}, {100, "Hello"}};
    for (const auto& c : cases)
        EXPECT_EQ(StringOf(nullptr, 1, c.bufferSize), c.text) << c.bufferSize;
}

std::vector<u8> SamplePack() {
    ResourcePackWriter w;
    EXPECT_TRUE(w.AddString(7, "seven"));
    EXPECT_TRUE(w.Add("WAVE", "CLICK1", "riff"));
    EXPECT_TRUE(w.Add(RT_BITMAP, 5, "dib"));
    // The refused add must leave "riff" in place, which FromMemoryKeepTheirOwnCopy reads back.
    EXPECT_FALSE(w.Add("wave", "click1", "again")); // the same key ignoring case
    return w.Build();
}

TEST(ExtraModules, FromMemoryKeepTheirOwnCopy) {
    std::vector<u8> pack = SamplePack();
    ModuleHandle module = LoadModuleFromMemory(pack.data(), static_cast<u32>(pack.size()));
    ASSERT_NE(module, nullptr);
    // Lookups that still pointed into the caller's bytes would now find zeros.
    std::fill(pack.begin(), pack.end(), 0);
    EXPECT_EQ(StringOf(module, 7), "seven");
    EXPECT_EQ(BytesOf(module, "click1", "Wave"), "riff");
    EXPECT_EQ(BytesOf(module, 5, RT_BITMAP), "dib");
    EXPECT_EQ(FindResource(module, "HELLO", RT_RCDATA), nullptr); // not the program's
    EXPECT_TRUE(FreeModule(module));
    EXPECT_TRUE(FreeModule(GetModuleHandle())); // does nothing
    EXPECT_EQ(StringOf(nullptr, 1), "Hello");
}

TEST(ExtraModules, FromAFile) {
    const std::vector<u8> pack = SamplePack();
    // mkstemp writes the final name over the X's, so this has to be a writable array.
    char name[] = "/tmp/quarn-pack-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, pack.data(), pack.size()), static_cast<ssize_t>(pack.size()));
    close(fd);
    ModuleHandle module = LoadModuleFromFile(name);
    // The file goes before the first lookup, so the lookups cannot depend on opening it again. The
    // same name then serves as the missing file below.
    std::remove(name);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(StringOf(module, 7), "seven");
    FreeModule(module);
    EXPECT_EQ(LoadModuleFromFile(name), nullptr);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

// Writes v low byte first whatever the host's byte order: 0x10000000 becomes 00 00 00 10. The four
// bytes at the offset must already exist.
void PutU32(std::vector<u8>& pack, size_t at, u32 v) {
    const u8 bytes[4] = {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16),
                         static_cast<u8>(v >> 24)};
    std::copy(bytes, bytes + 4, pack.begin() + static_cast<std::ptrdiff_t>(at));
}

TEST(ExtraModules, BadPacksAreRefused) {
    const std::vector<u8> good = SamplePack();
    // Every proper prefix is tried, from no bytes at all to one byte short.
    for (size_t n = 0; n < good.size(); ++n) {
        SetLastError(0);
        EXPECT_EQ(LoadModuleFromMemory(good.data(), static_cast<u32>(n)), nullptr) << n;
        EXPECT_EQ(GetLastError(), kErrorBadExeFormat);
    }
    // Each call changes a fresh copy, so exactly one field is wrong at a time.
    auto damaged = [&good](size_t at, u32 v) {
        std::vector<u8> pack = good;
        PutU32(pack, at, v);
        return LoadModuleFromMemory(pack.data(), static_cast<u32>(pack.size()));
    };
    EXPECT_EQ(damaged(4, 2), nullptr);                                  // version
    // With 16-byte entries this count makes a table of 0x100000000 bytes, which is 0 in 32-bit
    // arithmetic.
    EXPECT_EQ(damaged(8, 0x10000000), nullptr);                         // entry count
    EXPECT_EQ(damaged(16 + 8, static_cast<u32>(good.size())), nullptr); // data past the end
    EXPECT_EQ(damaged(16 + 12, 0xFFFFFFF0), nullptr);                   // data size wraps
    EXPECT_EQ(damaged(16 + 16, 0x80000000u | static_cast<u32>(good.size() - 1)),
              nullptr); // unterminated name
    EXPECT_EQ(LoadModuleFromMemory(nullptr, 0), nullptr);
}

TEST(ExtraModules, FirstOfTwoEqualEntriesCounts) {
    ResourcePackWriter w;
    // The entries go in under different ids and are made equal after Build, since Add refuses a
    // key it already has.
    w.Add(RT_RCDATA, 1, "first");
    w.Add(RT_RCDATA, 2, "second");
    std::vector<u8> pack = w.Build();
    // Skips the 16-byte header, the 16-byte first entry and the second entry's 4-byte type, so the
    // write lands at offset 36.
    PutU32(pack, 16 + 16 + 4, 1); // the second entry's name becomes 1 too
    ModuleHandle module = LoadModuleFromMemory(pack.data(), static_cast<u32>(pack.size()));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(BytesOf(module, 1, RT_RCDATA), "first");
    EXPECT_EQ(FindResource(module, 2, RT_RCDATA), nullptr);
    FreeModule(module);
}

} // namespace
