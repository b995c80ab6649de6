/*
 * Points the default printer at a fresh temporary folder for the object's lifetime. The
 * constructor saves the current settings before replacing them, and the destructor restores them
 * before deleting the folder.
 */
#include "print_folder.h"

#include <cstdlib>
#include <filesystem>
#include <iterator>

namespace testsupport {

namespace fs = std::filesystem;

PrintFolder::PrintFolder(int dpi, plat::i32 pageWidth, plat::i32 pageHeight)
    : m_Saved(plat::GetDefaultPrinterSettings()) {
    std::string pattern = (fs::temp_directory_path() / "quarn-print-XXXXXX").string();
    // mkdtemp replaces the X's in pattern itself. On failure the folder name stays empty, which
    // the destructor checks before removing anything.
    if (::mkdtemp(pattern.data()) != nullptr) m_Folder = pattern;
    plat::PrinterSettings s;
    s.m_DpiX = s.m_DpiY = dpi;
    s.m_PageWidth = pageWidth;
    s.m_PageHeight = pageHeight;
    s.m_Folder = m_Folder;
    plat::SetDefaultPrinterSettings(s);
}

PrintFolder::~PrintFolder() {
    plat::SetDefaultPrinterSettings(m_Saved);
    std::error_code ignored;
    if (!m_Folder.empty()) fs::remove_all(m_Folder, ignored);
}

std::size_t PrintFolder::Files() const {
    std::error_code ignored;
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(m_Folder, ignored), fs::directory_iterator()));
}

} // namespace testsupport
