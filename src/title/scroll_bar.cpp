/*
 * Runs a vertical scroll bar: it lays its parts out from bitmap sizes, turns presses, drags and
 * timer ticks into positions, and draws the result. Load must come before Prepare, which loads the
 * named bitmaps that LayoutParts then measures. OnMouseDown takes the capture and sends the first
 * command, OnTimer repeats it through ScrollBy, and EndPress undoes the press. Changes of the
 * bar's position meet in ScrollTo, which stores the value, tells the notify target and places the
 * thumb. With a partner, or a text in the text bar, a pressed part's command goes to that object
 * and the bar then follows its position.
 */
#include "title/scroll_bar.h"

#include "components/component_host.h"
#include "components/partner_codes.h"
#include "engine/drawing_services.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/product_services.h"
#include "engine/title_data.h"
#include "foundation/error_report.h"
#include "foundation/saturating.h"
#include "foundation/stream.h"
#include "graphics/dib.h"
#include "title/title_product.h"

#include <algorithm>
#include <new>

namespace {

// Counted down in OnTimer: with a tick each 100 ms the first repeat comes on the third tick, about
// 300 ms after the press, and later ones come on every tick.
constexpr i32 kFirstRepeatTicks = 3;
// Repeats from one speed-up to the next when m_RepeatD is above 1. With a step of 4, repeats one
// to nine move by 4 and the tenth already moves by 7, as the step grows before the scroll.
constexpr i32 kSpeedUpRepeats = 10;
constexpr i32 kMaxStep = 4095;
constexpr i32 kMaxRepeatD = 4681;

struct BitmapSize {
    i32 width = 0;
    i32 height = 0;
    bool present = false;
};

// A bitmap that is not loaded gives zero sizes with present false, which lets LayoutParts tell a
// missing thumb from one without height. A DIB's height may be negative, which only marks its row
// order, so the sign is dropped.
BitmapSize SizeOf(const QVCDibHandle& bitmap) {
    QVCDibBits bits;
    if (!Drawing().IsDibLoaded(&bitmap) || !Drawing().GetDibBits(&bitmap, &bits)) return {};
    return {std::max(bits.m_Width, 0), bits.m_Height < 0 ? -bits.m_Height : bits.m_Height, true};
}

// Rectangles that do not meet would give crossed edges, so that result is replaced by the default
// rectangle.
QVCRect Common(const QVCRect& a, const QVCRect& b) {
    const QVCRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom));
    return r.IsEmpty() ? QVCRect() : r;
}

// An empty side is left out, or the corner of an empty m_Dirty would be pulled into the first area
// added to it.
QVCRect Bounding(const QVCRect& a, const QVCRect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return QVCRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom));
}

} // namespace

// Gives null when memory runs out instead of throwing.
QVCDisplayObject* CreateScrollBar() { return new (std::nothrow) ScrollBar; }
QVCDisplayObject* CreateTextScrollBar() { return new (std::nothrow) TextScrollBar; }

ScrollBar::ScrollBar() { m_PageSize = 1; }

ScrollBar::~ScrollBar() {
    // A timer left running would go on calling an object that no longer exists.
    if (m_TimerActive) ComponentHost().StopTimer(this, m_TimerSlot);
    m_TimerActive = 0;
    // A bar that goes while held leaves its panel no capture pointing at it.
    if (HoldsCapture()) GetPanel()->ClearCaptureObject();
    Notify(kPartnerScrollBarDestroyed);
    for (QVCDibHandle& bitmap : m_Bitmaps) Drawing().ClearDib(&bitmap);
}

// The reads follow the record's order, so moving one shifts all the fields after it. The single
// HadShortRead test covers every read above it. The repeat values are only stored here; Prepare
// checks them.
i16 ScrollBar::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (QVCScrollingThing::Load(stream, owner, className) != 1) return 0;
    QVCStream& s = *stream;
    for (QVCNameString& name : m_Names) ReadTitleTableString(s, name);
    ReadI16(s, m_RepeatA);
    ReadI16(s, m_RepeatB);
    ReadI16(s, m_RepeatC);
    ReadI16(s, m_RepeatD);
    ReadU16BE(s, m_NotifyWhileDragging);
    u32 page = 0;
    ReadU32BE(s, page);
    if (s.HadShortRead()) return 0;
    // Held within what an i32 holds: a page step and its negation stay in range.
    m_PageSize = ClampToI32(page);
    return 1;
}

