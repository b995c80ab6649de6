/*
 * Loads and prepares a panel of navigation buttons together with rules that disable some of them.
 * Load reads the rules after the panel's own record; Prepare binds the panel to the title and then
 * tests the rules with NavRuleHolds, which asks IsPageOpen about the page ids. The destructor
 * undoes the binding.
 */
#include "title/nav_panel.h"

#include "engine/button.h"
#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/product.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "title/title_product.h"

#include <new>

namespace {

const QVCPanelTypeRegistration g_Nav("Nav", ToAnyFunction(&Nav::Create), &Nav::TypeName());

} // namespace

void RegisterNavPanel() {}

QVCPanelObject* Nav::Create() {
    return new (std::nothrow) Nav;
}

QVCPanelTypeName& Nav::TypeName() {
    static auto* name = new QVCPanelTypeName;
    return *name;
}

Nav::~Nav() {
    if (TitleProduct* title = GetTitleProduct()) title->UnbindNavButtons(this);
}

i16 Nav::Load(QVCStream* stream, QVCPageDefinition* definition) {
    const i16 loaded = QVCDisplayPanel::Load(stream, definition);
    if (!loaded || stream == nullptr) return loaded;
    if (!m_Rules) m_Rules.reset(new (std::nothrow) std::vector<NavDisableRule>);
    if (!m_Rules) return 0;
    i16 rules = 0;
    ReadI16(*stream, rules);
    // Each value takes two bytes of the record: a short one ends the rules.
    for (i32 r = 0; r < rules && !stream->HadShortRead(); ++r) {
        NavDisableRule rule;
        i16 object = 0, pages = 0;
        ReadI16(*stream, object);
        ReadI16(*stream, pages);
        rule.m_ObjectId = object;
        for (i32 p = 0; p < pages && !stream->HadShortRead(); ++p) {
            i32 id = 0;
            ReadI16(*stream, id);
            rule.m_PageIds.push_back(static_cast<u32>(id));
        }
        // A rule cut off in its page ids is dropped; the complete ones before it stay, and the
        // load still succeeds.
        if (stream->HadShortRead()) break;
        m_Rules->push_back(std::move(rule));
    }
    return loaded;
}

i16 Nav::Prepare() {
    const i16 prepared = QVCDisplayPanel::Prepare();
    // Binding happens even when the panel's own preparation failed; only the rules depend on its
    // result.
    if (TitleProduct* title = GetTitleProduct()) title->BindNavButtons(this);
    if (!prepared || !m_Rules) return prepared;
    for (const NavDisableRule& rule : *m_Rules) {
        if (!NavRuleHolds(rule)) continue;
        const u32 window = static_cast<u32>(rule.m_ObjectId);
        // An object that is missing or is no button is passed over. A rule that does not hold
        // leaves its button as it is; nothing is enabled here.
        if (auto* button = dynamic_cast<QVCButton*>(FindObjectByWindow(&window))) button->Disable(0);
    }
    return prepared;
}

// With page ids 3 and 7 and only 3 open, the answer is 0.
u16 NavRuleHolds(const NavDisableRule& rule) {
    for (u32 id : rule.m_PageIds)
        if (!IsPageOpen(id)) return 0;
    return 1;
}

u16 IsPageOpen(u32 pageId) {
    QVCProduct* app = GetApplication();
    if (app == nullptr) return 0;
    for (QVCListNode* n = app->GetPageList().GetHeadNode(); n != nullptr; n = n->m_Next) {
        const QVCPage* page = QVCPageList::ItemOf(n);
        const QVCPageDefinition* definition = page ? page->GetPageDefinition() : nullptr;
        if (definition != nullptr && static_cast<u32>(definition->m_PageId) == pageId) return 1;
    }
    return 0;
}
