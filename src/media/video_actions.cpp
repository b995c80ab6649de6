/*
 * Three kinds of action play, seek and stop a digital video. Each is registered under its tag with
 * functions that create, copy and compare it, and is then filled by a set-up or from a stream,
 * which fetches the video resource by name. Executing an action drives that resource, or answers 0
 * when none was found. An action counts as a user of its resource, so a use is released before the
 * pointer is replaced and again on destruction, while a copy adds itself as a further user.
 */
#include "media/video_actions.h"

#include "engine/digital_video.h"
#include "engine/product.h"
#include "engine/product_services.h"
#include "engine/title_data.h"
#include "foundation/stream.h"
#include "media/video_resource.h"

#include <new>

namespace {

// The three slots are 0 for play, 1 for stop and 2 for seek. They are made on first use, so they
// exist whenever a static initialiser asks for one, and they are not destroyed at exit, so
// references to them stay good.
QVCActionName& Handle(int which) {
    static auto* handles = new QVCActionName[3];
    return handles[which];
}

template <class T>
QVCAction* Create(const QVCActionName& type) {
    auto* action = new (std::nothrow) T(type);
    if (action != nullptr) action->SetOwner(nullptr);
    return action;
}

// The source must really be a T, since the cast is unchecked; registering the function under T's
// own tag is what ties the two together. The base fields go first, then CopyFrom adds the fields
// of T and makes the copy a user of the source's video.
template <class T>
QVCAction* Copy(const QVCAction* source) {
    auto* copy = new (std::nothrow) T(source->GetType());
    if (copy == nullptr) return nullptr;
    copy->CopyBaseFields(source);
    copy->CopyFrom(*static_cast<const T*>(source));
    return copy;
}

// The answer is 1 for equal and 0 for different, not a three-way order.
i16 ComparePlay(const QVCAction* a, const QVCAction* b) {
    return static_cast<const QVCBasePlayVideoAction*>(a)->IsEqual(*static_cast<const QVCBasePlayVideoAction*>(b))
               ? 1
               : 0;
}

// Two seek actions never compare as equal, not even an action with itself.
i16 CompareSeek(const QVCAction*, const QVCAction*) {
    return 0;
}

// The name alone decides; owner and fetched resource play no part.
i16 CompareStop(const QVCAction* a, const QVCAction* b) {
    return static_cast<const QVCBaseStopVideoAction*>(a)->m_ResourceName ==
                   static_cast<const QVCBaseStopVideoAction*>(b)->m_ResourceName
               ? 1
               : 0;
}

// The slot given here is the one PlayVideoActionType answers, so the index must agree between the
// two. The same holds for the stop and seek registrations below.
const QVCActionRegistration g_PlayVideo("_playv", ToAnyFunction(&Create<QVCBasePlayVideoAction>),
                                        ToAnyFunction(&Copy<QVCBasePlayVideoAction>), ToAnyFunction(&ComparePlay),
                                        &Handle(0));
const QVCActionRegistration g_StopVideo("_stopv", ToAnyFunction(&Create<QVCBaseStopVideoAction>),
                                        ToAnyFunction(&Copy<QVCBaseStopVideoAction>), ToAnyFunction(&CompareStop),
                                        &Handle(1));
const QVCActionRegistration g_SeekVideo("_seekv", ToAnyFunction(&Create<QVCBaseSeekVideoAction>),
                                        ToAnyFunction(&Copy<QVCBaseSeekVideoAction>), ToAnyFunction(&CompareSeek),
                                        &Handle(2));

// The video resource of the name from the cache, for the action; null when none is had.
QVCDigitalVideo* FetchVideo(QVCAction* action, const QVCString& name, u32 param) {
    QVCResource* resource = action->GetResource(action->GetResourceType(), name, 0, param);
    auto* video = dynamic_cast<QVCDigitalVideo*>(resource);
    // A resource of another class cannot be driven here, so the use just obtained is given back
    // rather than left behind when null is answered.
    if (resource != nullptr && video == nullptr) action->ReleaseResource(resource);
    return video;
}

// The copy uses the resource too.
void Share(QVCDigitalVideo*& to, QVCDigitalVideo* from, QVCAction* user) {
    // The old pointer is overwritten without being released, so callers must call Release on it
    // first.
    to = from;
    if (to != nullptr) to->AddUser(user);
}

// Clearing the caller's pointer makes a second call harmless, so the set-ups, loads, copies and
// destructors can all call this without checking.
void Release(QVCAction* action, QVCDigitalVideo*& resource) {
    if (resource != nullptr) action->ReleaseResource(resource);
    resource = nullptr;
}

} // namespace

