/*
 * Writes an index and data file pair to a temporary drive, then reads it back in two ways. First
 * each fixed path is opened as a stream and driven by a small sequence of operations taken from
 * the input; then the reader walks the index entry by entry. An abort marks a broken rule: a view
 * outside its block, a head longer than its buffer, or a storage object still open at the end.
 */
#include "compound_fuzz.h"
#include "foundation/doc_file.h"
#include "foundation/doc_file_path_stream.h"
#include "foundation/report_hook.h"
#include "platform/memory/global_memory.h"
#include "temp_drive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Damaged index files (arbitrary bytes, or a good index with bytes changed) and damaged data files,
// read through '!' paths and through the reader itself. A memory view must lie inside its block, and
// every open object must be gone once its streams are.
namespace {

// Null until SetUp has run; it points at a static drive there, so it stays valid for the rest of
// the process.
testsupport::TempDrive* g_Drive = nullptr;
testsupport::MungePair g_Good;

void Write(const std::string& name, const std::string& bytes) {
    g_Drive->Write(name, bytes);
}

void SetUp() {
    SetReportHook([](u16, u32, const char*, int, const QVCString*, int) -> u16 { return 0; });
    static testsupport::TempDrive drive('Z');
    g_Drive = &drive;
    // The outside file that the good index's REF member names.
    Write("OUT.BIN", std::string(700, 'o'));
    const compoundfuzz::GoodPair good = compoundfuzz::MakeGoodPair();
    g_Good.m_Data = good.m_Data;
    g_Good.m_Index = good.m_Index.Build();
}

// All but PICS!SUB!X exist in the good pair; that one asks for a storage that is not there.
const char* const kPaths[] = {
    "Z:\\F.MNT!PICS!ONE.PNG", "Z:\\F.MNT!PICS!TWO.PNG", "Z:\\F.MNT!SND!A.WAV",
    "Z:\\F.MNT!TOP",          "Z:\\F.MNT!PICS!SUB!X",   "Z:\\F.MNT!REF",
};

// Takes the input position by reference, so each stream goes on with the operations the previous
// one left.
void Exercise(QVCDocFilePathStream& s, const std::uint8_t*& in, const std::uint8_t* end) {
    static std::uint8_t buffer[4096];
    u32 total = 0;
    for (int step = 0; step < 24 && total < (1u << 16); ++step) {
        // Once the input is used up the step number serves as the operation, so steps 0 to 4 still
        // read twice, seek, take a view and query.
        const std::uint8_t op = in < end ? *in++ : static_cast<std::uint8_t>(step);
        u32 done = 0;
        switch (op % 5) {
        case 0:
        case 1:
            // The largest request is 1 + 255 * 16 = 4081 bytes, which fits the 4096-byte buffer.
            s.Read(buffer, 1, 1u + op * 16u, &done);
            total += done;
            break;
        case 2:
            // Operations from 128 up set the sign bit and give negative offsets. Operation 22
            // shifts down by 22 and seeks to 88 with origin 22 % 4 = 2.
            s.Seek(static_cast<i32>((op << 24) | (op << 6)) >> (op % 24), op % 4, nullptr);
            break;
        case 3:
            if (s.HasMemoryView()) {
                u32 offset = 0;
                if (plat::MemoryHandle block = s.GetMemoryView(&offset)) {
                    u32 position = 0, size = 0;
                    s.Tell(&position);
                    // What is left of the stream from the current position must fit in the block
                    // behind the view's offset. The sum is made in 64 bits so that a huge offset
                    // cannot wrap and pass.
                    s.GetSize(&size);
                    if (u64{offset} + (size - position) > plat::GlobalSize(block)) ::abort();
                }
            }
            break;
        default:
            for (u16 id = 0; id < 16; ++id)
                s.GetInfo(id, nullptr);
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (SetUp(), true);
    (void)once;
    if (size == 0) return 0;
    const std::uint8_t* in = data + 1;
    const std::uint8_t* end = data + size;
    std::string index;
    std::string mng = g_Good.m_Data;
    if (data[0] % 2 == 0) {
        index.assign(reinterpret_cast<const char*>(in), static_cast<size_t>(end - in));
        in = end;
    } else {
        // Changes to a good pair: three bytes each, a position and a value; a zero position cuts the data.
        index = g_Good.m_Index;
        // The position is scaled by 3 to reach beyond 64 KB, and the modulus allows one value past
        // the last byte, which shortens the data file instead. With the full 9423 data bytes, a
        // value of 200 cuts to 10000 % 9424 = 576.
        while (end - in >= 3) {
            const size_t at = (size_t{in[0]} << 8 | in[1]) * 3 % (index.size() + 1);
            if (at == index.size())
                mng.resize(in[2] * 50u % (mng.size() + 1));
            else
                index[at] = static_cast<char>(in[2]);
            in += 3;
            // When the first byte is 1 modulo 4, some bytes are kept back as stream operations: of
            // 20, two changes use 6 and 14 remain.
            if (data[0] % 4 == 1 && end - in < 16) break;
        }
    }
    Write("F.MNT", index);
    Write("F.MNG", mng);
    for (const char* path : kPaths) {
        QVCDocFilePathStream s;
        QVCWideName name;
        name.SetFromNarrow(path);
        if (s.OpenPath(name, 0, 0) == kStreamOk) Exercise(s, in, end);
    }
    // The reader on its own, entry by entry.
    QVCDocFile* root = nullptr;
    QVCWideName name;
    name.SetFromNarrow("Z:\\F.MNT");
    if (OpenDocFile(name, &root) == kStreamOk) {
        for (u32 e = 0; e < 64; ++e) {
            QVCStorageEntry entry;
            if (root->Reader()->ReadEntry(e, entry) != 0) break;
            std::uint8_t head[512];
            u32 done = 0;
            root->Reader()->ReadHead(entry, head, sizeof head, &done);
            if (done > sizeof head) ::abort();
            u32 found = 0;
            root->Reader()->FindChild(e, entry.m_Name, entry.m_Type, &found);
        }
        // Has to precede the count below, which would otherwise still see the root.
        ReleaseDocObject(root);
    }
    if (StorageManager().Count() != 0) ::abort();
    return 0;
}
