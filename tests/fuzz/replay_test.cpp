#include "seeds.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The fuzz target built into this test, by its name (QUARN_FUZZ_TARGET).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#define QUARN_NAME_TEXT(name) #name
#define QUARN_NAME(name) QUARN_NAME_TEXT(name)

namespace {

// Every seed, and the first half of every seed, goes through the target under the test build's
// sanitizers: a report or a crash fails the run.
TEST(QUARN_FUZZ_TARGET, SeedsRunCleanly) {
    std::vector<fuzzseeds::Seed> seeds;
    std::string error;
    ASSERT_TRUE(fuzzseeds::MakeSeeds(QUARN_NAME(QUARN_FUZZ_TARGET), &seeds, &error)) << error;
    ASSERT_FALSE(seeds.empty());
    for (const fuzzseeds::Seed& seed : seeds) {
        SCOPED_TRACE(seed.m_Name);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(seed.m_Bytes.data());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes, seed.m_Bytes.size()), 0);
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes, seed.m_Bytes.size() / 2), 0);
    }
}

} // namespace
