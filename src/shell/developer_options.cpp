/*
 * Loads the program's settings into one shared options object, writes changes back to the settings
 * store, and works out where the packed data files lie. LoadDeveloperOptions drives the start: it
 * imports the INI file if needed, settles the developer flag, configures error reporting, reads
 * further options, connects data discovery and may then show the developer sheet. The setters
 * update the shared object first and the store second. Packed file paths are looked up on demand
 * from those options and cached, so they depend on the load having run. Project labels are kept in
 * a separate shared array with its own load and save.
 */
#include "shell/developer_options.h"

#include "engine/data_discovery.h"
#include "engine/product.h"
#include "engine/product_definition.h"
#include "shell/developer_sheet.h"
#include "foundation/cached_file_stream.h"
#include "foundation/developer.h"
#include "foundation/doc_file.h"
#include "foundation/error_report.h"
#include "foundation/file_finder.h"
#include "foundation/module.h"
#include "foundation/settings.h"
#include "foundation/text.h"
#include "foundation/version_info.h"
#include "platform/files/files.h"

#include <cstdio>
#include <cstring>

// Row order matters: CopyIniToRegistry reads rows below kTextOptionCount as strings and the
// remaining rows as integers. Adding or moving a row may therefore need a change to that count,
// and a shortfall against kOptionCount leaves rows with empty keys.
const QVCOptionKey kOptionTable[kOptionCount] = {
    {"Data", "Directory"},
    {"Country", "Directory"},
    {"VolumeLabel", "Directory"},
    {"Pages", "Directory"},
    {"SPFPath", "Directory"},
    {"MungeFile", "Directory"},
    {"MungePath", "Directory"},
    {"Editor", "Directory"},
    {"Developer", "Directory"},
    {"TestSwitch", "Directory"},
    {"BlackWindow", "Directory"},
    {"MinimumkRAM", "Directory"},
    {"AssumeTabStops", "Directory"},
    {"DrawFocus", "Directory"},
    {"Scrunge", "Directory"},
    {"UseMunge", "Directory"},
    {"CanScrunge", "Directory"},
    {"UncompressedDibs", "Directory"},
    {"CanMunge", "Directory"},
    {"MungeMaxCacheSize", "Directory"},
    {"MungedSprites", "Directory"},
    {"Munge", "Directory"},
    {"CheckRefs", "Directory"},
    {"Coverage", "Directory"},
    {"ScrungeDebugOutput", "Directory"},
    {"CanShedMap", "Directory"},
    {"Display Hotspot", "Directory"},
    {"Force Screen Paint", "Directory"},
    {"Top", "Directory"},
    {"Left", "Directory"},
    {"DisplayPageName", "Directory"},
    {"DisableDialog", "Directory"},
    {"AlwaysReadINI", "Directory"},
    {"Testing", "Testing"},
    {"Errors", "Errors"},
    {"KeepLog", "Errors"},
    {"Log", "Errors"},
};

