/*
 * Runs a popup page from window creation to teardown: it loads panels, works out a position from
 * the template's anchor, creates the window, and paints caption and shadow itself. Opening and
 * closing effects are built from two offscreen pictures, one of what lies under the popup and one
 * of its panels. Page coordinates start below the caption, so drawing, hit tests and placement all
 * correct for the caption height. Preparing must come before painting, since it sets that height
 * and the window. The application's page lists, active page and current page are shared state that
 * preparing and destroying both update.
 */
#include "engine/popup_page.h"

#include "engine/drawing_services.h"
#include "engine/effect_pace.h"
#include "engine/page_definition.h"
#include "engine/page_window.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_definition.h"
#include "engine/shown_part.h"
#include "engine/title_services.h"
#include "foundation/ptr_array.h"
#include "foundation/registry.h"
#include "foundation/saturating.h"
#include "foundation/settings.h"
#include "graphics/slate.h"
#include "platform/window/window_manager.h"

#include <new>

namespace {

QVCPage* CreatePopupPage() {
    return new (std::nothrow) QVCPopupPage;
}

// The handle is built on first use, so the static registrations below find it constructed whatever
// the order of static initialisation. It is not deleted, so it stays usable while other statics
// are destroyed.
QVCPageTypeName& PopupTypeHandle() {
    static auto* handle = new QVCPageTypeName;
    return *handle;
}
QVCEventName& OnPreopenHandle() {
    static auto* handle = new QVCEventName;
    return *handle;
}
QVCEventName& OnPopupCloseHandle() {
    static auto* handle = new QVCEventName;
    return *handle;
}

const QVCPageTypeRegistration g_PopupPage("POPUP_PAGE", ToAnyFunction(&CreatePopupPage), &PopupTypeHandle());
const QVCEventRegistration g_OnPreopen("on_preopen", &OnPreopenHandle());
const QVCEventRegistration g_OnPopupClose("on_popupclose", &OnPopupCloseHandle());

// Anchor word bits.
enum : u16 {
    kAnchorTemplatePage = 0x1,
    kAnchorOwnerPage = 0x2,
    kAnchorPanel = 0x100,
    kFollowOwner = 0x1000,
    kFollowMain = 0x2000
};

QVCRect WindowRect(plat::WindowHandle w) {
    plat::Rect r;
    if (!plat::GetWindowRect(w, &r)) return QVCRect();
    return QVCRect(r.left, r.top, r.right, r.bottom);
}

// The screen position of a page's (0, 0): its client area below its caption.
QVCPoint PageOrigin(QVCPage* page) {
    plat::Point p;
    plat::ClientToScreen(page->GetWindow(), &p);
    return QVCPoint(p.x, p.y + page->GetCaptionHeight());
}

} // namespace

const QVCPageTypeName& PopupPageType() {
    return PopupTypeHandle();
}

// Does nothing itself, but a call to it makes the linker take this object file from a static
// library, and with it the static registrations above.
void RegisterPopupPageType() {}

i16 QVCPopupWindowHook::CloseWindow(plat::WindowHandle window, i32 transitionId, const QVCPoint* point) {
    (void)m_Page;
    return ClosePageWindow(window, transitionId, point);
}

// The hook is allocated without throwing, so it may be null and is tested before use.
QVCPopupPage::QVCPopupPage() : m_Hook(new (std::nothrow) QVCPopupWindowHook(this)) {}

