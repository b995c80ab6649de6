/*
 * Runs the play, rewind and progress bar of one action and keeps its picture in step with the
 * medium. Load reads the record, Open makes the render cache and may start the action at once;
 * after that, clicks drive the action, and its start and finish notices drive the timer. A tick
 * redraws the bar at the action's position, or marks the action done at the medium's end.
 * m_Started links these paths: it chooses the play or pause image and tells the finish notice
 * whether to finish the resource.
 */
#include "engine/resource_controller.h"

#include "engine/action.h"
#include "engine/drawing_services.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_services.h"
#include "engine/render_cache.h"
#include "engine/resource.h"
#include "engine/title_data.h"
#include "foundation/stream.h"
#include "foundation/subscription.h"

#include <algorithm>

namespace {

const QVCString& Arrow() {
    static const QVCString* arrow = new QVCString("Arrow");
    return *arrow;
}

bool IsPictureAction(const QVCAction* action) {
    const QVCString type = action->GetType().GetName();
    return type == QVCString("PlayPics") || type == QVCString("OLDPICS");
}

void ReadTableIndex(QVCStream& s, QVCString& out) {
    if (const QVCTitleData* data = Product().GetTitleData()) {
        data->ReadTableString(s, out);
    } else {
        // Without title data the index is still read, so the fields after it are read from their
        // right places; out is untouched, and the cursor name thus keeps the constructor's arrow.
        i16 unused = 0;
        ReadI16(s, unused);
    }
}

} // namespace

void QVCResourceController::ReadOrigin(QVCStream& s, QVCPoint& p) {
    ReadPoint(s, p);
    p = QVCPoint(ClampEdge(p.x), ClampEdge(p.y));
}

QVCResourceController::QVCResourceController() {
    m_CursorName = Arrow();
}

// The order matters. Marking the action done can call OnPostNotify on this object, which may
// execute m_RewindAction and test the cache pointer, so the actions are deleted only after that
// notice.
QVCResourceController::~QVCResourceController() {
    StopTimerFor(this);
    for (QVCDibHandle* b : {&m_Play, &m_PlayPressed, &m_Extra, &m_Spare, &m_Pause, &m_PausePressed, &m_Rewind,
                            &m_RewindPressed, &m_RewindAtStart, &m_RewindAtStartPressed, &m_ProgressBar,
                            &m_Background})
        DeleteBitmap(*b);
    delete m_Cache;
    m_Cache = nullptr; // the finish below is heard here too, and redraws through the cache
    if (m_Action != nullptr && !m_Action->IsDone()) m_Action->SetDone(1);
    delete m_Action;
    delete m_StopAction;
    delete m_RewindAction;
}

void QVCResourceController::DeleteBitmap(QVCDibHandle& bitmap) {
    if (bitmap.m_Bitmap != plat::kNoBitmap) plat::DeleteObject(bitmap.m_Bitmap);
    bitmap.Clear();
}

QVCSize QVCResourceController::BitmapSize(const QVCDibHandle& bitmap) {
    plat::BitmapDesc desc;
    if (bitmap.m_Bitmap == plat::kNoBitmap || !plat::GetObject(bitmap.m_Bitmap, &desc)) return {};
    return {desc.bmWidth, desc.bmHeight < 0 ? -desc.bmHeight : desc.bmHeight};
}

QVCRect QVCResourceController::AreaAt(QVCPoint origin, const QVCDibHandle& bitmap) {
    const QVCSize size = BitmapSize(bitmap);
    return QVCRect(origin.x, origin.y, ClampEdge(i64{origin.x} + size.cx), ClampEdge(i64{origin.y} + size.cy));
}

// Multiplies before dividing, in 64 bits, so nothing is lost to early rounding or overflow: a
// 200-pixel bar at 30 of 120 gives 200 * 30 / 120 = 50. A position past the length gives the whole
// bar and a negative one 0; a length of 0 returns before the division.
i32 QVCResourceController::ProgressWidth(i32 barWidth, i32 position, i32 length) {
    if (length == 0 || barWidth <= 0) return 0;
    const i64 width = i64{barWidth} * position / length;
    return static_cast<i32>(std::clamp<i64>(width, 0, barWidth));
}

i16 QVCResourceController::StartTimerFor(QVCObject* object) {
    QVCProduct* app = GetApplication();
    return app != nullptr && app->StartTimer(object, nullptr, QVCProduct::kDefaultTimerPeriod) ? 1 : 0;
}

i16 QVCResourceController::StopTimerFor(QVCObject* object) {
    QVCProduct* app = GetApplication();
    return app != nullptr && app->StopTimer(object, -1) ? 1 : 0;
}

i16 QVCResourceController::Redraw() {
    return m_Cache != nullptr ? m_Cache->Draw(nullptr) : 1;
}