namespace {

// Allocated once and never destroyed, so the returned reference stays valid even for code that
// runs during shutdown.
const QVCString& NoSection() {
    static const auto* empty = new QVCString;
    return *empty;
}

// The option in memory changes even when the store rejects the write; the result reports the store
// write alone.
bool WriteText(const char* key, QVCString& field, const QVCString& value) {
    field = value.GetBuffer();
    return GetProgramSettings().WriteString(key, field, NoSection(), 0);
}

// T is deduced from both the field and the value, so the two must have exactly the same type; a
// mismatch fails to compile instead of narrowing silently.
template <typename T>
bool WriteNumber(const char* key, T& field, T value) {
    field = value;
    return GetProgramSettings().WriteInt(key, static_cast<int>(value), NoSection(), 0);
}

// The result of the read is ignored. The value starts as the default, so a failed read that leaves
// it untouched still yields the default.
u16 ReadShortOption(const char* key, u16 dflt) {
    u16 value = dflt;
    GetProgramSettings().ReadShort(key, &value, NoSection(), dflt);
    return value;
}

// On failure the default is assigned again, whatever the failed read left in the string.
QVCString ReadTextOption(const char* key, const char* dflt) {
    QVCString value;
    if (!ReadStringSetting(key, value, NoSection(), dflt)) value = dflt;
    return value;
}

// Copies every value the product's INI file holds into the default store. A value is present when two
// reads with different defaults agree.
void CopyIniToRegistry() {
    const QVCSettings ini(QVCString("Directory"), 1, GetProductIniPath());
    const QVCSettings store;
    for (int row = 0; row < kOptionCount; ++row) {
        const QVCOptionKey& o = kOptionTable[row];
        const QVCString section(o.m_Section);
        if (row < kTextOptionCount) {
            QVCString one, two;
            // A missing key yields "1" here and "2" on the next read, so the values differ and
            // nothing is stored. A key that holds "NOTEPAD" yields the same text twice and is
            // copied.
            ini.ReadString(o.m_Key, one, section, "1");
            ini.ReadString(o.m_Key, two, section, "2");
            if (CompareText(one.GetBuffer(), two.GetBuffer()) == 0)
                store.WriteString(o.m_Key, one, section, 0);
        } else {
            // The starting values differ on purpose: if both reads fail and leave them alone, the
            // row is skipped. A stored 4000 reads as 4000 twice and is copied.
            u32 one = 1, two = 2;
            ini.ReadInt(o.m_Key, &one, section, 1);
            ini.ReadInt(o.m_Key, &two, section, 2);
            if (one == two) store.WriteInt(o.m_Key, static_cast<int>(one), section, 0);
        }
    }
    ReportErrorIdNoLocation(4136, 1, 0x1000);
}

// A path without a drive letter gets the executable's drive; a network path keeps its form.
QVCString WithExecutableDrive(const QVCString& path) {
    // With the executable in "C:\APP", "\DATA" becomes "C:\DATA". An empty path becomes just "C:".
    const char* p = path.GetBuffer();
    if (std::strncmp(p, "\\\\", 2) == 0) return path;
    if (p[0] != 0 && p[1] == ':') return path;
    const QVCString folder = GetModuleDirectory();
    const char* f = folder.GetBuffer();
    // A program started from a network folder has no drive letter to lend, so the path is returned
    // unchanged.
    if (f[0] == 0 || f[1] != ':') return path;
    return folder.Left(2) + path;
}

// The length is tested first, so a text shorter than the tail is rejected before its end is
// compared.
bool EndsWithNoCase(const QVCString& text, const char* tail) {
    const int n = static_cast<int>(std::strlen(tail));
    return text.GetLength() >= n && CompareText(text.Right(n).GetBuffer(), tail) == 0;
}

// An empty string means that the path has not been looked up since the start or the last reset.
struct PackedPaths {
    QVCString m_Mnt;
    QVCString m_Mng;
};
PackedPaths& CachedPackedPaths() {
    static auto* paths = new PackedPaths;
    return *paths;
}

// The packed file: beside the executable (the index only), in the data folder, else in the munge folder
// whether it exists there or not.
QVCString FindPackedFile(const char* extension, bool besideExecutable) {
    const QVCDeveloperOptions& o = DeveloperOptions();
    QVCString name = o.m_MungeFile;
    // The configured name may carry the extension already: both "quarn" and "quarn.mnt" lead to
    // "quarn.mnt".
    if (!EndsWithNoCase(name, extension)) name += extension;
    if (besideExecutable) {
        // The name is appended directly, so the module directory must end in a separator. The data
        // and munge folders get theirs added below.
        const QVCString path = GetModuleDirectory() + name;
        if (FileExists(path.GetBuffer())) return path;
    }
    const QVCString inData = o.m_DataPath + "\\" + name;
    if (FileExists(inData.GetBuffer())) return inData;
    return o.m_MungePath + "\\" + name;
}

QVCString StringOr(u32 id, const char* fallback) {
    QVCString text;
    if (!text.LoadString(id)) text = fallback;
    return text;
}

} // namespace

