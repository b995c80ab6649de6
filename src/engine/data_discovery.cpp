#include "engine/data_discovery.h"

#include "foundation/developer.h"
#include "foundation/error_report.h"
#include "foundation/file_finder.h"
#include "foundation/text.h"
#include "foundation/version_info.h"
#include "platform/files/drives.h"
#include "platform/kernel/last_error.h"

#include <cstring>

namespace {

constexpr const char* kSource = "Core\\General\\Discovery";

bool HasDrivePart(const QVCString& path) {
    const char* p = path.GetBuffer();
    const u8 c = CharToLower(static_cast<u8>(p[0]));
    return path.GetLength() >= 2 && p[1] == ':' && c >= 'a' && c <= 'z';
}

i32 DriveIndexOf(const QVCString& path) { return CharToLower(static_cast<u8>(path.GetBuffer()[0])) - 'a'; }

// "10" is shown as "1.0"; a shorter code as far as it goes.
QVCString DottedVersion(const QVCString& code) {
    QVCString shown = code.Left(1);
    if (code.GetLength() > 1) shown = shown + "." + code.Mid(1, 1);
    return shown;
}

} // namespace

u32 GetDriveTypeOfIndex(i32 index) {
    if (index < 0 || index > 25) return 0xFFFF;
    const char root[4] = {static_cast<char>('A' + index), ':', '\\', 0};
    const u32 type = plat::GetDriveType(root);
    return type == plat::DRIVE_NO_ROOT_DIR ? 0 : type;
}

bool GetVolumeLabel(char driveLetter, QVCString* out, u16 quiet) {
    const char root[4] = {driveLetter, ':', '\\', 0};
    for (;;) {
        char label[256] = {};
        if (plat::GetVolumeInformation(root, label, sizeof label)) {
            if (out) *out = label;
            return true;
        }
        if (quiet) return false;
        const u16 message = MscdexErrorToMessage(static_cast<int>(plat::GetLastError()));
        if (message == 0) return false;
        if (ReportError(LoadMessageText(message, root), 0x1F0, kSource, __LINE__, __DATE__, __TIME__) != 1)
            return false;
    }
}

bool CheckDataPath(const QVCString& path) {
    if (path.IsEmpty()) return false;
    const bool drive = HasDrivePart(path);
    QVCString search = path;
    if (!drive) search += "\\*";
    // Only a drive part names a drive; the first letter of a relative path is not one.
    if (drive && GetDriveTypeOfIndex(DriveIndexOf(path)) == 0) return false;
    if (drive && path.GetLength() == 2) return true;
    for (;;) {
        QVCFileFinder finder(search, 0);
        for (bool found = finder.FindFirst(); found; found = finder.FindNext())
            if (!drive || (finder.GetAttributes() & plat::FILE_ATTRIBUTE_DIRECTORY)) return true;
        if (!drive || GetDriveTypeOfIndex(DriveIndexOf(path)) != plat::DRIVE_CDROM) return false;
        // The CD is readable, so the folder is not on it.
        if (GetVolumeLabel(path.GetBuffer()[0], nullptr, 0)) return false;
        if (ReportErrorId(1075, 0x1F0, kSource, __LINE__, __DATE__, __TIME__) != 1) return false;
    }
}

QVCVersionVerdict CheckDataVersion(const QVCVersionRecord& record) {
    const char* country = GetCountryCode();
    const QVCString programCountry(country ? country : "");
    const QVCString programVersion(GetVersionCode());
    const u16 developer = IsDeveloperMode();
    QVCString text;
    if (!(programCountry == record.GetCountryCode())) {
        text = LoadMessageText(developer ? 1253 : 1251, programCountry, record.GetCountryCode());
    } else if (std::strcmp(programVersion.GetBuffer(), record.GetVersionCode().GetBuffer()) != 0) {
        text = LoadMessageText(developer ? 1267 : 1266, DottedVersion(programVersion),
                               DottedVersion(record.GetVersionCode()));
    } else {
        return QVCVersionVerdict::kAccept;
    }
    const u16 answer = ReportError(text, developer ? 0x1F0 : 0xF0, kSource, __LINE__, __DATE__, __TIME__);
    return answer == 1 ? QVCVersionVerdict::kReadAgain : QVCVersionVerdict::kAccept;
}
