#include "foundation/keyword_table.h"

#include "foundation/raw_room.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

int CompareNames(const QVCString& a, const QVCString& b) { return std::strcmp(a.GetBuffer(), b.GetBuffer()); }

void SwapEntries(QVCKeywordTable::Entry& a, QVCKeywordTable::Entry& b) {
    a.m_Name.Swap(b.m_Name);
    std::swap(a.m_Value, b.m_Value);
    std::swap(a.m_Hash, b.m_Hash);
}

void SetEntry(QVCKeywordTable::Entry& entry, const QVCString& name, i32 value) {
    entry.m_Name.Copy(name);
    entry.m_Value = value;
    entry.m_Hash = QVCKeywordTable::HashOf(name.GetBuffer());
}

} // namespace

void QVCKeywordTable::Clear() {
    FreeRoom(m_Entries, m_Count);
    m_Entries = nullptr;
    m_Capacity = m_Count = 0;
    m_Unsorted = m_Repeats = 0;
}

bool QVCKeywordTable::Reserve(i32 count) {
    if (count <= m_Capacity) return true;
    // Geometric growth, so that a table filled one name at a time is copied a few times only. Only the
    // entries in use are constructed: the room past them is not touched until names fill it.
    i32 capacity = m_Capacity < 4 ? 4 : m_Capacity;
    while (capacity < count) capacity = capacity > INT32_MAX / 2 ? count : capacity * 2;
    Entry* entries = AllocateRoom<Entry>(capacity);
    if (entries == nullptr) return false;
    std::uninitialized_move_n(m_Entries, m_Count, entries);
    FreeRoom(m_Entries, m_Count);
    m_Entries = entries;
    m_Capacity = capacity;
    return true;
}

bool QVCKeywordTable::Append(const QVCString& name, i32 value) {
    if (!Reserve(m_Count + 1)) return false;
    SetEntry(*new (&m_Entries[m_Count]) Entry, name, value);
    ++m_Count;
    m_Unsorted = 1;
    return true;
}

i32 QVCKeywordTable::Place(const char* name) const {
    i32 low = 0;
    i32 high = m_Count;
    while (low < high) {
        const i32 middle = low + (high - low) / 2;
        if (std::strcmp(m_Entries[middle].m_Name.GetBuffer(), name) <= 0) low = middle + 1;
        else high = middle;
    }
    return low;
}

bool QVCKeywordTable::InsertAt(i32 at, const QVCString& name, i32 value) {
    if (!Reserve(m_Count + 1)) return false;
    // A free entry past the end walks down to its place.
    new (&m_Entries[m_Count]) Entry;
    for (i32 i = m_Count; i > at; --i) SwapEntries(m_Entries[i], m_Entries[i - 1]);
    SetEntry(m_Entries[at], name, value);
    ++m_Count;
    return true;
}

i32 QVCKeywordTable::Search(const char* name) const {
    i32 low = -1;
    i32 high = m_Count;
    while (low != high - 1) {
        const i32 middle = (low + high) / 2;
        const int c = std::strcmp(name, m_Entries[middle].m_Name.GetBuffer());
        if (c == 0) return middle;
        if (c < 0) high = middle;
        else low = middle;
    }
    return -1;
}

i32 QVCKeywordTable::InsertSorted(const QVCString& name, i32 value) {
    if (m_Unsorted) Sort();
    const i32 found = Search(name.GetBuffer());
    if (found >= 0) return m_Entries[found].m_Value;
    return InsertAt(Place(name.GetBuffer()), name, value) ? value : -1;
}

i32 QVCKeywordTable::SetValue(const QVCString& name, i32 value) {
    if (m_Unsorted) Sort();
    const i32 found = Search(name.GetBuffer());
    if (found >= 0) {
        const i32 old = m_Entries[found].m_Value;
        m_Entries[found].m_Value = value;
        return old;
    }
    // The name goes where sorting the table with it would put it; sorting again would also reorder the
    // repeats of other names, so a table with repeats is sorted again.
    if (!m_Repeats) InsertAt(Place(name.GetBuffer()), name, value);
    else if (Append(name, value)) Sort();
    return -1;
}

i32 QVCKeywordTable::Find(const QVCString& name) {
    if (m_Unsorted) Sort();
    return Search(name.GetBuffer());
}

i32 QVCKeywordTable::FindValue(const QVCString& name) {
    const i32 at = Find(name);
    return at >= 0 ? m_Entries[at].m_Value : -1;
}

i32 QVCKeywordTable::SetValueAt(i32 i, i32 v) {
    const i32 old = m_Entries[i].m_Value;
    m_Entries[i].m_Value = v;
    return old;
}

i32 QVCKeywordTable::GetAt(i32 i, QVCString& nameOut) const {
    nameOut = m_Entries[i].m_Name.GetBuffer();
    return m_Entries[i].m_Value;
}

int QVCKeywordTable::CompareAt(i32 i, i32 j) const { return CompareNames(m_Entries[i].m_Name, m_Entries[j].m_Name); }

