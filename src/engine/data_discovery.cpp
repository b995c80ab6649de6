/*
 * Locates the folder or CD with the program's data and compares the data file's country and
 * version codes with the program's own. GetDataPath and SetDataPath are the single way to the
 * path, which lives behind the option callbacks when they are set and in a held string otherwise.
 * ValidateDataPath sends a bare drive such as "D:" to the search by volume label and tests other
 * paths with CheckDataPath. Where a step fails, the user is asked through Report, and an answer of
 * 1 means another try. InstallDataDiscovery puts the searches into the hook table.
 */
#include "engine/data_discovery.h"

#include <cstring>

#include "foundation/data_file.h"
#include "foundation/developer.h"
#include "foundation/error_report.h"
#include "foundation/file_finder.h"
#include "foundation/text.h"
#include "foundation/version_info.h"
#include "platform/files/drives.h"
#include "platform/files/files.h"
#include "platform/kernel/last_error.h"

namespace {

constexpr const char* kSource = "Core\\Windows\\Data";

QVCString& HeldDataPath() {
    static QVCString* path = new QVCString;
    return *path;
}

bool IsCdOrRemote(u32 type) { return type == plat::DRIVE_CDROM || type == plat::DRIVE_REMOTE; }

// A drive without a label matches only when no label is expected.
bool LabelMatches(const QVCString& label, const QVCString& expected) {
    if (label.IsEmpty() != expected.IsEmpty()) return false;
    return label == expected;
}

u16 Report(const QVCString& text, u32 flags, int line) {
    return ReportError(text, flags, kSource, line, __DATE__, __TIME__);
}

// "X:" or "X:\..." : the path names a drive.
bool HasDrivePart(const QVCString& path) { return path.GetLength() >= 2 && path.GetBuffer()[1] == ':'; }

// A code such as "10" shown as "1.0".
QVCString Dotted(const QVCString& code) {
    // A code of one character keeps the dot, so "7" gives "7.", because the second character is
    // then the terminator.
    char text[4] = {code.GetLength() > 0 ? code.GetBuffer()[0] : '\0', '.',
                    code.GetLength() > 1 ? code.GetBuffer()[1] : '\0', 0};
    if (text[0] == 0) return QVCString(".");
    return QVCString(text);
}

} // namespace

QVCDataOptions& DataOptions() {
    static QVCDataOptions options;
    return options;
}

QVCString GetDataPath() {
    const QVCDataOptions& o = DataOptions();
    return o.m_GetDataPath ? o.m_GetDataPath() : HeldDataPath();
}

void GetDataPathCopy(QVCString* out) {
    if (out) *out = GetDataPath();
}

// Final backslashes are dropped, so "C:\DATA\" is stored as "C:\DATA" and "D:\" as "D:", the
// two-character form that ValidateDataPath takes for a drive to search.
void SetDataPath(const QVCString& path) {
    QVCString stored(path);
    while (stored.GetLength() > 0 && stored.Right(1) == "\\") stored = stored.Left(stored.GetLength() - 1);
    const QVCDataOptions& o = DataOptions();
    if (o.m_SetDataPath) o.m_SetDataPath(stored);
    else HeldDataPath() = stored.GetBuffer();
}

QVCString GetExpectedVolumeLabel() {
    const QVCDataOptions& o = DataOptions();
    QVCString label = o.m_GetVolumeLabelSetting ? o.m_GetVolumeLabelSetting() : QVCString();
    // The setting comes first, then the string resource, and the literal only when neither gives a
    // label.
    if (label.IsEmpty() && !label.LoadString(1083)) label = "VEZO_RUMX";
    return label;
}

// Index 0 is drive A. An index outside the alphabet gives 0xFFFF and a letter without a root gives
// 0; IsCdOrRemote refuses both.
u32 GetDriveTypeOfIndex(i32 index) {
    if (index < 0 || index > 25) return 0xFFFF;
    const char root[4] = {static_cast<char>('A' + index), ':', '\\', 0};
    const u32 type = plat::GetDriveType(root);
    return type == plat::DRIVE_NO_ROOT_DIR ? 0 : type;
}

// With quiet set, a failure returns at once. Otherwise the user may retry as long as the error has
// a message of its own; label is written only on success.
bool GetVolumeLabel(char driveLetter, QVCString& label, u16 quiet) {
    const char root[4] = {driveLetter, ':', '\\', 0};
    for (;;) {
        char name[256] = {};
        if (plat::GetVolumeInformation(root, name, sizeof name)) {
            label = name;
            return true;
        }
        const u32 error = plat::GetLastError();
        if (quiet) return false;
        const u16 id = MscdexErrorToMessage(static_cast<int>(error));
        if (id == 0) return false;
        if (Report(LoadMessageText(id, QVCString(root)), 0x1F0, __LINE__) != 1) return false;
    }
}

bool IsDataCdInDrive() {
    const QVCString path = GetDataPath();
    if (path.IsEmpty()) return false;
    // The letter's case does not matter: "D:" and "d:" both give 3. A network path starts with a
    // backslash, which gives a negative index and so no drive type.
    const i32 index = CharToLower(static_cast<u8>(path.GetBuffer()[0])) - 'a';
    if (!IsCdOrRemote(GetDriveTypeOfIndex(index))) return false;
    QVCString label;
    if (!GetVolumeLabel(static_cast<char>('A' + index), label, 1)) return false;
    return LabelMatches(label, GetExpectedVolumeLabel());
}

