/*
 * Checks the stream that reads resources through paths such as @CLICK1.WAV. The fixture packs
 * small made-up resources into a module on the process-wide stream list; a test then opens a path,
 * where the extension chooses the resource type, and reads, seeks or measures it. Bitmap resources
 * lack the 14-byte file header, so the stream puts one in front, and reads must join the two parts
 * without a seam.
 */
#include "foundation/module.h"
#include "foundation/resource_stream.h"
#include "foundation/stream_path.h"
#include "platform/resources/pack_writer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Low byte first, written over bytes that must already exist: 0x1234 at 14 puts 0x34 in 14 and
// 0x12 in 15.
void PutU16(std::string& s, size_t at, u16 v) {
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
}

void PutU32(std::string& s, size_t at, u32 v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

// A bitmap resource: an information header of headerSize bytes, then colour table and pixels.
std::string Dib(u32 headerSize, u16 bitCount, u32 coloursUsed, u32 compression, size_t rest) {
    // The fields written below reach up to offset 36, so headerSize has to be at least that. What
    // is not set keeps the filler 0x7F, which makes a read from the wrong place stand out.
    std::string dib(headerSize + rest, '\x7F');
    PutU32(dib, 0, headerSize);
    PutU32(dib, 4, 4);  // width
    PutU32(dib, 8, 2);  // height
    PutU16(dib, 12, 1); // planes
    PutU16(dib, 14, bitCount);
    PutU32(dib, 16, compression);
    PutU32(dib, 32, coloursUsed);
    return dib;
}

// The length is given because the text has zero bytes inside and would otherwise end after the
// fifth character.
const std::string kClick("RIFF\x24\0\0\0WAVEfmt ", 16);

class ResourceStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ResourcePackWriter w;
        w.Add("WAVE", "CLICK1", kClick);
        w.Add(plat::RT_BITMAP, "LOGO", Dib(40, 8, 0, 0, 1024 + 8));
        w.Add(plat::RT_BITMAP, "LOGO16", Dib(40, 4, 16, 0, 64 + 4));
        w.Add(plat::RT_BITMAP, "TRUE", Dib(40, 24, 0, 0, 24));
        w.Add(plat::RT_BITMAP, "MASKS", Dib(40, 16, 0, 3, 12 + 16));
        w.Add(plat::RT_BITMAP, "V5", Dib(124, 8, 0, 0, 1024 + 8));
        w.Add(plat::RT_BITMAP, "SHORT", std::string("\x28\0\0\0\4\0", 6));
        w.Add(plat::RT_RCDATA, "PIC", "\x89PNG");
        w.Add("winpics", "INTRO", "frames");
        w.Add("AVI", "FILM", "RIFF AVI");
        w.Add("MOV", "CLIP", "moov");
        const std::vector<u8> pack = w.Build();
        m_Module = plat::LoadModuleFromMemory(pack.data(), static_cast<u32>(pack.size()));
        ASSERT_TRUE(GetStreamResourceModules().Add(m_Module));
    }
    void TearDown() override { GetStreamResourceModules().FreeAll(); }

    static std::string ReadAll(QVCByteStream& s) {
        u32 size = 0, done = 0;
        s.GetSize(&size);
        std::string bytes(size, '\0');
        // Starts from the beginning whatever was read before; the position is left at the end.
        s.Seek(0, 0, nullptr);
        EXPECT_EQ(s.Read(bytes.data(), 1, size, &done), kStreamOk);
        return bytes.substr(0, done);
    }

    plat::ModuleHandle m_Module = nullptr;
};

TEST_F(ResourceStreamTest, AtSignPathsOpenResources) {
    const char* extension = nullptr;
    // The leading @ selects the resource stream, which the caller deletes. The extension comes
    // back as the text after the dot.
    QVCByteStream* s = CreateStreamForPath("@CLICK1.WAV", &extension);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(extension, "WAV");
    QVCWideName path;
    path.SetFromNarrow("@CLICK1.WAV");
    ASSERT_EQ(s->OpenPath(path, 0, 0), kStreamOk);
    EXPECT_TRUE(s->IsReady());
    EXPECT_EQ(ReadAll(*s), kClick);
    // The first four bytes taken as one number, low byte first: 52 49 46 46 in hex.
    EXPECT_EQ(s->GetInfo(1, nullptr), 0x46464952u); // "RIFF"
    EXPECT_EQ(s->GetInfo(2, nullptr), kClick.size());
    delete s;
}

