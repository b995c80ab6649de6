/*
 * Registers the BASE_PAGE type during static initialisation and implements its page, which borrows
 * the product's main window when a definition is attached and hands showing and opening to helpers
 * of QVCPage.
 */
#include "engine/base_page.h"

#include "engine/page_definition.h"
#include "engine/product.h"
#include "platform/window/window_manager.h"

#include <new>

namespace {

QVCPage* CreateBasePage() {
    return new (std::nothrow) QVCBasePage;
}

QVCPageTypeName& BaseTypeHandle() {
    // Made on first use and never freed, so the handle exists whichever static initialiser asks
    // for it first.
    static auto* handle = new QVCPageTypeName;
    return *handle;
}

const QVCPageTypeRegistration g_BasePage("BASE_PAGE", ToAnyFunction(&CreateBasePage), &BaseTypeHandle());

} // namespace

const QVCPageTypeName& BasePageType() {
    return BaseTypeHandle();
}

i16 QVCBasePage::AttachDefinition(QVCPageDefinition* definition) {
    m_Definition = definition;
    if (const QVCProduct* product = GetApplication()) m_Window = product->GetMainWindow();
    TakeTemplateWords(0, 1);
    return 1;
}

i16 QVCBasePage::Prepare() {
    m_Preparing = 1;
    LoadPanels();
    m_Preparing = 0;
    return 1;
}

void QVCBasePage::GetPlacement(QVCRect* out) {
    // Without a product or first page the caller gets a default rectangle; the definition's
    // position is zeroed in both cases.
    if (out == nullptr) return;
    *out = QVCRect();
    QVCProduct* product = GetApplication();
    if (QVCPage* first = product ? product->GetFirstPage() : nullptr) *out = first->GetRect();
    if (m_Definition) m_Definition->m_Position = QVCPoint(0, 0);
}

i16 QVCBasePage::Show() {
    return ShowPostingOpen();
}

i16 QVCBasePage::Open() {
    return OpenFiringEvent(BasePageType());
}