// Teardown order matters: the closing effect needs the live window and the panels, child pages go
// before this page's window, and the owner gets its count and the focus back before the window is
// closed.
QVCPopupPage::~QVCPopupPage() {
    QVCProduct* app = GetApplication();
    {
        QVCPageChangeTimer timing;
        if (m_Definition != nullptr && m_Definition->m_TransitionOut > 0 && plat::IsWindow(m_Window))
            RunTransition(GetTransitionValue(m_Definition->m_TransitionOut), 1);
    }
    if (app != nullptr) {
        if (m_Definition != nullptr)
            for (QVCListNode* n = m_Definition->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next)
                QVCPanelList::ItemOf(n)->ForgetMouseOverObject();
        if (m_CapturePanel != nullptr) ReleaseCapturePanel();
        CloseChildPagesOfChildType(1);
        // The closing flag is raised only while the children of the first panel close, then put
        // back. The test further down therefore sees the value the caller had set, not the one set
        // here.
        const u16 wasClosing = app->GetClosingPages();
        app->SetClosingPages(1);
        if (m_Definition != nullptr)
            if (QVCPanelObject* first = m_Definition->m_Panels.GetFirst()) {
                u16 closed = 0;
                first->CloseChildPages(&closed, 1);
            }
        app->SetClosingPages(wasClosing);

        QVCPage* owner = m_OwnerPage;
        if (app->IsPageOpen(owner)) {
            // Only what was counted is counted down: the words may have changed since (a close box
            // clears survives-owner).
            if (m_CountedAtOwner) owner->DecrementDependents();
            if (CanBeActive()) {
                app->SetActivePage(owner);
                plat::SetFocus(owner->GetWindow());
            }
        }
        const QVCProductDefinition* product = app->GetProductDefinition();
        if (app->GetClosingPages() && product != nullptr && product->m_CloseWithoutEffect) {
            if (plat::IsWindow(m_Window)) plat::DestroyWindow(m_Window);
        } else if (m_Hook != nullptr) {
            m_Hook->CloseWindow(m_Window, m_Definition ? m_Definition->m_TransitionIn : 0, &m_AnimationPoint);
        }
        // The handle is dropped before the base destructor runs, so nothing there can act on a
        // destroyed window.
        m_Window = plat::kNoWindow;
        // The owner becomes the current page if it is still open; otherwise the last page in the
        // list does.
        app->SetCurrentPage(app->IsPageOpen(owner) ? owner : app->GetPageList().GetLast());
        app->FireEvent(OnPopupCloseHandle(), 0);
    } else if (plat::IsWindow(m_Window)) {
        plat::DestroyWindow(m_Window);
    }
    delete m_Hook;
    m_Hook = nullptr;
}

// Shifts the origin so that page coordinate (0, 0) falls below the caption: with a caption of 20,
// a window origin of -20 puts logical y 0 at device y 20.
std::uintptr_t QVCPopupPage::GetDC() {
    const std::uintptr_t dc = QVCPage::GetDC();
    if (dc != 0) plat::SetWindowOrgEx(static_cast<plat::DcHandle>(dc), 0, -GetCaptionHeight(), nullptr);
    return dc;
}

i16 QVCPopupPage::AttachDefinition(QVCPageDefinition* definition) {
    m_Definition = definition;
    TakeTemplateWords(1, 1);
    if (const QVCTemplate* t = GetTemplate()) m_NoActivate = t->m_PageWords[QVCTemplate::kNoActivate];
    return 1;
}

i32 QVCPopupPage::GetBorderWidth() const {
    const QVCTemplate* t = GetTemplate();
    return t != nullptr && t->m_BorderWidth > 0 ? t->m_BorderWidth : 0;
}

