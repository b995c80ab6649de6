// How sprites change over time and under the mouse: frames, velocity motion, boundaries, leaders and
// followers, collisions, dragging and throwing.

#include "engine/panel_object.h"
#include "script/script_host.h"
#include "script/sprite_boundary.h"
#include "script/sprite_object.h"
#include "script/sprite_panel.h"

#include <algorithm>
#include <cstdint>

namespace {

i64 Magnitude(i64 v) { return v < 0 ? -v : v; }

} // namespace

// Milliseconds between two moves: the time the faster axis needs for one pixel, but at least 25.
// Speeds of 4 and 2 pixels a second give 250 and 500, so 250. An axis at rest counts as 1, which
// the lower limit raises, so a sprite moving along one axis only is stepped every 25 ms.
i32 SpriteObject::MoveInterval() const {
    const auto axis = [](i32 speed) { return speed == 0 ? i64(1) : Magnitude(1000 / i64(speed)); };
    return static_cast<i32>(std::max<i64>(std::min(axis(m_SpeedX), axis(m_SpeedY)), 25));
}

// Brings the sprite up to the time now: first the frame, then the move. Returns 1 when either was
// due. nextWake gets the earlier of the next frame time and the next move time, and 0 when nothing
// is timed or the run has ended.
u16 SpriteObject::Step(u32 now, u32* nextWake) {
    u32 wake = 0;
    if (nextWake) *nextWake = 0;
    if (!TestStateFlag(kSpriteEnabled) || !TestStateFlag(kSpriteRunning) || !TestStateFlag(kSpriteActive))
        return 0;
    u16 changed = 0;
    if (TestFlag(kSpriteFramed) && m_MsPerFrame != 0) {
        // The signed difference keeps the test right when the tick counter wraps: now 5 against a
        // due time of 0xFFFFFFF0 gives 21, so the frame is due.
        if (static_cast<i32>(now - m_NextFrame) >= 0) {
            if (!AdvanceFrame()) {
                // The frames have run out. The present place must be invalidated before
                // ResetToStart moves the rectangle, and the two flags must be changed after it,
                // because it overwrites m_StateFlags with the start values.
                Invalidate(kRedrawNew, m_Rect, m_Rect);
                ResetToStart();
                m_StateFlags &= ~kSpriteRunning;
                m_StateFlags |= kSpriteFinished;
                return 0;
            }
            // Counted from now and not from the missed due time, so a late call shows one frame
            // and does not rush through several.
            m_NextFrame = now + static_cast<u32>(m_MsPerFrame);
            changed = 1;
        }
        wake = m_NextFrame;
    }
    if (TestFlag(kSpritePathed) && m_PathType == 1) {
        if (static_cast<i32>(now - m_NextMove) >= 0) {
            // A 0 means that the clock of this axis has not started, as after ResetToStart. It
            // starts now, so the first step covers no distance.
            if (m_LastMoveX == 0) m_LastMoveX = now;
            if (m_LastMoveY == 0) m_LastMoveY = now;
            const i64 dx = i64(now - m_LastMoveX) * m_SpeedX / 1000;
            const i64 dy = i64(now - m_LastMoveY) * m_SpeedY / 1000;
            MoveTo(SumI32(m_Position.x, dx), SumI32(m_Position.y, dy), 1);
            // An axis clock moves on only when the axis covered a whole pixel. Otherwise a slow
            // axis would never move: at speed 10, each 25 ms step gives 250 / 1000, which is 0,
            // but with the clock left alone the time adds up and 100 ms gives 1.
            if (dx != 0) m_LastMoveX = now;
            if (dy != 0) m_LastMoveY = now;
            m_NextMove = now + static_cast<u32>(MoveInterval());
            // MoveTo may have stopped the sprite, at its boundary or through an event's script.
            // nextWake then stays 0.
            if (TestStateFlag(kSpriteFinished)) return 0;
            changed = 1;
        }
        wake = wake == 0 ? m_NextMove : std::min(wake, m_NextMove);
    }
    if (nextWake) *nextWake = wake;
    // Fires on each step that gets this far, also when neither a frame nor a move was due.
    FireEvent(kEventTime);
    return changed;
}

