/*
 * Makes buttons and hotspots react to a held or moving mouse. A repeating button fires its click
 * event on the press and again from a timer, until the mouse button is up, the pointer leaves or
 * the button is disabled. A rollover button swaps its picture and fires an event as the mouse
 * enters and leaves; the roll hotspot fires the same two events without a picture. Pictures
 * changed by the mouse are drawn at once through DrawNow, not left to the next Draw.
 */
#include "components/buttons.h"

#include "components/class_event.h"
#include "components/component_host.h"
#include "engine/drawing_services.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/product_services.h"
#include "engine/resource.h"
#include "foundation/stream.h"
#include "platform/window/codes.h"

#include <new>

namespace {

// Made on first use and never freed, so the handle is there for the static registrations below and
// stays valid while the program exits.
QVCEventName& RollOnHandle() {
    static auto* handle = new QVCEventName;
    return *handle;
}
QVCEventName& RollOffHandle() {
    static auto* handle = new QVCEventName;
    return *handle;
}
const QVCEventRegistration g_RollOn("on_rollon", &RollOnHandle());
const QVCEventRegistration g_RollOff("on_rolloff", &RollOffHandle());

constexpr u32 kDefaultPeriod = 100;

// One timer call at a time for all repeating buttons.
bool g_InRepeatTimer = false;

} // namespace

i16 DrawNow(QVCDisplayObject* object, const QVCDibHandle& picture, u16 transparent) {
    QVCSlate* slate = object->CreateSlate();
    if (slate == nullptr) return 0;
    const i16 drawn = object->DrawBitmap(slate, nullptr, &picture, transparent);
    object->ReleaseSlate(slate);
    return drawn;
}

const QVCEventName& OnRollOnEvent() { return RollOnHandle(); }
const QVCEventName& OnRollOffEvent() { return RollOffHandle(); }

QVCDisplayObject* CreateRepeatingButton() { return new (std::nothrow) QVCRepeatingButton; }
QVCHotspot* CreateRollHotspot() { return new (std::nothrow) QVCRollHotspot; }

// ---------------------------------------------------------------------------------------------------------
// Repeating button

QVCRepeatingButton::~QVCRepeatingButton() { StopRepeat(); }

i16 QVCRepeatingButton::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (QVCButton::Load(stream, owner, className) != 1) return 0;
    ReadI16(*stream, m_Period);
    return stream->HadShortRead() ? 0 : 1;
}

// Callers test m_Repeating first: a second start would pass the same slot variable to another
// timer, and StopRepeat can stop only the one it holds.
void QVCRepeatingButton::StartRepeat() {
    // A period of the record below 1 ms repeats at the product's usual rate.
    const u32 period = m_Period > 0 ? static_cast<u32>(m_Period) : kDefaultPeriod;
    m_Repeating = 1;
    ComponentHost().StartTimer(this, &m_TimerSlot, period);
}

void QVCRepeatingButton::StopRepeat() {
    if (!m_Repeating) return;
    m_Repeating = 0;
    ComponentHost().StopTimer(this, m_TimerSlot);
    m_TimerSlot = -1;
}

void QVCRepeatingButton::ShowPicture(const QVCDibHandle& picture) { DrawNow(this, picture, HasTransparentPictures()); }

void QVCRepeatingButton::Click() { FireClassEvent(this, OnClickEvent()); }

i16 QVCRepeatingButton::OnMouseDown(const QVCPoint* point) {
    if (TestStyle(kStyleResetResources)) ServiceResources(0);
    if (GetCurrentPicture() == nullptr && !Prepare()) return 1;
    ShowPicture(GetPressedPicture());
    // The first click comes before the timer starts, so the first period counts from the end of
    // that click.
    if (point != nullptr && m_Rect.Contains(*point)) Click();
    if (!m_Repeating) StartRepeat();
    return 1;
}

i16 QVCRepeatingButton::OnTimer(const QVCTimerMessage* /*message*/) {
    // The flag is shared, so a tick for one button that arrives during another's click is dropped.
    if (!m_Repeating || g_InRepeatTimer) return 1;
    g_InRepeatTimer = true;
    // The timer is off while Click runs and starts afresh afterwards: with a period of 100 ms and
    // a click that takes 40 ms, clicks come about 140 ms apart.
    StopRepeat();
    // A negative key state means the mouse button is down. Once it is up, or this button is
    // disabled, the capture is given back and no new timer starts.
    if (ComponentHost().GetKeyState(plat::VK_LBUTTON) < 0 && !TestState(kStateDisabled)) {
        Click();
        if (!m_Repeating) StartRepeat();
    } else {
        Product().ReleaseMouseCapture();
    }
    g_InRepeatTimer = false;
    return 1;
}

