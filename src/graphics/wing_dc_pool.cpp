/*
 * Lends device contexts from an array that is filled on the first request under WinG. A borrowed
 * entry is marked until FreeDC finds the same handle and clears the mark. The pool size is read
 * once, when the array is made, so it must be set before the first request.
 */
#include "graphics/wing_dc_pool.h"

#include "foundation/error_report.h"
#include "graphics/display_host.h"
#include "platform/gdi/wing.h"

#include <new>

namespace {

constexpr const char* kSource = "Graphics\\Slate";

QVCWinGDCPool*& PoolSlot() {
    static QVCWinGDCPool* pool = nullptr;
    return pool;
}

} // namespace

QVCWinGDCPool& GetWinGDCPool() {
    QVCWinGDCPool*& pool = PoolSlot();
    if (pool == nullptr) pool = new QVCWinGDCPool;
    return *pool;
}

void DestroyWinGDCPool() {
    QVCWinGDCPool*& pool = PoolSlot();
    delete pool;
    pool = nullptr;
}

QVCWinGDCPool::~QVCWinGDCPool() {
    for (i16 i = 0; i < m_Count; ++i)
        if (m_Entries[i].m_DC != plat::kNoDc) plat::DeleteDC(m_Entries[i].m_DC);
    delete[] m_Entries;
}

void SetWinGDCPoolSize(i16 n) {
    GetWinGDCPool().SetSize(n);
}

bool QVCWinGDCPool::Create() {
    const i16 n = m_PoolSize > 0 ? m_PoolSize : 0;
    // At least one entry is allocated, but a size of 0 still leaves m_Count at 0 and every WinG
    // request unmet.
    m_Entries = new (std::nothrow) Entry[n > 0 ? n : 1];
    if (m_Entries == nullptr) return false;
    for (i16 i = 0; i < n; ++i)
        m_Entries[i].m_DC = plat::WinGCreateDC();
    m_Count = n;
    m_Created = 1;
    return true;
}

plat::DcHandle QVCWinGDCPool::AllocDC() {
    if (!UseWinG()) return plat::CreateCompatibleDC(plat::kNoDc);
    if (!m_Created && !Create()) return plat::kNoDc;
    for (i16 i = 0; i < m_Count; ++i) {
        Entry& e = m_Entries[i];
        // An entry whose context could not be made stays in the array and is passed over.
        if (!e.m_InUse && e.m_DC != plat::kNoDc) {
            e.m_InUse = 1;
            return e.m_DC;
        }
    }
    ReportError(LoadMessageText(1135, m_Count), 0x170, kSource, __LINE__, __DATE__, __TIME__);
    return plat::kNoDc;
}

void QVCWinGDCPool::FreeDC(plat::DcHandle dc) {
    if (dc == plat::kNoDc) return;
    for (i16 i = 0; i < m_Count; ++i) {
        if (m_Entries[i].m_DC == dc) {
            m_Entries[i].m_InUse = 0;
            return;
        }
    }
    // A handle not found in the array, such as one made without WinG, belongs to the borrower and
    // ends here.
    plat::DeleteDC(dc);
}
