#pragma once

#include "foundation/string.h"
#include "foundation/types.h"

// A store of named values grouped in sections: in the registry under "Software\" + company + "\" + a
// product key, or, under Win32s or when forced, in an INI file. An empty section means the store's name.
// Nothing is cached: every call goes to the registry or the file.
class QVCSettings {
public:
    // The program's store.
    QVCSettings();
    QVCSettings(const QVCString& name, u16 forceIni, const QVCString& iniPath);
    QVCSettings(u32 nameStringId, u16 forceIni, const QVCString& iniPath);

    bool ReadString(const QVCString& key, QVCString& out, const QVCString& section, const char* dflt) const;
    bool ReadInt(const QVCString& key, u32* out, const QVCString& section, u32 dflt) const;
    bool ReadShort(const QVCString& key, u16* out, const QVCString& section, u32 dflt) const;
    bool ReadIntById(u32 keyStringId, u32* out, const QVCString& section, u32 dflt) const;
    bool ReadShortById(u32 keyStringId, u16* out, const QVCString& section, u32 dflt) const;
    bool WriteString(const QVCString& key, const QVCString& value, const QVCString& section, u16 perUser) const;
    bool WriteInt(const QVCString& key, int value, const QVCString& section, u16 perUser) const;
    bool WriteIntById(u32 keyStringId, int value, const QVCString& section, u16 perUser) const;
    bool DeleteValue(const QVCString& key, const QVCString& section, u16 perUser) const;
    void Flush() const;
    QVCString BuildKeyPath(const QVCString& section) const;

    void SetName(const QVCString& name) { m_Name = name.GetBuffer(); }
    const QVCString& GetName() const { return m_Name; }
    const QVCString& GetIniPath() const { return m_IniPath; }
    bool UsesRegistry() const { return m_UseRegistry != 0; }
    const QVCString& GetKeyPath() const { return m_KeyPath; }

private:
    void UseRegistry(const QVCString& productKey);
    const QVCString& SectionOf(const QVCString& section) const { return section.IsEmpty() ? m_Name : section; }

    QVCString m_IniPath;
    QVCString m_Name;
    u16 m_UseRegistry = 0;
    QVCString m_KeyPath;
};

// The program's store (named "Directory" once the developer options load) and the testing store
// ("Testing", INI file "Testing.ini").
QVCSettings& GetProgramSettings();
QVCSettings& GetTestingSettings();

// The product's INI file, "quarn.ini": beside a developer's executable, in the installed title's folder
// named by mmapp.ini, beside the executable, or the bare name.
QVCString GetProductIniPath();
// The path of mmapp.ini that WIN.INI records; false when it records none that exists.
bool FindIniFileInWinIni(QVCString& out);

// What the page-change timer needs of the application.
struct QVCPageChangeHooks {
    bool (*m_DisplayPageName)() = nullptr;
    QVCString (*m_CurrentPageName)() = nullptr;
    void (*m_SetMainWindowTitle)(const QVCString& title) = nullptr;
};
QVCPageChangeHooks& PageChangeHooks();

// Made around each page change: in testing mode it records the change in Testing.ini; with the
// DisplayPageName option it shows the page's name in the main window's title.
class QVCPageChangeTimer {
public:
    QVCPageChangeTimer();
    ~QVCPageChangeTimer();
    QVCPageChangeTimer(const QVCPageChangeTimer&) = delete;
    QVCPageChangeTimer& operator=(const QVCPageChangeTimer&) = delete;

private:
    u16 m_Testing = 0;
};