const QVCActionName& PlayVideoActionType() {
    return Handle(0);
}
const QVCActionName& StopVideoActionType() {
    return Handle(1);
}
const QVCActionName& SeekVideoActionType() {
    return Handle(2);
}

QVCAction* CreateVideoAction(const QVCActionName& type, const QVCResourceTypeName* resourceType) {
    QVCAction* action = CreateActionByType(type);
    // Passing no resource type selects the video type. An action that could not be created is
    // passed on as null.
    if (action != nullptr) action->SetResourceType(resourceType != nullptr ? *resourceType : VideoResType());
    return action;
}

// ---------------------------------------------------------------------------------------------------------
// "_playv"

QVCBasePlayVideoAction::QVCBasePlayVideoAction(const QVCActionName& type) : QVCAction(type) {
    m_ResourceType = VideoResType();
}

QVCBasePlayVideoAction::~QVCBasePlayVideoAction() {
    Release(this, m_Resource);
}

// The order of the reads is the stored layout and must not change. The result tells whether the
// data was complete, not whether the video was found: 1 is answered even with no resource, and
// Execute then answers 0.
i16 QVCBasePlayVideoAction::Load(QVCStream* stream, QVCBaseObject* owner) {
    QVCStream& s = *stream;
    CheckClassHeader(s, "QVCBasePlayVideoAction");
    if (const QVCTitleData* data = Product().GetTitleData()) {
        data->ReadTableString(s, m_ResourceName);
    } else {
        // Without title data the name cannot be looked up, but its 16-bit value is still consumed
        // so that the following fields are read from the right place.
        i16 unused = 0;
        ReadI16(s, unused);
    }
    u16 param = 0;
    i32 value = 0;
    ReadI16(s, m_From);
    ReadI16(s, m_To);
    ReadU16BE(s, param);
    // The unsigned value is reinterpreted as signed, and the fetch below widens it with its sign:
    // a stored 0xFFFF becomes -1 and reaches the cache as 0xFFFFFFFF.
    m_Param = static_cast<i16>(param);
    ReadI16(s, m_Repeat);
    ReadU16BE(s, m_Spare);
    ReadI16(s, m_ObjectWindow);
    ReadI16(s, m_PanelId);
    u16 zoom = 1;
    ReadU16BE(s, zoom);
    m_Zoom = static_cast<i16>(zoom);
    ReadU16BE(s, m_FullScreen);
    ReadResourceTypeName(s, m_ResourceType);
    (void)value;
    // On a short read the fields above may already have changed, but the owner and the resource
    // stay as they were.
    if (s.HadShortRead()) return 0;
    m_Owner = owner;
    Release(this, m_Resource);
    m_Resource = FetchVideo(this, m_ResourceName, static_cast<u32>(static_cast<i32>(m_Param)));
    return 1;
}

// Copies of an action share one video, so these values are written again right before each
// PlayDevice call; otherwise the settings of whichever action played last would apply.
void QVCBasePlayVideoAction::CopyPlacementTo(QVCDigitalVideo* video) const {
    video->m_Repeat = m_Repeat;
    video->m_Zoom = m_Zoom;
    video->m_FullScreen = m_FullScreen;
    video->m_ObjectWindow = static_cast<u32>(m_ObjectWindow);
    video->m_PanelId = static_cast<u32>(m_PanelId);
    video->m_OptionWord = m_OptionWord;
}

i16 QVCBasePlayVideoAction::Execute() {
    if (m_Resource == nullptr) return 0;
    m_Resource->m_From = m_From;
    m_Resource->m_To = m_To;
    CopyPlacementTo(m_Resource);
    const i16 played = m_Resource->PlayDevice();
    // PlayDevice can succeed without the video running, so both are required. IsDone relies on
    // this flag to notice the end of a run that this action started.
    m_Played = played && m_Resource->IsPlaying() ? 1 : 0;
    return played;
}

u32 QVCBasePlayVideoAction::GetPosition() {
    return m_Resource != nullptr ? static_cast<u32>(m_Resource->GetPosition()) : 0;
}

// Unlike Execute, this leaves the resource's start and end alone, so it plays whatever range was
// last set there.
i16 QVCBasePlayVideoAction::PassToResource() {
    if (m_Resource == nullptr) return 0;
    CopyPlacementTo(m_Resource);
    const i16 played = m_Resource->PlayDevice();
    m_Played = played && m_Resource->IsPlaying() ? 1 : 0;
    return played;
}

