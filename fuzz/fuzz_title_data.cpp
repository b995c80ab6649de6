/*
 * Puts each input on a scratch drive as a file and lets the title loader read it. If the load
 * succeeds, one byte is read from each of up to 64 objects.
 */
#include "engine/title_data.h"
#include "foundation/error_report.h"
#include "foundation/scripted_presenter.h"
#include "foundation/stream.h"
#include "foundation/text.h"
#include "temp_drive.h"

#include <cstdint>
#include <string>

// Opens arbitrary bytes as a title data file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QVCScriptedPresenter* presenter = [] {
        SetLanguageFromCountry(1033, "");
        auto* p = new QVCScriptedPresenter;
        p->SetQuiet(true);
        SetErrorPresenter(p);
        return p;
    }();
    static testsupport::TempDrive drive('T');
    const char* path = "T:\\QUARN.PNG";
    presenter->Clear();
    drive.Write("QUARN.PNG", std::string(reinterpret_cast<const char*>(data), size));

    QVCTitleData title;
    QVCTitleData::Loaders loaders;
    if (title.Load(path, loaders)) {
        for (u32 i = 0; i < title.GetObjectCount() && i < 64; ++i)
            if (QVCStream* s = title.SeekObject(static_cast<i32>(i))) {
                u8 b;
                s->ReadByte(b);
            }
        QVCString out;
        // Both indexes just outside the table are asked for too: with 3 strings, i runs from -1 to
        // 3.
        for (i32 i = -1; i <= title.GetStringCount(); ++i) title.GetTableString(out, i);
    }
    // A loaded file may have switched class headers on, and that setting outlives the title.
    DisableClassHeaders();
    return 0;
}
