/*
 * These display objects put videos on a panel: a controller with play and rewind graphics, a
 * control that adds further buttons, a hotspot that plays inside its own rectangle, and a plain
 * video window. Load reads the fields, Prepare builds bitmaps and actions from them, and clicks,
 * messages and timers then trigger the actions and watch for the end of the video. The controls
 * share g_FullScreenAction, which names the full-screen play that holds one busy level. Whoever
 * clears it also ends that level, so the two must change together.
 */
#include "media/video_objects.h"

#include "engine/action.h"
#include "engine/change_page_action.h"
#include "engine/digital_video.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_services.h"
#include "engine/resource.h"
#include "engine/title_services.h"
#include "foundation/rect.h"
#include "foundation/stream.h"
#include "foundation/subscription.h"
#include "graphics/dib.h"
#include "media/video_resource.h"

#include <algorithm>
#include <new>

namespace {

constexpr u32 kControllerTimer = 1000; // ms
constexpr u32 kHotspotTimer = 100;     // ms
constexpr u16 kBackground = 300, kProgressBar = 301, kPlay = 302, kPause = 303, kRewind = 304, kExtra = 305,
              kRewindAtStart = 306, kFullScreenPicture = 350, kPicture = 351, kPlayPressed = 352,
              kPausePressed = 353, kRewindPressed = 354;

// Not owned: it points to one of a control's m_ButtonActions, so DeleteButtonAction has to clear
// it before that action is deleted.
QVCAction* g_FullScreenAction = nullptr;

template <class T>
QVCDisplayObject* Create() {
    return new (std::nothrow) T;
}

const QVCDisplayClassRegistration g_VideoWindow("VideoWindow", ToAnyFunction(&Create<QVCVideoWindow>), nullptr);
const QVCDisplayClassRegistration g_VideoHotspot("VideoHotspot", ToAnyFunction(&Create<QVCVideoHotspot>), nullptr);
const QVCDisplayClassRegistration g_VideoControl("VideoControl", ToAnyFunction(&Create<QVCVideoControl>), nullptr);

const QVCString& Arrow() {
    static const QVCString* arrow = new QVCString("Arrow");
    return *arrow;
}

bool LoadProgramBitmap(QVCDibHandle& out, u16 id) {
    // Frees the bitmap of an earlier call, so Prepare can run repeatedly on the same handles.
    if (out.m_Bitmap != plat::kNoBitmap) plat::DeleteObject(out.m_Bitmap);
    out = LoadBitmapResource(id, 1);
    return out.m_Bitmap != plat::kNoBitmap;
}

i32 PanelIdOf(const QVCDisplayObject* object) {
    const QVCPanelObject* panel = object->GetPanel();
    return panel != nullptr ? panel->GetDefinitionOrId() : 0;
}

QVCEventName OnFinishEvent() {
    QVCEventName event;
    event.m_Id = EventRegistry().FindId("on_finish");
    return event;
}

// The cast is valid only for play actions; OnClick checks for kFullScreenButton before calling
// this.
bool HasDevice(QVCAction* action) {
    const QVCDigitalVideo* video = static_cast<QVCBasePlayVideoAction*>(action)->GetVideo();
    return video != nullptr && video->m_Device != 0;
}

// The "m" files are played once per object.
void SuffixName(QVCString& name, u16& suffixed) {
    if (suffixed) return;
    // Set even when no suffix is added, so the choice is made once. Without the flag a second
    // Prepare would turn "clipm" into "clipmm".
    suffixed = 1;
    if (VideoUsesMmxFiles()) name += "m";
}

} // namespace

u16 VideoUsesMmxFiles() {
    QVCProduct* app = GetApplication();
    return app != nullptr && app->GetTitle() != nullptr ? app->GetTitle()->HasMmx() : 0;
}

QVCAction* GetFullScreenAction() {
    return g_FullScreenAction;
}

// ---------------------------------------------------------------------------------------------------------
// The video controller

QVCVideoController::QVCVideoController() {
    m_CursorName = "Hand";
    m_ResourceType = VideoResType();
}

QVCVideoController::~QVCVideoController() {
    // The timer refers to this object, so it has to stop before the object goes.
    StopTimerFor(this);
}

