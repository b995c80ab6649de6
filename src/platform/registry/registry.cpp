#include "platform/registry/registry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <map>
#include <new>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/handle_table.h"
#include "platform/registry/config.h"

namespace plat {
namespace {

std::string Fold(const char* text) {
    std::string s(text ? text : "");
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

struct Value {
    std::string m_Name;
    u32 m_Type = REG_NONE;
    std::string m_Bytes;
};

struct Key {
    std::string m_Path; // as first created
    std::map<std::string, Value> m_Values; // by folded name
};

// What a key or a value counts toward the hive's bound; the root is free.
std::size_t KeyCost(const std::string& path) { return path.empty() ? 0 : path.size() + kRegEntryCost; }
std::size_t ValueCost(const std::string& name, std::size_t size) { return name.size() + size + kRegEntryCost; }

std::size_t HiveCost(const std::map<std::string, Key>& keys) {
    std::size_t cost = 0;
    for (const auto& [folded, key] : keys) {
        cost += KeyCost(key.m_Path);
        for (const auto& [name, v] : key.m_Values)
            cost += ValueCost(v.m_Name, v.m_Bytes.size());
    }
    return cost;
}

// One hive: its keys by folded path, read again when its file changes. A file that cannot be read, or that
// is read-only, is never written: the hive then lives in memory for the run.
struct Hive {
    const char* m_FileName;
    std::map<std::string, Key> m_Keys;
    std::string m_LoadedFrom;
    struct timespec m_Modified {};
    off_t m_Size = -1;
    bool m_InMemory = false;
    std::size_t m_Cost = 0; // of m_Keys, as HiveCost counts it

    // Whether a change from the cost old to new keeps the hive in its bound; one that does not grow it
    // always does, so that a hive stored larger can still be changed and emptied.
    bool Allows(std::size_t old, std::size_t now) const { return now <= old || m_Cost - old + now <= kRegMaxHive; }

    std::string Path() const { return ConfigFolder() + "/" + m_FileName; }
    void Refresh();
    bool Save();
};

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out(bytes.size() * 2, '0');
    const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
    char* to = out.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        *to++ = digits[from[i] >> 4];
        *to++ = digits[from[i] & 15];
    }
    return out;
}

std::string Unhex(const std::string& text) {
    std::string out;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.reserve(text.size() / 2);
    const char* from = text.data();
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = nibble(from[i]), lo = nibble(from[i + 1]);
        if (hi < 0 || lo < 0) break;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return out;
}

bool IsHex(const std::string& text) {
    if (text.size() % 2 != 0) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// The hive file: a line "K<TAB>path" opens a key, "V<TAB>hex name<TAB>type<TAB>hex bytes" is one of its
// values; every line ends with a line feed. False for anything else (an empty file included): the file is
// damaged, and keys keeps nothing.
bool ParseHive(const std::string& text, std::map<std::string, Key>* keys) {
    keys->clear();
    if (text.empty() || text.back() != '\n' || text.find('\0') != std::string::npos) return false;
    Key* key = nullptr;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() >= 2 && line[0] == 'K' && line[1] == '\t') {
            const std::string keyPath = line.substr(2);
            key = &(*keys)[Fold(keyPath.c_str())];
            key->m_Path = keyPath;
            continue;
        }
        const size_t a = line.size() > 2 ? line.find('\t', 2) : std::string::npos;
        const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        const std::string type = b == std::string::npos ? std::string() : line.substr(a + 1, b - a - 1);
        if (key == nullptr || line.compare(0, 2, "V\t") != 0 || b == std::string::npos || type.empty() ||
            type.find_first_not_of("0123456789") != std::string::npos || type.size() > 10 ||
            !IsHex(line.substr(2, a - 2)) || !IsHex(line.substr(b + 1))) {
            keys->clear();
            return false;
        }
        Value v;
        v.m_Name = Unhex(line.substr(2, a - 2));
        v.m_Type = static_cast<u32>(std::strtoul(type.c_str(), nullptr, 10));
        v.m_Bytes = Unhex(line.substr(b + 1));
        key->m_Values[Fold(v.m_Name.c_str())] = v;
    }
    return true;
}

