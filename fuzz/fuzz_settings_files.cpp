/*
 * Turns input text into settings, tables or version data and runs the readers of each over it,
 * looking for crashes rather than checking results. The readers share one scratch drive F:, built
 * on the first call to Folder(), which also holds the config folder that the platform layer is
 * pointed at during one-time setup. Each reader first writes its text to a host file or packs it
 * into a module, then queries it by fixed names. State that outlasts a call has to be put back, so
 * the drive table, the instance handle and the config folder are restored or emptied before the
 * next input.
 */
#include "foundation/module.h"
#include "foundation/version_info.h"
#include "platform/files/drives.h"
#include "platform/registry/config.h"
#include "platform/registry/profile.h"
#include "platform/registry/registry.h"
#include "platform/resources/pack_writer.h"
#include "platform/version/version.h"
#include "quiet_reports.h"
#include "shell/dbf_table.h"
#include "shell/developer_options.h"
#include "temp_drive.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

testsupport::TempDrive& Folder() {
    // Built on the first call and kept for the whole process, so the module directory set here
    // stays valid for every later input.
    static auto* drive = [] {
        auto* d = new testsupport::TempDrive('F');
        SetModuleDirectory(QVCString("F:\\"));
        return d;
    }();
    return *drive;
}

void WriteHost(const std::string& path, const std::string& bytes) {
    // The error code overload keeps a failed directory creation from throwing; the stream below
    // then fails to open and writes nothing.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before a reader opens it. Binary mode keeps line ends and zero bytes as they came.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every settings file goes after each input, the ones moved aside included.
void ForgetSettings() {
    // Only the config folder goes. drives.txt lies beside it and is overwritten by the next drive
    // table input, and SPEC.DBF is removed by its own case.
    std::error_code ignored;
    std::filesystem::remove_all(Folder().HostPath("config"), ignored);
    plat::ForgetSettingsNotices();
}

void ReadIni(const std::string& text) {
    const std::string path = Folder().HostPath("config/windows/quarn.ini");
    WriteHost(path, text);
    char out[512];
    const char* file = "quarn.ini";
    // As in the Windows call of this name, a null section asks for the section names and a null
    // key for the key names of a section.
    plat::GetPrivateProfileString(nullptr, nullptr, "", out, sizeof out, file);
    for (const char* section : {"Directory", "Options", "Errors", "Internet", "Mappings"}) {
        plat::GetPrivateProfileString(section, nullptr, "", out, sizeof out, file);
        for (const char* key : {"Data", "Developer", "KeepLog", "Country", "MungePath"})
            plat::GetPrivateProfileString(section, key, "none", out, sizeof out, file);
        plat::GetPrivateProfileInt(section, "Developer", 7, file);
    }
    // Three bytes leave room for two characters and the terminator, so longer values take the
    // truncating path.
    plat::GetPrivateProfileString("Directory", "Data", "none", out, 3, file);
    LoadDeveloperOptions("");
}

void ReadHive(const std::string& text) {
    // Both hives get the same text, so a key that the input defines can be found under either
    // root.
    WriteHost(Folder().HostPath("config/hkcu.reg"), text);
    WriteHost(Folder().HostPath("config/hklm.reg"), text);
    for (plat::RegKey root : {plat::HKEY_CURRENT_USER, plat::HKEY_LOCAL_MACHINE}) {
        plat::RegKey key{};
        // A nonzero result means there is no open key to query or close, and the other root is
        // still tried.
        if (plat::RegOpenKeyEx(root, "Software\\DE Didedavuzo\\Quarn\\Directory", &key) != 0) continue;
        char data[256];
        for (const char* name : {"Data", "Developer", "", "KeepLog"}) {
            plat::u32 type = 0, size = sizeof data;
            plat::RegQueryValueEx(key, name, &type, data, &size);
            // The size is both input and output, so it is set again before the second query, this
            // time to one byte to reach the case where the value does not fit.
            size = 1;
            plat::RegQueryValueEx(key, name, &type, data, &size);
        }
        plat::RegCloseKey(key);
    }
    LoadDeveloperOptions("/Developer");
}

void ReadDriveTable(const std::string& text) {
    const std::string path = Folder().HostPath("drives.txt");
    WriteHost(path, text);
    // The variable has to be set before the reload, which is what makes the table come from this
    // file.
    setenv(plat::kDriveTableVariable, path.c_str(), 1);
    plat::ReloadDriveTable();
    const plat::u32 drives = plat::GetLogicalDrives();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // Bit 0 stands for A, so F is bit 5, mask 32; letters without a drive are skipped.
        if (!(drives & (1u << (letter - 'A')))) continue;
        const char root[] = {letter, ':', '\\', 0};
        plat::GetDriveType(root);
        char label[32];
        plat::GetVolumeInformation(root, label, sizeof label);
    }
    unsetenv(plat::kDriveTableVariable);
    plat::ReloadDriveTable();
    // Folder() maps its drive only when it is built, so F: is mapped again by hand after the
    // reload. The module directory and the dBase case both name paths on it.
    plat::MapDrive('F', plat::DriveInfo{Folder().Folder(), plat::DRIVE_FIXED, "", true});
}

