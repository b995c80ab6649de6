#include "platform/registry/profile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/kernel/last_error.h"
#include "platform/registry/config.h"

namespace plat {
namespace {

std::mutex& ProfileLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

bool SameName(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

bool HasLineBreak(const char* text) { return text != nullptr && std::strpbrk(text, "\r\n") != nullptr; }

// The host path of an INI file name; empty when it cannot be placed.
std::string HostPathOf(const char* file) {
    if (file == nullptr || *file == 0) return {};
    if (std::strchr(file, '\\') == nullptr && std::strchr(file, ':') == nullptr) {
        // A bare name: an existing file of the Windows folder whose name matches ignoring case, else the name.
        const std::string& folder = WindowsFolder();
        const files::Listing* listing = nullptr;
        files::FileSystem& fs = files::Files();
        {
            std::lock_guard<std::recursive_mutex> guard(fs.m_Lock);
            fs.Forget(folder);
            listing = fs.List(folder);
            if (listing)
                for (const files::ListingEntry& e : listing->m_Entries)
                    if (!e.m_IsDirectory && SameName(e.m_Name, file)) return folder + "/" + e.m_Host;
        }
        return folder + "/" + file;
    }
    files::FileSystem& fs = files::Files();
    std::lock_guard<std::recursive_mutex> guard(fs.m_Lock);
    const files::ResolvedPath resolved = fs.Resolve(file);
    if (resolved.m_Error != 0 || resolved.m_IsDirectory) return {};
    return resolved.m_Host;
}

// An INI file as lines, with the place of each section and key.
struct Ini {
    std::vector<std::string> m_Lines;
    std::size_t m_ReadSize = 0; // the file as read, in lines as they are written

    bool IsSection(size_t i, std::string* name) const {
        const std::string t = Trim(m_Lines[i]);
        if (t.size() < 2 || t.front() != '[') return false;
        const size_t close = t.find(']');
        if (close == std::string::npos) return false;
        if (name) *name = Trim(t.substr(1, close - 1));
        return true;
    }
    // The key and value of a line; false for blank lines, comments and lines without '='.
    bool IsEntry(size_t i, std::string* key, std::string* value) const {
        const std::string& line = m_Lines[i];
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '[') return false;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return false;
        if (key) *key = Trim(line.substr(0, eq));
        if (value) {
            std::string v = Trim(line.substr(eq + 1));
            if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
                v = v.substr(1, v.size() - 2);
            *value = v;
        }
        return true;
    }
    // The first line of the section, or npos.
    size_t FindSection(const char* section) const {
        std::string name;
        for (size_t i = 0; i < m_Lines.size(); ++i)
            if (IsSection(i, &name) && SameName(name, section)) return i;
        return std::string::npos;
    }
    // The end of the section that starts at line s.
    size_t SectionEnd(size_t s) const {
        size_t i = s + 1;
        while (i < m_Lines.size() && !IsSection(i, nullptr)) ++i;
        return i;
    }
    size_t FindKey(size_t s, const char* key) const {
        std::string k;
        for (size_t i = s + 1, e = SectionEnd(s); i < e; ++i)
            if (IsEntry(i, &k, nullptr) && SameName(k, key)) return i;
        return std::string::npos;
    }
};

std::size_t WrittenSize(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const std::string& line : lines) size += line.size() + 2;
    return size;
}

// The file's lines; an empty file when it is missing. readable is false when it is there but cannot be read,
// which is told once.
Ini Read(const std::string& hostPath, bool* readable = nullptr) {
    Ini ini;
    std::string text;
    if (readable) *readable = true;
    if (hostPath.empty()) return ini;
    if (!ReadFileContents(hostPath, &text)) {
        const int why = errno;
        struct stat info;
        if (::stat(hostPath.c_str(), &info) == 0) {
            if (readable) *readable = false;
            NoticeSettingsFile(hostPath, "The settings file " + hostPath + " cannot be read (" +
                                             std::strerror(S_ISDIR(info.st_mode) ? EISDIR : why) +
                                             "). It is left as it is, and its settings are not changed.");
        }
        return ini;
    }
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ini.m_Lines.push_back(line);
        at = end + 1;
    }
    ini.m_ReadSize = WrittenSize(ini.m_Lines);
    return ini;
}

// A write that would take the file past the bound fails; one that does not grow it always goes, so that a
// file stored larger can still be changed.
bool Write(const std::string& hostPath, const Ini& ini) {
    const std::size_t size = WrittenSize(ini.m_Lines);
    if (size > kProfileMaxFile && size > ini.m_ReadSize) {
        SetLastError(kErrorNotEnoughMemory);
        return false;
    }
    std::string text;
    text.reserve(size);
    for (const std::string& line : ini.m_Lines) text += line + "\r\n";
    return ReplaceFileContents(hostPath, text);
}

