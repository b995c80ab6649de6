/*
 * Counts page visits in two tables: an object offset is looked up in Offsets, and the page found
 * there has its counter in Coverage raised by one. Both tables must be open, and an offset without
 * a match is not counted.
 */
#include "shell/coverage_log.h"

#include <new>

namespace {

QVCCoverageLog* MakeCoverageLog() {
    return new (std::nothrow) QVCDbfCoverageLog;
}

} // namespace

void InstallCoverageLog() {
    SetCoverageLogFactory(&MakeCoverageLog);
}

bool QVCDbfCoverageLog::Open(const QVCString& folder) {
    // The table name is appended directly, so the folder must end with its own separator.
    const QVCString coverage = folder + "Coverage";
    const QVCString offsets = folder + "Offsets";
    if (m_Coverage.Create(coverage.GetBuffer(), kCoverageSpec, kBufferSize, 1) != 0) return false;
    return m_Offsets.Create(offsets.GetBuffer(), kOffsetsSpec, kBufferSize, 1) == 0;
}

void QVCDbfCoverageLog::Close() {
    m_Offsets.Close(0);
    m_Coverage.Close(0);
}

void QVCDbfCoverageLog::CountVisit(u32 objectOffset) {
    if (!m_Offsets.IsOpen() || !m_Coverage.IsOpen() || m_Offsets.GetRecordCount() == 0) return;
    QVCDbfRecord key(&m_Offsets);
    QVCDbfRecord found(&m_Offsets);
    if (key.SetFieldInt(1, static_cast<i32>(objectOffset)) != 0) return;
    u32 matches = 0;
    if (found.Search(key, QVCDbfRecord::kSearchFirst, &matches) != 0) return;
    u32 width = 0;
    const char* page = found.GetFieldText(0, &width);
    if (page == nullptr) return;
    char name[256] = {};
    // The text is copied by its width; the zeroed array supplies the terminator.
    for (u32 i = 0; i < width; ++i) name[i] = page[i];
    m_Coverage.AddToCounter(name, 1);
}