i16 QVCBasePlayVideoAction::RewindOwner() {
    if (m_Owner != nullptr) m_Owner->Rewind();
    return 1;
}

u32 QVCBasePlayVideoAction::GetLength() {
    return m_Resource != nullptr ? static_cast<u32>(m_Resource->GetLength()) : 0;
}

i16 QVCBasePlayVideoAction::IsRunning() {
    QVCProduct* app = GetApplication();
    // The product's own flag must be set as well; executing a seek action clears it, after which
    // this answers 0.
    return app != nullptr && app->IsVideoPlaying() && m_Resource != nullptr && m_Resource->IsPlaying() ? 1 : 0;
}

i16 QVCBasePlayVideoAction::IsPaused() {
    return m_Resource != nullptr ? static_cast<i16>(m_Resource->IsPaused()) : 0;
}

// Polling this also ends a run: when a video this action started is no longer playing, it calls
// FinishPlaying. The flag is cleared first, so that happens once per run even if the call leads
// back here. The answer is m_Done as it stands afterwards.
i16 QVCBasePlayVideoAction::IsDone() {
    if (!m_Done && m_Played && m_Resource != nullptr && !m_Resource->IsPlaying()) {
        m_Played = 0;
        m_Resource->FinishPlaying();
    }
    return m_Done;
}

void QVCBasePlayVideoAction::SetDone(u16 value) {
    // Marking the action done forgets the run, so IsDone will not finish the resource afterwards.
    // A zero value leaves the run as it is.
    if (value) m_Played = 0;
    QVCAction::SetDone(value);
}

i16 QVCBasePlayVideoAction::StopResource(u32 position) {
    return m_Resource != nullptr ? m_Resource->Stop(position) : 0;
}

QVCResource* QVCBasePlayVideoAction::GetCurrentResource() {
    return m_Resource;
}

i16 QVCBasePlayVideoAction::StartResourceTimerFor(QVCObject* object) {
    return m_Resource != nullptr ? m_Resource->StartTimerFor(object) : 0;
}

i16 QVCBasePlayVideoAction::StopResourceTimerFor(QVCObject* object) {
    return m_Resource != nullptr ? m_Resource->StopTimerFor(object) : 0;
}

// Settings, owner and the fetched resource pointer must all match, so the same settings under
// different owners are unequal. Progress, such as m_Played, is ignored.
bool QVCBasePlayVideoAction::IsEqual(const QVCBasePlayVideoAction& o) const {
    return m_ResourceName == o.m_ResourceName && m_From == o.m_From && m_To == o.m_To && m_Repeat == o.m_Repeat &&
           m_Param == o.m_Param && m_Spare == o.m_Spare && m_Resource == o.m_Resource && m_Owner == o.m_Owner &&
           m_Zoom == o.m_Zoom && m_FullScreen == o.m_FullScreen && m_PanelId == o.m_PanelId &&
           m_ObjectWindow == o.m_ObjectWindow && m_OptionWord == o.m_OptionWord && m_Type.m_Id == o.m_Type.m_Id &&
           m_ResourceType.m_Id == o.m_ResourceType.m_Id;
}

bool QVCBasePlayVideoAction::Setup(const QVCString& name, i32 from, i32 to, i16 param, i32 repeat, u16 spare,
                                   QVCBaseObject* owner, i32 objectWindow, i32 panelId, i16 zoom, u16 fullScreen) {
    m_ResourceName = name;
    m_From = from;
    m_To = to;
    m_Param = param;
    m_Repeat = repeat;
    m_Spare = spare;
    m_Zoom = zoom;
    m_FullScreen = fullScreen;
    // Both a window and a panel are needed. When either is 0, the name, range and other values
    // above are already stored, but the window, panel and owner keep their earlier values.
    if (objectWindow == 0 || panelId == 0) {
        // An earlier set-up's resource is not kept.
        Release(this, m_Resource);
        return false;
    }
    m_ObjectWindow = objectWindow;
    m_PanelId = panelId;
    // Repeat counts of 0 and -1 both mean one run here; 3 stays 3. Load does no such mapping and
    // keeps the stored value.
    if (m_Repeat == 0 || m_Repeat == -1) m_Repeat = 1;
    m_Owner = owner;
    return Fetch();
}

bool QVCBasePlayVideoAction::Fetch() {
    Release(this, m_Resource);
    m_Resource = FetchVideo(this, m_ResourceName, static_cast<u32>(static_cast<i32>(m_Param)));
    return m_Resource != nullptr;
}

