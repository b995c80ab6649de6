/*
 * Reads strings either from one compiled table shared by the whole program or from the object's
 * own list, depending on m_CompiledData. GetFirst and GetNext step through them by value, with an
 * empty string at the end; in list mode they share m_FindCursor.
 */
#include "foundation/table_string.h"

#include <new>

#include "foundation/report_hook.h"

QVCCompiledStrings& CompiledStrings() {
    static QVCCompiledStrings strings;
    return strings;
}

u16 QVCTableString::Add(const QVCString& text) {
    if (CompiledStrings().m_CompiledData)
        RaiseReport(1068, 0x170, "Core\\General\\Collect", 158, {QVCString("QVCTableString::add")});
    auto* copy = new (std::nothrow) QVCString(text);
    if (copy == nullptr) return 0;
    if (!AddTail(copy)) {
        // The list did not take the copy, so it is still owned here.
        delete copy;
        return 0;
    }
    return 1;
}

QVCNameString QVCTableString::GetFirst() {
    const QVCCompiledStrings& compiled = CompiledStrings();
    if (compiled.m_CompiledData) return compiled.m_Count > 0 ? compiled.m_Entries[0] : QVCString();
    m_FindCursor = GetHeadNode();
    return m_FindCursor ? *ItemOf(m_FindCursor) : QVCString();
}

QVCNameString QVCTableString::GetNext(const QVCString& cur) {
    const QVCCompiledStrings& compiled = CompiledStrings();
    if (compiled.m_CompiledData) {
        // A text equal to the last entry, ignoring case, ends the walk. This also keeps entry[1]
        // below inside the table.
        if (compiled.m_Count <= 0 || !(cur != compiled.m_Entries[compiled.m_Count - 1])) return QVCString();
        const QVCString* entry = &cur;
        if (entry < compiled.m_Entries || entry >= compiled.m_Entries + compiled.m_Count) {
            // Not an entry of the table itself: take the first entry equal to it.
            entry = nullptr;
            for (i32 i = 0; i < compiled.m_Count && entry == nullptr; ++i)
                if (compiled.m_Entries[i] == cur) entry = &compiled.m_Entries[i];
            if (entry == nullptr) return QVCString();
        }
        return entry[1];
    }

    QVCListNode* at = nullptr;
    if (m_FindCursor) {
        const QVCString* item = ItemOf(m_FindCursor);
        // The cursor is tried before the search so that repeated texts do not send the walk back:
        // in A, B, A, C with the cursor on the second A, the answer is C, where a search from the
        // head would give B.
        if (item->GetBuffer() == cur.GetBuffer() || *item == cur) at = m_FindCursor;
    }
    if (at == nullptr) {
        for (QVCListNode* node = GetHeadNode(); node; node = node->m_Next)
            if (*ItemOf(node) == cur) {
                at = node;
                break;
            }
    }
    m_FindCursor = at ? at->m_Next : nullptr;
    return m_FindCursor ? *ItemOf(m_FindCursor) : QVCString();
}

QVCString* QVCTableString::GetAt(int index) const {
    const QVCCompiledStrings& compiled = CompiledStrings();
    if (compiled.m_CompiledData) {
        if (index < 0 || index >= compiled.m_Count) return nullptr;
        // Points into the shared table itself, so the caller must not delete it.
        return const_cast<QVCString*>(&compiled.m_Entries[index]);
    }
    return QVCTypedList<QVCString>::GetAt(index);
}