bool FindDataCd() {
    // A disc that already matches leaves the path alone, including any folder in it; the scan
    // below replaces the path with a bare drive.
    if (IsDataCdInDrive()) return true;
    const QVCString expected = GetExpectedVolumeLabel();
    for (;;) {
        for (i32 i = 0; i < 26; ++i) {
            if (!IsCdOrRemote(GetDriveTypeOfIndex(i))) continue;
            QVCString label;
            // Labels are read quietly so that empty drives raise no message during the scan. The
            // first match from A to Z wins, and the user is asked only after a whole pass has
            // failed.
            if (GetVolumeLabel(static_cast<char>('A' + i), label, 1) && LabelMatches(label, expected)) {
                const char drive[3] = {static_cast<char>('A' + i), ':', 0};
                SetDataPath(QVCString(drive));
                return true;
            }
        }
        if (Report(LoadMessageText(1273, GetProductName()), 0xF0, __LINE__) != 1) return false;
    }
}

bool FindDataCdQuiet() { return FindDataCd(); }

bool CheckDataPath(const QVCString& path) {
    if (path.IsEmpty()) return false;
    QVCString search(path);
    const bool drivePart = HasDrivePart(path);
    // A folder is looked for by its name without a final backslash; the root "X:\" is the drive itself.
    if (drivePart)
        while (search.GetLength() > 2 && search.Right(1) == "\\") search = search.Left(search.GetLength() - 1);
    // A path with a drive is looked up by its own name and must be a directory, while a relative
    // or network path such as "data" becomes "data\*" and passes when the search finds an entry.
    if (!drivePart) search += "\\*";
    const bool network = path.Left(2) == "\\\\";
    // Only a path that names a drive is judged by that drive; a relative one lies under the program's folder.
    if (!network && drivePart) {
        const i32 index = CharToLower(static_cast<u8>(path.GetBuffer()[0])) - 'a';
        if (GetDriveTypeOfIndex(index) == 0) return false;
        // A bare drive has no folder name to search for, so an existing drive is enough.
        if (search.GetLength() == 2) return true;
    }
    for (;;) {
        QVCFileFinder finder(search, 0);
        if (finder.FindFirst() && (!drivePart || (finder.GetAttributes() & plat::FILE_ATTRIBUTE_DIRECTORY)))
            return true;
        if (!drivePart) return false;
        const i32 index = CharToLower(static_cast<u8>(path.GetBuffer()[0])) - 'a';
        if (GetDriveTypeOfIndex(index) != plat::DRIVE_CDROM) return false;
        QVCString label;
        // A readable label means a disc is in the drive and simply lacks the folder, so asking
        // again would not help. Only a drive that cannot be read leads to the prompt and a new
        // search.
        if (GetVolumeLabel(static_cast<char>('A' + index), label, 0)) return false;
        if (Report(LoadMessageText(1075), 0x1F0, __LINE__) != 1) return false;
    }
}

bool ValidateDataPath() {
    QVCString path = GetDataPath();
    if (path.GetLength() == 2 && path.GetBuffer()[1] == ':') return FindDataCdQuiet();
    for (;;) {
        if (CheckDataPath(path)) return true;
        const QVCString text = path.IsEmpty() ? LoadMessageText(1086) : LoadMessageText(1069, path);
        if (Report(text, 0x2C, __LINE__) != 1) return false;
        QVCString chosen;
        const QVCDataOptions& o = DataOptions();
        // A chosen folder is stored and ends the loop; when none is chosen, the old path is tested
        // again, which lets the user repair it in the meantime.
        if (o.m_ChooseFolder && o.m_ChooseFolder(&chosen)) {
            SetDataPath(chosen);
            return true;
        }
    }
}

bool CheckDataVersion(QVCVersionRecord& record, const QVCString& dataFilePath) {
    for (;;) {
        const QVCString ours = GetCountryCode() ? QVCString(GetCountryCode()) : QVCString();
        const QVCString version(GetVersionCode());
        const bool developer = IsDeveloperMode() != 0;
        QVCString text;
        // The country is compared before the version, so when both differ the country message
        // appears first. Developer mode changes the texts and the report flags, not the
        // comparison.
        if (record.GetCountryCode() != ours) {
            text = LoadMessageText(developer ? 1253 : 1251, ours, record.GetCountryCode());
        } else if (std::strcmp(record.GetVersionCode().GetBuffer(), version.GetBuffer()) != 0) {
            text = LoadMessageText(developer ? 1267 : 1266, Dotted(version), Dotted(record.GetVersionCode()));
        } else {
            return true;
        }
        if (Report(text, developer ? 0x1F0 : 0xF0, __LINE__) != 1) return true;
        // Retry: compare what the data file says now.
        QVCStream file(0, dataFilePath.GetBuffer());
        // If the file cannot be opened the record stays as it was, and the next pass reports the
        // same difference.
        if (file.IsOpen()) ReadVersionRecord(file, record);
    }
}

void InstallDataDiscovery() {
    QVCDataDiscoveryHooks& hooks = DataDiscoveryHooks();
    hooks.m_IsDataCdInDrive = IsDataCdInDrive;
    // The old folder is copied before the search because a successful search may replace the path;
    // the new folder is filled in only on success.
    hooks.m_FindDataCdQuiet = [](QVCString* oldFolder, QVCString* newFolder) {
        *oldFolder = GetDataPath();
        if (!FindDataCdQuiet()) return false;
        *newFolder = GetDataPath();
        return true;
    };
    hooks.m_GetVolumeLabel = [](const char* path) {
        QVCString label;
        // The label itself is dropped here; the call is made with quiet off, so an unreadable
        // drive can bring up the message and the retry.
        if (path && path[0] && path[1] == ':') GetVolumeLabel(path[0], label, 0);
    };
    hooks.m_FindDataCd = [] { FindDataCd(); };
}