// m_Played is not taken over, so the copy does not try to finish a run that the source started.
void QVCBasePlayVideoAction::CopyFrom(const QVCBasePlayVideoAction& s) {
    m_ResourceName = s.m_ResourceName;
    m_From = s.m_From;
    m_To = s.m_To;
    m_Repeat = s.m_Repeat;
    m_Param = s.m_Param;
    m_Spare = s.m_Spare;
    m_Owner = s.m_Owner;
    m_Zoom = s.m_Zoom;
    m_FullScreen = s.m_FullScreen;
    m_PanelId = s.m_PanelId;
    m_ObjectWindow = s.m_ObjectWindow;
    m_OptionWord = s.m_OptionWord;
    Release(this, m_Resource);
    Share(m_Resource, s.m_Resource, this);
}

// ---------------------------------------------------------------------------------------------------------
// "_seekv"

QVCBaseSeekVideoAction::QVCBaseSeekVideoAction(const QVCActionName& type) : QVCAction(type) {
    m_ResourceType = VideoResType();
}

QVCBaseSeekVideoAction::~QVCBaseSeekVideoAction() {
    Release(this, m_Resource);
}

bool QVCBaseSeekVideoAction::Setup(const QVCString& name, i32 position, QVCBaseObject* owner) {
    m_ResourceName = name;
    m_Position = position;
    m_Owner = owner;
    m_Param = 1;
    Release(this, m_Resource);
    m_Resource = FetchVideo(this, m_ResourceName, static_cast<u32>(m_Param));
    return m_Resource != nullptr;
}

// The range is set to run from the position to the end of the video before playing is ended there.
// With position 120 and length 900, the resource gets 120 and 900 and is then stopped at 120. A
// play action's own Execute replaces this range.
i16 QVCBaseSeekVideoAction::Execute() {
    if (m_Resource == nullptr) return 0;
    m_Resource->m_From = m_Position;
    m_Resource->m_To = m_Resource->GetLength();
    m_Resource->FinishPlaying();
    m_Resource->Stop(static_cast<u32>(m_Position));
    if (QVCProduct* app = GetApplication()) app->ClearVideoPlaying();
    return 1;
}

QVCResource* QVCBaseSeekVideoAction::GetCurrentResource() {
    return m_Resource;
}

void QVCBaseSeekVideoAction::CopyFrom(const QVCBaseSeekVideoAction& s) {
    m_ResourceName = s.m_ResourceName;
    m_Position = s.m_Position;
    m_Param = s.m_Param;
    Release(this, m_Resource);
    Share(m_Resource, s.m_Resource, this);
}

// ---------------------------------------------------------------------------------------------------------
// "_stopv"

QVCBaseStopVideoAction::QVCBaseStopVideoAction(const QVCActionName& type) : QVCAction(type) {
    m_ResourceType = VideoResType();
}

QVCBaseStopVideoAction::~QVCBaseStopVideoAction() {
    Release(this, m_Resource);
}

// The name is read directly from the stream, not through the title's table as the play action
// does. As there, a short read keeps the earlier owner and resource, and a missing video still
// answers 1.
i16 QVCBaseStopVideoAction::Load(QVCStream* stream, QVCBaseObject* owner) {
    CheckClassHeader(*stream, "QVCBaseStopVideoAction");
    ReadString(*stream, m_ResourceName);
    if (stream->HadShortRead()) return 0;
    m_Owner = owner;
    Release(this, m_Resource);
    m_Resource = FetchVideo(this, m_ResourceName, m_Word);
    return 1;
}

bool QVCBaseStopVideoAction::Setup(const QVCString& name, QVCBaseObject* owner) {
    m_ResourceName = name;
    m_Owner = owner;
    Release(this, m_Resource);
    m_Resource = FetchVideo(this, m_ResourceName, m_Word);
    return m_Resource != nullptr;
}

// Ends playing without choosing a position and, unlike the seek action, does not itself clear the
// product's playing flag.
i16 QVCBaseStopVideoAction::Execute() {
    if (m_Resource == nullptr) return 0;
    m_Resource->FinishPlaying();
    return 1;
}

QVCResource* QVCBaseStopVideoAction::GetCurrentResource() {
    return m_Resource;
}

void QVCBaseStopVideoAction::CopyFrom(const QVCBaseStopVideoAction& s) {
    m_ResourceName = s.m_ResourceName;
    Release(this, m_Resource);
    Share(m_Resource, s.m_Resource, this);
}
