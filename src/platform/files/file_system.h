#pragma once

#include "platform/files/drives.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/types.h"

#include <mutex>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

// The state behind the files area: the drive table, the folder listings that let names resolve ignoring
// case, and the translation of Windows paths to host paths. Callers hold m_Lock.
namespace plat::files {

constexpr u32 kMaxPath = 260;

struct ListingEntry {
    std::string m_Folded; // the CP1252 name as names compare
    std::string m_Name;   // the CP1252 name
    std::string m_Host;   // the name on the host
    bool m_IsDirectory;
};

struct Listing {
    struct timespec m_Modified;
    struct timespec m_Changed;
    ino_t m_Inode;
    dev_t m_Device;
    // A listing taken while the folder's times were too recent to tell a later change apart is read again.
    bool m_Trusted;
    std::vector<ListingEntry> m_Entries; // ordered by m_Folded
};

struct ResolvedPath {
    u32 m_Error = 0;
    char m_Drive = 0;
    bool m_ReadOnlyDrive = false;
    bool m_IsRoot = false; // the path names the drive's root (with a pattern: the folder is the root)
    bool m_Exists = false; // the last component exists (always for a root)
    bool m_IsDirectory = false;
    std::string m_Folder; // host folder that holds the last component
    std::string m_Host;   // host path of the last component (its new name when it does not exist)
    std::string m_Last;   // the last component as given (CP1252)
};

// Whether a listing of a folder with these times, taken when the clock reads now, shows every later change:
// the clock has moved a whole step of the times' granularity past them, or two seconds on a network file
// system, whose times come from the server's clock. fileSystem is the type statfs gives the folder.
bool ListingSettled(const struct stat& folder, long fileSystem, const struct timespec& now);

class FileSystem {
public:
    std::recursive_mutex m_Lock;

    FileSystem();

    bool Map(char letter, const DriveInfo& drive);
    bool Unmap(char letter);
    const DriveInfo* Drive(char letter) const;
    DriveInfo* Drive(char letter);
    // Reads the drive table that the setting names (or the one given) again.
    void Reload();
    void Reload(const std::string& table);
    // kErrorSuccess, or why the drive cannot be used now. A drive that cannot be used is looked up again in
    // the drive table when the table's file changed since it was read (a CD put in, a Retry).
    u32 DriveState(char letter);
    // The same, with the stat of a usable drive's folder, for its listing.
    u32 DriveState(char letter, struct stat* folder);

    // Resolves a Windows path. With lastIsPattern the last component is a find pattern: it is kept as
    // given in m_Last and only the folder is resolved.
    ResolvedPath Resolve(const char* path, bool lastIsPattern = false);
    // The listing of a host folder; null when it cannot be listed.
    const Listing* List(const std::string& folder);
    // The same for a folder whose stat was just taken.
    const Listing* List(const std::string& folder, const struct stat& st);
    void Forget(const std::string& folder);

    // The Windows path of a host path inside a drive's folder; empty when no drive holds it.
    std::string WindowsPathOf(const std::string& hostPath) const;
    const std::string& ExecutablePath() const { return m_Executable; }

private:
    // What tells a file's versions apart.
    struct Stamp {
        bool m_Exists = false;
        dev_t m_Device = 0;
        ino_t m_Inode = 0;
        off_t m_Size = 0;
        timespec m_Modified{};
        timespec m_Changed{};
        bool operator==(const Stamp& o) const;
    };
    static Stamp StampOf(const std::string& file);
    void ReadTable(const std::string& file);
    void AddExecutableDrive();
    u32 UsableState(char letter, struct stat* folder) const;

    std::string m_TableFile; // the drive table last read; empty for none
    Stamp m_TableStamp;
    DriveInfo m_Drives[26];
    bool m_Mapped[26] = {};
    std::string m_Executable; // host path
    std::unordered_map<std::string, Listing> m_Listings;
};

FileSystem& Files();

// Runs a call under the files lock; running out of memory fails it with kErrorNotEnoughMemory.
template <class R, class F>
R Locked(R failure, F body) {
    FileSystem& fs = Files();
    std::lock_guard<std::recursive_mutex> guard(fs.m_Lock);
    try {
        return body(fs);
    } catch (const std::bad_alloc&) {
        SetLastError(kErrorNotEnoughMemory);
        return failure;
    }
}

// Whether the byte may stand in a file name (wildcards excepted).
bool IsNameChar(u8 c);

} // namespace plat::files
