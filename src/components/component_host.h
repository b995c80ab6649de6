#pragma once

#include "foundation/types.h"

class QVCObject;
class QVCStyleTable;

// What the components ask of the running application beyond the product services: timers, the input
// state and the title's edit style table. The default answers from the application object and the
// platform; tests install their own.
class QVCComponentHost {
public:
    virtual ~QVCComponentHost() = default;
    // Starts a timer slot of the product for the owner; false when none is free.
    virtual bool StartTimer(QVCObject* owner, i32* outSlot, u32 periodMs);
    // Slot -1: the owner's first active slot.
    virtual bool StopTimer(QVCObject* owner, i32 slot);
    // Negative while the key is down now.
    virtual i16 GetAsyncKeyState(u32 vk);
    // Negative while the key was down at the last input message.
    virtual i16 GetKeyState(u32 vk);
};

QVCComponentHost& ComponentHost();

class QVCSlate;
class QVCRect;
// Clips a slate's drawing to a rectangle until it goes, then puts the slate's drawing state back.
class QVCClipGuard {
public:
    QVCClipGuard(QVCSlate* slate, const QVCRect& clip);
    QVCClipGuard(const QVCClipGuard&) = delete;
    QVCClipGuard& operator=(const QVCClipGuard&) = delete;
    ~QVCClipGuard();

private:
    void* m_Saved;
};
// Installs a host (null: the default again); answers the previous one.
QVCComponentHost* SetComponentHost(QVCComponentHost* host);

// The title's edit style table, which edit boxes find their character styles in (not owned).
QVCStyleTable* GetEditStyleTable();
void SetEditStyleTable(QVCStyleTable* table);