i16 ScrollBar::Prepare() {
    if (!SetRepeatValues(m_RepeatA, m_RepeatB, m_RepeatC, m_RepeatD)) return 0;
    for (i32 i = 0; i < kBitmapCount; ++i) {
        // Clearing first means a second Prepare does not lose hold of a loaded bitmap, and a slot
        // without a name ends up empty.
        Drawing().ClearDib(&m_Bitmaps[i]);
        if (m_Names[i].IsEmpty()) continue;
        // Names starting with @ go to LoadDIBByName and the rest to LoadPicture. The empty test
        // above guarantees a first character to look at.
        if (m_Names[i].GetBuffer()[0] == '@')
            m_Bitmaps[i] = LoadDIBByName(m_Names[i], 0);
        else
            LoadPicture(&m_Bitmaps[i], m_Names[i], 0);
    }
    LayoutParts();
    SetStyle(kStyleOwnCapture);
    return 1;
}

// All four values are checked before the first is stored, so a refused call leaves the old ones in
// place. For example 5, 5, 2, 10 is accepted, while 5, 6, 2, 10 fails because B exceeds A.
u16 ScrollBar::SetRepeatValues(i32 a, i32 b, i32 c, i32 d) {
    if (b <= 0 || b > a || c <= 0 || c > d || d >= kMaxRepeatD) return 0;
    m_RepeatA = a;
    m_RepeatB = b;
    m_RepeatC = c;
    m_RepeatD = d;
    return 1;
}

// Works from top to bottom, as each part needs the ones before it: the arrows bound the track, and
// the track gives the thumb its start. The first loaded bitmap with a width, in the order up,
// down, track, thumb, sets the common width, so calling take in another order can change the bar's
// width.
void ScrollBar::LayoutParts() {
    // Edges far outside any screen are held in, so that no length below overflows.
    const QVCRect r = ClampEdges(m_Rect);
    i32 width = 0; // the common width, once a part's bitmap gives it
    auto take = [&width](const BitmapSize& size) {
        if (width == 0 && size.present && size.width > 0) width = size.width;
    };
    auto right = [&width, &r]() { return width > 0 ? r.left + width : r.right; };

    const BitmapSize up = SizeOf(m_Bitmaps[kUpBitmap]);
    take(up);
    m_Parts[kUpArrow] = QVCRect(r.left, r.top, right(), r.top + up.height);
    const BitmapSize down = SizeOf(m_Bitmaps[kDownBitmap]);
    take(down);
    m_Parts[kDownArrow] = QVCRect(r.left, r.bottom - down.height, right(), r.bottom);
    take(SizeOf(m_Bitmaps[kTrackBitmap]));
    // In a bar too short for both arrows the down arrow starts above the up arrow's end. With
    // edges 0 to 30 and arrows 20 high, these are 10 and 20; taking the larger gives an empty
    // track at 20, not one of negative height.
    const i32 trackBottom = std::max(m_Parts[kDownArrow].top, m_Parts[kUpArrow].bottom);
    m_Parts[kTrack] = QVCRect(r.left, m_Parts[kUpArrow].bottom, right(), trackBottom);
    const BitmapSize thumb = SizeOf(m_Bitmaps[kThumbBitmap]);
    take(thumb);
    // Without a thumb bitmap the thumb is a square as high as the track is wide.
    const i32 thumbHeight = thumb.present ? thumb.height : m_Parts[kTrack].Width();
    m_Parts[kThumb] = QVCRect(r.left, m_Parts[kTrack].top, right(), m_Parts[kTrack].top + thumbHeight);
    // The bar itself takes the bitmaps' width, so hit tests on m_Rect match what is drawn.
    if (width > 0) m_Rect.right = r.left + width;
    ComputePixelSpan();
    PlaceThumb();
}

