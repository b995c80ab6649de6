#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/pixel_loops.h"

namespace {

using Bytes = std::vector<u8>;

TEST(RleTest, LiteralAndRepeatRuns) {
    const Bytes stream = {0x83, 1, 2, 3, 0x04, 7};
    Bytes out(7, 0xEE);
    EXPECT_TRUE(RleDecode(stream.data(), stream.size(), 7, out.data()));
    EXPECT_EQ(out, (Bytes{1, 2, 3, 7, 7, 7, 7}));
    // Odd repeat counts and a stream that ends the output exactly.
    const Bytes odd = {0x05, 9, 0x81, 4};
    Bytes six(6);
    EXPECT_TRUE(RleDecode(odd.data(), odd.size(), 6, six.data()));
    EXPECT_EQ(six, (Bytes{9, 9, 9, 9, 9, 4}));
}

TEST(RleTest, MalformedStreamsStayInsideBothBuffers) {
    struct Case {
        Bytes stream;
        i32 size;
    } cases[] = {
        {{0x7F, 1}, 10},          // a repeat past the end
        {{0x90, 1, 2}, 10},       // a literal run cut short
        {{0x85, 1, 2, 3, 4, 5, 6}, 3}, // a literal past the end
        {{0x05}, 10},             // a repeat without its value
        {{}, 4},                  // nothing at all
        {{0x00, 0x00, 0x80}, 4},  // runs of nothing
    };
    for (const Case& c : cases) {
        Bytes out(static_cast<size_t>(c.size) + 4, 0xEE);
        EXPECT_FALSE(RleDecode(c.stream.data(), c.stream.size(), c.size, out.data()));
        for (size_t i = static_cast<size_t>(c.size); i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE);
        Bytes rows(static_cast<size_t>(c.size) + 4, 0xEE);
        EXPECT_FALSE(RleDecodeRows(c.stream.data(), c.stream.size(), c.size, rows.data(), 2));
        for (size_t i = static_cast<size_t>(c.size); i < rows.size(); ++i) EXPECT_EQ(rows[i], 0xEE);
    }
}

TEST(RleTest, TransparentRunsAreSkipped) {
    const Bytes stream = {0x05, 9};
    Bytes out(5, 0xEE);
    EXPECT_TRUE(RleDecodeTransparent(stream.data(), stream.size(), 5, out.data(), 9));
    EXPECT_EQ(out, Bytes(5, 0xEE));
    const Bytes mixed = {0x84, 1, 9, 2, 9, 0x02, 3};
    Bytes six(6, 0xEE);
    EXPECT_TRUE(RleDecodeTransparent(mixed.data(), mixed.size(), 6, six.data(), 9));
    EXPECT_EQ(six, (Bytes{1, 0xEE, 2, 0xEE, 3, 3}));
}

TEST(RleTest, RowsPadTwoBytes) {
    // A repeat of 6 at width 3 fills both rows and both rows' padding.
    const Bytes stream = {0x06, 5};
    Bytes out(10, 0xEE);
    EXPECT_TRUE(RleDecodeRows(stream.data(), stream.size(), 10, out.data(), 3));
    EXPECT_EQ(out, Bytes(10, 5));
    // Literal bytes step over the padding.
    const Bytes literal = {0x86, 1, 2, 3, 4, 5, 6};
    Bytes lit(10, 0xEE);
    EXPECT_TRUE(RleDecodeRows(literal.data(), literal.size(), 10, lit.data(), 3));
    EXPECT_EQ(lit, (Bytes{1, 2, 3, 0xEE, 0xEE, 4, 5, 6, 0xEE, 0xEE}));
    // A transparent run moves across rows and their padding.
    const Bytes skip = {0x04, 9, 0x82, 7, 8};
    Bytes tr(10, 0xEE);
    EXPECT_TRUE(RleDecodeRowsTransparent(skip.data(), skip.size(), 10, tr.data(), 3, 9));
    EXPECT_EQ(tr, (Bytes{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 7, 8, 0xEE, 0xEE}));
}

TEST(Rle8Test, LinesDeltasAbsoluteRunsAndEnd) {
    // Width 3: rows of 4 bytes; bottom-up data into a top-down image of 3 rows.
    const Bytes data = {3, 7, 0, 0, 2, 9, 0, 1};
    Bytes up(12, 0);
    EXPECT_TRUE(ExpandRle8(3, up.data(), data.data(), data.size(), 12, 0));
    EXPECT_EQ(up, (Bytes{7, 7, 7, 0, 9, 9, 0, 0, 0, 0, 0, 0}));
    Bytes down(12, 0);
    EXPECT_TRUE(ExpandRle8(3, down.data(), data.data(), data.size(), 12, 1));
    EXPECT_EQ(down, (Bytes{0, 0, 0, 0, 9, 9, 0, 0, 7, 7, 7, 0}));

    // An absolute run of 3 pads to an even offset; a delta moves right and up.
    const Bytes abs = {0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 1, 5, 0, 1};
    Bytes out(12, 0);
    EXPECT_TRUE(ExpandRle8(3, out.data(), abs.data(), abs.size(), 12, 0));
    EXPECT_EQ(out, (Bytes{1, 2, 3, 0, 0, 0, 0, 0, 0, 5, 0, 0}));
}

TEST(Rle8Test, DamagedDataIsRefusedWithinBounds) {
    const Bytes cases[] = {
        {3, 7},                  // no end of bitmap
        {0, 2, 1},               // a delta cut short
        {0, 5, 1, 2},            // an absolute run cut short
        {0, 0, 0, 0, 0, 0, 2, 1, 0, 1}, // past the last row
        {200, 1, 0, 1},          // a run longer than the row is clipped to it
    };
    for (const Bytes& data : cases) {
        Bytes out(16, 0xEE);
        ExpandRle8(3, out.data(), data.data(), data.size(), 12, 0);
        for (size_t i = 12; i < 16; ++i) EXPECT_EQ(out[i], 0xEE);
    }
    Bytes out(16, 0xEE);
    const Bytes wide = {200, 1, 0, 1};
    EXPECT_TRUE(ExpandRle8(3, out.data(), wide.data(), wide.size(), 12, 0));
    EXPECT_EQ(out[3], 1);  // the row's padding byte belongs to the row
    EXPECT_EQ(out[4], 0xEE); // the next row is untouched
}

TEST(DissolveTest, StepsAndCopies) {
    Bytes source(8), dest(8, 0);
    for (int i = 0; i < 8; ++i) source[i] = static_cast<u8>(10 + i);
    EXPECT_EQ(DissolveStep(source.data(), dest.data(), 8, 2, 0x6, 5, 4), 1u);
    EXPECT_EQ(dest[1], 11);
    // From 1 the register steps to the taps; a 3-bit register with taps 6 visits 1..7 and returns.
    dest.assign(8, 0);
    u32 state = 1;
    int calls = 0;
    do {
        state = DissolveStep(source.data(), dest.data(), 8, state, 0x6, 2, 4);
        ++calls;
    } while (state != 1 && calls < 100);
    EXPECT_EQ(state, 1u);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(dest[i], source[i]) << i;
    EXPECT_EQ(dest[0], 0); // index 0 is never visited
    // Indexes past the pixel count are stepped over without copying.
    dest.assign(8, 0);
    EXPECT_EQ(DissolveStep(source.data(), dest.data(), 3, 1, 0x6, 100, 4), 1u);
    EXPECT_EQ(dest, (Bytes{0, 11, 12, 0, 0, 0, 0, 0}));
    // A register that never comes back ends all the same.
    EXPECT_EQ(DissolveStep(source.data(), dest.data(), 8, 0, 0x6, 3, 4), 0u);
    DissolveStep(source.data(), dest.data(), 8, 4, 0, 100, 4);
}

// The walk as written: one register step, then the pixel, then the end tests.
u32 PlainDissolve(const u8* source, u8* destination, u32 count, u32 state, u32 taps, u32 n) {
    for (int guard = 0; guard < (1 << 22); ++guard) {
        state = (state & 1) ? (state >> 1) ^ taps : state >> 1;
        if (state < count) {
            destination[state] = source[state];
            if (--n == 0) break;
        }
        if (state == 1) break;
    }
    return state;
}

// The order taken n at a time copies what the calls from 1 copy, call by call, and ends where they end; so do
// its frames, each frame's indexes going up.
TEST(DissolveTest, OrderHoldsThePixelsOfEachStep) {
    struct Case {
        u32 count, taps, n;
    } cases[] = {{512 * 390, 0x72000, 510 * 390 / 10}, {641 * 481, 0x72000, 641 * 481 / 10}, {1000, 0x201, 100},
                 {1000, 0x201, 99}, {2047, 0x500, 7}, {300 * 7 + 5, 0x1B00, 13}, {8, 0x6, 2}, {3, 0x6, 1},
                 {1, 0x6, 1}, {5000, 0x201, 0}, {5000, 0x201, 9000}};
    for (const Case& c : cases) {
        const auto order = DissolveOrder(static_cast<i32>(c.count), c.taps);
        ASSERT_NE(order, nullptr) << c.count;
        EXPECT_EQ(DissolveOrder(static_cast<i32>(c.count), c.taps), order); // kept
        const auto frames = DissolveFrames(static_cast<i32>(c.count), c.taps, c.n);
        ASSERT_NE(frames, nullptr) << c.count;
        EXPECT_EQ(DissolveFrames(static_cast<i32>(c.count), c.taps, c.n), frames);
        Bytes source(c.count), a(c.count, 0), b(c.count, 0), f(c.count, 0);
        for (u32 i = 0; i < c.count; ++i) source[i] = static_cast<u8>(i * 7 + 1);
        std::size_t next = 0;
        u32 state = 1;
        for (int call = 0; call < 1000; ++call) {
            state = DissolveStep(source.data(), a.data(), static_cast<i32>(c.count), state, c.taps, c.n, 640);
            const std::size_t left = order->size() - next;
            const std::size_t take = c.n == 0 ? left : std::min<std::size_t>(c.n, left);
            CopyAtIndexes(source.data(), b.data(), order->data() + next, take);
            EXPECT_TRUE(std::is_sorted(frames->begin() + next, frames->begin() + next + take)) << c.count;
            CopyAtIndexes(source.data(), f.data(), frames->data() + next, take);
            next += take;
            ASSERT_EQ(a, b) << c.count << " call " << call;
            ASSERT_EQ(a, f) << c.count << " call " << call;
            ASSERT_EQ(state, next == order->size() ? 1u : (*order)[next - 1]) << c.count << " call " << call;
            if (state == 1) break;
        }
        EXPECT_EQ(state, 1u);
        EXPECT_EQ(next, order->size());
    }
    // A register without taps falls to 0 and never comes back: it has no order.
    EXPECT_EQ(DissolveOrder(8, 0), nullptr);
    EXPECT_EQ(DissolveFrames(8, 0, 2), nullptr);
}

TEST(DissolveTest, StepsMatchTheWalkAsWritten) {
    struct Case {
        u32 count, state, taps, n;
    } cases[] = {{1000, 1, 0x72000, 100}, {1000, 77, 0x72000, 0}, {5000, 1, 0x201, 256}, {5000, 3, 0x201, 257},
                 {700, 1, 0x6, 1}, {1, 1, 0x201, 10},
                 // A screen's walk, a tenth at a time, and pixel counts and budgets that end inside a group
                 // of eight steps.
                 {641 * 481, 1, 0x72000, 641 * 481 / 10}, {300 * 7 + 5, 1, 0x1B00, 13}, {2047, 1, 0x500, 0},
                 {2047, 1024, 0x500, 7}, {9, 0x80000, 0x201, 3}};
    for (const Case& c : cases) {
        Bytes source(c.count), a(c.count, 0), b(c.count, 0);
        for (u32 i = 0; i < c.count; ++i) source[i] = static_cast<u8>(i * 7 + 1);
        u32 sa = c.state, sb = c.state;
        // Five calls, or for a tenth at a time the whole walk and one call more.
        const int calls = c.n == c.count / 10 ? 12 : 5;
        for (int call = 0; call < calls; ++call) {
            sa = PlainDissolve(source.data(), a.data(), c.count, sa, c.taps, c.n);
            sb = DissolveStep(source.data(), b.data(), static_cast<i32>(c.count), sb, c.taps, c.n, 640);
            ASSERT_EQ(sa, sb) << c.count << " " << c.n << " call " << call;
            ASSERT_EQ(a, b);
        }
    }
}

} // namespace
