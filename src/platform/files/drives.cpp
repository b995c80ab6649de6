/*
 * Answers questions about drives and changes the drive table by passing a small function to
 * Locked, which hands it the FileSystem to work on. Pointers into the table stay inside that
 * function, and results leave it as copies. Calls that take a root path first reduce it to an
 * upper-case letter, with 0 for a malformed root.
 */
#include "platform/files/drives.h"

#include "platform/files/file_system.h"
#include "platform/kernel/last_error.h"

#include <cstring>

namespace plat {
namespace {

using files::FileSystem;
using files::Locked;

// The letter of a root such as "D:\"; 0 for anything else.
char RootLetter(const char* rootPath) {
    if (rootPath == nullptr || std::strlen(rootPath) != 3 || rootPath[1] != ':' ||
        (rootPath[2] != '\\' && rootPath[2] != '/'))
        return 0;
    const char c = rootPath[0];
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
    return c >= 'A' && c <= 'Z' ? c : 0;
}

} // namespace

bool MapDrive(char letter, const DriveInfo& drive) {
    return Locked(false, [&](FileSystem& fs) { return fs.Map(letter, drive); });
}

bool UnmapDrive(char letter) {
    return Locked(false, [&](FileSystem& fs) { return fs.Unmap(letter); });
}

bool GetDrive(char letter, DriveInfo* drive) {
    return Locked(false, [&](FileSystem& fs) {
        const DriveInfo* d = fs.Drive(letter);
        // A null drive turns the call into a plain test for a mapped letter.
        if (d && drive) *drive = *d;
        return d != nullptr;
    });
}

bool SetDriveReady(char letter, bool ready) {
    return Locked(false, [&](FileSystem& fs) {
        DriveInfo* d = fs.Drive(letter);
        if (d) d->m_Ready = ready;
        return d != nullptr;
    });
}

void ReloadDriveTable() {
    Locked(0, [](FileSystem& fs) {
        fs.Reload();
        return 0;
    });
}

u32 GetLogicalDrives() {
    return Locked(0u, [](FileSystem& fs) {
        u32 mask = 0;
        // With only C and D mapped the mask is 4 + 8 = 12.
        for (int i = 0; i < 26; ++i)
            if (fs.Drive(static_cast<char>('A' + i))) mask |= 1u << i;
        return mask;
    });
}

u32 GetDriveType(const char* rootPath) {
    return Locked(DRIVE_UNKNOWN, [&](FileSystem& fs) {
        // A malformed root gives letter 0, which no drive has, so it ends as DRIVE_NO_ROOT_DIR.
        const DriveInfo* d = fs.Drive(RootLetter(rootPath));
        return d ? d->m_Type : DRIVE_NO_ROOT_DIR;
    });
}

bool GetVolumeInformation(const char* rootPath, char* label, u32 labelSize) {
    return Locked(false, [&](FileSystem& fs) {
        const char letter = RootLetter(rootPath);
        if (letter == 0) {
            SetLastError(kErrorInvalidName);
            return false;
        }
        // DriveState may reload the table, so the drive is looked up only after it succeeds.
        if (const u32 state = fs.DriveState(letter)) {
            SetLastError(state);
            return false;
        }
        const std::string& text = fs.Drive(letter)->m_Label;
        if (label && labelSize > 0) {
            // The label "QUARN" with labelSize 4 copies 3 characters and a terminator, "QUA".
            const size_t n = text.size() < labelSize ? text.size() : labelSize - 1;
            std::memcpy(label, text.data(), n);
            label[n] = 0;
        }
        SetLastError(kErrorSuccess);
        return true;
    });
}

} // namespace plat
