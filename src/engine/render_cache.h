#pragma once

#include "foundation/rect.h"
#include "foundation/types.h"

class QVCPanelObject;
class QVCSlate;

// Redraws a part of a panel: through an off-screen slate when it has one, else straight to the screen.
class QVCRenderCache {
public:
    QVCRenderCache(QVCPanelObject* panel, const QVCRect* area, u32 ignored, u16 mode);
    QVCRenderCache(const QVCRenderCache&) = delete;
    QVCRenderCache& operator=(const QVCRenderCache&) = delete;
    ~QVCRenderCache();

    // Takes an off-screen slate (owned from here on).
    void SetOffscreen(QVCSlate* slate);
    // A null area is the cache's own; answers the panel's paint result (1 for an empty area).
    i16 Draw(const QVCRect* area);

private:
    QVCPanelObject* m_Panel;
    QVCRect m_Area;
    u16 m_Mode;
    QVCSlate* m_Offscreen = nullptr;
    QVCSlate* m_PanelSlate = nullptr;
};
