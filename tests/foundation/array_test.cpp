/*
 * Checks how the growable arrays size their storage, fill gaps, copy and compare. Size and
 * capacity move separately: growth can leave spare slots, and shrinking keeps them until the size
 * is 0. Slots that come into use without a value read as zero.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/array.h"

namespace {

TEST(ArrayTest, SetSizeGrowsByTheStepOrExactly) {
    QVCIntArray a;
    a.SetSize(3);
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a.GetCapacity(), 3);
    a.SetSize(4); // grow-by 0: exactly
    EXPECT_EQ(a.GetCapacity(), 4);
    // The step of 10 is added to the old capacity: 4 + 10 = 14.
    a.SetSize(5, 10);
    EXPECT_EQ(a.GetCapacity(), 14);
    EXPECT_EQ(a.GetSize(), 5);
    // The 9 stays within the capacity of 14 while the size drops to 2, so growing again has to
    // clear the slot.
    a.SetAt(4, 9);
    a.SetSize(2);
    a.SetSize(6);
    EXPECT_EQ(a.GetAt(4), 0); // elements beyond the old size come back zero
    EXPECT_EQ(a.GetCapacity(), 14);
    a.SetSize(0);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.GetGrowBy(), 10);
}

TEST(ArrayTest, InsertAt) {
    QVCIntArray a;
    a.SetSize(3);
    for (int i = 0; i < 3; ++i) a.SetAt(i, i + 1);
    a.InsertAt(5, 7, 2); // past the end: the gap is zero
    ASSERT_EQ(a.GetSize(), 7);
    const int expected[] = {1, 2, 3, 0, 0, 7, 7};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(a.GetAt(i), expected[i]) << i;

    a.InsertAt(1, 5, 2);
    ASSERT_EQ(a.GetSize(), 9);
    const int shifted[] = {1, 5, 5, 2, 3, 0, 0, 7, 7};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(a.GetAt(i), shifted[i]) << i;
}

TEST(ArrayTest, SetAtGrowAndCopy) {
    QVCU16Array a;
    a.SetAtGrow(4, 40);
    EXPECT_EQ(a.GetSize(), 5);
    EXPECT_EQ(a.GetAt(4), 40);
    QVCU16Array b;
    b.SetSize(1, 8);
    b.Copy(a);
    EXPECT_EQ(b.GetSize(), 5);
    // Copying allocates exactly 5 slots, although the target keeps its step of 8.
    EXPECT_EQ(b.GetCapacity(), 5);
    EXPECT_EQ(b.GetGrowBy(), 8);
    EXPECT_EQ(b.IsEqual(a), 1);
    // A self-copy must not release the storage that it is about to read.
    b.Copy(b);
    EXPECT_EQ(b.GetSize(), 5);
}

TEST(ArrayTest, IsEqualByElementKind) {
    QVCRealArray r1, r2;
    r1.SetAtGrow(0, 1.5);
    r2.SetAtGrow(0, 1.5);
    EXPECT_EQ(r1.IsEqual(r2), 1);
    // Both sides hold the same NaN, so a comparison of raw bytes would wrongly call them equal.
    r1.SetAt(0, NAN);
    r2.SetAt(0, NAN);
    EXPECT_EQ(r1.IsEqual(r2), 0); // a NaN never equals

    QVCPointArray p1, p2;
    p1.SetAtGrow(1, QVCPoint(3, 4));
    p2.SetAtGrow(1, QVCPoint(3, 4));
    EXPECT_EQ(p1.IsEqual(p2), 1);
    EXPECT_EQ(p1.GetAt(0), QVCPoint(0, 0));
    p2.SetAt(1, QVCPoint(3, 5));
    EXPECT_EQ(p1.IsEqual(p2), 0);

    QVCRectArray q1, q2;
    q1.SetAtGrow(0, QVCRect(1, 2, 3, 4));
    q2.SetAtGrow(0, QVCRect(1, 2, 3, 4));
    EXPECT_EQ(q1.IsEqual(q2), 1);
    EXPECT_EQ(q1.GetAt(0), QVCRect(1, 2, 3, 4));
    q2.SetAtGrow(1, QVCRect());
    EXPECT_EQ(q1.IsEqual(q2), 0);
}

} // namespace
