#pragma once

#include "engine/display_object.h"
#include "platform/memory/global_memory.h"

// Hotspot properties beyond those of every display object.
enum : u32 { kPropHighlight = 5, kPropOnClick = 25 };

// "Hotspot": an invisible clickable area whose click fires "on_click". A non-zero highlight mode keeps it lit
// while the click's actions run: the panel's background picture beneath it is shown tinted through the
// application's highlight table of the mode, and shown untinted again when the light goes out.
class QVCHotspot : public QVCDisplayObject {
public:
    QVCHotspot();
    ~QVCHotspot() override;

    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Reset() override;
    i16 Prepare() override { return 1; }
    i16 Draw(QVCSlate* /*slate*/, const QVCRect* /*area*/) override { return 1; }
    // Services resources when asked to; a click during media (or flagged) is consumed unless the hotspot
    // is always active; inside the rectangle it fires "on_click".
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    // Fires "on_click" without the checks of a click.
    i16 ReceiveMessage(i32 message) override;
    // Puts the light out once none of the click's actions runs any more.
    i16 OnTimer(const QVCTimerMessage* message) override;
    i16 GetIntProperty(u32 id, i32* out) override;
    i16 SetIntProperty(u32 id, i32 value) override;
    u32 GetPropertyInfo(u32 id, u32* labelId) override;
    // The application's tint table of a mode 0-4 (entries from byte 40 of the block); null for other modes.
    virtual plat::MemoryHandle GetHighlightTable(u32 mode);

    i32 GetHighlightMode() const { return m_HighlightMode; }
    u16 IsHighlighted() const { return m_Lit; }

private:
    void Fire();

public:
    // Shows the background picture under the hotspot tinted (on) or as it is (off); nothing with mode 0.
    void Highlight(u16 on);

private:

    i32 m_HighlightMode = 0;
    i32 m_Second = 0;
    u16 m_Lit = 0;
    u16 m_Timing = 0;
};

// The event buttons and hotspots fire when clicked.
const QVCEventName& OnClickEvent();
// The registrations of this file come with it; the shell calls this so that it is linked in.
void RegisterHotspotClass();
// What "Hotspot" makes: a class derived from QVCHotspot that the components register at start-up (null:
// the plain hotspot).
using QVCHotspotFactory = QVCHotspot* (*)();
void SetHotspotFactory(QVCHotspotFactory factory);
