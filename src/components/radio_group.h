#pragma once

#include "engine/button.h"
#include "engine/display_object.h"

// "RadioButton": a button that toggles a checked flag when pressed and fires "on_click" when the press
// left it checked. Its normal picture shows the checked state, its pressed picture the unchecked one.
class QVCRadioButton : public QVCButton {
public:
    QVCRadioButton();
    i16 Prepare() override;
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    i16 OnMouseDown(const QVCPoint* point) override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    const QVCString& GetDefaultText() override { return m_Value; }
    void SetChecked(u16 checked) override { m_Checked = checked; }
    virtual void ClickAt(const QVCPoint* point);
    virtual u16 IsChecked() const { return m_Checked; }

private:
    QVCString m_Value;
    u16 m_Checked = 0;
};

// "RadioGroup": display objects read from its own record, drawn and hit in Z order, of which at most one
// is selected; clicking one checks it and unchecks the one before.
class QVCRadioGroup : public QVCDisplayObject {
public:
    static constexpr u32 kPropValue = 28;

    QVCRadioGroup();
    i16 GetIntProperty(u32 id, i32* out) override;
    i16 SetIntProperty(u32 id, i32 value) override;
    u32 GetPropertyInfo(u32 id, u32* labelId) override;
    i16 Prepare() override;
    i16 ReleaseBitmapNames() override;
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    i16 OnMouseDown(const QVCPoint* point) override;
    i16 OnClick(const QVCPoint*, u16) override { return 1; }
    i16 OnMouseMove(const QVCPoint* point) override;

    // Writes the selected child's window id; 0 when none is selected.
    u16 GetSelectedId(i32* out) const;
    u16 SelectById(i32 id, u16 uncheckOthers, u16 repaint);
    QVCDisplayList& GetChildren() { return m_Children; }
    QVCDisplayObject* GetSelected() const { return m_Selected; }

private:
    QVCDisplayObject* ChildAt(const QVCPoint& point);
    i32 PositionOf(const QVCDisplayObject* child);

    QVCDisplayList m_Children;
    QVCDisplayObject* m_Selected = nullptr;
};

QVCDisplayObject* CreateRadioGroup();
QVCDisplayObject* CreateRadioButton();
