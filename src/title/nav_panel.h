#pragma once

// "Nav": the panel of the title's navigation buttons. Prepared, it hands itself to the title, which binds
// its navigation slots to the panel's buttons; then each of its rules whose pages are all open disables
// the rule's button.

#include "engine/panel_object.h"

#include <memory>
#include <vector>

// One rule: the window id of a display object of the panel, and the page ids that must all be open.
struct NavDisableRule {
    i32 m_ObjectId = 0;
    std::vector<u32> m_PageIds;
};

class Nav : public QVCDisplayPanel {
public:
    ~Nav() override;

    // The panel's record, then a rule count and the rules: each an object id, a page count and the page
    // ids (all i16). Rules are appended to those read before.
    i16 Load(QVCStream* stream, QVCPageDefinition* definition) override;
    i16 Prepare() override;

    // Null until the first load.
    const std::vector<NavDisableRule>* GetRules() const { return m_Rules.get(); }

    static QVCPanelObject* Create();
    static QVCPanelTypeName& TypeName();

private:
    std::unique_ptr<std::vector<NavDisableRule>> m_Rules;
};

// 1 when every page of the rule is open (a rule without pages always holds).
u16 NavRuleHolds(const NavDisableRule& rule);
// 1 when an open page's definition has the page id.
u16 IsPageOpen(u32 pageId);

// Registers the panel type; called by the title's name table.
void RegisterNavPanel();
