#include <gtest/gtest.h>

#include "foundation/text.h"

// Before the weights are in place every byte weighs 0, so comparisons order lower-cased bytes only.
TEST(CompareTextBeforeStartUp, OrdersLoweredBytes) {
    EXPECT_EQ(CharWeight('a'), 0);
    EXPECT_EQ(CompareText("ABC", "abc"), 0);
    EXPECT_LT(CompareText("_", "a"), 0);
    EXPECT_GT(CompareText("\xE9", "f"), 0); // unweighted, so e-acute sorts by its byte
    EXPECT_LT(CompareText("a", "ab"), 0);
}
