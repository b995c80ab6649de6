#pragma once

#include "foundation/string.h"
#include "foundation/types.h"

// The engine's configuration values, read once at start-up from the program's settings store (named
// "Directory") and written back one by one as they change.

struct QVCDeveloperOptions {
    QVCString m_DataPath;    // "Data", without a final backslash
    QVCString m_Country;     // "Country"
    QVCString m_VolumeLabel; // "VolumeLabel"
    QVCString m_PagesPath;   // "Pages", read only with DisplayPageName
    QVCString m_MungeFile;   // "MungeFile": the packed files' base name
    QVCString m_MungePath;   // "MungePath"
    QVCString m_Editor = "NOTEPAD";
    u16 m_Developer = 0;
    u16 m_TestSwitch = 0;
    u16 m_BlackWindow = 1;
    u32 m_MinimumkRAM = 2500;
    u16 m_UseMunge = 1;
    u16 m_UncompressedDibs = 0;
    u32 m_MungeMaxCacheSize = 300;
    u16 m_ScrungeDebugOutput = 0;
    u16 m_DisplayHotspots = 0;
    u16 m_ForceScreenPaint = 0;
    i32 m_WindowTop = -1;
    i32 m_WindowLeft = -1;
    u16 m_DisplayPageName = 0;
    u16 m_DisableDialog = 0;
    u16 m_AlwaysReadIni = 0;
    u16 m_UseScrungeFile = 0; // shown, never stored
    QVCString m_CommandLine;
};
QVCDeveloperOptions& DeveloperOptions();

// One row of the option table: rows 0-7 hold texts, the rest integers.
struct QVCOptionKey {
    const char* m_Key;
    const char* m_Section;
};
constexpr int kOptionCount = 37;
constexpr int kTextOptionCount = 8;
extern const QVCOptionKey kOptionTable[kOptionCount];

// Reads every option; copies the product's INI file into the registry on the first run (or always with
// AlwaysReadINI); decides developer mode and configures the error reporter from it; installs the options
// (below) before the developer's sheet can show them.
void LoadDeveloperOptions(const char* commandLine);
// The error reporter's switches: all on in developer mode, else only the "Log" switch of "Errors".
void ConfigureErrorReporting(u16 developer);
// Points data discovery, the developer flag and the shell's option queries at these options.
void InstallDeveloperOptions();

// Each stores the value and writes it to the program's store at once; answers the write's result. The data
// path's setter is SetDataPath of engine/data_discovery.h, which comes here once the options are installed.
bool WriteDataPathOption(const QVCString& path);
bool SetPagesPath(const QVCString& path);
bool SetDisplayHotspots(u16 value);
bool SetMungePath(const QVCString& path);
bool SetMungeFile(const QVCString& name);
bool SetUseMunge(u16 value);
bool SetEditor(const QVCString& editor);
bool SetVolumeLabel(const QVCString& label);
bool SetForceScreenPaint(u16 value);
bool SetScrungeDebugOutput(u16 value);
bool SetWindowLeft(i32 value);
bool SetWindowTop(i32 value);
bool SetUncompressedDibs(u16 value);
bool SetDisplayPageName(u16 value);
bool SetDeveloper(u16 value);
bool SetDisableDialog(u16 value);

// The packed index (".mnt") and data (".mng") files' full paths, worked out on the first call.
QVCString MntFilePath();
QVCString MngFilePath();
// The packed data file that compound-file members read from: the running title's product definition names
// it; before that, MngFilePath.
QVCString PackedDataFilePath();
// The packed index file opens and starts with a compound file's signature.
bool IsMntDocFile();
// "UseMunge" is on and the packed index file is a compound file.
u16 IsMungedData();
// Forgets the cached packed-file paths (tests).
void ResetPackedFilePaths();

bool ReadStringSetting(const QVCString& key, QVCString& out, const QVCString& section, const char* dflt);
// An integer of the program's store clamped to [min, max]; false without an out pointer or a value.
bool ClampedIntSetting(const QVCString& key, u32* out, u32 dflt, u32 min, u32 max);
// Removes one final "\".
void StripTrailingBackslash(QVCString& path);

// The fourteen free project labels.
struct QVCProjectLabel {
    char m_Name[16] = {};
    u16 m_Numeric = 0;
    char m_Text[64] = {};
    i32 m_Number = 0;
};
constexpr int kProjectLabelCount = 14;
QVCProjectLabel* ProjectLabels();
void LoadProjectLabels();
void SaveProjectLabels();
