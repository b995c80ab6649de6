/*
 * Paints a panel's area into an off-screen slate and copies it to the panel's slate, or has the
 * panel paint directly when either slate is absent. The constructor takes the panel's slate and
 * clip, and the destructor gives both back.
 */
#include "engine/render_cache.h"

#include "engine/drawing_services.h"
#include "engine/panel_object.h"

QVCRenderCache::QVCRenderCache(QVCPanelObject* panel, const QVCRect* area, u32 /*ignored*/, u16 mode)
    : m_Panel(panel), m_Mode(mode) {
    if (area) m_Area = *area;
    if (m_Panel) m_PanelSlate = m_Panel->CreateSlate();
    if (m_PanelSlate) m_Clip = Drawing().BeginClip(m_PanelSlate);
}

QVCRenderCache::~QVCRenderCache() {
    if (m_Offscreen) Drawing().DeleteOffscreen(m_Offscreen);
    // The clip belongs to the panel slate, so it ends before that slate is released.
    Drawing().EndClip(m_Clip);
    if (m_Panel && m_PanelSlate) m_Panel->ReleaseSlate(m_PanelSlate);
}

void QVCRenderCache::SetOffscreen(QVCSlate* slate) {
    if (m_Offscreen && m_Offscreen != slate) Drawing().DeleteOffscreen(m_Offscreen);
    m_Offscreen = slate;
}

i16 QVCRenderCache::Draw(const QVCRect* area) {
    if (m_Panel == nullptr) return 0;
    const QVCRect r = area ? *area : m_Area;
    if (r.IsEmpty()) return 1;
    if (m_Offscreen && m_PanelSlate) {
        // The cache's mode replaces the panel's opaque setting for this paint alone.
        const u16 saved = m_Panel->GetOpaque();
        m_Panel->SetOpaque(m_Mode);
        const i16 result = m_Panel->Paint(m_Offscreen, &r, 0);
        m_Panel->SetOpaque(saved);
        Drawing().CopyArea(m_Offscreen, m_PanelSlate, r);
        return result;
    }
    return m_Panel->Paint(nullptr, &m_Area, 1);
}
