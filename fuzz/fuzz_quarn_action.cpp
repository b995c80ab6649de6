#include <cstdint>

#include "foundation/stream.h"
#include "quiet_reports.h"
#include "title/link_action.h"
#include "title/quarn_action.h"

// Reads arbitrary bytes as the records of the title action, one after another, and runs those whose work
// needs neither a dialog nor the settings: with no title open they find nothing to print or copy, and any
// other sub-command is reported.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietReports().Clear();
    QVCStream stream(data, static_cast<u32>(size));
    for (int i = 0; i < 16 && !stream.HadShortRead(); ++i) {
        QuarnAction action(ActionNamed("QuarnAction"));
        if (action.Load(&stream, nullptr) != 1) break;
        const u16 command = action.GetCommand();
        if (command <= QuarnAction::kCopyPicture || command == QuarnAction::kRememberPage ||
            command > QuarnAction::kKeepSearchesOpen)
            action.Execute();
    }
    return 0;
}
