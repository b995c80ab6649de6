/*
 * Registers the "CHILD_PAGE" type with its factory and runs such a page in a child window of the
 * page that was current when its definition was attached. AttachDefinition has to come before
 * Prepare, which takes its parent window from the opener recorded there. Show and Open pass
 * straight to shared helpers of the base class. At the end of its life the page hands the role of
 * current page back, and ForgetPage keeps the opener pointer from outliving its page.
 */
#include "engine/child_page.h"

#include "engine/page_definition.h"
#include "engine/product.h"
#include "engine/product_definition.h"
#include "engine/shell_services.h"
#include "platform/window/window_manager.h"

#include <new>

namespace {

QVCPage* CreateChildPage() {
    return new (std::nothrow) QVCChildPage;
}

// Made on first use and never deleted, so the registration below can use it during static
// initialisation, and ChildPageType returns the same handle.
QVCPageTypeName& ChildTypeHandle() {
    static auto* handle = new QVCPageTypeName;
    return *handle;
}

const QVCPageTypeRegistration g_ChildPage("CHILD_PAGE", ToAnyFunction(&CreateChildPage), &ChildTypeHandle());

} // namespace

const QVCPageTypeName& ChildPageType() {
    return ChildTypeHandle();
}

QVCChildPage::~QVCChildPage() {
    if (plat::IsWindow(m_Window)) plat::DestroyWindow(m_Window);
    m_Window = plat::kNoWindow;
    // The opener is current again; when it has closed already, the owner or else the last open page is,
    // so that the current page is never one that is gone.
    QVCProduct* product = GetApplication();
    if (product == nullptr) return;
    QVCPage* next = nullptr;
    if (product->IsPageOpenChecked(m_Opener))
        next = m_Opener;
    else if (product->IsPageOpenChecked(m_OwnerPage))
        next = m_OwnerPage;
    else
        next = product->GetPageList().GetLast();
    product->SetCurrentPage(next);
}

i16 QVCChildPage::AttachDefinition(QVCPageDefinition* definition) {
    m_Definition = definition;
    TakeTemplateWords(0, 0);
    if (const QVCProduct* product = GetApplication()) m_Opener = product->GetCurrentPage();
    return 1;
}

i16 QVCChildPage::Prepare() {
    m_Preparing = 1;
    LoadPanels();
    QVCSize extent;
    GetExtent(&extent);
    QVCRect placement;
    // GetPlacement can rewrite the definition's position, so it has to run before
    // GetDefinitionPosition is called below.
    GetPlacement(&placement);
    QVCWindowParams params;
    params.m_Style = 0x50000000; // WS_CHILD | WS_VISIBLE
    params.m_Width = ClampEdge(extent.cx);
    params.m_Height = ClampEdge(extent.cy);
    params.m_Parent = m_Opener ? m_Opener->GetWindow() : plat::kNoWindow;
    const QVCPoint at = GetDefinitionPosition();
    // The sum is formed in 64 bits because two i32 values could overflow before ClampEdge sees
    // them.
    params.m_X = ClampEdge(i64{at.x} + placement.left);
    params.m_Y = ClampEdge(i64{at.y} + placement.top);
    m_Window = Shell().CreateClassWindow(params, QVCString(kPageWindowClass));
    m_Preparing = 0;
    return plat::IsWindow(m_Window) ? 1 : 0;
}

void QVCChildPage::GetPlacement(QVCRect* out) {
    if (out == nullptr) return;
    *out = QVCRect();
    const QVCTemplate* t = GetTemplate();
    if (t == nullptr) return;
    // An anchor panel gives an empty rectangle at its position; Prepare uses only the left and top
    // as an offset.
    if (t->m_PanelAnchor) {
        const QVCProduct* product = GetApplication();
        if (QVCProductDefinition* definition = product ? product->GetProductDefinition() : nullptr)
            if (const QVCPanelDefinition* anchor =
                    definition->FindPanelDefinition(t->m_AnchorTemplateId, t->m_AnchorPanelId, 1))
                out->Set(anchor->m_Position.x, anchor->m_Position.y, anchor->m_Position.x,
                         anchor->m_Position.y);
    }
    // A fixed position goes into the definition, not into the result, and is moved down by the
    // opener's caption: y 50 under a caption of 30 becomes 80.
    if (t->m_FixedPosition && m_Definition != nullptr) {
        const i32 caption = m_Opener ? m_Opener->GetCaptionHeight() : 0;
        m_Definition->m_Position = QVCPoint(t->m_Position.x, ClampEdge(i64{caption} + t->m_Position.y));
    }
}

i16 QVCChildPage::Show() {
    return ShowPostingOpen();
}

i16 QVCChildPage::Open() {
    return OpenFiringEvent(ChildPageType());
}

void QVCChildPage::ForgetPage(const QVCPage* page) {
    QVCPage::ForgetPage(page);
    // Prepare and GetPlacement call through m_Opener whenever it is not null.
    if (m_Opener == page) m_Opener = nullptr;
}