TEST_F(ResourceStreamTest, ExtensionsChooseTheType) {
    const struct {
        const char* name;
        u16 code;
        size_t size;
    } cases[] = {
        {"@click1.wav", kStreamOk, kClick.size()}, // names and extensions ignore case
        {"@PIC.PNG", kStreamOk, 4},
        {"@PIC.GIF", kStreamOk, 4},
        {"@INTRO.ANI", kStreamOk, 6},
        {"@FILM.AVI", kStreamOk, 8},
        {"@CLIP.MOV", kStreamOk, 4},
        {"@LOGO.DIB", kStreamOk, 40 + 1024 + 8 + 14},
        {"@NAME.XYZ", kStreamRefused, 0},
        {"@NAME", kStreamRefused, 0},
        {"@CLICK1.DIB", 9012, 0}, // not found: the mapped system error
        {"@MISSING.WAV", 9012, 0},
        {"", kStreamRefused, 0},
    };
    for (const auto& c : cases) {
        QVCResourceStream s;
        EXPECT_EQ(s.OpenResource(c.name), c.code) << c.name;
        u32 size = 0;
        s.GetSize(&size);
        EXPECT_EQ(size, c.size) << c.name;
    }
    // The limit applies to the name before the extension: 255 characters are refused, while 254
    // pass and fail only because there is no such resource.
    const std::string longName = "@" + std::string(255, 'N') + ".WAV";
    QVCResourceStream s;
    EXPECT_EQ(s.OpenResource(longName.c_str()), kStreamRefused);
    EXPECT_EQ(s.OpenResource(longName.c_str() + 1), kStreamRefused); // 255 without the '@' too
    EXPECT_EQ(s.OpenResource(longName.substr(1).c_str() + 1), 9012); // 254 characters
}

TEST_F(ResourceStreamTest, BitmapsReadAsBitmapFiles) {
    // The pixel offset is 14 for the file header, plus the information header, plus 4 bytes per
    // colour: 256 * 4 = 1024 and 16 * 4 = 64. Three masks take 3 * 4 = 12.
    const struct {
        const char* name;
        u32 resourceSize;
        u32 pixelOffset;
    } cases[] = {
        {"@LOGO.DIB", 40 + 1024 + 8, 14 + 40 + 1024}, // 8 bits: 256 colours
        {"@LOGO16.DIB", 40 + 64 + 4, 14 + 40 + 64},   // the colours it uses
        {"@TRUE.DIB", 40 + 24, 14 + 40},              // no colour table
        {"@MASKS.DIB", 40 + 12 + 16, 14 + 40 + 12},   // bit-field masks
        {"@V5.DIB", 124 + 1024 + 8, 14 + 124 + 1024}, // a larger header
        {"@SHORT.DIB", 6, 14 + 40 + 4},               // too short for its fields: read as zeros
    };
    for (const auto& c : cases) {
        QVCResourceStream s;
        ASSERT_EQ(s.OpenResource(c.name), kStreamOk) << c.name;
        const std::string file = ReadAll(s);
        ASSERT_EQ(file.size(), c.resourceSize + 14u) << c.name;
        EXPECT_EQ(file.substr(0, 2), "BM");
        u32 total, reserved, offset;
        std::memcpy(&total, file.data() + 2, 4);
        std::memcpy(&reserved, file.data() + 6, 4);
        std::memcpy(&offset, file.data() + 10, 4);
        EXPECT_EQ(total, c.resourceSize + 14) << c.name;
        EXPECT_EQ(reserved, 0u);
        EXPECT_EQ(offset, c.pixelOffset) << c.name;
        // Read in small pieces, the header and the resource join up the same way.
        std::string pieces;
        s.Seek(0, 0, nullptr);
        // Five does not divide 14, so the third piece takes 4 bytes from the file header and 1
        // from the resource.
        char piece[5];
        u32 done = 0;
        do {
            s.Read(piece, 1, sizeof piece, &done);
            pieces.append(piece, done);
        } while (done > 0);
        EXPECT_EQ(pieces, file) << c.name;
    }
}

