/*
 * Exercises the stream factory with three kinds of input: a path, a resource pack with a resource
 * name, and a memory block. One-time setup fills the scratch drive and registers a module of
 * sample resources, which all later inputs share. The first byte picks the kind, and an Input
 * cursor hands the rest out as operands. Streams opened from a path get read-only operations, so
 * the sample files stay the same from one input to the next, while memory streams may also be
 * written and resized.
 */
#include "foundation/file_stream.h"
#include "foundation/module.h"
#include "foundation/report_hook.h"
#include "foundation/stream_path.h"
#include "foundation/text.h"
#include "platform/files/drives.h"
#include "platform/files/files.h"
#include "platform/resources/pack_writer.h"
#include "temp_drive.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Feeds arbitrary paths, operations and resource packs to the stream factory and the streams it makes:
// files of a scratch drive D: (opened for reading only), resources of an extra module, memory blocks.
namespace {

void SetUp() {
    SetLanguageFromCountry(1033, "");
    SetReportHook([](u16, u32, const char*, int, const QVCString*, int) -> u16 { return 0; });
    static testsupport::TempDrive drive('D');
    drive.Write("Data/File.bin", std::string(5000, 'f'));
    drive.Write("Data/Sub/x.Png", "\x89PNG\r\n\x1A\n");
    drive.Write("Caf\u00E9.txt", "coffee");
    plat::DriveInfo cd;
    cd.m_Folder = drive.Folder();
    cd.m_Type = plat::DRIVE_CDROM;
    cd.m_Ready = false;
    // E: shows the same folder as D: but as a CD drive that is not ready, so paths there meet the
    // missing disc case with files that do exist.
    plat::MapDrive('E', cd);

    plat::ResourcePackWriter w;
    // The length is given because the text holds zero bytes; without it the string would end after
    // RIFF.
    w.Add("WAVE", "CLICK1", std::string("RIFF\0\0\0\0WAVE", 12));
    std::string dib(40 + 16, '\0');
    // In a bitmap info header, offset 0 is the header size, 14 the bit depth and 32 the number of
    // colours used. Two colours take 8 of the 16 bytes after the header, and width and height stay
    // zero.
    dib[0] = 40;
    dib[14] = 4;
    dib[32] = 2;
    w.Add(plat::RT_BITMAP, "LOGO", dib);
    // One byte is too short for any bitmap header.
    w.Add(plat::RT_BITMAP, "TINY", "\x0C");
    w.Add(plat::RT_RCDATA, "PIC", "png");
    const std::vector<u8> pack = w.Build();
    GetStreamResourceModules().Add(plat::LoadModuleFromMemory(pack.data(), static_cast<u32>(pack.size())));
}

// Reads little pieces of the input.
struct Input {
    const u8* m_Data;
    size_t m_Size;
    // Past the end it returns zero, so an operation cut short still gets operands.
    u8 Byte() {
        if (m_Size == 0) return 0;
        --m_Size;
        return *m_Data++;
    }
    u32 Word() { return Byte() | (u32{Byte()} << 8) | (u32{Byte()} << 16) | (u32{Byte()} << 24); }
    // Stops at the limit, at the end or at a zero byte, which is consumed: "ab", zero, "cd"
    // returns "ab" and leaves "cd".
    std::string Text(size_t most) {
        std::string s;
        while (m_Size > 0 && s.size() < most) {
            const char c = static_cast<char>(Byte());
            if (c == 0) break;
            s += c;
        }
        return s;
    }
};

// Runs operations on an open stream; writes only when the stream may take them.
void Exercise(QVCByteStream& s, Input& in, bool writable) {
    // Sized for the largest request, the read of up to 256 items of 256 bytes, which is exactly
    // 65536. Being static, it keeps what earlier reads left, and writes send that.
    static u8 buffer[1 << 16];
    for (int step = 0; step < 64 && in.m_Size > 0; ++step) {
        u32 value = 0;
        switch (in.Byte() % 10) {
        case 0:
            s.Read(buffer, 1, in.Byte() * 2u, &value);
            break;
        case 1:
            s.Seek(static_cast<i32>(in.Word()), in.Byte() % 4, &value);
            break;
        case 2:
            s.Tell(&value);
            break;
        case 3:
            s.GetSize(&value);
            break;
        case 4:
            s.GetInfo(static_cast<u16>(in.Byte() % 16), nullptr);
            break;
        case 5:
            // On a read-only stream the operand is not consumed, so the next byte is taken as an
            // operation.
            if (writable) s.Write(buffer, 1, in.Byte(), &value);
            break;
        case 6:
            if (writable) s.SetSize(in.Word() % 100000);
            break;
        case 7:
            ReadAt(s, in.Word() % 20000, buffer, 2, in.Byte(), &value);
            break;
        case 8:
            s.Read(buffer, 1u + in.Byte(), 1u + in.Byte(), &value);
            break;
        default:
            s.IsReady();
            break;
        }
    }
}

void FuzzPath(Input& in) {
    const std::string path = in.Text(300);
    const char* extension = nullptr;
    QVCByteStream* s = CreateStreamForPath(path.c_str(), &extension);
    // Walking the string to its terminator touches every character, so a bad pointer from the
    // factory would show here.
    if (extension) (void)std::strlen(extension);
    if (s) {
        QVCWideName name;
        name.SetFromNarrow(path.c_str());
        // The result is not looked at, so the operations also run on a stream that failed to open.
        s->OpenPath(name, kModeRead, 0);
        Exercise(*s, in, false);
        s->Close(0);
        delete s;
    }
    plat::FindData data;
    plat::FindHandle find = plat::FindFirstFile(path.c_str(), &data);
    if (find) {
        // The cap keeps a broad pattern from listing a large folder to its end.
        for (int i = 0; i < 16 && plat::FindNextFile(find, &data); ++i) {
        }
        plat::FindClose(find);
    }
}

void FuzzPack(Input& in) {
    const std::string name = "@" + in.Text(40);
    // Copied without moving the cursor, so the string number read below comes from the first four
    // bytes of the pack itself.
    const std::vector<u8> pack(in.m_Data, in.m_Data + in.m_Size);
    plat::ModuleHandle module = plat::LoadModuleFromMemory(pack.data(), static_cast<u32>(pack.size()));
    if (module == nullptr) return;
    char text[64];
    plat::LoadString(module, in.Word(), text, sizeof text);
    QVCResourceModuleList& modules = GetStreamResourceModules();
    modules.Add(module);
    QVCByteStream* s = CreateStreamForPath(name.c_str(), nullptr);
    if (s) {
        QVCWideName path;
        path.SetFromNarrow(name.c_str());
        s->OpenPath(path, kModeRead, 0);
        u8 buffer[256];
        u32 done = 0;
        do
            s->Read(buffer, 1, sizeof buffer, &done);
        while (done > 0);
        // The stream may still read from the module, so it goes first; then the module leaves the
        // shared list, and only then is it freed.
        delete s;
    }
    modules.Remove(module);
    plat::FreeModule(module);
}

void FuzzMemory(Input& in) {
    QVCFileStream s;
    // The size runs from 1 to 70000, never zero.
    if (s.OpenMemory(nullptr, 1 + in.Word() % 70000, 1) == kStreamOk) Exercise(s, in, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (SetUp(), true);
    (void)once;
    Input in{data, size};
    // An empty input yields zero here and so tries the empty path.
    switch (in.Byte() % 3) {
    case 0:
        FuzzPath(in);
        break;
    case 1:
        FuzzPack(in);
        break;
    default:
        FuzzMemory(in);
        break;
    }
    return 0;
}
