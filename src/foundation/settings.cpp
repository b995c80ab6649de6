/*
 * Reads and writes named values in either the registry or an INI file, a choice made at
 * construction and then followed by each read, write, delete and flush. In the registry a section
 * is a subkey of the product's key; reads try the current user before the machine, while writes go
 * to the hive the caller picks. The page-change timer at the end uses two shared instances: the
 * program settings tell it whether testing is on, and the testing settings receive its progress.
 */
#include "foundation/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/error_report.h"
#include "foundation/file_finder.h"
#include "foundation/module.h"
#include "foundation/version_info.h"
#include "platform/registry/profile.h"
#include "platform/registry/registry.h"
#include "platform/window/window_manager.h"

namespace {

constexpr const char* kSource = "Core\\General\\Settings";

// The string resource wins; the fallback serves only when it cannot be loaded.
QVCString Text(u32 id, const char* fallback) {
    QVCString s;
    if (!s.LoadString(id)) s = fallback;
    return s;
}

QVCString Company() { return Text(8000, "DE Didedavuzo"); }

QVCString ProductIniName() { return Text(5405, "quarn.ini"); }

// An open registry key that closes itself.
struct Key {
    plat::RegKey m_Key{};
    bool m_Open = false;
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() {
        if (m_Open) plat::RegCloseKey(m_Key);
    }
    bool Open(plat::RegKey hive, const QVCString& path) {
        m_Open = plat::RegOpenKeyEx(hive, path.GetBuffer(), &m_Key) == plat::kRegSuccess;
        return m_Open;
    }
    bool Create(plat::RegKey hive, const QVCString& path) {
        m_Open = plat::RegCreateKeyEx(hive, path.GetBuffer(), &m_Key) == plat::kRegSuccess;
        return m_Open;
    }
    // Under the current user first, then the machine.
    bool OpenForReading(const QVCString& path) {
        // The second open runs only after the first has failed, so no open handle is overwritten.
        // A key found under the current user hides the machine's key as a whole, even if the
        // wanted value is missing from it.
        return Open(plat::HKEY_CURRENT_USER, path) || Open(plat::HKEY_LOCAL_MACHINE, path);
    }
};

plat::RegKey WriteHive(u16 perUser) { return perUser ? plat::HKEY_CURRENT_USER : plat::HKEY_LOCAL_MACHINE; }

} // namespace

// The INI path found here lasts only under Win32s; elsewhere UseRegistry clears it.
QVCSettings::QVCSettings() : m_IniPath(GetProductIniPath()) {
    if (!IsWin32s()) {
        const QVCString product = GetProductName();
        UseRegistry(product.IsEmpty() ? QVCString("Default") : product);
    }
}

QVCSettings::QVCSettings(const QVCString& name, u16 forceIni, const QVCString& iniPath) {
    // The name is kept as m_Name only together with an explicit path. Without a path, the file
    // named in WIN.INI is tried first, then the product's own.
    if (!iniPath.IsEmpty()) {
        m_IniPath = iniPath.GetBuffer();
        m_Name = name.GetBuffer();
    } else if (!FindIniFileInWinIni(m_IniPath)) {
        m_IniPath = GetProductIniPath();
    }
    // Unless forceIni is set or this is Win32s, the registry replaces the path just chosen.
    if (!forceIni && !IsWin32s()) UseRegistry(name);
}

QVCSettings::QVCSettings(u32 nameStringId, u16 forceIni, const QVCString& iniPath)
    : QVCSettings(Text(nameStringId, ""), forceIni, iniPath) {}

void QVCSettings::UseRegistry(const QVCString& productKey) {
    m_UseRegistry = 1;
    m_IniPath = "";
    m_KeyPath = QVCString("Software\\") + Company() + "\\" + productKey;
}

