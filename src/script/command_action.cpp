/*
 * Reads a script block for an owner object, runs it, and then repaints what the run left pending
 * on sprite panels. Load comes before Execute, because it sets the owner that Execute hands to the
 * block as its context; without an owner Execute returns 0. Start leaves its own script untouched
 * and queues a clone.
 */
#include "script/command_action.h"

#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_list.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_services.h"
#include "script/script_host.h"

#include <new>

i16 QVCCommandAction::Load(QVCStream* stream, QVCBaseObject* owner) {
    SetOwner(owner);
    if (stream == nullptr) return 0;
    return m_Script.Read(*stream, owner);
}

// The repaint is reached only when the block returns nonzero: a failed statement, or an ending
// condition whose value is 0, makes this return 0 with nothing drawn.
i16 QVCCommandAction::Execute() {
    QVCBaseObject* owner = GetOwner();
    if (owner == nullptr) return 0;
    if (!RunScriptBlock(&m_Script, owner)) return 0;
    QVCProductServices& product = Product();
    QVCScriptSprites& sprites = ScriptSprites();
    const i32 pages = product.GetOpenPageCount();
    for (i32 i = 0; i < pages; ++i) {
        QVCPage* page = product.GetOpenPage(i);
        QVCPageDefinition* definition = page ? page->GetPageDefinition() : nullptr;
        if (definition == nullptr) continue;
        for (QVCListNode* n = definition->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next) {
            QVCPanelObject* panel = QVCPanelList::ItemOf(n);
            if (sprites.IsSpritePanel(panel)) sprites.DrawPending(panel);
        }
    }
    return 1;
}

i16 QVCCommandAction::Start() {
    return QueueActionCopy(CloneCommandAction(this), this);
}

i16 QVCCommandAction::Describe(QVCString* out) {
    if (out != nullptr) *out += "not yet possible";
    return 0;
}

QVCAction* CreateCommandAction(const QVCActionName& type) { return new (std::nothrow) QVCCommandAction(type); }

// The cast is unchecked, so source must be a QVCCommandAction. A clone whose script copied only in
// part is deleted, so the caller gets a full copy or null.
QVCAction* CloneCommandAction(const QVCAction* source) {
    const auto* from = static_cast<const QVCCommandAction*>(source);
    auto* copy = new (std::nothrow) QVCCommandAction(from->GetType());
    if (copy == nullptr) return nullptr;
    copy->CopyBaseFields(from);
    if (!copy->GetScript().CopyFrom(from->GetScript())) {
        delete copy;
        return nullptr;
    }
    return copy;
}

i16 CompareCommandActions(const QVCAction* /*a*/, const QVCAction* /*b*/) { return 0; }
