/*
 * Lays a fixed-size view over a text that is laid out in one tall column. The scroll offset
 * m_Scroll ties the two together: drawing moves the text up by it, and hit-testing adds it to the
 * point's y. The scroll commands work out a target and pass it to ScrollTo, which limits it,
 * stores it and then reuses the pixels already on the slate where possible. Other changes go
 * through Repaint, which invalidates a window slate and calls Draw on any other. The caret is
 * XORed over the finished text, so its drawing must stay paired with m_CaretVisible.
 */
#include "text/edit_text.h"

#include "graphics/offscreen_slate.h"
#include "graphics/slate.h"
#include "graphics/window_slate.h"
#include "text/paragraph.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

constexpr i32 kUnboundedHeight = 0x7fffffff;

// A rectangle of the view moved to where the view lies on the slate.
QVCRect Placed(const QVCRect& r, i32 x, i32 y) {
    // The sums are made in 64 bits, so a far-off position can't overflow before ClampEdge limits
    // it.
    return QVCRect(ClampEdge(i64{r.left} + x), ClampEdge(i64{r.top} + y), ClampEdge(i64{r.right} + x),
                   ClampEdge(i64{r.bottom} + y));
}

QVCTextFrame* MakeFieldFrame(i32 width) {
    return new (std::nothrow) QVCColumnFrame(width, kUnboundedHeight, 1, 16);
}

} // namespace

QVCEditText::QVCEditText(i32 width, i32 height)
    : QVCText(MakeFieldFrame(width), true), m_ViewWidth(std::max(width, 0)), m_ViewHeight(std::max(height, 0)) {}

QVCEditText::QVCEditText(const char* text, u32 format, i32 width, i32 height) : QVCEditText(width, height) {
    if (text) SetText(text, format);
}

QVCRect QVCEditText::ViewRect(i32 x, i32 y) const {
    return QVCRect(ClampEdge(x), ClampEdge(y), ClampEdge(i64{x} + m_ViewWidth),
                   ClampEdge(i64{y} + m_ViewHeight));
}

QVCRect QVCEditText::VisibleRect(i32 x, i32 y) {
    QVCRect r = ViewRect(x, y);
    r.bottom = ClampEdge(i64{y} + VisibleHeight());
    return r;
}

// ---------------------------------------------------------------------------------------------------------
// Scrolling

i32 QVCEditText::VisibleHeight() {
    const i32 bottom = static_cast<i32>(std::min<i64>(i64{m_Scroll} + m_ViewHeight, 0x7fffffff));
    i32 top = 0;
    LineAtY(bottom, 0, &top, m_NestedLines);
    // A line cut by the view's bottom is left out if at most one line step of it would show; a
    // taller piece is shown, as hiding it would blank too much. With scroll 0, height 100 and step
    // 32, a line starting at 90 gives 90, one starting at 40 gives 100.
    if (m_LineStep <= 0 || i64{bottom} - top <= m_LineStep)
        return static_cast<i32>(std::clamp<i64>(i64{top} - m_Scroll, 0, m_ViewHeight));
    return m_ViewHeight;
}

i32 QVCEditText::GetMaxScroll() {
    const i32 max = m_ContentHeight - m_ViewHeight;
    if (max <= 0) return 0;
    i32 top = 0;
    const i32 index = LineAtY(max, 0, &top, m_NestedLines);
    if (top < max) {
        const i32 next = YOfLine(index + 1, m_NestedLines);
        // If the last page would start inside a line, the limit moves on to the next line's top
        // when that is less than a line step away. With a limit of 400 and the next line at 410
        // the answer is 410, so the view may run slightly past the content.
        if (next - max < m_LineStep) return next;
    }
    return max;
}

i32 QVCEditText::ClampScroll(i32 offset, u16 centre, u16 snap) {
    const i32 max = GetMaxScroll();
    if (max == 0) return 0;
    // Centring puts the offset in the middle of the view: 300 in a view 100 high becomes 250.
    if (centre) offset = static_cast<i32>(std::max<i64>(i64{offset} - m_ViewHeight / 2, -0x7fffffff));
    if (offset <= 0) return 0;
    if (offset >= max) return max;
    // Snapping comes after both end tests, so the very top and the maximum stay reachable even
    // where no line starts.
    if (snap) {
        i32 top = offset;
        LineAtY(offset, 1, &top, m_NestedLines);
        offset = std::clamp(top, 0, max);
    }
    return offset;
}