QVCString QVCSettings::BuildKeyPath(const QVCString& section) const {
    // With neither a section nor a name, values sit directly in the product key; returning early
    // avoids a trailing backslash.
    if (section.IsEmpty() && m_Name.IsEmpty()) return m_KeyPath;
    return m_KeyPath + "\\" + SectionOf(section);
}

bool QVCSettings::ReadString(const QVCString& key, QVCString& out, const QVCString& section, const char* dflt) const {
    // The default goes in first, so each failing return below leaves it in place.
    out = dflt ? dflt : "";
    if (m_UseRegistry) {
        Key k;
        if (!k.OpenForReading(BuildKeyPath(section))) return false;
        u32 type = 0, size = 0;
        // This first query, with no buffer, only learns the size; the second fetches the bytes.
        if (plat::RegQueryValueEx(k.m_Key, key.GetBuffer(), &type, nullptr, &size) != plat::kRegSuccess) return false;
        // Whatever its type, as a text: one byte more for the NUL a stored value may lack.
        char* text = static_cast<char*>(std::calloc(size + 1, 1));
        if (text == nullptr) return false;
        const bool read = plat::RegQueryValueEx(k.m_Key, key.GetBuffer(), &type, text, &size) == plat::kRegSuccess;
        if (read) out = text;
        std::free(text);
        return read;
    }
    char text[500];
    // The count excludes the closing NUL, and text beyond 499 characters is cut. A missing key
    // with a non-empty default comes back as that default and counts as read; an empty value
    // answers false and leaves the default in out.
    const u32 n = plat::GetPrivateProfileString(SectionOf(section).GetBuffer(), key.GetBuffer(), dflt ? dflt : "",
                                                text, sizeof text, m_IniPath.GetBuffer());
    if (n != 0) out = text;
    return n != 0;
}

bool QVCSettings::ReadInt(const QVCString& key, u32* out, const QVCString& section, u32 dflt) const {
    if (out == nullptr) return false;
    *out = dflt;
    if (m_UseRegistry) {
        Key k;
        if (!k.OpenForReading(BuildKeyPath(section))) return false;
        // The size tells the query that out has room for four bytes; a longer value fails instead
        // of overrunning it.
        u32 type = 0, size = 4;
        return plat::RegQueryValueEx(k.m_Key, key.GetBuffer(), &type, out, &size) == plat::kRegSuccess;
    }
    *out = plat::GetPrivateProfileInt(SectionOf(section).GetBuffer(), key.GetBuffer(), static_cast<i32>(dflt),
                                      m_IniPath.GetBuffer());
    // A missing INI entry yields the default and still answers true, so false means a null pointer
    // or a failed registry read.
    return true;
}

bool QVCSettings::ReadShort(const QVCString& key, u16* out, const QVCString& section, u32 dflt) const {
    // ReadInt writes four bytes, so it needs a full-width variable here. Only the low 16 bits are
    // passed on: 65537 becomes 1.
    u32 value = 0;
    const bool read = ReadInt(key, &value, section, dflt);
    if (out) *out = static_cast<u16>(value);
    return read;
}

bool QVCSettings::ReadIntById(u32 keyStringId, u32* out, const QVCString& section, u32 dflt) const {
    return ReadInt(Text(keyStringId, ""), out, section, dflt);
}

bool QVCSettings::ReadShortById(u32 keyStringId, u16* out, const QVCString& section, u32 dflt) const {
    return ReadShort(Text(keyStringId, ""), out, section, dflt);
}