void Hive::Refresh() {
    const std::string path = Path();
    // A hive in memory stays so for the run: its file is left as it was found.
    if (path == m_LoadedFrom && m_InMemory) return;
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (path == m_LoadedFrom && exists && info.st_size == m_Size && info.st_mtim.tv_sec == m_Modified.tv_sec &&
        info.st_mtim.tv_nsec == m_Modified.tv_nsec)
        return;
    if (path == m_LoadedFrom && !exists && m_Size == -1) return;
    m_Keys.clear();
    m_Cost = 0;
    m_LoadedFrom = path;
    m_InMemory = false;
    m_Size = exists ? info.st_size : -1;
    m_Modified = exists ? info.st_mtim : timespec{};
    if (!exists) return;
    std::string text;
    if (S_ISDIR(info.st_mode) || !ReadFileContents(path, &text)) {
        const int why = S_ISDIR(info.st_mode) ? EISDIR : errno;
        m_InMemory = true;
        NoticeSettingsFile(path, "The settings file " + path + " cannot be read (" + std::strerror(why) +
                                     "). It is left as it is; this run goes on with the default settings "
                                     "and does not save them.");
        return;
    }
    if (ParseHive(text, &m_Keys)) {
        m_Cost = HiveCost(m_Keys);
        return;
    }
    const std::string aside = MoveAside(path);
    if (aside.empty()) {
        m_InMemory = true;
        NoticeSettingsFile(path, "The settings file " + path + " is damaged and could not be moved aside. It is "
                                 "left as it is; this run goes on with the default settings and does not save "
                                 "them.");
        return;
    }
    m_Size = -1;
    m_Modified = timespec{};
    NoticeSettingsFile(path, "The settings file " + path + " is damaged: it was moved to " + aside +
                                 ", and the program goes on with the default settings.");
}

bool Hive::Save() {
    if (m_InMemory) return true;
    if (!IsWritableFile(Path())) {
        // Kept as the user made it: what this run changes stays in memory.
        m_InMemory = true;
        NoticeSettingsFile(Path(), "The settings file " + Path() + " is read-only. It is left as it is; what "
                                   "this run changes is not saved.");
        return true;
    }
    std::string text;
    for (const auto& [folded, key] : m_Keys) {
        text += "K\t" + key.m_Path + "\n";
        for (const auto& [name, v] : key.m_Values)
            text += HiveValueLine(v.m_Name, v.m_Type, v.m_Bytes);
    }
    if (!ReplaceFileContents(Path(), text)) return false;
    // What was written is what is held: no need to read it back.
    struct stat info {};
    if (::stat(Path().c_str(), &info) == 0) {
        m_LoadedFrom = Path();
        m_Size = info.st_size;
        m_Modified = info.st_mtim;
    }
    return true;
}

struct OpenKey {
    int m_Hive;
    std::string m_Path; // folded
};

struct Registry {
    std::recursive_mutex m_Lock;
    Hive m_Hives[2] = {{"hkcu.reg", {}, {}, {}, -1}, {"hklm.reg", {}, {}, {}, -1}};
    HandleTable<OpenKey> m_Open;
    bool m_ReadOnly = false;
};

Registry& State() {
    static Registry* registry = new Registry;
    return *registry;
}

// The hive and folded path of a key handle; false for a handle that names nothing.
bool Locate(Registry& r, RegKey key, int* hive, std::string* path) {
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
        *hive = key == HKEY_CURRENT_USER ? 0 : 1;
        path->clear();
        return true;
    }
    const OpenKey* open = r.m_Open.Find(static_cast<std::uintptr_t>(key));
    if (open == nullptr) return false;
    *hive = open->m_Hive;
    *path = open->m_Path;
    return true;
}

