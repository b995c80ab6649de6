/*
 * Runs the generated fuzz seeds through the code they are meant for, to show that they get past
 * its first checks. The first test looks at the seed sets themselves: names, sizes and the answer
 * for an unknown target. The second maps a target's name to a reader that unpacks the seed, opens
 * it and answers whether that worked. Readers that need a file write it to the temporary drive X,
 * and shared settings they change are put back by the reader or by TearDown.
 */
#include "compound_fuzz.h"
#include "engine/anim_hotspot.h"
#include "engine/button.h"
#include "engine/cursor_manager.h"
#include "engine/page_definition.h"
#include "engine/hotspot.h"
#include "engine/munge_file.h"
#include "engine/scrolling_thing.h"
#include "engine/title_data.h"
#include "foundation/doc_file.h"
#include "foundation/error_report.h"
#include "foundation/module.h"
#include "foundation/report_hook.h"
#include "foundation/scripted_presenter.h"
#include "foundation/stream.h"
#include "foundation/text.h"
#include "graphics/pixel_loops.h"
#include "headless_desktop.h"
#include "media/ani_decoder.h"
#include "media/ms_adpcm.h"
#include "media/picture_decoders.h"
#include "media/wave_decoder.h"
#include "memory_stream.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/headless/headless_backend.h"
#include "platform/mci/mci.h"
#include "platform/mmio/mmio.h"
#include "seeds.h"
#include "shell/dbf_table.h"
#include "temp_drive.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using fuzzseeds::Seed;

const std::uint8_t* Data(const Seed& seed) {
    return reinterpret_cast<const std::uint8_t*>(seed.m_Bytes.data());
}

// When text is shorter than start, compare uses what there is and the lengths differ, so the
// answer is false without a length check.
bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

class FuzzSeedsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageFromCountry(1033, "");
        m_Presenter.SetQuiet(true);
        SetErrorPresenter(&m_Presenter);
        // The hook answers each report with 0, so an error met while reading a seed does not
        // decide the test; the reader's result does.
        SetReportHook([](u16, u32, const char*, int, const QVCString*, int) -> u16 { return 0; });
    }
    void TearDown() override {
        // The presenter is a member of the fixture, so the global pointer to it must go before the
        // fixture does.
        SetReportHook(nullptr);
        SetErrorPresenter(nullptr);
        // The object record reader may leave class headers on, depending on the last seed's first
        // byte.
        DisableClassHeaders();
    }

    static std::vector<Seed> SeedsOf(const std::string& target) {
        std::vector<Seed> seeds;
        std::string error;
        EXPECT_TRUE(fuzzseeds::MakeSeeds(target, &seeds, &error)) << error;
        return seeds;
    }

    QVCScriptedPresenter m_Presenter;
    // The page name reader spells this letter out in its directory, so the two have to agree.
    testsupport::TempDrive m_Drive{'X'};
};

TEST_F(FuzzSeedsTest, EveryTargetHasSeedsOfItsOwnNames) {
    // Every target the build knows has seeds.
    EXPECT_EQ(fuzzseeds::TargetNames().size(), static_cast<std::size_t>(QUARN_FUZZ_TARGET_COUNT));
    for (const std::string& target : fuzzseeds::TargetNames()) {
        SCOPED_TRACE(target);
        const std::vector<Seed> seeds = SeedsOf(target);
        EXPECT_GE(seeds.size(), 2u);
        std::set<std::string> names;
        for (const Seed& seed : seeds) {
            EXPECT_TRUE(names.insert(seed.m_Name).second) << seed.m_Name;
            EXPECT_FALSE(seed.m_Bytes.empty()) << seed.m_Name;
            // Seeds stay small; the sample title's data file is the largest.
            EXPECT_LE(seed.m_Bytes.size(), 128u * 1024) << seed.m_Name << ": seeds stay small";
        }
    }
    std::vector<Seed> none;
    std::string error;
    EXPECT_FALSE(fuzzseeds::MakeSeeds("fuzz_nothing", &none, &error));
    EXPECT_EQ(error, "no fuzz target fuzz_nothing");
}

