#pragma once

#include "foundation/point.h"
#include "foundation/rect.h"
#include "foundation/types.h"

class QVCDisplayObject;
class QVCPanelObject;
class QVCScriptHandlerList;

// What the script runtime asks of the sprites. Until the sprite library installs its own, nothing is a
// sprite, so the sprite properties read as zero and assignments to them are refused.
class QVCScriptSprites {
public:
    virtual ~QVCScriptSprites() = default;
    // A display object of class "SpriteObject".
    virtual bool IsSprite(QVCDisplayObject* /*object*/) { return false; }
    virtual QVCPoint GetPosition(QVCDisplayObject* /*sprite*/) { return QVCPoint(); }
    virtual QVCPoint GetHotPoint(QVCDisplayObject* /*sprite*/) { return QVCPoint(-1, -1); }
    virtual QVCRect GetClipTo(QVCDisplayObject* /*sprite*/) { return QVCRect(); }
    virtual QVCRect GetOwnRect(QVCDisplayObject* sprite);
    // Moves the sprite, with its events.
    virtual void MoveTo(QVCDisplayObject* /*sprite*/, QVCPoint /*p*/) {}
    virtual i32 GetFrameCount(QVCDisplayObject* /*sprite*/) { return 0; }
    virtual u16 LoadFrames(QVCDisplayObject* /*sprite*/, i32 /*first*/, i32 /*last*/) { return 0; }
    virtual u16 UnloadFrames(QVCDisplayObject* /*sprite*/, i32 /*first*/, i32 /*last*/) { return 0; }
    virtual void SetStartPosition(QVCDisplayObject* /*sprite*/, QVCPoint /*p*/) {}
    virtual void SetBoundary(QVCDisplayObject* /*sprite*/, const QVCRect& /*r*/) {}
    virtual void SetClipTo(QVCDisplayObject* /*sprite*/, const QVCRect& /*r*/) {}
    virtual void AddFollower(QVCDisplayObject* /*leader*/, i32 /*followerId*/, i32 /*link*/) {}
    virtual void SetLeader(QVCDisplayObject* /*follower*/, i32 /*leaderId*/, i32 /*link*/) {}
    // State of the event tests: captured (state flag 0x20), the drag offset, the 1-based current frame, the
    // tick of the start, the loop counter and the sprite's own handler list (null when none).
    virtual bool IsCaptured(QVCDisplayObject* /*sprite*/) { return false; }
    virtual QVCPoint GetDragOffset(QVCDisplayObject* /*sprite*/) { return QVCPoint(); }
    virtual i32 GetCurrentFrame(QVCDisplayObject* /*sprite*/) { return 0; }
    virtual u32 GetStartTick(QVCDisplayObject* /*sprite*/) { return 0; }
    virtual i32 GetLoopCounter(QVCDisplayObject* /*sprite*/) { return 0; }
    virtual QVCScriptHandlerList* GetHandlers(QVCDisplayObject* /*sprite*/) { return nullptr; }
    // A panel of type "SpritePanel", and the repaint of its pending areas.
    virtual bool IsSpritePanel(QVCPanelObject* /*panel*/) { return false; }
    virtual void DrawPending(QVCPanelObject* /*panel*/) {}
};

// The installed sprite services (never null); installing null puts the defaults back. Answers the previous.
QVCScriptSprites& ScriptSprites();
QVCScriptSprites* SetScriptSprites(QVCScriptSprites* sprites);

// What the runtime asks of the title: whether its page history is empty (1 without a title).
using QVCHistoryEmptyQuery = u16 (*)();
void SetHistoryEmptyQuery(QVCHistoryEmptyQuery query);
u16 IsPageHistoryEmpty();

// Milliseconds since the system started (the time event and the seed); tests may pretend another clock.
using QVCTickSource = u32 (*)();
void SetScriptTickSource(QVCTickSource source);
u32 ScriptTickCount();