void QVCEditText::Repaint(QVCSlate* slate, i32 x, i32 y, const QVCRect& area) {
    if (slate == nullptr) return;
    QVCRect r = area;
    // Cutting to the view first means that an area scrolled out of sight, such as that of a
    // distant caret, costs no drawing.
    r.Intersect(QVCRect(0, 0, m_ViewWidth, m_ViewHeight));
    if (r.IsEmpty()) return;
    r = Placed(r, x, y);
    if (QVCWindowSlate* window = slate->AsWindowSlate())
        window->Invalidate(&r, 0);
    else
        Draw(slate, x, y, &r);
}

void QVCEditText::ScrollTo(QVCSlate* slate, i32 x, i32 y, i32 offset, u16 centre, u16 snap) {
    const i32 target = ClampScroll(offset, centre, snap);
    if (target == m_Scroll) return;
    const i32 distance = target - m_Scroll;
    // VisibleHeight depends on m_Scroll, so the old value must be taken before the offset changes.
    const i32 oldVisible = VisibleHeight();
    m_Scroll = target;
    if (slate == nullptr) return;
    const QVCRect view(0, 0, m_ViewWidth, m_ViewHeight);
    // The back picture stays fixed to the view, so moved pixels would carry it along; after a move
    // of a whole view height no pixels are left to reuse.
    if (m_BackPicture || std::abs(distance) >= m_ViewHeight) {
        Repaint(slate, x, y, view);
        return;
    }
    QVCRect moved = ViewRect(x, y);
    slate->Scroll(0, -distance, &moved, nullptr);
    // What the moved pixels leave below the new visible height is cleared, and the uncovered strip drawn.
    const i32 visible = VisibleHeight();
    if (visible < m_ViewHeight && !slate->AsWindowSlate()) {
        QVCRect below = ViewRect(x, y);
        below.top = ClampEdge(i64{y} + visible);
        slate->FillRect(&below, m_BackColour);
    }
    // The strip starts where the old whole lines ended, as a line cut at the bottom was left blank
    // before. With view 100, old visible height 90 and distance 30 it starts at 60, not 70.
    if (distance > 0)
        Repaint(slate, x, y, QVCRect(0, std::min(oldVisible, m_ViewHeight) - distance, m_ViewWidth, m_ViewHeight));
    else
        Repaint(slate, x, y, QVCRect(0, 0, m_ViewWidth, -distance));
    if (visible < m_ViewHeight && slate->AsWindowSlate())
        Repaint(slate, x, y, QVCRect(0, visible, m_ViewWidth, m_ViewHeight));
}

void QVCEditText::ScrollLines(QVCSlate* slate, i32 x, i32 y, i32 n) {
    if (n == 0) return;
    i32 top = 0;
    if ((n == 1 || n == -1) && m_LineStep > 0) {
        const i32 index = LineAtY(m_Scroll, 0, &top, m_NestedLines);
        i32 distance;
        // When the top line is partly scrolled out, a step up goes only to its own top; otherwise
        // the neighbouring line sets the distance.
        if (n < 0 && top < m_Scroll)
            distance = m_Scroll - top;
        else
            distance = std::abs(YOfLine(index + n, m_NestedLines) - m_Scroll);
        distance = std::min(distance, m_LineStep);
        ScrollTo(slate, x, y, m_Scroll + n * distance, 0, 0);
        return;
    }
    const i32 index = LineAtY(m_Scroll, 1, &top, m_NestedLines);
    const i64 line = std::clamp<i64>(static_cast<i64>(index) + n, 0, 0x7fffffff);
    ScrollTo(slate, x, y, YOfLine(static_cast<i32>(line), m_NestedLines), 0, 0);
}

