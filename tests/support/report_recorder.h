#pragma once

#include <string>
#include <vector>

#include "foundation/report_hook.h"

namespace testsupport {

struct RecordedReport {
    unsigned messageId;
    unsigned flags;
    std::string source;
    int line;
    std::vector<std::string> args;
};

// Catches the foundation's reports while it lives and answers them with a chosen value.
class ReportRecorder {
public:
    explicit ReportRecorder(unsigned short answer = 0);
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;
    ~ReportRecorder();

    const std::vector<RecordedReport>& Reports() const;
    void Clear();

private:
    QVCReportHook m_Previous;
};

} // namespace testsupport
