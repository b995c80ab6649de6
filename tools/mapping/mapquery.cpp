// Prints the hits of a query over the search's mapping files:
//   mapquery [--and | --or | --except | --xor] <program folder> <term> [<term>]
// The program folder holds "MAPBIN" with the files and their mapping data record, as the title has them.
// A term ending in "*" is a prefix. Each hit is a line: first number TAB second number TAB heading.
#include "components/mapping_data.h"
#include "foundation/module.h"
#include "foundation/stream.h"
#include "platform/files/drives.h"
#include "title/index_table.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: mapquery [--and | --or | --except | --xor] <program folder> <term> [<term>]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int mode = 0, arg = 1;
    const char* modes[] = {"--and", "--or", "--except", "--xor"};
    for (; arg < argc && argv[arg][0] == '-' && argv[arg][1] == '-'; ++arg) {
        int found = 0;
        for (int m = 0; m < 4; ++m)
            if (std::strcmp(argv[arg], modes[m]) == 0) found = m + 1;
        if (found == 0) return Usage();
        mode = found;
    }
    if (argc - arg < 2 || argc - arg > 3) return Usage();
    const std::string folder = argv[arg];
    std::ifstream in(folder + "/MAPBIN/MAPDATA.REC", std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mapquery: no mapping data in %s/MAPBIN\n", folder.c_str());
        return 1;
    }
    const std::vector<char> record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program folder is the executable's folder of the title, on a drive of its own.
    plat::DriveInfo drive;
    drive.m_Folder = folder;
    if (!plat::MapDrive('Q', drive)) return 1;
    SetModuleDirectory("Q:\\");

    QVCMappingData data(GetModuleDirectory());
    IndexTable set;
    data.AddColumnSet(&set);
    QVCStream stream(record.data(), static_cast<u32>(record.size()));
    if (!data.Read(stream)) {
        std::fprintf(stderr, "mapquery: the mapping data cannot be read\n");
        return 1;
    }
    QVCMapSearch search(&data, 0);
    // As the title starts its search data: every section on, every story the last search's.
    search.Start(nullptr);
    for (i32 column : {9, 10, 11, 8}) search.SelectColumn(column);
    search.Run();
    if (mode != 0) search.SetSourceMode(mode);
    const QVCString term1(argv[arg + 1]);
    const QVCString term2(arg + 2 < argc ? argv[arg + 2] : "");
    if (!search.Search(term1, term2)) {
        std::fprintf(stderr, "mapquery: nothing to search for\n");
        return 1;
    }
    std::printf("%zu hits\n", search.GetHits().size());
    for (const QVCQueryHit& hit : search.GetHits())
        std::printf("%d\t%d\t%s\n", hit.GetFirstNumber(), hit.GetSecondNumber(), hit.GetText().GetBuffer());
    return 0;
}
