/*
 * Puts an animation control on a page: it reads its place and trigger message from the title
 * stream, loads its button and background bitmaps, and drives the animation through three actions
 * that play, stop and seek. Load has to come before Prepare, which hands the position read there
 * to the play action. Prepare also works out the button origins, relative to the control's corner,
 * that ReceiveMessage later uses to turn a message into a click.
 */
#include "title/animation_control.h"

#include "engine/action.h"
#include "engine/product.h"
#include "engine/title_services.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "graphics/dib.h"
#include "media/media_actions.h"
#include "platform/gdi/gdi.h"

#include <new>

namespace {

// Built on first use, so the registration below can take its address during static initialisation,
// and never destroyed, so that address holds until exit.
QVCClassName& ClassHandle() {
    static auto* handle = new QVCClassName;
    return *handle;
}

const QVCDisplayClassRegistration g_AnimationControl("AnimationControl", ToAnyFunction(&AnimationControl::Create),
                                                     &ClassHandle());

bool Loaded(const QVCDibHandle& bitmap) {
    return bitmap.m_Bitmap != plat::kNoBitmap;
}

} // namespace

void RegisterAnimationControl() {}

QVCDisplayObject* AnimationControl::Create() {
    return new (std::nothrow) AnimationControl;
}

i16 AnimationControl::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (stream == nullptr || !QVCResourceController::Load(stream, owner, className)) return 0;
    i32 x = 0, y = 0;
    ReadU32BE(*stream, x);
    ReadU32BE(*stream, y);
    // Held within the edge limit: the frames are drawn at this place plus their own.
    m_AnimationPosition = QVCPoint(ClampEdge(x), ClampEdge(y));
    ReadI16(*stream, m_MessageNumber);
    return 1;
}

// Can run again: old bitmaps and actions are deleted before new ones replace them. A missing
// background gives 0 but the setup still runs to its end, while a failed action returns at once.
i16 AnimationControl::Prepare() {
    struct Slot {
        QVCDibHandle* bitmap;
        u16 id;
    };
    const Slot slots[] = {{&m_Play, kPlay},       {&m_PlayPressed, kPlayPressed}, {&m_Extra, kSpare},
                          {&m_Pause, kPause},     {&m_PausePressed, kPausePressed}, {&m_Rewind, kRewind},
                          {&m_RewindAtStart, kRewindAtStart}, {&m_RewindPressed, kRewindPressed},
                          {&m_ProgressBar, kProgressBar}, {&m_Background, kBackground}};
    for (const Slot& slot : slots) {
        DeleteBitmap(*slot.bitmap);
        *slot.bitmap = LoadBitmapResourceOrReport(slot.id);
    }
    i16 result = 1;
    if (Loaded(m_Play) && Loaded(m_Extra) && Loaded(m_Pause) && Loaded(m_Rewind) && Loaded(m_RewindAtStart) &&
        Loaded(m_ProgressBar)) {
        if (Loaded(m_Background)) {
            // The background sets the size and the top left corner stays: left 40 with a width of
            // 200 gives right 240.
            const QVCSize size = BitmapSize(m_Background);
            m_Rect.right = m_Rect.left + size.cx;
            m_Rect.bottom = m_Rect.top + size.cy;
        } else {
            result = 0;
        }
    }

    delete m_Action;
    delete m_StopAction;
    delete m_RewindAction;
    // Cleared before the new actions are made, so the early return below leaves null pointers,
    // which Draw tests for, and not deleted ones.
    m_Action = m_StopAction = m_RewindAction = nullptr;
    auto* play = dynamic_cast<PlayPics*>(CreateActionByName("playpics"));
    auto* stop = dynamic_cast<StopPics*>(CreateActionByName("stoppics"));
    auto* seek = dynamic_cast<SeekPics*>(CreateActionByName("seekpics"));
    if (play == nullptr || stop == nullptr || seek == nullptr ||
        !play->SetTarget(m_ResourceName, 0xFFFF, 0xFFFF, 0, 1, 0, this, m_AnimationPosition.x,
                         m_AnimationPosition.y) ||
        !stop->SetTarget(m_ResourceName, this) || !seek->SetTarget(m_ResourceName, 0, this)) {
        delete play;
        delete stop;
        delete seek;
        return 0;
    }

    m_PlayOrigin = GetPlayButtonOrigin();
    m_PlayArea = AreaAt(m_PlayOrigin, m_Play);
    m_RewindOrigin = GetRewindButtonOrigin();
    m_RewindArea = AreaAt(m_RewindOrigin, m_Rewind);
    m_ProgressOrigin = GetProgressBarOrigin();
    m_Action = play;
    m_StopAction = stop;
    m_RewindAction = seek;
    SetTransparent();
    m_DrawTransparent = 1;
    // Nothing plays until the play button or the play-at-open flag starts it.
    play->Stop();
    return result;
}

i16 AnimationControl::Open() {
    QVCProduct* app = GetApplication();
    if (app != nullptr && app->GetTitle() != nullptr && app->GetTitle()->m_AutoPlaySuppressed) m_AutoPlay = 0;
    return QVCResourceController::Open();
}

i16 AnimationControl::Draw(QVCSlate* slate, const QVCRect* area) {
    if (!IsVisible()) return 1;
    // Taken before the base class draws; a hidden control keeps its last value.
    m_LastPosition = m_Action != nullptr ? static_cast<i32>(m_Action->GetPosition()) : 0;
    QVCResourceController::Draw(slate, area);
    return 1;
}

i16 AnimationControl::ReceiveMessage(i32 message) {
    if (message != m_MessageNumber) return 1;
    // The click lands on the play button's top left corner in the coordinates of m_Rect: left 100
    // and origin 20 give x 120.
    const QVCPoint at(m_Rect.left + m_PlayOrigin.x, m_Rect.top + m_PlayOrigin.y);
    OnClick(&at, 0);
    return 1;
}
