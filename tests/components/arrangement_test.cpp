/*
 * Checks how list items are measured, found and stepped through: a data manager says where each
 * item ends, and an arrangement turns those ends into steps, starts and hits. EndsList puts fixed
 * end positions behind the manager's hooks, so the tests of both work from the same ends 3, 5 and
 * 9. Other tests cover shared comparison functions, the uses held during hook calls, arrangements
 * made by name and the loading of a picture list. An answer of -1 means no item.
 */
#include "components/arrangement.h"
#include "components/component_names.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A data manager whose items end at the given positions, found by the search hook.
struct EndsList : QVCDataManager {
    explicit EndsList(std::vector<i32> ends) : m_Ends(std::move(ends)) {
        // Must equal the size of m_Ends, since the hook below checks an index against the count
        // and then reads the vector.
        SetCount(static_cast<i32>(m_Ends.size()));
        SetPositionHooks(
            [](QVCDataManager* m, i32 i) -> i32 {
                // The hook is a plain function pointer and can capture nothing, so it gets back to
                // the list through the manager it is passed. The cast holds because only EndsList
                // installs this hook.
                auto* self = static_cast<EndsList*>(m);
                // An index outside the list ends at 0, which suits -1 too: the first item starts
                // where the one before it would end.
                return i >= 0 && i < self->GetCount() ? self->m_Ends[i] : 0;
            },
            IndexAtPositionBySearch);
    }
    std::vector<i32> m_Ends;
};