i16 QVCVideoController::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCResourceController::Load(stream, owner, className)) return 0;
    ReadI16(*stream, m_VideoWindowNumber);
    ReadI16(*stream, m_MessageNumber);
    ReadResourceTypeName(*stream, m_ResourceType);
    return stream->HadShortRead() ? 0 : 1;
}

// Resource, window and panel are the same for each play of this object; only zoom and fullScreen
// differ between the normal, zoomed and full-screen plays.
bool QVCVideoController::SetUpPlay(QVCBasePlayVideoAction* action, i16 zoom, u16 fullScreen) {
    return action->Setup(m_ResourceName, -1, -1, static_cast<i16>(m_Third), 1, 0, this, m_VideoWindowNumber,
                         PanelIdOf(this), zoom, fullScreen);
}

i16 QVCVideoController::Prepare() {
    // No tick should reach the object while its bitmaps and actions are being replaced.
    StopTimerFor(this);
    const struct {
        QVCDibHandle* bitmap;
        u16 id;
    } bitmaps[] = {{&m_Background, kBackground}, {&m_ProgressBar, kProgressBar}, {&m_Play, kPlay},
                   {&m_Pause, kPause},           {&m_Rewind, kRewind},           {&m_Extra, kExtra},
                   {&m_RewindAtStart, kRewindAtStart}};
    // A missing bitmap ends Prepare before the actions are touched, so the previous ones are still
    // in place.
    for (const auto& b : bitmaps)
        if (!LoadProgramBitmap(*b.bitmap, b.id)) return 0;

    // m_PlayAction, m_StopVideo and m_SeekVideo point to these same three objects after an earlier
    // Prepare, so deleting through the base pointers is enough and a second delete would be wrong.
    delete m_Action;
    delete m_StopAction;
    delete m_RewindAction;
    m_Action = m_StopAction = m_RewindAction = nullptr;
    m_PlayAction = static_cast<QVCBasePlayVideoAction*>(CreateVideoAction(PlayVideoActionType(), &m_ResourceType));
    m_StopVideo = static_cast<QVCBaseStopVideoAction*>(CreateVideoAction(StopVideoActionType(), &m_ResourceType));
    m_SeekVideo = static_cast<QVCBaseSeekVideoAction*>(CreateVideoAction(SeekVideoActionType(), &m_ResourceType));
    // The base pointers are still null whenever this runs, so the typed pointers are the sole
    // owners and nothing is deleted twice.
    const auto fail = [this] {
        delete m_PlayAction;
        delete m_StopVideo;
        delete m_SeekVideo;
        m_PlayAction = nullptr;
        m_StopVideo = nullptr;
        m_SeekVideo = nullptr;
        return i16{0};
    };
    if (m_PlayAction == nullptr || m_StopVideo == nullptr || m_SeekVideo == nullptr) return fail();
    // The flag is changed only while the action is idle. ReceiveMessage keeps the same rule when
    // it sets it to 1 for a play started by a message.
    if (!m_PlayAction->IsRunning()) m_PlayAction->SetCompletesAtOnce(0);
    if (!m_StopVideo->IsRunning()) m_StopVideo->SetCompletesAtOnce(0);
    if (!m_SeekVideo->IsRunning()) m_SeekVideo->SetCompletesAtOnce(0);
    if (!SetUpPlay(m_PlayAction, 1, 0) || !m_StopVideo->Setup(m_ResourceName, this) ||
        !m_SeekVideo->Setup(m_ResourceName, 0, this))
        return fail();

    m_Resource = m_PlayAction->GetCurrentResource();
    m_Length = static_cast<i32>(m_PlayAction->GetLength());
    const QVCSize size = BitmapSize(m_Background);
    // The object takes the size of its background and keeps its top left corner: left 100 and a
    // width of 160 give right 260. The sum is made in 64 bits and clamped, so a large left edge
    // cannot overflow.
    m_Rect.right = ClampEdge(i64{m_Rect.left} + size.cx);
    m_Rect.bottom = ClampEdge(i64{m_Rect.top} + size.cy);
    // (0, 0) means that no position was given. The defaults depend on the width and height of
    // m_Rect, so they come after the rectangle is sized.
    if (m_PlayOrigin == QVCPoint(0, 0)) m_PlayOrigin = GetPlayButtonOrigin();
    if (m_RewindOrigin == QVCPoint(0, 0)) m_RewindOrigin = GetRewindButtonOrigin();
    if (m_ProgressOrigin == QVCPoint(0, 0)) m_ProgressOrigin = GetProgressBarOrigin();
    // The areas are relative to the object's top left corner, not to the panel.
    m_PlayArea = AreaAt(m_PlayOrigin, m_Play);
    m_RewindArea = AreaAt(m_RewindOrigin, m_Rewind);
    // From here the base pointers hold the actions too, and the next Prepare deletes them through
    // these.
    m_Action = m_PlayAction;
    m_StopAction = m_StopVideo;
    m_RewindAction = m_SeekVideo;
    return 1;
}