QVCDeveloperOptions& DeveloperOptions() {
    static auto* options = new QVCDeveloperOptions;
    return *options;
}

bool ReadStringSetting(const QVCString& key, QVCString& out, const QVCString& section, const char* dflt) {
    return GetProgramSettings().ReadString(key, out, section, dflt);
}

// On a null pointer or a failed read it returns false without clamping, so the caller must then
// supply its own value. With limits 0 and 600, a stored 900 comes back as 600.
bool ClampedIntSetting(const QVCString& key, u32* out, u32 dflt, u32 min, u32 max) {
    if (out == nullptr) return false;
    if (!GetProgramSettings().ReadInt(key, out, NoSection(), dflt)) return false;
    if (*out < min) *out = min;
    if (*out > max) *out = max;
    return true;
}

// Removes a single backslash at most, so "C:\DATA\" becomes "C:\DATA" and "C:\" becomes "C:".
void StripTrailingBackslash(QVCString& path) {
    if (path.GetLength() > 0 && path.Right(1) == "\\") path = path.Left(path.GetLength() - 1);
}

void ConfigureErrorReporting(u16 developer) {
    // Developers get logging regardless of the setting; for others it is read from the store and
    // stays off when that read fails.
    u16 logging = 1;
    if (!developer) {
        logging = 0;
        if (!GetProgramSettings().ReadShortById(8110, &logging, StringOr(8108, "Errors"), 0)) logging = 0;
    }
    QVCBannerInfo banner;
    banner.m_ProductName = GetProductName();
    char exe[plat::MAX_PATH] = {};
    plat::GetModuleFileName(exe, sizeof exe);
    banner.m_ExePath = exe;
    banner.m_FileVersion = GetFileVersionText();
    plat::FindData entry{};
    const plat::FindHandle find = plat::FindFirstFile(exe, &entry);
    plat::SystemTime built{};
    // The build date is the creation time in the executable's directory entry. If the entry is not
    // found or the time does not convert, the banner keeps its default date and size.
    if (find != nullptr && entry.m_FileName[0] != 0 &&
        plat::FileTimeToSystemTime(&entry.m_CreationTime, &built)) {
        banner.m_HaveExeEntry = 1;
        banner.m_BuildHour = built.m_Hour;
        banner.m_BuildMinute = built.m_Minute;
        banner.m_BuildDay = built.m_Day;
        banner.m_BuildMonth = built.m_Month;
        banner.m_BuildYear = built.m_Year;
        banner.m_ExeSize = entry.m_FileSizeLow;
    }
    // Closed outside the test above, so the handle is released even when the time could not be
    // converted.
    if (find != nullptr) plat::FindClose(find);
    InitErrorReporting(developer, developer, developer, 0, logging, banner);
}

