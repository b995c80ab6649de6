#include "foundation/error_log.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/settings.h"
#include "platform/files/files.h"
#include "platform/window/termination.h"

namespace {

struct LogState {
    bool m_HavePath = false;
    QVCString m_Path;
    plat::FileHandle m_File = nullptr;
    bool m_Failed = false;
    i32 m_OpenCount = 0;
    bool m_HeldForRun = false;
};

LogState& State() {
    static LogState* state = new LogState;
    return *state;
}

// A program that a termination signal ends from another thread still gets the line end that giving back the
// run's hold writes: the file it goes to follows the log's file.
void FollowForForcedEnd(const LogState& st) {
    const bool pending = st.m_HeldForRun && st.m_File != nullptr;
    plat::SetForcedEndAppend(pending ? plat::HostDescriptor(st.m_File) : -1, "\r\n");
}

void CloseFile(LogState& st) {
    plat::SetForcedEndAppend(-1, nullptr);
    plat::CloseHandle(st.m_File);
    st.m_File = nullptr;
}

// Text mode: every line feed goes out as CR LF.
bool Write(LogState& st, const char* text, size_t length) {
    std::string out;
    out.reserve(length + 8);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') out += '\r';
        out += text[i];
    }
    u32 done = 0;
    const bool ok = plat::WriteFile(st.m_File, out.data(), static_cast<u32>(out.size()), &done) && done == out.size();
    if (!ok) st.m_Failed = true;
    return ok;
}

} // namespace

QVCString GetErrorLogPath() {
    LogState& st = State();
    if (st.m_HavePath) return st.m_Path;
    st.m_HavePath = true;
    char exe[plat::MAX_PATH];
    const u32 length = plat::GetModuleFileName(exe, sizeof exe);
    if (length == 0 || length >= sizeof exe) {
        st.m_Path = "QVERRORS.LOG";
        return st.m_Path;
    }
    // Everything after the last "\" or ":" (not looking below the second character).
    i32 cut = static_cast<i32>(length);
    while (cut > 1 && exe[cut - 1] != '\\' && exe[cut - 1] != ':') --cut;
    exe[cut] = 0;
    st.m_Path = QVCString(exe) + "QVERRORS.LOG";
    u16 keep = 0;
    GetProgramSettings().ReadShort("KeepLog", &keep, "Errors", 0);
    if (keep == 0) plat::DeleteFile(st.m_Path.GetBuffer());
    return st.m_Path;
}

bool OpenErrorLog() {
    LogState& st = State();
    if (st.m_File == nullptr) {
        const QVCString path = GetErrorLogPath();
        st.m_File = plat::CreateFile(path.GetBuffer(), plat::GENERIC_WRITE, plat::FILE_SHARE_READ, plat::OPEN_ALWAYS, 0);
        if (st.m_File == nullptr) return false;
        plat::SetFilePointer(st.m_File, 0, nullptr, plat::FILE_END);
        st.m_Failed = false;
        FollowForForcedEnd(st);
    }
    ++st.m_OpenCount;
    return !st.m_Failed;
}

bool CloseErrorLog() {
    LogState& st = State();
    if (st.m_File == nullptr) return true;
    Write(st, "\n", 1);
    const bool good = !st.m_Failed;
    if (--st.m_OpenCount <= 0) {
        CloseFile(st);
        st.m_OpenCount = 0;
    }
    return good;
}

bool WriteErrorLogLine(const QVCString& text) {
    if (!OpenErrorLog()) return false;
    LogState& st = State();
    Write(st, text.GetBuffer(), static_cast<size_t>(text.GetLength()));
    return CloseErrorLog();
}

void DeleteErrorLog() {
    LogState& st = State();
    const QVCString path = GetErrorLogPath();
    // An open log would keep the file: it is closed (its holds stay) and opened again by the next line.
    if (st.m_File != nullptr) {
        CloseFile(st);
        st.m_Failed = false;
    }
    plat::DeleteFile(path.GetBuffer());
}

bool HoldErrorLogForRun() {
    static const bool handler = std::atexit([] { ReleaseErrorLogForRun(); }) == 0;
    (void)handler;
    LogState& st = State();
    if (st.m_HeldForRun) return true;
    st.m_HeldForRun = OpenErrorLog();
    FollowForForcedEnd(st);
    return st.m_HeldForRun;
}

bool ReleaseErrorLogForRun() {
    LogState& st = State();
    if (!st.m_HeldForRun) return true;
    st.m_HeldForRun = false;
    FollowForForcedEnd(st);
    return CloseErrorLog();
}

void ResetErrorLog() {
    LogState& st = State();
    if (st.m_File) CloseFile(st);
    st = LogState{};
}