void ReadVersion(const std::string& text) {
    plat::ResourcePackWriter pack;
    pack.Add(plat::RT_VERSION, 1, text);
    // Declared ahead of the module and alive until the function returns, so the bytes outlast
    // FreeModule.
    const std::vector<plat::u8> bytes = pack.Build();
    const plat::ModuleHandle module = plat::LoadModuleFromMemory(bytes.data(), static_cast<plat::u32>(bytes.size()));
    if (module == nullptr) return;
    const plat::u32 size = plat::GetFileVersionInfoSize(module);
    std::string block(size, '\0');
    // A size of zero means no version block was found, and the queries into it are skipped.
    if (size != 0 && plat::GetFileVersionInfo(module, size, block.data())) {
        const void* value = nullptr;
        plat::u32 length = 0;
        plat::VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length);
        for (const char* name : {"\\StringFileInfo\\040904e4\\ProductName", "\\StringFileInfo\\040904E4\\FileVersion",
                                 "\\StringFileInfo\\\\", "\\"})
            plat::VerQueryValue(block.data(), name, &value, &length);
    }
    // The version helpers take no module argument, so the input's module stands in as the instance
    // while they run. The old handle goes back before FreeModule, which keeps the instance from
    // naming a freed module.
    const plat::ModuleHandle before = GetInstance();
    SetInstance(module);
    {
        QVCVersionInfo info;
        (void)GetVersionCode();
        (void)GetProductName();
        (void)GetVersionLanguage();
    }
    SetInstance(before);
    plat::FreeModule(module);
}

} // namespace

// The settings and tables read from outside text: the first byte picks the reader, the rest is its text.
// 0 a dBase field spec, parsed and made into a table; 1 the product's INI file, read key by key and as the developer options read it;
// 2 the registry's hive file, read by its keys and as the developer options; 3 the drive table; 4 the
// executable's version information.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        QuietReports();
        plat::SetConfigFolders(Folder().HostPath("config"), Folder().HostPath("config/windows"));
        return true;
    }();
    (void)once;
    QuietReports().Clear();
    if (size < 1) return 0;
    // The size check above keeps size - 1 from wrapping; a single byte gives an empty text. Zero
    // bytes stay in the string, but the field spec case passes c_str() and so sees only what
    // precedes the first one.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // A first byte of 7 gives 2, the hive; 9 gives 4, the version reader.
    switch (data[0] % 5) {
    case 0: {
        u32 count = 0;
        char** names = nullptr;
        char** types = nullptr;
        // Zero means success, and only then are there name and type arrays to free.
        if (ParseFieldSpec(text.c_str(), &count, &names, &types) == 0) FreeFieldSpec(count, names, types);
        QVCDbfTable table;
        if (table.Create("F:\\SPEC", text.c_str(), 0, 0) == 0) table.Close(0);
        std::error_code ignored;
        // Removed whatever Create returned, so each input starts without a table file.
        std::filesystem::remove(Folder().HostPath("SPEC.DBF"), ignored);
        break;
    }
    case 1:
        ReadIni(text);
        break;
    case 2:
        ReadHive(text);
        break;
    case 3:
        ReadDriveTable(text);
        break;
    default:
        ReadVersion(text);
        break;
    }
    ForgetSettings();
    return 0;
}
