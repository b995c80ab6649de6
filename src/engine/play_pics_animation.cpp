/*
 * Adapts one media-store action to the interface the engine's animations use. The adapter owns the
 * action, forwards running, position and resource calls to it, and reaches its inherited fields
 * through a small subclass. Installing puts a maker function into the factory slot, from which
 * animations are then made. Set-up has to come first: until a resource is bound, the resource
 * calls do nothing or give fixed answers.
 */
#include "engine/play_pics_animation.h"

#include "engine/picture_animation.h"
#include "engine/resource.h"
#include "foundation/registry.h"
#include "media/media_actions.h"
#include "media/media_resource.h"

#include <new>

namespace {

// "PlayPics" with the fields the engine's animations set.
class EnginePics : public PlayPics {
public:
    using PlayPics::PlayPics;
    void SetRewindOwner(u16 on) { m_RewindOwner = on; }
    void SetWait(u16 wait) { m_CompletesAtOnce = wait; }
    void SetEndMode(u16 mode) { m_EndMode = mode; }
    void SetOrigin(QVCPoint at) { m_Origin = at; }
    QVCResource* Resource() const { return m_Resource; }
    // Clearing the pointer after the release makes a second call do nothing, and the queries of
    // the adapter then give their answers for no resource.
    void Release() {
        if (m_Resource == nullptr) return;
        ReleaseResource(m_Resource);
        m_Resource = nullptr;
    }
};

// The engine's animation over one "PlayPics" action, which it owns.
class PlayPicsAnimation : public QVCPictureAnimationAction {
public:
    PlayPicsAnimation(const QVCActionName& type, EnginePics* pics) : QVCPictureAnimationAction(type), m_Pics(pics) {}
    ~PlayPicsAnimation() override {
        // The inner action comes off the scheduler's levels before it is deleted, or a level could
        // be left holding a pointer to freed memory.
        ForgetScheduledAction(m_Pics);
        delete m_Pics;
    }

    i16 Execute() override { return m_Pics->Execute(); }
    i16 Trigger(u16 asCopy) override { return m_Pics->Trigger(asCopy); }
    i16 IsRunning() override { return m_Pics->IsRunning(); }
    i16 IsDone() override { return m_Pics->IsDone(); }
    u32 GetPosition() override { return m_Pics->GetPosition(); }
    QVCResource* GetCurrentResource() override { return m_Pics->GetCurrentResource(); }

    i16 SetUpAnimation(const QVCString& path, i32 /*channel*/, i32 repeat, u16 firstFlag, QVCObject* host,
                       QVCPoint at) override {
        // The set-up takes a repeat of -1 (65535) as once; its channel is the action's own, 0.
        m_Pics->SetAll(path, 1, 0, firstFlag, static_cast<u16>(repeat), 0, m_Pics->RewindsOwner(), at.x, at.y);
        // A host that is not a base object casts to null, which leaves the action without an
        // owner.
        m_Pics->SetOwner(dynamic_cast<QVCBaseObject*>(host));
        return m_Pics->Bind(m_Pics->GetResourceKey()) ? 1 : 0;
    }
    void SetWaitFlag(u16 wait) override { m_Pics->SetWait(wait); }
    void SetPlayMode(i32 mode) override { m_Pics->SetEndMode(static_cast<u16>(mode)); }
    // The media store's action draws in its owner's panel: no window of its own.
    void SetOwnerWindow(plat::WindowHandle) override {}
    // The frames are laid over what lies under them, leaving out the transparent colour.
    void ApplyTransparency() override { m_Pics->Stop(); }
    QVCAction* MakeStopAction() override {
        QVCAction* made = CreateActionByName("stoppics");
        auto* stop = dynamic_cast<StopPics*>(made);
        // An unregistered type, a wrong class and a refused target all end here; whatever was made
        // is deleted, so the caller gets a ready action or null.
        if (stop == nullptr || !stop->SetTarget(m_Pics->GetFileName(), m_Pics->GetOwner())) {
            delete made;
            return nullptr;
        }
        return stop;
    }
    void SetRewindFlag(u16 rewind) override { m_Pics->SetRewindOwner(rewind); }
    void MoveTo(QVCPoint at) override { m_Pics->SetOrigin(at); }

    // With no resource bound, the animation counts as not finished but at its start.
    u16 HasFinished() override { return m_Pics->Resource() ? m_Pics->Resource()->IsAtEnd() : 0; }
    u16 IsAtStart() override { return m_Pics->Resource() ? m_Pics->Resource()->IsAtStart() : 1; }
    void RewindAnimation() override {
        if (QVCResource* r = m_Pics->Resource()) r->Stop(0);
    }
    void StopAtStart() override {
        // For this resource, stopping at the start and rewinding are the same call.
        if (QVCResource* r = m_Pics->Resource()) r->Stop(0);
    }
    void PauseAnimation() override {
        if (QVCResource* r = m_Pics->Resource()) r->Pause();
    }
    void ReleaseAnimation() override { m_Pics->Release(); }
    QVCRect GetDrawnArea() override {
        // A resource of another kind, or none, casts to null and yields an empty rectangle.
        const auto* animation = dynamic_cast<const aniRes*>(m_Pics->Resource());
        return animation ? animation->GetDrawnArea() : QVCRect();
    }

private:
    EnginePics* m_Pics; // owned
};

QVCPictureAnimationAction* MakePlayPicsAnimation() {
    QVCActionName type;
    type.m_Id = ActionRegistry().FindId(QVCString("playpics"));
    if (type.m_Id < 0) return nullptr;
    auto* pics = new (std::nothrow) EnginePics(type);
    if (pics == nullptr) return nullptr;
    auto* animation = new (std::nothrow) PlayPicsAnimation(type, pics);
    // Ownership passes to the adapter only once it exists, so after a failed allocation the inner
    // action is deleted here.
    if (animation == nullptr) delete pics;
    return animation;
}

} // namespace

void InstallPlayPicsAnimation() {
    SetPictureAnimationFactory(&MakePlayPicsAnimation);
}
