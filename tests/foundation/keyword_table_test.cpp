#include "foundation/keyword_table.h"
#include "foundation/registry.h"
#include "report_recorder.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, i32>>;

// The table's order as it has always been: a quicksort whose pivot is the last element of each range, the
// larger side waiting on a stack. Equal names end up in the order this leaves them in.
void PivotLastQuicksort(Pairs& p) {
    if (p.size() < 2) return;
    std::vector<std::pair<i32, i32>> stack;
    std::pair<i32, i32> range{0, static_cast<i32>(p.size()) - 1};
    for (;;) {
        while (range.first < range.second) {
            const std::string pivot = p[static_cast<std::size_t>(range.second)].first;
            i32 store = range.first;
            for (i32 i = range.first; i < range.second; ++i)
                if (std::strcmp(p[static_cast<std::size_t>(i)].first.c_str(), pivot.c_str()) < 0)
                    std::swap(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(store++)]);
            std::swap(p[static_cast<std::size_t>(store)], p[static_cast<std::size_t>(range.second)]);
            std::pair<i32, i32> left{range.first, store - 1}, right{store + 1, range.second};
            if (left.second - left.first > right.second - right.first) std::swap(left, right);
            stack.push_back(right);
            range = left;
        }
        if (stack.empty()) break;
        range = stack.back();
        stack.pop_back();
    }
}

// The same operations on plain pairs: sorting when unsorted, the old way of adding names.
class Model {
public:
    void Append(const std::string& name, i32 value) {
        m_Pairs.emplace_back(name, value);
        m_Unsorted = true;
    }
    void Sort() {
        m_Unsorted = false;
        PivotLastQuicksort(m_Pairs);
    }
    i32 Find(const std::string& name) {
        if (m_Unsorted) Sort();
        const i32 at = Search(name);
        return at >= 0 ? m_Pairs[static_cast<std::size_t>(at)].second : -1;
    }
    // A present name takes the value; an absent one is appended and the table sorted again.
    i32 SetValue(const std::string& name, i32 value) {
        if (m_Unsorted) Sort();
        const i32 at = Search(name);
        if (at >= 0) return std::exchange(m_Pairs[static_cast<std::size_t>(at)].second, value);
        Append(name, value);
        Sort();
        return -1;
    }
    // An absent name goes behind every entry not greater than it.
    i32 InsertSorted(const std::string& name, i32 value) {
        if (m_Unsorted) Sort();
        const i32 present = Search(name);
        if (present >= 0) return m_Pairs[static_cast<std::size_t>(present)].second;
        auto at =
            std::upper_bound(m_Pairs.begin(), m_Pairs.end(), name, [](const std::string& a, const auto& b) {
                return std::strcmp(a.c_str(), b.first.c_str()) < 0;
            });
        m_Pairs.insert(at, {name, value});
        return value;
    }
    const Pairs& Contents() const { return m_Pairs; }

private:
    // Halving (low, high) from (-1, count); with repeats it meets whichever one the halving reaches.
    i32 Search(const std::string& name) const {
        i32 low = -1, high = static_cast<i32>(m_Pairs.size());
        while (low != high - 1) {
            const i32 middle = (low + high) / 2;
            const int c = std::strcmp(name.c_str(), m_Pairs[static_cast<std::size_t>(middle)].first.c_str());
            if (c == 0) return middle;
            if (c < 0)
                high = middle;
            else
                low = middle;
        }
        return -1;
    }

    Pairs m_Pairs;
    bool m_Unsorted = false;
};

Pairs Contents(const QVCKeywordTable& t) {
    Pairs p;
    for (i32 i = 0; i < t.GetCount(); ++i) {
        QVCString name;
        const i32 value = t.GetAt(i, name);
        p.emplace_back(name.GetBuffer(), value);
    }
    return p;
}

// Every entry keeps the hash of its own name.
bool HashesHold(const QVCKeywordTable& t) {
    for (i32 i = 0; i < t.GetCount(); ++i)
        if (t.GetEntryAt(i).m_Hash != QVCKeywordTable::HashOf(t.GetTextAt(i))) return false;
    return true;
}

// Names with repeats and case variants that strcmp orders apart.
std::string SomeName(std::mt19937& random) {
    static const char* const stems[] = {"button",  "bitmap", "hotspot", "on_click",
                                        "on_open", "_x",     "a",       "ab"};
    std::string name = stems[random() % 8];
    switch (random() % 4) {
    case 0:
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        break;
    case 1:
        name += std::to_string(random() % 5);
        break;
    default:
        break;
    }
    return name;
}

TEST(KeywordTableOrderTest, RepeatedAndCaseVariedNamesKeepTheirOrderThroughEveryOperation) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        QVCKeywordTable table;
        Model model;
        i32 next = 0;
        for (int step = 0; step < 80; ++step) {
            const std::string name = SomeName(random);
            const i32 value = next++;
            switch (random() % 6) {
            case 0:
            case 1:
                table.Append(name.c_str(), value);
                model.Append(name, value);
                break;
            case 2:
                EXPECT_EQ(table.SetValue(name.c_str(), value), model.SetValue(name, value));
                break;
            case 3:
                EXPECT_EQ(table.InsertSorted(name.c_str(), value), model.InsertSorted(name, value));
                break;
            case 4:
                EXPECT_EQ(table.FindValue(name.c_str()), model.Find(name));
                break;
            default:
                table.Sort();
                model.Sort();
                break;
            }
            ASSERT_EQ(Contents(table), model.Contents()) << "seed " << seed << " step " << step;
            ASSERT_TRUE(HashesHold(table)) << "seed " << seed << " step " << step;
        }
    }
}

