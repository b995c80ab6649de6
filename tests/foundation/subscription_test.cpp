#include "foundation/subscription.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A list of records 'a', 'b', ... whose callbacks note their letter and may then change the list.
class Walk {
public:
    using Reaction = std::function<void(Walk&, char heard)>;

    Walk(int records, Reaction reaction) : m_Reaction(std::move(reaction)) {
        for (int i = 0; i < records; ++i)
            Add(static_cast<char>('a' + i));
    }

    // One broadcast; answers the letters heard, nested broadcasts in brackets.
    std::string Broadcast() {
        Walk* outer = s_Current;
        s_Current = this;
        m_List.InvokeAllAfter(0, nullptr);
        s_Current = outer;
        return m_Heard;
    }
    std::string Again() {
        m_Heard.clear();
        m_Reaction = nullptr;
        return Broadcast();
    }

    void Add(char letter) {
        auto* record = new QVCSubscription;
        record->m_Id = static_cast<u16>(letter);
        record->m_Callback = Heard;
        ASSERT_TRUE(m_List.AddTail(record));
    }
    void Remove(char letter) { m_List.Remove(Find(letter)); }
    void Nest() {
        m_Heard += '[';
        m_List.InvokeAllAfter(0, nullptr);
        m_Heard += ']';
    }
    QVCSubscription* Find(char letter) {
        for (QVCListNode* n = m_List.GetHeadNode(); n != nullptr; n = n->m_Next)
            if (QVCSubscriptionList::ItemOf(n)->m_Id == letter) return QVCSubscriptionList::ItemOf(n);
        return nullptr;
    }
    QVCSubscriptionList& List() { return m_List; }

private:
    static void Heard(QVCSubscription* record, void*) {
        Walk& walk = *s_Current;
        const char letter = static_cast<char>(record->m_Id);
        walk.m_Heard += letter;
        if (walk.m_Reaction) walk.m_Reaction(walk, letter);
    }

    static inline Walk* s_Current = nullptr;
    QVCSubscriptionList m_List;
    Reaction m_Reaction;
    std::string m_Heard;
};

// What a record does when it is called, once per broadcast at the most.
Walk::Reaction When(char at, std::function<void(Walk&)> act) {
    auto done = std::make_shared<bool>(false);
    return [=](Walk& w, char heard) {
        if (heard != at || *done) return;
        *done = true;
        act(w);
    };
}

TEST(SubscriptionWalkTest, RecordsPresentWhenTheCallBeginsAreCalledWhileTheyStayListed) {
    struct Case {
        const char* what;
        int records;
        Walk::Reaction reaction;
        std::string first;  // heard by the broadcast that changes the list
        std::string second; // heard by the next one
    };
    const Case cases[] = {
        {"nothing changes", 3, nullptr, "abc", "abc"},
        {"a record takes out a later one", 3, When('b', [](Walk& w) { w.Remove('c'); }), "ab", "ab"},
        {"a record takes out the next one", 4, When('a', [](Walk& w) { w.Remove('b'); }), "acd", "acd"},
        {"a record takes itself out", 3, When('b', [](Walk& w) { w.Remove('b'); }), "abc", "ac"},
        {"the first takes out all others", 3,
         When('a',
              [](Walk& w) {
                  w.Remove('c');
                  w.Remove('b');
              }),
         "a", "a"},
        {"a record added meanwhile waits", 3, When('b', [](Walk& w) { w.Add('x'); }), "abc", "abcx"},
        {"the last goes and a new one comes", 3,
         When('a',
              [](Walk& w) {
                  w.Remove('c');
                  w.Add('y');
              }),
         "ab", "aby"},
        {"a nested broadcast sees the same records", 3, When('b', [](Walk& w) { w.Nest(); }), "ab[abc]c",
         "abc"},
        {"a nested broadcast takes out what the outer one has not reached", 4,
         When('b',
              [](Walk& w) {
                  w.Nest();
                  w.Remove('d');
              }),
         "ab[abcd]c", "abc"},
        {"the first record broadcasts again", 4, When('a', [](Walk& w) { w.Nest(); }), "a[abcd]bcd", "abcd"},
        {"a record taken out inside a nested broadcast is skipped by both", 4,
         [depth = std::make_shared<int>(0)](Walk& w, char heard) {
             if (heard == 'a' && *depth == 0) {
                 *depth = 1;
                 w.Nest();
                 *depth = 2;
             } else if (heard == 'b' && *depth == 1) {
                 w.Remove('c');
             }
         },
         "a[abd]bd", "abd"},
        {"the list is emptied", 3, When('b', [](Walk& w) { w.List().RemoveAll(); }), "ab", ""},
    };
    for (const Case& c : cases) {
        Walk walk(c.records, c.reaction);
        EXPECT_EQ(walk.Broadcast(), c.first) << c.what;
        EXPECT_EQ(walk.Again(), c.second) << c.what;
    }
}

