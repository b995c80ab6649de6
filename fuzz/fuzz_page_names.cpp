#include "engine/page_definition.h"
#include "foundation/module.h"
#include "quiet_reports.h"
#include "temp_drive.h"

#include <climits>
#include <cstdint>
#include <string>

// The page-names file of developer mode, "Pagename.str" beside the executable: the bytes are the file, a
// run of strings (a signed 16-bit length and its bytes each), read at the first name asked for; then names
// are looked up by index, inside the table and past it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const testsupport::TempDrive* folder = [] {
        QuietReports();
        auto* drive = new testsupport::TempDrive('P');
        SetModuleDirectory(QVCString("P:\\"));
        return drive;
    }();
    QuietReports().Clear();
    folder->Write("Pagename.str", std::string(reinterpret_cast<const char*>(data), size));
    ResetPageNames();
    QVCString name;
    for (i32 index = -1; index < 16; ++index) GetPageName(&name, index);
    for (i32 index : {INT32_MIN, 1000, INT32_MAX}) GetPageName(&name, index);
    return 0;
}
