#include "engine/hotspot.h"

#include "engine/resource.h"
#include "foundation/stream.h"

#include <new>

namespace {

QVCDisplayObject* CreateHotspot() {
    return new (std::nothrow) QVCHotspot;
}

QVCEventName& OnClickHandle() {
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

QVCHotspot::QVCHotspot() {
    QVCHotspot::Reset();
}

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
    ReadI16(*stream, m_HighlightMode);
    ReadI16(*stream, m_Second);
    return stream->HadShortRead() ? 0 : 1;
}

i16 QVCHotspot::OnClick(const QVCPoint* point, u16 flags) {
    i16 playing = 0;
    if (TestStyle(kStyleResetResources)) playing = ServiceResources(0);
    if ((flags != 0 || playing) && !TestStyle(kStyleAlwaysActive)) return 1;
    if (point == nullptr || !m_Rect.Contains(*point)) return 1;
    FireEvent(OnClickHandle(), 0);
    return 1;
}
