#pragma once

#include "foundation/list.h"
#include "foundation/string.h"
#include "foundation/types.h"
#include "text/style_sheet.h"

class QVCStream;

// A style sheet of the title data: its name, its source text and the sheet compiled from it.
class StyleSheetEntry : public QVCRootObject {
public:
    // Reads the source text and compiles it; answers the compiler's result (the styles before an error stay).
    u16 Read(QVCStream& stream);

    QVCString m_Name;
    QVCString m_Source;
    QVCStyleSheet m_Sheet;
};

// The title's named style sheets.
class StyleSheetList {
public:
    // A u16 count, then count x {name, source}, in place of the sheets read before. Answers 1.
    u16 Read(QVCStream& stream);
    void Clear() { m_Entries.RemoveAll(); }
    // The first entry with the name (letter case ignored), or null.
    const StyleSheetEntry* Find(const QVCString& name) const;
    // The compiled sheet of the first entry with the name (letter case ignored), or null.
    QVCStyleSheet* FindStyleSheet(const QVCString& name) const;
    i32 GetCount() const { return m_Entries.GetCount(); }

private:
    QVCTypedList<StyleSheetEntry> m_Entries;
};