u32 CopyOut(const std::string& text, char* out, u32 size) {
    if (out == nullptr || size == 0) return 0;
    const u32 n = static_cast<u32>(text.size() < size - 1 ? text.size() : size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return n;
}

// A NUL-separated list ended by a second NUL, cut to the buffer as Windows cuts it.
u32 CopyList(const std::vector<std::string>& items, char* out, u32 size) {
    if (out == nullptr || size < 2) {
        if (out && size) out[0] = 0;
        return 0;
    }
    u32 at = 0;
    for (const std::string& item : items) {
        for (char c : item) {
            if (at >= size - 2) {
                out[at] = 0;
                out[at + 1] = 0;
                return size - 2;
            }
            out[at++] = c;
        }
        if (at >= size - 2) {
            out[at] = 0;
            out[at + 1] = 0;
            return size - 2;
        }
        out[at++] = 0;
    }
    out[at] = 0;
    return at;
}

// The value of a key; false when the file, the section or the key is missing.
bool LookUp(const char* section, const char* key, const char* file, std::string* value) {
    const Ini ini = Read(HostPathOf(file));
    const size_t s = ini.FindSection(section);
    const size_t k = s == std::string::npos ? std::string::npos : ini.FindKey(s, key);
    return k != std::string::npos && ini.IsEntry(k, nullptr, value);
}

} // namespace

u32 GetPrivateProfileString(const char* section, const char* key, const char* dflt, char* out, u32 size,
                            const char* file) {
    SettingsNoticeScope notices;
    std::lock_guard<std::mutex> guard(ProfileLock());
    if (section != nullptr && key != nullptr) {
        std::string value;
        if (!LookUp(section, key, file, &value)) {
            value = dflt ? dflt : "";
            while (!value.empty() && value.back() == ' ') value.pop_back();
        }
        return CopyOut(value, out, size);
    }
    const Ini ini = Read(HostPathOf(file));
    if (section == nullptr) {
        std::vector<std::string> names;
        std::string name;
        for (size_t i = 0; i < ini.m_Lines.size(); ++i)
            if (ini.IsSection(i, &name)) names.push_back(name);
        return CopyList(names, out, size);
    }
    const size_t s = ini.FindSection(section);
    std::vector<std::string> keys;
    if (s != std::string::npos) {
        std::string k;
        for (size_t i = s + 1, e = ini.SectionEnd(s); i < e; ++i)
            if (ini.IsEntry(i, &k, nullptr)) keys.push_back(k);
    }
    return CopyList(keys, out, size);
}

u32 GetPrivateProfileInt(const char* section, const char* key, i32 dflt, const char* file) {
    SettingsNoticeScope notices;
    std::string text;
    {
        std::lock_guard<std::mutex> guard(ProfileLock());
        if (section == nullptr || key == nullptr || !LookUp(section, key, file, &text)) return static_cast<u32>(dflt);
    }
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    u32 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<u32>(*p - '0');
    return negative ? 0u - value : value;
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
    SettingsNoticeScope notices;
    std::lock_guard<std::mutex> guard(ProfileLock());
    const std::string host = HostPathOf(file);
    if (host.empty()) return false;
    if (section == nullptr) return key == nullptr && value == nullptr; // a flush: writes are on disk already
    // A line break would end the line early and start lines of its own: such a write is refused.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    // A file that could not be read, or a read-only one, is never replaced.
    bool readable = true;
    Ini ini = Read(host, &readable);
    if (!readable || !IsWritableFile(host)) return false;
    size_t s = ini.FindSection(section);
    if (key == nullptr) {
        if (s != std::string::npos)
            ini.m_Lines.erase(ini.m_Lines.begin() + static_cast<long>(s),
                              ini.m_Lines.begin() + static_cast<long>(ini.SectionEnd(s)));
        return Write(host, ini);
    }
    const size_t k = s == std::string::npos ? std::string::npos : ini.FindKey(s, key);
    if (value == nullptr) {
        if (k != std::string::npos) ini.m_Lines.erase(ini.m_Lines.begin() + static_cast<long>(k));
        return Write(host, ini);
    }
    const std::string line = std::string(key) + "=" + value;
    if (k != std::string::npos) {
        ini.m_Lines[k] = line;
    } else if (s != std::string::npos) {
        // After the section's last entry, before any blank lines that close it.
        size_t at = ini.SectionEnd(s);
        while (at > s + 1 && Trim(ini.m_Lines[at - 1]).empty()) --at;
        ini.m_Lines.insert(ini.m_Lines.begin() + static_cast<long>(at), line);
    } else {
        ini.m_Lines.push_back(std::string("[") + section + "]");
        ini.m_Lines.push_back(line);
    }
    return Write(host, ini);
}

u32 GetProfileString(const char* section, const char* key, const char* dflt, char* out, u32 size) {
    return GetPrivateProfileString(section, key, dflt, out, size, "WIN.INI");
}

u32 GetProfileInt(const char* section, const char* key, i32 dflt) {
    return GetPrivateProfileInt(section, key, dflt, "WIN.INI");
}

bool WriteProfileString(const char* section, const char* key, const char* value) {
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}

} // namespace plat