bool QVCSettings::WriteString(const QVCString& key, const QVCString& value, const QVCString& section,
                              u16 perUser) const {
    if (m_UseRegistry) {
        const QVCString path = BuildKeyPath(section);
        Key k;
        // Create also opens a key that exists. If it fails the answer is false with no report;
        // only a failed store of the value is reported.
        if (!k.Create(WriteHive(perUser), path)) return false;
        // The extra 1 stores the closing NUL with the text.
        if (plat::RegSetValueEx(k.m_Key, key.GetBuffer(), plat::REG_SZ, value.GetBuffer(),
                                static_cast<u32>(value.GetLength()) + 1) == plat::kRegSuccess)
            return true;
        ReportError(LoadMessageText(1171, path), 0x170, kSource, __LINE__, __DATE__, __TIME__);
        return false;
    }
    const QVCString& s = SectionOf(section);
    if (plat::WritePrivateProfileString(s.GetBuffer(), key.GetBuffer(), value.GetBuffer(), m_IniPath.GetBuffer()))
        return true;
    ReportError(LoadMessageText(1172, s, key, value, m_IniPath), 0x170, kSource, __LINE__, __DATE__, __TIME__);
    return false;
}

bool QVCSettings::WriteInt(const QVCString& key, int value, const QVCString& section, u16 perUser) const {
    if (m_UseRegistry) {
        const QVCString path = BuildKeyPath(section);
        Key k;
        if (!k.Create(WriteHive(perUser), path)) return false;
        const u32 v = static_cast<u32>(value);
        if (plat::RegSetValueEx(k.m_Key, key.GetBuffer(), plat::REG_DWORD, &v, 4) == plat::kRegSuccess) return true;
        ReportError(LoadMessageText(1171, path), 0x170, kSource, __LINE__, __DATE__, __TIME__);
        return false;
    }
    // The longest text, "-2147483648", takes 12 bytes with its NUL. WriteString then follows the
    // INI route and does any reporting.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return WriteString(key, QVCString(text), section, perUser);
}

bool QVCSettings::WriteIntById(u32 keyStringId, int value, const QVCString& section, u16 perUser) const {
    return WriteInt(Text(keyStringId, ""), value, section, perUser);
}

bool QVCSettings::DeleteValue(const QVCString& key, const QVCString& section, u16 perUser) const {
    if (m_UseRegistry) {
        Key k;
        // Opened rather than created, so deleting from a missing section does not bring the
        // section into being.
        if (!k.Open(WriteHive(perUser), BuildKeyPath(section))) return false;
        return plat::RegDeleteValue(k.m_Key, key.GetBuffer()) == plat::kRegSuccess;
    }
    // A null value tells Windows to remove the entry, whereas an empty string would keep it with
    // no text.
    return plat::WritePrivateProfileString(SectionOf(section).GetBuffer(), key.GetBuffer(), nullptr,
                                           m_IniPath.GetBuffer());
}

void QVCSettings::Flush() const {
    // Both hives are flushed because each write chooses its own.
    if (m_UseRegistry) {
        plat::RegFlushKey(plat::HKEY_LOCAL_MACHINE);
        plat::RegFlushKey(plat::HKEY_CURRENT_USER);
        return;
    }
    // Three nulls change no entry; they ask Windows to write out its cached copy of the file.
    if (!plat::WritePrivateProfileString(nullptr, nullptr, nullptr, m_IniPath.GetBuffer()))
        ReportError(LoadMessageText(1172, "", "", "", m_IniPath), 0x170, kSource, __LINE__, __DATE__, __TIME__);
}

QVCSettings& GetProgramSettings() {
    // Made on first use and not deleted, so the reference stays valid for code that runs during
    // shutdown.
    static QVCSettings* settings = new QVCSettings;
    return *settings;
}

QVCSettings& GetTestingSettings() {
    // The 1 forces the INI file, so these values stay out of the registry on every platform.
    static QVCSettings* settings = new QVCSettings(QVCString("Testing"), 1, QVCString("Testing.ini"));
    return *settings;
}

