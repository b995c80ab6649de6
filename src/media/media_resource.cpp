#include "media/media_resource.h"

#include "engine/base_object.h"
#include "engine/product_services.h"
#include "foundation/error_report.h"
#include "foundation/file_finder.h"
#include "foundation/rect.h"
#include "foundation/registry.h"
#include "foundation/stream_path.h"
#include "graphics/offscreen_slate.h"
#include "media/media_actions.h"
#include "media/wave_decoder.h"
#include "platform/files/files.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

constexpr u32 kStreamBuffer = 4096;
constexpr u16 kCannotFindFile = 1001;

QVCResourceTypeName& WaveType() {
    static QVCResourceTypeName* handle = new QVCResourceTypeName;
    return *handle;
}

QVCResourceTypeName& AnimationType() {
    static QVCResourceTypeName* handle = new QVCResourceTypeName;
    return *handle;
}

template <class T>
QVCResource* Create() {
    return new (std::nothrow) T;
}

const QVCResourceTypeRegistration g_Wave("waveChannelRes", ToAnyFunction(&Create<waveChannelRes>),
                                         &WaveType());
const QVCResourceTypeRegistration g_Animation("aniRes", ToAnyFunction(&Create<aniRes>), &AnimationType());

// The folder of the program, ending in "\".
QVCString ProgramFolder() {
    char path[plat::MAX_PATH] = {};
    const u32 n = plat::GetModuleFileName(path, sizeof path);
    u32 end = std::min<u32>(n, sizeof path - 1);
    while (end > 0 && path[end - 1] != '\\' && path[end - 1] != '/')
        --end;
    path[end] = '\0';
    return QVCString(path);
}

bool StreamOpens(const QVCString& path) {
    QVCByteStream* stream = CreateStreamForPath(path.GetBuffer(), nullptr);
    if (stream == nullptr) return false;
    QVCWideName name;
    name.SetFromNarrow(path.GetBuffer());
    const bool opened = stream->OpenPath(name, 0, kStreamBuffer) == 0;
    stream->Close(0);
    delete stream;
    return opened;
}

u16 FormatBits(const u8* format) {
    return format ? static_cast<u16>(format[14] | (format[15] << 8)) : 0;
}

} // namespace

const QVCResourceTypeName& WaveResourceType() {
    return WaveType();
}

const QVCResourceTypeName& AnimationResourceType() {
    return AnimationType();
}

QVCString MediaResourcePath(QVCString& name, const QVCString& ext, const QVCAction* requester) {
    const char* text = name.GetBuffer();
    const char first = text ? text[0] : '\0';
    if (first == '@') {
        // "@CLICK1" is the program's resource "@CLICK1.wav": the name already holds its at-sign.
        const QVCString resource = name + ext;
        if (StreamOpens(resource)) return resource;
    }
    if (first == '@' || first == '&') {
        const QVCString rest(text + 1);
        const QVCString local = ProgramFolder() + rest + ext;
        if (FileExists(local.GetBuffer())) return local;
        name = rest;
    }
    QVCString path;
    ResolveResourcePath(path, name, ext, requester);
    return path;
}

// ---------------------------------------------------------------------------------------------------------
// What both resources share

i16 QVCMediaResource::Init(const QVCString& name, u32 param) {
    return QVCResource::Init(name, param);
}

i16 QVCMediaResource::Pause() {
    m_Channel.Pause();
    return 1;
}

i16 QVCMediaResource::Resume() {
    m_Channel.Resume();
    return 1;
}

