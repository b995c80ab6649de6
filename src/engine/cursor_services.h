#pragma once

#include "foundation/string.h"
#include "foundation/types.h"

// The application's cursor manager: cursors set by name, the wait cursor and the nested busy levels. The
// shell registers the real manager's factory at start-up; until then a manager that only counts the busy
// levels stands in.
class QVCCursorManagerServices {
public:
    virtual ~QVCCursorManagerServices() = default;

    // An empty name does nothing and answers 1; 0 when the cursor cannot be had.
    virtual u16 SetCursorByName(const QVCString& /*name*/) { return 1; }
    virtual u16 SetWaitCursor() { return 1; }
    // Begins (end 0: wait cursor, one level more; answers 0) or ends a busy level (end 1: answers whether
    // the count reached 0; 0 when it was 0 already).
    virtual u16 BusyBeginEnd(u16 end);
    u16 IsBusy() const { return m_BusyCount > 0; }
    i32 GetBusyCount() const { return m_BusyCount; }
    void SetBusyCount(i32 count) { m_BusyCount = count; }

protected:
    i32 m_BusyCount = 0;
};

using QVCCursorManagerFactory = QVCCursorManagerServices* (*)();
void SetCursorManagerFactory(QVCCursorManagerFactory factory);
// A new cursor manager: the registered one, or one that counts busy levels only; null without memory.
QVCCursorManagerServices* CreateCursorManager();