i16 QVCVideoController::ReceiveMessage(i32 message) {
    if (message != m_MessageNumber || m_PlayAction == nullptr) return 1;
    if (!m_PlayAction->IsRunning()) m_PlayAction->SetCompletesAtOnce(1);
    // A message acts as a click on the corner of the play button, in panel coordinates: an object
    // at (100, 50) with the button at (140, 0) gives (240, 50). A control's own OnClick also sees
    // it and ends a full-screen play first.
    const QVCPoint at(m_Rect.left + m_PlayOrigin.x, m_Rect.top + m_PlayOrigin.y);
    OnClick(&at, 0);
    return 1;
}

i16 QVCVideoController::OnTimer(const QVCTimerMessage* /*message*/) {
    if (m_Resource != nullptr && m_Resource->IsAtEnd()) {
        // The timer stops before the action is marked done, and the redraw below then shows the
        // final state.
        StopTimerFor(this);
        if (m_PlayAction != nullptr) m_PlayAction->SetDone(1);
    }
    return Redraw();
}

i16 QVCVideoController::Rewind() {
    StopTimerFor(this);
    return QVCResourceController::Rewind();
}

i16 QVCVideoController::StartTimerFor(QVCObject* object) {
    QVCProduct* app = GetApplication();
    return app != nullptr && app->StartTimer(object, nullptr, kControllerTimer) ? 1 : 0;
}

QVCPoint QVCVideoController::GetPlayButtonOrigin() {
    // Right-aligned at the top: a 20 wide button on a 160 wide object starts at x 140. A button
    // wider than the object starts at 0.
    return QVCPoint(std::max(0, m_Rect.Width() - BitmapSize(m_Play).cx), 0);
}

QVCPoint QVCVideoController::GetProgressBarOrigin() {
    const QVCSize bar = BitmapSize(m_ProgressBar);
    // Centred both ways: a bar 100 wide on an object 160 wide starts at x 30. The difference is
    // raised to 0 before halving, so an oversized bar starts at the edge.
    return QVCPoint(std::max(0, m_Rect.Width() - bar.cx) / 2, std::max(0, m_Rect.Height() - bar.cy) / 2);
}

// ---------------------------------------------------------------------------------------------------------
// "VideoControl"

QVCVideoControl::QVCVideoControl() = default;

QVCVideoControl::~QVCVideoControl() {
    // Unsubscribed first, so no full-screen end is delivered while the buttons are being taken
    // down.
    if (m_FullScreenFinished != nullptr) Unsubscribe(m_FullScreenFinished);
    for (i32 i = 0; i < kButtons; ++i) {
        DeleteButtonAction(i);
        if (m_Bitmaps[i].m_Bitmap != plat::kNoBitmap) plat::DeleteObject(m_Bitmaps[i].m_Bitmap);
    }
}

