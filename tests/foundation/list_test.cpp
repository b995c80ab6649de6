/*
 * Exercises the linked lists: node order, the cursor, removal, ownership and moving nodes from one
 * list to another. Tracked items add to a counter held by the test when they are destroyed, which
 * shows whether a list deleted them or left them to the caller. The point list is checked for
 * copying and comparing by value.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/list.h"

namespace {

// An item that counts its deletions.
struct Tracked : QVCRootObject {
    explicit Tracked(int v, int* counter = nullptr) : value(v), deaths(counter) {}
    // The counter must outlive the item; null means that nobody counts.
    ~Tracked() override {
        if (deaths) ++*deaths;
    }
    int value;
    int* deaths;
};

// Follows the node links directly, because GetFirst and GetNext would move the cursor.
std::vector<int> Values(QVCTypedList<Tracked>& list) {
    std::vector<int> out;
    for (QVCListNode* n = list.GetHeadNode(); n; n = n->m_Next) out.push_back(QVCTypedList<Tracked>::ItemOf(n)->value);
    return out;
}

TEST(ListTest, AddInsertAndWalk) {
    QVCTypedList<Tracked> list;
    auto* a = new Tracked(1);
    auto* b = new Tracked(2);
    auto* c = new Tracked(3);
    auto* d = new Tracked(4);
    auto* stranger = new Tracked(9);
    list.AddTail(b);
    list.AddHead(a);
    list.AddTail(d);
    list.InsertBefore(d, c);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 4}));
    list.InsertBefore(a, new Tracked(0)); // before the head: the new head
    list.InsertBefore(stranger, new Tracked(5)); // not in the list: appended
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list.GetNext(b), c);
    EXPECT_EQ(list.GetPrev(b), a);
    EXPECT_EQ(list.GetNext(stranger), nullptr);
    EXPECT_EQ(list.GetLast()->value, 5);
    // Never linked into the list, so the test has to delete it.
    delete stranger;
}

TEST(ListTest, CursorAtTheEnd) {
    QVCTypedList<Tracked> list;
    auto* a = new Tracked(1);
    auto* b = new Tracked(2);
    list.AddTail(a);
    list.AddTail(b);
    EXPECT_EQ(list.GetFirst(), a);
    EXPECT_EQ(list.GetCursor(), list.GetHeadNode());
    EXPECT_EQ(list.GetNext(a), b);
    EXPECT_EQ(list.GetNext(b), nullptr);
    // Stepping past the last item leaves the cursor null.
    EXPECT_EQ(list.GetCursor(), nullptr);
    EXPECT_EQ(list.GetNext(a), b); // searched from the head
}

TEST(ListTest, GetAtIgnoresTheCursor) {
    QVCTypedList<Tracked> list;
    EXPECT_EQ(list.GetAt(0), nullptr);
    for (int i = 0; i < 3; ++i) list.AddTail(new Tracked(i));
    // A negative index gives the first item, while one past the end gives null.
    EXPECT_EQ(list.GetAt(-1)->value, 0);
    EXPECT_EQ(list.GetAt(2)->value, 2);
    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_EQ(list.GetCursor(), nullptr);
}

TEST(ListTest, RemoveTakesTheFirstNodeAndDeletesWhenOwning) {
    int deaths = 0;
    QVCTypedList<Tracked> list;
    // The same item goes in twice below. An owning list would delete it at the first Remove and
    // leave the second node pointing at freed memory.
    list.SetOwnsItems(0);
    auto* twice = new Tracked(7, &deaths);
    list.AddTail(new Tracked(1, &deaths));
    list.AddTail(twice);
    list.AddTail(twice);
    list.GetLast(); // the cursor on the second copy
    EXPECT_EQ(list.Remove(twice), 1);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetHeadNode()->m_Next->m_Item, twice); // the later copy stays
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(list.Remove(twice), 1);
    EXPECT_EQ(list.Remove(twice), 0);
    delete twice;
    EXPECT_EQ(deaths, 1);
    // Only item 1 is still listed, so RemoveAll raises the count from 1 to 2.
    list.SetOwnsItems(1);
    list.RemoveAll();
    EXPECT_EQ(deaths, 2);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadNode(), nullptr);
}

TEST(ListTest, OwningListDeletesOnDestruction) {
    int deaths = 0;
    {
        // The inner scope destroys the list before the count is read.
        QVCList list;
        list.AddTail(new Tracked(1, &deaths));
        list.AddTail(new Tracked(2, &deaths));
    }
    EXPECT_EQ(deaths, 2);
}

TEST(ListTest, NodesMoveBetweenLists) {
    QVCTypedList<Tracked> a, b;
    auto* item = new Tracked(1);
    a.AddTail(new Tracked(0));
    a.AddTail(item);
    QVCListNode* node = a.FindNode(item);
    EXPECT_EQ(b.ContainsNode(node), 0);
    EXPECT_EQ(b.UnlinkNode(node), 0);
    EXPECT_EQ(a.ContainsNode(node), 1);
    EXPECT_EQ(a.ContainsNode(nullptr), 0);
    // Unlinking frees neither node nor item, so the same node can be handed to b.
    EXPECT_EQ(a.UnlinkNode(node), 1);
    EXPECT_EQ(a.GetCount(), 1);
    b.AppendNode(node);
    EXPECT_EQ(b.GetFirst(), item);
    EXPECT_EQ(b.GetCount(), 1);
}

TEST(PointListTest, CopyAndCompare) {
    QVCPointList a, b;
    EXPECT_EQ(a.IsEqual(b), 1);
    a.AddTail(new QVCPoint(1, 2));
    a.AddTail(new QVCPoint(3, 4));
    b.Copy(a);
    EXPECT_EQ(b.IsEqual(a), 1);
    // The copy has points of its own: this change leaves a as it was, and the lists differ.
    b.GetLast()->y = 5;
    EXPECT_EQ(b.IsEqual(a), 0);
    // Copying a list onto itself must not empty it first.
    b.Copy(b);
    EXPECT_EQ(b.GetCount(), 2);
    b.Remove(b.GetLast());
    // What is left in b, (1, 2), equals the first point of a, so the length alone makes them
    // differ.
    EXPECT_EQ(b.IsEqual(a), 0);
}

} // namespace