// Gives the rectangle the popup's position counts from, and may also overwrite the definition's
// position. The caller must therefore call this before reading that position. Without a template,
// application or definition the rectangle stays empty.
void QVCPopupPage::GetPlacement(QVCRect* out) {
    if (out == nullptr) return;
    *out = QVCRect();
    const QVCTemplate* t = GetTemplate();
    QVCProduct* app = GetApplication();
    if (t == nullptr || app == nullptr || m_Definition == nullptr) return;
    // A fixed position leaves the rectangle empty, so the position is added to (0, 0).
    if (t->m_FixedPosition) {
        m_Definition->m_Position = t->m_Position;
        return;
    }
    // The mask drops the two follow bits, 0x1000 and 0x2000, which matter only when windows move.
    // A template with just those bits set counts as having no anchor here.
    const u16 anchor = t->m_AnchorMode & 0x0FFF;
    if (anchor == 0 && (t->m_Centre || t->m_UseRect)) {
        // Placed without an anchor: on the first open page, as a popup anchored to no page would be.
        if (QVCPage* first = app->GetFirstPage(); first != nullptr && plat::IsWindow(first->GetWindow())) {
            *out = first->GetRect();
            out->top += first->GetCaptionHeight();
        }
    } else if (anchor != 0) {
        QVCPage* page = nullptr;
        if (anchor & kAnchorTemplatePage) {
            // The newest open page of the anchor template, the popup itself (the last page) left out.
            QVCListNode* last = app->GetPageList().GetTailNode();
            for (QVCListNode* n = last ? last->m_Prev : nullptr; n != nullptr && page == nullptr; n = n->m_Prev) {
                QVCPage* candidate = QVCPageList::ItemOf(n);
                if (candidate->GetPageDefinition() != nullptr &&
                    candidate->GetPageDefinition()->m_TemplateId == t->m_AnchorTemplateId)
                    page = candidate;
            }
        }
        // The fallback goes in steps: the template's page, then the owner, then the first open
        // page. A panel bit on its own skips the owner and goes straight to the first page.
        if (page == nullptr && (anchor & (kAnchorTemplatePage | kAnchorOwnerPage))) page = m_OwnerPage;
        if (page == nullptr) page = app->GetFirstPage();
        if (page != nullptr && plat::IsWindow(page->GetWindow())) {
            *out = page->GetRect();
            out->top += page->GetCaptionHeight();
        }
        if (anchor & kAnchorPanel) {
            QVCProductDefinition* product = app->GetProductDefinition();
            if (const QVCPanelDefinition* panel =
                    product ? product->FindPanelDefinition(t->m_AnchorTemplateId, t->m_AnchorPanelId, 0) : nullptr) {
                QVCSize size = panel->m_Size;
                // A panel definition without a full size borrows the size of the live panel on the
                // anchor page, if there is one; otherwise the zero size stays.
                if (size.cx == 0 || size.cy == 0) {
                    QVCPanelObject* live = page ? page->FindPanel(t->m_AnchorPanelId) : nullptr;
                    if (live != nullptr) size = QVCSize{WidthOf(live->GetRect()), HeightOf(live->GetRect())};
                }
                // The sums are made in 64 bits and then clamped, so extreme template values cannot
                // overflow an edge.
                const i32 left = ClampEdge(i64{out->left} + panel->m_Position.x),
                          top = ClampEdge(i64{out->top} + panel->m_Position.y);
                *out = QVCRect(left, top, ClampEdge(i64{left} + size.cx), ClampEdge(i64{top} + size.cy));
            }
        }
    }
    // With neither centring nor a rectangle, the definition's own position is kept and counts from
    // the anchor's top left corner.
    if (!t->m_Centre && !t->m_UseRect) return;
    // The template's rectangle is relative to the anchor's corner and replaces the anchor's area
    // for the centring below.
    if (t->m_UseRect) {
        const QVCRect& r = t->m_Rect;
        *out = QVCRect(ClampEdge(i64{r.left} + out->left), ClampEdge(i64{r.top} + out->top),
                       ClampEdge(i64{r.right} + out->left), ClampEdge(i64{r.bottom} + out->top));
    }
    QVCSize extent;
    GetExtent(&extent);
    // Centres the page and its caption in the area: for an area of 800 by 600, an extent of 300 by
    // 200 and a caption of 20, the position is (250, 190). The result is negative when the popup
    // is larger than the area. The shadow border is not counted.
    m_Definition->m_Position = QVCPoint(ClampEdge((i64{WidthOf(*out)} - extent.cx) >> 1),
                                        ClampEdge((i64{HeightOf(*out)} - extent.cy - m_CaptionHeight) >> 1));
}

// The border is added once in each direction, as the shadow lies only at the right and bottom: an
// extent of 300 by 200 with border 5 and caption 20 gives 305 by 225.
QVCSize QVCPopupPage::GetFrameSize(const QVCSize& extent) {
    const i64 border = GetBorderWidth();
    return QVCSize{ClampEdge(extent.cx + border), ClampEdge(extent.cy + border + m_CaptionHeight)};
}

plat::WindowHandle QVCPopupPage::CreateFrameWindow(QVCPage* parent) {
    QVCSize extent;
    GetExtent(&extent);
    const QVCSize size = GetFrameSize(extent);
    QVCRect placement;
    GetPlacement(&placement);
    // Read after the placement call, which may just have centred the popup by rewriting this
    // position.
    const QVCPoint at = GetDefinitionPosition();
    return OpenPageWindow(QVCString(), ClampEdge(i64{placement.left} + at.x), ClampEdge(i64{placement.top} + at.y),
                          size.cx, size.cy,
                          parent ? parent->GetWindow() : plat::kNoWindow,
                          m_Definition ? m_Definition->m_TransitionIn : 0, &m_AnimationPoint, m_OpenValue);
}