TEST_F(ResourceStreamTest, SeekTellAndTheReadOnlyOperations) {
    QVCResourceStream s;
    ASSERT_EQ(s.OpenResource("@CLICK1.WAV"), kStreamOk);
    const u32 size = static_cast<u32>(kClick.size());
    u32 position = 0, done = 9, mode = 9;
    EXPECT_EQ(s.Seek(-1000, 2, &position), kStreamOk); // origin 2 ignores the offset
    EXPECT_EQ(position, size);
    EXPECT_EQ(s.Seek(-4, 1, &position), kStreamOk);
    EXPECT_EQ(position, size - 4);
    // The position is 12 of 16, so this asks for 17; the refused seeks leave it at 12, as Tell
    // shows below.
    EXPECT_EQ(s.Seek(5, 1, &position), kStreamRefused);
    EXPECT_EQ(s.Seek(size + 1, 0, &position), kStreamRefused);
    EXPECT_EQ(s.Seek(0, 3, &position), kStreamRefused);
    s.Tell(&position);
    EXPECT_EQ(position, size - 4);
    char tail[16];
    // Asks for 8 items of 2 bytes, 16 in all, with 4 left; done counts bytes, not items.
    EXPECT_EQ(s.Read(tail, 2, 8, &done), kStreamOk); // cut at the end
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(std::string(tail, 4), "fmt ");
    EXPECT_EQ(s.Write("x", 1, 1, &done), kStreamOk);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(s.SetSize(1), kStreamRefused);
    EXPECT_EQ(s.Flush(), kStreamOk);
    EXPECT_EQ(s.GetMode(&mode), kStreamOk);
    EXPECT_EQ(mode, 0u);
    plat::FileTime t{1, 1};
    EXPECT_EQ(s.GetWriteTime(&t), kStreamOk);
    // The bad origin sets the last code to refused, which GetWriteTime then returns; t is not
    // touched.
    s.Seek(0, 3, nullptr);
    EXPECT_EQ(s.GetWriteTime(&t), kStreamRefused); // the last code
    EXPECT_EQ(t.m_LowDateTime, 1u);
    EXPECT_STREQ(s.GetPath()->GetNarrow(), "@CLICK1.WAV");
    s.Close(0);
    EXPECT_EQ(s.GetSize(&position), kStreamNotOpen);
    // The same call was refused while the stream was open; once it is closed, the missing resource
    // is what gets reported.
    EXPECT_EQ(s.SetSize(1), kStreamNotOpen);
}

TEST_F(ResourceStreamTest, TheProgramModuleComesFirst) {
    plat::ResourcePackWriter w;
    w.Add("WAVE", "CLICK1", "program's own");
    const std::vector<u8> pack = w.Build();
    plat::ModuleHandle program = plat::LoadModuleFromMemory(pack.data(), static_cast<u32>(pack.size()));
    plat::ModuleHandle previous = GetInstance();
    // Both modules have CLICK1 and the program's must win; INTRO is only in the extra one, so the
    // search has to go on.
    SetInstance(program);
    QVCResourceStream s;
    ASSERT_EQ(s.OpenResource("@CLICK1.WAV"), kStreamOk);
    EXPECT_EQ(ReadAll(s), "program's own");
    ASSERT_EQ(s.OpenResource("@INTRO.ANI"), kStreamOk); // from the extra module
    EXPECT_EQ(ReadAll(s), "frames");
    // The stream is closed and the old instance put back before the module behind them is freed.
    s.Close(0);
    SetInstance(previous);
    plat::FreeModule(program);
}

} // namespace
