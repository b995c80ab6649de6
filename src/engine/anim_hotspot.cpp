#include "engine/anim_hotspot.h"

#include "engine/hotspot.h"
#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_object.h"
#include "engine/picture_animation.h"
#include "engine/product.h"
#include "engine/product_services.h"
#include "engine/resource.h"
#include "foundation/stream.h"

#include <new>

namespace {

QVCDisplayObject* CreateAnimHotspot() {
    return new (std::nothrow) QVCAnimHotspot;
}

QVCEventName& OnFinishHandle() {
    static auto* handle = new QVCEventName;
    return *handle;
}
QVCEventName& OnRewindHandle() {
    static auto* handle = new QVCEventName;
    return *handle;
}

const QVCDisplayClassRegistration g_AnimHotspot("AnimationHotspot", ToAnyFunction(&CreateAnimHotspot), nullptr);
const QVCEventRegistration g_OnFinish("on_finish", &OnFinishHandle());
const QVCEventRegistration g_OnRewind("on_rewind", &OnRewindHandle());

// The panel an animation that plays in a child hosts in: the first panel without the mouse capture of the
// open page of the id.
QVCPanelObject* HostPanelOf(i32 pageId) {
    QVCProductServices& product = Product();
    for (i32 i = 0; i < product.GetOpenPageCount(); ++i) {
        QVCPage* page = product.GetOpenPage(i);
        if (page == nullptr || page->GetId() != pageId || page->GetPageDefinition() == nullptr) continue;
        for (QVCListNode* n = page->GetPageDefinition()->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next)
            if (QVCPanelList::ItemOf(n) != page->GetCapturePanel()) return QVCPanelList::ItemOf(n);
        return nullptr;
    }
    return nullptr;
}

} // namespace

const QVCEventName& OnFinishEvent() {
    return OnFinishHandle();
}
const QVCEventName& OnRewindEvent() {
    return OnRewindHandle();
}
void RegisterAnimHotspotClass() {}

QVCAnimHotspot::QVCAnimHotspot() {
    m_CursorName = "hand";
}

class QVCAnimHotspot::ChildHost : public QVCDisplayObject {
public:
    // In front of the others, so that it never takes the place of the panel's background picture.
    explicit ChildHost(QVCAnimHotspot* hotspot) : m_Hotspot(hotspot) { m_ZOrder = 30000; }
    ~ChildHost() override {
        if (m_Hotspot != nullptr) m_Hotspot->OnChildHostGone();
    }
    QVCAnimHotspot* m_Hotspot; // null once the hotspot lets it go
};

QVCAnimHotspot::~QVCAnimHotspot() {
    DropAnimation();
}

void QVCAnimHotspot::OnChildHostGone() {
    // Set up again where the host is next time.
    m_ChildHost = nullptr;
    DropAnimation();
}

void QVCAnimHotspot::DropAnimation() {
    StopTiming();
    EndPlayingBusy();
    if (m_Animation != nullptr) {
        // The stop action pauses the animation's resource where it is.
        if (m_Stop == nullptr || !m_Stop->Execute()) m_Animation->PauseAnimation();
        ForgetScheduledAction(m_Animation);
    }
    delete m_Animation;
    m_Animation = nullptr;
    delete m_Stop;
    m_Stop = nullptr;
    // The child host belongs to its panel's list: a panel that is emptying deletes it itself.
    if (auto* child = static_cast<ChildHost*>(m_ChildHost.Get())) {
        child->m_Hotspot = nullptr;
        if (QVCPanelObject* panel = child->GetPanel()) panel->GetObjects().Remove(child);
    }
    m_ChildHost = nullptr;
    m_Host = nullptr;
    m_NeedsLoading = 1;
}

QVCDisplayObject* QVCAnimHotspot::MakeChildHost(QVCPanelObject* panel) {
    auto* child = new (std::nothrow) ChildHost(this);
    if (child == nullptr) return nullptr;
    child->InitObject(panel, GetClassName());
    // It only gives the animation its panel's slate and folder: never drawn over, never hit.
    child->SetRect(QVCRect(m_Current.x, m_Current.y, m_Current.x, m_Current.y));
    child->SetState(kStateDisabled);
    if (!panel->GetObjects().Insert(child)) {
        child->m_Hotspot = nullptr;
        delete child;
        return nullptr;
    }
    return child;
}