bool QVCKeywordTable::IsInOrder() const {
    for (i32 i = 1; i < m_Count; ++i)
        if (CompareNames(m_Entries[i - 1].m_Name, m_Entries[i].m_Name) >= 0) return false;
    return true;
}

bool QVCKeywordTable::HasRepeats() const {
    for (i32 i = 1; i < m_Count; ++i)
        if (CompareNames(m_Entries[i - 1].m_Name, m_Entries[i].m_Name) == 0) return true;
    return false;
}

// Sorts the entries in place by their names. Each name is compared first by the eight bytes that follow the
// prefix all the names share, its key, held beside the entries, so that most comparisons do not reach the
// texts; the order of the comparisons, and so of repeated names, is that of comparing the texts.
class QVCKeywordTable::Sorter {
public:
    Sorter(Entry* entries, i32 count) : m_Entries(entries), m_Keys(static_cast<std::size_t>(count)) {
        const char* first = entries[0].m_Name.GetBuffer();
        std::size_t shared = std::strlen(first);
        for (i32 i = 1; i < count && shared > 0; ++i) {
            const char* text = entries[i].m_Name.GetBuffer();
            std::size_t n = 0;
            while (n < shared && text[n] == first[n])
                ++n;
            shared = n;
        }
        m_Shared = shared;
        for (i32 i = 0; i < count; ++i)
            m_Keys[static_cast<std::size_t>(i)] = KeyOf(i);
    }

    // The eight bytes of an entry's name past the shared prefix: big-endian, zero past the end of the text,
    // as strcmp orders the bytes.
    u64 KeyOf(i32 i) const {
        const char* text = m_Entries[i].m_Name.GetBuffer() + m_Shared;
        u64 key = 0;
        for (int n = 0, shift = 56; n < 8 && text[n]; ++n, shift -= 8)
            key |= u64{static_cast<unsigned char>(text[n])} << shift;
        return key;
    }

    // Sorts the entries; false when some name is repeated.
    static bool Sort(Entry* entries, i32 count) {
        if (count < 2) return true;
        Sorter sorter(entries, count);
        if (sorter.SortDistinct(count)) return true;
        sorter.Quicksort(count);
        return false;
    }

    int Compare(i32 a, i32 b) const {
        const u64 x = m_Keys[static_cast<std::size_t>(a)];
        const u64 y = m_Keys[static_cast<std::size_t>(b)];
        if (x != y) return x < y ? -1 : 1;
        return std::strcmp(m_Entries[a].m_Name.GetBuffer() + m_Shared,
                           m_Entries[b].m_Name.GetBuffer() + m_Shared);
    }
    void Swap(i32 a, i32 b) {
        SwapEntries(m_Entries[a], m_Entries[b]);
        std::swap(m_Keys[static_cast<std::size_t>(a)], m_Keys[static_cast<std::size_t>(b)]);
    }

    // Quicksort with an explicit stack: the last element of a range is the pivot; the larger side waits on
    // the stack while the smaller one is worked on, so the stack stays within log2(count) ranges. The pivot
    // rule does badly on some orders (names already in order but for a few); once the partitions have looked
    // at about 4 n log2 n entries, several times what any ordinary order needs, the ranges left are
    // heap-sorted, so that the work stays within n log n on any input.
    void Quicksort(i32 count) {
        struct Range {
            i32 first, last;
        };
        i64 budget = 4;
        for (i32 n = count; n > 1; n >>= 1)
            budget += 4;
        budget *= count;
        Range stack[64];
        int depth = 0;
        Range range{0, count - 1};
        for (;;) {
            while (range.first < range.last) {
                budget -= range.last - range.first + 1;
                if (budget < 0) {
                    HeapSort(range.first, range.last);
                    break;
                }
                const i32 pivot = range.last;
                i32 store = range.first;
                for (i32 i = range.first; i < range.last; ++i)
                    if (Compare(i, pivot) < 0) Swap(i, store++);
                Swap(store, range.last);
                Range left{range.first, store - 1};
                Range right{store + 1, range.last};
                if (left.last - left.first > right.last - right.first) std::swap(left, right);
                stack[depth++] = right;
                range = left;
            }
            if (depth == 0) break;
            range = stack[--depth];
        }
    }

