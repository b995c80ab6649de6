#include "foundation/keyword_table.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr i32 kGrowBy = 4;

int CompareNames(const QVCString& a, const QVCString& b) { return std::strcmp(a.GetBuffer(), b.GetBuffer()); }

} // namespace

void QVCKeywordTable::Clear() {
    delete[] m_Entries;
    m_Entries = nullptr;
    m_Capacity = m_Count = 0;
    m_Unsorted = 0;
}

bool QVCKeywordTable::Reserve(i32 count) {
    if (count <= m_Capacity) return true;
    i32 capacity = m_Capacity;
    while (capacity < count) capacity += kGrowBy;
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
    if (!Reserve(m_Count + 1)) return -1;
    i32 at = m_Count;
    while (at > 0 && CompareNames(name, m_Entries[at - 1].m_Name) < 0) {
        std::swap(m_Entries[at], m_Entries[at - 1]);
        --at;
    }
    m_Entries[at].m_Name.Copy(name);
    m_Entries[at].m_Value = value;
    ++m_Count;
    return value;
}

i32 QVCKeywordTable::SetValue(const QVCString& name, i32 value) {
    if (m_Unsorted) Sort();
    const i32 found = Search(name.GetBuffer());
    if (found >= 0) {
        const i32 old = m_Entries[found].m_Value;
        m_Entries[found].m_Value = value;
        return old;
    }
    if (Append(name, value)) Sort();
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

void QVCKeywordTable::Sort() {
    m_Unsorted = 0;
    if (m_Count < 2) return;
    // Quicksort with an explicit stack: the last element of a range is the pivot; the larger side waits on
    // the stack while the smaller one is worked on, so the stack stays within log2(count) ranges.
    struct Range {
        i32 first, last;
    };
    Range stack[64];
    int depth = 0;
    Range range{0, m_Count - 1};
    for (;;) {
        while (range.first < range.last) {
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
}
