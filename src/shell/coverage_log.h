#pragma once

#include "engine/product.h"
#include "shell/dbf_table.h"

// The page coverage log: "Offsets" (prepared outside the program) names the page of each object offset,
// and "Coverage" counts the visits of each page.
class QVCDbfCoverageLog : public QVCCoverageLog {
public:
    static constexpr const char* kCoverageSpec = "PAGE:C8|ACCESSED:N10";
    static constexpr const char* kOffsetsSpec = "PAGE:C8|OFFSET:N10";
    static constexpr u32 kBufferSize = 4096;

    bool Open(const QVCString& folder) override;
    void Close() override;
    void CountVisit(u32 objectOffset) override;

    QVCDbfTable& Coverage() { return m_Coverage; }
    QVCDbfTable& Offsets() { return m_Offsets; }

private:
    QVCDbfTable m_Coverage;
    QVCDbfTable m_Offsets;
};

// Makes the application's coverage log out of dBase tables.
void InstallCoverageLog();