i16 QVCVideoControl::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCVideoController::Load(stream, owner, className)) return 0;
    QVCStream& s = *stream;
    ReadI16(s, m_Zoom);
    for (i32 i = 0; i < kButtons; ++i) {
        ReadI16(s, m_Kinds[i]);
        // A page number is in the stream only for page buttons, so the kind must be read first.
        if (m_Kinds[i] == kPageButton) ReadU32BE(s, m_PageIds[i]);
        ReadOrigin(s, m_Origins[i]);
        // Checked only after the button's data is read, because the raw kind decides how much
        // there is. Unknown kinds become kNoButton and are skipped from then on.
        if (m_Kinds[i] < kFullScreenButton || m_Kinds[i] > kNoButton) m_Kinds[i] = kNoButton;
    }
    return s.HadShortRead() ? 0 : 1;
}

i16 QVCVideoControl::Prepare() {
    // Comes before the play actions are set up below and in the base Prepare, since both use
    // m_ResourceName.
    SuffixName(m_ResourceName, m_NameSuffixed);
    m_CursorName = "Hand";
    for (i32 i = 0; i < kButtons; ++i) {
        if (m_Kinds[i] == kNoButton) continue;
        // A picture button gets a bitmap but no action, so OnClick passes over it.
        if (!LoadProgramBitmap(m_Bitmaps[i], m_Kinds[i] == kPictureButton ? kPicture : kFullScreenPicture)) return 0;
        DeleteButtonAction(i);
        if (m_Kinds[i] == kPageButton) {
            QVCAction* open = CreateActionByName("openpage");
            // The cast yields null both when no action was made and when it has another class; the
            // target is then left unset.
            if (auto* page = dynamic_cast<QVCOpenPageAction*>(open)) {
                const u32 id = m_PageIds[i];
                page->SetTarget(&id, -1, nullptr);
            }
            m_ButtonActions[i] = open;
        } else if (m_Kinds[i] == kFullScreenButton) {
            auto* play = static_cast<QVCBasePlayVideoAction*>(CreateVideoAction(PlayVideoActionType()));
            if (play != nullptr) SetUpPlay(play, 1, 1);
            m_ButtonActions[i] = play;
        }
    }
    if (!QVCVideoController::Prepare()) return 0;
    // The base Prepare sets the play up with zoom 1, so any other zoom needs a second setup
    // afterwards.
    if (m_Zoom != 1) SetUpPlay(m_PlayAction, static_cast<i16>(m_Zoom), 0);
    // The pressed pictures are optional: unlike the bitmaps above, a missing one does not fail
    // Prepare.
    LoadProgramBitmap(m_PlayPressed, kPlayPressed);
    LoadProgramBitmap(m_PausePressed, kPausePressed);
    LoadProgramBitmap(m_RewindPressed, kRewindPressed);
    // Unlike the base, the control places these whatever was loaded, which is why m_PlayArea and
    // m_RewindArea are built again below.
    m_PlayOrigin = GetPlayButtonOrigin();
    m_RewindOrigin = GetRewindButtonOrigin();
    m_ProgressOrigin = GetProgressBarOrigin();
    // The first button is always placed by the control; the other two keep a loaded position
    // unless it is (0, 0).
    m_Origins[0] = GetButton1Origin();
    if (m_Origins[1] == QVCPoint(0, 0)) m_Origins[1] = GetButton2Origin();
    if (m_Origins[2] == QVCPoint(0, 0)) m_Origins[2] = GetButton3Origin();
    for (i32 i = 0; i < kButtons; ++i)
        if (m_Kinds[i] != kNoButton) m_Areas[i] = AreaAt(m_Origins[i], m_Bitmaps[i]);
    m_PlayArea = AreaAt(m_PlayOrigin, m_Play);
    m_RewindArea = AreaAt(m_RewindOrigin, m_Rewind);
    // Prepare may run more than once, and a second subscription would lose the pointer that
    // OnPostNotify compares and the destructor releases.
    if (m_FullScreenFinished == nullptr)
        m_FullScreenFinished = SubscribeToEvent(this, OnFullScreenFinishedEvent(), 0, GetApplication());
    return 1;
}

i16 QVCVideoControl::Open() {
    QVCProduct* app = GetApplication();
    // The title's wish overrides the object's own setting and has to be applied before the base
    // Open runs.
    if (app != nullptr && app->GetTitle() != nullptr && app->GetTitle()->m_AutoPlaySuppressed) m_AutoPlay = 0;
    return QVCResourceController::Open();
}