// Uses up one loop and returns 0 when that was the last one. With m_Loops at 3 the first two calls
// return 1 and fire the loop event, and the third returns 0 without it.
u16 SpriteObject::CountLoop() {
    // Loops of 0 or below never run out; the count stops at the lowest number.
    m_Loops = SumI32(m_Loops, -1);
    if (m_Loops == 0) return 0;
    ++m_LoopCounter;
    FireEvent(kEventLoop);
    return 1;
}

// Goes one frame on in the present direction and shows it. Returns 0 only when the animation is
// over, which makes Step end the run; a sprite that is not active, framed or timed stays as it is
// and returns 1.
u16 SpriteObject::AdvanceFrame() {
    if (!TestStateFlag(kSpriteActive) || !TestFlag(kSpriteFramed) || m_MsPerFrame == 0) return 1;
    const i32 last = std::max(m_FrameCount - 1, 0);
    const bool forward = TestStateFlag(kSpriteForward);
    const bool atEnd = forward ? m_CurrentFrame >= last : m_CurrentFrame <= 0;
    if (atEnd) {
        switch (m_AtEnd) {
        case 1:
            // Jumps to the other end while loops are left: four frames run 0, 1, 2, 3, 0 forwards
            // and 3, 2, 1, 0, 3 backwards.
            if (!CountLoop()) return 0;
            m_CurrentFrame = forward ? 0 : last;
            break;
        case 2:
            // The direction turns; the frame stays, so nothing is shown anew.
            if (forward) m_StateFlags &= ~kSpriteForward;
            else m_StateFlags |= kSpriteForward;
            // Each turn costs a loop, so going there and back uses two.
            return CountLoop();
        case 3:
            // Holds the end frame: without the framed flag Step no longer advances frames, yet the
            // sprite keeps running and can still move.
            SetFlag(kSpriteFramed, 0);
            return 1;
        default:
            return 0;
        }
    } else {
        m_CurrentFrame += forward ? 1 : -1;
    }
    ShowFrame();
    return 1;
}

void SpriteObject::ShowFrame() {
    if (!TestStateFlag(kSpriteActive)) return;
    // ShowCurrentFrame can change the rectangle, by a bitmap of another size or by a path step, so
    // the old one is kept to have its area redrawn too.
    const QVCRect before = m_Rect;
    ShowCurrentFrame();
    if (!(before == m_Rect)) Invalidate(kRedrawBoth, before, m_Rect);
    else Invalidate(kRedrawNew, before, m_Rect);
    const bool last = m_CurrentFrame == m_FrameCount - 1;
    // When a handler is set for this frame or for the last one, pending drawing is done before the
    // events fire, so its script does not run ahead of the picture. Handlers count frames from 1
    // and m_CurrentFrame from 0, hence the + 1.
    bool waits = false;
    for (QVCListNode* n = m_Handlers.GetHeadNode(); n != nullptr && !waits; n = n->m_Next) {
        const auto* block = static_cast<const QVCScriptBlock*>(n->m_Item);
        const i32 event = block->GetId();
        if ((event == kEventFrame && block->m_Parameter == m_CurrentFrame + 1) ||
            (event == kSpriteEventLastFrame && last))
            waits = true;
    }
    if (waits) DrawPanelPending();
    FireEvent(kEventFrame);
    // last was settled before the frame event, whose script may have changed the current frame.
    if (last) FireEvent(kSpriteEventLastFrame);
}

