#pragma once

#include "components/group_collage.h"
#include "engine/scrolling_thing.h"
#include "graphics/dib_handle.h"

struct QVCTimerMessage;

// What a text scroll bar moves when it is not a scrolling thing itself: a text's own line and page commands
// and where the text stands after them. Text columns and scrolling fields give it.
class QVCScrolledText {
public:
    virtual ~QVCScrolledText() = default;
    virtual void TextLineUp() = 0;
    virtual void TextLineDown() = 0;
    virtual void TextPageUp() = 0;
    virtual void TextPageDown() = 0;
    virtual i32 GetTextPosition() = 0;
};

// "ScrollBar": a vertical bar drawn from up to twelve bitmaps: arrows, a track with its ends and a thumb,
// with pressed forms. A held arrow or page area repeats on a 100 ms timer and may speed up; the thumb is
// dragged. A notify target hears of every move (code 7) and of the bar's end (code 8).
class ScrollBar : public QVCScrollingThing, public QVCGroupScrollBar {
public:
    // The parts, by index of their rectangles.
    enum Part : i32 { kNone = -1, kUpArrow = 0, kDownArrow = 1, kThumb = 2, kTrack = 3, kPageUp = 4, kPageDown = 5 };
    // The bitmaps, by index.
    enum Bitmap : i32 {
        kUpBitmap = 0,
        kDownBitmap = 1,
        kThumbBitmap = 2,
        kTrackBitmap = 3,
        kUpPressed = 4,
        kDownPressed = 5,
        kThumbDragged = 6,
        kTrackPressed = 7,
        kUpperEnd = 8,
        kLowerEnd = 9,
        kUpperEndPressed = 10,
        kLowerEndPressed = 11,
        kBitmapCount = 12
    };
    static constexpr u32 kRepeatPeriod = 100;

    ScrollBar();
    ~ScrollBar() override;

    // After the scrolling thing's record: twelve bitmap names (table strings), the repeat values A, B, C, D
    // (i16 each), notify while dragging (u16) and the page size (u32).
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    // Checks the repeat values (bad ones fail it), loads the named bitmaps and lays the parts out.
    i16 Prepare() override;
    i16 OnTimer(const QVCTimerMessage* message) override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    i16 OnMouseDown(const QVCPoint* point) override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 OnMouseMove(const QVCPoint* point) override;
    void SetRect(QVCRect rect) override;
    void SetRange(i32 minimum, i32 maximum) override;
    void ScrollTo(i32 value) override;
    void LineUp() override;
    void LineDown() override;
    void OnPositionChanged() override;

    // The target told of moves; answers the previous one. A target that goes is dropped.
    virtual QVCDisplayObject* SetNotifyTarget(QVCDisplayObject* target);
    // Takes all twelve bitmaps (the bar owns them from then on) and lays the parts out again.
    virtual void SetBitmaps(const QVCDibHandle* bitmaps);
    // Replaces one bitmap and lays the parts out again; an index of 12 or more is ignored.
    virtual void SetBitmap(i32 index, const QVCDibHandle& bitmap);
    // Accepted (1) only when 0 < B <= A, 0 < C <= D and D < 4681; C is the line step, D above 1 speeds up.
    virtual u16 SetRepeatValues(i32 a, i32 b, i32 c, i32 d);
    virtual u16 GetNotifyWhileDragging() const { return m_NotifyWhileDragging; }
    virtual void SetNotifyWhileDragging(u16 notify) { m_NotifyWhileDragging = notify; }
    virtual void Enable();
    virtual void Disable();
    // Below 1 is refused (0); above the range's span it becomes the span.
    virtual u16 ChangePageSize(i32 size);
    // The bitmap a drawing index shows now: a pressed form while its part is pressed, when there is one.
    virtual const QVCDibHandle* GetPartBitmap(i32 index) const;
    virtual void ScrollBy(i32 step);
    virtual void LayoutParts();

    // Sets the range and the page size; enabled when the maximum is above 0, else disabled.
    void SetRangeAndPage(i32 minimum, i32 maximum, i32 page) override;

    // What a group collage drives.
    void SetScrollPartner(QVCDisplayObject* partner) override { SetNotifyTarget(partner); }
    void SetPageSize(i32 page) override { ChangePageSize(page); }
    void ScrollToPosition(i32 position) override { ScrollTo(position); }
    i32 GetPosition() override { return m_Position; }
    void EnableBar() override { Enable(); }
    void DisableBar() override { Disable(); }

    const QVCRect& GetPartRect(i32 part) const { return m_Parts[part]; }
    i32 GetPressedPart() const { return m_Pressed; }
    u16 IsDragging() const { return m_Dragging; }
    u16 IsEnabled() const { return m_Enabled; }
    u16 IsTimerActive() const { return m_TimerActive; }
    i32 GetStep() const { return m_Step; }
    QVCDisplayObject* GetNotifyTarget() const { return m_Target; }
    const QVCDibHandle& GetBitmap(i32 index) const { return m_Bitmaps[index]; }
    const QVCRect& GetDirty() const { return m_Dirty; }
    // The step after one speed-up: (7 x step +- 1) / 4 towards zero, within -4095 to 4095.
    static i32 GrowStep(i32 step);

protected:
    // The line or page command of the part (0, 1, 4 or 5), given to the linked partner or to the bar.
    virtual void PartCommand(i32 part);
    // Ends a press or a drag as a release does.
    void EndPress();
    // Follows the partner's position after it moved on its own.
    void FollowPartner();
    void Notify(u32 code);
    void AddDirty(const QVCRect& area);
    // Puts the thumb where the position says and the page areas around it.
    void PlaceThumb();
    void ComputePixelSpan();
    bool HoldsCapture() const;

    QVCRect m_Parts[6];
    QVCNameString m_Names[kBitmapCount];
    QVCDibHandle m_Bitmaps[kBitmapCount];
    u16 m_TimerActive = 0;
    i32 m_TimerSlot = -1;
    u16 m_Dragging = 0;
    i32 m_Pressed = kNone;
    u16 m_Enabled = 1;
    QVCDisplayRef m_PreviousCapture;
    QVCRect m_Dirty;
    i32 m_RepeatCountdown = 0;
    i32 m_AccelCountdown = 0;
    i32 m_Step = 0;
    QVCDisplayRef m_Target; // null once the target goes
    i32 m_RepeatA = 1;
    i32 m_RepeatB = 1;
    i32 m_RepeatC = 1;
    i32 m_RepeatD = 1;
    u16 m_NotifyWhileDragging = 1;
};

// "TextScrollBar": the bar of a text column; a held part repeats the text's own line and page commands.
// The text is a scrolled text that the record's partner id names, else the linked scrolling thing.
class TextScrollBar : public ScrollBar {
public:
    ~TextScrollBar() override;
    void ScrollBy(i32 step) override;
    // A text made in code that the bar moves (null: the one its record names again); the text clears it
    // before it goes.
    void SetScrolledText(QVCScrolledText* text) { m_Text = text; }
    // The set text, else the scrolled text of the panel with the record's partner id; null when none.
    QVCScrolledText* FindText() const;

protected:
    void PartCommand(i32 part) override;

private:
    QVCScrolledText* m_Text = nullptr;
};

QVCDisplayObject* CreateScrollBar();
QVCDisplayObject* CreateTextScrollBar();
