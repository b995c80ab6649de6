#pragma once

#include "platform/kernel/types.h"
#include "platform/print/print.h"

#include <cstddef>
#include <string>

namespace testsupport {

// A temporary folder that the default printer writes its documents to, with a page of the given size and
// resolution; the earlier settings come back, and the folder goes, at the end.
class PrintFolder {
public:
    PrintFolder(int dpi, plat::i32 pageWidth, plat::i32 pageHeight);
    PrintFolder(const PrintFolder&) = delete;
    PrintFolder& operator=(const PrintFolder&) = delete;
    ~PrintFolder();

    const std::string& Path() const { return m_Folder; }
    // The files in the folder.
    std::size_t Files() const;

private:
    plat::PrinterSettings m_Saved;
    std::string m_Folder;
};

} // namespace testsupport
