/*
 * Supplies the title's two kinds of button. QuarnRollButton adds to the engine's rollover button a
 * check, made before each mouse event, for child pages that block it, and a hit test on a saved
 * picture. ZibelBut draws itself from pictures loaded on demand: m_Pressed helps choose the
 * resting one, and m_Shown points to the one last chosen for drawing. Its drawing and mouse
 * methods call EnsurePrepared before they use the pictures, because releasing them also clears
 * m_Shown. A partner object, if set, hears of its clicks and of its destruction.
 */
#include "title/title_buttons.h"

#include "engine/drawing_services.h"
#include "engine/hotspot.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_services.h"
#include "engine/resource.h"
#include "engine/title_data.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "platform/gdi/gdi.h"

#include <new>

namespace {

QVCDisplayObject* CreateQuarnRollButton() {
    return new (std::nothrow) QuarnRollButton;
}

QVCDisplayObject* CreateZibelBut() {
    return new (std::nothrow) ZibelBut;
}

QVCClassName& ClassHandle(int which) {
    static auto* handles = new QVCClassName[2];
    return handles[which];
}

// Every plain button of the title's pages is one of its own.
const QVCDisplayClassRegistration g_Button("Button", ToAnyFunction(&CreateQuarnRollButton), nullptr);
const QVCDisplayClassRegistration g_RolloverButton("RolloverButton", ToAnyFunction(&CreateQuarnRollButton), nullptr);
const QVCDisplayClassRegistration g_QuarnRollButton("QuarnRollButton", ToAnyFunction(&CreateQuarnRollButton),
                                                    &ClassHandle(0));
const QVCDisplayClassRegistration g_ZibelBut("ZibelBut", ToAnyFunction(&CreateZibelBut), &ClassHandle(1));

const QVCString& ArrowName() {
    static const auto* arrow = new QVCString("Arrow");
    return *arrow;
}

} // namespace

void RegisterTitleButtons() {}

// ---------------------------------------------------------------------------------------------------------
// QuarnRollButton

i16 QuarnRollButton::Init(QVCPanelObject* owner, const QVCClassName& className, const QVCRect& rect,
                          const QVCString& normal, const QVCString& pressed, const QVCString& rollover,
                          const QVCString& disabled, u16 transparent, u16 startDisabled, u16 rectHit) {
    InitObject(owner, className);
    SetRect(rect);
    if (startDisabled) Disable(0);
    SetPictures(normal, pressed, disabled, transparent, startDisabled, rectHit);
    SetRolloverName(rollover);
    // Has to come last, since it works from the names and the disabled state set above; its answer
    // becomes that of Init.
    return Prepare();
}

i16 QuarnRollButton::Prepare() {
    const i16 prepared = QVCRolloverButton::Prepare();
    // HitTest reads this copy, so the clickable shape does not change when another picture becomes
    // current later. A failed Prepare keeps the earlier copy.
    if (prepared && GetCurrentPicture() != nullptr) m_Saved = *GetCurrentPicture();
    return prepared;
}

i16 QuarnRollButton::HitTest(const QVCPoint* point) {
    if (point == nullptr || !m_Rect.Contains(*point)) return 0;
    if (HitsWholeRect()) return 1;
    // An answer of 0 from HitTestBitmapPixel counts as a hit, so the result is turned round here.
    return HitTestBitmapPixel(&m_Saved, point) == 0 ? 1 : 0;
}

// One blocking child page is enough. A button with the always-active style, or one without a panel
// or page, is not blocked.
bool QuarnRollButton::IsBlockedByChildPage() {
    if (TestStyle(kStyleAlwaysActive)) return false;
    QVCPanelObject* panel = GetPanel();
    QVCPage* page = panel != nullptr ? panel->GetPage() : nullptr;
    if (page == nullptr) return false;
    for (QVCListNode* n = page->GetChildren().GetHeadNode(); n != nullptr; n = n->m_Next)
        if (QVCPage* child = QVCPageRefList::ItemOf(n); child != nullptr && child->BlocksOwner()) return true;
    return false;
}

// A blocked event answers 1 and never reaches the base class; the four mouse methods below do the
// same.
i16 QuarnRollButton::OnMouseDown(const QVCPoint* point) {
    return IsBlockedByChildPage() ? 1 : QVCButton::OnMouseDown(point);
}

i16 QuarnRollButton::OnClick(const QVCPoint* point, u16 flags) {
    return IsBlockedByChildPage() ? 1 : QVCButton::OnClick(point, flags);
}

i16 QuarnRollButton::OnMouseMove(const QVCPoint* point) {
    return IsBlockedByChildPage() ? 1 : QVCButton::OnMouseMove(point);
}

i16 QuarnRollButton::OnMouseEnter() {
    return IsBlockedByChildPage() ? 1 : QVCRolloverButton::OnMouseEnter();
}

i16 QuarnRollButton::OnMouseLeave() {
    return IsBlockedByChildPage() ? 1 : QVCRolloverButton::OnMouseLeave();
}

// ---------------------------------------------------------------------------------------------------------
// ZibelBut

ZibelBut::ZibelBut() {
    m_CursorName = "Hand";
}

