#pragma once

#include "foundation/string.h"
#include "foundation/types.h"

// A table of (name, value) pairs, sorted on demand by the byte order of the names (case-sensitive). A sorted
// table stays sorted as names are added to it.
class QVCKeywordTable {
public:
    struct Entry {
        QVCString m_Name;
        i32 m_Value = -1;
        u32 m_Hash = HashOf(""); // HashOf(m_Name)
    };

    // The hash of a name that the entries keep, so that a name can be looked for without reading them all.
    static constexpr u32 HashOf(const char* text) {
        u32 h = 2166136261u;
        for (; *text; ++text)
            h = (h ^ static_cast<unsigned char>(*text)) * 16777619u;
        return h;
    }

    QVCKeywordTable() = default;
    QVCKeywordTable(const QVCKeywordTable&) = delete;
    QVCKeywordTable& operator=(const QVCKeywordTable&) = delete;
    ~QVCKeywordTable() { Clear(); }

    void Clear();
    // Adds at the end without sorting; false when the table cannot grow.
    bool Append(const QVCString& name, i32 value);
    // Sorts if needed; a present name keeps and answers its value, an absent one is inserted with value.
    i32 InsertSorted(const QVCString& name, i32 value);
    // Sorts if needed; answers the old value of a present name, or -1 after adding an absent one.
    i32 SetValue(const QVCString& name, i32 value);
    i32 Find(const QVCString& name);
    i32 FindValue(const QVCString& name);
    // Adds names none of which the sorted table holds, each where SetValue would have put it; the names
    // are left in sorted order. False when the table cannot grow.
    bool InsertAbsent(Entry* names, i32 count);

    i32 GetValueAt(i32 i) const { return m_Entries[i].m_Value; }
    i32 SetValueAt(i32 i, i32 v);
    i32 GetAt(i32 i, QVCString& nameOut) const;
    QVCString GetNameAt(i32 i) const { return m_Entries[i].m_Name; }
    const Entry& GetEntryAt(i32 i) const { return m_Entries[i]; }
    const char* GetTextAt(i32 i) const { return m_Entries[i].m_Name.GetBuffer(); }
    int CompareAt(i32 i, i32 j) const;

    void Sort();
    // Drops entries whose value is -1 and entries that repeat the value of the entry kept before them.
    void Compact();

    i32 GetCount() const { return m_Count; }
    bool IsUnsorted() const { return m_Unsorted != 0; }
    bool HasRepeatedNames() const { return m_Repeats != 0; }

    // Room for count entries; false when there is none.
    bool Reserve(i32 count);

private:
    // The position of name in the sorted table, or -1.
    i32 Search(const char* name) const;
    // Where name goes in the sorted table: after every entry not greater than it.
    i32 Place(const char* name) const;
    // Shifts the entries from at up by one and stores the pair there; false when the table cannot grow.
    bool InsertAt(i32 at, const QVCString& name, i32 value);
    bool IsInOrder() const;
    bool HasRepeats() const;
    class Sorter;

    u32 m_Unsorted = 0;
    u32 m_Repeats = 0; // a sorted table holds some name more than once
    i32 m_Capacity = 0;
    i32 m_Count = 0;
    Entry* m_Entries = nullptr; // m_Count entries, in room for m_Capacity
};