void LoadDeveloperOptions(const char* commandLine) {
    QVCDeveloperOptions& o = DeveloperOptions();
    o.m_CommandLine = commandLine != nullptr ? commandLine : "";
    QVCSettings& store = GetProgramSettings();
    // Must come before the first read, because the option reads below pass no section of their
    // own.
    store.SetName("Directory");

    o.m_AlwaysReadIni = ReadShortOption("AlwaysReadINI", 0);
    QVCString data;
    // The import has to precede the remaining reads so that they see the imported values. The text
    // read into data serves only this test.
    if (!ReadStringSetting("Data", data, NoSection(), "None") || o.m_AlwaysReadIni) CopyIniToRegistry();

    u16 developer = 0;
    if (store.ReadShort("Developer", &developer, NoSection(), 0)) {
        o.m_Developer = developer;
    } else {
        // With no Developer value in the store, the flag comes from the VEZO settings, or 0.
        // SetDeveloper then writes it to the store as well, so later runs can find it there.
        const QVCSettings vezo(QVCString("VEZO"), 0, QVCString());
        developer = 0;
        vezo.ReadShort("Developer", &developer, NoSection(), 0);
        SetDeveloper(developer);
    }
    // The match is case-sensitive and may occur anywhere in the command line. SetDeveloper also
    // stores the 1, so the flag outlasts this run.
    if (std::strstr(o.m_CommandLine.GetBuffer(), "Developer") != nullptr) SetDeveloper(1);
    // The mode and the error reporting are set only after the command line has had its say, since
    // both take the final flag.
    SetDeveloperMode(o.m_Developer);
    ConfigureErrorReporting(o.m_Developer);

    o.m_TestSwitch = ReadShortOption("TestSwitch", 0);
    o.m_BlackWindow = ReadShortOption("BlackWindow", 1);
    o.m_Country = ReadTextOption("Country", "");
    o.m_DataPath = WithExecutableDrive(ReadTextOption("Data", ""));
    // Stripped because FindPackedFile puts its own backslash between this folder and the file
    // name.
    StripTrailingBackslash(o.m_DataPath);

    o.m_MungePath = ReadTextOption("MungePath", "");
    o.m_MungeFile = ReadTextOption("MungeFile", "");
    if (o.m_MungeFile.IsEmpty()) {
        const QVCString file = StringOr(5404, "quarn.pdf");
        // Cuts at the first dot, so "quarn.pdf" gives "quarn"; FindPackedFile later adds the
        // extension it needs.
        const char* dot = std::strchr(file.GetBuffer(), '.');
        o.m_MungeFile = dot != nullptr ? file.Left(static_cast<int>(dot - file.GetBuffer())) : file;
    }

    o.m_UseMunge = ReadShortOption("UseMunge", 1);
    o.m_DisplayPageName = ReadShortOption("DisplayPageName", 0);
    o.m_Editor = ReadTextOption("Editor", "NOTEPAD");
    // The pages folder is read only when page names are displayed; otherwise the field keeps its
    // earlier value.
    if (o.m_DisplayPageName) o.m_PagesPath = ReadTextOption("Pages", "");
    o.m_UseScrungeFile = 1;

    if (!ClampedIntSetting("MungeMaxCacheSize", &o.m_MungeMaxCacheSize, 300, 0, 600))
        o.m_MungeMaxCacheSize = 300;
    g_MungeMaxCacheSize = o.m_MungeMaxCacheSize;
    // Hands over the function, not a path, so a product definition that becomes available later
    // can still take precedence.
    SetMngFilePathSource(&PackedDataFilePath);
    u32 minimum = 2500;
    if (!store.ReadInt("MinimumkRAM", &minimum, NoSection(), 2500)) minimum = 2500;
    o.m_MinimumkRAM = minimum;
    o.m_VolumeLabel = ReadTextOption("VolumeLabel", "");
    o.m_DisableDialog = ReadShortOption("DisableDialog", 0);

    LoadProjectLabels();
    // The sheet shows and edits the data path and volume label through data discovery.
    InstallDeveloperOptions();
    if (o.m_Developer && !o.m_DisableDialog) ShowDeveloperOptions();
}

