#pragma once

#include "platform/files/drives.h"

#include <string>

namespace testsupport {

// A fresh host folder mapped as a drive while the object lives; the folder goes with it.
class TempDrive {
public:
    explicit TempDrive(char letter = 'T', plat::u32 type = plat::DRIVE_FIXED, const std::string& label = "");
    TempDrive(const TempDrive&) = delete;
    TempDrive& operator=(const TempDrive&) = delete;
    ~TempDrive();

    char Letter() const { return m_Letter; }
    const std::string& Folder() const { return m_Folder; }
    // The host path of a '/'-separated path inside the folder.
    std::string HostPath(const std::string& relative) const { return m_Folder + "/" + relative; }
    // The Windows path of a '\'-separated path on the drive.
    std::string Path(const std::string& relative) const {
        return std::string(1, m_Letter) + ":\\" + relative;
    }

    // Host files and folders, made with the folders they need.
    void Write(const std::string& relative, const std::string& bytes) const;
    void MakeFolder(const std::string& relative) const;
    std::string Read(const std::string& relative) const;

private:
    char m_Letter;
    std::string m_Folder;
};

} // namespace testsupport
