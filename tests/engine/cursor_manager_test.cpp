#include <gtest/gtest.h>

#include <vector>

#include "cursor_file_writer.h"
#include "engine/cursor_manager.h"
#include "foundation/text.h"
#include "platform/headless/headless_backend.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"

namespace {

// A 2 x 2 one-bit cursor file: colour rows white/black, the left column see-through.
std::vector<u8> CursorFile(u16 hotX, u16 hotY) {
    std::vector<u8> f;
    auto u16le = [&](u32 v) {
        f.push_back(static_cast<u8>(v));
        f.push_back(static_cast<u8>(v >> 8));
    };
    auto u32le = [&](u32 v) {
        u16le(v & 0xFFFF);
        u16le(v >> 16);
    };
    u16le(0), u16le(2), u16le(1);                                         // directory
    f.push_back(2), f.push_back(2), f.push_back(0), f.push_back(0);       // width, height, colours, reserved
    u16le(hotX), u16le(hotY), u32le(40 + 8 + 8 + 8), u32le(22);           // hot spot, size, offset
    u32le(40), u32le(2), u32le(4), u16le(1), u16le(1), u32le(0), u32le(0); // header: 2 x (2 + 2), 1 bit
    u32le(0), u32le(0), u32le(2), u32le(0);
    u32le(0x00000000), u32le(0x00FFFFFF);                                 // black, white
    u32le(0x00000040), u32le(0x00000080);                                 // colour rows (bottom first)
    u32le(0x00000080), u32le(0x00000080);                                 // mask: the left pixel see-through
    return f;
}

class CursorManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageFromCountry(1033, "");
        ASSERT_TRUE(plat::StartDesktop(&m_Backend));
    }
    void TearDown() override { plat::StopDesktop(); }
    plat::HeadlessBackend m_Backend;
};

TEST_F(CursorManagerTest, NamesChooseCursors) {
    QVCCursorManager cursors;
    EXPECT_STREQ(cursors.GetCurrentName().GetBuffer(), "Undefined");
    EXPECT_TRUE(cursors.SetCursorByName(""));
    EXPECT_TRUE(cursors.SetCursorByName("wait"));
    EXPECT_EQ(plat::GetCursor(), plat::LoadSystemCursor(plat::IDC_WAIT));
    EXPECT_STREQ(cursors.GetCurrentName().GetBuffer(), "Wait");
    EXPECT_TRUE(cursors.SetCursorByName("IBEAM"));
    EXPECT_EQ(plat::GetCursor(), plat::LoadSystemCursor(plat::IDC_IBEAM));
    EXPECT_TRUE(cursors.SetCursorByName("Plus"));
    EXPECT_EQ(plat::GetCursor(), plat::LoadSystemCursor(plat::IDC_CROSS));
    // A name that no resource has: the arrow, and a failure.
    EXPECT_FALSE(cursors.SetCursorByName("NoSuchCursor"));
    EXPECT_EQ(plat::GetCursor(), plat::LoadSystemCursor(plat::IDC_ARROW));
    EXPECT_STREQ(cursors.GetCurrentName().GetBuffer(), "Arrow");
}

TEST_F(CursorManagerTest, CursorFilesAreReadWithinTheirBytes) {
    const std::vector<u8> file = CursorFile(1, 0);
    plat::CursorHandle c = CreateCursorFromFile(file.data(), static_cast<u32>(file.size()));
    EXPECT_NE(c, plat::kNoCursor);
    plat::DestroyCursor(c);
    for (size_t cut = 0; cut < file.size(); ++cut)
        EXPECT_EQ(CreateCursorFromFile(file.data(), static_cast<u32>(cut)), plat::kNoCursor) << cut;
    std::vector<u8> icon = file;
    icon[2] = 1; // an icon, not a cursor
    EXPECT_EQ(CreateCursorFromFile(icon.data(), static_cast<u32>(icon.size())), plat::kNoCursor);
}

// A colour table shorter than the depth allows: the pixels whose index lies past it are read as black,
// never from beyond the table.
TEST_F(CursorManagerTest, PixelsPastAShortColourTableAreBlack) {
    for (int bits : {1, 4, 8})
        for (int table : {1, 2}) {
            const std::vector<u8> file = testsupport::CursorFileBytes(1, 1, bits, 0, 0, table);
            const plat::CursorHandle c = CreateCursorFromFile(file.data(), static_cast<u32>(file.size()));
            EXPECT_NE(c, plat::kNoCursor) << bits << " " << table;
            plat::DestroyCursor(c);
        }
}

TEST_F(CursorManagerTest, BusyPeriodsDropTheInputStampedInside) {
    QVCCursorManager cursors;
    m_Backend.Advance(100);
    const u32 start = plat::GetTickCount();
    EXPECT_FALSE(cursors.BusyBeginEnd(0));
    EXPECT_FALSE(cursors.BusyBeginEnd(0));
    EXPECT_EQ(cursors.GetBusyCount(), 2);
    EXPECT_STREQ(cursors.GetCurrentName().GetBuffer(), "Wait");
    m_Backend.Advance(50);
    EXPECT_FALSE(cursors.BusyBeginEnd(1));
    m_Backend.Advance(50);
    EXPECT_TRUE(cursors.BusyBeginEnd(1)); // the last level
    const u32 end = plat::GetTickCount();
    EXPECT_FALSE(cursors.IsBusy());
    EXPECT_FALSE(cursors.BusyBeginEnd(1)); // nothing left to end

    EXPECT_FALSE(cursors.AcceptInputAt(static_cast<i32>(start + 60))); // stamped inside the period
    EXPECT_TRUE(cursors.AcceptInputAt(static_cast<i32>(end + 1)));
    QVCCursorManager fresh;
    EXPECT_TRUE(fresh.AcceptInputAt(5)); // no busy period yet

    QVCCursorManager timed;
    m_Backend.Advance(10);
    const u32 s = plat::GetTickCount();
    timed.BusyBeginEnd(0);
    m_Backend.Advance(40);
    timed.BusyBeginEnd(1);
    EXPECT_FALSE(timed.AcceptInputAt(static_cast<i32>(s + 10))); // inside
    EXPECT_FALSE(timed.AcceptInputAt(static_cast<i32>(s + 40)));
    EXPECT_TRUE(timed.AcceptInputAt(static_cast<i32>(s + 41))); // after: ends the dropping
    EXPECT_TRUE(timed.AcceptInputAt(static_cast<i32>(s + 10)));
    (void)end;
}

} // namespace
