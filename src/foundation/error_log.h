#pragma once

#include "foundation/error_report.h"
#include "foundation/string.h"

// The error log "QVERRORS.LOG" beside the executable: opened at start-up and kept open for the run, every
// line appended with a CR LF and flushed at once. Without the KeepLog setting each run starts a new log.
QVCString GetErrorLogPath();
bool OpenErrorLog();
bool CloseErrorLog();
bool WriteErrorLogLine(const QVCString& text);
void DeleteErrorLog();

// The run's own hold on the log, taken at start-up and given back at the end of the run. A program that
// ends through exit() gives it back in an exit handler, so the log still gets its final line end.
bool HoldErrorLogForRun();
bool ReleaseErrorLogForRun();

// The log as the error reporter writes to it.
class QVCFileErrorLog : public QVCErrorLog {
public:
    bool WriteLine(const QVCString& line) override { return WriteErrorLogLine(line); }
    void Delete() override { DeleteErrorLog(); }
};

// Forgets the log's path and closes it whatever its open count (tests).
void ResetErrorLog();
