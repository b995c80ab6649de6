/*
 * Defines the actions that play, pause and seek waves and picture animations, and registers them
 * by name. An action reads its fields from a stream, binds to a cached resource by type and file
 * name, and passes the work to that resource when it executes. The play actions bind again on
 * execution if they have no resource yet, while the pause, stop and seek actions act only on one
 * bound earlier. Clones are made by the factory functions near the end, and some of them join the
 * source's resource as further users. The same handle table gives each registered name its type,
 * and the navigation sound borrows one of those handles.
 */
#include "media/media_actions.h"

#include "engine/change_page_action.h"
#include "engine/product.h"
#include "engine/resource.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "media/media_resource.h"

#include <cstdio>
#include <new>

namespace {

// The numbers of a description, each formatted on its own: the name comes from the data file.
QVCString Numbers(std::initializer_list<i32> values, const char* separator) {
    // The separator goes before every number, the first included, so 1 and 2 with ", " give ", 1,
    // 2" and the result can follow a file name directly.
    QVCString out;
    for (i32 v : values) {
        // The longest text here is a separator of two characters and "-2147483648", 13 characters
        // and the terminator, which fits.
        char text[16];
        std::snprintf(text, sizeof text, "%s%d", separator, static_cast<int>(v));
        out += text;
    }
    return out;
}

// An empty name still counts as read; only a short read gives 0. Callers test for the empty name
// themselves.
i16 ReadName(QVCStream* stream, QVCString& name) {
    ReadString(*stream, name);
    return stream->HadShortRead() ? 0 : 1;
}

// 0 and 65535 both become 1 and 3 stays 3, but a count above 32767 turns negative in the cast:
// 40000 becomes -25536.
i16 RepeatOnce(u16 repeat) {
    return repeat == 0 || repeat == 0xffff ? 1 : static_cast<i16>(repeat);
}

// Lets a wave action match an animation action and the reverse, since both kinds of resource play
// sound through a channel.
bool IsWaveOrAnimation(const QVCResourceTypeName& type, const QVCResourceTypeName& own,
                       const QVCResourceTypeName& other) {
    return type.m_Id == own.m_Id || type.m_Id == other.m_Id;
}

// Stop and seek of a wave run at once, announced to the subscribers of their type.
i16 StartAtOnce(QVCAction* action) {
    BroadcastActionStart(action->GetType(), 0, action);
    // A blocked type skips Execute but is still announced as finished and reported as 1. A result
    // of 0 from Execute returns before the finish is announced.
    if (!IsActionTypeBlocked(action->GetType())) {
        const i16 result = action->Execute();
        if (result == 0) return result;
    }
    BroadcastActionFinish(action->GetType(), 1, action);
    return 1;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Media actions

QVCMediaAction::QVCMediaAction(const QVCActionName& type, const QVCResourceTypeName& resourceType)
    : QVCAction(type) {
    m_ResourceType = resourceType;
}

QVCMediaAction::~QVCMediaAction() {
    // A loaded action goes with its owner; the copies it made may outlive both, bound to the resource of its
    // name even when it never bound one itself.
    if (!IsCopy()) {
        QVCTypedList<QVCResource>& cache = ResourceCache();
        for (QVCListNode* n = cache.GetHeadNode(); n != nullptr; n = n->m_Next) {
            QVCResource* resource = QVCTypedList<QVCResource>::ItemOf(n);
            // A bound action looks for exactly its own resource; an unbound one falls back to type
            // and name, which is how it reaches a resource that only its copies use.
            const bool named = m_Resource != nullptr ? resource == m_Resource
                                                     : resource->GetType().m_Id == m_ResourceType.m_Id &&
                                                           resource->GetName() == m_FileName;
            auto* media = named ? dynamic_cast<QVCMediaResource*>(resource) : nullptr;
            // This must come before the release below, while the resource is sure to exist. It
            // clears a requester that points here and takes the owner away from users that share
            // it, so that no copy keeps a pointer to an owner that is going.
            if (media != nullptr) media->ForgetOwnerOf(this);
        }
    }
    if (m_Resource != nullptr) ReleaseResource(m_Resource);
}

bool QVCMediaAction::Bind(i16 key) {
    // An existing binding wins: a new name or key has no effect while a resource is held, so a
    // caller that changes the name must release the resource and clear the pointer first, as
    // PLAYWAVE::SetSound does. After a failed lookup the pointer stays null and the next call
    // tries again.
    if (m_Resource == nullptr) m_Resource = GetResource(m_ResourceType, m_FileName, 0, static_cast<u32>(key));
    return m_Resource != nullptr;
}

void QVCMediaAction::ShareResource(const QVCMediaAction& other) {
    // A copy of an unbound action stays unbound, and an action that already has a resource keeps
    // it.
    if (m_Resource != nullptr || other.m_Resource == nullptr) return;
    m_Resource = other.m_Resource;
    // Joining the user list matters at the end of playing: FinishWhenDrained calls Finish only on
    // a user it still finds in that list.
    m_Resource->AddUser(this);
}

// ---------------------------------------------------------------------------------------------------------
// Picture animations

QVCPicsAction::QVCPicsAction(const QVCActionName& type) : QVCMediaAction(type, AnimationResourceType()) {}

i16 QVCPicsAction::Load(QVCStream* stream, QVCBaseObject*) {
    // These four are read unsigned and converted below, so a stored 65535 becomes -1 in the signed
    // repeat and key.
    u16 start = 0, end = 0, repeat = 0, key = 0;
    ReadString(*stream, m_FileName);
    ReadU16BE(*stream, start);
    ReadU16BE(*stream, end);
    ReadU16BE(*stream, repeat);
    ReadU16BE(*stream, key);
    ReadU16BE(*stream, m_Option);
    ReadU16BE(*stream, m_Channel);
    ReadU16BE(*stream, m_EndMode);
    ReadU16BE(*stream, m_RewindOwner);
    ReadPoint(*stream, m_Origin);
    ReadRect(*stream, m_Rect);
    // One check covers all the reads above. On failure the name, option, channel and the other
    // fields read directly are already overwritten, while frames, repeat and key keep their old
    // values.
    if (stream->HadShortRead()) return 0;
    m_StartFrame = start;
    m_EndFrame = end;
    m_Repeat = static_cast<i16>(repeat);
    m_ResourceKey = static_cast<i16>(key);
    // The result is ignored on purpose of the flow: loading succeeds without the resource, and
    // Execute tries to bind again.
    Bind(m_ResourceKey);
    return 1;
}

i16 QVCPicsAction::Execute() {
    Bind(m_ResourceKey);
    auto* resource = dynamic_cast<aniRes*>(m_Resource);
    // A missing resource is not an error here; the action reports 1 without playing.
    if (resource == nullptr) return 1;
    // Set before each play because the resource counts its repeats down as it goes round.
    resource->SetRepeat(m_Repeat);
    // aniRes::Play hands its reader the address of the end value rather than a copy, so Stop can
    // change it while the animation runs.
    resource->SetEndValue(m_EndMode == 1 ? 0 : kAniNoOverlay);
    resource->SetRequester(this);
    resource->Play(this);
    return 1;
}

u32 QVCPicsAction::GetPosition() {
    // Position and length are both measured in the animation file: the offset of the next frame
    // header, capped at the file size, against that size.
    auto* resource = dynamic_cast<aniRes*>(m_Resource);
    return resource ? resource->NextHeaderOffset() : 0;
}

u32 QVCPicsAction::GetLength() {
    auto* resource = dynamic_cast<aniRes*>(m_Resource);
    return resource ? resource->GetFileSize() : 0;
}

i16 QVCPicsAction::PassToResource() {
    return m_Resource ? m_Resource->Resume() : 0;
}

i16 QVCPicsAction::RewindOwner() {
    return m_Owner ? m_Owner->Rewind() : 1;
}

i16 QVCPicsAction::Finish() {
    // The owner is rewound before the action is marked done, and only while a resource is still
    // bound. The done mark is set either way.
    if (m_Resource != nullptr && m_RewindOwner) RewindOwner();
    SetDone(1);
    return 1;
}

i16 QVCPicsAction::IsRunning() {
    return m_Resource ? m_Resource->IsPlaying() : 0;
}

i16 QVCPicsAction::IsPaused() {
    return m_Resource ? m_Resource->IsPaused() : 0;
}

i16 QVCPicsAction::Matches(const QVCAction* other) {
    const auto* media = dynamic_cast<const QVCMediaAction*>(other);
    if (media == nullptr) return 0;
    // The other action's channel may be lower than this one's: with channel 2 here, channels 0, 1
    // and 2 match and 3 does not. A null or non-media action has already been answered with 0.
    return IsWaveOrAnimation(other->GetResourceType(), m_ResourceType, WaveResourceType()) &&
                   media->GetChannelNumber() <= m_Channel
               ? 1
               : 0;
}

i16 QVCPicsAction::Describe(QVCString* out) {
    if (out == nullptr) return 1;
    *out = m_FileName + Numbers({m_StartFrame, m_EndFrame, m_Repeat, m_ResourceKey, m_Option, m_Channel,
                                 m_EndMode, m_RewindOwner, m_Origin.x, m_Origin.y, m_Rect.left, m_Rect.top,
                                 m_Rect.right, m_Rect.bottom},
                                ", ");
    return 1;
}

// Only the fields change; a bound resource is kept even when the name differs.
void QVCPicsAction::SetAll(const QVCString& name, u16 start, u16 end, i16 repeat, i16 key, u16 option,
                           u16 channel, u16 endMode, u16 rewindOwner, QVCPoint origin, QVCRect rect) {
    m_FileName = name;
    m_StartFrame = start;
    m_EndFrame = end;
    m_Repeat = repeat;
    m_ResourceKey = key;
    m_Option = option;
    m_Channel = channel;
    m_EndMode = endMode;
    m_RewindOwner = rewindOwner;
    m_Origin = origin;
    m_Rect = rect;
}

i16 QVCPicsAction::StopAt(i32 position) {
    // A negative position survives the trip through unsigned: -1 arrives as 0xffffffff,
    // aniRes::Stop turns it back into -1, stops the channel and skips the seek. Positions 0 and 1
    // also signal the resource's users.
    return m_Resource ? m_Resource->Stop(static_cast<u32>(position)) : 0;
}

void QVCPicsAction::Stop() {
    // Kept in the field as well as sent to the resource, so a later Execute sets the same end
    // value again.
    m_EndMode = 1;
    if (auto* resource = dynamic_cast<aniRes*>(m_Resource)) resource->SetEndValue(0);
}

bool QVCPicsAction::IsEqual(const QVCPicsAction& other) const {
    // The owner counts but the bound resource does not, so a bound and an unbound action can be
    // equal. PlayWavech::IsEqual differs in this.
    return m_FileName == other.m_FileName && m_StartFrame == other.m_StartFrame &&
           m_EndFrame == other.m_EndFrame && m_Repeat == other.m_Repeat &&
           m_ResourceKey == other.m_ResourceKey && m_Option == other.m_Option &&
           m_Channel == other.m_Channel && m_EndMode == other.m_EndMode &&
           m_RewindOwner == other.m_RewindOwner && m_Origin == other.m_Origin && m_Rect == other.m_Rect &&
           m_Owner == other.m_Owner;
}

void QVCPicsAction::CopyFields(const QVCPicsAction& from) {
    // This is the SetAll of QVCPicsAction, which stores key and repeat as they are; a negative
    // repeat in the source therefore reaches the copy unchanged.
    SetAll(from.m_FileName, from.m_StartFrame, from.m_EndFrame, from.m_Repeat, from.m_ResourceKey,
           from.m_Option, from.m_Channel, from.m_EndMode, from.m_RewindOwner, from.m_Origin, from.m_Rect);
    ShareResource(from);
}

// Key comes before repeat here, the reverse of the inherited SetAll, and both overloads are
// visible on PlayPics. Channel, end mode and rectangle are left as they were.
void PlayPics::SetAll(const QVCString& name, u16 start, u16 end, u16 key, u16 repeat, u16 option, u16 owner,
                      i32 originX, i32 originY) {
    m_FileName = name;
    m_StartFrame = start;
    m_EndFrame = end;
    m_ResourceKey = key != 0 ? 1 : 0;
    m_Repeat = RepeatOnce(repeat);
    m_Option = option;
    m_RewindOwner = owner;
    m_Origin = QVCPoint(originX, originY);
}

bool PlayPics::SetTarget(const QVCString& name, u16 start, u16 end, u16 key, u16 repeat, u16 option,
                         QVCBaseObject* owner, i32 originX, i32 originY) {
    // Passes the present rewind flag back in, so that only the owner object changes and not
    // whether it is rewound.
    SetAll(name, start, end, key, repeat, option, m_RewindOwner, originX, originY);
    // The animation needs this owner to play: aniRes gets its drawing slate from the owner of its
    // current user and does not start without one.
    SetOwner(owner);
    return Bind(m_ResourceKey);
}

StopPics::StopPics(const QVCActionName& type) : QVCMediaAction(type, AnimationResourceType()) {}

i16 StopPics::Load(QVCStream* stream, QVCBaseObject*) {
    if (!ReadName(stream, m_FileName)) return 0;
    // A nameless action loads successfully and then does nothing when executed.
    if (!m_FileName.IsEmpty()) Bind(1);
    return 1;
}

bool StopPics::SetTarget(const QVCString& name, QVCBaseObject* owner) {
    m_FileName = name;
    SetOwner(owner);
    return Bind(1);
}

i16 StopPics::Execute() {
    // There is no attempt to bind here, unlike in QVCPicsAction::Execute, so the resource must
    // come from Load, SetTarget or a shared copy.
    if (m_Resource != nullptr) m_Resource->Pause();
    return 1;
}

SeekPics::SeekPics(const QVCActionName& type) : QVCMediaAction(type, AnimationResourceType()) {}

i16 SeekPics::Load(QVCStream* stream, QVCBaseObject*) {
    ReadString(*stream, m_FileName);
    ReadU16BE(*stream, m_Frame);
    if (stream->HadShortRead()) return 0;
    if (!m_FileName.IsEmpty()) Bind(1);
    return 1;
}

bool SeekPics::SetTarget(const QVCString& name, u16 frame, QVCBaseObject* owner) {
    m_FileName = name;
    m_Frame = frame;
    SetOwner(owner);
    return Bind(1);
}

i16 SeekPics::Execute() {
    // aniRes::Stop halts the channel and moves the reader to this block, counted from zero:
    // playing from start frame 1 seeks block 0. Values 0 and 1 also signal the users.
    if (m_Resource != nullptr) m_Resource->Stop(m_Frame);
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Waves

PlayWavech::PlayWavech(const QVCActionName& type) : QVCMediaAction(type, WaveResourceType()) {}

i16 PlayWavech::Load(QVCStream* stream, QVCBaseObject*) {
    u16 key = 0, repeat = 0;
    ReadString(*stream, m_FileName);
    ReadU16BE(*stream, m_Channel);
    ReadU16BE(*stream, key);
    ReadU16BE(*stream, repeat);
    ReadU16BE(*stream, m_Word);
    // No resource is bound while loading; a wave is first looked up when it executes or when code
    // binds it.
    if (stream->HadShortRead()) return 0;
    m_ResourceKey = static_cast<i16>(key);
    m_Repeat = static_cast<i16>(repeat);
    return 1;
}

i16 PlayWavech::Execute() {
    // Key -1 means there is nothing to play, and the action reports success without touching a
    // resource.
    if (m_ResourceKey == -1) return 1;
    Bind(m_ResourceKey);
    auto* resource = dynamic_cast<waveChannelRes*>(m_Resource);
    if (resource == nullptr) return 1;
    // Each play counts its repeats afresh.
    resource->SetRepeat(m_Repeat);
    QVCProduct* product = GetApplication();
    // A silent product still gets the resource bound and its repeats set; only the playing is left
    // out.
    if (product != nullptr && product->IsSilent()) return 1;
    resource->SetRequester(this);
    resource->Play(this);
    return 1;
}

u32 PlayWavech::GetPosition() {
    auto* resource = dynamic_cast<waveChannelRes*>(m_Resource);
    // Counted in bytes from whole blocks: with 1000 bytes to a block, a reader at block 3 gives
    // 2000. Past the last block the full length is returned.
    return resource ? resource->GetSoundPosition() : 0;
}

u32 PlayWavech::GetLength() {
    auto* resource = dynamic_cast<waveChannelRes*>(m_Resource);
    return resource ? resource->GetSoundLength() : 0;
}

i16 PlayWavech::PassToResource() {
    return m_Resource ? m_Resource->Resume() : 0;
}

i16 PlayWavech::RewindOwner() {
    return m_Owner ? m_Owner->Rewind() : 1;
}

i16 PlayWavech::Finish() {
    // Unlike the picture action, an unbound wave action is not marked done here.
    if (m_Resource != nullptr) SetDone(1);
    return 1;
}

i16 PlayWavech::IsRunning() {
    return m_Resource ? m_Resource->IsPlaying() : 0;
}

i16 PlayWavech::IsPaused() {
    return m_Resource ? m_Resource->IsPaused() : 0;
}

i16 PlayWavech::Matches(const QVCAction* other) {
    const auto* media = dynamic_cast<const QVCMediaAction*>(other);
    if (media == nullptr) return 0;
    return IsWaveOrAnimation(other->GetResourceType(), m_ResourceType, AnimationResourceType()) &&
                   media->GetChannelNumber() <= m_Channel
               ? 1
               : 0;
}

i16 PlayWavech::Describe(QVCString* out) {
    // The two separators differ, so "click" on channel 0 with key 1 reads "click, 0,1".
    if (out) *out = m_FileName + Numbers({m_Channel}, ", ") + Numbers({m_ResourceKey}, ",");
    return 1;
}

void PlayWavech::SetAll(const QVCString& name, u16 channel, i16 key, i16 repeat) {
    m_FileName = name;
    m_Channel = channel;
    m_ResourceKey = key;
    m_Repeat = repeat == 0 ? 1 : repeat;
}

bool PlayWavech::IsEqual(const PlayWavech& other) const {
    // The bound resource is part of the comparison, so two actions with the same fields differ
    // when only one of them is bound.
    return m_FileName == other.m_FileName && m_Channel == other.m_Channel &&
           m_ResourceKey == other.m_ResourceKey && m_Resource == other.m_Resource && m_Word == other.m_Word &&
           m_Repeat == other.m_Repeat && m_Owner == other.m_Owner;
}

void PlayWavech::CopyFields(const PlayWavech& from) {
    m_FileName = from.m_FileName;
    m_Channel = from.m_Channel;
    m_ResourceKey = from.m_ResourceKey;
    m_Repeat = from.m_Repeat;
    // Sharing also keeps the copy equal to a bound source, because IsEqual compares the resource
    // pointers.
    ShareResource(from);
}

void PLAYWAVE::SetSound(const QVCString& name, i16 key, u16 repeat, QVCBaseObject* owner) {
    // Bind would keep the resource of the old name, so a change of name drops it first. The same
    // name keeps its resource, even with a new key.
    if (m_Resource != nullptr && !(m_FileName == name)) {
        ReleaseResource(m_Resource);
        // Without this, Bind would take the released pointer for a valid binding.
        m_Resource = nullptr;
    }
    m_FileName = name;
    m_Channel = 0;
    m_ResourceKey = key;
    m_Repeat = RepeatOnce(repeat);
    m_Owner = owner;
    // With key -1 the sound stays unbound, in step with Execute, which plays nothing for that key.
    if (key != -1) Bind(key);
}

StopWavech::StopWavech(const QVCActionName& type) : QVCMediaAction(type, WaveResourceType()) {}

i16 StopWavech::Load(QVCStream* stream, QVCBaseObject*) {
    if (!ReadName(stream, m_FileName)) return 0;
    if (!m_FileName.IsEmpty()) Bind(1);
    return 1;
}

i16 StopWavech::Execute() {
    // Ends the playing instead of pausing it: the wave resource stops its channel and then runs
    // the base class's finish.
    if (m_Resource != nullptr) m_Resource->FinishPlaying();
    return 1;
}

i16 StopWavech::Start() {
    return StartAtOnce(this);
}

i16 StopWavech::Describe(QVCString* out) {
    if (out) *out = m_FileName;
    return 1;
}

SeekWavech::SeekWavech(const QVCActionName& type) : QVCMediaAction(type, WaveResourceType()) {}

i16 SeekWavech::Load(QVCStream* stream, QVCBaseObject*) {
    ReadString(*stream, m_FileName);
    ReadU16BE(*stream, m_Position);
    if (stream->HadShortRead()) return 0;
    if (!m_FileName.IsEmpty()) Bind(1);
    return 1;
}

i16 SeekWavech::Execute() {
    if (m_Resource == nullptr) return 0;
    // Remembered before the pause, so that a wave that was not playing is moved without being
    // started.
    const bool played = m_Resource->IsPlaying() != 0;
    if (played) m_Resource->Pause();
    // For a wave, Stop only moves the reader to a block and leaves the channel alone, which is why
    // the pause and resume are done around it.
    m_Resource->Stop(m_Position);
    if (played) m_Resource->Resume();
    return 0;
}

i16 SeekWavech::Start() {
    return StartAtOnce(this);
}

// ---------------------------------------------------------------------------------------------------------
// Registration

namespace {

template <class T>
QVCAction* Create(const QVCActionName& type) {
    // Gives null when memory runs out. The type is passed in because several registered names
    // share one class.
    return new (std::nothrow) T(type);
}

// A new action of the source's type with its base fields and its own.
template <class T>
QVCAction* Clone(const QVCAction* source) {
    // The cast is unchecked: the class given in a registration must be the class, or a base of the
    // class, that its creator makes.
    const auto* from = static_cast<const T*>(source);
    auto* clone = new (std::nothrow) T(source->GetType());
    if (clone == nullptr) return nullptr;
    clone->CopyBaseFields(source);
    clone->CopyFields(*from);
    return clone;
}

template <class T>
i16 Compare(const QVCAction* a, const QVCAction* b) {
    return static_cast<const T*>(a)->IsEqual(*static_cast<const T*>(b)) ? 1 : 0;
}

QVCAction* CloneStopPics(const QVCAction* source) {
    auto* clone = new (std::nothrow) StopPics(source->GetType());
    if (clone == nullptr) return nullptr;
    clone->CopyBaseFields(source);
    clone->SetFileName(static_cast<const StopPics*>(source)->GetFileName());
    // The copy needs the resource from here, since StopPics::Execute does not bind.
    clone->ShareResource(*static_cast<const StopPics*>(source));
    return clone;
}

QVCAction* CloneSeekPics(const QVCAction* source) {
    const auto* from = static_cast<const SeekPics*>(source);
    auto* clone = new (std::nothrow) SeekPics(source->GetType());
    if (clone == nullptr) return nullptr;
    clone->CopyBaseFields(source);
    clone->SetFileName(from->GetFileName());
    clone->m_Frame = from->m_Frame;
    clone->ShareResource(*from);
    return clone;
}

QVCAction* CloneStopWavech(const QVCAction* source) {
    auto* clone = new (std::nothrow) StopWavech(source->GetType());
    if (clone == nullptr) return nullptr;
    clone->CopyBaseFields(source);
    // The copy gets the name but no resource. StopWavech::Start executes the action it is called
    // on, not a copy.
    clone->SetFileName(static_cast<const StopWavech*>(source)->GetFileName());
    return clone;
}

QVCAction* CloneSeekWavech(const QVCAction* source) {
    const auto* from = static_cast<const SeekWavech*>(source);
    auto* clone = new (std::nothrow) SeekWavech(source->GetType());
    if (clone == nullptr) return nullptr;
    clone->CopyBaseFields(source);
    clone->SetFileName(from->GetFileName());
    clone->m_Position = from->m_Position;
    return clone;
}

i16 CompareStopPics(const QVCAction* a, const QVCAction* b) {
    // Needs only the shared base class, so CompareStopWavech can use it for waves too.
    return static_cast<const QVCMediaAction*>(a)->GetFileName() ==
                   static_cast<const QVCMediaAction*>(b)->GetFileName()
               ? 1
               : 0;
}

i16 CompareSeekPics(const QVCAction* a, const QVCAction* b) {
    const auto* x = static_cast<const SeekPics*>(a);
    const auto* y = static_cast<const SeekPics*>(b);
    return x->GetFileName() == y->GetFileName() && x->m_Frame == y->m_Frame ? 1 : 0;
}

i16 CompareStopWavech(const QVCAction* a, const QVCAction* b) {
    // Wave stops must also have the same owner, while picture stops are compared by name alone.
    return CompareStopPics(a, b) && a->GetOwner() == b->GetOwner() ? 1 : 0;
}

i16 CompareSeekWavech(const QVCAction* a, const QVCAction* b) {
    const auto* x = static_cast<const SeekWavech*>(a);
    const auto* y = static_cast<const SeekWavech*>(b);
    return x->GetFileName() == y->GetFileName() && x->m_Position == y->m_Position &&
                   a->GetOwner() == b->GetOwner()
               ? 1
               : 0;
}

QVCActionName& Handle(int which) {
    // Created on the first call, so it is ready whichever static object asks first, and never
    // deleted, so references to its entries last until the program ends. The size must cover every
    // number registered below, as the index is not checked.
    static QVCActionName* handles = new QVCActionName[13];
    return handles[which];
}

// The number names the static object and also picks the handle, so it must be unique and within
// the table.
#define QUARN_MEDIA_ACTION(n, name, creator, copier, comparer)                                               \
    const QVCActionRegistration g_Action##n(name, ToAnyFunction(creator), ToAnyFunction(copier),             \
                                            ToAnyFunction(comparer), &Handle(n))

// Comparing through QVCPicsAction is enough because PlayPics adds no fields of its own.
QUARN_MEDIA_ACTION(0, "PlayPics", &Create<PlayPics>, &Clone<PlayPics>, &Compare<QVCPicsAction>);
QUARN_MEDIA_ACTION(1, "OLDPICS", &Create<PlayPics>, &Clone<PlayPics>, &Compare<QVCPicsAction>);
QUARN_MEDIA_ACTION(2, "StopPics", &Create<StopPics>, &CloneStopPics, &CompareStopPics);
QUARN_MEDIA_ACTION(3, "SeekPics", &Create<SeekPics>, &CloneSeekPics, &CompareSeekPics);
QUARN_MEDIA_ACTION(4, "PlayWavech", &Create<PlayWavech>, &Clone<PlayWavech>, &Compare<PlayWavech>);
QUARN_MEDIA_ACTION(5, "ANPlayWavech", &Create<PlayWavech>, &Clone<PlayWavech>, &Compare<PlayWavech>);
QUARN_MEDIA_ACTION(6, "TRPlayWavech", &Create<PlayWavech>, &Clone<PlayWavech>, &Compare<PlayWavech>);
// PlayNavigationSoundFile asks for handle 7 by number, so renumbering this entry means changing it
// there too.
QUARN_MEDIA_ACTION(7, "PLAYWAVE", &Create<PLAYWAVE>, &Clone<PLAYWAVE>, &Compare<PlayWavech>);
QUARN_MEDIA_ACTION(8, "PlayAmbientSound", &Create<PLAYWAVE>, &Clone<PLAYWAVE>, &Compare<PlayWavech>);
QUARN_MEDIA_ACTION(9, "StopWavech", &Create<StopWavech>, &CloneStopWavech, &CompareStopWavech);
QUARN_MEDIA_ACTION(10, "STOPWAVE", &Create<StopWavech>, &CloneStopWavech, &CompareStopWavech);
QUARN_MEDIA_ACTION(11, "SeekWavech", &Create<SeekWavech>, &CloneSeekWavech, &CompareSeekWavech);
QUARN_MEDIA_ACTION(12, "SEEKWAVE", &Create<SeekWavech>, &CloneSeekWavech, &CompareSeekWavech);

#undef QUARN_MEDIA_ACTION

} // namespace

void PlayNavigationSoundFile(const QVCString& path) {
    // The working copy that the scheduler plays keeps the resource while it plays; when it is done the
    // resource goes, with its channel.
    PLAYWAVE sound(Handle(7));
    // The repeat of 65535 becomes 1 in RepeatOnce, so the sound plays once. Key 0 is not -1, so
    // the resource is bound here, before Start.
    sound.SetSound(path, 0, 0xffff, nullptr);
    sound.Start();
}

void RegisterMediaActions() {
    // The action types above register themselves through static objects; this call only installs
    // the player for navigation sounds.
    SetNavigationSoundPlayer(&PlayNavigationSoundFile);
}
