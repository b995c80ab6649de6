#pragma once

// The data's drive and version: the data path checked against the drives, volume labels read with the
// CD's messages, and the title data's version record compared with the program's own.

#include "engine/title_data.h"
#include "foundation/string.h"
#include "foundation/types.h"

// The drive type of a drive index (0 is A ... 25 is Z): 0xFFFF outside 0..25, 0 for a drive that does not
// exist, otherwise the type (5 CD-ROM, 4 remote, ...).
u32 GetDriveTypeOfIndex(i32 index);

// The volume label of the drive. Unless quiet, an unreadable drive is reported and the user may retry.
bool GetVolumeLabel(char driveLetter, QVCString* out, u16 quiet);

// Whether the path names the data folder. Only a path with a drive part ("X:") is judged by its drive; a
// relative path is searched for as it stands.
bool CheckDataPath(const QVCString& path);

// Compares the record's country code and version code with the program's; a difference is reported in
// the words that fit the user (the CD for users, the data path for developers). Retry reads the data
// again; any other answer goes on with it.
QVCVersionVerdict CheckDataVersion(const QVCVersionRecord& record);