ZibelBut::~ZibelBut() {
    // The partner is told before the pictures are released, while this object's members still
    // exist.
    if (m_Partner != nullptr) m_Partner->OnNotify(kGoneCode, this);
    ZibelBut::ReleaseBitmapNames();
}

i16 ZibelBut::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (stream == nullptr || !QVCDisplayObject::Load(stream, owner, className)) return 0;
    const QVCTitleData* data = Product().GetTitleData();
    for (QVCString& name : m_Names) {
        if (data != nullptr) {
            data->ReadTableString(*stream, name);
        } else {
            // Without title data the names stay as they were, but an i16 is still taken for each
            // to move the stream past it.
            i16 unused = 0;
            ReadI16(*stream, unused);
        }
    }
    return 1;
}

i16 ZibelBut::Reset() {
    QVCDisplayObject::Reset();
    // OnMouseDown looks for this style and services the resources before it shows the held
    // picture.
    SetStyle(kStyleResetResources);
    return 1;
}

i16 ZibelBut::Prepare() {
    ReleaseBitmapNames();
    // A button without a normal or a held name loads nothing and still answers 1.
    if (m_Names[kNormal].IsEmpty() || m_Names[kHeld].IsEmpty()) return 1;
    QVCDrawingServices& drawing = Drawing();
    for (Picture which : {kNormal, kHeld, kPressed, kDisabled}) {
        // Only the disabled picture may go without a name. A picture that does not load ends the
        // method with 0, and those loaded before it stay until the next release.
        if (which == kDisabled && m_Names[which].IsEmpty()) continue;
        LoadBitmap(&m_Pictures[which], m_Names[which], 0);
        if (!drawing.IsDibLoaded(&m_Pictures[which])) return 0;
    }
    return 1;
}

i16 ZibelBut::ReleaseBitmapNames() {
    for (QVCDibHandle& picture : m_Pictures)
        Drawing().ClearDib(&picture);
    // m_Shown points into m_Pictures, so it must not outlive their contents. Once it is null, no
    // picture matches it, and the next captured mouse move draws again.
    m_Shown = nullptr;
    return 1;
}

// The normal picture stands for the whole set: while it is loaded, Prepare is not run again.
bool ZibelBut::EnsurePrepared() {
    // Pictures that cannot be loaded leave the button working without them: it draws nothing.
    return m_Pictures[kNormal].m_Bitmap != plat::kNoBitmap || Prepare();
}

// Disabled wins over pressed. The answer refers to an element of m_Pictures, not to a temporary,
// so callers can keep its address in m_Shown and compare it.
const QVCDibHandle& ZibelBut::RestingPicture() {
    if (TestState(kStateDisabled)) return m_Pictures[kDisabled];
    return m_Pictures[m_Pressed ? kPressed : kNormal];
}

void ZibelBut::Show(const QVCDibHandle& picture) {
    m_Shown = &picture;
    DrawNow(this, picture, 0);
}

i16 ZibelBut::Draw(QVCSlate* slate, const QVCRect* area) {
    if (!IsVisible()) return 1;
    EnsurePrepared();
    m_Shown = &RestingPicture();
    return DrawBitmap(slate, area, m_Shown, 0);
}

i16 ZibelBut::OnMouseDown(const QVCPoint* /*point*/) {
    if (!IsVisible() || TestState(kStateDisabled)) return 1;
    if (TestStyle(kStyleResetResources)) ServiceResources(0);
    if (EnsurePrepared()) Show(m_Pictures[kHeld]);
    return 1;
}

i16 ZibelBut::OnMouseMove(const QVCPoint* point) {
    if (!IsVisible()) return 1;
    EnsurePrepared();
    const bool disabled = TestState(kStateDisabled);
    // During a press, leaving the rectangle brings back the resting picture and returning shows
    // the held one. Comparing addresses draws only when the picture changes, not on every move.
    if (IsCaptured() && !disabled) {
        const QVCDibHandle& wanted =
            point != nullptr && m_Rect.Contains(*point) ? m_Pictures[kHeld] : RestingPicture();
        if (&wanted != m_Shown) Show(wanted);
    }
    Product().SetCursorByName(disabled ? ArrowName() : m_CursorName);
    return 1;
}

i16 ZibelBut::OnClick(const QVCPoint* point, u16 /*flags*/) {
    if (!IsVisible()) return 1;
    EnsurePrepared();
    if (TestState(kStateDisabled)) return 1;
    // The resting picture is drawn before the partner and the event are told. The partner hears of
    // a release outside the rectangle too, while the click event needs the point inside. The
    // answer reports only whether the drawing worked.
    m_Shown = &RestingPicture();
    const i16 drawn = DrawNow(this, *m_Shown, 0);
    if (m_Partner != nullptr) m_Partner->OnNotify(kClickedCode, this);
    if (point != nullptr && m_Rect.Contains(*point)) FireEvent(OnClickEvent(), 0);
    return drawn ? 1 : 0;
}

void ZibelBut::SetPressed(u16 pressed, bool draw) {
    m_Pressed = pressed;
    // Without draw only the flag changes, and the picture follows at the next Draw. A disabled
    // button keeps its disabled picture either way, as RestingPicture tests that first.
    if (draw && EnsurePrepared()) Show(RestingPicture());
}