// Also serves empty slots, since deleting null does nothing; Prepare relies on this the first time
// it runs.
void QVCVideoControl::DeleteButtonAction(i32 i) {
    // The full-screen play in progress ends with its action, which is done then.
    if (m_ButtonActions[i] != nullptr && g_FullScreenAction == m_ButtonActions[i]) {
        EndFullScreen();
        m_ButtonActions[i]->SetDone(1);
    }
    delete m_ButtonActions[i];
    m_ButtonActions[i] = nullptr;
}

bool QVCVideoControl::EndFullScreen() {
    if (g_FullScreenAction == nullptr) return false;
    // Cleared before EndBusy, so a call that comes back here from within it finds null and does
    // not end the level twice. The result tells the caller whether there was a play to end.
    g_FullScreenAction = nullptr;
    if (QVCProduct* app = GetApplication()) app->EndBusy();
    return true;
}

i16 QVCVideoControl::OnClick(const QVCPoint* point, u16 flags) {
    if (!IsVisible()) return 1;
    // During a full-screen play a click anywhere only ends that play; its point is not tested
    // against the buttons.
    if (g_FullScreenAction != nullptr) {
        // The busy level of the full-screen play ends here, and not again when its end is heard.
        g_FullScreenAction = nullptr;
        ServiceResources(0);
        if (QVCProduct* app = GetApplication()) app->EndBusy();
        return 1;
    }
    if (point != nullptr) {
        // Button areas are relative to the object: a click at (250, 70) on an object at (100, 50)
        // is tested as (150, 20).
        const QVCPoint at(point->x - m_Rect.left, point->y - m_Rect.top);
        for (i32 i = 0; i < kButtons; ++i) {
            if (!IsButton(i) || m_ButtonActions[i] == nullptr || !m_Areas[i].Contains(at)) continue;
            ServiceResources(0);
            // Only a full-screen play holds a busy level until its end is heard; a page button's page
            // ends its own busy level when it opens, and a video without a device plays nothing to end.
            if (m_Kinds[i] == kFullScreenButton && HasDevice(m_ButtonActions[i])) {
                // Set before Trigger, so a play that ends at once is still recognised and its busy
                // level is given back.
                g_FullScreenAction = m_ButtonActions[i];
                if (QVCProduct* app = GetApplication()) app->BeginBusy();
            }
            if (m_PlayAction != nullptr) m_PlayAction->SetDone(0);
            // A done flag left from the previous play would make OnTimer end the busy level on its
            // first tick. The watch is set before Trigger so that the start is not missed.
            m_ButtonActions[i]->SetDone(0);
            m_ButtonActions[i]->WatchStart(this);
            m_ButtonActions[i]->Trigger(0);
            return 1;
        }
    }
    // Clicks beside the extra buttons, and calls without a point, are left to the base.
    return QVCResourceController::OnClick(point, flags);
}

i16 QVCVideoControl::OnMouseMove(const QVCPoint* point) {
    if (!IsVisible()) return 1;
    if (point != nullptr) {
        const QVCPoint at(point->x - m_Rect.left, point->y - m_Rect.top);
        for (i32 i = 0; i < kButtons; ++i)
            if (IsButton(i) && m_Areas[i].Contains(at)) {
                Product().SetCursorByName(m_CursorName);
                return 1;
            }
    }
    return QVCResourceController::OnMouseMove(point);
}

void QVCVideoControl::OnPostNotify(QVCSubscription* subscription, void* sender) {
    if (subscription != nullptr && subscription == m_FullScreenFinished) {
        // Only a full-screen play still in progress has a busy level to end; its action is done.
        QVCAction* fullScreen = g_FullScreenAction;
        // EndFullScreen clears the shared pointer, so the copy taken above is needed to mark the
        // action done.
        if (EndFullScreen()) {
            fullScreen->SetDone(1);
            if (m_PlayAction != nullptr) m_PlayAction->SetDone(1);
        }
    }
    QVCResourceController::OnPostNotify(subscription, sender);
}

