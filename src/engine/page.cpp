/*
 * Runs the life of a page, from loading its panels to closing it with its children. A page owns
 * its definition, and the panel list in there is what the page walks to load, measure, paint, find
 * and feed input to panels. LoadPanels has to mark the definition ready before Paint will draw,
 * and Paint clips, shifts and hands the work to the panels in list order. Input points are first
 * turned from client to page coordinates by taking off the caption height, then go to the
 * capturing panel or the one under the point. Closing runs through ClosePage to
 * QVCPageList::Remove, which unhooks the page from the product's lists before deleting it.
 */
#include "engine/page.h"

#include "engine/drawing_services.h"
#include "engine/page_definition.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_definition.h"
#include "engine/resource.h"
#include "foundation/error_report.h"
#include "foundation/ptr_array.h"
#include "foundation/settings.h"
#include "platform/window/window_manager.h"

namespace {

// The common part of two rectangles, right and bottom edges excluded; empty when they do not overlap.
QVCRect Overlap(const QVCRect& a, const QVCRect& b) {
    // Rectangles that lie apart give an inverted result: 0..10 and 20..30 across make left 20 and
    // right 10. The caller must test IsEmpty before using it.
    return QVCRect(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                   a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom);
}

// A copy of a page list to walk while the list changes; false when it cannot be made.
bool Snapshot(QVCTypedList<QVCPage>& list, QVCPtrArray& out) {
    // The copy holds bare page pointers. When the walk may delete pages, check that an item is
    // still listed before touching it.
    for (QVCListNode* n = list.GetHeadNode(); n != nullptr; n = n->m_Next)
        if (out.Add(n->m_Item) < 0) return false;
    return true;
}

// The slot is read without a check, so i must be below the array's count.
QVCPage* SnapshotAt(const QVCPtrArray& pages, u32 i) {
    return static_cast<QVCPage*>(*pages.GetAt(i));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The open pages

u16 QVCPageList::Remove(QVCPage* page) {
    // Closes and deletes the page, so the caller's pointer is dead after an answer of 1. A null
    // page or one not in this list changes nothing and answers 0.
    QVCListNode* node = page ? FindNode(page) : nullptr;
    if (node == nullptr) return 0;
    QVCProduct* product = GetApplication();
    if (product != nullptr) {
        // The floating and kept lists refer to the page by pointer, so it must leave them before
        // it is deleted.
        if (page->IsFloating()) {
            product->GetFloatingList().Remove(page);
            product->GetKeptList().Remove(page);
        }
        // The owner may have closed earlier, so it is looked up among the open pages before it is
        // called.
        QVCPage* owner = page->GetOwnerPage();
        if (owner != nullptr && product->IsPageOpen(owner)) {
            owner->RemoveChild(page);
            // Floating pages of a page that is not floating itself pass to its owner.
            QVCPtrArray floating;
            // The loop walks a copy, so its calls cannot disturb the walk. If the copy cannot be
            // made, no page is passed on.
            if (!page->IsFloating() && Snapshot(product->GetFloatingList(), floating)) {
                for (u32 i = 0; i < floating.GetCount(); ++i) {
                    QVCPage* adopted = SnapshotAt(floating, i);
                    if (adopted->GetOwnerPage() != page) continue;
                    // Both ends of the new link are set and the old one is cut before
                    // OnOwnerChanged, so the adopted page finds its new owner in place when it is
                    // told.
                    adopted->SetOwnerPage(owner);
                    owner->AddChild(adopted);
                    product->GetKeptList().Remove(adopted);
                    page->RemoveChild(adopted);
                    adopted->OnOwnerChanged();
                }
            }
        }
    }
    // This must come before UnlinkNode: once the node is out, another one is the head and the
    // comparison would fail.
    page->MarkClosing(node == GetHeadNode() ? 1 : 0);
    if (product != nullptr && page->GetCapturePanel() != nullptr) product->ReleaseMouseCapture();
    UnlinkNode(node);
    delete node;
    // The product drops its references while the pointer is still good. The panels are refreshed
    // after the delete, when the closed page is no longer in the list.
    if (product != nullptr) product->ForgetPage(page);
    delete page;
    if (product != nullptr) product->RefreshAllPanels();
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Pages

QVCPage::QVCPage() = default;

// The definition is deleted last because the shut-down branch still needs its page type. A page
// without a definition, or one not marked as closing first, skips that branch.
QVCPage::~QVCPage() {
    QVCProduct* product = GetApplication();
    if (product != nullptr && m_ClosingFirst && m_Definition != nullptr &&
        NamesEqual(m_Definition->m_PageType, BasePageType())) {
        // The main page closing at shut-down takes every page with it, and the main window. Another base
        // page shares the main window and leaves it as it is.
        QVCPageRefList& kept = product->GetKeptList();
        // Taking the survivor out of the kept list is what ends this loop. As children, the
        // survivors are within reach of CloseChildPages below.
        while (QVCPage* survivor = kept.GetFirst()) {
            AddChild(survivor);
            kept.Remove(survivor);
        }
        // With this flag left on, CloseChildren would move the child back to the kept list instead
        // of closing it, even when forced.
        for (QVCListNode* n = m_Children.GetHeadNode(); n != nullptr; n = n->m_Next)
            QVCPageRefList::ItemOf(n)->SetSurvivesOwner(0);
        CloseChildPages(1);
        for (QVCListNode* n = product->GetPageList().GetHeadNode(); n != nullptr; n = n->m_Next)
            QVCPageList::ItemOf(n)->SetIndependent(0);
        if (plat::IsWindow(m_Window)) plat::DestroyWindow(m_Window);
        StopFinishedResources();
    }
    delete m_Definition;
    m_Definition = nullptr;
}

// A null out is ignored; a page without a definition answers the empty string.
void QVCPage::GetResourceFolder(QVCString* out) {
    if (out == nullptr) return;
    if (m_Definition)
        m_Definition->GetResourceFolder(out);
    else
        *out = EmptyString();
}

// Answers 0 when the window no longer exists. Give the result back through ReleaseDC.
std::uintptr_t QVCPage::GetDC() {
    return plat::IsWindow(m_Window) ? Drawing().GetWindowDC(m_Window) : 0;
}

i16 QVCPage::ReleaseDC(std::uintptr_t dc) {
    return Drawing().ReleaseWindowDC(m_Window, dc);
}

// The origin puts page row 0 just under the caption: with a caption of 20, the top row of the
// window is page row -20. This matches ToPagePoint. The slate goes back through ReleaseSlate.
QVCSlate* QVCPage::CreateSlate() {
    return Drawing().CreateWindowSlate(m_Window, 0, -GetCaptionHeight());
}

i16 QVCPage::ReleaseSlate(QVCSlate* slate) {
    Drawing().DeleteWindowSlate(slate);
    return 1;
}

// Stops at the first panel whose drawing has stopped, leaving the later ones alone, and still
// answers 1.
i16 QVCPage::ReleaseBitmapNames() {
    if (m_Definition == nullptr) return 1;
    for (QVCListNode* n = m_Definition->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCPanelObject* panel = QVCPanelList::ItemOf(n);
        if (panel->IsDrawingStopped()) break;
        panel->ReleaseBitmapNames();
    }
    return 1;
}

QVCPoint QVCPage::GetDefinitionPosition() {
    if (m_Definition == nullptr) return QVCPoint();
    // The page record's position, held within the edge limit like every placement from the file.
    const QVCPoint& p = m_Definition->m_Position;
    return QVCPoint(ClampEdge(p.x), ClampEdge(p.y));
}

// Maps this window's client origin into the other page's client coordinates. With no other page
// the answer is in screen coordinates.
QVCPoint QVCPage::GetOffsetTo(QVCPage* other) {
    plat::Point p;
    plat::MapWindowPoints(m_Window, other ? other->GetWindow() : plat::kNoWindow, &p, 1);
    return QVCPoint(p.x, p.y);
}

void QVCPage::GetPlacement(QVCRect* out) {
    if (out) *out = QVCRect();
}

// Stores the pointer and nothing more, whereas SetDefinition also links the panels to the
// definition and hands back the previous one. From here on the page owns it, since the destructor
// deletes it.
i16 QVCPage::AttachDefinition(QVCPageDefinition* definition) {
    m_Definition = definition;
    return 1;
}

i16 QVCPage::Show() {
    return Refresh(nullptr);
}

// A null slate makes Paint draw what the window has pending; a given slate is drawn on directly.
i16 QVCPage::Refresh(QVCSlate* slate) {
    return Paint(slate, 1);
}

// The first call posts a message carrying this page's address before painting. The flag is cleared
// beforehand, so the message is tried once; if posting fails the answer is 0 and nothing is
// painted by that call.
i16 QVCPage::ShowPostingOpen() {
    if (m_FirstShow) {
        m_FirstShow = 0;
        QVCProduct* product = GetApplication();
        if (product == nullptr || !product->PostUserMessage1(reinterpret_cast<plat::LParam>(this))) return 0;
    }
    return Refresh(nullptr);
}

// The event is fired before the panels open, and the timer object lives through both. The
// qualified call runs this class's Open even when a derived page overrides it.
i16 QVCPage::OpenFiringEvent(const QVCPageTypeName& type) {
    QVCPageChangeTimer timing;
    FireEvent(OnOpenEvent(), static_cast<u16>(type.m_Id));
    return QVCPage::Open();
}

// The client area in screen coordinates, caption included: a 640 by 480 client whose corner is at
// (100, 50) gives (100, 50, 740, 530). A failed window query gives a default rectangle.
QVCRect QVCPage::GetRect() {
    plat::Rect client;
    if (!plat::GetClientRect(m_Window, &client)) return QVCRect();
    plat::Point origin;
    plat::ClientToScreen(m_Window, &origin);
    return QVCRect(origin.x, origin.y, origin.x + client.Width(), origin.y + client.Height());
}

// The previous definition is not deleted but passes to the caller. The hovered panel is forgotten
// because it belonged to that definition.
QVCPageDefinition* QVCPage::SetDefinition(QVCPageDefinition* definition) {
    QVCPageDefinition* previous = m_Definition;
    m_Definition = definition;
    if (definition != nullptr)
        for (QVCListNode* n = definition->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next)
            QVCPanelList::ItemOf(n)->SetPageDefinition(definition);
    m_MouseOverPanel = nullptr;
    return previous;
}

// Null without a product, a product definition or a page definition, so callers have to test the
// answer.
QVCTemplate* QVCPage::GetTemplate() const {
    const QVCProduct* product = GetApplication();
    QVCProductDefinition* definition = product ? product->GetProductDefinition() : nullptr;
    if (definition == nullptr || m_Definition == nullptr) return nullptr;
    return definition->LookUpTemplate(m_Definition->m_TemplateId);
}

i32 QVCPage::GetId() const {
    return m_Definition ? m_Definition->m_PageId : 0;
}

void QVCPage::GetName(QVCString* out) const {
    GetPageName(out, GetId());
}

// Floating implies surviving the owner. Turning floating off does not take that back.
void QVCPage::SetFloating(u16 floating) {
    m_Floating = floating;
    if (floating) m_SurvivesOwner = 1;
}

// With both arguments 0 just the template flag is taken; templateAndLast adds the last flag; all
// takes the whole set. Without a template the page keeps its present values.
void QVCPage::TakeTemplateWords(u16 all, u16 templateAndLast) {
    const QVCTemplate* t = GetTemplate();
    if (t == nullptr) return;
    m_TemplateFlag = t->m_PageWords[QVCTemplate::kTemplateFlag];
    if (all || templateAndLast) m_LastFlag = t->m_PageWords[QVCTemplate::kLast];
    if (!all) return;
    m_Independent = t->m_PageWords[QVCTemplate::kIndependent];
    m_SurvivesOwner = t->m_PageWords[QVCTemplate::kSurvivesOwner];
    // This comes after m_SurvivesOwner is set, because SetFloating may overrule it: template words
    // of survives 0 and floating 1 end with the page surviving.
    SetFloating(t->m_PageWords[QVCTemplate::kFloating]);
}

// Reads the flag afresh from the template and falls back on the last known value when there is
// none.
u16 QVCPage::GetTemplateFlag() {
    if (const QVCTemplate* t = GetTemplate()) m_TemplateFlag = t->m_PageWords[QVCTemplate::kTemplateFlag];
    return m_TemplateFlag;
}

// ---------------------------------------------------------------------------------------------------------
// Panels

i16 QVCPage::LoadPanels() {
    if (m_Definition == nullptr) return 0;
    QVCPanelList& panels = m_Definition->m_Panels;
    for (QVCListNode* n = panels.GetHeadNode(); n != nullptr;) {
        // The next node is fetched first because a panel that fails to prepare is removed from the
        // list, and its node with it.
        QVCListNode* next = n->m_Next;
        QVCPanelObject* panel = QVCPanelList::ItemOf(n);
        panel->SetPage(this);
        if (!panel->Prepare()) {
            // A panel that cannot be prepared is reported and dropped; the page goes on with the
            // rest and still answers 1.
            ReportMessageId(1168, m_Definition->m_PageName,
                            QVCErrorArg(static_cast<int>(panel->GetDefinitionOrId())));
            panels.Remove(panel);
        }
        n = next;
    }
    // Paint refuses to draw until this is set, so panels are not painted before the loop has
    // prepared them.
    m_Definition->SetReady();
    return 1;
}

QVCPanelObject* QVCPage::FindPanel(i32 panelId) {
    if (m_Definition == nullptr) return nullptr;
    for (QVCListNode* n = m_Definition->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next)
        if (QVCPanelList::ItemOf(n)->GetDefinitionOrId() == panelId) return QVCPanelList::ItemOf(n);
    return nullptr;
}

// Where panels overlap, the first in list order is the one found.
QVCPanelObject* QVCPage::PanelAt(const QVCPoint& pagePoint) {
    if (m_Definition == nullptr) return nullptr;
    for (QVCListNode* n = m_Definition->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next)
        if (QVCPanelList::ItemOf(n)->ContainsPoint(pagePoint)) return QVCPanelList::ItemOf(n);
    return nullptr;
}

void QVCPage::GetExtent(QVCSize* out) {
    if (out == nullptr) return;
    *out = QVCSize();
    // One non-zero side is enough for the template size to win, so 0 by 300 is used as it stands.
    if (const QVCTemplate* t = GetTemplate(); t != nullptr && (t->m_Size.cx != 0 || t->m_Size.cy != 0)) {
        *out = t->m_Size;
        return;
    }
    if (m_Definition == nullptr) return;
    QVCPanelList& panels = m_Definition->m_Panels;
    if (panels.GetCount() == 1) {
        // Measuring has a side effect here: a lone panel is resized to its content, keeping its
        // top left corner.
        QVCPanelObject* only = panels.GetFirst();
        *out = only->GetContentExtent();
        const QVCRect r = only->GetRect();
        only->SetRect(QVCRect(r.left, r.top, r.left + out->cx, r.top + out->cy));
        return;
    }
    // The extent runs from the page origin to the farthest right and bottom edges. Panels (0, 0,
    // 200, 100) and (150, 50, 400, 80) give 400 by 100.
    for (QVCListNode* n = panels.GetHeadNode(); n != nullptr; n = n->m_Next) {
        const QVCRect r = QVCPanelList::ItemOf(n)->GetRect();
        if (r.right > out->cx) out->cx = r.right;
        if (r.bottom > out->cy) out->cy = r.bottom;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Painting

i16 QVCPage::Paint(QVCSlate* slate, u16 flag) {
    if (m_Definition == nullptr || !m_Definition->IsReady()) return 0;
    QVCDrawingServices& drawing = Drawing();
    QVCRect area;
    if (slate != nullptr) {
        area = drawing.GetSlateRect(slate);
    } else {
        // The pair serves to fetch the pending area and mark it as painted; the drawing itself
        // comes later, through a slate of its own. With nothing pending the area is empty and the
        // answer is 1.
        plat::PaintStruct ps;
        plat::BeginPaint(m_Window, &ps);
        plat::EndPaint(m_Window, &ps);
        area.Set(ps.paint.left, ps.paint.top, ps.paint.right, ps.paint.bottom);
    }
    if (area.IsEmpty()) return 1;
    // From client to page coordinates: with a caption of 20, rows 0 to 100 become -20 to 80.
    area.Offset(0, -GetCaptionHeight());

    QVCSlate* offscreen = nullptr;
    if (slate == nullptr) {
        // One panel whose definition is marked deep is enough to make the whole offscreen deep, so
        // the search stops there.
        u16 deep = 0;
        const QVCProduct* product = GetApplication();
        if (QVCProductDefinition* definition = product ? product->GetProductDefinition() : nullptr) {
            for (QVCListNode* n = m_Definition->m_Panels.GetHeadNode(); n != nullptr && !deep;
                 n = n->m_Next) {
                const QVCPanelDefinition* panel = definition->FindPanelDefinition(
                    m_Definition->m_TemplateId, QVCPanelList::ItemOf(n)->GetDefinitionOrId(), 0);
                deep = panel != nullptr && panel->m_Deep;
            }
        }
        offscreen = drawing.CreatePageOffscreen(area, deep);
        if (offscreen == nullptr) return 0;
    }
    const i16 painted = PaintPanels(offscreen ? offscreen : slate, area, nullptr, flag);
    if (offscreen != nullptr) {
        // The window receives the finished picture in one copy. If a panel failed to paint,
        // nothing is copied and the window keeps its old content.
        if (painted) {
            if (QVCSlate* window = CreateSlate()) {
                drawing.CopyArea(offscreen, window, area);
                ReleaseSlate(window);
            }
        }
        drawing.DeleteOffscreen(offscreen);
    }
    return painted;
}

// List order is painting order, so this draws the panels that lie beneath the given one.
i16 QVCPage::DrawPanels(QVCSlate* slate, const QVCRect& area, const QVCPanelObject* before) {
    return PaintPanels(slate, area, before, 0);
}

i16 QVCPage::PaintPanels(QVCSlate* slate, const QVCRect& area, const QVCPanelObject* before, u16 flag) {
    if (m_Definition == nullptr || slate == nullptr) return 0;
    QVCDrawingServices& drawing = Drawing();
    for (QVCListNode* n = m_Definition->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCPanelObject* panel = QVCPanelList::ItemOf(n);
        // A null panel never matches, so the walk then runs through the whole list.
        if (panel == before) break;
        const QVCRect rect = panel->GetRect();
        QVCRect part = Overlap(rect, area);
        if (part.IsEmpty()) continue;
        // The part in the panel's own, scrolled coordinates, and the slate with it.
        const QVCSize scroll = panel->GetScrollOrigin();
        // For a panel at left 100 scrolled by 30, dx is -70: page x 150 becomes 80, which is 50
        // into the panel plus the 30 scrolled.
        const i32 dx = scroll.cx - rect.left, dy = scroll.cy - rect.top;
        part.Offset(dx, dy);
        drawing.MoveOrigin(slate, dx, dy);
        const i16 painted = panel->Paint(slate, &part, flag);
        // The origin is put back before the result is tested, so a failing panel does not leave
        // the slate shifted for the caller.
        drawing.MoveOrigin(slate, -dx, -dy);
        if (!painted) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Input

QVCPoint QVCPage::ToPagePoint(const QVCPoint& clientPoint) {
    return QVCPoint(clientPoint.x, clientPoint.y - GetCaptionHeight());
}

i16 QVCPage::RouteButton(const QVCPoint* point, i16 (QVCPanelObject::*handle)(const QVCPoint*)) {
    if (point == nullptr) return 0;
    const QVCPoint p = ToPagePoint(*point);
    // A capturing panel gets the button even when the point lies outside its rectangle.
    if (m_CapturePanel != nullptr) return (m_CapturePanel->*handle)(&p);
    // What the window still has to paint is painted before the panel under the point hears of the button.
    plat::Rect pending;
    if (plat::GetUpdateRect(m_Window, &pending, false)) plat::UpdateWindow(m_Window);
    QVCPanelObject* panel = PanelAt(p);
    return panel ? (panel->*handle)(&p) : 0;
}

i16 QVCPage::OnButtonDown(const QVCPoint* point) {
    return RouteButton(point, &QVCPanelObject::OnLButtonDown);
}

i16 QVCPage::OnButtonUp(const QVCPoint* point) {
    return RouteButton(point, &QVCPanelObject::OnLButtonUp);
}

// Unlike the single buttons, a double click goes to the panel under the point even while another
// one holds the capture.
i16 QVCPage::OnDoubleClick(const QVCPoint* point) {
    if (point == nullptr) return 0;
    const QVCPoint p = ToPagePoint(*point);
    QVCPanelObject* panel = PanelAt(p);
    return panel ? panel->OnDoubleClick(&p) : 0;
}

i16 QVCPage::OnMouseMove(const QVCPoint* point) {
    if (point == nullptr || m_Definition == nullptr) return 0;
    const QVCPoint p = ToPagePoint(*point);
    // During a capture the hovered panel stays as it was: no leave call is made and no new target
    // is sought.
    if (m_CapturePanel != nullptr) return m_CapturePanel->OnMouseMove(&p);
    QVCPanelList& panels = m_Definition->m_Panels;
    QVCPanelObject* target = nullptr;
    for (QVCListNode* n = panels.GetHeadNode(); n != nullptr && target == nullptr; n = n->m_Next) {
        QVCPanelObject* panel = QVCPanelList::ItemOf(n);
        if (panel->IsDrawingStopped()) return 1; // a closing panel ends the walk
        if (panel->ContainsPoint(p)) target = panel;
    }
    if (target == nullptr) {
        if (QVCProduct* product = GetApplication()) product->SetCursorByName(ArrowCursorName());
        return 1;
    }
    if (target != m_MouseOverPanel) {
        // The remembered panel may have left the list since the last move, so it is looked up by
        // address before being called.
        if (m_MouseOverPanel != nullptr && panels.FindNode(m_MouseOverPanel) != nullptr)
            m_MouseOverPanel->OnMouseLeave();
        m_MouseOverPanel = target;
    }
    return target->OnMouseMove(&p);
}

i16 QVCPage::OnMouseLeave() {
    if (m_MouseOverPanel != nullptr && m_Definition != nullptr &&
        m_Definition->m_Panels.FindNode(m_MouseOverPanel) != nullptr)
        m_MouseOverPanel->OnMouseLeave();
    m_MouseOverPanel = nullptr;
    return 1;
}

i16 QVCPage::QueryPanelAt(const QVCPoint* point) {
    if (point == nullptr) return 0;
    return PanelAt(ToPagePoint(*point)) != nullptr ? 1 : 0;
}

// The focus panel comes before the capturing one, and either gives the answer. With neither, the
// key is offered to the panels in turn, their answers are ignored and the result is 1.
i16 QVCPage::OnKey(const QVCKeyMessage* key) {
    if (m_FocusPanel != nullptr) return m_FocusPanel->OnKey(key);
    if (m_CapturePanel != nullptr) return m_CapturePanel->OnKey(key);
    if (m_Definition == nullptr) return 1;
    for (QVCListNode* n = m_Definition->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCPanelObject* panel = QVCPanelList::ItemOf(n);
        if (panel->IsDrawingStopped()) break;
        panel->OnKey(key);
    }
    return 1;
}

void QVCPage::SetTopmost(u32 flag) {
    QVCProduct* product = GetApplication();
    // Just the last page in the floating list changes its place among the windows, and the flags
    // make the zero position and size be ignored. The panels are told of the activation for any
    // page.
    if (product != nullptr && product->GetFloatingList().GetLast() == this)
        plat::SetWindowPos(m_Window, flag ? plat::HWND_TOPMOST : plat::HWND_BOTTOM, 0, 0, 0, 0,
                           plat::SWP_NOSIZE | plat::SWP_NOMOVE);
    if (m_Definition == nullptr) return;
    for (QVCListNode* n = m_Definition->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next)
        QVCPanelList::ItemOf(n)->OnPageActivate(flag);
}

// Stops at the first panel that will not open and answers 0; panels opened before it are left
// open.
i16 QVCPage::Open() {
    if (m_Definition != nullptr)
        for (QVCListNode* n = m_Definition->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next)
            if (!QVCPanelList::ItemOf(n)->Open()) return 0;
    if (QVCProduct* product = GetApplication()) product->RefreshCursor();
    return 1;
}

// Unlike Open, this carries on after a failure, so the later panels are reset too and the answer
// still reports the failure.
i16 QVCPage::ResetPanels() {
    if (m_Definition == nullptr) return 1;
    i16 result = 1;
    for (QVCListNode* n = m_Definition->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next)
        if (!QVCPanelList::ItemOf(n)->Reset()) result = 0;
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Focus and capture

QVCDisplayObject* QVCPage::GetFocusObject() const {
    return m_FocusPanel ? m_FocusPanel->GetFocusObject() : nullptr;
}

QVCDisplayObject* QVCPage::SetFocusObject(QVCDisplayObject* object) {
    // The previous object is read first because it is reached through m_FocusPanel, which is
    // cleared below.
    QVCDisplayObject* previous = GetFocusObject();
    if (previous != nullptr && previous != object) previous->OnKillFocus();
    if (m_FocusPanel != nullptr) m_FocusPanel->SetFocusObject(nullptr);
    m_FocusPanel = nullptr;
    QVCBaseObject* owner = object ? object->GetOwner() : nullptr;
    // The kind test is what makes the cast valid. An object that no panel owns, or a null one,
    // leaves the page without a focus panel.
    if (owner != nullptr && owner->GetObjectKind() == kKindPanel) {
        m_FocusPanel = static_cast<QVCPanelObject*>(owner);
        m_FocusPanel->SetFocusObject(object);
    }
    // Setting the focus to a window that already has it sends no messages, so it is dropped first
    // to make the window receive it anew.
    plat::SetFocus(plat::kNoWindow);
    plat::SetFocus(m_Window);
    return previous;
}

// Unlike SetFocusObject, this does not itself call OnKillFocus on the object, and the window is
// left without the focus.
void QVCPage::ClearFocus() {
    plat::SetFocus(plat::kNoWindow);
    if (m_FocusPanel != nullptr) m_FocusPanel->SetFocusObject(nullptr);
    m_FocusPanel = nullptr;
}

// The window captures the mouse for the panel, and the product records this page as the holder.
// Until release, RouteButton and OnMouseMove send their input to this panel.
void QVCPage::SetCapturePanel(QVCPanelObject* panel) {
    plat::SetCapture(m_Window);
    m_CapturePanel = panel;
    if (QVCProduct* product = GetApplication()) product->SetCaptureHolder(this);
}

// Clears the panel's and the page's side of the capture; the window's own capture is not released
// here.
void QVCPage::ReleaseCapturePanel() {
    if (m_CapturePanel != nullptr) m_CapturePanel->ClearCaptureObject();
    m_CapturePanel = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Child pages and closing

u16 QVCPage::AddChild(QVCPage* page) {
    // Null and duplicates are refused with 0. The child's owner page is not set here, so the
    // caller sets it separately, as Remove does when it passes floating pages on.
    if (page == nullptr || HasChild(page)) return 0;
    return m_Children.AddTail(page);
}

u16 QVCPage::AnyChildClosesWithOwner() {
    for (QVCListNode* n = m_Children.GetHeadNode(); n != nullptr; n = n->m_Next)
        if (QVCPageRefList::ItemOf(n)->ClosesWithOwner()) return 1;
    return 0;
}

i16 QVCPage::CloseChildPages(u32 force) {
    return CloseChildren(force, false);
}

i16 QVCPage::CloseChildPagesOfChildType(u32 force) {
    return CloseChildren(force, true);
}

i16 QVCPage::CloseChildren(u32 force, bool childTypeOnly) {
    QVCProduct* product = GetApplication();
    if (product == nullptr) return 0;
    // Closing a child changes the lists: walk a copy, skipping children that went meanwhile.
    QVCPtrArray children;
    if (!Snapshot(m_Children, children)) return 0;
    for (u32 i = 0; i < children.GetCount(); ++i) {
        QVCPage* child = SnapshotAt(children, i);
        // Closing one child can delete others in the copy. The test compares addresses and so must
        // come before any call on the child.
        if (!HasChild(child)) continue;
        if (childTypeOnly) {
            const QVCPageDefinition* definition = child->GetPageDefinition();
            // A child of another type is skipped together with its own children.
            if (definition == nullptr || !NamesEqual(definition->m_PageType, ChildPageType())) continue;
        }
        // A child that stays open is still searched for descendants that do close with their
        // owner.
        if (!force && !child->ClosesWithOwner()) {
            child->CloseChildren(0, childTypeOnly);
        } else if (child->SurvivesOwner()) {
            // A surviving child first has its own children closed by force, then moves to the kept
            // list, where it no longer depends on this page.
            child->CloseChildren(1, childTypeOnly);
            RemoveChild(child);
            product->GetKeptList().AddTail(child);
        } else {
            // The link is cut first because ClosePage deletes the child.
            RemoveChild(child);
            ClosePage(child);
        }
    }
    return 1;
}

void QVCPage::ClosePage(QVCPage* page) {
    QVCProduct* product = GetApplication();
    if (product == nullptr || page == nullptr) return;
    // Closing can nest through the panels and child pages. The outermost call alone finds the mark
    // unset, so it is the one that clears it at the end.
    const u16 wasClosing = product->GetClosingPages();
    product->SetClosingPages(1);
    // The panels close their child pages while they still exist: Remove below deletes the page,
    // and the definition goes with it.
    if (QVCPageDefinition* definition = page->GetPageDefinition()) {
        for (QVCListNode* n = definition->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next) {
            u16 closed = 0;
            QVCPanelList::ItemOf(n)->CloseChildPages(&closed, 1);
        }
    }
    product->GetPageList().Remove(page);
    if (!wasClosing) product->ClearClosingPages();
}

// Called for a page that is going away: it drops the link to it as owner and as child. The pointer
// is compared here, not followed.
void QVCPage::ForgetPage(const QVCPage* page) {
    if (m_OwnerPage == page) m_OwnerPage = nullptr;
    m_Children.Remove(page);
}
