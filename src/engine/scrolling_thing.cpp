/*
 * Keeps a position inside a range and lets a scrolling thing take over the range, page size and
 * position of a partner. Load reads the range and the start, Open looks up the partner and scrolls
 * to the start, and later moves go through ScrollTo, which clamps first and then calls
 * OnPositionChanged. The list of living objects lets a destructor clear the partner pointers that
 * lead to it.
 */
#include "engine/scrolling_thing.h"

#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/resource.h"
#include "foundation/stream.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

i32 Saturate(i64 v) {
    return static_cast<i32>(
        std::clamp<i64>(v, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

} // namespace

// Every scrolling thing that exists: a partner knows only its latest follower, so one that goes finds the
// others that follow it here.
std::vector<QVCScrollingThing*>& QVCScrollingThing::Living() {
    static auto* living = new std::vector<QVCScrollingThing*>;
    return *living;
}

QVCScrollingThing::QVCScrollingThing() {
    Living().push_back(this);
}

QVCScrollingThing::~QVCScrollingThing() {
    // No timer slot may call an object that is gone.
    if (QVCProduct* app = GetApplication())
        while (app->StopTimer(this, -1)) {
        }
    std::vector<QVCScrollingThing*>& living = Living();
    if (auto it = std::find(living.begin(), living.end(), this); it != living.end()) living.erase(it);
    // Neither side may keep pointing at an object that is gone.
    if (m_Partner != nullptr && m_Partner->m_Follower == this) m_Partner->m_Follower = nullptr;
    for (QVCScrollingThing* other : living)
        if (other->m_Partner == this) other->m_Partner = nullptr;
}

i16 QVCScrollingThing::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCDisplayObject::Load(stream, owner, className)) return 0;
    CheckClassHeader(*stream, "QVCScrollingThing");
    ReadU16BE(*stream, m_Linked);
    ReadI16(*stream, m_PartnerId);
    i32 minimum = 0;
    i32 maximum = 0;
    ReadU32BE(*stream, minimum);
    ReadU32BE(*stream, maximum);
    ReadU32BE(*stream, m_Start);
    if (stream->HadShortRead()) return 0;
    m_Minimum = minimum;
    m_Maximum = maximum;
    // Clamp needs the range set just above; SetRange then derives the span. With a range of 0 to
    // 100, a start of 150 gives 100.
    m_Position = Clamp(m_Start);
    SetRange(minimum, maximum);
    return 1;
}

i16 QVCScrollingThing::OnClick(const QVCPoint* /*point*/, u16 /*flags*/) {
    if (TestStyle(kStyleResetResources)) ServiceResources(0);
    return 1;
}

i16 QVCScrollingThing::Open() {
    // A position already reached takes the place of the start, but 0 does not count as one. Link,
    // when it runs below, sets the start again to the partner's position.
    if (m_Position != 0) m_Start = m_Position;
    if (m_Linked) {
        QVCPanelObject* panel = GetPanel();
        const u32 number = static_cast<u32>(m_PartnerId);
        QVCDisplayObject* found = panel != nullptr ? panel->FindObjectByWindow(&number) : nullptr;
        auto* partner = dynamic_cast<QVCScrollingThing*>(found);
        if (partner != nullptr && partner != this) Link(partner);
    }
    ScrollTo(m_Start);
    return 1;
}

void QVCScrollingThing::SetRange(i32 minimum, i32 maximum) {
    m_Minimum = minimum;
    m_Maximum = maximum;
    const i64 span = static_cast<i64>(maximum) - minimum;
    // A span of 0 becomes 1, as ValueToPixels divides by it. An inverted range gives a negative
    // span.
    m_Span = span == 0 ? 1 : Saturate(span);
}

void QVCScrollingThing::GetRange(i32* minimum, i32* maximum) {
    if (minimum != nullptr) *minimum = m_Minimum;
    if (maximum != nullptr) *maximum = m_Maximum;
}

i32 QVCScrollingThing::Clamp(i64 value) const {
    // The minimum wins when the range is inverted.
    return static_cast<i32>(std::max<i64>(std::min<i64>(value, m_Maximum), m_Minimum));
}

i32 QVCScrollingThing::Step(i64 delta) const {
    return Saturate(m_Position + delta);
}

void QVCScrollingThing::ScrollTo(i32 value) {
    m_Position = Clamp(value);
    OnPositionChanged();
}

void QVCScrollingThing::Link(QVCScrollingThing* partner) {
    if (partner == nullptr) return;
    if (m_Partner != nullptr && m_Partner->m_Follower == this) m_Partner->m_Follower = nullptr;
    m_Partner = partner;
    partner->m_Follower = this;
    i32 minimum = 0;
    i32 maximum = 0;
    partner->GetRange(&minimum, &maximum);
    SetRange(minimum, maximum);
    // The position is only parked here: the partner's goes into m_Start, and the ScrollTo in Open
    // applies it.
    m_Position = 0;
    m_PageSize = partner->m_PageSize;
    m_Start = partner->m_Position;
}

// The product is doubled before the division so that the last bit holds the half: 100 * 1 / 8 is
// 12.5, worked out as 200 / 8 = 25, then (25 + 1) >> 1 = 13.
i32 QVCScrollingThing::Scale(i32 numerator, i32 value, i32 denominator) {
    if (denominator == 0) return 0;
    // Wide enough that no product overflows; the shift rounds half up.
    const i64 scaled = static_cast<i64>(numerator) * value * 2 / denominator;
    return Saturate((scaled + 1) >> 1);
}
