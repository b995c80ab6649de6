/*
 * Tests the mappings in one of two ways, chosen by the first byte. The low half writes the input
 * as a mapping file and builds a fixed table of mappings over it, then puts awkward rows and keys
 * to each of them. The high half keeps the files good and reads the input as the mapping data
 * itself, then searches it. Both halves share a scratch folder mapped as drive T, which serves as
 * the module directory.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "components/agg_map.h"
#include "components/map_settings.h"
#include "components/mapping.h"
#include "components/mapping_data.h"
#include "foundation/error_report.h"
#include "foundation/module.h"
#include "foundation/scripted_presenter.h"
#include "foundation/stream.h"
#include "mapping_writer.h"
#include "platform/files/drives.h"

// The first byte chooses what the rest is. Below 0x80: a mapping file ("F.BIN") read through the data-object
// kind byte % 3 + 1 (CD-ROM, HARD_DISK, MEMORY) by every kind of mapping, each asked for rows and keys. From
// 0x80: the mapping data of a title, over a small good file, searched like the title's search.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QVCScriptedPresenter* presenter = [] {
        auto* p = new QVCScriptedPresenter;
        p->SetQuiet(true);
        SetErrorPresenter(p);
        return p;
    }();
    // Made once per process. The process id in the name keeps parallel runs from overwriting each
    // other's files, and shared memory is preferred when it is writable.
    static const std::string folder = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string f = std::string(dir) + "/quarn-fuzz-map-" + std::to_string(getpid());
        mkdir(f.c_str(), 0700);
        mkdir((f + "/MAPBIN").c_str(), 0700);
        mkdir((f + "/maptmp").c_str(), 0700);
        plat::DriveInfo drive;
        drive.m_Folder = f;
        plat::MapDrive('T', drive);
        SetModuleDirectory("T:\\");
        return f;
    }();
    presenter->Clear();
    if (size < 1) return 0;
    auto write = [](const std::string& path, const std::uint8_t* bytes, std::size_t n) {
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes, 1, n, f);
            std::fclose(f);
        }
    };

    if (data[0] < 0x80) {
        // Both folders get the same bytes, so a kind that looks in either one finds this input.
        write(folder + "/MAPBIN/F.BIN", data + 1, size - 1);
        write(folder + "/maptmp/F.BIN", data + 1, size - 1);
        // Gives 1, 2 or 3: a first byte of 5 makes 5 % 3 + 1 = 3.
        const std::int16_t kind = static_cast<std::int16_t>(data[0] % 3 + 1);
        const testsupport::DataRef file{kind, "F.BIN"};
        // The first argument is the mapping's id, and some later entries are built on earlier
        // ones: 7 on 6, 8 on 4, and 11 on 4 and 9. Renumbering an entry means changing those
        // references too.
        testsupport::MappingTableWriter table;
        table.Base(1, kMapR2R, file)
            .Base(2, kMapR2RR, file)
            .Base(3, kMapRR2V, file)
            .Base(4, kMapRR2BIN, file)
            .Base(5, kMapR2V, file)
            .Strings(6, file, file)
            .V2RR(7, 6)
            .R2BC(8, 4, file, file)
            .Base(9, kMapBIN2RN)
            .Base(10, kMapAND)
            .Agg(11, {4, 9}, {{2, 4, 0, 0}, {3, 4, 9, 0}, {1, 9, 0, 0}});
        const std::vector<std::uint8_t> bytes = table.Bytes();
        QVCMapSettings settings;
        // The global now points at a local object, so it has to be reset before this branch
        // returns.
        SetTitleMapSettings(&settings);
        QVCStream stream(bytes.data(), static_cast<u32>(bytes.size()));
        settings.Read(stream);
        // Covers the first rows, both sides of 3072, a negative row and the largest 32-bit value.
        const std::int32_t rows[] = {0, 1, 2, 1499, 3071, 3072, -1, 0x7FFFFFFF};
        for (const QVCMapSettings::Entry& e : settings.GetEntries()) {
            e.m_Mapping->GetCount();
            for (std::int32_t r : rows) {
                QVCMapValueList in, out, more;
                in.AddInt(r);
                // Rows past the top wrap round, as the mappings' own arithmetic does.
                auto plus = [r](std::uint32_t d) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(r) + d); };
                // The sum is made unsigned because signed overflow is undefined: 0x7FFFFFFF plus 3
                // becomes -2147483646.
                in.AddInt(plus(3));
                e.m_Mapping->Map(in, out);
                const std::int32_t range[] = {r, plus(2000)};
                more.AddIntArray(range, 2);
                e.m_Mapping->Map(more, out);
                // Feeds the results back in as input, so a mapping also meets values of the kind
                // it produces itself.
                e.m_Mapping->Map(out, more);
                for (std::int32_t i = 0; i < out.GetCount(); ++i) out.GetString(i);
            }
            // Keys with a trailing star, a star alone, plain text and the empty string.
            for (const char* key : {"a*", "*", "b", "zzzzzz", ""}) {
                QVCMapValueList in, out;
                in.AddString(key, static_cast<u32>(std::string(key).size()));
                e.m_Mapping->Map(in, out);
            }
        }
        // Must happen before settings goes out of scope, or the global would be left dangling for
        // the next input.
        SetTitleMapSettings(nullptr);
        return 0;
    }

    // Written once and reused by every later input of this half; the other half writes only F.BIN
    // in this folder.
    static const bool files = [] {
        const testsupport::SearchIndex index =
            testsupport::BuildSearchIndex({{1, 2, "alpha beta", "gamma"}, {3, 4, "beta delta", "alpha"}});
        std::string error;
        testsupport::WriteSearchIndex(index, folder + "/MAPBIN", &error);
        return true;
    }();
    (void)files;
    QVCMappingData mappings(GetModuleDirectory());
    QVCMapColumnSet set(0, 34, 8);
    // The set is passed by address, so it is declared ahead of the search that uses it and
    // outlives it.
    mappings.AddColumnSet(&set);
    QVCStream stream(data + 1, static_cast<u32>(size - 1));
    mappings.Read(stream);
    QVCMapSearch search(&mappings, 0);
    search.Start(nullptr);
    // One search object goes through all the modes, so state left by one mode is carried into the
    // next. Mode 3, for instance, selects column 21 and searches for alpha with b*, while even
    // modes leave the second text empty.
    for (std::int32_t mode = 0; mode <= 5; ++mode) {
        search.SetSourceMode(mode);
        search.SetMode(mode);
        search.SelectColumn(mode * 7);
        search.Search(QVCString("alpha"), QVCString(mode % 2 ? "b*" : ""));
        search.GetTotalCount();
        search.GetString(mode);
        search.LookUpValue(QVCString("beta"));
    }
    return 0;
}
