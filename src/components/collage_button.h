#pragma once

#include "engine/button.h"

class QVCGroupCollage;

// "CollageButton": a button of a group collage whose click applies its value to the item selected in the
// group's collage, through the data manager's double-click hook.
class QVCCollageButton : public QVCButton {
public:
    ~QVCCollageButton() override;
    i16 Prepare() override;
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    // Copies the selected item of the group's collage.
    virtual void UpdateFromGroup();

    QVCGroupCollage* SetPartner(QVCGroupCollage* group);
    QVCGroupCollage* GetPartner() const;
    i32 GetGroupSelection() const { return m_GroupSelection; }
    u32 GetValue() const { return m_Value; }
    u16 IsShown() const { return m_Shown; }

private:
    QVCDisplayRef m_Group; // null once the group goes
    i32 m_GroupSelection = -1;
    u16 m_Shown = 1;
    u32 m_Value = 0;
};

QVCDisplayObject* CreateCollageButton();