i16 QVCRepeatingButton::OnMouseMove(const QVCPoint* point) {
    QVCPanelObject* panel = GetPanel();
    if (point != nullptr && panel != nullptr && panel->GetCaptureObject() == this &&
        (GetCurrentPicture() != nullptr || Prepare())) {
        if (m_Rect.Contains(*point)) {
            ShowPicture(GetPressedPicture());
            // During a tick OnTimer has stopped the timer and restarts it itself, so no start is
            // made here.
            if (!m_Repeating && !g_InRepeatTimer) StartRepeat();
        } else {
            ShowPicture(GetNormalPicture());
            StopRepeat();
        }
    }
    Product().SetCursorByName(GetCursorName());
    return 1;
}

// Fires nothing, because the press and the timer ticks have already sent the click events.
i16 QVCRepeatingButton::OnClick(const QVCPoint* /*point*/, u16 /*flags*/) {
    if (GetCurrentPicture() != nullptr) ShowPicture(GetNormalPicture());
    StopRepeat();
    return 1;
}

i16 QVCRepeatingButton::Draw(QVCSlate* slate, const QVCRect* area) {
    if (!IsVisible()) return 1;
    if (GetCurrentPicture() == nullptr && !Prepare()) return 0;
    const QVCDibHandle* picture = &GetNormalPicture();
    // Disabled wins over pressed, but only when its picture is loaded; otherwise the choice is the
    // same as for an enabled button.
    if (TestState(kStateDisabled) && Drawing().IsDibLoaded(&GetDisabledPicture()))
        picture = &GetDisabledPicture();
    else if (m_Repeating)
        picture = &GetPressedPicture();
    return DrawBitmap(slate, area, picture, HasTransparentPictures());
}

// ---------------------------------------------------------------------------------------------------------
// Rollover button

QVCRolloverButton::~QVCRolloverButton() { Drawing().ClearDib(&m_Rollover); }

i16 QVCRolloverButton::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (QVCButton::Load(stream, owner, className) != 1) return 0;
    ReadString(*stream, m_RolloverName);
    return stream->HadShortRead() ? 0 : 1;
}

i16 QVCRolloverButton::Prepare() {
    const i16 result = QVCButton::Prepare();
    if (!result || m_RolloverName.IsEmpty()) return result;
    // By the same name rules as the button's own pictures, so "@" names a picture of the program.
    LoadBitmap(&m_Rollover, m_RolloverName, 0);
    // A rollover picture that has a name but does not load makes the whole Prepare fail; without a
    // name the base result stands.
    return Drawing().IsDibLoaded(&m_Rollover) ? 1 : 0;
}

void QVCRolloverButton::ReleaseBitmaps() {
    QVCButton::ReleaseBitmaps();
    Drawing().ClearDib(&m_Rollover);
}

void QVCRolloverButton::ShowPicture(const QVCDibHandle& picture) { DrawNow(this, picture, HasTransparentPictures()); }

i16 QVCRolloverButton::OnMouseEnter() {
    // Only the picture depends on the state of the button; the event fires for a disabled one too.
    if (!TestState(kStateDisabled) && Drawing().IsDibLoaded(&m_Rollover)) ShowPicture(m_Rollover);
    FireClassEvent(this, OnRollOnEvent());
    return 1;
}

i16 QVCRolloverButton::OnMouseLeave() {
    if (!TestState(kStateDisabled) && GetCurrentPicture() != nullptr) ShowPicture(GetNormalPicture());
    FireClassEvent(this, OnRollOffEvent());
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Roll hotspot

void QVCRollHotspot::Roll(const QVCEventName& event) {
    if (!TestStyle(kStyleAlwaysActive)) {
        QVCPanelObject* panel = GetPanel();
        // A hotspot without a panel stays silent as well, since it has no page to compare.
        if (panel == nullptr || panel->GetPage() != Product().GetCurrentPage()) return;
    }
    FireClassEvent(this, event);
}

i16 QVCRollHotspot::OnMouseEnter() {
    Roll(OnRollOnEvent());
    return 1;
}

i16 QVCRollHotspot::OnMouseLeave() {
    Roll(OnRollOffEvent());
    return 1;
}
