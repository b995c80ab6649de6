#include "foundation/keyword_table.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace {

int CompareNames(const QVCString& a, const QVCString& b) { return std::strcmp(a.GetBuffer(), b.GetBuffer()); }

} // namespace

void QVCKeywordTable::Clear() {
    delete[] m_Entries;
    m_Entries = nullptr;
    m_Capacity = m_Count = 0;
    m_Unsorted = m_Repeats = 0;
}

bool QVCKeywordTable::Reserve(i32 count) {
    if (count <= m_Capacity) return true;
    // Geometric growth, so that a table filled one name at a time is copied a few times only.
    i32 capacity = m_Capacity < 4 ? 4 : m_Capacity;
    while (capacity < count) capacity = capacity > INT32_MAX / 2 ? count : capacity * 2;
    auto* entries = new (std::nothrow) Entry[capacity];
    if (entries == nullptr) return false;
    for (i32 i = 0; i < m_Count; ++i) std::swap(entries[i], m_Entries[i]);
    delete[] m_Entries;
    m_Entries = entries;
    m_Capacity = capacity;
    return true;
}

bool QVCKeywordTable::Append(const QVCString& name, i32 value) {
    if (!Reserve(m_Count + 1)) return false;
    m_Entries[m_Count].m_Name.Copy(name);
    m_Entries[m_Count].m_Value = value;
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
    // The free entry past the end walks down to its place.
    for (i32 i = m_Count; i > at; --i) std::swap(m_Entries[i], m_Entries[i - 1]);
    m_Entries[at].m_Name.Copy(name);
    m_Entries[at].m_Value = value;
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

void QVCKeywordTable::Sort() {
    m_Unsorted = m_Repeats = 0;
    // Names in strictly rising order are where any sort leaves them.
    if (m_Count < 2 || IsInOrder()) return;
    Quicksort();
    m_Repeats = HasRepeats() ? 1 : 0;
}

void QVCKeywordTable::Quicksort() {
    // Quicksort with an explicit stack: the last element of a range is the pivot; the larger side waits on
    // the stack while the smaller one is worked on, so the stack stays within log2(count) ranges. The pivot
    // rule does badly on some orders (names already in order but for a few); once the partitions have looked
    // at about 4 n log2 n entries, several times what any ordinary order needs, the ranges left are
    // heap-sorted, so that the work stays within n log n on any input.
    struct Range {
        i32 first, last;
    };
    i64 budget = 4;
    for (i32 n = m_Count; n > 1; n >>= 1) budget += 4;
    budget *= m_Count;
    Range stack[64];
    int depth = 0;
    Range range{0, m_Count - 1};
    for (;;) {
        while (range.first < range.last) {
            budget -= range.last - range.first + 1;
            if (budget < 0) {
                HeapSort(range.first, range.last);
                break;
            }
            const QVCString& pivot = m_Entries[range.last].m_Name;
            i32 store = range.first;
            for (i32 i = range.first; i < range.last; ++i)
                if (CompareNames(m_Entries[i].m_Name, pivot) < 0) std::swap(m_Entries[i], m_Entries[store++]);
            std::swap(m_Entries[store], m_Entries[range.last]);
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

void QVCKeywordTable::HeapSort(i32 first, i32 last) {
    Entry* base = m_Entries + first;
    const i32 n = last - first + 1;
    const auto sift = [base](i32 root, i32 end) {
        for (;;) {
            i32 child = 2 * root + 1;
            if (child >= end) return;
            if (child + 1 < end && CompareNames(base[child].m_Name, base[child + 1].m_Name) < 0) ++child;
            if (CompareNames(base[root].m_Name, base[child].m_Name) >= 0) return;
            std::swap(base[root], base[child]);
            root = child;
        }
    };
    for (i32 i = n / 2 - 1; i >= 0; --i) sift(i, n);
    for (i32 end = n - 1; end > 0; --end) {
        std::swap(base[0], base[end]);
        sift(0, end);
    }
}

void QVCKeywordTable::Compact() {
    i32 kept = 0;
    for (i32 i = 0; i < m_Count; ++i) {
        const i32 v = m_Entries[i].m_Value;
        if (v == -1 || (kept > 0 && m_Entries[kept - 1].m_Value == v)) continue;
        if (i != kept) std::swap(m_Entries[kept], m_Entries[i]);
        ++kept;
    }
    for (i32 i = kept; i < m_Count; ++i) m_Entries[i].m_Name.Release();
    m_Count = kept;
    if (m_Repeats) m_Repeats = HasRepeats() ? 1 : 0;
}