    // Distinct names have one order whatever sorts them; this sort moves each entry once, after sorting
    // the keys on their own. False, with the entries as they were, when some name is repeated: how the
    // repeats are ordered is then that of Quicksort.
    bool SortDistinct(i32 count) {
        std::vector<i32> order(static_cast<std::size_t>(count));
        for (i32 i = 0; i < count; ++i)
            order[static_cast<std::size_t>(i)] = i;
        const auto key = [this](i32 i) { return m_Keys[static_cast<std::size_t>(i)]; };
        const auto rest = [this](i32 i) { return m_Entries[i].m_Name.GetBuffer() + m_Shared; };
        const auto byRest = [&rest](i32 a, i32 b) { return std::strcmp(rest(a), rest(b)) < 0; };
        if (count < kRadixFrom) {
            std::sort(order.begin(), order.end(), [&key, &byRest](i32 a, i32 b) {
                if (key(a) != key(b)) return key(a) < key(b);
                return byRest(a, b);
            });
        } else {
            SortByKey(order);
            // Names whose keys are equal are ordered by the rest of their texts.
            for (auto run = order.begin(); run != order.end();) {
                auto end = run + 1;
                while (end != order.end() && key(*end) == key(*run))
                    ++end;
                if (end - run > 1) std::sort(run, end, byRest);
                run = end;
            }
        }
        for (std::size_t i = 1; i < order.size(); ++i)
            if (key(order[i - 1]) == key(order[i]) && std::strcmp(rest(order[i - 1]), rest(order[i])) == 0)
                return false;
        // Each place takes its entry along the cycle it starts; a place that holds its own index is done.
        for (i32 p = 0; p < count; ++p) {
            i32 at = p;
            for (i32 from = order[static_cast<std::size_t>(at)]; from != p;
                 from = order[static_cast<std::size_t>(at)]) {
                SwapEntries(m_Entries[at], m_Entries[from]);
                order[static_cast<std::size_t>(at)] = at;
                at = from;
            }
            order[static_cast<std::size_t>(at)] = at;
        }
        return true;
    }

private:
    // From this many names on, the keys are radix-sorted, in time linear in the count.
    static constexpr i32 kRadixFrom = 512;

    // A stable sort of the entries' indices by key: one counting pass for each byte of the keys, skipping
    // the bytes that all keys share.
    void SortByKey(std::vector<i32>& order) const {
        const std::size_t n = order.size();
        std::vector<u32> counts(8 * 256);
        for (const u64 key : m_Keys)
            for (int b = 0; b < 8; ++b)
                ++counts[static_cast<std::size_t>(b * 256) + ((key >> (8 * b)) & 0xFF)];
        std::vector<i32> sorted(n);
        for (int b = 0; b < 8; ++b) {
            u32* count = &counts[static_cast<std::size_t>(b * 256)];
            if (count[(m_Keys[0] >> (8 * b)) & 0xFF] == n) continue;
            u32 start = 0;
            for (int v = 0; v < 256; ++v)
                start += std::exchange(count[v], start);
            for (const i32 i : order)
                sorted[count[(m_Keys[static_cast<std::size_t>(i)] >> (8 * b)) & 0xFF]++] = i;
            order.swap(sorted);
        }
    }

    void HeapSort(i32 first, i32 last) {
        const i32 n = last - first + 1;
        const auto sift = [this, first](i32 root, i32 end) {
            for (;;) {
                i32 child = 2 * root + 1;
                if (child >= end) return;
                if (child + 1 < end && Compare(first + child, first + child + 1) < 0) ++child;
                if (Compare(first + root, first + child) >= 0) return;
                Swap(first + root, first + child);
                root = child;
            }
        };
        for (i32 i = n / 2 - 1; i >= 0; --i)
            sift(i, n);
        for (i32 end = n - 1; end > 0; --end) {
            Swap(first, first + end);
            sift(0, end);
        }
    }

    Entry* m_Entries;
    std::vector<u64> m_Keys;
    std::size_t m_Shared = 0;
};

void QVCKeywordTable::Sort() {
    // A table that is neither unsorted nor holds repeats is in strictly rising order.
    if (!m_Unsorted && !m_Repeats) return;
    m_Unsorted = m_Repeats = 0;
    // Names in strictly rising order are where any sort leaves them.
    if (m_Count < 2 || IsInOrder()) return;
    m_Repeats = Sorter::Sort(m_Entries, m_Count) ? 0 : 1;
}

bool QVCKeywordTable::InsertAbsent(Entry* names, i32 count) {
    if (count <= 0) return true;
    if (m_Unsorted) Sort();
    if (!Reserve(m_Count + count)) return false;
    // Names that were not absent after all leave the table with repeats, and so to be sorted again.
    if (!Sorter::Sort(names, count)) m_Repeats = 1;
    // Merged from the top down into free entries past the end.
    std::uninitialized_default_construct_n(m_Entries + m_Count, count);
    i32 from = m_Count - 1;
    i32 to = m_Count + count - 1;
    for (i32 n = count - 1; n >= 0; --to) {
        const int order = from >= 0 ? CompareNames(m_Entries[from].m_Name, names[n].m_Name) : -1;
        if (order == 0) m_Repeats = 1;
        if (order > 0) {
            SwapEntries(m_Entries[to], m_Entries[from--]);
        } else {
            SetEntry(m_Entries[to], names[n].m_Name, names[n].m_Value);
            --n;
        }
    }
    m_Count += count;
    return true;
}

void QVCKeywordTable::Compact() {
    i32 kept = 0;
    for (i32 i = 0; i < m_Count; ++i) {
        const i32 v = m_Entries[i].m_Value;
        if (v == -1 || (kept > 0 && m_Entries[kept - 1].m_Value == v)) continue;
        if (i != kept) SwapEntries(m_Entries[kept], m_Entries[i]);
        ++kept;
    }
    std::destroy(m_Entries + kept, m_Entries + m_Count);
    m_Count = kept;
    if (m_Repeats) m_Repeats = HasRepeats() ? 1 : 0;
}