bool FindIniFileInWinIni(QVCString& out) {
    out = "";
    QVCString section;
    if (!section.LoadString(3013)) return false;
    char path[260];
    plat::GetProfileString(section.GetBuffer(), "Path", "", path, sizeof path);
    // "Path" names the file itself and settles the search: if that file is missing, "ShortPath" is
    // not tried.
    if (path[0] != 0) {
        if (!FileExists(path)) return false;
        out = path;
        return true;
    }
    plat::GetProfileString(section.GetBuffer(), "ShortPath", "", path, sizeof path);
    if (path[0] == 0) return false;
    QVCString candidate(path);
    // "ShortPath" is a folder with or without a final backslash; "C:\APP\" and "C:\APP" both give
    // "C:\APP\mmapp.ini".
    if (candidate.Right(1) == "\\") candidate = candidate.Left(candidate.GetLength() - 1);
    candidate += "\\mmapp.ini";
    if (!FileExists(candidate.GetBuffer())) return false;
    out = candidate;
    return true;
}

QVCString GetProductIniPath() {
    const QVCString file = ProductIniName();
    const QVCString folder = GetModuleDirectory();
    QVCString mmapp;
    // The order matters: with the Developer flag set, a file beside the program beats the
    // installed one; otherwise the install folder comes first and the program's folder is the
    // fallback.
    if (FindIniFileInWinIni(mmapp)) {
        if (plat::GetPrivateProfileInt("InstalledApp", "Developer", 0, mmapp.GetBuffer()) != 0) {
            // Joined without a separator, so the module directory has to end in one.
            const QVCString candidate = folder + file;
            if (FileExists(candidate.GetBuffer())) return candidate;
        }
        QVCString title;
        char installed[260] = {};
        if (title.LoadString(1200) &&
            plat::GetPrivateProfileString(title.GetBuffer(), "Folder", "", installed, sizeof installed,
                                          mmapp.GetBuffer()) != 0) {
            const QVCString candidate = QVCString(installed) + "\\" + file;
            if (FileExists(candidate.GetBuffer())) return candidate;
        }
    }
    const QVCString candidate = folder + file;
    // If no candidate exists, the bare name is returned, which the Windows profile calls look for
    // in the Windows directory.
    return FileExists(candidate.GetBuffer()) ? candidate : file;
}

QVCPageChangeHooks& PageChangeHooks() {
    static QVCPageChangeHooks hooks;
    return hooks;
}

// The constructor and destructor bracket a page change: "Changing" goes to 1 and back to 0, each
// with a tick count, so the object must live exactly as long as the change.
QVCPageChangeTimer::QVCPageChangeTimer() {
    GetProgramSettings().ReadShort("Testing", &m_Testing, "Testing", 0);
    if (!m_Testing) return;
    const QVCSettings& testing = GetTestingSettings();
    testing.WriteInt("Changing", 1, "Pages", 0);
    // Tick counts from 2147483648 up are stored as negative numbers; 4294967295 becomes -1.
    testing.WriteInt("Time", static_cast<int>(plat::GetTickCount()), "Pages", 0);
    testing.Flush();
}

QVCPageChangeTimer::~QVCPageChangeTimer() {
    const QVCPageChangeHooks& hooks = PageChangeHooks();
    // Each hook may be unset, so it is tested before its call; without the display hook the title
    // is left alone.
    const bool display = hooks.m_DisplayPageName && hooks.m_DisplayPageName();
    if (!m_Testing && !display) return;
    // Asked for only now, so the name is the one current when the change ends.
    const QVCString page = hooks.m_CurrentPageName ? hooks.m_CurrentPageName() : QVCString();
    if (m_Testing) {
        const QVCSettings& testing = GetTestingSettings();
        testing.WriteInt("Changing", 0, "Pages", 0);
        testing.WriteInt("Time", static_cast<int>(plat::GetTickCount()), "Pages", 0);
        testing.WriteString("Page", page, "Pages", 0);
        // Flushed last, so that the page name and time go out along with the cleared flag.
        testing.Flush();
    }
    if (display && hooks.m_SetMainWindowTitle)
        hooks.m_SetMainWindowTitle(GetProductName() + "  (Page: " + page + ")");
}
