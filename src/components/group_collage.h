#pragma once

#include "engine/display_object.h"

#include <vector>

class QVCCollage;
class QVCCollageButton;
class QVCEditBox;

// What a group collage asks of the scroll bar it binds. The scroll bar tells its partner of its moves
// (code 7) and its destruction (code 8).
class QVCGroupScrollBar {
public:
    virtual ~QVCGroupScrollBar() = default;
    virtual void SetScrollPartner(QVCDisplayObject* partner) = 0;
    virtual void SetRangeAndPage(i32 minimum, i32 maximum, i32 step) = 0;
    virtual void SetRange(i32 minimum, i32 maximum) = 0;
    virtual void SetPageSize(i32 page) = 0;
    virtual void ScrollToPosition(i32 position) = 0;
    virtual i32 GetPosition() = 0;
    virtual void EnableBar() = 0;
    virtual void DisableBar() = 0;
};

// A further part of a group that follows the collage's position; it tells its partner of its moves (code
// 12) and its destruction (code 13).
class QVCGroupExtraPart {
public:
    virtual ~QVCGroupExtraPart() = default;
    virtual i32 GetPartPosition() = 0;
    virtual void TakePartPosition(i32 position) = 0;
    virtual void SetGroupPartner(QVCDisplayObject* partner) = 0;
};

// "GroupCollage": an invisible object that binds a collage, an edit box, a scroll bar, collage buttons and
// one more part of its panel into one control: it passes each part's changes on to the others and handles
// the keyboard for the group.
class QVCGroupCollage : public QVCDisplayObject {
public:
    ~QVCGroupCollage() override;
    i16 Prepare() override;
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 HitTest(const QVCPoint*) override { return 0; }
    i16 Draw(QVCSlate*, const QVCRect*) override { return 1; }
    i16 OnKey(const QVCKeyMessage* key) override;
    // Both answer the object that held the page's focus before the call.
    QVCDisplayObject* OnSetFocus() override;
    QVCDisplayObject* OnKillFocus() override;
    i16 OnPartnerNotify(u32 code, u32, u32 value, u32) override;
    virtual void Disable(u16 redraw);
    virtual void Enable(u16 redraw);
    virtual QVCCollage* GetCollage() const;

    void UpdateButtons();
    QVCEditBox* GetEditBox() const;
    QVCGroupScrollBar* GetScrollBar() const;
    QVCGroupExtraPart* GetExtraPart() const;
    // Null entries for ids that match nothing and for buttons that went.
    std::vector<QVCCollageButton*> GetButtons() const;

private:
    void UnlinkButtons();
    void ScrollBarToCollage();

    // The parts are the panel's: references that clear when a part goes, also when another group that
    // names the same part was told of it and this one was not.
    std::vector<i32> m_ButtonIds;
    QVCDisplayRef m_Collage;
    std::vector<QVCDisplayRef> m_Buttons;
    QVCDisplayRef m_EditBox;
    QVCDisplayRef m_ScrollBar;
    QVCDisplayRef m_Extra;
    i32 m_CollageId = 0;
    i32 m_EditBoxId = 0;
    i32 m_ScrollBarId = 0;
    i32 m_ExtraId = 0;
};

QVCDisplayObject* CreateGroupCollage();
