#pragma once

#include "foundation/colour.h"
#include "foundation/rect.h"
#include "text/picture.h"
#include "text/text.h"

// A text shown through a fixed-size view that scrolls vertically. The text is laid out in one column of
// the view's width; scrolling snaps to line tops where it can, and a line taller than the line step is
// passed in steps of that size. The field draws its own XOR caret.
//
// Areas and points given to or answered by the view operations are in view coordinates (0, 0 at the
// view's top-left), except where said otherwise; (x, y) is where the view's top-left lies on the slate.
class QVCEditText : public QVCText {
public:
    QVCEditText(i32 width, i32 height);
    QVCEditText(const char* text, u32 format, i32 width, i32 height);

    // The view with its top-left at (x, y); clip (slate coordinates) limits what is drawn.
    void Draw(QVCSlate* slate, i32 x, i32 y, const QVCRect* clip = nullptr);
    // Answers the previous visibility; with a slate, a change is drawn there.
    u16 ShowCaret(QVCSlate* slate, i32 x, i32 y, u16 show);
    // Moves the caret; the areas of the old and the new caret come back, and are redrawn on a slate. With
    // line-end affinity the caret stands at the end of a line that ends where the next begins.
    void SetCaret(i32 paragraph, i32 character, QVCRect* oldArea, QVCRect* newArea, QVCSlate* slate, i32 x,
                  i32 y, u16 lineEndAffinity = 0);
    QVCRect CaretRect(i32 paragraph, i32 character, u16 lineEndAffinity = 0);
    QVCTextPos GetCaret() const { return m_CaretPos; }

    void ScrollTo(QVCSlate* slate, i32 x, i32 y, i32 offset, u16 centre, u16 snap);
    void ScrollLines(QVCSlate* slate, i32 x, i32 y, i32 n);
    // Steps of half the view height.
    void ScrollPages(QVCSlate* slate, i32 x, i32 y, i32 n, u16 snap);
    i32 GetMaxScroll();
    i32 ClampScroll(i32 offset, u16 centre, u16 snap);
    // The height of the view that shows whole lines.
    i32 VisibleHeight();
    i32 GetScroll() const { return m_Scroll; }

    // As QVCText::HitTest for a point of the view; outside the view nothing is found.
    u16 HitTest(QVCTextPos* pos, i32 x, i32 y, i32* outX, i32* outY, u16 round, u16 exact);
    // As QVCText::GetWordAt for a point of the view (a new string for the caller to free); outside the view
    // no word, and the ends (-1, -1).
    char* GetWordAt(i32 x, i32 y, u32 format, u32 options, QVCTextPos* start, QVCTextPos* end);
    // The caret measures of a position, the baseline relative to the view.
    void GetCaretInfo(const QVCTextPos& pos, i32* x, i32* baseline, i32* above, i32* below,
                      u16* atLineStart = nullptr, u16* atLineEnd = nullptr, u16 lineEndAffinity = 0);

    // A new view size: the text is laid out again at the new width.
    void Resize(QVCSlate* slate, i32 x, i32 y, i32 width, i32 height);
    void SetBackColour(QVCSlate* slate, i32 x, i32 y, QVCColour colour);
    // Brings the scroll offset back into range and redraws the area (text coordinates; null: the view).
    void Refresh(QVCSlate* slate, i32 x, i32 y, const QVCRect* area);
    // Redraws an area of the view at once, or invalidates it on a window slate.
    void Repaint(QVCSlate* slate, i32 x, i32 y, const QVCRect& area);

    i32 GetViewWidth() const { return m_ViewWidth; }
    i32 GetViewHeight() const { return m_ViewHeight; }

    i32 m_Scroll = 0;
    i32 m_ViewWidth;
    i32 m_ViewHeight;
    QVCColour m_BackColour{255, 255, 255};
    QVCPictureRef m_BackPicture;
    i32 m_LineStep = 32;
    u16 m_NestedLines = 1;
    QVCTextPos m_CaretPos;
    u16 m_CaretAffinity = 0; // the caret's line-end affinity
    i32 m_CaretWidth = 2;
    QVCColour m_CaretColour{127, 127, 127};
    u16 m_CaretVisible = 0;

private:
    bool InView(i32 x, i32 y) const;
    void DrawCaret(QVCSlate* slate, i32 x, i32 y, const QVCRect& clip);
    // The view on the slate, its edges held within what a device can address.
    QVCRect ViewRect(i32 x, i32 y) const;
    // The part of it that shows whole lines.
    QVCRect VisibleRect(i32 x, i32 y);
};