// Counts the pixel rows the thumb's top can stand on: a track of 100 and a thumb of 20 give 81.
void ScrollBar::ComputePixelSpan() {
    // A thumb taller than its track leaves no way to move: one pixel, never less.
    const i32 span = m_Parts[kTrack].Height() - m_Parts[kThumb].Height() + 1;
    m_PixelSpan = span < 1 ? 1 : span;
    // A span of 0 would let ChangePageSize cut the page to 0, so that paging moved nothing.
    if (m_Span == 0) m_Span = 1;
}

// Needs the track and the thumb's height from LayoutParts; only the thumb's top and bottom change.
// With a track from 20 to 120 and a thumb 20 high, lowest is 100, so an offset of 90 puts the top
// at 100 rather than 110. The page areas are what remains of the track above and below, and may be
// empty.
void ScrollBar::PlaceThumb() {
    const QVCRect& track = m_Parts[kTrack];
    QVCRect& thumb = m_Parts[kThumb];
    const i32 height = thumb.Height();
    // The thumb stays inside its track, at the top when it cannot move.
    const i64 lowest = std::max<i64>(track.top, i64{track.bottom} - height);
    // The subtraction is done in 64 bits, since a position far from a negative minimum can exceed
    // an i32, and is then held within 0 to m_Span.
    const i64 offset = ValueToPixels(static_cast<i32>(std::clamp<i64>(i64{m_Position} - m_Minimum, 0, m_Span)));
    const i32 top = static_cast<i32>(std::clamp<i64>(i64{track.top} + offset, track.top, lowest));
    thumb.top = top;
    thumb.bottom = top + height;
    const i32 areaRight = std::min(track.right, m_Rect.right);
    m_Parts[kPageUp] = QVCRect(track.left, track.top, areaRight, std::max(track.top, thumb.top));
    m_Parts[kPageDown] = QVCRect(track.left, std::min(thumb.bottom, track.bottom), areaRight, track.bottom);
}

void ScrollBar::SetRect(QVCRect rect) {
    QVCScrollingThing::SetRect(rect);
    LayoutParts();
}

void ScrollBar::SetRange(i32 minimum, i32 maximum) {
    QVCScrollingThing::SetRange(minimum, maximum);
    ComputePixelSpan();
}

// The range goes first because ChangePageSize cuts the page to m_Span. A page below 1 is refused
// there and the old size stays.
void ScrollBar::SetRangeAndPage(i32 minimum, i32 maximum, i32 page) {
    SetRange(minimum, maximum);
    ChangePageSize(page);
    if (maximum > 0)
        Enable();
    else
        Disable();
}

u16 ScrollBar::ChangePageSize(i32 size) {
    if (size < 1) return 0;
    m_PageSize = std::min(size, m_Span);
    return 1;
}

// The position is stored and reported even while the bar is disabled; only placing and repainting
// wait, and Enable catches up on the placing. During a drag the notify is held back, and
// OnMouseMove and EndPress send it instead.
void ScrollBar::ScrollTo(i32 value) {
    m_Position = Clamp(value);
    if (!m_Dragging) Notify(kPartnerScrollBarMoved);
    if (m_Enabled) {
        PlaceThumb();
        AddDirty(m_Parts[kTrack]);
        OnPositionChanged();
    }
}

// Widened to 64 bits before the sign is changed; Step turns the distance into the new position.
void ScrollBar::LineUp() { ScrollTo(Step(-i64{m_RepeatC})); }

void ScrollBar::LineDown() { ScrollTo(Step(m_RepeatC)); }

// The bar moves first, and the partner is then sent the clamped m_Position, not the raw step.
void ScrollBar::ScrollBy(i32 step) {
    ScrollTo(Step(step));
    if (QVCScrollingThing* partner = GetPartner()) partner->ScrollTo(m_Position);
}

// Paints the area gathered by AddDirty in one go, or the whole bar when nothing was gathered, then
// empties it so that the next move starts afresh.
void ScrollBar::OnPositionChanged() {
    RepaintInPanel(m_Dirty.IsEmpty() ? m_Rect : m_Dirty);
    m_Dirty = QVCRect();
}

