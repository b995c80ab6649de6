#pragma once

#include "platform/kernel/types.h"

#include <string>

// Files by Windows path ("D:\NAV\X.PNG", CP1252). Each drive letter stands for a host folder of the drive
// table (drives.h); every component of a path is found ignoring letter case, "." and ".." are resolved
// without leaving the drive, trailing dots and blanks of a name are dropped, and '/' separates as '\'
// does. Relative paths count from the executable's folder. Failures leave the Windows error number in
// GetLastError: kErrorFileNotFound, kErrorPathNotFound, kErrorNotReady for a drive without its medium,
// kErrorSharingViolation for an open that the share modes of this process's other opens refuse, and so
// on. Handles are checked: a closed or made-up handle gives kErrorInvalidHandle.
namespace plat {

constexpr u32 GENERIC_READ = 0x80000000u;
constexpr u32 GENERIC_WRITE = 0x40000000u;

constexpr u32 FILE_SHARE_READ = 0x1;
constexpr u32 FILE_SHARE_WRITE = 0x2;
constexpr u32 FILE_SHARE_DELETE = 0x4;

constexpr u32 CREATE_NEW = 1;
constexpr u32 CREATE_ALWAYS = 2;
constexpr u32 OPEN_EXISTING = 3;
constexpr u32 OPEN_ALWAYS = 4;
constexpr u32 TRUNCATE_EXISTING = 5;

constexpr u32 FILE_ATTRIBUTE_READONLY = 0x01;
constexpr u32 FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr u32 FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr u32 FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;

constexpr u32 FILE_BEGIN = 0;
constexpr u32 FILE_CURRENT = 1;
constexpr u32 FILE_END = 2;
constexpr u32 INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr u32 INVALID_FILE_SIZE = 0xFFFFFFFFu;

constexpr u32 MAX_PATH = 260;

// 100-nanosecond intervals since 1 January 1601 (UTC).
struct FileTime {
    u32 m_LowDateTime;
    u32 m_HighDateTime;
};

struct SystemTime {
    u16 m_Year;
    u16 m_Month;
    u16 m_DayOfWeek; // 0 is Sunday
    u16 m_Day;
    u16 m_Hour;
    u16 m_Minute;
    u16 m_Second;
    u16 m_Milliseconds;
};

struct FindData {
    u32 m_Attributes;
    FileTime m_CreationTime;
    FileTime m_LastAccessTime;
    FileTime m_LastWriteTime;
    u32 m_FileSizeHigh;
    u32 m_FileSizeLow;
    char m_FileName[MAX_PATH];
    char m_AlternateFileName[14]; // always empty: there are no short names
};

struct OpenFile;
struct OpenFind;
using FileHandle = OpenFile*; // null is the invalid handle
using FindHandle = OpenFind*;

// Opens or creates a file: access GENERIC_READ and/or GENERIC_WRITE, share FILE_SHARE_*, disposition
// CREATE_NEW ... TRUNCATE_EXISTING. Success leaves kErrorAlreadyExists when CREATE_ALWAYS or
// OPEN_ALWAYS found the file, else kErrorSuccess. Files of a CD-ROM drive open for reading only.
FileHandle CreateFile(const char* path, u32 access, u32 share, u32 disposition, u32 flags);
bool CloseHandle(FileHandle file);
// Reads up to n bytes at the file pointer; fewer at the end of the file, which is no error.
bool ReadFile(FileHandle file, void* buffer, u32 n, u32* done);
bool WriteFile(FileHandle file, const void* buffer, u32 n, u32* done);
// Moves the file pointer and answers its new place. Without distanceHigh the distance is a signed 32-bit
// number and the place must fit in 32 bits; with it, the two make one signed 64-bit distance and
// *distanceHigh receives the high half of the place.
u32 SetFilePointer(FileHandle file, i32 distance, i32* distanceHigh, u32 method);
// Ends the file at the file pointer.
bool SetEndOfFile(FileHandle file);
u32 GetFileSize(FileHandle file, u32* sizeHigh);
bool FlushFileBuffers(FileHandle file);
bool GetFileTime(FileHandle file, FileTime* creation, FileTime* lastAccess, FileTime* lastWrite);
bool DeleteFile(const char* path);
// The host's descriptor of an open file, -1 for none: for a write that may not wait for the file table's lock
// (a program that ends from another thread).
int HostDescriptor(FileHandle file);

// Lists the entries of a folder whose names match the pattern of the path's last component
// (wildcard.h); a folder other than a root also lists "." and "..". Entries come ordered by name.
FindHandle FindFirstFile(const char* pattern, FindData* data);
// False with kErrorNoMoreFiles after the last entry.
bool FindNextFile(FindHandle find, FindData* data);
bool FindClose(FindHandle find);

// The executable's Windows path, cut to size - 1 characters; answers its length (size, with
// kErrorInsufficientBuffer, when it was cut).
u32 GetModuleFileName(char* buffer, u32 size);
// The host path of an existing file or folder named by a Windows path (for handing it to a host
// program); empty when the path does not name one.
std::string GetHostPath(const char* path);

bool FileTimeToSystemTime(const FileTime* time, SystemTime* out);

} // namespace plat