i16 QVCResourceController::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCDisplayObject::Load(stream, owner, className)) return 0;
    QVCStream& s = *stream;
    CheckClassHeader(s, "QVCResourceController");
    i32 style = 0;
    ReadI16(s, style);
    m_Style = static_cast<u32>(style);
    ReadClampedRect(s, m_Rect);
    ReadTableIndex(s, m_ResourceName);
    ReadTableIndex(s, m_CursorName);
    ReadU16BE(s, m_AutoPlay);
    ReadU16BE(s, m_AutoRewind);
    ReadOrigin(s, m_PlayOrigin);
    ReadOrigin(s, m_RewindOrigin);
    ReadOrigin(s, m_ProgressOrigin);
    return s.HadShortRead() ? 0 : 1;
}

i16 QVCResourceController::Open() {
    delete m_Cache;
    m_Cache = new (std::nothrow) QVCRenderCache(GetPanel(), &m_Rect, 0, 0);
    // All three are needed: OnMouseDown sets the pressed flags only when this is 1, Draw then
    // picks pressed images, and DrawAt fails on a missing one.
    m_HasPressedImages = m_PlayPressed.m_Bitmap != plat::kNoBitmap && m_PausePressed.m_Bitmap != plat::kNoBitmap &&
                                 m_RewindPressed.m_Bitmap != plat::kNoBitmap
                             ? 1
                             : 0;
    if (m_Action != nullptr && m_AutoPlay) {
        ServiceResources(1);
        // The notices are asked for before Trigger, so that a start raised inside it already
        // reaches OnPreNotify.
        m_Action->WatchStart(this);
        m_Action->WatchFinish(this);
        m_Action->Trigger(0);
    }
    return 1;
}

// A click on the play area continues a paused action, stops a running one or starts it, tested in
// that order. The areas are relative to the bar's corner, so the point is shifted first.
i16 QVCResourceController::OnClick(const QVCPoint* point, u16 flags) {
    if (m_Action == nullptr || point == nullptr) return QVCDisplayObject::OnClick(point, flags);
    m_LastPosition = static_cast<i32>(m_Action->GetPosition());
    const i32 length = static_cast<i32>(m_Action->GetLength());
    const QVCPoint at(point->x - m_Rect.left, point->y - m_Rect.top);
    i16 result = 1;
    bool handled = false;
    if (m_PlayArea.Contains(at)) {
        handled = true;
        if (m_Action->IsPaused()) {
            StartTimerFor(this);
            m_Action->SetDone(0);
            result = m_Action->PassToResource();
            m_Started = 1;
        } else if (m_Action->IsRunning() && m_LastPosition < length) {
            // Cleared before the stop action runs, so that a finish notice it causes does not make
            // OnPostNotify finish the resource.
            m_Started = 0;
            StopTimerFor(this);
            result = m_StopAction != nullptr ? m_StopAction->Execute() : 0;
        } else if (!(length != 0 && m_LastPosition == length)) {
            // A length of 0 does not count as the end, so 0 of 0 still starts, while 500 of 500
            // does not. When ServiceResources did something, the click is spent on that and the
            // action is not triggered.
            if (ServiceResources(0) == 0) {
                m_Action->WatchStart(this);
                m_Action->WatchFinish(this);
                result = m_Action->Trigger(0);
                m_Started = 1;
            }
        } else {
            handled = false;
        }
    } else if (m_RewindArea.Contains(at)) {
        if (m_Action->IsRunning() || m_Action->IsPaused() || m_LastPosition != 0) {
            handled = true;
            StopTimerFor(this);
            // Set so that a finish notice raised by SetDone takes the branch of OnPostNotify that
            // finishes the resource; cleared again once the rewind action has run.
            m_Started = 1;
            m_Action->SetDone(1);
            result = m_RewindAction != nullptr ? m_RewindAction->Execute() : 0;
            m_Started = 0;
        }
    } else {
        handled = m_Pressed != 0;
    }
    // A press shown by OnMouseDown must be undone wherever the button is released, so a set flag
    // forces a redraw after the flags are cleared. The answer is then the redraw's, not the
    // action's.
    if (m_Pressed || m_PlayDown || m_RewindDown) handled = true;
    m_Pressed = m_PlayDown = m_RewindDown = 0;
    if (handled) result = Redraw();
    return result;
}

i16 QVCResourceController::OnMouseDown(const QVCPoint* point) {
    if (!m_HasPressedImages || m_Action == nullptr || point == nullptr) return 1;
    m_LastPosition = static_cast<i32>(m_Action->GetPosition());
    m_Action->GetLength();
    const QVCPoint at(point->x - m_Rect.left, point->y - m_Rect.top);
    if (m_PlayArea.Contains(at)) m_PlayDown = m_Pressed = 1;
    else if (m_RewindArea.Contains(at)) m_RewindDown = m_Pressed = 1;
    return Redraw();
}