void ScrollBar::AddDirty(const QVCRect& area) { m_Dirty = Bounding(m_Dirty, area); }

QVCDisplayObject* ScrollBar::SetNotifyTarget(QVCDisplayObject* target) {
    QVCDisplayObject* previous = m_Target;
    m_Target = target;
    return previous;
}

void ScrollBar::Notify(u32 code) {
    if (m_Target != nullptr) m_Target->OnPartnerNotify(code, 0, static_cast<u32>(m_Position), 0);
}

void ScrollBar::SetBitmaps(const QVCDibHandle* bitmaps) {
    if (bitmaps == nullptr) return;
    for (i32 i = 0; i < kBitmapCount; ++i) {
        Drawing().ClearDib(&m_Bitmaps[i]);
        m_Bitmaps[i] = bitmaps[i];
    }
    LayoutParts();
}

void ScrollBar::SetBitmap(i32 index, const QVCDibHandle& bitmap) {
    if (index < 0 || index >= kBitmapCount) return;
    Drawing().ClearDib(&m_Bitmaps[index]);
    m_Bitmaps[index] = bitmap;
    LayoutParts();
}

void ScrollBar::Enable() {
    if (m_Enabled) return;
    m_Enabled = 1;
    // ScrollTo does not move the thumb while the bar is disabled, so its rectangle may be out of
    // date here.
    PlaceThumb();
    RepaintInPanel(m_Rect);
}

void ScrollBar::Disable() {
    if (!m_Enabled) return;
    // Once m_Enabled is 0, OnClick returns before it reaches EndPress, so a press still held has
    // to end now.
    EndPress();
    m_Enabled = 0;
    RepaintInPanel(m_Rect);
}

// The index mixes two enums: arrows, thumb and page areas go by Part, the two ends by Bitmap.
// Index 3, the track, gives null. Both page areas share the track's bitmaps, and each end shows
// its pressed form with the page area on its side. The normal form is returned even when it is not
// loaded.
const QVCDibHandle* ScrollBar::GetPartBitmap(i32 index) const {
    auto pick = [this](i32 pressed, i32 normal, bool held) -> const QVCDibHandle* {
        if (held && Drawing().IsDibLoaded(&m_Bitmaps[pressed])) return &m_Bitmaps[pressed];
        return &m_Bitmaps[normal];
    };
    switch (index) {
    case kUpArrow:
        return pick(kUpPressed, kUpBitmap, m_Pressed == kUpArrow);
    case kDownArrow:
        return pick(kDownPressed, kDownBitmap, m_Pressed == kDownArrow);
    case kThumb:
        return pick(kThumbDragged, kThumbBitmap, m_Dragging != 0);
    case kPageUp:
        return pick(kTrackPressed, kTrackBitmap, m_Pressed == kPageUp);
    case kPageDown:
        return pick(kTrackPressed, kTrackBitmap, m_Pressed == kPageDown);
    case kUpperEnd:
        return pick(kUpperEndPressed, kUpperEnd, m_Pressed == kPageUp);
    case kLowerEnd:
        return pick(kLowerEndPressed, kLowerEnd, m_Pressed == kPageDown);
    default:
        return nullptr;
    }
}

i32 ScrollBar::GrowStep(i32 step) {
    // The added 1 is what lets the smallest step grow: 1 gives 8 / 4 = 2, where 7 / 4 would stay
    // at 1. A step of 4 gives 29 / 4 = 7, and -4 gives -7.
    const i64 grown = step > 0 ? (7 * i64{step} + 1) / 4 : (7 * i64{step} - 1) / 4;
    return static_cast<i32>(std::clamp<i64>(grown, -kMaxStep, kMaxStep));
}

bool ScrollBar::HoldsCapture() const {
    const QVCPanelObject* panel = GetPanel();
    return panel != nullptr && panel->GetCaptureObject() == this;
}

