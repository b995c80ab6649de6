#include "title/slide_transition.h"

#include "engine/effect_pace.h"
#include "foundation/stream.h"
#include "graphics/offscreen_slate.h"

#include <algorithm>
#include <new>

namespace {

// The longest a slide is paced over, whatever duration its record asks for: the frames need only be seen,
// and input waits while they run.
constexpr u32 kLongestSlideMs = 2000;

bool IsEmptyRect(const QVCRect& r) { return r.right <= r.left || r.bottom <= r.top; }

QVCRect Union(const QVCRect& a, const QVCRect& b) {
    return QVCRect(a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                   a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom);
}

// The part of r inside clip; all zero when they do not meet.
QVCRect Clip(QVCRect r, const QVCRect& clip) {
    r.Intersect(clip);
    return r;
}

} // namespace

SlideTransition::~SlideTransition() {
    delete m_Compose;
}

u16 SlideTransition::Read(QVCStream& stream, i32 kind) {
    const u16 result = Transition::Read(stream, kind);
    ReadI16(stream, m_Direction);
    ReadU16BE(stream, m_Leader);
    return result;
}

u16 SlideTransition::Begin() {
    Transition::Begin();
    m_SlideRect = IsEmptyRect(m_NewRect) ? m_OldRect : Union(m_NewRect, m_OldRect);
    delete m_Compose;
    m_Compose = nullptr;
    if (m_ComposeFlag) {
        m_Compose = new (std::nothrow) QVCOffscreenSlate(m_SlideRect.Width(), m_SlideRect.Height());
        if (m_Compose != nullptr && !m_Compose->IsValid()) {
            delete m_Compose;
            m_Compose = nullptr;
        }
    }
    m_Step = static_cast<i16>(m_SwapFlag ? m_StepSize : -static_cast<i32>(m_StepSize));
    const i32 extent = m_Direction == 0 || m_Direction == 1 ? m_NewRect.Height() : m_NewRect.Width();
    const i32 step = m_Step < 0 ? -m_Step : m_Step;
    m_Frames = step > 0 ? (extent - m_Leader) / step : 0;
    if (m_Frames < 0) m_Frames = 0;
    m_FrameCount = static_cast<u16>(m_Frames);
    m_FrameDelay = m_Frames >= 1 ? std::min(m_Duration, kLongestSlideMs) / static_cast<u32>(m_Frames) : 0;
    m_FramesDone = 0;
    m_Distance = 0;
    m_LastDrawn = QVCRect();
    return 1;
}

void SlideTransition::FirstFrame(QVCRect* source, QVCRect* destination) {
    *source = m_NewRect;
    if (m_ComposeFlag) {
        *destination = m_NewRect;
        *source = Clip(*source, m_OldRect);
        *destination = Clip(*destination, m_OldRect);
    } else {
        *destination = m_Area;
    }
    if (m_SwapFlag) {
        const i32 l = m_Leader;
        switch (m_Direction) {
        case 0:
            source->bottom = source->top + l;
            destination->top = destination->bottom - l;
            break;
        case 1:
            source->top = source->bottom - l;
            destination->bottom = destination->top + l;
            break;
        case 2:
            source->right = source->left + l;
            destination->left = destination->right - l;
            break;
        default:
            source->left = source->right - l;
            destination->right = destination->left + l;
            break;
        }
    }
    m_LastDrawn = *destination;
}

u16 SlideTransition::NextFrame(QVCRect* source, QVCRect* destination, QVCRect* dirty) {
    const i32 s = m_Step;
    switch (m_Direction) {
    case 0:
        source->bottom += s;
        destination->top -= s;
        break;
    case 1:
        source->top -= s;
        destination->bottom += s;
        break;
    case 2:
        source->right += s;
        destination->left -= s;
        break;
    default:
        source->left -= s;
        destination->right += s;
        break;
    }
    *dirty = IsEmptyRect(m_LastDrawn) ? *destination : Union(m_LastDrawn, *destination);
    m_LastDrawn = *destination;
    m_Distance = static_cast<u16>(m_Distance + s);
    ++m_FramesDone;
    return m_FramesDone <= m_Frames ? 1 : 0;
}

u16 SlideTransition::Execute() {
    // Without a frame to draw (no step, or a leader as long as the picture) the new picture shows at once.
    if (m_Frames < 1) return Transition::Execute();
    QVCRect source, destination, dirty, changed;
    FirstFrame(&source, &destination);
    // At each display frame the frame the time has reached is drawn. A composed frame is drawn over all
    // that the frames passed changed; an uncomposed one covers the frames before it while the strips
    // grow, and while they shrink each frame is drawn, as what it leaves uncovered stays.
    QVCEffectPace pace(m_Frames, m_FrameDelay);
    const auto wait = [this] { Wait(m_FrameDelay); };
    for (i32 frame = 1; NextFrame(&source, &destination, &dirty); ++frame) {
        changed = IsEmptyRect(changed) ? dirty : Union(changed, dirty);
        const bool shown = pace.Draws(frame, wait);
        if (m_Compose == nullptr && (shown || m_Step < 0)) m_Target->CopyFrom(m_NewSlate, &source, &destination, 0);
        if (!shown) continue;
        if (m_Compose != nullptr) {
            m_Compose->CopyFrom(m_OldSlate, &changed, &changed, 0);
            m_Compose->CopyFrom(m_NewSlate, &source, &destination, 1);
            m_Target->CopyFrom(m_Compose, &changed, &changed, 0);
        }
        changed = QVCRect();
    }
    pace.Finish(wait);
    return 1;
}

u16 SlideTransition::End() {
    Transition::End();
    delete m_Compose;
    m_Compose = nullptr;
    return 1;
}

void SlideTransition::Wait(u32 /*frameDelay*/) {
    WaitFrameServingSound();
}
