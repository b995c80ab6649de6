#include "action_host.h"
#include "engine/action.h"
#include "engine/base_object.h"
#include "foundation/stream.h"
#include "graphics/offscreen_slate.h"
#include "headless_desktop.h"
#include "media/media_actions.h"
#include "media/media_resource.h"
#include "media/video_io.h"
#include "picture_fuzz.h"
#include "platform/audio/audio.h"
#include "platform/mmio/mmio.h"
#include "record_writer.h"
#include "temp_drive.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace {

// The object an animation plays for: it draws on an off-screen slate, and its files lie on the drive T:.
class Owner : public QVCBaseObject {
public:
    QVCSlate* CreateSlate() override { return &m_Slate; }
    i16 ReleaseSlate(QVCSlate*) override { return 1; }
    void GetResourceFolder(QVCString* out) override { *out = QVCString("T:\\"); }
    QVCOffscreenSlate m_Slate{64, 48};
};

// The desktop on its virtual clock, the main window that hands the wave-out messages to the sound output,
// the drive T: and the sound device, kept from one input to the next.
struct Stage {
    testsupport::HeadlessDesktop* m_Desktop = new testsupport::HeadlessDesktop;
    testsupport::ActionHost m_Host;
    testsupport::TempDrive m_Drive{'T'};
    plat::NullSink m_Sink;
    int m_DirectSound = -1;

    Stage() {
        picturefuzz::Start();
        m_Host.Install("FuzzMediaHost");
        InstallVideoIoProcs();
    }
    void UseDirectSound(bool on) {
        if (m_DirectSound == (on ? 1 : 0)) return;
        StopAllSounds();
        plat::StopAudio();
        plat::SetDirectSoundAvailable(on);
        DetectDirectSound();
        plat::StartAudio({&m_Sink, plat::AudioFormat{22050, 1}, &m_Desktop->Backend()});
        m_DirectSound = on ? 1 : 0;
    }
    // The clock runs on while the action plays, for at most a few seconds of it, then the ring plays out.
    void PlayOut(QVCAction* action) {
        for (int step = 0; step < 300 && action->IsRunning(); ++step)
            Step();
        for (int step = 0; step < 30; ++step)
            Step();
    }
    void Step() {
        m_Desktop->Backend().Advance(10);
        m_Desktop->Pump();
        ServiceChannels();
    }
};

Stage& TheStage() {
    static Stage* stage = new Stage;
    return *stage;
}

// The action of the type loaded from its record, for the owner; null when it does not load.
std::unique_ptr<QVCAction> Load(const char* type, const testsupport::RecordWriter& record, Owner* owner) {
    std::unique_ptr<QVCAction> action(CreateActionByName(type));
    if (action == nullptr) return nullptr;
    action->SetOwner(owner);
    QVCStream s(record.Data().data(), static_cast<u32>(record.Size()));
    return action->Load(&s, owner) ? std::move(action) : nullptr;
}

// Plays the file through the action of its kind, as a page's handler starts it; then a seek and a second
// play, which reads from where the seek left it. The option bits give the start frame (0-3), two plays in
// place of one (4), the third frame as the end (8), the end mode (16) and origins as far off as the title's
// numbers reach (32, 64).
void Play(bool animation, u16 option) {
    Owner owner;
    const u16 start = option & 3;
    const i16 repeat = option & 4 ? 2 : 1;
    testsupport::RecordWriter record(false);
    record.String("FUZZ");
    if (animation)
        record.U16(start).U16(option & 8 ? 3 : 0).I16(repeat).U16(0).U16(0).U16(1).U16(option & 16 ? 1 : 0).U16(0);
    else
        record.U16(1).I16(0).I16(repeat).U16(0);
    if (animation) record.Point(option & 32 ? INT32_MAX : 20, option & 64 ? INT32_MIN : 10).Rect(0, 0, 0, 0);
    // The registered names, as the title data's name table gives them.
    std::unique_ptr<QVCAction> play = Load(animation ? "playpics" : "playwavech", record, &owner);
    if (play == nullptr) return;
    play->Execute();
    TheStage().PlayOut(play.get());
    QVCResource* resource = play->GetCurrentResource();
    if (resource == nullptr) return;
    if (auto* pics = dynamic_cast<QVCPicsAction*>(play.get()))
        pics->StopAt(start);
    else
        resource->Stop(start);
    play->Execute();
    TheStage().PlayOut(play.get());
}

// Reads the file through the video I/O procedure, as the video device does: two handles on one source,
// the RIFF chunks walked and read in pieces, seeks from every origin.
void ReadAsVideo() {
    plat::MmioInfo first, second;
    const plat::MmioHandle a = plat::MmioOpen("T:\\FUZZ.AVI+", &first, plat::MMIO_READ);
    const plat::MmioHandle b = plat::MmioOpen("t:\\fuzz.avi+", &second, plat::MMIO_READ);
    char buffer[512];
    plat::MmckInfo riff;
    if (a != plat::kNoMmio && plat::MmioDescend(a, &riff, nullptr, 0) == 0) {
        plat::MmckInfo chunk;
        for (int n = 0; n < 64 && plat::MmioDescend(a, &chunk, &riff, 0) == 0; ++n) {
            plat::MmioRead(a, buffer, static_cast<i32>(sizeof buffer));
            if (b != plat::kNoMmio) plat::MmioRead(b, buffer, 7);
            if (plat::MmioAscend(a, &chunk, 0) != 0) break;
        }
    }
    const std::pair<i32, i32> seeks[] = {{-16, 2}, {3, 0}, {-2, 1}, {1 << 20, 0}};
    for (const auto& [offset, origin] : seeks)
        if (a != plat::kNoMmio && plat::MmioSeek(a, offset, origin) >= 0) plat::MmioRead(a, buffer, 64);
    if (a != plat::kNoMmio) {
        QVCStoreItem* none = nullptr;
        if (const plat::MmioInfo* info = plat::MmioGetInfo(a))
            if (auto* source = reinterpret_cast<QVCVideoMediaSource*>(info->adwInfo[0])) source->ReadBlock(none, 0);
        plat::MmioClose(a, 0);
    }
    if (b != plat::kNoMmio) plat::MmioClose(b, 0);
}

} // namespace

// Arbitrary bytes played as the media resources play them, through the sound source and the animation
// source into the rings of waveOut and DirectSound on the virtual clock; or read through the video I/O
// procedure. The first byte picks: bit 0 DirectSound, bits 1-2 a wave, an animation or a video; the second
// gives the play's options.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Stage& stage = TheStage();
    if (size < 2) return 0;
    const std::uint8_t pick = data[0];
    const std::uint8_t option = data[1];
    const std::string file(reinterpret_cast<const char*>(data + 2), size - 2);
    const int kind = (pick >> 1) % 3;
    if (kind == 2) {
        stage.m_Drive.Write("FUZZ.AVI", file);
        ReadAsVideo();
        return 0;
    }
    stage.UseDirectSound(pick & 1);
    stage.m_Drive.Write(kind == 1 ? "FUZZ.ANI" : "FUZZ.WAV", file);
    Play(kind == 1, option);
    return 0;
}
