/*
 * Loads a button's pictures, draws the one that fits its state and turns mouse input into picture
 * changes and a click event. Load only reads names and flags; the bitmaps come with Prepare, which
 * drawing and the mouse handlers call on demand through EnsurePrepared. The handlers share
 * m_Current, which points at the normal or pressed picture and, when null, means the button is not
 * prepared.
 */
#include "engine/button.h"

#include "engine/drawing_services.h"
#include "engine/hotspot.h"
#include "engine/product_services.h"
#include "engine/resource.h"
#include "foundation/stream.h"

QVCButton::QVCButton() {
    m_CursorName = "Hand";
}

QVCButton::~QVCButton() {
    QVCButton::ReleaseBitmaps();
}

i16 QVCButton::Reset() {
    QVCDisplayObject::Reset();
    SetStyle(kStyleResetResources);
    return 1;
}

i16 QVCButton::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCDisplayObject::Load(stream, owner, className)) return 0;
    CheckClassHeader(*stream, "QVCButton");
    ReadString(*stream, m_NormalName);
    ReadString(*stream, m_PressedName);
    ReadString(*stream, m_DisabledName);
    ReadU16BE(*stream, m_StartDisabled);
    ReadU16BE(*stream, m_TransparentPictures);
    ReadU16BE(*stream, m_WholeRect);
    // The stream remembers a short read, so one test after the last field covers all of them.
    return stream->HadShortRead() ? 0 : 1;
}

i16 QVCButton::Prepare() {
    QVCDrawingServices& drawing = Drawing();
    if (m_NormalName.GetLength() == 0 || m_PressedName.GetLength() == 0) return 0;
    // Releasing first frees what an earlier attempt loaded and nulls m_Current. It is set again
    // only at the end, so after a failed Prepare the next draw or mouse call tries again.
    ReleaseBitmaps();
    LoadBitmap(&m_Normal, m_NormalName, 0);
    LoadBitmap(&m_Pressed, m_PressedName, 0);
    if (!drawing.IsDibLoaded(&m_Normal) || !drawing.IsDibLoaded(&m_Pressed)) return 0;
    if (m_DisabledName.GetLength() > 0) {
        LoadBitmap(&m_Disabled, m_DisabledName, 0);
        if (!drawing.IsDibLoaded(&m_Disabled)) return 0;
    }
    if (m_StartDisabled == 1) Disable(0);
    m_Current = &m_Normal;
    return 1;
}

i16 QVCButton::EnsurePrepared() {
    return m_Current != nullptr || Prepare();
}

void QVCButton::ReleaseBitmaps() {
    QVCDrawingServices& drawing = Drawing();
    drawing.ClearDib(&m_Normal);
    drawing.ClearDib(&m_Pressed);
    drawing.ClearDib(&m_Disabled);
    m_Current = nullptr;
}

void QVCButton::Disable(u16 repaint) {
    SetState(kStateDisabled);
    if (repaint) RepaintInPanel(m_Rect);
}

void QVCButton::Enable(u16 repaint) {
    ClearState(kStateDisabled);
    if (repaint) RepaintInPanel(m_Rect);
}

i16 QVCButton::Draw(QVCSlate* slate, const QVCRect* area) {
    if (!IsVisible()) return 1;
    if (!EnsurePrepared()) return 0;
    // A disabled button without a disabled picture falls back to m_Current.
    const QVCDibHandle* picture =
        TestState(kStateDisabled) && Drawing().IsDibLoaded(&m_Disabled) ? &m_Disabled : m_Current;
    return DrawBitmap(slate, area, picture, m_TransparentPictures);
}

i16 QVCButton::HitsPicture(const QVCPoint* point) {
    if (!m_TransparentPictures || m_WholeRect) return 1;
    // The pixel test answers nonzero for a point off the picture, hence the inversion.
    return HitTestBitmapPixel(m_Current, point) ? 0 : 1;
}

i16 QVCButton::OnMouseDown(const QVCPoint* point) {
    if (!IsVisible()) return 1;
    if (!EnsurePrepared()) return 0;
    if (TestState(kStateDisabled) || !HitsPicture(point)) return 1;
    if (TestStyle(kStyleResetResources)) ServiceResources(0);
    m_Current = &m_Pressed;
    RepaintInPanel(m_Rect);
    return 1;
}

i16 QVCButton::OnClick(const QVCPoint* point, u16 /*flags*/) {
    if (!IsVisible()) return 1;
    if (!EnsurePrepared()) return 0;
    if (!HitsPicture(point)) return 1;
    // Cleared before the disabled test, so a button disabled while held down still loses its
    // selected state.
    ClearState(kStateSelected);
    if (TestState(kStateDisabled)) return 1;
    m_Current = &m_Normal;
    RepaintInPanel(m_Rect);
    if (point != nullptr && m_Rect.Contains(*point))
        FireEvent(OnClickEvent(), static_cast<u16>(m_ClassName.m_Id));
    return 1;
}

i16 QVCButton::OnMouseMove(const QVCPoint* point) {
    if (!IsVisible()) return 1;
    if (!EnsurePrepared()) return 0;
    const u16 disabled = TestState(kStateDisabled);
    if (IsCaptured() && !disabled) {
        // Dragging off a captured button shows the normal picture and dragging back the pressed
        // one; comparing with m_Current first avoids a repaint on each move.
        const QVCDibHandle* wanted = point != nullptr && m_Rect.Contains(*point) ? &m_Pressed : &m_Normal;
        if (wanted != m_Current) {
            m_Current = wanted;
            RepaintInPanel(m_Rect);
        }
    }
    static const QVCString* arrow = new QVCString("Arrow");
    Product().SetCursorByName(!disabled && point != nullptr && HitsPicture(point) ? m_CursorName : *arrow);
    return 1;
}