// Moves the anchor to x, y, applies the boundary behaviour and takes the followers along. The
// sprite is first placed at the wanted position to get its rectangle; the branches below then
// correct nx and ny, its upper left corner, and the anchor is worked out from that corner at the
// end. withEvents governs only the exit and enter region events; boundary events fire either way.
void SpriteObject::MoveTo(i32 x, i32 y, u16 withEvents) {
    if (!TestStateFlag(kSpriteEnabled) || !TestStateFlag(kSpriteRunning) || !TestStateFlag(kSpriteActive))
        return;
    // A cycle of leaders and followers ends at the sprite already moving.
    if (m_Moving) return;
    // Must be cleared on each way out from here on, or the sprite would refuse all later moves.
    m_Moving = 1;
    const QVCRect old = m_Rect;
    m_Position = QVCPoint(x, y);
    PlaceRect(CurrentBitmap());
    QVCRect now = m_Rect;
    i32 nx = now.left, ny = now.top;
    const i32 w = WidthOf(now), h = HeightOf(now);
    const QVCRect& b = m_Boundary;
    if (!now.Intersects(b)) {
        // Behaviour 4 ends the run once no part of the sprite is within the boundary.
        if (m_AtBoundary == 4) {
            Stop();
            m_Moving = 0;
            return;
        }
        // Behaviour 5 brings a sprite that moves by its own speed back in from the opposite side,
        // overlapping the boundary by 2 pixels. A sprite 30 wide that left on the right of a
        // boundary starting at 0 gets left edge -28 and right edge 2.
        if (m_AtBoundary == 5) {
            if (TestFlag(kSpritePathed) && !TestStateFlag(kSpriteCaptured) && (m_SpeedX != 0 || m_SpeedY != 0)) {
                if (nx > b.right)
                    nx = SumI32(b.left + i64(2), -i64(w));
                else if (SumI32(nx, w) < b.left)
                    nx = SumI32(b.right, -2);
                if (ny > b.bottom)
                    ny = SumI32(b.top + i64(2), -i64(h));
                else if (SumI32(ny, h) < b.top)
                    ny = SumI32(b.bottom, -2);
            }
        } else if (m_AtBoundary == 2 || m_AtBoundary == 3) {
            if (now.left < b.left) nx = b.left;
            else if (now.right > b.right)
                nx = SumI32(b.right, -i64(w));
            if (now.top < b.top) ny = b.top;
            else if (now.bottom > b.bottom)
                ny = SumI32(b.bottom, -i64(h));
            if (m_AtBoundary == 2) {
                // A changed corner shows which axis was pushed back, and only that axis turns
                // round.
                if (nx != now.left) m_SpeedX = SpriteNegate(m_SpeedX);
                if (ny != now.top) m_SpeedY = SpriteNegate(m_SpeedY);
            }
        }
    } else if (TestStateFlag(kSpriteCaptured)) {
        // During a drag ConstrainDrag has already limited the position and noted the sides in
        // m_SideFlags, so only the event is left to do.
        FireEvent(kEventBoundary, m_SideFlags);
    } else if (m_Region == nullptr || !HasHotPoint()) {
        // Here the whole rectangle is held inside. Both answers are taken before the events fire,
        // so a script that changes the behaviour affects the next move, not this one. The event
        // gets the side as 1 left, 2 top, 4 right or 8 bottom.
        const bool bounce = m_AtBoundary == 2, stop = m_AtBoundary == 2 || m_AtBoundary == 3;
        if (now.left < b.left) {
            FireEvent(kEventBoundary, 1);
            if (bounce) m_SpeedX = SpriteNegate(m_SpeedX);
            if (stop) nx = b.left;
        } else if (now.right > b.right) {
            FireEvent(kEventBoundary, 4);
            if (bounce) m_SpeedX = SpriteNegate(m_SpeedX);
            if (stop) nx = SumI32(b.right, -i64(w));
        }
        if (now.top < b.top) {
            FireEvent(kEventBoundary, 2);
            if (bounce) m_SpeedY = SpriteNegate(m_SpeedY);
            if (stop) ny = b.top;
        } else if (now.bottom > b.bottom) {
            FireEvent(kEventBoundary, 8);
            if (bounce) m_SpeedY = SpriteNegate(m_SpeedY);
            if (stop) ny = SumI32(b.bottom, -i64(h));
        }
    } else {
        // With a region it is the hot point that must stay inside. It is kept as an offset from
        // the sprite's corner, so its old and new places come from the two rectangles.
        const QVCPoint previous(SumI32(m_HotPoint.x, old.left), SumI32(m_HotPoint.y, old.top));
        const QVCPoint target(SumI32(m_HotPoint.x, now.left), SumI32(m_HotPoint.y, now.top));
        if ((m_AtBoundary == 2 || m_AtBoundary == 3) && !m_Region->HitTest(&target)) {
            QVCPoint q;
            m_Region->ClampMove(&q, previous, target);
            // The side follows from the direction in which the region held the point back: a
            // target left of the allowed point q ran into the left side.
            if (target.x < q.x) m_SideFlags |= 1;
            else if (target.x > q.x) m_SideFlags |= 4;
            if (target.y < q.y) m_SideFlags |= 2;
            else if (target.y > q.y) m_SideFlags |= 8;
            nx = SumI32(q.x, -i64(m_HotPoint.x));
            ny = SumI32(q.y, -i64(m_HotPoint.y));
            if (m_AtBoundary == 2) {
                // 5 is left or right (1 and 4), 10 is top or bottom (2 and 8).
                if (m_SideFlags & 5) m_SpeedX = SpriteNegate(m_SpeedX);
                if (m_SideFlags & 10) m_SpeedY = SpriteNegate(m_SpeedY);
            }
        }
        FireEvent(kEventBoundary, m_SideFlags);
        m_SideFlags = 0;
    }
    // Turns the corner back into the anchor. With bit 4 the anchor is the right edge, so a corner
    // at 10 and a width of 30 give 40; bit 8 does the same for the bottom.
    m_Position = QVCPoint((m_Placement & 4) ? SumI32(nx, w) : nx, (m_Placement & 8) ? SumI32(ny, h) : ny);
    PlaceRect(CurrentBitmap());
    now = m_Rect;
    if (withEvents) {
        FireEvent(kEventExitRegion);
        FireEvent(kEventEnterRegion);
    }
    Invalidate(kRedrawBoth, old, now);
    // Followers get the distance really covered, after the boundary's corrections, not the one
    // asked for.
    if (m_LinkType & 2) MoveFollowers(SumI32(now.left, -i64(old.left)), SumI32(now.top, -i64(old.top)));
    m_Moving = 0;
}

