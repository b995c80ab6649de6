// The engine's picture animation over the media store's "PlayPics" action, on a real animation file: the
// fields an animation hotspot sets reach the action and its resource, and its stop action pauses that
// resource.

#include "../graphics/graphics_fixture.h"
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

plat::LResult HostProc(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam) {
    if (message == kRunActionsMessage) return HandleRunActionsMessage(message, lParam);
    if (message >= plat::MM_WOM_OPEN && message <= plat::MM_WOM_DONE)
        return OnWaveOutMessage(message, static_cast<plat::WaveOutHandle>(wParam),
                                reinterpret_cast<plat::WaveHdr*>(lParam));
    return plat::DefWindowProc(w, message, wParam, lParam);
}

class HostProduct : public QVCProductServices {
public:
    plat::WindowHandle GetMainWindow() override { return m_Window; }
    QVCActionScheduler* GetScheduler() override { return m_Scheduler.get(); }
    plat::WindowHandle m_Window = plat::kNoWindow;
    std::unique_ptr<QVCActionScheduler> m_Scheduler = std::make_unique<QVCActionScheduler>();
};

class DataOnT : public QVCShellServices {
public:
    QVCString GetDataPath() override { return QVCString("T:"); }
};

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
        plat::WindowClass cls;
        cls.name = "PicsHost";
        cls.proc = HostProc;
        plat::RegisterClass(cls);
        m_Product.m_Window =
            plat::CreateWindowEx(0, "PicsHost", "", plat::WS_POPUP, 0, 0, 10, 10, plat::kNoWindow, nullptr);
        m_OldProduct = SetProductServices(&m_Product);
        m_OldShell = SetShellServices(&m_Shell);
        const std::vector<u8> bytes = Animation();
        m_Drive.Write("SPIN.ANI", std::string(bytes.begin(), bytes.end()));
        InstallPlayPicsAnimation();
    }
    void TearDown() override {
        SetPictureAnimationFactory(nullptr);
        StopAllSounds();
        plat::StopAudio();
        SetProductServices(m_OldProduct);
        SetShellServices(m_OldShell);
        GraphicsTest::TearDown();
    }

    testsupport::HeadlessDesktop m_Desktop;
    plat::CaptureSink m_Capture;
    testsupport::TempDrive m_Drive{'T'};
    HostProduct m_Product;
    DataOnT m_Shell;
    QVCProductServices* m_OldProduct = nullptr;
    QVCShellServices* m_OldShell = nullptr;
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