void QVCEditText::ScrollPages(QVCSlate* slate, i32 x, i32 y, i32 n, u16 snap) {
    const i64 step = static_cast<i64>(n) * (m_ViewHeight / 2);
    const i32 target = static_cast<i32>(std::clamp<i64>(m_Scroll + step, -0x7fffffff, 0x7fffffff));
    if (snap) {
        const i32 snapped = ClampScroll(target, 0, 1);
        // Inside a tall line, snapping can pull the target back to or behind the present offset.
        // Paging would then stick, so the unsnapped target is used.
        if ((n > 0 && snapped <= m_Scroll) || (n < 0 && snapped >= m_Scroll)) snap = 0;
    }
    ScrollTo(slate, x, y, target, 0, snap);
}

// ---------------------------------------------------------------------------------------------------------
// Drawing and the caret

void QVCEditText::Draw(QVCSlate* slate, i32 x, i32 y, const QVCRect* clip) {
    if (slate == nullptr) return;
    QVCRect area = ViewRect(x, y);
    if (clip) area.Intersect(*clip);
    if (area.IsEmpty()) return;
    QVCOffscreenSlate* offscreen = nullptr;
    QVCSlate* target = slate;
    if (m_BackPicture) {
        offscreen = new (std::nothrow) QVCOffscreenSlate(m_ViewWidth, m_ViewHeight, x, y);
        if (offscreen && offscreen->IsValid())
            target = offscreen;
        else
            delete offscreen, offscreen = nullptr;
    }
    {
        // This block ends before the offscreen slate is deleted, so the saved state never outlives
        // its target.
        QVCSavedDrawState saved(target);
        target->GetDrawState()->SetClipRect(area);
        target->FillRect(&area, m_BackColour);
        if (m_BackPicture) DrawPicture(m_BackPicture, target, x, y, 0, 0);
        // The background fills the whole area but text is limited to the whole lines, so a line
        // cut at the bottom leaves plain background.
        QVCRect textArea = VisibleRect(x, y);
        textArea.Intersect(area);
        if (!textArea.IsEmpty()) {
            target->GetDrawState()->SetClipRect(textArea);
            QVCText::Draw(target, x, y - m_Scroll, &textArea, 0);
            if (m_CaretVisible) DrawCaret(target, x, y, textArea);
        }
    }
    if (offscreen) {
        slate->CopyFrom(offscreen, &area, &area, 0);
        delete offscreen;
    }
}

void QVCEditText::GetCaretInfo(const QVCTextPos& pos, i32* x, i32* baseline, i32* above, i32* below,
                               u16* atLineStart, u16* atLineEnd, u16 lineEndAffinity) {
    QVCText::GetCaretInfo(pos, x, baseline, above, below, atLineStart, atLineEnd, lineEndAffinity);
    if (baseline && m_First) *baseline -= m_Scroll;
}

QVCRect QVCEditText::CaretRect(i32 paragraph, i32 character, u16 lineEndAffinity) {
    i32 cx = 0, baseline = 0, above = 0, below = 0;
    GetCaretInfo(QVCTextPos{paragraph, character}, &cx, &baseline, &above, &below, nullptr, nullptr,
                 lineEndAffinity);
    // The caret is centred on the position, then kept inside the view: width 2 at x 200 in a view
    // 200 wide gives left 198. The left edge is tested last and wins in a view narrower than the
    // caret.
    i32 left = cx - m_CaretWidth / 2;
    if (left + m_CaretWidth > m_ViewWidth) left = m_ViewWidth - m_CaretWidth;
    if (left < 0) left = 0;
    return QVCRect(left, baseline - above, left + m_CaretWidth, baseline + below);
}

void QVCEditText::DrawCaret(QVCSlate* slate, i32 x, i32 y, const QVCRect& clip) {
    QVCRect r = Placed(CaretRect(m_CaretPos.m_Para, m_CaretPos.m_Char, m_CaretAffinity), x, y);
    r.Intersect(clip);
    if (r.IsEmpty()) return;
    QVCSavedDrawState saved(slate);
    slate->GetDrawState()->SetDrawMode(QVCDrawState::kDrawXor);
    slate->FillRect(&r, m_CaretColour);
}