// Moves each follower by the same distance through its own MoveTo, so its own boundary rules,
// events and followers come into play.
void SpriteObject::MoveFollowers(i32 dx, i32 dy) {
    // A follower's events may change the list: the walk is by index.
    for (i32 i = 0; i < m_Followers.GetCount(); ++i) {
        SpriteObject* f = m_Followers.GetAt(i);
        f->MoveTo(SumI32(f->m_Position.x, dx), SumI32(f->m_Position.y, dy), 1);
    }
}

// The links are kept on both sides at once, so that a follower is in the list of its one leader only, and
// the partner is told directly rather than looked up again by its handle number (which two sprites may
// share). forced is the callers' word that the partner must hear; it always does.
u16 SpriteObject::AddFollower(i32 id, u16 on, u16 /*forced*/) {
    SpriteObject* p = m_Notifier ? m_Notifier->FindSprite(id) : nullptr;
    if (p == nullptr) return 0;
    if (on) {
        if (m_Followers.Contains(p)) return 1;
        // Follow changes both sides of the link and first takes p away from a leader it had
        // before.
        p->Follow(this);
    } else {
        // p stops following, also a leader other than this one, which lets it go as well.
        if (p->m_Leader == this || (p->m_LinkType & 1)) p->Follow(nullptr);
        if (m_Followers.IsEmpty()) m_LinkType &= ~2;
    }
    SetFlag(kSpriteLinked, m_LinkType != 0);
    return 1;
}

u16 SpriteObject::SetLeader(i32 id, u16 on, u16 /*forced*/) {
    SpriteObject* p = m_Notifier ? m_Notifier->FindSprite(id) : nullptr;
    if (p == nullptr) return 0;
    // Off ends the following, whichever leader this sprite had.
    Follow(on ? p : nullptr);
    return 1;
}