std::string Join(const std::string& parent, const char* subKey) {
    std::string sub = subKey ? subKey : "";
    while (!sub.empty() && sub.front() == '\\') sub.erase(0, 1);
    while (!sub.empty() && sub.back() == '\\') sub.pop_back();
    if (parent.empty()) return sub;
    if (sub.empty()) return parent;
    return parent + "\\" + sub;
}

i32 Open(RegKey parent, const char* subKey, RegKey* out, bool create) {
    SettingsNoticeScope notices;
    if (out == nullptr) return kRegInvalidParameter;
    *out = RegKey{};
    Registry& r = State();
    std::lock_guard<std::recursive_mutex> guard(r.m_Lock);
    int hive;
    std::string base;
    if (!Locate(r, parent, &hive, &base)) return kRegInvalidHandle;
    Hive& h = r.m_Hives[hive];
    h.Refresh();
    const std::string display = Join(base, subKey);
    const std::string path = Fold(display.c_str());
    if (!path.empty() && h.m_Keys.find(path) == h.m_Keys.end()) {
        if (!create) return kRegFileNotFound;
        if (r.m_ReadOnly) return kRegAccessDenied;
        // A key path is one line of the hive file: a line break in it would start lines of its own.
        if (display.find_first_of("\r\n") != std::string::npos) return kRegInvalidParameter;
        // The key and every key above it that is missing. Each prefix looked at is a key there or one that
        // counts toward the bound, so the search stops within it.
        std::vector<std::size_t> missing; // where each missing key's path ends
        std::size_t added = 0;
        for (std::size_t start = 0; start <= display.size();) {
            std::size_t end = display.find('\\', start == 0 ? 1 : start);
            if (end == std::string::npos) end = display.size();
            if (h.m_Keys.count(path.substr(0, end)) == 0) {
                if (end - start > kRegMaxKeyName) return kRegInvalidParameter;
                added += KeyCost(display.substr(0, end));
                if (!h.Allows(0, added)) return kRegOutOfMemory;
                missing.push_back(end);
            }
            start = end + 1;
        }
        for (std::size_t end : missing)
            h.m_Keys[path.substr(0, end)].m_Path = display.substr(0, end);
        h.m_Cost += added;
        if (!h.Save()) return kRegAccessDenied;
    }
    auto* open = new (std::nothrow) OpenKey{hive, path};
    if (open == nullptr) return kRegOutOfMemory;
    const std::uintptr_t handle = r.m_Open.Add(open);
    if (handle == 0) {
        delete open;
        return kRegOutOfMemory;
    }
    *out = static_cast<RegKey>(handle);
    return kRegSuccess;
}

// The key of a handle, read fresh; null when the handle or the key is gone.
Key* KeyOf(Registry& r, RegKey key, Hive** hiveOut) {
    int hive;
    std::string path;
    if (!Locate(r, key, &hive, &path)) return nullptr;
    Hive& h = r.m_Hives[hive];
    h.Refresh();
    *hiveOut = &h;
    if (path.empty()) {
        Key& root = h.m_Keys[""];
        return &root;
    }
    auto it = h.m_Keys.find(path);
    return it == h.m_Keys.end() ? nullptr : &it->second;
}

} // namespace

i32 RegOpenKeyEx(RegKey parent, const char* subKey, RegKey* out) { return Open(parent, subKey, out, false); }
i32 RegCreateKeyEx(RegKey parent, const char* subKey, RegKey* out) { return Open(parent, subKey, out, true); }

i32 RegCloseKey(RegKey key) {
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return kRegSuccess;
    Registry& r = State();
    std::lock_guard<std::recursive_mutex> guard(r.m_Lock);
    OpenKey* open = r.m_Open.Remove(static_cast<std::uintptr_t>(key));
    if (open == nullptr) return kRegInvalidHandle;
    delete open;
    return kRegSuccess;
}

