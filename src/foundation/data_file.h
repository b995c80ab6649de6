#pragma once

#include "foundation/string.h"
#include "foundation/types.h"
#include "platform/files/files.h"

// Opening data files with the CD-aware dialogue: a missing file, a drive that is not ready or any other
// error is reported and the user may retry. Flags: 0 read, nonzero read and write; 0x1000 creates a new
// file; 0x4000 suppresses the not-found dialogue.
constexpr u32 kOpenCreateNew = 0x1000;
constexpr u32 kOpenQuietIfMissing = 0x4000;

// The path that finally opened goes to openedPath when given (it differs when the data CD moved).
plat::FileHandle OpenDataFile(const char* path, u32 flags, u32* lastError, QVCString* openedPath = nullptr);
u32 FileSize(plat::FileHandle file);
u32 FileSeek(plat::FileHandle file, i32 offset, u32 origin);
u32 FileRead(plat::FileHandle file, void* buffer, u32 count, u32* lastError);
void FileClose(plat::FileHandle file);

// What opening asks of the data discovery: whether the data CD is in the data folder's drive, a silent
// search of every drive for it (which moves the data folder there: the old and new folder come back),
// reading a drive's volume label after the user retried, and the full search when the user gave up.
struct QVCDataDiscoveryHooks {
    bool (*m_IsDataCdInDrive)() = nullptr;
    bool (*m_FindDataCdQuiet)(QVCString* oldFolder, QVCString* newFolder) = nullptr;
    void (*m_GetVolumeLabel)(const char* path) = nullptr;
    void (*m_FindDataCd)() = nullptr;
};
QVCDataDiscoveryHooks& DataDiscoveryHooks();