i16 QVCMediaResource::OpenMedia(const char* ext, QVCAction* requester) {
    m_Open = 0;
    const QVCString path = MediaResourcePath(m_Name, QVCString(ext), requester);
    bool opened = m_Source->Open(path.GetBuffer(), 0, 0, kStreamBuffer) == 0;
    if (opened) {
        const auto* playing = reinterpret_cast<const u8*>(m_Source->GetInfo(kInfoWavePlayingFormat, nullptr));
        const auto* media = dynamic_cast<QVCMediaAction*>(requester);
        QVCChannelParams params;
        params.m_Window = Product().GetMainWindow();
        params.m_Channel = media ? static_cast<i16>(media->GetChannelNumber()) : -1;
        params.m_BlockCount = ChannelBlocks();
        params.m_BlockSize = m_Source->GetBlockSize(0);
        params.m_Bits = FormatBits(playing);
        params.m_Rate = static_cast<u32>(m_Source->GetInfo(kInfoWaveRate, nullptr));
        params.m_Channels = static_cast<u16>(m_Source->GetInfo(kInfoWaveChannels, nullptr));
        params.m_BlockMs = 200;
        params.m_Feeder = this;
        params.m_Format = reinterpret_cast<const plat::WaveFormatEx*>(playing);
        opened = m_Channel.Open(params) == 0;
    }
    if (!opened) ReportMessageId(kCannotFindFile, QVCErrorArg(path.GetBuffer()));
    m_Open = opened ? 1 : 0;
    return m_Open;
}

void QVCMediaResource::PlayFilled() {
    QVCSoundLock lock;
    const QVCWaveDevice* device = m_Channel.GetDevice();
    // Nothing to play: the channel is never asked for more, so it stays stopped and the user is not kept.
    if (device != nullptr && device->GetFilledBlocks() == 0 && !m_Channel.IsPlaying()) {
        m_CurrentUser = nullptr;
        return;
    }
    m_Channel.Play();
}

bool QVCMediaResource::PlaysAgain() {
    if (m_LoopForever) return true;
    return --m_Repeat > 0;
}

i16 QVCMediaResource::FinishWhenDrained(u32 filledBlocks) {
    if (filledBlocks != 0) return 1;
    QVCAction* user = m_CurrentUser;
    FinishPlaying();
    // Finishing may release the user from this resource.
    if (user != nullptr && m_Users.FindNode(user) != nullptr) user->Finish();
    m_CurrentUser = nullptr;
    return 0;
}

void QVCMediaResource::ForgetOwnerOf(const QVCAction* going) {
    if (going == nullptr) return;
    if (m_Requester == going) m_Requester = nullptr;
    const QVCBaseObject* owner = going->GetOwner();
    // A current user without an owner has lost it already (an object forgets its queued actions as it goes).
    QVCAction* current = m_CurrentUser;
    const bool stop = DrawsThroughOwner() && current != nullptr &&
                      (current == going || current->GetOwner() == nullptr ||
                       (owner != nullptr && current->GetOwner() == owner));
    std::vector<QVCAction*> orphans;
    if (stop && current != going) orphans.push_back(current);
    for (QVCListNode* n = m_Users.GetHeadNode(); owner != nullptr && n != nullptr; n = n->m_Next) {
        QVCAction* user = QVCTypedList<QVCAction>::ItemOf(n);
        if (user->GetOwner() != owner) continue;
        user->SetOwner(nullptr);
        if (user != going && user != current) orphans.push_back(user);
    }
    if (!stop) return;
    StopMedium();
    m_CurrentUser = nullptr;
    // As when a click stops the media: the actions queued after the copies go on.
    for (QVCAction* user : orphans)
        if (m_Users.FindNode(user) != nullptr) user->SetDone(1);
}

// ---------------------------------------------------------------------------------------------------------
// waveChannelRes

waveChannelRes::~waveChannelRes() {
    m_Channel.Close(0);
}

i16 waveChannelRes::Open(QVCAction* requester) {
    return OpenMedia(".wav", requester);
}

i16 waveChannelRes::Play(QVCAction* user) {
    m_CurrentUser = user;
    QVCSoundLock lock;
    m_Sound.SeekBlock(0);
    QVCSoundBlock* block = m_Channel.GetSoundBlock();
    QVCWaveDevice* device = m_Channel.GetDevice();
    if (block != nullptr && device != nullptr) {
        for (u16 free = device->GetFreeBlocks(); free > 0; --free) {
            // A sound shorter than the ring goes round as its repeats say, and no further: an empty block
            // would put the ring out of step.
            if (IsExhausted()) {
                if (!PlaysAgain()) break;
                m_Sound.SeekBlock(0);
            }
            QVCStoreItem* item = block;
            m_Sound.ReadBlock(item, 0);
        }
    }
    PlayFilled();
    return 1;
}

