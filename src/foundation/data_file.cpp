/*
 * Opens data files and, when that fails, reports the error and may try again until the file opens
 * or the answer is no. OpenDataFile loops over plat::CreateFile and picks the message by error
 * code; for a missing file CheckCdForFile can also rewrite the path, using the hooks that the data
 * discovery fills in. The remaining functions pass the handle on to the platform calls, and the
 * caller ends with FileClose.
 */
#include "foundation/data_file.h"

#include "foundation/developer.h"
#include "foundation/error_report.h"
#include "platform/kernel/last_error.h"

namespace {

constexpr const char* kSource = "Core\\General\\Files";
constexpr u32 kRetryFlags = 0x1F0;

u16 ReportWithPath(u16 id, const QVCString& path, int line) {
    return ReportError(LoadMessageText(id, path), kRetryFlags, kSource, line, __DATE__, __TIME__);
}

// After a missing file: whether to try again, and with which path (the CD may have moved).
bool CheckCdForFile(QVCString& path) {
    if (IsDeveloperMode()) return ReportWithPath(1066, path, __LINE__) == 1;
    const QVCDataDiscoveryHooks& hooks = DataDiscoveryHooks();
    // Without a hook the CD counts as present, which skips the silent search and goes straight to
    // the report.
    const bool inDrive = hooks.m_IsDataCdInDrive ? hooks.m_IsDataCdInDrive() : true;
    if (!inDrive && hooks.m_FindDataCdQuiet) {
        QVCString oldFolder, newFolder;
        // A successful search retries without a dialogue. If D:\DATA moved to E:\DATA,
        // D:\DATA\A.MNG becomes E:\DATA\A.MNG; a path outside the old folder is retried unchanged.
        if (hooks.m_FindDataCdQuiet(&oldFolder, &newFolder)) {
            // The data folder moved: the path follows it, or the retry would look where the CD no longer is.
            if (!oldFolder.IsEmpty() && path.Left(oldFolder.GetLength()) == oldFolder)
                path = newFolder + path.Mid(oldFolder.GetLength());
            return true;
        }
    }
    return ReportWithPath(1001, path, __LINE__) == 1;
}

} // namespace

QVCDataDiscoveryHooks& DataDiscoveryHooks() {
    static QVCDataDiscoveryHooks hooks;
    return hooks;
}

plat::FileHandle OpenDataFile(const char* path, u32 flags, u32* lastError, QVCString* openedPath) {
    // A copy, because CheckCdForFile may change it between attempts.
    QVCString current(path);
    const u32 access = flags ? plat::GENERIC_READ | plat::GENERIC_WRITE : plat::GENERIC_READ;
    const u32 disposition = (flags & kOpenCreateNew) ? plat::CREATE_NEW : plat::OPEN_EXISTING;
    for (;;) {
        plat::FileHandle file =
            plat::CreateFile(current.GetBuffer(), access, plat::FILE_SHARE_READ, disposition, 0);
        // Fetched straight after CreateFile, before another platform call can replace it.
        const u32 error = file ? 0 : plat::GetLastError();
        if (lastError) *lastError = error;
        // A null handle without an error code is returned with no report, so callers must test the
        // handle itself.
        if (file || error == 0) {
            if (openedPath) *openedPath = current;
            return file;
        }
        bool again = false;
        switch (error) {
        case plat::kErrorFileNotFound:
        case plat::kErrorPathNotFound:
            if (flags & kOpenQuietIfMissing) return nullptr;
            again = CheckCdForFile(current);
            break;
        case plat::kErrorTooManyOpenFiles:
            again = ReportWithPath(1060, current, __LINE__) == 1;
            break;
        case 20: // bad unit
            return nullptr;
        case plat::kErrorNotReady:
            again = ReportWithPath(MscdexErrorToMessage(21), current, __LINE__) == 1;
            if (again) {
                if (DataDiscoveryHooks().m_GetVolumeLabel) DataDiscoveryHooks().m_GetVolumeLabel(current.GetBuffer());
            } else if (DataDiscoveryHooks().m_FindDataCd) {
                DataDiscoveryHooks().m_FindDataCd();
            }
            break;
        default:
            again = ReportWithPath(1018, current, __LINE__) == 1;
            break;
        }
        if (!again) return nullptr;
    }
}

u32 FileSize(plat::FileHandle file) { return plat::GetFileSize(file, nullptr); }

u32 FileSeek(plat::FileHandle file, i32 offset, u32 origin) { return plat::SetFilePointer(file, offset, nullptr, origin); }

u32 FileRead(plat::FileHandle file, void* buffer, u32 count, u32* lastError) {
    u32 done = 0;
    const bool ok = plat::ReadFile(file, buffer, count, &done);
    // The returned count alone cannot tell a failed read from the end of the file; this code can.
    if (lastError) *lastError = ok ? 0 : plat::GetLastError();
    return done;
}

void FileClose(plat::FileHandle file) {
    if (file) plat::CloseHandle(file);
}
