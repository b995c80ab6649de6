/*
 * Maps drive-letter paths to host paths, matching names without regard to case. The drive table
 * comes from the table file, with the executable's folder added last, and is read again when a
 * drive turns out unusable and the file has changed. Resolve cleans the path as text, checks its
 * drive, then walks down one folder listing at a time. Listings are cached by host folder and
 * checked against the folder's current times and identity before reuse. Table and cache belong to
 * the one object that Files returns, and its methods take no lock themselves.
 */
#include "platform/files/file_system.h"

#include "platform/kernel/code_page.h"
#include "platform/kernel/last_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <limits.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>
#include <type_traits>
#include <unistd.h>

namespace plat::files {
namespace {

// The coarsest granularity of folder times among the file systems a drive may lie on (FAT's).
constexpr i64 kCoarsestStampNanoseconds = 2'000'000'000;

int LetterIndex(char letter) {
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    return -1;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// Listings are sorted by this form and Lookup searches with it, so both must fold in the same way.
std::string Folded(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        c = static_cast<char>(FoldNameChar(static_cast<u8>(c)));
    return out;
}

bool IsDirectory(const std::string& hostPath, struct stat* out = nullptr) {
    struct stat st;
    if (out == nullptr) out = &st;
    return ::stat(hostPath.c_str(), out) == 0 && S_ISDIR(out->st_mode);
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

i64 Nanoseconds(const struct timespec& t) {
    return i64{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// How finely a folder's file system stamps times, as far as its two times show: the largest power of ten
// of nanoseconds that divides both, or the coarsest granularity when they fall on whole seconds.
i64 StampGranularity(const struct timespec& a, const struct timespec& b) {
    // Times with 120,000,000 and 350,000,000 nanoseconds are both divisible by 10,000,000 but not
    // by ten times that, so the step is 10 ms.
    i64 granularity = 1;
    while (granularity < 1'000'000'000 && a.tv_nsec % (granularity * 10) == 0 && b.tv_nsec % (granularity * 10) == 0)
        granularity *= 10;
    return granularity < 1'000'000'000 ? granularity : kCoarsestStampNanoseconds;
}

// Whether a listing of the folder taken now shows every later change; one taken sooner is read again at its
// next use.
bool Settled(const std::string& folder, const struct stat& st) {
    struct timespec now;
    // Linux commonly stamps files from the coarse clock, which can lag behind the precise one.
    // Measuring with the precise clock first could make a fresh change look older than it is.
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0 && ::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    struct statfs fs;
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    return ListingSettled(st, static_cast<long>(fs.f_type), now);
}

// File systems whose times another machine's clock (a server's, or a daemon's far end) gives: the clock here
// says nothing about when the next change gets other times.
bool TimesFromAnotherClock(long fileSystem) {
    // f_type is signed on some systems, so a value such as 0xFF534D42 may arrive sign-extended;
    // the mask restores the 32 bits to compare.
    switch (static_cast<unsigned long>(fileSystem) & 0xFFFFFFFFu) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x65735546: // FUSE (sshfs, virtiofs and the like)
    case 0x73757245: // Coda
    case 0x5346414F: // AFS
    case 0x6B414653: // kAFS
    case 0x00C36400: // Ceph
    case 0x01021997: // 9P
    case 0x564C:     // NCP
    case 0x7461636F: // OCFS2
    case 0x01161970: // GFS2
    case 0x0BD00BD0: // Lustre
    case 0x786F4256: // VirtualBox shared folders
        return true;
    default:
        return false;
    }
}

// An absolute host folder without "." or ".." parts, through the real path where there is one.
std::string CanonicalFolder(const std::string& folder, const std::string& base) {
    if (folder.empty()) return folder;
    std::string path = folder[0] == '/' ? folder : Join(base, folder);
    char real[PATH_MAX];
    // WindowsPathOf compares folders as text, so links are resolved to match the real path that
    // /proc/self/exe gives. A folder that does not exist keeps its joined spelling.
    if (::realpath(path.c_str(), real) != nullptr) return real;
    return path;
}

std::string ExecutableHostPath() {
    char buffer[PATH_MAX];
    // readlink writes no terminator, so one byte is kept free for it.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    buffer[n] = 0;
    return buffer;
}

std::string FolderOf(const std::string& hostPath) {
    const size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : hostPath.substr(0, slash);
}

// Host names that differ only in case fold to the same key. The exact spelling wins; otherwise the
// first in List's order is taken, so the choice does not depend on the order on disk. The result
// points into the listing.
const ListingEntry* Lookup(const Listing& listing, const std::string& name) {
    const std::string folded = Folded(name);
    auto range = std::equal_range(listing.m_Entries.begin(), listing.m_Entries.end(), folded,
                                  [](const auto& a, const auto& b) {
                                      // equal_range calls the comparison with the key on either
                                      // side, so the types tell which argument is the string.
                                      if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::string>)
                                          return a < b.m_Folded;
                                      else
                                          return a.m_Folded < b;
                                  });
    if (range.first == range.second) return nullptr;
    for (auto it = range.first; it != range.second; ++it)
        if (it->m_Name == name) return &*it;
    return &*range.first;
}

bool ParseDriveType(const std::string& word, u32& type) {
    static const struct {
        const char* m_Word;
        u32 m_Type;
    } kTypes[] = {{"fixed", DRIVE_FIXED},
                  {"cdrom", DRIVE_CDROM},
                  {"remote", DRIVE_REMOTE},
                  {"removable", DRIVE_REMOVABLE},
                  {"ramdisk", DRIVE_RAMDISK}};
    for (const auto& t : kTypes) {
        if (word == t.m_Word) {
            type = t.m_Type;
            return true;
        }
    }
    return false;
}

} // namespace

// A change within the same time step as the last one would leave the folder's times as they are,
// so a listing counts as settled only a full step later. With a last change at 10.000 s and a 10
// ms step, 10.004 s is too soon and 10.010 s is enough. A folder time ahead of the clock gives a
// negative difference and is not settled.
bool ListingSettled(const struct stat& folder, long fileSystem, const struct timespec& now) {
    const i64 latest = std::max(Nanoseconds(folder.st_mtim), Nanoseconds(folder.st_ctim));
    const i64 step = TimesFromAnotherClock(fileSystem) ? kCoarsestStampNanoseconds
                                                       : StampGranularity(folder.st_mtim, folder.st_ctim);
    return Nanoseconds(now) - latest >= step;
}

bool IsNameChar(u8 c) {
    // The first test also keeps out 0, which strchr would find as the string's terminator.
    return c >= 32 && !std::strchr("<>:\"/\\|?*", c);
}

FileSystem::FileSystem() {
    // Must come before Reload, which needs the path to give the executable a drive.
    m_Executable = ExecutableHostPath();
    Reload();
}

bool FileSystem::Map(char letter, const DriveInfo& drive) {
    const int i = LetterIndex(letter);
    if (i < 0) return false;
    m_Drives[i] = drive;
    char cwd[PATH_MAX];
    // A relative folder counts from the working directory. ReadTable passes folders it has already
    // made absolute, so they do not depend on it.
    m_Drives[i].m_Folder = CanonicalFolder(drive.m_Folder, ::getcwd(cwd, sizeof cwd) ? cwd : "/");
    m_Mapped[i] = true;
    m_Listings.clear();
    return true;
}

// Listings are left alone, as they are keyed by host folder and not by letter.
bool FileSystem::Unmap(char letter) {
    const int i = LetterIndex(letter);
    if (i < 0 || !m_Mapped[i]) return false;
    m_Mapped[i] = false;
    m_Drives[i] = DriveInfo{};
    return true;
}

const DriveInfo* FileSystem::Drive(char letter) const {
    const int i = LetterIndex(letter);
    return i >= 0 && m_Mapped[i] ? &m_Drives[i] : nullptr;
}

DriveInfo* FileSystem::Drive(char letter) {
    const int i = LetterIndex(letter);
    return i >= 0 && m_Mapped[i] ? &m_Drives[i] : nullptr;
}

u32 FileSystem::UsableState(char letter, struct stat* folder) const {
    const DriveInfo* drive = Drive(letter);
    if (drive == nullptr) return kErrorPathNotFound;
    // folder may be read only after kErrorSuccess; the earlier tests can fail before stat fills
    // it.
    if (!drive->m_Ready || drive->m_Folder.empty() || !IsDirectory(drive->m_Folder, folder)) return kErrorNotReady;
    return kErrorSuccess;
}

u32 FileSystem::DriveState(char letter) {
    struct stat folder;
    return DriveState(letter, &folder);
}

// A usable drive costs no look at the table file. Only a failure compares the file's stamp, and if
// that has changed the table is read again and the drive asked once more. Such a reload drops
// whatever Map or SetDriveReady had set.
u32 FileSystem::DriveState(char letter, struct stat* folder) {
    const u32 state = UsableState(letter, folder);
    if (state == kErrorSuccess || m_TableFile.empty() || StampOf(m_TableFile) == m_TableStamp) return state;
    const std::string table = m_TableFile;
    Reload(table);
    return UsableState(letter, folder);
}

// The inode shows a table replaced by renaming another file over it, even when size and
// modification time are the same.
bool FileSystem::Stamp::operator==(const Stamp& o) const {
    return m_Exists == o.m_Exists && m_Device == o.m_Device && m_Inode == o.m_Inode && m_Size == o.m_Size &&
           SameTime(m_Modified, o.m_Modified) && SameTime(m_Changed, o.m_Changed);
}

FileSystem::Stamp FileSystem::StampOf(const std::string& file) {
    Stamp stamp;
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) return stamp;
    stamp.m_Exists = true;
    stamp.m_Device = st.st_dev;
    stamp.m_Inode = st.st_ino;
    stamp.m_Size = st.st_size;
    stamp.m_Modified = st.st_mtim;
    stamp.m_Changed = st.st_ctim;
    return stamp;
}

void FileSystem::Reload() {
    const char* table = std::getenv(kDriveTableVariable);
    Reload(table && *table ? table : "");
}

void FileSystem::Reload(const std::string& table) {
    for (int i = 0; i < 26; ++i)
        Unmap(static_cast<char>('A' + i));
    m_Listings.clear();
    m_TableFile = table;
    // The stamp is taken before the reading, so an edit made meanwhile still shows as a change
    // later. ReadTable relies on its m_Exists too.
    m_TableStamp = table.empty() ? Stamp{} : StampOf(table);
    if (!table.empty()) ReadTable(table);
    // Comes last, so the letters in the table have first claim.
    AddExecutableDrive();
}

void FileSystem::ReadTable(const std::string& file) {
    // Opening a folder for reading can succeed on Linux and then give no lines, which would pass
    // for an empty table.
    if (m_TableStamp.m_Exists && IsDirectory(file)) {
        std::fprintf(stderr, "quarn: the drive table %s is a folder, not a file of drives\n", file.c_str());
        return;
    }
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "quarn: the drive table %s cannot be read\n", file.c_str());
        return;
    }
    const std::string base = FolderOf(CanonicalFolder(file, "."));
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        // getline yields no field after a final TAB, so a line that ends in one has four fields
        // and is refused; a missing folder has to be written as "-".
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        DriveInfo drive;
        const std::string& letter = fields.size() == 5 ? fields[0] : std::string();
        // Without exactly five fields the letter is empty and the first test fails, so fields[1]
        // and fields[3] are read only when they exist.
        const bool ok = (letter.size() == 1 || (letter.size() == 2 && letter[1] == ':')) &&
                        LetterIndex(letter[0]) >= 0 && ParseDriveType(fields[1], drive.m_Type) &&
                        (fields[3] == "ready" || fields[3] == "notready");
        if (!ok) {
            std::fprintf(stderr, "quarn: %s:%d: expected letter, type, label, state and folder\n",
                         file.c_str(), number);
            continue;
        }
        drive.m_Label = fields[2] == "-" ? std::string() : Utf8ToCp1252(fields[2]);
        drive.m_Ready = fields[3] == "ready";
        if (fields[4] != "-") drive.m_Folder = CanonicalFolder(fields[4], base);
        // A later line for the same letter replaces the earlier one.
        Map(letter[0], drive);
    }
}

