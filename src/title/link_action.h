#pragma once

#include "engine/action.h"
#include "foundation/types.h"
#include "title/link_target.h"

#include <functional>

// A handle on a registered action name, found by its name.
QVCActionName ActionNamed(const char* name);

// "Link": moves from the current place to its target place and leaves the target pending for the panels
// of the pages it opens.
class LinkAction : public QVCAction {
public:
    explicit LinkAction(const QVCActionName& type) : QVCAction(type) {}

    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    // 0 for an empty target; otherwise follows from the current place (when there is one) and answers 1.
    i16 Execute() override;
    // Whether the last Execute queued page actions for its target.
    u16 HasFollowed() const { return m_Followed; }

    LinkTarget m_Target;

private:
    u16 m_Followed = 0;
};

// "Back" returns to the previous place; "DisableBack" and "EnableBack" raise and lower the counter that
// keeps a link's intermediate places out of the history.
class BackAction : public QVCAction {
public:
    using QVCAction::QVCAction;
    i16 Execute() override;
};
class DisableBackAction : public QVCAction {
public:
    using QVCAction::QVCAction;
    i16 Execute() override;
};
class EnableBackAction : public QVCAction {
public:
    using QVCAction::QVCAction;
    i16 Execute() override;
};

// How FollowLink starts each action it makes; QVCAction::Start by default.
using LinkActionStarter = std::function<i16(QVCAction&)>;

// Starts the page actions that turn place from into place to: closes of the levels to does not share,
// a change of the base page, opens of to's levels; the back counter is raised first and lowered right
// before the last of them. Answers 1.
u16 FollowLink(const PageAddress& from, const PageAddress& to, const LinkActionStarter& start = {});

// The current place: the "XREF" entry of the current page, else the title's own address of the open
// pages, else the entry of the newest open page that has one; null when there is none. *owned tells
// whether the caller must delete it.
PageAddress* CurrentPageAddress(bool* owned);

// Registers "Link", "Back", "DisableBack" and "EnableBack"; called by the title's name table.
void RegisterLinkActions();
