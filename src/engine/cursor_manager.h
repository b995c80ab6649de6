#pragma once

#include "foundation/string.h"
#include "foundation/types.h"
#include "platform/window/types.h"

// The mouse cursor by name, the wait cursor while the application is busy, and the span of the last busy
// period, so that mouse input stamped inside it can be dropped afterwards.
class QVCCursorManager {
public:
    QVCCursorManager();
    QVCCursorManager(const QVCCursorManager&) = delete;
    QVCCursorManager& operator=(const QVCCursorManager&) = delete;
    ~QVCCursorManager();

    // "Arrow", "Wait", "IBeam", "Plus", "Cross", or a cursor resource of the program; an empty name does
    // nothing. A name that names nothing sets the arrow and answers false.
    bool SetCursorByName(const QVCString& name);
    bool SetArrowCursor();
    bool SetWaitCursor();
    bool SetIBeamCursor();
    bool SetPlusCursor();
    bool SetCrossCursor();

    // Begin (end 0): the wait cursor, one level more, the start of the busy period; answers false.
    // End (end 1): the end of the period, one level less; answers whether the last level ended.
    bool BusyBeginEnd(u16 end);
    bool IsBusy() const { return m_BusyCount > 0; }
    i32 GetBusyCount() const { return m_BusyCount; }
    void SetBusyCount(i32 count) { m_BusyCount = count; }
    // False for input stamped inside the last busy period.
    bool AcceptInputAt(i32 messageTime);

    // Custom cursors (resource names) in place of the system's wait and arrow cursors; empty: the system's.
    void SetCustomWaitCursor(const QVCString& name);
    void SetCustomArrowCursor(const QVCString& name);
    const QVCString& GetCurrentName() const { return m_Current; }

private:
    bool SetSystem(const char* name, u32 idc);
    bool SetNamed(const QVCString& name);

    QVCString m_Current;
    plat::CursorHandle m_Kept = plat::kNoCursor;  // destroyed with the manager
    plat::CursorHandle m_Named = plat::kNoCursor; // the last named cursor resource set
    i32 m_BusyCount = 0;
    u32 m_BusyStart = 0;
    u32 m_BusyEnd = 0;
    QVCString* m_CustomWait = nullptr;
    QVCString* m_CustomArrow = nullptr;
};

// A cursor resource of the program's module (a .cur file stored whole); null when there is none or it is
// not a cursor this can read.
plat::CursorHandle LoadNamedCursor(const QVCString& name);
// A cursor from the bytes of a .cur file; null when they are not one.
plat::CursorHandle CreateCursorFromFile(const u8* bytes, u32 size);
