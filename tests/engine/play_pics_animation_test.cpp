// The engine's picture animation over the media store's "PlayPics" action, on a real animation file: the
// fields an animation hotspot sets reach the action and its resource, and its stop action pauses that
// resource.

#include "../graphics/graphics_fixture.h"
#include "action_host.h"
#include "ani_writer.h"
#include "engine/action_scheduler.h"
#include "engine/base_object.h"
#include "engine/picture_animation.h"
#include "engine/play_pics_animation.h"
#include "engine/product_services.h"
#include "engine/shell_services.h"
#include "headless_desktop.h"
#include "media/media_resource.h"
#include "media/wave_channel.h"
#include "platform/audio/audio.h"
#include "riff_writer.h"
#include "temp_drive.h"

#include <gtest/gtest.h>
#include <memory>

namespace {


// The object the animation plays in: its slate is an off-screen one.
class Host : public QVCBaseObject {
public:
    QVCSlate* CreateSlate() override { return &m_Slate; }
    i16 ReleaseSlate(QVCSlate*) override { return 1; }
    void GetResourceFolder(QVCString* out) override { *out = QVCString("T:\\"); }
    QVCOffscreenSlate m_Slate{64, 48};
};

// Frames of 8 x 4 pixels with a short sound each.
std::vector<u8> Animation() {
    testsupport::WaveFormat format;
    format.rate = 22050;
    format.byteRate = 44100;
    format.align = 2;
    format.bits = 16;
    testsupport::AniSpec spec;
    spec.framesPerSecond = 10;
    spec.format = testsupport::WriteWaveFormat(format);
    for (int i = 0; i < 6; ++i) {
        testsupport::AniFrameSpec f;
        f.sound.assign(4410, 0x10);
        f.left = 2, f.top = 1, f.right = 10, f.bottom = 5;
        const u8 v = static_cast<u8>(i + 1);
        f.picture = testsupport::RlePicture(8, 4, [v](int, int) { return v; });
        spec.frames.push_back(f);
    }
    return testsupport::WriteAni(spec);
}

class PlayPicsAnimationTest : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        plat::StopAudio();
        plat::AudioFormat format;
        format.channels = 1;
        ASSERT_TRUE(plat::StartAudio({&m_Capture, format, &m_Desktop.Backend()}));
        m_Host.Install("PicsHost");
        const std::vector<u8> bytes = Animation();
        m_Drive.Write("SPIN.ANI", std::string(bytes.begin(), bytes.end()));
        InstallPlayPicsAnimation();
    }
    void TearDown() override {
        SetPictureAnimationFactory(nullptr);
        StopAllSounds();
        plat::StopAudio();
        m_Host.Restore();
        GraphicsTest::TearDown();
    }

    testsupport::HeadlessDesktop m_Desktop;
    plat::CaptureSink m_Capture;
    testsupport::TempDrive m_Drive{'T'};
    testsupport::ActionHost m_Host;
};

TEST_F(PlayPicsAnimationTest, TheHotspotsFieldsReachTheActionAndItsStopActionPausesTheResource) {
    Host host;
    std::unique_ptr<QVCPictureAnimationAction> animation(CreatePictureAnimationAction());
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->SetUpAnimation("SPIN", 0, -1, 1, &host, QVCPoint(20, 10)), 1);
    auto* resource = dynamic_cast<aniRes*>(animation->GetCurrentResource());
    ASSERT_NE(resource, nullptr);

    // Play mode 2 plays the frames as they are; the transparency lays them over what lies under them.
    animation->SetWaitFlag(0);
    animation->SetPlayMode(2);
    ASSERT_EQ(animation->Execute(), 1);
    EXPECT_EQ(resource->GetEndValue(), 0x7fffffff);
    QVCAction* player = resource->GetCurrentUser();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->CompletesAtOnce(), 0); // it holds back no action queued after it
    EXPECT_EQ(resource->IsPlaying(), 1);
    animation->ApplyTransparency();
    EXPECT_EQ(resource->GetEndValue(), 0);

    // The stop action works on the same resource: it pauses it where it is.
    std::unique_ptr<QVCAction> stop(animation->MakeStopAction());
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->Execute(), 1);
    EXPECT_EQ(resource->IsPaused(), 1);
    EXPECT_EQ(resource->IsPlaying(), 0);
    stop.reset();
    animation.reset();
}

} // namespace