// Used for the press itself. With a partner the bar is not moved directly; it takes over whatever
// position the partner settled on.
void ScrollBar::PartCommand(i32 part) {
    QVCScrollingThing* target = GetPartner() != nullptr ? GetPartner() : this;
    switch (part) {
    case kUpArrow:
        target->LineUp();
        break;
    case kDownArrow:
        target->LineDown();
        break;
    case kPageUp:
        target->PageUp();
        break;
    case kPageDown:
        target->PageDown();
        break;
    default:
        return;
    }
    FollowPartner();
}

void ScrollBar::FollowPartner() {
    QVCScrollingThing* partner = GetPartner();
    // The comparison spares a notify and a repaint when the partner did not move.
    if (partner != nullptr && partner->GetPosition() != m_Position) ScrollTo(partner->GetPosition());
}

// The part is found from y alone, testing lower edges from top to bottom, so the order of the
// tests matters; what lies below the track is the down arrow. Pressing the thumb starts a drag and
// no timer.
i16 ScrollBar::OnMouseDown(const QVCPoint* point) {
    if (point == nullptr || !m_Enabled || !m_Rect.Contains(*point)) return 1;
    const i32 y = point->y;
    i32 part = kDownArrow;
    i32 step = m_RepeatC;
    if (y < m_Parts[kUpArrow].bottom) {
        part = kUpArrow;
        step = -m_RepeatC;
    } else if (y < m_Parts[kThumb].top) {
        part = kPageUp;
        step = -m_PageSize;
    } else if (y < m_Parts[kThumb].bottom) {
        part = kThumb;
    } else if (y < m_Parts[kTrack].bottom) {
        part = kPageDown;
        step = m_PageSize;
    }
    QVCPanelObject* panel = GetPanel();
    if (panel != nullptr) m_PreviousCapture = panel->SetCaptureObject(this);
    if (part == kThumb) {
        m_Pressed = kThumb;
        m_Dragging = 1;
        RepaintInPanel(m_Parts[kThumb]);
        return 1;
    }
    m_Pressed = part;
    m_Step = step;
    // Added before the command, so that the pressed look and the thumb's move are painted together
    // by ScrollTo.
    AddDirty(m_Parts[part]);
    if (!m_TimerActive) {
        m_AccelCountdown = kSpeedUpRepeats;
        m_RepeatCountdown = kFirstRepeatTicks;
        m_TimerActive = ComponentHost().StartTimer(this, &m_TimerSlot, kRepeatPeriod) ? 1 : 0;
    }
    PartCommand(part);
    // Still filled when the command moved nothing, for example at the end of the range; the
    // pressed part must be painted all the same.
    if (!m_Dirty.IsEmpty()) OnPositionChanged();
    return 1;
}

i16 ScrollBar::OnTimer(const QVCTimerMessage* /*message*/) {
    if (!m_TimerActive) return 1;
    if (--m_RepeatCountdown > 0) return 1;
    if (m_RepeatD > 1 && --m_AccelCountdown <= 0) {
        m_AccelCountdown = kSpeedUpRepeats;
        m_Step = GrowStep(m_Step);
    }
    // From now on every tick repeats, as the count reaches 0 at the next one.
    m_RepeatCountdown = 1;
    QVCPoint mouse;
    if (QVCPanelObject* panel = GetPanel()) panel->GetCursorPos(&mouse);
    // In a page area the thumb moves towards the pointer. Once it gets there the shrunken area no
    // longer contains the pointer and the repeat ends.
    const bool inside = m_Pressed == kThumb || (m_Pressed != kNone && m_Parts[m_Pressed].Contains(mouse));
    // A press whose capture went elsewhere ends too, so the bar never stays held.
    if (m_Pressed == kNone || !inside || !HoldsCapture()) {
        EndPress();
        return 1;
    }
    ScrollBy(m_Step);
    return 1;
}

