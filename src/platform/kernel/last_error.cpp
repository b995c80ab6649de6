/*
 * Keeps one error number per thread and translates host errno values into the Windows numbers.
 * ErrorFromErrno answers a number without storing it, so a caller must pass the result to
 * SetLastError before GetLastError can see it.
 */
#include "platform/kernel/last_error.h"

#include <cerrno>

namespace plat {
namespace {

thread_local u32 t_LastError = kErrorSuccess;

} // namespace

u32 GetLastError() {
    return t_LastError;
}

void SetLastError(u32 error) {
    t_LastError = error;
}

u32 ErrorFromErrno(int error) {
    switch (error) {
    case 0:
        return kErrorSuccess;
    case ENOENT:
        return kErrorFileNotFound;
    case ENOTDIR:
        return kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
        return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
        return kErrorAccessDenied;
    case EROFS:
        return kErrorWriteProtect;
    case EBADF:
        return kErrorInvalidHandle;
    case ENOMEM:
        return kErrorNotEnoughMemory;
    case EEXIST:
        return kErrorFileExists;
    case ENOSPC:
    case EDQUOT:
        return kErrorDiskFull;
    case ENAMETOOLONG:
        return kErrorFilenameTooLong;
    case ENOTEMPTY:
        return kErrorDirNotEmpty;
    case EINVAL:
        return kErrorInvalidParameter;
    case EBUSY:
    case ETXTBSY:
        return kErrorSharingViolation;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return kErrorNotReady;
    case EIO:
        return kErrorReadFault;
    default:
        // Any errno value not listed above still counts as a failure, never as kErrorSuccess.
        return kErrorInvalidFunction;
    }
}

} // namespace plat