// Strips the backslash just as loading does, so the stored and in-memory paths have the same form.
bool WriteDataPathOption(const QVCString& path) {
    QVCString stored(path);
    StripTrailingBackslash(stored);
    return WriteText("Data", DeveloperOptions().m_DataPath, stored);
}
bool SetPagesPath(const QVCString& path) {
    return WriteText("Pages", DeveloperOptions().m_PagesPath, path);
}
bool SetMungePath(const QVCString& path) {
    return WriteText("MungePath", DeveloperOptions().m_MungePath, path);
}
bool SetMungeFile(const QVCString& name) {
    return WriteText("MungeFile", DeveloperOptions().m_MungeFile, name);
}
bool SetEditor(const QVCString& editor) {
    return WriteText("Editor", DeveloperOptions().m_Editor, editor);
}
bool SetVolumeLabel(const QVCString& label) {
    return WriteText("VolumeLabel", DeveloperOptions().m_VolumeLabel, label);
}
// The key contains a space and no final "s", unlike the field name; it must match the spelling in
// kOptionTable.
bool SetDisplayHotspots(u16 value) {
    return WriteNumber("Display Hotspot", DeveloperOptions().m_DisplayHotspots, value);
}
bool SetUseMunge(u16 value) {
    return WriteNumber("UseMunge", DeveloperOptions().m_UseMunge, value);
}
bool SetForceScreenPaint(u16 value) {
    return WriteNumber("Force Screen Paint", DeveloperOptions().m_ForceScreenPaint, value);
}
bool SetScrungeDebugOutput(u16 value) {
    return WriteNumber("ScrungeDebugOutput", DeveloperOptions().m_ScrungeDebugOutput, value);
}
bool SetWindowLeft(i32 value) {
    return WriteNumber("Left", DeveloperOptions().m_WindowLeft, value);
}
bool SetWindowTop(i32 value) {
    return WriteNumber("Top", DeveloperOptions().m_WindowTop, value);
}
bool SetUncompressedDibs(u16 value) {
    return WriteNumber("UncompressedDibs", DeveloperOptions().m_UncompressedDibs, value);
}
bool SetDisplayPageName(u16 value) {
    return WriteNumber("DisplayPageName", DeveloperOptions().m_DisplayPageName, value);
}
// Changes the option and the store but does not itself switch the running mode; that takes a call
// to SetDeveloperMode.
bool SetDeveloper(u16 value) {
    return WriteNumber("Developer", DeveloperOptions().m_Developer, value);
}
bool SetDisableDialog(u16 value) {
    return WriteNumber("DisableDialog", DeveloperOptions().m_DisableDialog, value);
}

// FindPackedFile returns a path even when no file exists, so the first call fills the cache. A
// file that appears later in a preferred folder is not noticed until ResetPackedFilePaths.
QVCString MntFilePath() {
    QVCString& path = CachedPackedPaths().m_Mnt;
    if (path.IsEmpty()) path = FindPackedFile(".mnt", true);
    return path;
}

QVCString MngFilePath() {
    QVCString& path = CachedPackedPaths().m_Mng;
    if (path.IsEmpty()) path = FindPackedFile(".mng", false);
    return path;
}

// A path from the product definition wins. Without an application, a definition or a path in it,
// the search through the options applies.
QVCString PackedDataFilePath() {
    if (const QVCProduct* app = GetApplication())
        if (const QVCProductDefinition* definition = app->GetProductDefinition())
            if (!definition->m_MungeFilePath.IsEmpty()) return definition->m_MungeFilePath;
    return MngFilePath();
}

bool IsMntDocFile() {
    const plat::FileHandle file = plat::CreateFile(MntFilePath().GetBuffer(), plat::GENERIC_READ,
                                                   plat::FILE_SHARE_READ, plat::OPEN_EXISTING, 0);
    if (file == nullptr) return false;
    unsigned char head[2] = {};
    u32 done = 0;
    // A file shorter than two bytes fails the count check, so the bytes are compared only when
    // both were really read.
    const bool read = plat::ReadFile(file, head, sizeof head, &done) && done == sizeof head;
    plat::CloseHandle(file);
    return read && head[0] == 0xD0 && head[1] == 0xCF;
}

u16 IsMungedData() {
    // With UseMunge at 0 the file is never opened; otherwise each call opens and reads it again.
    return DeveloperOptions().m_UseMunge && IsMntDocFile() ? 1 : 0;
}

// Needed after a change to the data folder, munge folder or munge file name, because cached paths
// do not follow the options.
void ResetPackedFilePaths() {
    CachedPackedPaths() = PackedPaths{};
}

