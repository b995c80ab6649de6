#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/product.h"
#include "foundation/error_report.h"
#include "foundation/module.h"
#include "foundation/registry.h"
#include "foundation/scripted_presenter.h"
#include "foundation/stream.h"
#include "foundation/text.h"
#include "platform/files/drives.h"
#include "quiet_reports.h"
#include "title/object_catalog.h"
#include "title/title_product.h"

// Reads arbitrary bytes as the title's part of a data file, then loads records of every catalogue from
// the file on demand.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QVCScriptedPresenter* presenter = &QuietReports();
    // The data file lies in a host folder mapped as drive T, the pretended executable folder.
    static const std::string folder = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string f = std::string(dir) + "/quarn-fuzz-part-" + std::to_string(getpid());
        mkdir(f.c_str(), 0700);
        plat::DriveInfo drive;
        drive.m_Folder = f;
        plat::MapDrive('T', drive);
        SetModuleDirectory("T:\\");
        return f;
    }();
    static QVCProduct* app = [] {
        auto* a = new QVCProduct;
        SetApplication(a);
        return a;
    }();
    (void)app;
    presenter->Clear();

    // A header with an empty version record, class headers off and no string table: the section, and the
    // title's part with it, starts right behind it.
    static const std::uint8_t header[30] = {};
    std::FILE* f = std::fopen((folder + "/quarn.png").c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(header, 1, sizeof header, f);
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    TitleProduct title;
    // Each title object registers its transition names again; merged, they do not pile up run after run.
    TransitionNameRegistry().Sort();
    title.Init();
    QVCStream stream(data, static_cast<u32>(size));
    title.ReadData(stream);
    for (ObjectCatalog* catalog : {title.GetXref(), title.GetIndexCatalog(), title.GetTourCatalog()}) {
        for (u32 i = 0; catalog != nullptr && i < catalog->GetCount() && i < 16; ++i)
            delete CatalogLoad(catalog->GetEntry(i), catalog->GetPrototype(), catalog->GetBlockStart());
    }
    return 0;
}
