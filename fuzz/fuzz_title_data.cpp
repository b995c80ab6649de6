#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/title_data.h"
#include "foundation/error_report.h"
#include "foundation/scripted_presenter.h"
#include "foundation/stream.h"
#include "foundation/text.h"
#include "platform/files/drives.h"

// Opens arbitrary bytes as a title data file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QVCScriptedPresenter* presenter = [] {
        SetLanguageFromCountry(1033, "");
        auto* p = new QVCScriptedPresenter;
        p->SetQuiet(true);
        SetErrorPresenter(p);
        return p;
    }();
    // The file lies in a host folder mapped as drive T.
    static const std::string folder = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string f = std::string(dir) + "/quarn-fuzz-title-" + std::to_string(getpid());
        mkdir(f.c_str(), 0700);
        plat::DriveInfo drive;
        drive.m_Folder = f;
        plat::MapDrive('T', drive);
        return f;
    }();
    const char* path = "T:\\QUARN.PNG";
    presenter->Clear();
    std::FILE* f = std::fopen((folder + "/QUARN.PNG").c_str(), "wb");
    if (f == nullptr) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    QVCTitleData title;
    QVCTitleData::Loaders loaders;
    if (title.Load(path, loaders)) {
        for (u32 i = 0; i < title.GetObjectCount() && i < 64; ++i)
            if (QVCStream* s = title.SeekObject(static_cast<i32>(i))) {
                u8 b;
                s->ReadByte(b);
            }
        QVCString out;
        for (i32 i = -1; i <= title.GetStringCount(); ++i) title.GetTableString(out, i);
    }
    DisableClassHeaders();
    return 0;
}