u16 QVCEditText::ShowCaret(QVCSlate* slate, i32 x, i32 y, u16 show) {
    const u16 previous = m_CaretVisible;
    m_CaretVisible = show ? 1 : 0;
    // Drawing the XOR twice restores the pixels, so one call both shows and hides the caret.
    // Without a change of state nothing may be drawn, or a visible caret would vanish.
    if (slate && m_CaretVisible != previous) {
        const QVCRect clip = VisibleRect(x, y);
        DrawCaret(slate, x, y, clip);
    }
    return previous;
}

void QVCEditText::SetCaret(i32 paragraph, i32 character, QVCRect* oldArea, QVCRect* newArea, QVCSlate* slate,
                           i32 x, i32 y, u16 lineEndAffinity) {
    // The old area has to be measured before the position and affinity are replaced. Both repaints
    // come after that, so redrawing the old area no longer puts the caret there.
    const QVCRect before = CaretRect(m_CaretPos.m_Para, m_CaretPos.m_Char, m_CaretAffinity);
    m_CaretPos = QVCTextPos{paragraph, character};
    m_CaretAffinity = lineEndAffinity ? 1 : 0;
    const QVCRect after = CaretRect(paragraph, character, m_CaretAffinity);
    if (oldArea) *oldArea = before;
    if (newArea) *newArea = after;
    if (slate == nullptr) return;
    Repaint(slate, x, y, before);
    Repaint(slate, x, y, after);
}

// ---------------------------------------------------------------------------------------------------------
// Hit-testing, size and refreshing

bool QVCEditText::InView(i32 x, i32 y) const {
    return x >= 0 && y >= 0 && x < m_ViewWidth && y < m_ViewHeight;
}

u16 QVCEditText::HitTest(QVCTextPos* pos, i32 x, i32 y, i32* outX, i32* outY, u16 round, u16 exact) {
    if (!InView(x, y)) {
        if (pos) *pos = QVCTextPos{-1, -1};
        if (outX) *outX = 0;
        if (outY) *outY = 0;
        return 0;
    }
    return QVCText::HitTest(pos, x, y + m_Scroll, outX, outY, round, exact);
}

char* QVCEditText::GetWordAt(i32 x, i32 y, u32 format, u32 options, QVCTextPos* start, QVCTextPos* end) {
    if (!InView(x, y)) {
        if (start) *start = QVCTextPos{-1, -1};
        if (end) *end = QVCTextPos{-1, -1};
        return nullptr;
    }
    return QVCText::GetWordAt(x, y + m_Scroll, format, options, start, end);
}

void QVCEditText::Resize(QVCSlate* slate, i32 x, i32 y, i32 width, i32 height) {
    m_ViewWidth = std::max(width, 0);
    m_ViewHeight = std::max(height, 0);
    QVCTextFrame* frame = MakeFieldFrame(width);
    // The new layout must be in place before Refresh, which limits the scroll offset by the
    // content height. If no frame could be made, the old layout stays under the new view size.
    if (frame) SetFrame(frame, 1);
    Refresh(slate, x, y, nullptr);
}

void QVCEditText::SetBackColour(QVCSlate* slate, i32 x, i32 y, QVCColour colour) {
    m_BackColour = colour;
    Refresh(slate, x, y, nullptr);
}

void QVCEditText::Refresh(QVCSlate* slate, i32 x, i32 y, const QVCRect* area) {
    const i32 before = m_Scroll;
    const i32 max = GetMaxScroll();
    if (m_Scroll > max) {
        m_Scroll = max;
    } else {
        i32 top = m_Scroll;
        LineAtY(m_Scroll, 1, &top, m_NestedLines);
        m_Scroll = std::clamp(top, 0, max);
    }
    if (slate == nullptr) return;
    QVCRect shown(0, 0, m_ViewWidth, m_ViewHeight);
    // The area is in text coordinates: top 250 at scroll 200 becomes 50 in the view. If the offset
    // has changed, everything shown has moved, so the whole view is redrawn.
    if (area && m_Scroll == before) shown = Placed(*area, 0, -m_Scroll);
    Repaint(slate, x, y, shown);
}
