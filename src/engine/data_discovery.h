#pragma once

#include "engine/title_data.h"
#include "foundation/string.h"
#include "foundation/types.h"

// Finding the title's data: the CD by its volume label on any drive, or a developer's data path; and the
// check of the data's country and version codes against the program's.

// The settings this works with. The developer options keep them; until they are installed a data path
// held here stands in, with no volume label set and no folder chooser.
struct QVCDataOptions {
    QVCString (*m_GetDataPath)() = nullptr;
    // Stores the path without a trailing backslash and writes it to the settings.
    void (*m_SetDataPath)(const QVCString& path) = nullptr;
    QVCString (*m_GetVolumeLabelSetting)() = nullptr;
    // The developer's folder chooser: true with the chosen folder, false when cancelled.
    bool (*m_ChooseFolder)(QVCString* chosen) = nullptr;
};
QVCDataOptions& DataOptions();

QVCString GetDataPath();
void SetDataPath(const QVCString& path);
// A copy of the data path setting into out.
void GetDataPathCopy(QVCString* out);
// The VolumeLabel setting, or string 1083 when it is empty.
QVCString GetExpectedVolumeLabel();

// 0xFFFF for an index outside A-Z (0 to 25), 0 for a drive without a root, else the drive's type.
u32 GetDriveTypeOfIndex(i32 index);
bool GetVolumeLabel(char driveLetter, QVCString& label, u16 quiet);
bool IsDataCdInDrive();
// Moves the data path to the drive that holds the CD, asking the user to put it in when none does.
bool FindDataCd();
bool FindDataCdQuiet();
bool CheckDataPath(const QVCString& path);
// The developer's check of the data path at start-up.
bool ValidateDataPath();

// True when start-up may go on with the data of this record. On Retry the record is read again from the
// data file, so a file or CD changed meanwhile is what is compared.
bool CheckDataVersion(QVCVersionRecord& record, const QVCString& dataFilePath);

// Lets data-file opening ask for the CD (foundation/data_file.h).
void InstallDataDiscovery();
