// The sample title's sounds and animation, heard through the sound output's capture sink and seen on the
// screen, with the program run in this process on the headless backend.
#include "engine/product.h"
#include "engine/resource.h"
#include "headless_desktop.h"
#include "media/wave_channel.h"
#include "platform/audio/audio.h"
#include "sample_host.h"
#include "sample_media.h"
#include "sample_title.h"

#include <gtest/gtest.h>

namespace {

using Samples = std::vector<i16>;

// Finds run in heard from position from on; the position after it, or npos.
std::size_t After(const Samples& heard, const Samples& run, std::size_t from) {
    for (std::size_t at = from; at + run.size() <= heard.size(); ++at) {
        if (heard[at] != run[0]) continue;
        if (std::equal(run.begin(), run.end(), heard.begin() + static_cast<std::ptrdiff_t>(at)))
            return at + run.size();
    }
    return std::string::npos;
}

bool SilentBetween(const Samples& heard, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < heard.size(); ++i)
        if (heard[i] != 0) return false;
    return true;
}

// The program's sound on both outputs, captured as 16-bit mono at 22050 Hz.
class SampleSoundTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        plat::StopAudio();
        plat::SetDirectSoundAvailable(GetParam());
        DetectDirectSound();
        plat::AudioFormat format;
        format.channels = 1;
        ASSERT_TRUE(plat::StartAudio({&m_Capture, format, &m_Host.Backend()}));
        ASSERT_TRUE(m_Host.Start());
    }
    void TearDown() override {
        m_Host.Stop();
        plat::StopAudio();
        plat::SetDirectSoundAvailable(true);
        DetectDirectSound();
    }
    // The colour the screen shows at a point of the main window's client area.
    u32 ClientPixel(int x, int y) {
        plat::Point p{x, y};
        plat::ClientToScreen(m_Host.App()->GetMainWindow(), &p);
        return m_Host.Backend().FramePixel(p.x, p.y) & 0xFFFFFF;
    }
    // The screen's colour of a program palette index (the static colours are the display's own).
    static u32 PaletteColour(u8 index) {
        plat::PaletteEntry e = testsupport::ProgramPaletteEntries()[index];
        if (e.flags & plat::PC_EXPLICIT) e = plat::ActiveScreen().Entry(e.red);
        return (u32{e.red} << 16) | (u32{e.green} << 8) | e.blue;
    }

    plat::CaptureSink m_Capture;
    sampletitle::SampleHost m_Host;
};

INSTANTIATE_TEST_SUITE_P(BothOutputs, SampleSoundTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "DirectSound" : "WaveOut";
                         });

TEST_P(SampleSoundTest, TheFrontPagePlaysItsAnimationThenItsNarrationAndAButtonClicks) {
    // The front page opened: its animation with its sound, then the narration, each as its file holds it.
    EXPECT_EQ(AnyResourcePlaying(), 0) << "they played out while the program started";
    const Samples heard = m_Capture.Samples();
    const Samples animation = sampletitle::AnimationSamples();
    const Samples narration = sampletitle::NarrationSamples();
    const std::size_t start = After(heard, Samples(animation.begin(), animation.begin() + 64), 0);
    ASSERT_NE(start, std::string::npos) << "the animation's sound is heard";
    ASSERT_TRUE(SilentBetween(heard, 0, start - 64));
    const std::size_t animationEnd = After(heard, animation, start - 64);
    ASSERT_EQ(animationEnd, start - 64 + animation.size()) << "the whole of it, in order";
    const std::size_t narrationEnd = After(heard, narration, animationEnd);
    ASSERT_NE(narrationEnd, std::string::npos) << "the narration follows";
    EXPECT_TRUE(SilentBetween(heard, animationEnd, narrationEnd - narration.size()));
    EXPECT_TRUE(SilentBetween(heard, narrationEnd, heard.size()));

    // The last frame of the animation stays on the page: the clock, the middle of its second hand at its centre.
    const int centreX =
        sampletitle::kContentLeft + sampletitle::kAnimationLeft + sampletitle::kAnimationSide / 2;
    const int centreY =
        sampletitle::kContentTop + sampletitle::kAnimationTop + sampletitle::kAnimationSide / 2;
    EXPECT_EQ(ClientPixel(centreX, centreY), PaletteColour(sampletitle::kAnimationHand));
    EXPECT_EQ(ClientPixel(centreX + 10, centreY + 10), PaletteColour(sampletitle::kAnimationFace));
    EXPECT_EQ(ClientPixel(centreX - 30, centreY - 30), PaletteColour(sampletitle::kAnimationGround));

    // A navigation button clicks, then changes the page.
    m_Capture.Clear();
    const auto& world = sampletitle::NavigationButtons()[sampletitle::kWorldPage];
    m_Host.ClickClient(world.CentreX(), world.CentreY());
    EXPECT_EQ(m_Host.ShownPage(), sampletitle::kWorldPage);
    const Samples click = m_Capture.Samples();
    EXPECT_NE(After(click, sampletitle::ClickSamples(), 0), std::string::npos) << "the click is heard whole";
}

// The world page's animation hotspot plays the front page's animation, also once the front page has played
// it to its end, and again each time it is clicked; when it ends, the page shows again where its frames were.
TEST_P(SampleSoundTest, TheWorldPagesAnimationHotspotPlaysEachTimeItIsClickedAndLeavesNoFrame) {
    ASSERT_EQ(AnyResourcePlaying(), 0) << "the front page's animation and narration have played out";
    const auto& world = sampletitle::NavigationButtons()[sampletitle::kWorldPage];
    m_Host.ClickClient(world.CentreX(), world.CentreY());
    ASSERT_EQ(m_Host.ShownPage(), sampletitle::kWorldPage);
    const sampletitle::Colour blue = sampletitle::ContentColour(sampletitle::kWorldPage);
    const u32 page = (u32{blue.r} << 16) | (u32{blue.g} << 8) | blue.b;
    const sampletitle::Area& a = sampletitle::kAnimationHotspot;
    const Samples animation = sampletitle::AnimationSamples();
    for (int round = 0; round < 2; ++round) {
        m_Capture.Clear();
        m_Host.ClickClient(a.CentreX(), a.CentreY());
        m_Host.Backend().Advance(500); // past the hotspot's last look at its animation
        m_Host.Pump();
        EXPECT_NE(After(m_Capture.Samples(), animation, 0), std::string::npos)
            << "played whole, round " << round;
        EXPECT_EQ(ClientPixel(a.CentreX(), a.CentreY()), page) << "its last frame is gone, round " << round;
        EXPECT_EQ(ClientPixel(a.m_Left + 2, a.m_Top + 2), page) << round;
    }
}

} // namespace
