#pragma once

#include "platform/kernel/types.h"

// The calling thread's last error number, set by every platform call that fails. The numbers are the
// Windows ones, since the engine maps them to its own codes and messages.
namespace plat {

enum : u32 {
    kErrorSuccess = 0,
    kErrorInvalidFunction = 1,
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorTooManyOpenFiles = 4,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorNotEnoughMemory = 8,
    kErrorNoMoreFiles = 18,
    kErrorWriteProtect = 19,
    kErrorNotReady = 21,
    kErrorReadFault = 30,
    kErrorSharingViolation = 32,
    kErrorHandleDiskFull = 39,
    kErrorBadNetPath = 53,
    kErrorFileExists = 80,
    kErrorInvalidParameter = 87,
    kErrorDiskFull = 112,
    kErrorInsufficientBuffer = 122,
    kErrorInvalidName = 123,
    kErrorNegativeSeek = 131,
    kErrorDirNotEmpty = 145,
    kErrorNotLocked = 158,
    kErrorAlreadyExists = 183,
    kErrorBadExeFormat = 193,
    kErrorFilenameTooLong = 206,
    kErrorDirectory = 267,
    kErrorResourceDataNotFound = 1812,
    kErrorResourceTypeNotFound = 1813,
    kErrorResourceNameNotFound = 1814,
};

u32 GetLastError();
void SetLastError(u32 error);

// The error number of a host errno value.
u32 ErrorFromErrno(int error);

} // namespace plat
