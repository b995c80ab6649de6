#pragma once

#include "components/data_manager.h"

// The layout strategy of a collage: where items lie along one axis, which item is at a point and how the
// visible items are drawn. Every decision is a replaceable hook.
class QVCArrangementManager {
public:
    using DrawHook = u16 (*)(QVCArrangementManager*, QVCSlate*, const QVCRect* clip, QVCCollage*);
    using HitTestHook = i32 (*)(QVCArrangementManager*, QVCPoint, QVCCollage*);
    using StepHook = i32 (*)(QVCArrangementManager*, i32 index);
    using PositionHook = i32 (*)(QVCArrangementManager*, i32 index);
    using ItemRectHook = void (*)(QVCRect* out, QVCArrangementManager*, QVCCollage*, i32 index);

    QVCArrangementManager();
    virtual ~QVCArrangementManager() = default;
    virtual u16 Load(QVCStream* /*stream*/) { return 1; }
    virtual u16 Attach(QVCCollage* /*collage*/) { return 1; }

    void SetDrawHooks(DrawHook draw, HitTestHook hitTest);
    void SetStepHooks(StepHook next, StepHook previous);
    void SetExtentHooks(PositionHook itemStart, PositionHook itemEnd, ItemRectHook itemRect);
    void SetExtentHooks(PositionHook itemStart, PositionHook itemEnd);
    void SetPositionHooks(StepHook itemAtPosition, StepHook itemEndingAtPosition);
    i32 SetUnitSize(i32 size) { return m_UnitSize = size; }
    // Scrolls the collage back to 0 first when the extent shrinks to fit in its page.
    void SetExtent(i32 extent);
    void SetHorizontal(u16 horizontal) { m_Vertical = horizontal ? 0 : 1; }
    u16 IsVertical() const { return m_Vertical; }
    i32 GetExtent() const { return m_Extent; }
    // The unit size, at least 1.
    i32 GetUnit() const { return m_UnitSize > 1 ? m_UnitSize : 1; }

    // The hooks, each called with a use of the arrangement held.
    u16 Draw(QVCSlate* slate, const QVCRect* clip, QVCCollage* collage);
    i32 HitTest(QVCPoint point, QVCCollage* collage);
    i32 Next(i32 index);
    i32 Previous(i32 index);
    i32 ItemStart(i32 index);
    i32 ItemEnd(i32 index);
    void ItemRect(QVCRect* out, QVCCollage* collage, i32 index);
    i32 ItemAtPosition(i32 position);
    i32 ItemEndingAtPosition(i32 position);

    // The data manager's hit-item hook for an item.
    static u16 CallItemHook(const QVCItemRef& item, const QVCRect& itemRect, QVCPoint point);

private:
    template <class Hook, class... Args>
    auto WithUse(Hook hook, Args... args);

public:
    QVCUseBlock m_Use;
    i32 m_UnitSize = 1;
    i32 m_Extent = 0;
    u16 m_Vertical = 1;
    DrawHook m_Draw;
    HitTestHook m_HitTest;
    QVCCollage* m_Collage = nullptr;
    StepHook m_Next;
    StepHook m_Previous;
    PositionHook m_ItemStart;
    PositionHook m_ItemEnd;
    ItemRectHook m_ItemRect;
    StepHook m_ItemAtPosition;
    StepHook m_ItemEndingAtPosition;
};

// The collage's rectangle cut along the axis to the item's start and end.
void DefaultItemRect(QVCRect* out, QVCArrangementManager* arrangement, QVCCollage* collage, i32 index);

// Items one after another along the axis, as the data manager's positions say ("Standard", "Linear").
class QVCStandardArrangement : public QVCArrangementManager {
public:
    QVCStandardArrangement();
    u16 Attach(QVCCollage* collage) override;

    QVCDataManager* m_DataManager = nullptr;
};

using QVCArrangementName = QVCRegisteredName<ArrangementRegistry>;
using QVCArrangementRegistration = QVCCreatorRegistration<ArrangementRegistry>;
using QVCArrangementCreator = QVCArrangementManager* (*)();
// A new arrangement of the registered name; null when the name is not registered.
QVCArrangementManager* CreateArrangement(const QVCArrangementName& name);
QVCArrangementManager* CreateStandardArrangement();