// May be called with nothing pressed: it then only makes sure that the timer is off.
void ScrollBar::EndPress() {
    if (m_TimerActive) ComponentHost().StopTimer(this, m_TimerSlot);
    m_TimerActive = 0;
    m_TimerSlot = -1;
    const i32 pressed = m_Pressed;
    const u16 dragged = m_Dragging;
    if (pressed == kNone && !dragged) return;
    if (HoldsCapture()) Product().ReleaseMouseCapture();
    // Cleared before the repaints, so that GetPartBitmap picks the normal forms; the copies above
    // still say what to repaint.
    m_Pressed = kNone;
    m_Dragging = 0;
    if (dragged) {
        // ScrollTo was silent during the drag, so the target gets the final position here.
        Notify(kPartnerScrollBarMoved);
        RepaintInPanel(m_Parts[kThumb]);
    }
    if (pressed != kNone) RepaintInPanel(m_Parts[pressed]);
}

i16 ScrollBar::OnClick(const QVCPoint* /*point*/, u16 /*flags*/) {
    if (!m_Enabled) {
        Product().SetCursorByName(ArrowCursorName());
        return 1;
    }
    EndPress();
    return 1;
}

i16 ScrollBar::OnMouseMove(const QVCPoint* point) {
    if (point == nullptr) return 1;
    const bool active = m_Enabled && m_Rect.Contains(*point) && !TestState(kStateDisabled);
    Product().SetCursorByName(active ? GetCursorName() : ArrowCursorName());
    if (!m_Dragging) return 1;
    if (!HoldsCapture()) {
        EndPress();
        return 1;
    }
    // Pixels beyond either end of the thumb's way give the range's ends.
    const i64 pixels = i64{point->y} - m_Parts[kThumb].Height() / 2 - m_Parts[kTrack].top;
    const i32 way = static_cast<i32>(std::clamp<i64>(pixels, 0, m_PixelSpan));
    const i32 value = static_cast<i32>(std::min<i64>(i64{m_Minimum} + PixelsToValue(way), m_Maximum));
    if (QVCScrollingThing* partner = GetPartner()) {
        // The partner may settle on another position than the one asked for, and the bar then
        // takes that one.
        partner->ScrollTo(value);
        FollowPartner();
    } else {
        ScrollTo(value);
    }
    if (m_NotifyWhileDragging) Notify(kPartnerScrollBarMoved);
    return 1;
}