i16 QVCVideoControl::OnTimer(const QVCTimerMessage* message) {
    // A second way to notice the end, besides the event: whichever comes first clears the shared
    // pointer and the other finds nothing to do. Only this control's own buttons are compared.
    for (QVCAction* action : m_ButtonActions)
        if (action != nullptr && action == g_FullScreenAction && action->IsDone()) EndFullScreen();
    return QVCVideoController::OnTimer(message);
}

i16 QVCVideoControl::Rewind() {
    if (g_FullScreenAction != nullptr) {
        // Cleared before ServiceResources, as in OnClick, so an end heard during that call does
        // not give the busy level back as well.
        g_FullScreenAction = nullptr;
        ServiceResources(0);
        if (QVCProduct* app = GetApplication()) app->EndBusy();
    }
    return QVCVideoController::Rewind();
}

i16 QVCVideoControl::Draw(QVCSlate* slate, const QVCRect* area) {
    if (!IsVisible()) return 1;
    // Drawn first, so the buttons lie on top. They are tested separately because a button may
    // reach outside m_Rect.
    if (area == nullptr || area->Intersects(m_Rect)) QVCResourceController::Draw(slate, area);
    for (i32 i = 0; i < kButtons; ++i) {
        if (m_Kinds[i] == kNoButton) continue;
        QVCRect at = m_Areas[i];
        // The stored area is moved into panel coordinates for the test, while DrawAt is given the
        // relative origin.
        at.Offset(m_Rect.left, m_Rect.top);
        if (area == nullptr || area->Intersects(at)) DrawAt(slate, m_Origins[i], m_Bitmaps[i]);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// "VideoHotspot"

bool QVCVideoHotspotAction::Setup(const QVCRect* rect, QVCPanelObject* panel, const QVCString& name,
                                  QVCBaseObject* owner) {
    m_ResourceName = name;
    m_Owner = owner;
    m_Param = 0;
    // m_Resource may be used below only because a failed fetch returns here.
    if (!Fetch()) return false;
    m_Param = 1;
    m_Spare = 0;
    m_Repeat = 1;
    m_From = 0;
    // The range covers the whole video: a length of 250 gives 0 to 250, played once.
    m_To = m_Resource->GetLength();
    if (rect != nullptr) m_Target = *rect;
    m_Panel = panel;
    return true;
}

i16 QVCVideoHotspotAction::Execute() {
    if (m_Resource == nullptr) return 0;
    // The range is kept in the resource, which other actions can use too, so it is written again
    // before each play.
    m_Resource->m_From = m_From;
    m_Resource->m_To = m_To;
    m_Resource->m_Repeat = m_Repeat;
    const i16 played = m_Resource->PlayInRect(&m_Target, m_Panel);
    // Set only if the video really plays after the call; the return value reports just what
    // PlayInRect answered.
    m_Played = played && m_Resource->IsPlaying() ? 1 : 0;
    return played;
}

QVCVideoHotspot::QVCVideoHotspot() {
    m_CursorName = "Hand";
}

QVCVideoHotspot::~QVCVideoHotspot() {
    // Its timer goes first, whether the video plays, was stopped or never played.
    if (QVCProduct* app = GetApplication()) app->StopTimer(this, -1);
    // m_Opening is 1 only while Open runs; a hotspot destroyed during that time leaves the video
    // alone.
    if (!m_Opening) {
        QVCDigitalVideo* video = Video();
        if (video != nullptr && video->IsPlaying()) {
            ServiceResources(0);
            video->HideWindow();
        }
    }
    // Deleted last, since Video() reaches the video through m_PlayAction.
    delete m_PlayAction;
    delete m_StopAction;
}

QVCDigitalVideo* QVCVideoHotspot::Video() const {
    return m_PlayAction != nullptr ? m_PlayAction->GetVideo() : nullptr;
}

i16 QVCVideoHotspot::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCHotspot::Load(stream, owner, className)) return 0;
    ReadString(*stream, m_VideoName);
    return stream->HadShortRead() ? 0 : 1;
}

