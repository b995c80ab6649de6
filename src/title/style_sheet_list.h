#pragma once

#include "foundation/list.h"
#include "foundation/string.h"
#include "foundation/types.h"

class QVCStream;

// A style sheet of the title data: its name and source text.
class StyleSheetEntry : public QVCRootObject {
public:
    QVCString m_Name;
    QVCString m_Source;
};

// The title's named style sheets.
class StyleSheetList {
public:
    // A u16 count, then count x {name, source}. Answers 1.
    u16 Read(QVCStream& stream);
    // The first entry with the name (letter case ignored), or null.
    const StyleSheetEntry* Find(const QVCString& name) const;
    i32 GetCount() const { return m_Entries.GetCount(); }

private:
    QVCTypedList<StyleSheetEntry> m_Entries;
};