i16 QVCAnimHotspot::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCDisplayObject::Load(stream, owner, className)) return 0;
    CheckClassHeader(*stream, "QVCAnimHotspot");
    ReadString(*stream, m_AnimationName);
    ReadI16(*stream, m_TargetPageId);
    ReadPoint(*stream, m_Offset);
    m_Offset = QVCPoint(ClampEdge(m_Offset.x), ClampEdge(m_Offset.y));
    ReadI16(*stream, m_Mode);
    ReadU16BE(*stream, m_TransparentFlag);
    ReadU16BE(*stream, m_BusyWhilePlaying);
    ReadI16(*stream, m_Message);
    if (stream->HadShortRead()) return 0;
    m_Current = m_Offset;
    if (!TestStyle(kStyleLoadOnDemand) && !LoadAnimation()) return 0;
    return 1;
}

QVCObject* QVCAnimHotspot::FindHost() {
    // The animation draws on its host's slate: the hotspot's own, which is its panel's.
    if (!TestStyle(kStylePlayInChild)) return this;
    QVCPanelObject* panel = GetPanel();
    QVCPage* page = panel ? panel->GetPage() : nullptr;
    const QVCPageDefinition* definition = page ? page->GetPageDefinition() : nullptr;
    if (definition != nullptr && NamesEqual(definition->m_PageType, ChildPageType())) return this;
    return HostPanelOf(m_TargetPageId);
}

i16 QVCAnimHotspot::LoadAnimation() {
    QVCObject* host = FindHost();
    if (!m_NeedsLoading && m_Animation != nullptr) {
        if (host == m_Host) {
            m_Animation->MoveTo(m_Current);
            return 1;
        }
        // The page it played in has closed (or another took its place): it is set up again there.
        DropAnimation();
    }
    if (host == nullptr) return 0;
    QVCPictureAnimationAction* animation = CreatePictureAnimationAction();
    if (animation == nullptr) return 0;
    // In another page's panel the animation plays in an object of its own there.
    QVCObject* player = host;
    QVCDisplayObject* child = nullptr;
    if (host != this) {
        child = MakeChildHost(static_cast<QVCPanelObject*>(host));
        if (child == nullptr) {
            delete animation;
            return 0;
        }
        player = child;
    }
    const auto dropChild = [child] {
        if (child == nullptr) return;
        static_cast<ChildHost*>(child)->m_Hotspot = nullptr;
        child->GetPanel()->GetObjects().Remove(child);
    };
    // Channel 0: a channel of -1 could never open.
    if (!animation->SetUpAnimation(m_AnimationName, 0, -1, 1, player, m_Current)) {
        delete animation;
        dropChild();
        return 0;
    }
    if (!animation->IsRunning()) {
        animation->SetWaitFlag(0);
        animation->SetPlayMode(2);
    }
    if (!TestStyle(kStyleAutoRewind)) animation->SetRewindFlag(0);
    if (m_TransparentFlag) animation->ApplyTransparency();
    animation->SetOwner(this);
    delete m_Animation;
    m_Animation = animation;
    delete m_Stop;
    m_Stop = animation->MakeStopAction();
    m_Host = host;
    m_ChildHost = child;
    m_NeedsLoading = 0;
    return 1;
}

i16 QVCAnimHotspot::HostIsThere() {
    return (m_Animation != nullptr && FindHost() == m_Host) || LoadAnimation();
}

void QVCAnimHotspot::StartTiming() {
    if (m_Timing) return;
    QVCProduct* app = GetApplication();
    m_Timing = app != nullptr && app->StartTimer(this, nullptr, 0);
}

void QVCAnimHotspot::StopTiming() {
    if (!m_Timing) return;
    if (QVCProduct* app = GetApplication()) app->StopTimer(this, -1);
    m_Timing = 0;
}