// Changes both sides of a link together: it leaves the old leader, joins the new one, and keeps
// the bits of m_LinkType (1 follows, 2 leads) and the linked flag in step with that. Null ends the
// following.
void SpriteObject::Follow(SpriteObject* leader) {
    if (SpriteObject* old = m_Leader; old != nullptr && old != leader) {
        m_Leader = nullptr;
        old->m_Followers.Remove(this);
        if (old->m_Followers.IsEmpty()) old->m_LinkType &= ~2;
        old->SetFlag(kSpriteLinked, old->m_LinkType != 0);
    }
    m_Leader = leader;
    if (leader != nullptr) {
        m_LinkType |= 1;
        // Following the same leader again must not add a second entry, or MoveFollowers would move
        // this sprite twice.
        if (!leader->m_Followers.Contains(this)) leader->m_Followers.Append(this);
        leader->m_LinkType |= 2;
        leader->SetFlag(kSpriteLinked, 1);
    } else {
        m_LinkType &= ~1;
    }
    SetFlag(kSpriteLinked, m_LinkType != 0);
}

// Sprites collide when their rectangles overlap at the same z order. m_WhenHit at 1 takes this
// sprite out; the setting of the other sprite is not asked for here.
u16 SpriteObject::CanCollideWith(SpriteObject* other) {
    if (other == nullptr || other == this || m_WhenHit == 1) return 0;
    i32 mine = 0, theirs = 0;
    GetIntProperty(kPropZOrder, &mine);
    other->GetIntProperty(kPropZOrder, &theirs);
    return mine == theirs && m_Rect.Intersects(other->m_Rect) ? 1 : 0;
}

