#pragma once

#include "engine/display_object.h"
#include "foundation/list.h"
#include "foundation/point.h"
#include "foundation/rect.h"
#include "foundation/saturating.h"
#include "foundation/string.h"
#include "graphics/dib_handle.h"
#include "script/script_function.h"
#include "script/sprite_collection.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class QVCSpriteBoundary;
class QVCSpriteNotifier;

// Behaviour flags.
enum : u32 {
    kSpriteTransparent = 0x1,
    kSpritePathed = 0x2,
    kSpriteLinked = 0x4,
    kSpriteFramed = 0x8,
    kSpriteDraggable = 0x10,
    kSpriteIdler = 0x20,
    kSpriteThrow = 0x40,
    kSpriteMouseInteractive = 0x80,
    kSpriteIdleLoader = 0x100,
};

// State flags.
enum : u32 {
    kSpriteEnabled = 0x1,
    kSpriteActive = 0x2,
    kSpriteRunning = 0x4,
    kSpriteFinished = 0x8,
    kSpriteVisible = 0x10,
    kSpriteCaptured = 0x20,
    kSpriteForward = 0x40,
};

// Sprite events (besides those the script runtime names).
enum : i32 {
    kSpriteEventRollOn = 2,
    kSpriteEventRollOff = 3,
    kSpriteEventButtonDown = 4,
    kSpriteEventButtonUp = 5,
    kSpriteEventMouseMove = 6,
    kSpriteEventLastFrame = 13,
    kSpriteEventStart = 14,
    kSpriteEventStop = 17,
};

// A speed turned round, saturating like the sums of coordinates (SumI32): both come from outside data.
inline i32 SpriteNegate(i32 v) {
    return SumI32(0, -i64(v));
}

// Notifier flags: which of the old and new rectangles are redrawn.
enum : u32 { kRedrawOld = 1, kRedrawBoth = 2, kRedrawNew = 4 };

// An animated display object of a sprite panel: frame pictures played at a rate, velocity or path
// motion, a boundary, leaders and followers, collisions, dragging and throwing, and script handlers.
class SpriteObject : public QVCDisplayObject {
public:
    SpriteObject();
    ~SpriteObject() override;

    static QVCDisplayObject* Create();
    // The handle the name table binds to "SpriteObject".
    static QVCClassName& ClassName();

    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Prepare() override;
    i16 ReleaseBitmapNames() override;
    i16 HitTest(const QVCPoint* point) override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    i16 OnMouseDown(const QVCPoint* point) override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 OnMouseMove(const QVCPoint* point) override;
    i16 OnMouseEnter() override;
    i16 OnMouseLeave() override;
    i16 IsClass(const QVCClassName& name) override;

    i16 GetIntProperty(u32 id, i32* out) override;
    i16 SetIntProperty(u32 id, i32 value) override;
    i16 GetBoolProperty(u32 id, u16* out) override;
    i16 SetBoolProperty(u32 id, u16 value) override;
    i16 GetStringProperty(u32 id, QVCString* out) override;
    i16 SetStringProperty(u32 id, const QVCString* value) override;
    u32 GetPropertyInfo(u32 id, u32* labelId) override;

    // Frames (1-based, inclusive).
    u16 LoadSpriteFrames(i32 first, i32 last);
    u16 UnloadSpriteFrames(i32 first, i32 last);
    QVCString MakeFrameName(i32 number) const;
    void IdleLoadFrame();
    u16 UnloadHiddenFrames();
    void ShowCurrentFrame();
    void PlaceRect(const QVCDibHandle* bitmap);
    u16 IsFrameLoaded(i32 index) const;

    // Lifecycle.
    u16 Start(u32 tick);
    void Stop();
    void ResetToStart();
    void SetFlag(u32 bits, u16 on);
    void SetStateFlag(u32 bits, u16 on);
    u16 SetCurrentFrame(i32 n);
    i32 ParsePathPoints(const QVCString& text);
    u16 SetFrameRate(i32 value, i32* msPerFrame);

