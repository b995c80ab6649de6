/*
 * Installs a hook that copies each report into a list and returns the chosen answer. The hook is a
 * plain function, so list and answer are globals shared by all recorders; building or destroying
 * one empties the list.
 */
#include "report_recorder.h"

namespace testsupport {
namespace {

std::vector<RecordedReport> g_Reports;
unsigned short g_Answer = 0;

u16 Record(u16 messageId, u32 flags, const char* source, int line, const QVCString* args, int argCount) {
    RecordedReport report{messageId, flags, source ? source : "", line, {}};
    // Texts are copied, so they outlast the reporter's arguments.
    for (int i = 0; i < argCount; ++i) report.args.emplace_back(args[i].GetBuffer());
    g_Reports.push_back(std::move(report));
    return g_Answer;
}

} // namespace

ReportRecorder::ReportRecorder(unsigned short answer) : m_Previous(SetReportHook(Record)) {
    g_Reports.clear();
    g_Answer = answer;
}

ReportRecorder::~ReportRecorder() {
    SetReportHook(m_Previous);
    g_Reports.clear();
}

const std::vector<RecordedReport>& ReportRecorder::Reports() const { return g_Reports; }

void ReportRecorder::Clear() { g_Reports.clear(); }

} // namespace testsupport
