#pragma once

#include "components/arrangement.h"
#include "components/data_manager.h"
#include "components/partner_codes.h"
#include "engine/display_object.h"
#include "foundation/colour.h"

// Selection reasons: set by a program, button press, release, dragging, auto-scroll; the group collage
// adds typed text, Home/End, Page Up/Down and the arrow keys.
enum : i32 {
    kSelectByProgram = 0,
    kSelectByPress = 3,
    kSelectByRelease = 4,
    kSelectByDrag = 5,
    kSelectByAutoScroll = 6,
    kSelectByTyping = 7,
    kSelectByHomeEnd = 8,
    kSelectByPage = 9,
    kSelectByArrow = 10,
};


// "Collage": the items of a data manager laid out by an arrangement, with a selection, a hover item,
// scrolling by position units, auto-scroll while the button is held outside, and a partner told of changes.
class QVCCollage : public QVCDisplayObject {
public:
    using After = void (QVCCollage::*)();
    using Callback = void (QVCCollage::*)(After);

    QVCCollage();
    ~QVCCollage() override;

    i16 OnTimer(const QVCTimerMessage* message) override;
    i16 Prepare() override;
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    i16 OnMouseDown(const QVCPoint* point) override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 OnDoubleClick(const QVCPoint* point) override;
    i16 OnMouseMove(const QVCPoint* point) override;
    i16 OnMouseLeave() override;
    i16 OnKey(const QVCKeyMessage*) override { return 0; }

    i32 UpdatePageSize();
    i32 HitTest(QVCPoint point);
    i32 ItemStart(i32 index);
    i32 ItemEnd(i32 index);
    void ChangeSelection(i32 index, i32 reason, Callback callback, After after);
    void SelectWithReason(i32 index, i32 reason, Callback callback) {
        ChangeSelection(index, reason, callback, &QVCCollage::Redraw);
    }
    void SelectItemAtTop(i32 index, i32 reason) {
        ChangeSelection(index, reason, &QVCCollage::ScrollSelectionToTop, &QVCCollage::Redraw);
    }
    void SelectItemThen(i32 index, Callback callback, After after) {
        ChangeSelection(index, kSelectByProgram, callback, after);
    }
    void SelectItem(i32 index, Callback callback) {
        ChangeSelection(index, kSelectByProgram, callback, &QVCCollage::Redraw);
    }
    void ScrollTo(i32 position, After after);
    void ScrollSelectionIntoView(After after);
    void ScrollSelectionToTop(After after);
    // A callback that scrolls nowhere and an after that does nothing.
    void NoScroll(After) {}
    void Nothing() {}
    void Refresh(i32 index);
    void Redraw();
    void UpdateCursor(i32 index);
    void Disable(u16 repaint);
    void Enable(u16 repaint);
    QVCDisplayObject* SetPartner(QVCDisplayObject* partner);
    QVCDisplayObject* GetPartner() const { return m_Partner.Get(); }

    QVCArrangementManager* GetArrangement() const { return m_Arrangement; }
    QVCDataManager* GetDataManager() const { return m_DataManager; }
    i32 GetPageSize() const { return m_PageSize; }
    // An arrangement that fits items of different lengths sets the page size it drew.
    void SetPageSize(i32 size) { m_PageSize = size; }
    i32 GetScrollPosition() const { return m_ScrollPosition; }
    i32 GetSelection() const { return m_Selection; }
    i32 GetHover() const { return m_Hover; }
    u16 IsTimerRunning() const { return m_TimerRunning; }
    i32 GetAutoScrollStep() const { return m_Step; }
    // The end of the visible part: scroll position + page size, or the extent when everything fits.
    i32 VisibleEnd() const;
    // The collage's length along its axis that can be seen at once: no more than the screen's.
    i32 ShownLength() const;

private:
    // The rectangle's length along the axis.
    i64 AxisLength() const;
    void TellPartner(u32 code, u32 value);
    void StopAutoScroll();
    // The point clamped into the rectangle; tells whether it was outside.
    QVCPoint ClampIntoRect(QVCPoint point, bool* outside) const;

    QVCArrangementManager* m_Arrangement = nullptr; // owned
    QVCDataManager* m_DataManager = nullptr;        // owned
    QVCColour m_Background{0, 0, 0};
    i32 m_PageSize = -1;
    i32 m_ScrollPosition = 0;
    i32 m_Selection = -1;
    i32 m_Hover = -1;
    QVCPoint m_LastPoint;
    u16 m_Horizontal = 0;
    i32 m_CountDown = 10;
    i32 m_Wait = 1;
    i32 m_Step = 1;
    i32 m_Direction = 0;
    u16 m_TimerRunning = 0;
    i32 m_TimerSlot = -1;
    QVCDataManagerName m_DataManagerName;
    QVCArrangementName m_ArrangementName;
    QVCDisplayRef m_Partner; // null once the partner goes
};

QVCDisplayObject* CreateCollage();
