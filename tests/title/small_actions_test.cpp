#include "allocation_probe.h"
#include "engine/product.h"
#include "foundation/registry.h"
#include "foundation/settings.h"
#include "foundation/stream.h"
#include "graphics/dib.h"
#include "record_writer.h"
#include "title/link_action.h"
#include "title/registered_names.h"
#include "title/quarn_action.h"
#include "title/small_actions.h"
#include "title/title_product.h"
#include "title_fixture.h"

#include <memory>
#include <vector>

using namespace testsupport;

namespace {

class SmallActionsTest : public TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        LinkRegisteredNames();
    }
};

TEST_F(SmallActionsTest, PaletteLevelsHaveTheirPalettesAndOthersAreReported) {
    for (i32 level = 0; level < 4; ++level) {
        DoNotAuthor action(ActionNamed("DoNotAuthor"));
        action.SetPaletteLevel(level);
        const std::uintptr_t before = m_App->GetCurrentPalette();
        EXPECT_EQ(action.Execute(), 1) << level;
        EXPECT_NE(m_App->GetCurrentPalette(), before) << level;
    }
    EXPECT_EQ(Reports(), 0u);
    for (i32 level : {4, -1}) {
        DoNotAuthor action(ActionNamed("DoNotAuthor"));
        action.SetPaletteLevel(level);
        const std::uintptr_t before = m_App->GetCurrentPalette();
        EXPECT_EQ(action.Execute(), 0);
        EXPECT_EQ(m_App->GetCurrentPalette(), before);
    }
    EXPECT_EQ(Reports(), 4u); // the shortage message and the palette report, twice

    RecordWriter w;
    w.I16(3);
    QVCStream s(w.Data().data(), static_cast<u32>(w.Data().size()));
    DoNotAuthor loaded(ActionNamed("DoNotAuthor"));
    EXPECT_EQ(loaded.Load(&s, nullptr), 1);
    EXPECT_EQ(loaded.GetPaletteLevel(), 3);
}

// Each change of the palette level makes a palette; the one it replaces is deleted at the next change, so
// that however often the level changes, two palettes of levels are alive at most and the default stays.
TEST_F(SmallActionsTest, PaletteLevelChangesLeaveNoPalettesBehind) {
    // The program palette, as the product's start makes it.
    const plat::PaletteHandle program = CreatePaletteFromBitmapResource(1907);
    ASSERT_NE(program, plat::kNoPalette);
    EXPECT_EQ(m_App->SetCurrentPalette(static_cast<std::uintptr_t>(program), 1), 0u);
    const auto change = [](i32 level) {
        DoNotAuthor action(ActionNamed("DoNotAuthor"));
        action.SetPaletteLevel(level % 4);
        return action.Execute();
    };
    std::vector<plat::PaletteHandle> made;
    for (i32 i = 0; i < 8; ++i) {
        ASSERT_EQ(change(i), 1);
        made.push_back(static_cast<plat::PaletteHandle>(m_App->GetCurrentPalette()));
    }
    u16 entries = 0;
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(plat::GetObject(made[i], &entries), i + 2 >= made.size()) << i;
    EXPECT_TRUE(plat::GetObject(program, &entries));
    if (AllocationProbe::Available()) {
        const std::size_t held = AllocationProbe::HeldAfter([&] {
            for (i32 i = 0; i < 32; ++i) change(i);
        });
        EXPECT_LT(held, 512u); // a palette of 256 colours holds more than twice as much
    }
    EXPECT_EQ(Reports(), 0u);
}

// Stored brightness 2 to 4 sets a palette level at start-up, before any page is open; others set none.
TEST_F(SmallActionsTest, TheBrightnessOptionSetsThePaletteAtStart) {
    for (u32 stored : {0u, 1u, 2u, 4u, 5u}) {
        GetProgramSettings().WriteInt("Brightness", stored, QVCString("Options"), 0);
        const std::uintptr_t before = m_App->GetCurrentPalette();
        TitleProduct title;
        ASSERT_TRUE(title.Init());
        EXPECT_EQ(m_App->GetCurrentPalette() != before, stored >= 2 && stored <= 4) << stored;
    }
    EXPECT_EQ(Reports(), 0u);
}

TEST_F(SmallActionsTest, TheNewsInBriefSoundHoldsBackWhatFollows) {
    NBPlayWave brief(ActionNamed("NBPlayWave"));
    PLAYWAVE plain(ActionNamed("PLAYWAVE"));
    EXPECT_EQ(brief.CompletesAtOnce(), 0);
    EXPECT_EQ(plain.CompletesAtOnce(), 1);
    std::unique_ptr<QVCAction> copy(CopyAction(&brief));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(dynamic_cast<NBPlayWave*>(copy.get()), nullptr);
    EXPECT_EQ(copy->CompletesAtOnce(), 0);
}

// A sub-command the title action does not know is reported, and the action still counts as done.
TEST_F(SmallActionsTest, AnUnknownTitleActionCommandIsReported) {
    for (u16 command : {0, 14, 0xFFFF}) {
        const std::size_t before = Reports();
        QuarnAction action(ActionNamed("QuarnAction"));
        action.SetCommand(command, 0);
        EXPECT_EQ(action.Execute(), 1);
        ASSERT_EQ(Reports(), before + 1) << command;
        const std::string shown = m_Presenter.GetShown().back().m_Message.GetBuffer();
        EXPECT_NE(shown.find("Temporary Error Invalid Quarn Action"), std::string::npos) << shown;
    }
}

} // namespace