i16 QVCVideoHotspot::Prepare() {
    if (QVCProduct* app = GetApplication()) app->StopTimer(this, -1);
    SuffixName(m_VideoName, m_NameSuffixed);
    delete m_StopAction;
    delete m_PlayAction;
    // Nulled at once, so Video() gives null rather than a stale pointer if Prepare returns early.
    m_PlayAction = nullptr;
    m_StopAction = static_cast<QVCBaseStopVideoAction*>(CreateVideoAction(StopVideoActionType()));
    if (m_StopAction == nullptr) return 0;
    m_StopAction->Setup(m_VideoName, this);
    // Made directly and not by CreateVideoAction, because this class plays inside the hotspot's
    // rectangle. If its setup fetches no resource, Execute does nothing and returns 0.
    m_PlayAction = new (std::nothrow) QVCVideoHotspotAction(PlayVideoActionType());
    if (m_PlayAction == nullptr) return 0;
    m_PlayAction->Setup(&m_Rect, GetPanel(), m_VideoName, this);
    return 1;
}

i16 QVCVideoHotspot::Open() {
    m_Opening = 1;
    if (m_PlayAction != nullptr && (m_Style & kStyleAutoPlay)) {
        ServiceResources(0);
        m_PlayAction->WatchStart(this);
        m_PlayAction->Trigger(0);
    }
    m_Opening = 0;
    return 1;
}

i16 QVCVideoHotspot::OnClick(const QVCPoint* point, u16 /*flags*/) {
    if (point == nullptr || !m_Rect.Contains(*point) || m_PlayAction == nullptr) return 1;
    QVCDigitalVideo* video = Video();
    if (video != nullptr && video->IsPlaying()) {
        // A click on a playing video stops it. Hiding the window and firing "on_finish" are left
        // to OnTimer, which notices the stop on a later tick.
        if (m_StopAction != nullptr) m_StopAction->Execute();
        return 1;
    }
    ServiceResources(0);
    m_PlayAction->WatchStart(this);
    m_PlayAction->Trigger(0);
    return 1;
}

i16 QVCVideoHotspot::ReceiveMessage(i32 /*message*/) {
    // The message number is not looked at: any message acts like a click on the rectangle's corner
    // and so starts or stops the video.
    const QVCPoint corner(m_Rect.left, m_Rect.top);
    return OnClick(&corner, 0);
}

void QVCVideoHotspot::OnPreNotify(QVCSubscription* subscription, void* /*sender*/) {
    // Only action notifications with a nonzero value start the polling timer, which OnTimer stops
    // once the video no longer plays.
    if (subscription == nullptr || subscription->m_Kind != QVCSubscription::kAction || subscription->m_Value == 0)
        return;
    if (QVCProduct* app = GetApplication()) app->StartTimer(this, nullptr, kHotspotTimer);
}

i16 QVCVideoHotspot::OnTimer(const QVCTimerMessage* /*message*/) {
    QVCDigitalVideo* video = Video();
    if (video == nullptr || video->IsPlaying()) return 1;
    // Stopped first, so the steps below run once per play. m_PlayAction cannot be null here,
    // because Video() found a video through it. The event comes last, so its listeners find the
    // video stopped and its window hidden.
    if (QVCProduct* app = GetApplication()) app->StopTimer(this, -1);
    ServiceResources(0);
    m_PlayAction->SetDone(1);
    video->FinishPlaying();
    video->Stop(0);
    video->HideWindow();
    FireEvent(OnFinishEvent(), static_cast<u16>(VideoResType().m_Id));
    return 1;
}

i16 QVCVideoHotspot::Rewind() {
    // With the timer stopped, OnTimer does not run and no "on_finish" is fired for a play cut
    // short by a rewind.
    if (QVCProduct* app = GetApplication()) app->StopTimer(this, -1);
    if (QVCDigitalVideo* video = Video()) video->HideWindow();
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// "VideoWindow"

i16 QVCVideoWindow::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    // Sets the object up itself instead of calling a base Load, and reads just a window number and
    // a rectangle.
    InitObject(owner, className);
    Reset();
    ReadI16(*stream, m_WindowNumber);
    ReadClampedRect(*stream, m_Rect);
    return stream->HadShortRead() ? 0 : 1;
}

i16 QVCVideoWindow::OnMouseMove(const QVCPoint* /*point*/) {
    Product().SetCursorByName(Arrow());
    return 1;
}