void waveChannelRes::FinishPlaying() {
    m_Channel.Stop();
    QVCResource::FinishPlaying();
}

i16 waveChannelRes::Stop(u32 position) {
    QVCSoundLock lock;
    m_Sound.SeekBlock(position);
    return 1;
}

i16 waveChannelRes::Service(u32 filledBlocks, u32) {
    if (m_CurrentUser == nullptr) return 1;
    QVCSoundLock lock;
    QVCStoreItem* item = m_Channel.GetSoundBlock();
    // Stuck when the read did not move on, whatever it answered: the sound ends where it can be read.
    bool stuck = false;
    if (item != nullptr && !IsExhausted()) {
        const std::uintptr_t before = m_Sound.GetInfo(kInfoItemNumber, nullptr);
        m_Sound.ReadBlock(item, 0);
        stuck = m_Sound.GetInfo(kInfoItemNumber, nullptr) == before;
    }
    if (!stuck && !IsExhausted()) return 1;
    if (PlaysAgain()) {
        m_Sound.SeekBlock(0);
        return 1;
    }
    return FinishWhenDrained(filledBlocks);
}

bool waveChannelRes::IsExhausted() {
    const auto current = static_cast<u32>(m_Sound.GetInfo(kInfoItemNumber, nullptr));
    return current > static_cast<u32>(m_Sound.GetInfo(kInfoItemCount, nullptr));
}

u32 waveChannelRes::GetSoundPosition() {
    const auto current = static_cast<u32>(m_Sound.GetInfo(kInfoItemNumber, nullptr));
    const auto count = static_cast<u32>(m_Sound.GetInfo(kInfoItemCount, nullptr));
    if (current <= count)
        return (current - 1) * static_cast<u32>(m_Sound.GetInfo(kInfoWaveFileBytesPerBlock, nullptr));
    return GetSoundLength();
}

u32 waveChannelRes::GetSoundLength() {
    return static_cast<u32>(m_Sound.GetInfo(kInfoDataSize, nullptr));
}

u16 waveChannelRes::IsAtStart() {
    return !IsPlaying() && GetSoundPosition() == 0 ? 1 : 0;
}