// The seeds of the file readers get past their opening: each reader takes each seed as a whole file.
TEST_F(FuzzSeedsTest, ReadersOpenTheSeeds) {
    testsupport::HeadlessDesktop desktop;
    auto file = [this](const Seed& seed, const std::string& name) {
        m_Drive.Write(name, seed.m_Bytes);
        return m_Drive.Path(name);
    };
    // Each entry knows how its target lays out a seed: some have leading bytes that must be taken
    // off before the real data begins. True means the reader accepted the seed.
    const std::map<std::string, std::function<bool(const Seed&)>> readers = {
        {"fuzz_title_data",
         [&](const Seed& seed) {
             QVCTitleData title;
             return title.Load(file(seed, "QUARN.PNG").c_str(), QVCTitleData::Loaders());
         }},
        {"fuzz_object_records",
         [](const Seed& seed) {
             (seed.m_Bytes[0] & 1 ? EnableClassHeaders : DisableClassHeaders)();
             // Byte 0 only sets the header switch through its lowest bit, so the record starts at
             // byte 1 and is one byte shorter than the seed.
             QVCStream stream(Data(seed) + 1, static_cast<u32>(seed.m_Bytes.size() - 1));
             // Taking the base class by rvalue reference lets one helper load temporaries of each
             // kind. A record must also be used up exactly, since bytes left over would mean the
             // seed and the loader disagree on the layout.
             auto load = [&](QVCDisplayObject&& object) {
                 return object.Load(&stream, nullptr, QVCClassName()) == 1 && stream.AtEnd();
             };
             const std::string& n = seed.m_Name;
             return StartsWith(n, "button")         ? load(QVCButton())
                    : StartsWith(n, "hotspot")      ? load(QVCHotspot())
                    : StartsWith(n, "anim-hotspot") ? load(QVCAnimHotspot())
                                                    : load(QVCScrollingThing());
         }},
        {"fuzz_pixel_loops",
         [](const Seed& seed) {
             // The first four bytes choose the sizes. Width runs from 1 to 1024: bytes 0x3F and
             // 0x01 give 1 + 63 + 256 = 320. The mask with 0xFF matters because a plain char may
             // be signed, and 0xFF would otherwise count as -1.
             const u16 width = static_cast<u16>(1 + (seed.m_Bytes[0] & 0xFF) + ((seed.m_Bytes[1] & 3) << 8));
             // Size runs from 1 to 16384, the top being 1 + 255 + 0x3F00.
             const u32 size = 1 + static_cast<u8>(seed.m_Bytes[2]) + ((seed.m_Bytes[3] & 0x3F) << 8);
             std::vector<u8> out(size);
             const u8* source = Data(seed) + 4;
             const u32 length = static_cast<u32>(seed.m_Bytes.size() - 4);
             if (seed.m_Name == "rle8") return ExpandRle8(width, out.data(), source, length, size, 0);
             if (seed.m_Name == "rows")
                 return RleDecodeRows(source, length, static_cast<i32>(size), out.data(), width);
             return RleDecode(source, length, static_cast<i32>(size), out.data());
         }},
        {"fuzz_input_script",
         [](const Seed& seed) {
             plat::HeadlessBackend backend;
             std::string error;
             return backend.LoadScript(seed.m_Bytes, &error);
         }},
        {"fuzz_bmp_decoder",
         [](const Seed& seed) {
             testsupport::MemoryStream stream(Data(seed), seed.m_Bytes.size());
             QVCBmpDecoder decoder(&stream);
             // Opening alone is not enough; a positive width shows that the picture's header was
             // read too.
             return decoder.Open() == 0 && decoder.GetInfo(kInfoWidth, nullptr) > 0;
         }},
        {"fuzz_png_decoder",
         [](const Seed& seed) {
             testsupport::MemoryStream stream(Data(seed), seed.m_Bytes.size());
             QVCPngDecoder decoder(&stream);
             return decoder.Open() == 0 && decoder.GetInfo(kInfoWidth, nullptr) > 0;
         }},
        {"fuzz_wave_decoder",
         [](const Seed& seed) {
             QVCAdpcmFormat format;
             // These seeds hold a bare format record after two leading bytes, while the others are
             // whole wave files.
             if (StartsWith(seed.m_Name, "adpcm-record"))
                 return ReadAdpcmFormat(Data(seed) + 2, static_cast<u32>(seed.m_Bytes.size() - 2), format);
             testsupport::MemoryStream stream(Data(seed), seed.m_Bytes.size());
             QVCWaveDecoder decoder(&stream);
             return decoder.Open() == 0;
         }},
        {"fuzz_ani_decoder",
         [](const Seed& seed) {
             testsupport::MemoryStream stream(Data(seed), seed.m_Bytes.size());
             QVCAniDecoder decoder(&stream);
             return decoder.Open() == 0;
         }},
        {"fuzz_media_playback",
         [](const Seed& seed) {
             testsupport::MemoryStream stream(Data(seed) + 2, seed.m_Bytes.size() - 2);
             // The media starts after two leading bytes, hence offset 2 for the signature; video
             // seeds are not opened here.
             if (StartsWith(seed.m_Name, "video")) return seed.m_Bytes.compare(2, 4, "RIFF") == 0;
             if (StartsWith(seed.m_Name, "wave")) return QVCWaveDecoder(&stream).Open() == 0;
             return QVCAniDecoder(&stream).Open() == 0;
         }},
        {"fuzz_dbf_table",
         [&](const Seed& seed) {
             file(seed, "T.DBF");
             QVCDbfTable table;
             // The table is opened as T though the file is T.DBF, so Open supplies the extension.
             // The count is asked for once Open has succeeded, and Close runs either way.
             const bool open = table.Open(m_Drive.Path("T").c_str(), 0) == 0 && table.GetRecordCount() == 4;
             table.Close(0);
             return open;
         }},
        {"fuzz_compound_file",
         [&](const Seed& seed) {
             if (seed.m_Bytes[0] % 2 != 0) return true; // changes to the target's own index
             // An index is of no use without its data file, so a good F.MNG is put beside the
             // seed's F.MNT, whose content starts at byte 1.
             m_Drive.Write("F.MNG", compoundfuzz::MakeGoodPair().m_Data);
             QVCWideName name;
             name.SetFromNarrow(file({seed.m_Name, seed.m_Bytes.substr(1)}, "F.MNT").c_str());
             QVCDocFile* root = nullptr;
             if (OpenDocFile(name, &root) != kStreamOk) return false;
             ReleaseDocObject(root);
             return true;
         }},
        {"fuzz_munge_file",
         [&](const Seed& seed) {
             QVCMungeFile packed(file(seed, "QUARN.MNG").c_str());
             // The seed called none must give an empty directory and the others a filled one, so
             // both sides are compared as truth values.
             return (packed.GetDirectory().Count() > 0) == (seed.m_Name != "none");
         }},
        {"fuzz_dialog_template",
         [](const Seed& seed) {
             plat::DialogTemplate dialog;
             std::string why;
             if (seed.m_Name.find(".txt") != std::string::npos)
                 return plat::CompileDialogText(seed.m_Bytes, &dialog, &why);
             return plat::ParseDialogTemplate(Data(seed), static_cast<u32>(seed.m_Bytes.size()), &dialog);
         }},
        {"fuzz_mmio_riff",
         [&](const Seed& seed) {
             const std::string path = file(seed, "R.BIN");
             const plat::MmioHandle h = plat::MmioOpen(path.c_str(), nullptr, plat::MMIO_READ);
             if (h == plat::kNoMmio) return false;
             plat::MmckInfo riff;
             // The result is kept in a variable so that the handle is closed whether or not the
             // first chunk is RIFF.
             const bool descended =
                 plat::MmioDescend(h, &riff, nullptr, 0) == 0 && riff.ckid == plat::FOURCC_RIFF;
             plat::MmioClose(h, 0);
             return descended;
         }},
        {"fuzz_video_device",
         [&](const Seed& seed) {
             const std::string path = file(seed, seed.m_Name);
             plat::MciOpenParms open;
             open.lpstrDeviceType = "AVIVideo";
             open.lpstrElementName = path.c_str();
             if (plat::MciSendCommand(0, plat::MCI_OPEN, plat::MCI_OPEN_TYPE | plat::MCI_OPEN_ELEMENT,
                                      &open) != 0)
                 return false;
             plat::MciSetParms frames;
             frames.dwTimeFormat = plat::MCI_FORMAT_FRAMES;
             // Length is given in the current time format, so frames have to be chosen before the
             // status is asked; the sample is 4 frames long.
             plat::MciSendCommand(open.wDeviceID, plat::MCI_SET, plat::MCI_SET_TIME_FORMAT, &frames);
             plat::MciStatusParms status;
             status.dwItem = plat::MCI_STATUS_LENGTH;
             plat::MciSendCommand(open.wDeviceID, plat::MCI_STATUS, plat::MCI_STATUS_ITEM, &status);
             plat::MciSendCommand(open.wDeviceID, plat::MCI_CLOSE, 0, nullptr);
             return status.dwReturn == 4;
         }},
        {"fuzz_page_names",
         [&](const Seed& seed) {
             file(seed, "PAGENAME.STR");
             SetModuleDirectory(QVCString("X:\\"));
             // Names are dropped before the read so that this seed's file is loaded and not an
             // earlier seed's names, and again afterwards so that none stay behind.
             ResetPageNames();
             QVCString name;
             GetPageName(&name, 0);
             ResetPageNames();
             SetModuleDirectory(QVCString());
             return name == QVCString("Front page");
         }},
        {"fuzz_cursor_files",
         [](const Seed& seed) {
             const plat::CursorHandle cursor = CreateCursorFromFile(Data(seed), static_cast<u32>(seed.m_Bytes.size()));
             if (cursor == plat::kNoCursor) return false;
             plat::DestroyCursor(cursor);
             return true;
         }},
    };
    for (const std::string& target : fuzzseeds::TargetNames()) {
        const auto reader = readers.find(target);
        if (reader == readers.end()) continue; // the targets that take operations, not files
        for (const Seed& seed : SeedsOf(target))
            EXPECT_TRUE(reader->second(seed)) << target << ": " << seed.m_Name;
    }
}

} // namespace