TEST(DataManagerTest, DefaultsMakeEveryItemOneUnitLong) {
    QVCDataManager m;
    m.SetCount(3);
    // Without hooks item i ends at i + 1, so three items cover the positions 0 to 2 and position 3
    // is past them.
    EXPECT_EQ(m.ItemEnd(2), 3);
    EXPECT_EQ(m.IndexAtPosition(2), 2);
    EXPECT_EQ(m.IndexAtPosition(3), -1);
    // A negative count is taken as 0.
    m.SetCount(-7);
    EXPECT_EQ(m.GetCount(), 0);
    // Setting item hooks turns hover tracking off.
    m.m_Hover = 1;
    m.SetItemHooks(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(m.m_Hover, 0);
}

TEST(DataManagerTest, SearchFindsTheFirstItemEndingAfterThePosition) {
    EndsList list({3, 5, 9});
    // An end is not part of its item: the first covers 0 to 2, so position 3 already belongs to
    // the second. Positions below 0 fall to the first item, and 9, the last end, gives -1.
    const std::pair<i32, i32> cases[] = {{-4, 0}, {0, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {8, 2}, {9, -1}, {50, -1}};
    for (auto [position, index] : cases) EXPECT_EQ(list.IndexAtPosition(position), index) << position;
    EndsList empty({});
    EXPECT_EQ(empty.IndexAtPosition(0), -1);
}

TEST(DataManagerTest, LowerBoundFindsTheFirstKeyNotLess) {
    struct Keyed : QVCDataManager {
        std::vector<const char*> keys{"apple", "banana", "cherry", "plum"};
        Keyed() {
            SetCount(4);
            SetKeyHooks([](QVCString* out, const QVCItemRef& item) {
                *out = QVCString(static_cast<Keyed*>(item.m_DataManager)->keys[item.m_Index]);
            }, FindByKeyLowerBound);
        }
    } list;
    // A key past the last one gives the last index, not the count: zz gives 3. Only an empty list
    // answers -1, as the counts of 1 and 0 below show.
    const std::pair<const char*, i32> cases[] = {{"a", 0}, {"apple", 0}, {"b", 1}, {"cherry", 2}, {"d", 3}, {"zz", 3}};
    for (auto [key, index] : cases) EXPECT_EQ(list.FindByKey(QVCString(key)), index) << key;
    list.SetCount(1);
    EXPECT_EQ(list.FindByKey(QVCString("zz")), 0);
    list.SetCount(0);
    EXPECT_EQ(list.FindByKey(QVCString("a")), -1);
    // Keys differ by case under the default comparison.
    EXPECT_NE(list.m_Comparator.Compare(QVCString("Alpha"), QVCString("alpha")), 0);
}

TEST(DataManagerTest, ComparatorCopiesShareOneFunctionAndStackObjectsAreNeverFreed) {
    // Static because the member functions of a local class cannot use the test's automatic
    // variables.
    static int deleted = 0;
    struct Counted : QVCKeyCompareFunction {
        using QVCKeyCompareFunction::QVCKeyCompareFunction;
        ~Counted() override { ++deleted; }
        QVCSharedObject* Clone() const override {
            auto* copy = new Counted(m_Compare);
            // Marks the clone as one the last handle has to delete; the stack object lacks the
            // mark.
            copy->m_HeapCopy = 1;
            return copy;
        }
    };
    const Counted onStack([](const char*, const char*) { return 0; });
    {
        QVCSharedHandle<Counted> a(onStack);
        ASSERT_NE(a.Get(), &onStack); // cloned to the heap
        QVCSharedHandle<Counted> b(a);
        EXPECT_EQ(a.Get(), b.Get());
        EXPECT_EQ(a.Get()->m_References, 2u);
    }
    EXPECT_EQ(deleted, 1); // the clone, not the stack object
    Counted uncounted([](const char*, const char*) { return 0; });
    // An object that is not counted is used as it is: the handle neither clones nor deletes it.
    uncounted.m_Counted = 0;
    {
        QVCSharedHandle<Counted> c(uncounted);
        EXPECT_EQ(c.Get(), &uncounted);
    }
    EXPECT_EQ(deleted, 1);

    // Even a comparator built from null has a function object, and the copy shares it.
    QVCKeyComparator first(nullptr);
    QVCKeyComparator second = first;
    EXPECT_EQ(first.GetFunction(), second.GetFunction());
}

TEST(ArrangementTest, StandardStepsAndPositionsFollowTheDataManager) {
    EndsList list({3, 5, 9});
    QVCStandardArrangement a;
    a.m_DataManager = &list;
    // -1 stands for a place outside the list, so Next gives the first item from there and Previous
    // the last.
    EXPECT_EQ(a.Next(-1), 0);
    EXPECT_EQ(a.Next(1), 2);
    EXPECT_EQ(a.Next(2), -1);
    EXPECT_EQ(a.Previous(-1), 2);
    EXPECT_EQ(a.Previous(0), -1);
    EXPECT_EQ(a.ItemStart(0), 0);
    EXPECT_EQ(a.ItemStart(2), 5);
    EXPECT_EQ(a.ItemEnd(2), 9);
    EXPECT_EQ(a.ItemAtPosition(4), 1);
    // Here an end does belong to its item: position 5 gives 1, where the search by position gives
    // 2. Positions past the last end stay with the last item, so 20 gives 2.
    const std::pair<i32, i32> endingAt[] = {{5, 1}, {6, 2}, {3, 0}, {9, 2}, {20, 2}, {0, 0}};
    for (auto [position, index] : endingAt) EXPECT_EQ(a.ItemEndingAtPosition(position), index) << position;

    EndsList empty({});
    a.m_DataManager = &empty;
    EXPECT_EQ(a.Next(-1), -1);
    EXPECT_EQ(a.Previous(-1), -1);
    a.m_DataManager = nullptr; // not attached: every answer is "none"
    EXPECT_EQ(a.Next(-1), -1);
    EXPECT_EQ(a.ItemEndingAtPosition(3), -1);
}

TEST(ArrangementTest, HookCallsHoldAUseOfTheirOwner) {
    EndsList list({3, 5, 9});
    static int firstUses = 0, releases = 0;
    // These run when the use count leaves 0 and when it returns there. Equal totals show that each
    // use taken was given back, however many a call takes.
    list.m_Use.m_FirstUse = [](QVCUseBlock*) { ++firstUses; };
    list.m_Use.m_LastRelease = [](QVCUseBlock*) { ++releases; };
    QVCStandardArrangement a;
    a.m_DataManager = &list;
    a.ItemEndingAtPosition(6);
    EXPECT_GT(firstUses, 0);
    EXPECT_EQ(firstUses, releases);
    EXPECT_EQ(list.m_Use.m_Count, 0);
    EXPECT_EQ(a.m_Use.m_Count, 0);
}

TEST(ArrangementTest, BothNamesOfTheStandardArrangementMakeOne) {
    RegisterComponentNames();
    static const QVCArrangementRegistration linear("Linear", ToAnyFunction(&CreateStandardArrangement));
    // Has to come after the last registration and before the first look-up by name.
    QVCArrangementName::EnsureRegistrySorted();
    // LINEAR finds the kind registered as Linear, so case does not matter in these names.
    for (const char* name : {"Standard", "LINEAR"}) {
        QVCArrangementManager* made = CreateArrangement(QVCArrangementName(QVCString(name)));
        EXPECT_NE(dynamic_cast<QVCStandardArrangement*>(made), nullptr) << name;
        // The caller owns what CreateArrangement returns.
        delete made;
    }
    EXPECT_EQ(CreateArrangement(QVCArrangementName(QVCString("nothing"))), nullptr);
}

} // namespace

#include "components/picture_list.h"
#include "foundation/stream.h"
#include "record_writer.h"

namespace {

TEST(PictureListTest, ReadsItsNamesAndRefusesCountsItCannotHold) {
    struct Case {
        std::int16_t count;
        int names;
        // The columns are the count in the record, the names that really follow it, and the answer
        // of Load. A negative count is refused, and so is one larger than the names present: 5
        // with two names, or 30000 with none.
        u16 loads;
    } cases[] = {{3, 3, 1}, {0, 0, 1}, {-2, 0, 0}, {5, 2, 0}, {30000, 0, 0}};
    for (const Case& c : cases) {
        testsupport::RecordWriter w;
        w.I16(40).I16(c.count);
        for (int i = 0; i < c.names; ++i) w.String("P" + std::to_string(i));
        QVCStream stream(w.Data().data(), static_cast<u32>(w.Size()));
        QVCPictureList list;
        EXPECT_EQ(list.Load(&stream), c.loads) << c.count;
        if (c.loads) {
            EXPECT_EQ(list.GetCount(), c.count);
            QVCItemRef last(&list, c.count - 1, nullptr);
            // With a count of 0 the reference above has index -1 and must not be used.
            if (c.count > 0) {
                EXPECT_EQ(list.GetItemKey(last), QVCString(("P" + std::to_string(c.count - 1)).c_str()));
            }
        }
        EXPECT_EQ(list.GetPicture(0), nullptr); // not attached: no pictures
    }
}

} // namespace
