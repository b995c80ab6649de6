/*
 * Implements the clickable area and registers it, with its click event, when the program starts. A
 * click that passes the checks, or a message, goes to Fire, which lights the area, fires the event
 * and starts a timer. Each tick asks whether the event's actions are idle, and the first idle tick
 * stops the timer and puts the light out. m_Timing ties these together: it is set while a timer
 * runs for the object.
 */
#include "engine/hotspot.h"

#include "engine/drawing_services.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_services.h"
#include "engine/resource.h"
#include "engine/shown_part.h"
#include "foundation/stream.h"

#include <new>

namespace {

QVCHotspotFactory g_HotspotFactory = nullptr;

QVCDisplayObject* CreateHotspot() {
    // The factory is looked up at each creation, so one installed after the class was registered
    // still takes effect.
    if (g_HotspotFactory != nullptr) return g_HotspotFactory();
    return new (std::nothrow) QVCHotspot;
}

QVCEventName& OnClickHandle() {
    // Made on first use, so the name exists whichever static initializer asks for it first; it is
    // not deleted, so it stays valid during shutdown.
    static auto* handle = new QVCEventName;
    return *handle;
}

const QVCDisplayClassRegistration g_Hotspot("Hotspot", ToAnyFunction(&CreateHotspot), nullptr);
const QVCEventRegistration g_OnClick("on_click", &OnClickHandle());

} // namespace

const QVCEventName& OnClickEvent() {
    return OnClickHandle();
}

void RegisterHotspotClass() {}

void SetHotspotFactory(QVCHotspotFactory factory) { g_HotspotFactory = factory; }

QVCHotspot::QVCHotspot() {
    QVCHotspot::Reset();
}

QVCHotspot::~QVCHotspot() {
    // The timer was started for this object, so it must be stopped before the object goes.
    if (m_Timing)
        if (QVCProduct* app = GetApplication()) app->StopTimer(this, -1);
}

// Leaves m_Timing alone, so that a timer already running is still stopped by OnTimer or the
// destructor.
i16 QVCHotspot::Reset() {
    m_CursorName = "hand";
    SetStyle(kStyleResetResources);
    m_HighlightMode = 0;
    m_Second = 0;
    return 1;
}

i16 QVCHotspot::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCDisplayObject::Load(stream, owner, className)) return 0;
    CheckClassHeader(*stream, "QVCHotspot");
    // The two values must be read in record order; one check at the end catches a record cut short
    // in either.
    ReadI16(*stream, m_HighlightMode);
    ReadI16(*stream, m_Second);
    return stream->HadShortRead() ? 0 : 1;
}

i16 QVCHotspot::OnClick(const QVCPoint* point, u16 flags) {
    i16 playing = 0;
    // Resources are serviced before the position is tested, so this happens even for a click
    // outside the rectangle.
    if (TestStyle(kStyleResetResources)) playing = ServiceResources(0);
    if ((flags != 0 || playing) && !TestStyle(kStyleAlwaysActive)) return 1;
    if (point == nullptr || !m_Rect.Contains(*point)) return 1;
    Fire();
    return 1;
}

i16 QVCHotspot::ReceiveMessage(i32 /*message*/) {
    Fire();
    return 1;
}

// The light goes on before the event is fired, so it already shows when the actions start. Firing
// again while a timer runs fires the event again but shares that timer.
void QVCHotspot::Fire() {
    Highlight(1);
    FireEvent(OnClickHandle(), static_cast<u16>(m_ClassName.m_Id));
    if (m_HighlightMode == 0 || m_Timing) return;
    QVCProduct* app = GetApplication();
    m_Timing = app != nullptr && app->StartTimer(this, nullptr, 0);
}

i16 QVCHotspot::OnTimer(const QVCTimerMessage* /*message*/) {
    // Actions can outlast the call that fired them, so this is asked again at each tick.
    if (!AreHandlerActionsIdle(OnClickHandle())) return 1;
    if (m_Timing)
        if (QVCProduct* app = GetApplication()) app->StopTimer(this, -1);
    // Cleared so that the next Fire can start a timer again.
    m_Timing = 0;
    Highlight(0);
    return 1;
}

// Draws the background afresh into an off-screen copy, tints the copy if the light is on, and
// copies it to the window. Putting the light out is the same work without the tint, so no earlier
// pixels need to be kept.
void QVCHotspot::Highlight(u16 on) {
    if (m_HighlightMode == 0) return;
    // Set before anything can fail, so IsHighlighted tells what was asked for even if nothing is
    // drawn.
    m_Lit = on;
    QVCPanelObject* panel = GetPanel();
    if (panel == nullptr) return;
    const i32 bitmapClass = DisplayClassRegistry().FindId(QVCString("bitmap"));
    QVCDisplayObject* background = nullptr;
    // The list ascends in Z order, so the first match is the lowest bitmap.
    for (QVCListNode* n = panel->GetObjects().GetHeadNode(); n != nullptr && background == nullptr; n = n->m_Next)
        if (QVCDisplayList::ItemOf(n)->GetClassName().m_Id == bitmapClass) background = QVCDisplayList::ItemOf(n);
    if (background == nullptr) return;
    // Only the part under the hotspot that shows is drawn: the picture of the whole background cut to it.
    QVCDrawingServices& drawing = Drawing();
    const QVCRect part = ShownPart(panel, m_Rect);
    if (part.IsEmpty()) return;
    QVCSlate* copy = drawing.CreateOffscreen(part, 1);
    if (copy == nullptr) return;
    background->Draw(copy, &part);
    QVCSlate* window = CreateSlate();
    // With the light off, the table of mode 0 is not applied, but the copy still depends on
    // getting it.
    const plat::MemoryHandle table = GetHighlightTable(on ? static_cast<u32>(m_HighlightMode) : 0);
    if (window != nullptr && table != nullptr) {
        if (const auto* block = static_cast<const u8*>(plat::GlobalLock(table))) {
            if (on) drawing.TintArea(copy, part, reinterpret_cast<const u16*>(block + kPaletteMapHeader));
            drawing.CopyArea(copy, window, part);
            plat::GlobalUnlock(table);
        }
    }
    drawing.DeleteOffscreen(copy);
    if (window != nullptr) ReleaseSlate(window);
}

plat::MemoryHandle QVCHotspot::GetHighlightTable(u32 mode) {
    // A negative mode arrives as a very large unsigned number and so gets null too.
    return mode <= 4 ? Product().GetHighlightTable(mode) : nullptr;
}

i16 QVCHotspot::GetIntProperty(u32 id, i32* out) {
    if (id != kPropHighlight) return QVCDisplayObject::GetIntProperty(id, out);
    if (out == nullptr) return kPropertyBadArgument;
    *out = m_HighlightMode;
    return kPropertyDone;
}

i16 QVCHotspot::SetIntProperty(u32 id, i32 value) {
    if (id != kPropHighlight) return QVCDisplayObject::SetIntProperty(id, value);
    if (value < 0 || value > 4) return kPropertyBadArgument;
    // Nothing is redrawn here; the new mode counts from the next Highlight call.
    m_HighlightMode = value;
    return kPropertyDone;
}

u32 QVCHotspot::GetPropertyInfo(u32 id, u32* labelId) {
    if (id != kPropHighlight && id != kPropOnClick) return QVCDisplayObject::GetPropertyInfo(id, labelId);
    // The label ids follow the property ids: 5 gives 1304 and 25 gives 1324.
    if (labelId != nullptr) *labelId = 1299 + id;
    return id == kPropHighlight ? kPropertyInt : kPropertyMethod;
}