u16 waveChannelRes::IsAtEnd() {
    return !IsPlaying() && GetSoundPosition() >= GetSoundLength() ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------------
// aniRes

aniRes::~aniRes() {
    m_Frame.m_Bitmap.DeleteBitmap();
    m_Channel.Close(0);
}

i16 aniRes::Open(QVCAction* requester) {
    if (!OpenMedia(".ani", requester)) return 0;
    m_StartFrame = 1;
    m_EndFrame = FrameCount();
    return 1;
}

i16 aniRes::ChannelBlocks() {
    // Lead-in frames the file does not hold never fill a block. Nor does a ring hold more than twice the
    // sound the file has room for: a block lasts a frame, however little sound the frame holds, and frames
    // of a sample each would make a ring that grows as the square of the file.
    const u64 fills = 2 * u64{m_Anim.GetSoundRoom()} / std::max<u32>(m_Anim.GetBlockSize(0), 1);
    const u32 leadIn = m_Anim.GetLeadInFramesHeld(static_cast<u32>(std::clamp<u64>(fills, 1, 0x7fff) - 1));
    return static_cast<i16>(std::clamp<u32>(leadIn + 1, 2, 0x7fff));
}

i16 aniRes::FrameCount() {
    return static_cast<i16>(
        std::min<u32>(static_cast<u32>(m_Anim.GetInfo(kInfoAniFrameCount, nullptr)), 0x7fff));
}

bool aniRes::BeginDrawing(QVCSlate*& slate) {
    slate = nullptr;
    QVCBaseObject* owner = m_CurrentUser ? m_CurrentUser->GetOwner() : nullptr;
    if (owner == nullptr) return false;
    slate = owner->CreateSlate();
    if (slate == nullptr) return false;
    m_SlateOwner = owner;
    m_Anim.SetInfo(kInfoAniOwner, reinterpret_cast<std::uintptr_t>(owner));
    m_Anim.SetInfo(kInfoAniSlate, reinterpret_cast<std::uintptr_t>(slate));
    return true;
}

void aniRes::EndDrawing(QVCSlate* slate) {
    // The slate goes back to the owner that made it, even when playing has let its user go meanwhile.
    if (m_SlateOwner != nullptr && slate != nullptr) m_SlateOwner->ReleaseSlate(slate);
    m_SlateOwner = nullptr;
    m_Anim.SetInfo(kInfoAniSlate, 0);
}

u32 aniRes::NextHeaderOffset() {
    const auto offset = static_cast<u32>(m_Anim.GetInfo(kInfoItemNumber, nullptr));
    return std::min(offset, GetFileSize());
}

u32 aniRes::GetFileSize() {
    return static_cast<u32>(m_Anim.GetInfo(kInfoDataSize, nullptr));
}

u32 aniRes::PictureFrame() {
    return static_cast<u32>(m_Anim.GetInfo(kInfoAniPictureFrame, nullptr));
}

void aniRes::DrawFrame(QVCSlate* slate) {
    if (slate == nullptr || m_Anim.GetItemInfo(0, kInfoAniDraw, nullptr) == 0) return;
    const QVCDibHandle& bitmap = m_Frame.m_Bitmap.m_Dib;
    if (bitmap.m_Bitmap == plat::kNoBitmap) return;
    QVCRect rect;
    m_Anim.GetItemInfo(0, kInfoBounds, &rect);
    rect.Offset(m_Origin.x, m_Origin.y);
    QVCOffscreenSlate picture(bitmap);
    const QVCRect whole = picture.GetLogicalRect();
    slate->CopyFrom(&picture, &whole, &rect, 0);
    m_Drawn = m_Drawn.Union(plat::Rect{rect.left, rect.top, rect.right, rect.bottom});
}

u16 aniRes::ReadFrame(QVCSlate* slate, bool draw) {
    m_Frame.m_SoundBlock = m_Channel.GetSoundBlock();
    QVCStoreItem* item = &m_Frame;
    const u16 e = m_Anim.ReadBlock(item, 0);
    if (e == 0 && draw) DrawFrame(slate);
    return e;
}

bool aniRes::ReadNextFrame(QVCSlate* slate) {
    // Stuck when the read did not move on, whatever it answered: a frame that is read again and again
    // never brings the end.
    const std::uintptr_t before = m_Anim.GetInfo(kInfoWaveNextBlock, nullptr);
    ReadFrame(slate, true);
    return m_Anim.GetInfo(kInfoWaveNextBlock, nullptr) == before;
}

bool aniRes::HasMoreFrames(u32 end) {
    return NextHeaderOffset() < GetFileSize() && PictureFrame() < end;
}

bool aniRes::ReadWhileDry(QVCSlate* slate, u32 end, bool stuck) {
    const QVCWaveDevice* device = m_Channel.GetDevice();
    while (!stuck && device != nullptr && device->GetFilledBlocks() == 0 && device->GetFreeBlocks() > 0 &&
           HasMoreFrames(end))
        stuck = ReadNextFrame(slate);
    return stuck;
}

i16 aniRes::Play(QVCAction* user) {
    m_CurrentUser = user;
    m_Drawn = plat::Rect{};
    QVCSlate* slate = nullptr;
    if (!BeginDrawing(slate)) {
        EndDrawing(slate);
        return 0;
    }
    const auto* pics = dynamic_cast<QVCPicsAction*>(user);
    const i16 frames = FrameCount();
    // The origin is the title's: frames are placed by it within the edges sums of two keep to.
    const QVCPoint origin = pics ? pics->GetOrigin() : QVCPoint();
    m_Origin = QVCPoint(ClampEdge(origin.x), ClampEdge(origin.y));
    m_StartFrame = std::max<i16>(pics ? static_cast<i16>(pics->GetStartFrame()) : 1, 1);
    m_EndFrame =
        pics && static_cast<i16>(pics->GetEndFrame()) > 0 ? static_cast<i16>(pics->GetEndFrame()) : frames;
    m_Anim.SetInfo(kInfoAniOrigin, reinterpret_cast<std::uintptr_t>(&m_Origin));
    m_Anim.SetInfo(kInfoAniEndValue, reinterpret_cast<std::uintptr_t>(&m_EndValue));
    {
        QVCSoundLock lock;
        m_Anim.SeekBlock(static_cast<u32>(m_StartFrame - 1));
        QVCWaveDevice* device = m_Channel.GetDevice();
        if (m_Channel.GetSoundBlock() != nullptr && device != nullptr) {
            const u32 leadIn =
                std::max<u32>(static_cast<u32>(m_Anim.GetInfo(kInfoAniLeadInFrames, nullptr)), 1);
            // One block stays free for the frame read after them.
            const u32 free = device->GetFreeBlocks();
            const u32 ahead = std::min<u32>(free > 0 ? free - 1 : 0, leadIn);
            for (u32 i = 0; i < ahead; ++i)
                ReadFrame(slate, false);
            ReadWhileDry(slate, static_cast<u32>(m_EndFrame), ReadNextFrame(slate));
            PlayFilled();
        }
    }
    EndDrawing(slate);
    return 1;
}

void aniRes::StopMedium() {
    m_Channel.Stop();
    m_Frame.m_Bitmap.DeleteBitmap();
    m_Anim.SetInfo(kInfoAniOwner, 0);
}

void aniRes::FinishPlaying() {
    StopMedium();
    // The users are done too, so that an animation stopped by a click does not hold back the actions queued
    // after its own.
    QVCResource::FinishPlaying();
}

i16 aniRes::Stop(u32 mode) {
    const auto position = static_cast<i32>(mode);
    m_Channel.Stop();
    if (position == 0 || position == 1) SignalUsers();
    QVCSoundLock lock;
    if (position >= 0) m_Anim.SeekBlock(static_cast<u32>(position));
    return 1;
}

i16 aniRes::Service(u32 filledBlocks, u32) {
    if (m_CurrentUser == nullptr) return 1;
    QVCSlate* slate = nullptr;
    if (!BeginDrawing(slate)) {
        EndDrawing(slate);
        return 0;
    }
    const u32 end = static_cast<u32>(m_EndFrame > 0 ? m_EndFrame : FrameCount());
    QVCWaveDevice* device = m_Channel.GetDevice();
    // A read that fails without moving on (the frames end before the file does, or the file is cut short)
    // ends the animation where it is.
    bool stuck = false;
    {
        QVCSoundLock lock;
        if (PictureFrame() <= end && device != nullptr && device->GetFreeBlocks() > 0)
            stuck = ReadWhileDry(slate, end, ReadNextFrame(slate));
        if (device != nullptr) filledBlocks = device->GetFilledBlocks();
    }
    EndDrawing(slate);
    if (!stuck && HasMoreFrames(end)) return 1;
    if (PlaysAgain()) {
        QVCSoundLock lock;
        m_Anim.SeekBlock(static_cast<u32>(m_StartFrame - 1));
        return 1;
    }
    return FinishWhenDrained(filledBlocks);
}

u16 aniRes::IsAtStart() {
    const u32 frame = PictureFrame();
    return frame == 0 || frame == 1 || frame == static_cast<u32>(m_StartFrame) ? 1 : 0;
}

u16 aniRes::IsAtEnd() {
    if (IsPlaying()) return 0;
    if (NextHeaderOffset() >= GetFileSize()) return 1;
    return m_EndFrame >= 1 && static_cast<u32>(m_EndFrame) <= PictureFrame() ? 1 : 0;
}
