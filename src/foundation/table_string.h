#pragma once

#include "foundation/list.h"
#include "foundation/string.h"

// The title data file's string table as table strings see it. While m_CompiledData is set, every table
// string reads from these entries instead of its own list.
struct QVCCompiledStrings {
    u16 m_CompiledData = 0;
    i32 m_Count = 0;
    const QVCString* m_Entries = nullptr;
};

QVCCompiledStrings& CompiledStrings();

// A table of strings found by index or by text.
class QVCTableString : public QVCTypedList<QVCString> {
public:
    u16 Add(const QVCString& text);
    QVCNameString GetFirst();
    QVCNameString GetNext(const QVCString& cur);
    QVCString* GetAt(int index) const;

protected:
    void NodeRemoved(const QVCListNode* node) override {
        if (node == nullptr || node == m_FindCursor) m_FindCursor = nullptr;
    }

private:
    QVCListNode* m_FindCursor = nullptr;
};