i32 RegQueryValueEx(RegKey key, const char* name, u32* type, void* data, u32* size) {
    SettingsNoticeScope notices;
    Registry& r = State();
    std::lock_guard<std::recursive_mutex> guard(r.m_Lock);
    Hive* hive;
    Key* k = KeyOf(r, key, &hive);
    if (k == nullptr) return kRegInvalidHandle;
    auto it = k->m_Values.find(Fold(name));
    if (it == k->m_Values.end()) return kRegFileNotFound;
    const Value& v = it->second;
    if (type) *type = v.m_Type;
    const u32 needed = static_cast<u32>(v.m_Bytes.size());
    if (data == nullptr) {
        if (size) *size = needed;
        return kRegSuccess;
    }
    if (size == nullptr) return kRegInvalidParameter;
    if (*size < needed) {
        *size = needed;
        return kRegMoreData;
    }
    std::copy(v.m_Bytes.begin(), v.m_Bytes.end(), static_cast<char*>(data));
    *size = needed;
    return kRegSuccess;
}

i32 RegSetValueEx(RegKey key, const char* name, u32 type, const void* data, u32 size) {
    SettingsNoticeScope notices;
    Registry& r = State();
    std::lock_guard<std::recursive_mutex> guard(r.m_Lock);
    if (r.m_ReadOnly) return kRegAccessDenied;
    Hive* hive;
    Key* k = KeyOf(r, key, &hive);
    if (k == nullptr) return kRegInvalidHandle;
    if (data == nullptr && size != 0) return kRegInvalidParameter;
    const std::string given = name ? name : "";
    if (given.size() > kRegMaxValueName) return kRegInvalidParameter;
    if (size > kRegMaxValueData) return kRegOutOfMemory;
    const std::string folded = Fold(name);
    auto it = k->m_Values.find(folded);
    const std::size_t old = it == k->m_Values.end() ? 0 : ValueCost(it->second.m_Name, it->second.m_Bytes.size());
    const std::size_t now = ValueCost(given, size);
    if (!hive->Allows(old, now)) return kRegOutOfMemory;
    Value& v = k->m_Values[folded];
    v.m_Name = given;
    v.m_Type = type;
    v.m_Bytes.assign(static_cast<const char*>(data), size);
    hive->m_Cost = hive->m_Cost - old + now;
    if (!hive->Save()) return kRegAccessDenied;
    return kRegSuccess;
}

i32 RegDeleteValue(RegKey key, const char* name) {
    SettingsNoticeScope notices;
    Registry& r = State();
    std::lock_guard<std::recursive_mutex> guard(r.m_Lock);
    if (r.m_ReadOnly) return kRegAccessDenied;
    Hive* hive;
    Key* k = KeyOf(r, key, &hive);
    if (k == nullptr) return kRegInvalidHandle;
    auto it = k->m_Values.find(Fold(name));
    if (it == k->m_Values.end()) return kRegFileNotFound;
    hive->m_Cost -= ValueCost(it->second.m_Name, it->second.m_Bytes.size());
    k->m_Values.erase(it);
    return hive->Save() ? kRegSuccess : kRegAccessDenied;
}

i32 RegFlushKey(RegKey key) {
    Registry& r = State();
    std::lock_guard<std::recursive_mutex> guard(r.m_Lock);
    int hive;
    std::string path;
    return Locate(r, key, &hive, &path) ? kRegSuccess : kRegInvalidHandle; // writes are already on disk
}

void SetRegistryReadOnly(bool readOnly) {
    Registry& r = State();
    std::lock_guard<std::recursive_mutex> guard(r.m_Lock);
    r.m_ReadOnly = readOnly;
}

std::string HiveValueLine(const std::string& name, u32 type, const std::string& bytes) {
    return "V\t" + Hex(name) + "\t" + std::to_string(type) + "\t" + Hex(bytes) + "\n";
}

} // namespace plat