// Later pieces cover earlier ones, so the order of the calls counts: the thumb comes after the
// upper end, and the arrows frame the rest.
i16 ScrollBar::Draw(QVCSlate* slate, const QVCRect* area) {
    if (!m_Visible) return 1;
    const QVCRect all = area != nullptr ? *area : m_Rect;
    // Draws the part of a piece's bitmap that lies in the area and in the limit.
    auto draw = [&](const QVCRect& piece, const QVCDibHandle* bitmap, const QVCRect& limit) {
        const QVCRect dest = Common(Common(piece, limit), all);
        if (bitmap == nullptr || dest.IsEmpty()) return;
        // The source point is the distance from the piece's corner, so a partial repaint shows the
        // matching part of the bitmap.
        DrawBitmapAt(&dest, QVCPoint(dest.left - piece.left, dest.top - piece.top), bitmap, slate, m_Transparent);
    };
    const QVCRect& track = m_Parts[kTrack];
    // Repeats a bitmap down a rectangle in bands of its height, the pattern starting at the track's top.
    auto tile = [&](const QVCRect& piece, const QVCDibHandle* bitmap) {
        const BitmapSize size = SizeOf(bitmap ? *bitmap : QVCDibHandle());
        const QVCRect shown = Common(piece, all);
        // A height of 0 would divide by zero below.
        if (!size.present || size.height <= 0 || shown.IsEmpty()) return;
        // Only the bands of the area drawn, however long the piece.
        i64 y = shown.top;
        // Finds the bitmap row for the first line shown. With the track's top at 20, drawing from
        // 57 and a height of 16, the row is 37 % 16 = 5; the first band ends at 68, and full bands
        // follow.
        i64 row = (i64{shown.top} - track.top) % size.height;
        // C++ keeps the sign of the remainder, so a start above the track's top gives a negative
        // row: -3 becomes 13.
        if (row < 0) row += size.height;
        while (y < shown.bottom) {
            const i64 bottom = std::min<i64>(shown.bottom, y + size.height - row);
            const QVCRect band(piece.left, static_cast<i32>(y), piece.right, static_cast<i32>(bottom));
            const QVCRect dest = Common(band, all);
            if (!dest.IsEmpty())
                DrawBitmapAt(&dest, QVCPoint(dest.left - band.left, static_cast<i32>(row + dest.top - band.top)),
                             bitmap, slate, m_Transparent);
            y = bottom;
            row = 0;
        }
    };
    auto endRect = [](const QVCRect& at, const BitmapSize& size, bool fromBottom) {
        return fromBottom ? QVCRect(at.left, at.bottom - size.height, at.right, at.bottom)
                          : QVCRect(at.left, at.top, at.right, at.top + size.height);
    };
    const QVCDibHandle* upperEnd = GetPartBitmap(kUpperEnd);
    const QVCDibHandle* lowerEnd = GetPartBitmap(kLowerEnd);
    const BitmapSize upperSize = SizeOf(*upperEnd);
    const BitmapSize lowerSize = SizeOf(*lowerEnd);

    const QVCRect upper = endRect(track, upperSize, false);
    draw(m_Parts[kUpArrow], GetPartBitmap(kUpArrow), m_Parts[kUpArrow]);
    tile(m_Parts[kPageUp], GetPartBitmap(kPageUp));
    if (upperSize.present) draw(upper, upperEnd, upper);
    // Lays track behind the thumb, covering the piece of the upper end that lies there.
    if (upperSize.present || lowerSize.present) tile(m_Parts[kThumb], &m_Bitmaps[kTrackBitmap]);
    draw(m_Parts[kThumb], GetPartBitmap(kThumb), m_Parts[kThumb]);
    tile(m_Parts[kPageDown], GetPartBitmap(kPageDown));
    if (lowerSize.present) {
        // Never above the thumb's bottom.
        const QVCRect lower = endRect(track, lowerSize, true);
        QVCRect limit = lower;
        limit.top = std::max(limit.top, m_Parts[kThumb].bottom);
        draw(lower, lowerEnd, limit);
    }
    // The page-down area begins at the track's top only when no thumb height separates them; its
    // tiles have then covered the upper end, which is drawn again.
    if (upperSize.present && m_Parts[kPageDown].top == track.top) draw(upper, upperEnd, upper);
    draw(m_Parts[kDownArrow], GetPartBitmap(kDownArrow), m_Parts[kDownArrow]);
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Text scroll bar

TextScrollBar::~TextScrollBar() { m_Text = nullptr; }

// A text set in code wins over the one named by the partner id. An object of another type under
// that id gives null, and PartCommand then acts as the plain bar does.
QVCScrolledText* TextScrollBar::FindText() const {
    if (m_Text != nullptr) return m_Text;
    QVCPanelObject* panel = GetPanel();
    if (!m_Linked || panel == nullptr) return nullptr;
    // Looked up at each use, so that a text gone from the panel is never reached.
    const u32 number = static_cast<u32>(m_PartnerId);
    return dynamic_cast<QVCScrolledText*>(panel->FindObjectByWindow(&number));
}

void TextScrollBar::PartCommand(i32 part) {
    QVCScrolledText* text = FindText();
    if (text == nullptr) {
        ScrollBar::PartCommand(part);
        return;
    }
    switch (part) {
    case kUpArrow:
        text->TextLineUp();
        break;
    case kDownArrow:
        text->TextLineDown();
        break;
    case kPageUp:
        text->TextPageUp();
        break;
    case kPageDown:
        text->TextPageDown();
        break;
    default:
        return;
    }
    // The text decides how far it went; the bar only takes over its position.
    if (text->GetTextPosition() != m_Position) ScrollTo(text->GetTextPosition());
}

// OnTimer calls this for each repeat, so a held part sends the text the same command again. With
// nothing pressed, PartCommand does nothing.
void TextScrollBar::ScrollBy(i32 /*step*/) {
    // The text's own amounts: the step (and its speeding up) is not used.
    PartCommand(m_Pressed);
}