// Finds the side of this sprite that was hit (1 left, 2 top, 4 right, 8 bottom), turns the speeds
// that point at the partner, and fires the collision event. With side 0 no speed changes, but the
// event still fires.
u16 SpriteObject::OnCollision(SpriteObject* other) {
    if (other == nullptr) return 1;
    const bool bounces = TestStateFlag(kSpriteActive) && !TestStateFlag(kSpriteCaptured);
    const bool pushed = other->TestStateFlag(kSpriteActive) && other->TestStateFlag(kSpriteEnabled) &&
                        !other->TestStateFlag(kSpriteCaptured);
    const i32 ox = other->m_SpeedX, oy = other->m_SpeedY;
    const QVCRect& r = other->m_Rect;
    const QVCRect& m = m_Rect;
    i32 side = 0;
    i64 overlap = 0;
    if (r.left < m.left && m.left <= r.right) {
        side = 1;
        overlap = i64(r.right) - m.left;
    } else if (m.left < r.left && r.left <= m.right) {
        side = 4;
        overlap = i64(m.right) - r.left;
    }
    // A vertical side replaces the horizontal one only when its overlap is smaller, as the
    // shallower overlap tells where the two met: 20 pixels across and 3 at the top give side 2.
    if (r.top < m.top && m.top <= r.bottom && i64(r.bottom) - m.top < overlap) side = 2;
    else if (m.top < r.top && r.top <= m.bottom && i64(m.bottom) - r.top < overlap) side = 8;
    const u32 now = ScriptTickCount();
    switch (side) {
    case 1:
        if (bounces) {
            // Only a speed towards the partner is turned. Sprites that overlap for several steps
            // would otherwise flip back and forth and stick together.
            m_SpeedX = m_SpeedX < 0 ? SpriteNegate(m_SpeedX) : m_SpeedX;
            // Restarts the axis clock, so that time from before the hit is not counted at the new
            // speed.
            m_LastMoveX = now;
        }
        if (pushed && ox > 0) other->m_SpeedX = SpriteNegate(ox);
        break;
    case 4:
        if (bounces) {
            m_SpeedX = m_SpeedX > 0 ? SpriteNegate(m_SpeedX) : m_SpeedX;
            m_LastMoveX = now;
        }
        if (pushed && ox < 0) other->m_SpeedX = SpriteNegate(ox);
        break;
    case 2:
        if (bounces) {
            m_SpeedY = m_SpeedY < 0 ? SpriteNegate(m_SpeedY) : m_SpeedY;
            m_LastMoveY = now;
        }
        if (pushed && oy > 0) other->m_SpeedY = SpriteNegate(oy);
        break;
    case 8:
        if (bounces) {
            m_SpeedY = m_SpeedY > 0 ? SpriteNegate(m_SpeedY) : m_SpeedY;
            m_LastMoveY = now;
        }
        if (pushed && oy < 0) other->m_SpeedY = SpriteNegate(oy);
        break;
    default:
        break;
    }
    // Fired after the speeds are settled, so a script can still overrule them.
    FireEvent(kEventCollision, side, other);
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Dragging and throwing

i16 SpriteObject::OnMouseDown(const QVCPoint* point) {
    if (point == nullptr || !TestStateFlag(kSpriteActive) || !TestStateFlag(kSpriteRunning)) return 0;
    if (TestFlag(kSpriteDraggable)) {
        m_ThrowPoint = m_DragPoint = *point;
        SetStateFlag(kSpriteCaptured, 1);
        // SetStateFlag has just taken a grab offset from the cursor's place; the offset from the
        // point of the press replaces it.
        m_GrabOffset = QVCPoint(SumI32(point->x, -i64(m_Position.x)), SumI32(point->y, -i64(m_Position.y)));
        // m_DragPoint starts at the point that the drag will limit: the anchor, or the hot point
        // when there is one. m_ThrowPoint keeps the place of the press until the release.
        m_DragPoint = m_Position;
        if (HasHotPoint())
            m_DragPoint = QVCPoint(SumI32(m_Position.x, m_HotPoint.x), SumI32(m_Position.y, m_HotPoint.y));
    }
    FireEvent(kSpriteEventButtonDown);
    return 1;
}

i16 SpriteObject::OnMouseMove(const QVCPoint* point) {
    if (point && TestStateFlag(kSpriteCaptured) && TestStateFlag(kSpriteActive) && TestStateFlag(kSpriteRunning)) {
        QVCPoint mouse = *point;
        // Limits the mouse position before the move and leaves the sides it ran into in
        // m_SideFlags. MoveTo reports them, so they are cleared only after it.
        ConstrainDrag(&mouse);
        const i32 w = WidthOf(m_Rect), h = HeightOf(m_Rect);
        MoveTo(SumI32(mouse.x, -i64(m_GrabOffset.x)), SumI32(mouse.y, -i64(m_GrabOffset.y)), 1);
        m_SideFlags = 0;
        if (m_Handlers.GetCurrentEvent() == 0) FireEvent(kSpriteEventMouseMove);
        // A script or a new frame may have changed the sprite's size. The old grab offset could
        // then lie outside it, so the sprite is held by its middle and moved once more.
        if (WidthOf(m_Rect) != w || HeightOf(m_Rect) != h) {
            m_GrabOffset = QVCPoint(WidthOf(m_Rect) / 2, HeightOf(m_Rect) / 2);
            MoveTo(SumI32(mouse.x, -i64(m_GrabOffset.x)), SumI32(mouse.y, -i64(m_GrabOffset.y)), 1);
        }
        u32 wake = 0;
        // The drag steps and draws the sprite itself, so its frames go on while the mouse moves.
        Step(ScriptTickCount(), &wake);
        DrawPanelPending();
    }
    QVCDisplayObject::OnMouseMove(point);
    return 1;
}

i16 SpriteObject::OnClick(const QVCPoint* point, u16 flags) {
    if (TestStateFlag(kSpriteCaptured)) {
        SetStateFlag(kSpriteCaptured, 0);
        FireEvent(kSpriteEventButtonUp);
        if (point && TestFlag(kSpritePathed) && TestFlag(kSpriteThrow)) {
            // The throw's speed is the way from press to release: pressed at 100 and let go at 160
            // gives 60 pixels a second, however long the drag took.
            m_SpeedX = SumI32(point->x, -i64(m_ThrowPoint.x));
            m_SpeedY = SumI32(point->y, -i64(m_ThrowPoint.y));
            // The throw starts now: time an axis rested before it does not move the sprite.
            m_LastMoveX = m_LastMoveY = ScriptTickCount();
        }
        return 1;
    }
    // Like the press, the release is an event of an active, running sprite only.
    if (TestStateFlag(kSpriteActive) && TestStateFlag(kSpriteRunning) && FireEvent(kSpriteEventButtonUp)) return 1;
    return QVCDisplayObject::OnClick(point, flags);
}

// Corrects the mouse position rather than the sprite's: p is the place the sprite or its hot point
// would take, and the result is the mouse position that puts it on the edge. With a left edge of 0
// and a grab offset of 12, a p.x of -5 gives a mouse x of 12.
QVCPoint SpriteObject::ClampToBoundary(const QVCPoint& mouse, const QVCPoint& p, u16 withSize) {
    const i32 w = withSize ? WidthOf(m_Rect) : 0, h = withSize ? HeightOf(m_Rect) : 0;
    QVCPoint result = mouse;
    const QVCRect& b = m_Boundary;
    if (p.x < b.left) {
        result.x = SumI32(b.left, m_GrabOffset.x);
        m_SideFlags = 1;
    } else if (i64(p.x) + w > b.right) {
        result.x = SumI32(i64(b.right) + m_GrabOffset.x, -i64(w));
        m_SideFlags = 4;
    }
    if (p.y < b.top) {
        result.y = SumI32(b.top, m_GrabOffset.y);
        m_SideFlags |= 2;
    } else if (i64(p.y) + h > b.bottom) {
        result.y = SumI32(i64(b.bottom) + m_GrabOffset.y, -i64(h));
        m_SideFlags |= 8;
    }
    return result;
}

void SpriteObject::ConstrainDrag(QVCPoint* mouse) {
    QVCPoint p(SumI32(mouse->x, -i64(m_GrabOffset.x)), SumI32(mouse->y, -i64(m_GrabOffset.y)));
    if (!HasHotPoint()) {
        *mouse = ClampToBoundary(*mouse, p, 1);
        return;
    }
    p = QVCPoint(SumI32(p.x, m_HotPoint.x), SumI32(p.y, m_HotPoint.y));
    if (m_Region == nullptr) {
        if (m_Boundary.Contains(p)) {
            m_DragPoint = p;
            return;
        }
        *mouse = ClampToBoundary(*mouse, p, 0);
        m_DragPoint = *mouse;
        *mouse = QVCPoint(SumI32(mouse->x, -i64(m_HotPoint.x)), SumI32(mouse->y, -i64(m_HotPoint.y)));
        return;
    }
    if (m_Region->HitTest(&p)) {
        m_DragPoint = p;
        return;
    }
    QVCPoint q;
    // The clamp starts from the last allowed point. The mouse position is then got back from q by
    // undoing both shifts: the grab offset is added and the hot point taken off.
    m_Region->ClampMove(&q, m_DragPoint, p);
    m_DragPoint = q;
    if (p.x < q.x) m_SideFlags |= 1;
    else if (p.x > q.x) m_SideFlags |= 4;
    if (p.y < q.y) m_SideFlags |= 2;
    else if (p.y > q.y) m_SideFlags |= 8;
    *mouse = QVCPoint(SumI32(i64(q.x) + m_GrabOffset.x, -i64(m_HotPoint.x)),
                      SumI32(i64(q.y) + m_GrabOffset.y, -i64(m_HotPoint.y)));
}

// Refuses a rectangle that does not meet the panel. An empty one that gets through is accepted
// without changing the boundary.
u16 SpriteObject::SetBoundary(const QVCRect& r) {
    if (!r.Intersects(PanelArea())) return 0;
    if (!r.IsEmpty()) m_Boundary = r;
    return 1;
}

u16 SpriteObject::SetClipTo(const QVCRect& r) {
    const QVCRect area = PanelArea();
    if (!r.Intersects(area)) return 0;
    QVCRect cut = r;
    cut.Intersect(area);
    if (!cut.IsEmpty()) m_ClipTo = cut;
    return 1;
}

void SpriteObject::SetStartPosition(const QVCPoint& p) {
    m_StartPosition = p;
    // Until the sprite is enabled, a new start position moves the sprite as well; later it counts
    // only from the next start or reset.
    if (!TestStateFlag(kSpriteEnabled)) {
        m_Rect.Set(p.x, p.y, SumI32(p.x, WidthOf(m_Rect)), SumI32(p.y, HeightOf(m_Rect)));
        m_Position = p;
        m_PathOrigin = p;
        PlaceRect(CurrentBitmap());
    }
}
