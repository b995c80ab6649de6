#pragma once

#include <string>

// Where the program keeps what it writes for itself: the registry hives and the Windows folder's INI
// files (WIN.INI and the bare-named ones). QUARN_CONFIG_DIR names the folder; without it,
// $XDG_CONFIG_HOME/quarn, or ~/.config/quarn. The Windows folder is QUARN_WINDOWS_DIR, or "windows" inside it.
namespace plat {

constexpr const char* kConfigFolderVariable = "QUARN_CONFIG_DIR";
constexpr const char* kWindowsFolderVariable = "QUARN_WINDOWS_DIR";

const std::string& ConfigFolder();
const std::string& WindowsFolder();
// Points both elsewhere (tests); empty strings return to the settings.
void SetConfigFolders(const std::string& config, const std::string& windows);

// Writes a whole file through a temporary file renamed into place, making its folders; false on failure.
bool ReplaceFileContents(const std::string& hostPath, const std::string& bytes);
// The whole file; false when it cannot be read (a missing file reads as empty and answers false).
bool ReadFileContents(const std::string& hostPath, std::string* bytes);

} // namespace plat