i16 QVCResourceController::OnMouseMove(const QVCPoint* point) {
    if (m_Action == nullptr || point == nullptr) return QVCDisplayObject::OnMouseMove(point);
    QVCPanelObject* panel = GetPanel();
    // While the action is not running, the arrow stays over the buttons if a click would close the
    // page, or if a resource plays and style bit 0x1 is clear. The bit does not lift the first
    // condition.
    if (!m_Action->IsRunning() &&
        ((panel != nullptr && panel->GetPageCloseIfClicked()) || (AnyResourcePlaying() && !(m_Style & 0x1)))) {
        Product().SetCursorByName(Arrow());
        return 1;
    }
    const QVCPoint at(point->x - m_Rect.left, point->y - m_Rect.top);
    Product().SetCursorByName(m_PlayArea.Contains(at) || m_RewindArea.Contains(at) ? m_CursorName : Arrow());
    return 1;
}

i16 QVCResourceController::DrawAt(QVCSlate* slate, QVCPoint origin, const QVCDibHandle& bitmap, i32 width) {
    const QVCSize size = BitmapSize(bitmap);
    if (size.cx <= 0 || size.cy <= 0) return 0; // no picture to draw: the drawing fails
    const i32 w = width < 0 ? size.cx : std::min(width, size.cx);
    if (w <= 0) return 1; // an empty bar
    const i64 left = i64{m_Rect.left} + origin.x, top = i64{m_Rect.top} + origin.y;
    const QVCRect dest(ClampEdge(left), ClampEdge(top), ClampEdge(left + w), ClampEdge(top + size.cy));
    return DrawBitmapAt(&dest, QVCPoint(0, 0), &bitmap, slate, m_DrawTransparent);
}

// Paints back to front; the first part that fails stops the rest and gives the result. A position
// below 1 picks the at-start rewind images, and a length of 0 leaves out the progress bar.
i16 QVCResourceController::Draw(QVCSlate* slate, const QVCRect* /*area*/) {
    const i32 position = m_Action != nullptr ? static_cast<i32>(m_Action->GetPosition()) : 0;
    const i32 length = m_Action != nullptr ? static_cast<i32>(m_Action->GetLength()) : 0;
    i16 result = DrawAt(slate, QVCPoint(0, 0), m_Background);
    if (result) {
        const QVCDibHandle& play =
            m_Started ? (m_PlayDown ? m_PausePressed : m_Pause) : (m_PlayDown ? m_PlayPressed : m_Play);
        result = DrawAt(slate, m_PlayOrigin, play);
    }
    if (result) {
        const QVCDibHandle& rewind = position < 1 ? (m_RewindDown ? m_RewindAtStartPressed : m_RewindAtStart)
                                                  : (m_RewindDown ? m_RewindPressed : m_Rewind);
        result = DrawAt(slate, m_RewindOrigin, rewind);
    }
    if (result && m_Action != nullptr && length != 0)
        result = DrawAt(slate, m_ProgressOrigin, m_ProgressBar,
                        ProgressWidth(BitmapSize(m_ProgressBar).cx, position, length));
    return result;
}

void QVCResourceController::OnPreNotify(QVCSubscription* subscription, void* /*sender*/) {
    if (subscription == nullptr || subscription->m_Kind != QVCSubscription::kAction || subscription->m_Value == 0)
        return;
    m_Started = 1;
    Redraw();
    StartTimerFor(this);
}

void QVCResourceController::OnPostNotify(QVCSubscription* subscription, void* /*sender*/) {
    if (subscription == nullptr || subscription->m_Kind != QVCSubscription::kAction || subscription->m_Value == 0)
        return;
    StopTimerFor(this);
    if (m_Started && m_Action != nullptr) {
        if (QVCResource* resource = m_Action->GetCurrentResource()) resource->FinishPlaying();
        if (m_AutoRewind && m_RewindAction != nullptr) m_RewindAction->Execute();
    }
    m_Started = 0;
    // A picture action is rewound even when m_Started was 0, as after a click that stopped it.
    if (m_Action != nullptr && IsPictureAction(m_Action) && m_AutoRewind && m_RewindAction != nullptr)
        m_RewindAction->Execute();
    Redraw();
}

i16 QVCResourceController::OnTimer(const QVCTimerMessage* /*message*/) {
    QVCResource* resource = m_Action != nullptr ? m_Action->GetCurrentResource() : nullptr;
    if (resource != nullptr && resource->IsAtEnd()) {
        // The timer goes first, so that no later tick finds the medium at its end and marks the
        // action done again.
        StopTimerFor(this);
        m_Action->SetDone(1);
        return 1;
    }
    return Redraw();
}

// Resets only the bar: the play image returns and the ticks end. The action is not touched, and
// Draw reads its position afresh.
i16 QVCResourceController::Rewind() {
    m_Started = 0;
    StopTimerFor(this);
    return Redraw();
}
