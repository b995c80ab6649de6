#pragma once

#include "engine/display_object.h"

// "Hotspot": an invisible clickable area whose click fires "on_click". Its highlight modes tint the picture
// beneath it through the application's highlight tables; until those exist every mode draws nothing.
class QVCHotspot : public QVCDisplayObject {
public:
    QVCHotspot();

    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Reset() override;
    i16 Prepare() override { return 1; }
    i16 Draw(QVCSlate* /*slate*/, const QVCRect* /*area*/) override { return 1; }
    // Services resources when asked to; a click during media (or flagged) is consumed unless the hotspot
    // is always active; inside the rectangle it fires "on_click".
    i16 OnClick(const QVCPoint* point, u16 flags) override;

    i32 GetHighlightMode() const { return m_HighlightMode; }

private:
    i32 m_HighlightMode = 0;
    i32 m_Second = 0;
};

// The event buttons and hotspots fire when clicked.
const QVCEventName& OnClickEvent();
// The registrations of this file come with it; the shell calls this so that it is linked in.
void RegisterHotspotClass();