    // Motion.
    u16 Step(u32 now, u32* nextWake);
    i32 MoveInterval() const;
    u16 AdvanceFrame();
    u16 CountLoop();
    void ShowFrame();
    void MoveTo(i32 x, i32 y, u16 withEvents);
    u16 AddFollower(i32 id, u16 on, u16 forced);
    u16 SetLeader(i32 id, u16 on, u16 forced);
    void MoveFollowers(i32 dx, i32 dy);
    // Follows the leader (null: none), leaving the one before; both sides' lists and link bits follow.
    void Follow(SpriteObject* leader);
    virtual u16 CanCollideWith(SpriteObject* other);
    virtual u16 OnCollision(SpriteObject* other);
    void ConstrainDrag(QVCPoint* mouse);
    QVCPoint ClampToBoundary(const QVCPoint& mouse, const QVCPoint& p, u16 withSize);
    u16 SetBoundary(const QVCRect& r);
    u16 SetClipTo(const QVCRect& r);
    void SetStartPosition(const QVCPoint& p);

    u16 FireEvent(i32 event, i32 sides = 0, SpriteObject* other = nullptr);
    void SetNotifier(QVCSpriteNotifier* notifier) { m_Notifier = notifier; }
    QVCSpriteNotifier* GetNotifier() const { return m_Notifier; }
    void Invalidate(u32 flags, const QVCRect& oldRect, const QVCRect& newRect);
    u16 TestStateFlag(u32 bits) const { return (m_StateFlags & bits) != 0; }
    u16 TestFlag(u32 bits) const { return (m_Flags & bits) != 0; }
    // The rectangle's Z order and rect: the display object's.
    void SetZOrder(i32 z) { m_ZOrder = z; }
    QVCScriptHandlerList& Handlers() { return m_Handlers; }

    i32 m_FrameCount = 0;
    QVCString m_BaseName;
    QVCPoint m_StartPosition;
    QVCRect m_Boundary;
    QVCRect m_ClipTo;
    QVCPoint m_LoadRange{0, -1};
    u16 m_LoadOrder = 0;
    std::vector<QVCDibHandle> m_Frames;
    i32 m_CurrentBitmap = -1; // index into m_Frames, -1 for none
    QVCPoint m_Position;
    std::vector<QVCPoint> m_Path;
    i32 m_StartFrame = 0;
    i32 m_MsPerFrame = 0;
    u32 m_Flags = kSpriteMouseInteractive;
    i32 m_FileType = 0;
    i32 m_PathType = 0;
    i32 m_LinkType = 0;
    i32 m_AtEnd = 0;
    i32 m_AtBoundary = 0;
    i32 m_WhenHit = 0;
    u32 m_StateFlags = kSpriteActive | kSpriteVisible | kSpriteForward;
    u32 m_Placement = 3;
    i32 m_LinkId = -1;
    i32 m_SpeedX = 0, m_SpeedY = 0;
    i32 m_Loops = 1;
    i32 m_EntrySide = 0;
    QVCPoint m_HotPoint{-1, -1};
    QVCScriptHandlerList m_Handlers;
    struct StartCopies {
        i32 msPerFrame = 0;
        u32 flags = kSpriteMouseInteractive;
        u32 stateFlags = kSpriteActive | kSpriteVisible | kSpriteForward;
        i32 speedX = 0, speedY = 0, zOrder = 0, loops = 1, pathType = 0, linkType = 0, atEnd = 0,
            atBoundary = 0, whenHit = 0;
    } m_Start;
    QVCSpriteBoundary* m_Region = nullptr;
    i32 m_CurrentFrame = 0;
    u32 m_StartTick = 0;
    u32 m_LastMoveX = 0, m_LastMoveY = 0, m_NextMove = 0, m_NextFrame = 0;
    QVCPoint m_DragPoint, m_ThrowPoint;
    i32 m_SideFlags = 0;
    QVCPoint m_GrabOffset;
    std::vector<u16> m_Loaded;
    QVCPoint m_PathOrigin;
    i32 m_LoopCounter = 1;
    QVCSpriteNotifier* m_Notifier = nullptr;
    QVCSpriteCollection m_Followers;
    SpriteObject* m_Leader = nullptr;

private:
    bool HasHotPoint() const { return m_HotPoint != QVCPoint(-1, -1); }
    // Sets display style 2 while Draggable is set.
    void KeepDragCapture();
    const QVCDibHandle* CurrentBitmap() const;
    u16 LoadFrameBitmap(i32 index, u16 quiet);
    void ReleaseFrame(i32 index);
    QVCRect PanelArea() const;
    void DrawPanelPending();
    u16 m_Moving = 0; // MoveTo is under way (a cycle of leaders ends here)
};
