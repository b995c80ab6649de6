/*
 * Pins down how the pointer array allocates, shrinks, removes and owns its items. GetSize is the
 * allocated room and GetCount the number of slots in use, so the growth tests watch the first and
 * the removal tests the second.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/ptr_array.h"

namespace {

TEST(PtrArrayTest, GrowthFollowsTheAdaptiveStep) {
    QVCPtrArray a;
    int items[200];
    EXPECT_EQ(a.Add(&items[0]), 0);
    EXPECT_EQ(a.GetSize(), 1u); // the first growth allocates exactly what was asked
    EXPECT_EQ(a.Add(&items[1]), 1);
    EXPECT_EQ(a.GetSize(), 65u);
    for (int i = 2; i < 65; ++i) a.Add(&items[i]);
    EXPECT_EQ(a.GetSize(), 65u);
    // The 65 slots are full, so this one grows the array to 65 + 64 = 129 and lands at index 65.
    a.Add(&items[65]);
    EXPECT_EQ(a.GetSize(), 129u); // step 64 again
    EXPECT_EQ(*a.GetAt(65), &items[65]);
    EXPECT_EQ(a.GetCount(), 66u);
}

TEST(PtrArrayTest, StepSequence) {
    QVCPtrArray a;
    std::vector<int> steps;
    for (int i = 0; i < 20; ++i) {
        a.AdvanceGrowBy();
        steps.push_back(a.GetGrowBy());
    }
    // 32 comes once, 64 twice, 128 three times and so on: 1 + 2 + 3 + 4 + 5 = 15 steps pass before
    // 1024 is reached.
    const std::vector<int> expected = {32, 64, 64, 128, 128, 128, 256, 256, 256, 256,
                                       512, 512, 512, 512, 512, 1024, 1024, 1024, 1024, 1024};
    EXPECT_EQ(steps, expected);
    for (int i = 0; i < 200; ++i) a.AdvanceGrowBy();
    // Doubling 16384 would give 32768, which a signed 16-bit step cannot hold.
    EXPECT_EQ(a.GetGrowBy(), 16384); // stays a positive 16-bit step
}

TEST(PtrArrayTest, ExplicitStep) {
    QVCPtrArray a;
    a.SetSize(4, 10);
    EXPECT_EQ(a.GetGrowBy(), 10);
    a.SetSize(5, 10);
    EXPECT_EQ(a.GetSize(), 14u);
    // From 4 the step of 10 gave 14. From 14 it would give only 24, so the request of 100 is used
    // as it is.
    a.SetSize(100, 10);
    EXPECT_EQ(a.GetSize(), 100u);
}

TEST(PtrArrayTest, ShrinkingBelowTheCountKeepsAddsInside) {
    QVCPtrArray a;
    int items[10];
    for (int& item : items) a.Add(&item);
    a.SetSize(3, 0);
    EXPECT_EQ(a.GetSize(), 3u);
    EXPECT_EQ(a.GetCount(), 3u);
    EXPECT_EQ(a.Add(&items[9]), 3); // grows again instead of writing past the size
    EXPECT_GE(a.GetSize(), 4u);
    EXPECT_EQ(*a.GetAt(2), &items[2]);
    EXPECT_EQ(*a.GetAt(3), &items[9]);
}

TEST(PtrArrayTest, RemoveAt) {
    QVCPtrArray a;
    int items[5];
    for (int& item : items) a.Add(&item);
    // Slots 1 and 2 go and the two after them move down, leaving items 0, 3 and 4.
    a.RemoveAt(1, 2);
    EXPECT_EQ(a.GetCount(), 3u);
    EXPECT_EQ(*a.GetAt(1), &items[3]);
    a.RemoveAt(2, 2); // runs past the count: nothing
    EXPECT_EQ(a.GetCount(), 3u);
    a.RemoveAt(2);
    EXPECT_EQ(a.GetCount(), 2u);
}

struct Counted : QVCRootObject {
    explicit Counted(int* d) : deaths(d) {}
    ~Counted() override { ++*deaths; }
    int* deaths;
};

TEST(PtrArrayTest, RemoveAllDeletesOnlyWhenOwning) {
    int deaths = 0;
    {
        QVCPtrArray a;
        Counted kept(&deaths);
        a.Add(&kept);
        a.RemoveAll();
        EXPECT_EQ(a.GetSize(), 0u);
    }
    EXPECT_EQ(deaths, 1); // only the stack object itself
    deaths = 0;
    {
        QVCPtrArray a;
        a.SetOwnsItems(1);
        a.Add(new Counted(&deaths));
        // A null slot is allowed in an owning array and adds no death.
        a.Add(nullptr);
        a.Add(new Counted(&deaths));
    }
    EXPECT_EQ(deaths, 2);
    QVCTypedPtrArray<int> values;
    values.SetOwnsItems(1);
    values.Add(new int(3));
    EXPECT_EQ(*values.Get(0), 3);
}

} // namespace