void FileSystem::AddExecutableDrive() {
    // A path that WindowsPathOf can express already lies on a drive of the table. If C to Z are
    // all taken, no drive is added.
    if (m_Executable.empty() || !WindowsPathOf(m_Executable).empty()) return;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        if (!Drive(letter)) {
            DriveInfo drive;
            drive.m_Folder = FolderOf(m_Executable);
            Map(letter, drive);
            return;
        }
    }
}

// The longest matching folder wins, and the lowest letter among equals. With C on /srv and D on
// /srv/cd, /srv/cd/a/b.txt becomes D:\a\b.txt. The result is empty when no drive holds the path.
std::string FileSystem::WindowsPathOf(const std::string& hostPath) const {
    int best = -1;
    size_t bestLength = 0;
    for (int i = 0; i < 26; ++i) {
        const std::string& folder = m_Drives[i].m_Folder;
        if (!m_Mapped[i] || folder.empty() || folder.size() < bestLength) continue;
        // The match must end at a separator, or a drive on /srv/cd would also claim /srv/cdrom.
        const bool inside =
            hostPath.compare(0, folder.size(), folder) == 0 &&
            (hostPath.size() == folder.size() || folder.back() == '/' || hostPath[folder.size()] == '/');
        if (inside && (best < 0 || folder.size() > bestLength)) best = i, bestLength = folder.size();
    }
    if (best < 0) return {};
    std::string out = std::string(1, static_cast<char>('A' + best)) + ":\\";
    std::string rest = hostPath.substr(bestLength);
    while (!rest.empty() && rest[0] == '/')
        rest.erase(0, 1);
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return out + Utf8ToCp1252(rest);
}

