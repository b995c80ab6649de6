#pragma once

#include "foundation/types.h"
#include "platform/gdi/gdi.h"

// The device contexts of off-screen drawing. Under WinG a fixed number of WinG contexts is made on first
// use and lent out; when all are lent, message 1135 is reported and no context is given. Without WinG
// every request gets a new memory context.
class QVCWinGDCPool {
public:
    QVCWinGDCPool() = default;
    QVCWinGDCPool(const QVCWinGDCPool&) = delete;
    QVCWinGDCPool& operator=(const QVCWinGDCPool&) = delete;
    ~QVCWinGDCPool();

    void SetSize(i16 n) { m_PoolSize = n; }
    i16 GetSize() const { return m_PoolSize; }
    plat::DcHandle AllocDC();
    // A context of the pool goes back to it; any other is deleted.
    void FreeDC(plat::DcHandle dc);

private:
    struct Entry {
        plat::DcHandle m_DC = plat::kNoDc;
        u16 m_InUse = 0;
    };
    bool Create();

    i16 m_PoolSize = 4;
    u16 m_Created = 0;
    Entry* m_Entries = nullptr;
    i16 m_Count = 0; // entries made
};

QVCWinGDCPool& GetWinGDCPool();
// The program's orderly end: the pool's contexts are deleted; a use after that finds a new pool.
void DestroyWinGDCPool();
// The number of contexts the pool makes on first use.
void SetWinGDCPoolSize(i16 n);