void QVCAnimHotspot::BeginPlayingBusy() {
    if (!m_BusyWhilePlaying || m_Busy) return;
    Product().BeginBusy();
    m_Busy = 1;
}

void QVCAnimHotspot::EndPlayingBusy() {
    if (!m_Busy) return;
    Product().EndBusy();
    m_Busy = 0;
}

void QVCAnimHotspot::ReleaseOnDemand() {
    if (TestStyle(kStyleLoadOnDemand) && m_Animation != nullptr) m_Animation->ReleaseAnimation();
}

i16 QVCAnimHotspot::Open() {
    if (!TestStyle(kStyleAutoPlay)) return 1;
    if (TestStyle(kStyleLoadOnDemand) && !LoadAnimation()) return 0;
    if (!HostIsThere()) return 0;
    if (m_Animation->Execute()) {
        BeginPlayingBusy();
        StartTiming();
    }
    return 1;
}

i16 QVCAnimHotspot::OnClick(const QVCPoint* point, u16 flags) {
    if (m_Mode == kClickOnly) {
        if (TestStyle(kStyleResetResources)) ServiceResources(0);
        FireEvent(OnClickEvent(), static_cast<u16>(m_ClassName.m_Id));
        return 1;
    }
    const i16 playing = TestStyle(kStyleResetResources) ? ServiceResources(0) : 0;
    if (flags != 0 || playing) {
        ReleaseOnDemand();
        if (!TestStyle(kStyleAlwaysActive)) return 1;
    }
    if (TestStyle(kStyleLoadOnDemand) && !LoadAnimation()) return 0;
    if (!HostIsThere()) return 0;
    // An animation played to its end (by this hotspot, or by another action of its resource) starts again.
    if (point == nullptr || !m_Rect.Contains(*point)) return 1;
    if (!m_Animation->IsAtStart()) m_Animation->RewindAnimation();
    if (!m_Animation->Trigger(0)) {
        ReleaseOnDemand();
        return 1;
    }
    BeginPlayingBusy();
    StartTiming();
    return 1;
}

i16 QVCAnimHotspot::OnTimer(const QVCTimerMessage* /*message*/) {
    if (m_Animation == nullptr || !m_Animation->IsDone()) return 1;
    if (m_Mode == kClickOnly && FindHost() == m_Host) {
        // An animation that plays by itself loops, while the page it plays in is open.
        m_Animation->StopAtStart();
        if (m_Animation->Trigger(0)) return 1;
    }
    StopTiming();
    RepaintDrawnArea();
    ReleaseOnDemand();
    EndPlayingBusy();
    FireEvent(OnFinishHandle(), static_cast<u16>(m_ClassName.m_Id));
    return 1;
}

void QVCAnimHotspot::RepaintDrawnArea() {
    if (m_Animation == nullptr || m_Host == nullptr || FindHost() != m_Host) return;
    const QVCRect area = m_Animation->GetDrawnArea();
    if (area.IsEmpty()) return;
    // The host is the hotspot itself, which draws on its panel, or the panel of another page.
    auto* panel = dynamic_cast<QVCPanelObject*>(m_Host);
    if (panel == nullptr) panel = GetPanel();
    if (panel != nullptr) panel->InvalidateArea(area);
}

i16 QVCAnimHotspot::Rewind() {
    if (m_Animation != nullptr && m_Animation->IsDone()) StopTiming();
    ReleaseOnDemand();
    FireEvent(OnRewindHandle(), static_cast<u16>(m_ClassName.m_Id));
    return 1;
}

i16 QVCAnimHotspot::ReceiveMessage(i32 message) {
    if (message != m_Message) return 1;
    const QVCPoint corner(m_Rect.left, m_Rect.top);
    return OnClick(&corner, 0);
}

void QVCAnimHotspot::PlaceAtOffset(QVCPoint offset) {
    if (!TestStyle(kStyleFixedPosition)) return;
    QVCDisplayObject::PlaceAtOffset(offset);
    m_Current = QVCPoint(ClampEdge(i64{m_Offset.x} + offset.x), ClampEdge(i64{m_Offset.y} + offset.y));
}