const Listing* FileSystem::List(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return nullptr;
    return List(folder, st);
}

// Null means the folder could not be opened, with errno left for Resolve to read. The pointer is
// good only until the cache changes: another List, Forget, Map or Reload may drop the listing.
const Listing* FileSystem::List(const std::string& folder, const struct stat& st) {
    auto found = m_Listings.find(folder);
    if (found != m_Listings.end()) {
        const Listing& l = found->second;
        if (l.m_Trusted && SameTime(l.m_Modified, st.st_mtim) && SameTime(l.m_Changed, st.st_ctim) &&
            l.m_Inode == st.st_ino && l.m_Device == st.st_dev)
            return &l;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return nullptr;
    // st was taken before the folder is read, so a change during the reading gives later times and
    // the next call reads again.
    Listing listing{st.st_mtim, st.st_ctim, st.st_ino, st.st_dev, Settled(folder, st), {}};
    std::vector<ListingEntry> entries;
    while (const dirent* e = ::readdir(dir)) {
        std::string host = e->d_name;
        if (host == "." || host == "..") continue;
        bool isDirectory = e->d_type == DT_DIR;
        // readdir does not say what a link leads to, and some file systems give no type at all;
        // stat settles both.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) isDirectory = IsDirectory(Join(folder, host));
        std::string name = Utf8ToCp1252(host);
        std::string folded = Folded(name);
        entries.push_back({std::move(folded), std::move(name), std::move(host), isDirectory});
    }
    ::closedir(dir);
    // The entries are sorted by their positions, then moved once into their order.
    std::vector<u32> order(entries.size());
    for (u32 i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&entries](u32 x, u32 y) {
        const ListingEntry& a = entries[x];
        const ListingEntry& b = entries[y];
        // The folded name must lead, as Lookup's binary search depends on it. The host name then
        // fixes the order of names that differ only in case.
        if (a.m_Folded != b.m_Folded) return a.m_Folded < b.m_Folded;
        return a.m_Host < b.m_Host;
    });
    listing.m_Entries.reserve(entries.size());
    for (u32 i : order)
        listing.m_Entries.push_back(std::move(entries[i]));
    // A full cache is emptied as a whole, before the insertion, so that the new listing survives.
    if (m_Listings.size() >= 4096) m_Listings.clear();
    return &(m_Listings[folder] = std::move(listing));
}