// Loads the panels, then creates and shows the window. The caption height must be known before the
// window is created, because both centring and frame size use it. A failure returns 0 with the
// preparing flag cleared and the owner's count undone.
i16 QVCPopupPage::Prepare() {
    QVCProduct* app = GetApplication();
    if (app == nullptr) return 0;
    m_Preparing = 1;
    if (!LoadPanels()) {
        m_Preparing = 0;
        return 0;
    }
    const QVCTemplate* t = GetTemplate();
    if (t != nullptr && t->m_CaptionHeight > 0) {
        m_HasCaption = 1;
        m_CaptionHeight = t->m_CaptionHeight;
        // The close box is as wide as the caption is high, but at least 12: a caption of 8 gives
        // 12, one of 20 gives 20.
        m_CloseBoxWidth = m_CaptionHeight < 12 ? 12 : m_CaptionHeight;
    }
    // Remembers where the owner stands now; later moves of the owner are measured against this
    // rectangle.
    if (app->IsPageOpen(m_OwnerPage)) m_PageRect = m_OwnerPage->GetRect();
    if (m_OwnerPage != nullptr && !m_Independent && !m_SurvivesOwner) {
        // The flag records that this page was counted, so that the destructor or the failure path
        // below takes back exactly this one count.
        m_OwnerPage->IncrementDependents();
        m_CountedAtOwner = 1;
    }
    if (t != nullptr && t->m_Caption == 1) m_HasCaption = 1;

    m_Window = CreateFrameWindow(app->GetCurrentPage());
    if (!plat::IsWindow(m_Window)) {
        // The page goes without its owner, which no longer counts it.
        if (m_CountedAtOwner) m_OwnerPage->DecrementDependents();
        m_CountedAtOwner = 0;
        m_Preparing = 0;
        return 0;
    }
    app->SetCurrentPage(this);
    if (!IsFloating()) {
        // The floating pages are copied to an array first, so the walk does not depend on what the
        // re-parenting below does to the list.
        QVCPtrArray floating;
        for (QVCListNode* n = app->GetFloatingList().GetHeadNode(); n != nullptr; n = n->m_Next)
            floating.Add(n->m_Item);
        for (u32 i = 0; i < floating.GetCount(); ++i) {
            auto* adopted = static_cast<QVCPage*>(*floating.GetAt(i));
            if (adopted == this) continue;
            // An adopted page leaves its old owner's children before it joins this page's, so it
            // is not listed under two owners.
            if (QVCPage* old = adopted->GetOwnerPage(); app->IsPageOpen(old)) old->RemoveChild(adopted);
            AddChild(adopted);
            app->GetKeptList().Remove(adopted);
            if (auto* popup = dynamic_cast<QVCPopupPage*>(adopted))
                popup->Reparent(this);
            else
                adopted->SetOwnerPage(this);
        }
    }
    if (CanBeActive()) {
        QVCPage* previous = app->SetActivePage(this);
        if (previous != this && app->IsPageOpen(previous) && previous->GetCaptionHeight() > 0) {
            // Marks the caption of the page that lost activity for repainting, so that it changes
            // to the inactive colour. The width of 32000 stands for the whole window, since the
            // system clips it to the client area.
            const plat::Rect strip{0, 0, 32000, previous->GetCaptionHeight()};
            plat::InvalidateRect(previous->GetWindow(), &strip, false);
        }
        plat::SetFocus(m_Window);
    }
    if (IsFloating()) {
        // The floating page that was last gives up its topmost place before the new one takes it.
        if (QVCPage* last = app->GetFloatingList().GetLast(); last != nullptr && last != this)
            plat::SetWindowPos(last->GetWindow(), plat::HWND_NOTOPMOST, 0, 0, 0, 0,
                               plat::SWP_NOMOVE | plat::SWP_NOSIZE);
        plat::SetWindowPos(m_Window, plat::HWND_TOPMOST, 0, 0, 0, 0, plat::SWP_NOMOVE | plat::SWP_NOSIZE);
    } else {
        plat::SetWindowPos(m_Window, plat::HWND_TOP, 0, 0, 0, 0, plat::SWP_NOMOVE | plat::SWP_NOSIZE);
    }
    plat::ShowWindow(m_Window, plat::SW_SHOW);
    plat::PostMessage(m_Window, plat::WM_PAINT, 0, 0);
    // The starting point for noticing later that this window itself has moved.
    m_WindowRect = GetRect();
    m_Preparing = 0;
    return 1;
}

// Replaces the window by one created under the new owner, at the old window's screen position. If
// creation fails, the old window stays in use.
void QVCPopupPage::Reparent(QVCPage* newOwner) {
    QVCProduct* app = GetApplication();
    m_OwnerPage = newOwner;
    if (newOwner != nullptr) m_PageRect = newOwner->GetRect();
    if (app == nullptr) return;
    const u16 wasCreating = app->IsCreatingPageWindow();
    // While this flag is up, opening and closing effects are skipped, so replacing the window does
    // not play one. The earlier value is put back right after the creation.
    app->SetCreatingPageWindow(1);
    const plat::WindowHandle old = m_Window;
    const QVCRect r = WindowRect(old);
    const plat::WindowHandle made = CreateFrameWindow(newOwner);
    app->SetCreatingPageWindow(wasCreating);
    if (!plat::IsWindow(made)) return;
    // Creating the window placed it by the template again, so it is moved back to where the old
    // one stood, for instance after the user had dragged it.
    plat::MoveWindow(made, r.left, r.top, r.Width(), r.Height(), false);
    // The page takes the new window before the old one is destroyed, so code run during the
    // destruction finds the page with a live window.
    m_Window = made;
    m_WindowRect = GetRect();
    plat::ShowWindow(made, plat::SW_SHOW);
    // The old window goes without an "on_close": only the window was replaced.
    QVCEventName onClose = OnCloseEvent();
    const u16 flags = onClose.GetFlags();
    onClose.SetFlags(1);
    plat::DestroyWindow(old);
    onClose.SetFlags(flags);
}

