/*
 * Writes each input to a temporary drive as the packed file, then takes up to 64 directory entries
 * by name through two readers: the file's own serial-based calls and a byte stream over the same
 * file. A broken size bound calls abort, which the fuzzer records as a crash.
 */
#include "engine/munge_file.h"
#include "foundation/report_hook.h"
#include "foundation/text.h"
#include "temp_drive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Arbitrary bytes as a packed resource file: every member of its directory is opened, read to its end
// and sought about; a read never gives more than was asked or than the member holds.
namespace {

testsupport::TempDrive* g_Drive = nullptr;

void SetUp() {
    SetLanguageFromCountry(1033, "");
    SetReportHook([](u16, u32, const char*, int, const QVCString*, int) -> u16 { return 0; });
    static testsupport::TempDrive drive('Y');
    g_Drive = &drive;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (SetUp(), true);
    (void)once;
    g_Drive->Write("QUARN.MNG", std::string(reinterpret_cast<const char*>(data), size));
    QVCMungeFile file("Y:\\QUARN.MNG");
    const QVCMungeDirectory& directory = file.GetDirectory();
    static std::uint8_t buffer[1024];
    for (u32 i = 0; i < directory.Count() && i < 64; ++i) {
        const QVCMungeEntry* entry = directory.At(i);
        const u32 serial = file.CreateResource(entry->m_Name);
        if (serial == 0) continue;
        u32 total = 0;
        // The total is tested before the read, so a member is read no further than the first block
        // that reaches 65536 bytes.
        for (u32 got; total < (1u << 16) && (got = file.ReadResource(serial, buffer, sizeof buffer)) > 0;) {
            if (got > sizeof buffer) ::abort();
            total += got;
        }
        if (total > file.FindResource(serial)->GetSize()) ::abort();
        // Repeats one input byte four times to cover the 32-bit range: 0x01 gives 0x01010101,
        // while 0x80 gives 0x80808080, negative as i32. Entries beyond the input's length use 0.
        const i32 position = static_cast<i32>(size > i ? data[i] * 0x01010101u : 0u);
        file.SeekResource(serial, position, i % 3);
        if (file.ReadResource(serial, buffer, sizeof buffer) > sizeof buffer) ::abort();
        if (QVCMungeByteStream* s = QVCMungeByteStream::Create(entry->m_Name, &file)) {
            u32 done = 0;
            // The origin runs from 0 to 3 here, one value more than SeekResource gets above.
            s->Seek(position, i % 4, nullptr);
            s->Read(buffer, 1, sizeof buffer, &done);
            if (done > sizeof buffer) ::abort();
            delete s;
        }
        file.CloseResource(serial);
    }
    return 0;
}
