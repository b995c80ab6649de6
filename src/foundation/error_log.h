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

// The log as the error reporter writes to it.
class QVCFileErrorLog : public QVCErrorLog {
public:
    bool WriteLine(const QVCString& line) override { return WriteErrorLogLine(line); }
    void Delete() override { DeleteErrorLog(); }
};

// Forgets the log's path and closes it whatever its open count (tests).
void ResetErrorLog();