TEST(KeywordTableOrderTest, LargeTablesInAnyOrderComeOutSorted) {
    struct Case {
        const char* what;
        int count;
        int order; // 0 rising, 1 falling, 2 rising with every name twice, 3 shuffled, 4 shuffled and alike
    };
    const Case cases[] = {
        {"rising", 1500, 0},   {"falling", 1500, 1},     {"rising with repeats", 1500, 2},
        {"shuffled", 1500, 3}, {"rising, small", 40, 2}, {"alike in their first bytes", 1500, 4},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (int i = 0; i < c.count; ++i) {
            // Alike names agree on many bytes past the prefix they all share, and some on all but the last.
            static const char* const stems[] = {"name", "panel_background_", "panel_border_", "panel_b"};
            char name[40];
            std::snprintf(name, sizeof name, "%s%05d", stems[c.order == 4 ? i % 4 : 0],
                          c.order == 2 ? i / 2 : i);
            names.emplace_back(name);
        }
        if (c.order == 1) std::reverse(names.begin(), names.end());
        if (c.order >= 3) std::shuffle(names.begin(), names.end(), std::mt19937(7));
        QVCKeywordTable table;
        Pairs expected;
        for (int i = 0; i < c.count; ++i) {
            table.Append(names[static_cast<std::size_t>(i)].c_str(), i);
            expected.emplace_back(names[static_cast<std::size_t>(i)], i);
        }
        table.Sort();
        const Pairs sorted = Contents(table);
        if (c.order == 0 || c.count < 100) {
            // Where the old order is within reach, it is kept exactly (names in rising order stay put).
            PivotLastQuicksort(expected);
            EXPECT_EQ(sorted, expected) << c.what;
        } else {
            EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
                return a.first < b.first;
            })) << c.what;
            Pairs a = sorted, b = expected;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            EXPECT_EQ(a, b) << c.what;
        }
        EXPECT_EQ(table.FindValue(names.front().c_str()) >= 0, true) << c.what;
        EXPECT_TRUE(HashesHold(table)) << c.what;
    }
}

TEST(KeywordTableTest, NamesAddedAtOnceGoInOrderAndAPresentOneLeavesRepeats) {
    QVCKeywordTable table;
    for (const char* name : {"f", "b", "d"})
        table.Append(name, name[0]);
    // Given in no order, and without their hashes.
    std::vector<QVCKeywordTable::Entry> absent(3);
    absent[0] = {"g", 'g'};
    absent[1] = {"a", 'a'};
    absent[2] = {"e", 'e'};
    ASSERT_TRUE(table.InsertAbsent(absent.data(), 3));
    const Pairs expected = {{"a", 'a'}, {"b", 'b'}, {"d", 'd'}, {"e", 'e'}, {"f", 'f'}, {"g", 'g'}};
    EXPECT_EQ(Contents(table), expected);
    EXPECT_FALSE(table.HasRepeatedNames());
    EXPECT_TRUE(HashesHold(table));
    for (const auto& [name, value] : expected)
        EXPECT_EQ(table.FindValue(name.c_str()), value) << name;

    // A name the table holds already: the table knows it has repeats, so that sorting it is not skipped.
    std::vector<QVCKeywordTable::Entry> present(2);
    present[0] = {"d", 1};
    present[1] = {"c", 2};
    ASSERT_TRUE(table.InsertAbsent(present.data(), 2));
    EXPECT_TRUE(table.HasRepeatedNames());
    table.Sort();
    const Pairs sorted = Contents(table);
    EXPECT_EQ(sorted.size(), 8u);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    EXPECT_TRUE(table.HasRepeatedNames());
    EXPECT_TRUE(HashesHold(table));
}

// Repeated registrations with different values: the one first in the order above is kept, and each other
// value that differs from it is reported.
int g_Values[6];

TEST(KeywordTableOrderTest, MergingRepeatedRegistrationsKeepsTheValueTheOldOrderPutFirst) {
    const std::vector<std::pair<std::string, int>> registrations = {
        {"clash", 0}, {"other", 1}, {"clash", 2}, {"Clash", 3}, {"clash", 4}, {"zed", 5}, {"clash", 2},
    };
    Pairs order;
    for (std::size_t i = 0; i < registrations.size(); ++i)
        order.emplace_back(registrations[i].first, static_cast<i32>(i));
    PivotLastQuicksort(order);
    int first = -1, reports = 0;
    for (const auto& [name, i] : order) {
        if (name != "clash") continue;
        const int value = registrations[static_cast<std::size_t>(i)].second;
        if (first < 0)
            first = value;
        else if (value != first)
            ++reports;
    }

    testsupport::ReportRecorder recorder;
    QVCRegistry registry(GetCreatorTraits());
    for (const auto& [name, value] : registrations)
        registry.Register(name.c_str(), &g_Values[value], nullptr);
    registry.Sort();
    EXPECT_EQ(registry.GetValue(registry.FindId("clash")), &g_Values[first]);
    EXPECT_EQ(registry.GetValue(registry.FindId("Clash")), &g_Values[3]);
    EXPECT_EQ(static_cast<int>(recorder.Reports().size()), reports);
    EXPECT_EQ(registry.GetCount(), 4);
}

} // namespace
