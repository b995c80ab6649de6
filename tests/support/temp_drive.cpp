/*
 * Ties a temporary host folder to a drive letter: the constructor makes and maps it, the
 * destructor unmaps and deletes it, and the file methods work on host paths inside it.
 */
#include "temp_drive.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>

namespace testsupport {

TempDrive::TempDrive(char letter, plat::u32 type, const std::string& label) : m_Letter(letter) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarn-drive-XXXXXX").string();
    // mkdtemp replaces the six X's in place, hence the writable buffer. If it fails, m_Folder
    // stays empty.
    if (::mkdtemp(pattern.data()) != nullptr) m_Folder = pattern;
    plat::DriveInfo drive;
    drive.m_Folder = m_Folder;
    drive.m_Type = type;
    drive.m_Label = label;
    plat::MapDrive(letter, drive);
}

TempDrive::~TempDrive() {
    plat::UnmapDrive(m_Letter);
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    if (!m_Folder.empty()) std::filesystem::remove_all(m_Folder, ignored);
}

void TempDrive::Write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path path = HostPath(relative);
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line ends as given, and an existing file is replaced.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void TempDrive::MakeFolder(const std::string& relative) const {
    std::filesystem::create_directories(HostPath(relative));
}

// A file that can't be opened reads as an empty string, just like an empty file.
std::string TempDrive::Read(const std::string& relative) const {
    std::ifstream in(HostPath(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testsupport
