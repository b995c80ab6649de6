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
// Whether a file may be replaced: false for one without write permission (read-only).
bool IsWritableFile(const std::string& hostPath);
// Moves a damaged file aside to a free name beside it (name.damaged, name.damaged-2, ...); answers that name,
// or empty when it could not be moved.
std::string MoveAside(const std::string& hostPath);

// A settings file that cannot be used is told once a run: to the handler the program installs, else on
// standard error. Notices wait until DeliverSettingsNotices, which the settings calls run once they hold no
// lock, so that a handler may show a dialog that reads settings again.
using SettingsNoticeHandler = void (*)(const std::string& text);
void SetSettingsNoticeHandler(SettingsNoticeHandler handler);
void NoticeSettingsFile(const std::string& hostPath, const std::string& text);
void DeliverSettingsNotices();
// Forgets which files were told (tests).
void ForgetSettingsNotices();
// Runs DeliverSettingsNotices when it goes: made before a settings call takes its lock.
struct SettingsNoticeScope {
    SettingsNoticeScope() = default;
    SettingsNoticeScope(const SettingsNoticeScope&) = delete;
    SettingsNoticeScope& operator=(const SettingsNoticeScope&) = delete;
    ~SettingsNoticeScope() { DeliverSettingsNotices(); }
};

} // namespace plat
