#pragma once

#include "platform/kernel/types.h"

#include <string>

// The drive table: which host folder each drive letter stands for, with its type, volume label and
// ready state. It is read on first use from the file that the environment variable QUARN_DRIVES names,
// one drive a line of five TAB-separated fields (blank lines and lines starting with '#' are skipped):
//
//   letter  type  label  state  folder
//   D       cdrom QUARN  ready  /srv/quarn/cd
//
// type is fixed, cdrom, remote, removable or ramdisk; label is the volume label ("-" for none); state is
// ready or notready; folder is the host folder ("-" for none, which leaves the drive not ready; relative
// folders count from the table file's folder). The executable's folder is a drive as well: the first
// free letter from C, unless a drive of the table holds it already.
namespace plat {

constexpr const char* kDriveTableVariable = "QUARN_DRIVES";

constexpr u32 DRIVE_UNKNOWN = 0;
constexpr u32 DRIVE_NO_ROOT_DIR = 1;
constexpr u32 DRIVE_REMOVABLE = 2;
constexpr u32 DRIVE_FIXED = 3;
constexpr u32 DRIVE_REMOTE = 4;
constexpr u32 DRIVE_CDROM = 5;
constexpr u32 DRIVE_RAMDISK = 6;

struct DriveInfo {
    std::string m_Folder; // host folder (UTF-8); empty for none
    u32 m_Type = DRIVE_FIXED;
    std::string m_Label; // CP1252
    bool m_Ready = true;
};

// Maps a letter (A-Z, either case), replacing what it stood for; false for any other letter.
bool MapDrive(char letter, const DriveInfo& drive);
bool UnmapDrive(char letter);
bool GetDrive(char letter, DriveInfo* drive);
bool SetDriveReady(char letter, bool ready);
// Reads the table again from the setting.
void ReloadDriveTable();

// Bit n set for every mapped drive (bit 0 is A).
u32 GetLogicalDrives();
// The type of the drive of a root such as "D:\"; DRIVE_NO_ROOT_DIR when there is none.
u32 GetDriveType(const char* rootPath);
// The volume label of the drive of a root such as "D:\", cut to labelSize - 1 characters; false with
// kErrorNotReady, kErrorPathNotFound or kErrorInvalidName when it cannot be read.
bool GetVolumeInformation(const char* rootPath, char* label, u32 labelSize);

} // namespace plat
