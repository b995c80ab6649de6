/*
 * Connects the script runtime's sprite calls to SpriteObject and SpritePanel. Each call receives a
 * general display object or panel and casts it to the sprite type at run time. If the cast fails,
 * queries return a neutral value and commands do nothing, so scripts may name an object of another
 * kind. The adapter keeps no state of its own, and InstallSpriteScriptServices has to register it
 * before the runtime can reach it.
 */
#include "script/sprite_services.h"

#include "script/script_host.h"
#include "script/sprite_object.h"
#include "script/sprite_panel.h"

namespace {

class SpriteScriptServices : public QVCScriptSprites {
public:
    // The one place where the kind is tested. A dynamic_cast of null gives null, so a null object
    // is treated like one that is not a sprite.
    static SpriteObject* Sprite(QVCDisplayObject* object) { return dynamic_cast<SpriteObject*>(object); }

    bool IsSprite(QVCDisplayObject* object) override { return Sprite(object) != nullptr; }
    QVCPoint GetPosition(QVCDisplayObject* object) override {
        SpriteObject* s = Sprite(object);
        return s ? s->m_Position : QVCPoint();
    }
    QVCPoint GetHotPoint(QVCDisplayObject* object) override {
        SpriteObject* s = Sprite(object);
        // Here the answer for a non-sprite is (-1, -1), unlike GetPosition, which gives a default
        // point.
        return s ? s->m_HotPoint : QVCPoint(-1, -1);
    }
    QVCRect GetClipTo(QVCDisplayObject* object) override {
        SpriteObject* s = Sprite(object);
        return s ? s->m_ClipTo : QVCRect();
    }
    void MoveTo(QVCDisplayObject* object, QVCPoint p) override {
        if (SpriteObject* s = Sprite(object)) s->MoveTo(p.x, p.y, 1);
    }
    i32 GetFrameCount(QVCDisplayObject* object) override {
        SpriteObject* s = Sprite(object);
        return s ? s->m_FrameCount : 0;
    }
    u16 LoadFrames(QVCDisplayObject* object, i32 first, i32 last) override {
        SpriteObject* s = Sprite(object);
        return s ? s->LoadSpriteFrames(first, last) : 0;
    }
    u16 UnloadFrames(QVCDisplayObject* object, i32 first, i32 last) override {
        SpriteObject* s = Sprite(object);
        return s ? s->UnloadSpriteFrames(first, last) : 0;
    }
    void SetStartPosition(QVCDisplayObject* object, QVCPoint p) override {
        if (SpriteObject* s = Sprite(object)) s->SetStartPosition(p);
    }
    void SetBoundary(QVCDisplayObject* object, const QVCRect& r) override {
        if (SpriteObject* s = Sprite(object)) s->SetBoundary(r);
    }
    void SetClipTo(QVCDisplayObject* object, const QVCRect& r) override {
        if (SpriteObject* s = Sprite(object)) s->SetClipTo(r);
    }
    void AddFollower(QVCDisplayObject* leader, i32 followerId, i32 link) override {
        // Any non-zero link is reduced to 1 before it is passed on; SetLeader does the same.
        if (SpriteObject* s = Sprite(leader)) s->AddFollower(followerId, link ? 1 : 0, 0);
    }
    void SetLeader(QVCDisplayObject* follower, i32 leaderId, i32 link) override {
        if (SpriteObject* s = Sprite(follower)) s->SetLeader(leaderId, link ? 1 : 0, 0);
    }
    bool IsCaptured(QVCDisplayObject* object) override {
        SpriteObject* s = Sprite(object);
        return s && s->TestStateFlag(kSpriteCaptured);
    }
    QVCPoint GetDragOffset(QVCDisplayObject* object) override {
        SpriteObject* s = Sprite(object);
        return s ? s->m_GrabOffset : QVCPoint();
    }
    i32 GetCurrentFrame(QVCDisplayObject* object) override {
        SpriteObject* s = Sprite(object);
        // Scripts count frames from 1: a stored 0 is reported as 1, which leaves 0 as the answer
        // for an object that is not a sprite.
        return s ? s->m_CurrentFrame + 1 : 0;
    }
    u32 GetStartTick(QVCDisplayObject* object) override {
        SpriteObject* s = Sprite(object);
        return s ? s->m_StartTick : 0;
    }
    i32 GetLoopCounter(QVCDisplayObject* object) override {
        SpriteObject* s = Sprite(object);
        return s ? s->m_LoopCounter : 0;
    }
    QVCScriptHandlerList* GetHandlers(QVCDisplayObject* object) override {
        SpriteObject* s = Sprite(object);
        // The address of the list itself, not a copy; null tells the caller that the object has no
        // sprite handlers.
        return s ? &s->Handlers() : nullptr;
    }
    bool IsSpritePanel(QVCPanelObject* panel) override { return dynamic_cast<SpritePanel*>(panel) != nullptr; }
    void DrawPending(QVCPanelObject* panel) override {
        if (auto* p = dynamic_cast<SpritePanel*>(panel)) p->DrawPending();
    }
};

} // namespace

void InstallSpriteScriptServices() {
    // The static makes repeated calls register the same object, and it is not destroyed at exit.
    static auto* services = new SpriteScriptServices;
    SetScriptSprites(services);
}