TEST(SubscriptionListTest, AListKnowsItsRecordsAndForgetsThoseThatLeave) {
    QVCSubscriptionList owner;
    QVCSubscriptionList watchers; // refers to records without owning them
    watchers.SetOwnsItems(0);
    auto* kept = new QVCSubscription;
    auto* taken = new QVCSubscription;
    ASSERT_TRUE(owner.AddTail(kept));
    ASSERT_TRUE(owner.AddTail(taken));
    ASSERT_TRUE(watchers.AddTail(kept));
    kept->m_WatcherList = &watchers;
    EXPECT_TRUE(owner.Holds(kept));
    EXPECT_TRUE(watchers.Holds(kept));
    EXPECT_FALSE(watchers.Holds(taken));

    // Taken out without being deleted, a record is in no list and may go into another.
    owner.SetOwnsItems(0);
    EXPECT_EQ(owner.Remove(taken), 1);
    owner.SetOwnsItems(1);
    EXPECT_FALSE(owner.Holds(taken));
    EXPECT_EQ(owner.GetCount(), 1);
    QVCSubscriptionList other;
    ASSERT_TRUE(other.AddTail(taken));
    EXPECT_TRUE(other.Holds(taken));
    EXPECT_FALSE(owner.Holds(taken));

    // Deleting a record through its owner takes it out of the watchers too.
    EXPECT_EQ(owner.Remove(kept), 1);
    EXPECT_TRUE(owner.IsEmpty());
    EXPECT_TRUE(watchers.IsEmpty());
}

} // namespace

namespace {

// A watcher that notes its letter when it hears a firing.
class Letter : public QVCObject {
public:
    Letter(char letter, std::string* heard) : m_Letter(letter), m_Heard(heard) {}
    void OnPostNotify(QVCSubscription*, void*) override { *m_Heard += m_Letter; }
    char m_Letter;
    std::string* m_Heard;
};

// A broadcast calls, in list order, the records that hear every sender (no sender filter, or a function)
// and those whose filter is its sender; the others are passed by.
TEST(SubscriptionListTest, ABroadcastCallsInListOrderTheRecordsThatHearItsSender) {
    std::string heard;
    int x = 0, y = 0;
    struct Spec {
        char letter;
        void* filter;
        bool function;
    };
    const Spec specs[] = {{'a', nullptr, false}, {'b', &x, false}, {'c', &y, false},
                          {'d', nullptr, false}, {'e', &x, false}, {'f', &y, true}};
    std::vector<std::unique_ptr<Letter>> letters;
    QVCSubscriptionList list;
    static std::string* s_Heard = nullptr;
    s_Heard = &heard;
    auto add = [&](const Spec& s) {
        letters.push_back(std::make_unique<Letter>(s.letter, &heard));
        auto* record = new QVCSubscription;
        record->m_Kind = QVCSubscription::kAction;
        record->m_Target = letters.back().get();
        record->m_SenderFilter = s.filter;
        record->m_Id = static_cast<u16>(s.letter);
        if (s.function)
            record->m_Callback = [](QVCSubscription* r, void*) { *s_Heard += static_cast<char>(r->m_Id); };
        EXPECT_TRUE(list.AddTail(record));
        return record;
    };
    std::vector<QVCSubscription*> records;
    for (const Spec& s : specs) records.push_back(add(s));
    auto fire = [&](void* sender) {
        heard.clear();
        list.InvokeAllAfter(0, sender);
        return heard;
    };
    EXPECT_EQ(fire(&x), "abdef");
    EXPECT_EQ(fire(&y), "acdf");
    EXPECT_EQ(fire(nullptr), "adf");
    // A value filter still turns a firing away.
    records[0]->m_Value = 3;
    EXPECT_EQ(fire(&x), "bdef");
    records[0]->m_Value = 0;
    // Records that leave and come keep the list's order.
    list.Remove(records[1]);
    add({'g', &x, false});
    add({'h', nullptr, false});
    EXPECT_EQ(fire(&x), "adefgh");
    list.Remove(records[4]);
    EXPECT_EQ(fire(&x), "adfgh");
    list.RemoveAll();
    EXPECT_EQ(fire(&x), "");
    add({'i', &x, false});
    EXPECT_EQ(fire(&x), "i");
}

} // namespace
