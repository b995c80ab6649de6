/*
 * Reads the title's style sheets from a stream, compiling each source text as it arrives, and
 * finds them again by name. Entries keep their stream order, so the first of two equal names wins.
 */
#include "title/style_sheet_list.h"

#include "foundation/stream.h"

#include <new>

u16 StyleSheetList::Read(QVCStream& s) {
    // A list read again holds what the new read gives, not that after what the last one gave.
    Clear();
    i32 count = 0;
    ReadI16(s, count);
    // The entry during which the stream runs short is still added; only the ones after it are
    // skipped.
    for (i32 i = 0; i < count && !s.HadShortRead(); ++i) {
        auto* entry = new (std::nothrow) StyleSheetEntry;
        if (entry == nullptr) return 1;
        ReadString(s, entry->m_Name);
        // The compiler's answer is dropped, so a sheet with an error stays in the list.
        entry->Read(s);
        if (!m_Entries.AddTail(entry)) delete entry;
    }
    return 1;
}

u16 StyleSheetEntry::Read(QVCStream& s) {
    ReadString(s, m_Source);
    QVCStringStyleSource source(&m_Sheet, m_Source.GetBuffer());
    return source.Parse();
}

const StyleSheetEntry* StyleSheetList::Find(const QVCString& name) const {
    for (QVCListNode* n = m_Entries.GetHeadNode(); n != nullptr; n = n->m_Next)
        if (QVCTypedList<StyleSheetEntry>::ItemOf(n)->m_Name == name)
            return QVCTypedList<StyleSheetEntry>::ItemOf(n);
    return nullptr;
}

QVCStyleSheet* StyleSheetList::FindStyleSheet(const QVCString& name) const {
    const StyleSheetEntry* entry = Find(name);
    return entry ? const_cast<QVCStyleSheet*>(&entry->m_Sheet) : nullptr;
}