// The pre-open event fires before the base page opens, and so even when that fails; the open event
// fires only after success.
i16 QVCPopupPage::Open() {
    FireEvent(OnPreopenHandle(), 0);
    if (!QVCPage::Open()) return 0;
    FireEvent(OnOpenEvent(), 0);
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Painting

QVCRect QVCPopupPage::GetShadowStrip(i32 which) {
    const i32 w = GetBorderWidth();
    plat::Rect client;
    if (w == 0 || !plat::GetClientRect(m_Window, &client)) return QVCRect();
    switch (which) {
    case 0: return QVCRect(client.right - w, w, client.right, client.bottom);
    case 1: return QVCRect(w, client.bottom - w, client.right, client.bottom);
    case 2: return QVCRect(client.right - w, 0, client.right, w);
    case 3: return QVCRect(0, client.bottom - w, w, client.bottom);
    default: return QVCRect();
    }
}

i16 QVCPopupPage::Refresh(QVCSlate* slate) {
    QVCProduct* app = GetApplication();
    i16 result = 1;
    plat::Rect pending;
    // The update area is read before painting, because painting can validate the window and leave
    // nothing to ask for.
    const bool damaged = plat::GetUpdateRect(m_Window, &pending, false);
    if (damaged || slate != nullptr) {
        // The opening effect runs once, ahead of the first painting, and not while a window is
        // being replaced.
        if (m_FirstShow && app != nullptr && !app->IsCreatingPageWindow() && m_Definition != nullptr &&
            m_Definition->m_TransitionIn > 0)
            RunTransition(GetTransitionValue(m_Definition->m_TransitionIn), 0);
        result = QVCPage::Paint(slate, 1);
        // Without pending damage the repaint came through the slate, so the shadow is drawn whole;
        // the 32000 square stands for no limit.
        if (GetBorderWidth() > 0)
            DrawShadow(damaged ? QVCRect(pending.left, pending.top, pending.right, pending.bottom)
                               : QVCRect(0, 0, 32000, 32000));
        PaintFrame();
    }
    if (m_FirstShow && result) {
        // Cleared before posting, so the message about the first showing goes out from one refresh
        // only.
        m_FirstShow = 0;
        if (app == nullptr || !app->PostUserMessage1(reinterpret_cast<plat::LParam>(this))) result = 0;
    }
    return result;
}

i16 QVCPopupPage::PaintFrame() {
    if (!m_HasCaption || !plat::IsWindow(m_Window)) return 1;
    QVCProduct* app = GetApplication();
    // The active colour needs both the active page and an enabled window, so a popup disabled by
    // another window shows as inactive.
    const bool active = app != nullptr && app->GetActivePage() == this && plat::IsWindowEnabled(m_Window);
    const plat::ColourRef colour = active ? GetActiveCaptionColour() : GetInactiveCaptionColour();
    plat::Rect client;
    plat::GetClientRect(m_Window, &client);
    const plat::DcHandle dc = plat::GetDC(m_Window);
    if (dc == plat::kNoDc) return 0;
    const i32 h = m_CaptionHeight;
    const plat::BrushHandle bar = plat::CreateSolidBrush(colour);
    const plat::BrushHandle previousBrush = plat::SelectObject(dc, bar);
    plat::Rectangle(dc, m_CloseBoxWidth - 1, 0, client.right - GetBorderWidth(), h + 1);

    // The close box: a framed grey face with a bar across it.
    const plat::BrushHandle face = plat::CreateSolidBrush(plat::PaletteRgb(192, 192, 192));
    const plat::Rect box{1, 1, h + 4, h};
    plat::FillRect(dc, &box, face);
    const plat::PenHandle framePen = plat::CreatePen(plat::PS_SOLID, 1, plat::GetSysColor(plat::COLOR_WINDOWFRAME));
    const plat::PenHandle previousPen = plat::SelectObject(dc, framePen);
    plat::MoveToEx(dc, box.left, box.top, nullptr);
    plat::LineTo(dc, box.right - 1, box.top);
    plat::LineTo(dc, box.right - 1, box.bottom - 1);
    plat::LineTo(dc, box.left, box.bottom - 1);
    plat::LineTo(dc, box.left, box.top);
    // A caption of 4 or less has no room for the bar. With a height of 20, y is 10, the grey
    // shadow is (4, 10, 23, 13), the black bar (3, 9, 22, 12) and the white core (4, 10, 21, 11),
    // one pixel high.
    if (h > 4) {
        const i32 y = box.top + (h - 1) / 2;
        const plat::Rect shadow{box.left + 3, y, box.right - 1, y + 3};
        const plat::Rect black{shadow.left - 1, shadow.top - 1, shadow.right - 1, shadow.bottom - 1};
        const plat::Rect white{black.left + 1, black.top + 1, black.right - 1, black.bottom - 1};
        const plat::BrushHandle grey = plat::CreateSolidBrush(plat::PaletteRgb(128, 128, 128));
        const plat::BrushHandle dark = plat::CreateSolidBrush(plat::PaletteRgb(0, 0, 0));
        const plat::BrushHandle light = plat::CreateSolidBrush(plat::PaletteRgb(255, 255, 255));
        plat::FillRect(dc, &shadow, grey);
        plat::FillRect(dc, &black, dark);
        plat::FillRect(dc, &white, light);
        plat::DeleteObject(grey);
        plat::DeleteObject(dark);
        plat::DeleteObject(light);
    }
    // The previous pen and brush go back first, because a drawing object must not be deleted while
    // it is selected into a device context.
    plat::SelectObject(dc, previousPen);
    plat::SelectObject(dc, previousBrush);
    plat::DeleteObject(framePen);
    plat::DeleteObject(face);
    plat::DeleteObject(bar);
    plat::ReleaseDC(m_Window, dc);
    return 1;
}

// Draws other pages into the slate as they lie behind this one on the screen. With allPages at 0
// it takes the pages listed before this one; otherwise it takes the ordinary pages first and then
// the floating ones, which so end up on top.
void QVCPopupPage::DrawUnder(QVCSlate* slate, const QVCRect& area, u16 allPages) {
    QVCProduct* app = GetApplication();
    if (app == nullptr) return;
    QVCDrawingServices& drawing = Drawing();
    const QVCPoint mine = PageOrigin(this);
    auto draw = [&](QVCPage* page) {
        if (page == this || !plat::IsWindow(page->GetWindow())) return;
        // The other page's coordinates at the same screen pixels.
        const QVCPoint theirs = PageOrigin(page);
        // With this page at screen (300, 200) and the other at (100, 150), the offset is (200,
        // 50): the area (0, 0, 80, 60) here is (200, 50, 280, 110) there. The slate's origin moves
        // by the same amount and back, so the picture keeps its place.
        const i32 dx = mine.x - theirs.x, dy = mine.y - theirs.y;
        QVCRect part = area;
        part.Offset(dx, dy);
        drawing.MoveOrigin(slate, dx, dy);
        page->DrawPanels(slate, part, nullptr);
        drawing.MoveOrigin(slate, -dx, -dy);
    };
    if (!allPages) {
        for (QVCListNode* n = app->GetPageList().GetHeadNode(); n != nullptr; n = n->m_Next) {
            if (QVCPageList::ItemOf(n) == this) break;
            draw(QVCPageList::ItemOf(n));
        }
        return;
    }
    for (QVCListNode* n = app->GetPageList().GetHeadNode(); n != nullptr; n = n->m_Next)
        if (!QVCPageList::ItemOf(n)->IsFloating()) draw(QVCPageList::ItemOf(n));
    for (QVCListNode* n = app->GetFloatingList().GetHeadNode(); n != nullptr; n = n->m_Next)
        draw(QVCPageRefList::ItemOf(n));
}

// Rebuilds the shadow from the pages underneath rather than darkening what is on the window, so
// repeated painting does not make it darker. Without a grey table nothing is drawn.
void QVCPopupPage::DrawShadow(const QVCRect& damaged) {
    QVCProduct* app = GetApplication();
    if (app == nullptr) return;
    const plat::MemoryHandle table = app->GetGreyTable();
    if (table == nullptr) return;
    QVCDrawingServices& drawing = Drawing();
    plat::Rect mainClient;
    plat::GetClientRect(app->GetMainWindow(), &mainClient);
    plat::Point mainOrigin;
    plat::ClientToScreen(app->GetMainWindow(), &mainOrigin);
    const QVCRect mainScreen(mainOrigin.x, mainOrigin.y, mainOrigin.x + mainClient.right,
                             mainOrigin.y + mainClient.bottom);
    const i32 caption = GetCaptionHeight();
    QVCSlate* window = CreateSlate();
    if (window == nullptr) return;
    // The two strips, greyed, and the corners beside them, which show what lies under the window.
    for (i32 which = 0; which < 4; ++which) {
        QVCRect strip = GetShadowStrip(which);
        // Pieces outside the damaged area are skipped; the comparison comes before the shift below
        // because both rectangles are still in client coordinates.
        if (strip.IsEmpty() || CommonRect(strip, damaged).IsEmpty()) continue;
        strip.Offset(0, -caption); // the popup's page coordinates
        const QVCRect part = ShownPart(this, strip);
        if (part.IsEmpty()) continue;
        QVCSlate* shade = drawing.CreateOffscreen(part, 1);
        if (shade == nullptr) continue;
        const QVCPoint origin = PageOrigin(this);
        QVCRect onScreen = strip;
        onScreen.Offset(origin.x, origin.y);
        // A piece reaching outside the main window may have no page under it, so it is filled with
        // plain grey before the pages are drawn over it.
        if (CommonRect(onScreen, mainScreen) != onScreen)
            drawing.FillSolid(shade, part, QVCColour(170, 170, 170));
        DrawUnder(shade, part, 1);
        if (which >= 2) {
            drawing.CopyArea(shade, window, part);
        } else if (const auto* block = static_cast<const u8*>(plat::GlobalLock(table))) {
            // The mapping that darkens the colours starts behind the header of the locked block,
            // so the block must stay locked until the tinting is done.
            drawing.TintArea(shade, part, reinterpret_cast<const u16*>(block + kPaletteMapHeader));
            plat::GlobalUnlock(table);
            drawing.CopyArea(shade, window, part);
        }
        drawing.DeleteOffscreen(shade);
    }
    ReleaseSlate(window);
}

// Takes a picture of what lies under the popup and one of its panels, then lets a named
// transition, or failing that a slide, lead from one to the other. Nothing plays while a window is
// being created or when a surface cannot be had.
void QVCPopupPage::RunTransition(u32 value, u16 closing) {
    QVCProduct* app = GetApplication();
    if (app == nullptr || app->IsCreatingPageWindow() || !plat::IsWindow(m_Window)) return;
    QVCSize extent;
    GetExtent(&extent);
    const QVCRect area = ShownPart(this, QVCRect(0, 0, extent.cx, extent.cy));
    QVCDrawingServices& drawing = Drawing();
    QVCSlate* background = drawing.CreateOffscreen(area, 1);
    QVCSlate* popup = drawing.CreateOffscreen(area, 1);
    QVCSlate* window = CreateSlate();
    if (background != nullptr && popup != nullptr && window != nullptr) {
        DrawUnder(background, area, 0);
        DrawPanels(popup, area, nullptr);
        const i32 id = value != 0 ? FindTransitionNameByValue(value) : -1;
        Transition* named = id >= 0 ? TransitionList::Instance().Find(QVCTransitionName(id).GetName()) : nullptr;
        if (named != nullptr) {
            // Opening leads from background to popup; closing swaps the two, so the same
            // transition serves both ways.
            named->Run(window, closing ? popup : background, closing ? background : popup, &area, 0);
        } else {
            RunSlide(value, window, background, popup, extent);
        }
    }
    if (window != nullptr) ReleaseSlate(window);
    drawing.DeleteOffscreen(popup);
    drawing.DeleteOffscreen(background);
}

void QVCPopupPage::RunSlide(u32 value, QVCSlate* window, QVCSlate* background, QVCSlate* popup,
                            QVCSize extent) {
    // Where the popup's image lies at step k of n: (dx, dy) per remaining (in) or passed (out) pixel.
    i32 ux = 0, uy = 0;
    bool in = true;
    switch (value) {
    case kSlideInDown: uy = -1; break;
    case kSlideInLeft: ux = 1; break;
    case kSlideInRight: ux = -1; break;
    case kSlideOutUp: uy = -1; in = false; break;
    case kSlideOutLeft: ux = -1; in = false; break;
    case kSlideOutRight: ux = 1; in = false; break;
    default: return; // shown at once
    }
    // The pictures are of the part that shows, and the image slides over it.
    const QVCRect area = ShownPart(this, QVCRect(0, 0, extent.cx, extent.cy));
    QVCDrawingServices& drawing = Drawing();
    QVCSlate* work = drawing.CreateOffscreen(area, 1);
    if (work == nullptr) return;
    drawing.CopyArea(background, window, area);
    // A sideways slide takes one step for each pixel of width, a vertical one for each pixel of
    // height.
    const i32 steps = ux != 0 ? area.Width() : area.Height();
    // One pixel a step; at each display frame the step the time has reached is drawn (each step builds
    // the whole picture anew, so the steps between need not be), and the slide lasts a second at most.
    QVCEffectPace pace(steps);
    for (i32 k = 1; k <= steps; ++k) {
        if (!pace.Draws(k, WaitFrameServingSound)) continue;
        // Sliding in counts the distance down to 0, sliding out counts it up. With a height of 100
        // sliding down, step 1 gives dy = -99 and shows the popup's last row at the top; step 100
        // gives 0, the whole popup in place.
        const i32 away = in ? steps - k : k;
        const i32 dx = ux * away, dy = uy * away;
        drawing.CopyArea(background, work, area);
        // The popup's image moved by (dx, dy), cut to its own area.
        QVCRect shown = area;
        shown.Offset(dx, dy);
        shown = CommonRect(shown, area);
        // The image's origin is moved for this copy only and moved back, so the shifts of the
        // steps do not add up.
        drawing.MoveOrigin(popup, dx, dy);
        if (!shown.IsEmpty()) drawing.CopyArea(popup, work, shown);
        drawing.MoveOrigin(popup, -dx, -dy);
        drawing.CopyArea(work, window, area);
    }
    pace.Finish(WaitFrameServingSound);
    // What stays is the popup (in) or what lies under it (out).
    drawing.CopyArea(in ? popup : background, window, area);
    drawing.DeleteOffscreen(work);
    QVCProduct* app = GetApplication();
    if (app == nullptr || app->GetCurrentPalette() == 0) return;
    // The palette stays the default one, realised in the window.
    app->SetCurrentPalette(app->GetCurrentPalette(), 1);
    const plat::DcHandle dc = plat::GetDC(m_Window);
    plat::SelectPalette(dc, static_cast<plat::PaletteHandle>(app->GetCurrentPalette()), false);
    plat::RealizePalette(dc);
    plat::ReleaseDC(m_Window, dc);
}

// ---------------------------------------------------------------------------------------------------------
// Frame

i16 QVCPopupPage::FrameHitTest(const QVCPoint* screenPoint) {
    if (screenPoint == nullptr) return kHitClient;
    const QVCRect r = WindowRect(m_Window);
    const i32 w = GetBorderWidth();
    const i32 x = screenPoint->x, y = screenPoint->y;
    const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    if (w > 0 && inside && (x >= r.right - w || y >= r.bottom - w) && ClosesWithOwner()) return kHitClose;
    if (m_HasCaption && inside && y < r.top + m_CaptionHeight)
        return x < r.left + m_CloseBoxWidth ? kHitClose : kHitCaption;
    return kHitClient;
}

void QVCPopupPage::FollowOwner(const QVCRect& ownerRect) {
    const QVCTemplate* t = GetTemplate();
    const i32 dx = ownerRect.left - m_PageRect.left, dy = ownerRect.top - m_PageRect.top;
    // Stored even when the popup does not follow, so the next difference is measured from the
    // owner's latest place and a move is not counted twice.
    m_PageRect = ownerRect;
    if (t == nullptr || !(t->m_AnchorMode & kFollowOwner) || (dx == 0 && dy == 0)) return;
    const QVCRect r = WindowRect(m_Window);
    plat::MoveWindow(m_Window, r.left + dx, r.top + dy, r.Width(), r.Height(), true);
}

// Two cases: if this window has itself moved, its popup children are told and the shadow is
// redrawn over the new surroundings; if not, it follows the main window or its owner.
i16 QVCPopupPage::OnOwnerMoved() {
    QVCProduct* app = GetApplication();
    if (app == nullptr || !plat::IsWindow(m_Window)) return 1;
    const QVCRect now = GetRect();
    if (now.left != m_WindowRect.left || now.top != m_WindowRect.top) {
        m_WindowRect = now;
        for (QVCListNode* n = m_Children.GetHeadNode(); n != nullptr; n = n->m_Next)
            if (auto* child = dynamic_cast<QVCPopupPage*>(QVCPageRefList::ItemOf(n))) child->FollowOwner(now);
        if (GetBorderWidth() > 0) DrawShadow(QVCRect(0, 0, 32000, 32000));
    } else {
        const plat::WindowHandle mainWindow = app->GetMainWindow();
        const QVCTemplate* t = GetTemplate();
        const u16 anchor = t ? t->m_AnchorMode : 0;
        plat::Point main;
        plat::ClientToScreen(mainWindow, &main);
        const QVCRect r = WindowRect(m_Window);
        // Following the main window sets an absolute position, so the popup returns to its defined
        // place instead of shifting by the distance moved.
        if (anchor & kFollowMain) {
            // The main window's client area lies below its caption: that is where the position counts from.
            const QVCPoint at = GetDefinitionPosition();
            plat::MoveWindow(m_Window, main.x + at.x, main.y + at.y, r.Width(), r.Height(), true);
        } else if (m_OwnerPage != nullptr && m_OwnerPage->GetWindow() == mainWindow) {
            FollowOwner(m_OwnerPage->GetRect());
        }
    }
    // Whichever case applied, the keyboard focus goes back to the active page, if it is still
    // open.
    if (QVCPage* active = app->GetActivePage(); app->IsPageOpen(active)) plat::SetFocus(active->GetWindow());
    return 1;
}