void FileSystem::Forget(const std::string& folder) {
    m_Listings.erase(folder);
}

// A missing last part is no error: m_Exists stays false and m_Host is the path the name would
// have. A missing folder on the way fails. With lastIsPattern the last part is only checked for
// its characters and returned in m_Last, not looked up.
ResolvedPath FileSystem::Resolve(const char* path, bool lastIsPattern) {
    ResolvedPath r;
    auto fail = [&r](u32 error) {
        r.m_Error = error;
        return r;
    };
    if (path == nullptr || *path == 0) return fail(kErrorPathNotFound);
    if (std::strlen(path) >= kMaxPath) return fail(kErrorFilenameTooLong);
    std::string p = path;
    std::replace(p.begin(), p.end(), '/', '\\');
    if (p.compare(0, 2, "\\\\") == 0) return fail(kErrorBadNetPath);

    // The base for relative paths is the executable's folder.
    std::string base = WindowsPathOf(FolderOf(m_Executable));
    if (base.empty()) base = "C:";
    if (base.back() != '\\') base += '\\';
    std::string rest;
    if (p.size() >= 2 && p[1] == ':' && LetterIndex(p[0]) >= 0) {
        r.m_Drive = static_cast<char>('A' + LetterIndex(p[0]));
        rest = p.substr(2);
        // With the executable in C:\game, "C:a.txt" becomes \game\a.txt. "D:a.txt" keeps just
        // a.txt and so counts from the root of D.
        if ((rest.empty() || rest[0] != '\\') && r.m_Drive == base[0]) rest = base.substr(2) + rest;
    } else {
        r.m_Drive = base[0];
        rest = p[0] == '\\' ? p : base.substr(2) + p;
    }

    std::vector<std::string> parts;
    size_t start = 0;
    const bool trailingSeparator = !rest.empty() && rest.back() == '\\';
    while (start <= rest.size()) {
        size_t end = rest.find('\\', start);
        if (end == std::string::npos) end = rest.size();
        std::string part = rest.substr(start, end - start);
        const bool isLast = end == rest.size();
        start = end + 1;
        if (isLast && lastIsPattern) {
            for (char c : part)
                if (!IsNameChar(static_cast<u8>(c)) && c != '*' && c != '?') return fail(kErrorInvalidName);
            r.m_Last = part;
            break;
        }
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // At the root ".." has no effect, so "C:\a\..\..\b" is C:\b. This works on the text
            // alone; a need not exist.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        // Trailing dots and spaces do not count in Windows names: "name. ." is name, and a part of
        // dots alone, such as "...", vanishes.
        while (!part.empty() && (part.back() == '.' || part.back() == ' '))
            part.pop_back();
        if (part.empty()) continue;
        for (char c : part)
            if (!IsNameChar(static_cast<u8>(c))) return fail(kErrorInvalidName);
        parts.push_back(part);
    }

    // The drive folder's stat serves its listing too.
    struct stat root;
    if (const u32 state = DriveState(r.m_Drive, &root)) return fail(state);
    // Taken only after DriveState, which may have rebuilt the table.
    const DriveInfo& drive = *Drive(r.m_Drive);
    r.m_ReadOnlyDrive = drive.m_Type == DRIVE_CDROM;
    std::string folder = drive.m_Folder;
    // The number of parts walked as folders: 1 for C:\a\b.txt, where b.txt is looked up
    // afterwards, and 1 for the pattern C:\a\*, which never entered parts.
    const size_t folders = lastIsPattern || parts.empty() ? parts.size() : parts.size() - 1;
    for (size_t i = 0; i < folders; ++i) {
        const Listing* listing = i == 0 ? List(folder, root) : List(folder);
        if (listing == nullptr) return fail(errno == EACCES ? kErrorAccessDenied : kErrorPathNotFound);
        const ListingEntry* entry = Lookup(*listing, parts[i]);
        if (entry == nullptr || !entry->m_IsDirectory) return fail(kErrorPathNotFound);
        // The walk goes on with the host's own spelling, since the host may tell case apart.
        folder = Join(folder, entry->m_Host);
    }
    r.m_Folder = folder;
    if (lastIsPattern) {
        r.m_IsRoot = parts.empty();
        return r;
    }
    if (parts.empty()) {
        r.m_IsRoot = r.m_Exists = r.m_IsDirectory = true;
        r.m_Host = folder;
        return r;
    }
    r.m_Last = parts.back();
    const Listing* listing = folders == 0 ? List(folder, root) : List(folder);
    if (listing == nullptr) return fail(kErrorAccessDenied);
    if (const ListingEntry* entry = Lookup(*listing, r.m_Last)) {
        r.m_Exists = true;
        r.m_IsDirectory = entry->m_IsDirectory;
        r.m_Host = Join(folder, entry->m_Host);
    } else {
        // A new name keeps the caller's spelling, turned from CP1252 into the host's UTF-8.
        r.m_Host = Join(folder, Cp1252ToUtf8(r.m_Last));
    }
    if (trailingSeparator && !r.m_IsDirectory)
        return fail(r.m_Exists ? kErrorInvalidName : kErrorPathNotFound);
    return r;
}

FileSystem& Files() {
    // Built on first use, which reads the table, and never deleted, so it can still be used while
    // other static objects are destroyed.
    static FileSystem* files = new FileSystem;
    return *files;
}

} // namespace plat::files
