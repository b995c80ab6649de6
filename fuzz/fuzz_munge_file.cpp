#include "engine/munge_file.h"
#include "foundation/report_hook.h"
#include "foundation/text.h"
#include "platform/files/drives.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>

// Arbitrary bytes as a packed resource file: every member of its directory is opened, read to its end
// and sought about; a read never gives more than was asked or than the member holds.
namespace {

std::string g_Path;

void SetUp() {
    SetLanguageFromCountry(1033, "");
    SetReportHook([](u16, u32, const char*, int, const QVCString*, int) -> u16 { return 0; });
    std::string folder = (std::filesystem::temp_directory_path() / "quarn-fuzz-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) ::abort();
    plat::DriveInfo drive;
    drive.m_Folder = folder;
    plat::MapDrive('Y', drive);
    g_Path = folder + "/QUARN.MNG";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (SetUp(), true);
    (void)once;
    std::ofstream(g_Path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    QVCMungeFile file("Y:\\QUARN.MNG");
    const QVCMungeDirectory& directory = file.GetDirectory();
    static std::uint8_t buffer[1024];
    for (u32 i = 0; i < directory.Count() && i < 64; ++i) {
        const QVCMungeEntry* entry = directory.At(i);
        const u32 serial = file.CreateResource(entry->m_Name);
        if (serial == 0) continue;
        u32 total = 0;
        for (u32 got; total < (1u << 16) && (got = file.ReadResource(serial, buffer, sizeof buffer)) > 0;) {
            if (got > sizeof buffer) ::abort();
            total += got;
        }
        if (total > file.FindResource(serial)->GetSize()) ::abort();
        const i32 position = static_cast<i32>(size > i ? data[i] * 0x01010101u : 0u);
        file.SeekResource(serial, position, i % 3);
        if (file.ReadResource(serial, buffer, sizeof buffer) > sizeof buffer) ::abort();
        if (QVCMungeByteStream* s = QVCMungeByteStream::Create(entry->m_Name, &file)) {
            u32 done = 0;
            s->Seek(position, i % 4, nullptr);
            s->Read(buffer, 1, sizeof buffer, &done);
            if (done > sizeof buffer) ::abort();
            delete s;
        }
        file.CloseResource(serial);
    }
    return 0;
}
