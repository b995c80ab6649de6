/*
 * Finds the panel and page around a script's context object, and searches open pages and panel
 * contents by id. A null or unsuitable input gives null, so the result of one lookup can be passed
 * to the next without a check between them.
 */
#include "script/object_lookup.h"

#include "engine/display_object.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/product_services.h"

QVCPage* FindOpenPageById(u32 pageId) {
    QVCProductServices& product = Product();
    const i32 count = product.GetOpenPageCount();
    for (i32 i = 0; i < count; ++i) {
        QVCPage* page = product.GetOpenPage(i);
        // A page without a definition is passed over even when its id matches.
        if (page != nullptr && page->GetPageDefinition() != nullptr && static_cast<u32>(page->GetId()) == pageId)
            return page;
    }
    return nullptr;
}

// Looks exactly one owner up: for a context that is itself a panel, the test is made on that
// panel's owner.
QVCPanelObject* ContextPanel(QVCBaseObject* context) {
    if (context == nullptr) return nullptr;
    QVCBaseObject* owner = context->GetOwner();
    if (owner == nullptr || owner->GetObjectKind() != kKindPanel) return nullptr;
    return static_cast<QVCPanelObject*>(owner);
}

QVCPage* ContextPage(QVCBaseObject* context) {
    if (context == nullptr) return nullptr;
    if (context->GetObjectKind() == kKindPage) return static_cast<QVCPage*>(context);
    QVCPanelObject* panel = ContextPanel(context);
    return panel != nullptr ? panel->GetPage() : nullptr;
}

QVCDisplayObject* FindObjectInPanel(QVCPanelObject* panel, i32 objectId) {
    if (panel == nullptr) return nullptr;
    for (QVCListNode* n = panel->GetObjects().GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCDisplayObject* object = QVCDisplayList::ItemOf(n);
        if (object->GetObjectId() == objectId) return object;
    }
    return nullptr;
}