QVCProjectLabel* ProjectLabels() {
    static auto* labels = new QVCProjectLabel[kProjectLabelCount];
    return labels;
}

namespace {

// Index 0 gives "PSSA" and index 2 gives "PSSC"; the last character remains a letter only for
// indexes up to 25.
QVCString LabelKey(int index) {
    const char key[5] = {'P', 'S', 'S', static_cast<char>('A' + index), 0};
    return QVCString(key);
}

// Text that does not fit is cut and still terminated. The "%s" keeps percent signs in the text
// from being taken as formatting.
void CopyBounded(char* out, std::size_t size, const char* text) {
    std::snprintf(out, size, "%s", text);
}

} // namespace

void LoadProjectLabels() {
    const QVCString types("Project\\Types");
    const QVCString values("Project");
    for (int i = 0; i < kProjectLabelCount; ++i) {
        QVCProjectLabel& label = ProjectLabels()[i];
        QVCString name;
        if (!ReadStringSetting(LabelKey(i), name, types, "")) name = "";
        // An entry is a name plus a two-character type mark: "Week,t" makes a text label "Week"
        // whose value is stored under that name. Any ending other than ",t" counts as numeric.
        // Entries of two characters or fewer are kept as a bare name, and no value is read.
        if (name.GetLength() > 2) {
            label.m_Numeric = name.Right(2) == ",t" ? 0 : 1;
            name = name.Left(name.GetLength() - 2);
            CopyBounded(label.m_Name, sizeof label.m_Name, name.GetBuffer());
            if (label.m_Numeric) {
                u32 number = 0;
                if (!GetProgramSettings().ReadInt(name, &number, values, 0)) number = 0;
                // The store reads unsigned numbers; the cast brings back a negative label value.
                label.m_Number = static_cast<i32>(number);
            } else {
                QVCString text;
                if (!ReadStringSetting(name, text, values, "")) text = "";
                CopyBounded(label.m_Text, sizeof label.m_Text, text.GetBuffer());
            }
        } else {
            CopyBounded(label.m_Name, sizeof label.m_Name, name.GetBuffer());
        }
    }
}

void SaveProjectLabels() {
    const QVCString types("Project\\Types");
    const QVCString values("Project");
    const QVCSettings& store = GetProgramSettings();
    for (int i = 0; i < kProjectLabelCount; ++i) {
        const QVCProjectLabel& label = ProjectLabels()[i];
        // Unnamed labels are skipped, and what the store holds for them stays. The others keep
        // their own slot letter, since the key comes from the index and not from a running count.
        if (label.m_Name[0] == 0) continue;
        const QVCString name(label.m_Name);
        if (label.m_Numeric)
            store.WriteInt(name, label.m_Number, values, 0);
        else
            store.WriteString(name, QVCString(label.m_Text), values, 0);
        store.WriteString(LabelKey(i), name + (label.m_Numeric ? ",n" : ",t"), types, 0);
    }
}

namespace {

QVCString OptionDataPath() {
    return DeveloperOptions().m_DataPath;
}
// The callback returns nothing, so a failed store write is not reported to data discovery.
void OptionSetDataPath(const QVCString& path) {
    WriteDataPathOption(path);
}
QVCString OptionVolumeLabel() {
    return DeveloperOptions().m_VolumeLabel;
}

} // namespace

void InstallDeveloperOptions() {
    QVCDataOptions& data = DataOptions();
    data.m_GetDataPath = OptionDataPath;
    data.m_SetDataPath = OptionSetDataPath;
    data.m_GetVolumeLabelSetting = OptionVolumeLabel;
    // An empty choice returns false, but the caller's string has been overwritten by then.
    data.m_ChooseFolder = [](QVCString* chosen) {
        *chosen = ChooseFolder();
        return !chosen->IsEmpty();
    };
    // Repeated here so that calling this function on its own also brings the mode in line with the
    // current flag.
    SetDeveloperMode(DeveloperOptions().m_Developer);
}
