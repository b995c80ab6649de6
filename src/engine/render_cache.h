#pragma once

#include "foundation/rect.h"
#include "foundation/types.h"

class QVCPanelObject;
class QVCSlate;

// Redraws a part of a panel: through an off-screen slate when it has one, else straight to the screen. The
// panel's slate keeps its clip region selected while the cache lives.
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
    QVCSlate* GetPanelSlate() const { return m_PanelSlate; }

private:
    QVCPanelObject* m_Panel;
    QVCRect m_Area;
    u16 m_Mode;
    void* m_Clip = nullptr; // the panel slate's clip, selected while the cache lives
    QVCSlate* m_Offscreen = nullptr;
    QVCSlate* m_PanelSlate = nullptr;
};
