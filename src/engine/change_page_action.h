#pragma once

// The actions that move the user between pages: "CHANGEPAGE" refills an open page with another page of the
// same page type (keeping the panels both share, with a transition), "OPENPAGE" and "AppendPage" open a page
// by id, "CLOSEPAGE" closes one, and "sendmessage" hands a number to a display object found by its id.

#include "engine/action.h"
#include "engine/panel_list.h"

class QVCPage;
class QVCPageDefinition;

class QVCChangePageAction : public QVCAction {
public:
    explicit QVCChangePageAction(const QVCActionName& type) : QVCAction(type) {}

    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    i16 Execute() override;
    // Begins the page change (input is dropped until Execute ends), plays the navigation sound, queues.
    i16 Start() override;
    i16 Describe(QVCString* out) override;
    i16 GetKindCode(u32 /*mode*/) override { return 5; }
    // A new definition loaded for the page id; null when it cannot be loaded.
    virtual QVCPageDefinition* CreateTargetDefinition(const u32* pageId);
    // Every display object of every open page checks itself after the change; 1 when all succeed.
    virtual i16 FinishPageChange();

    i16 SetTarget(const u32* pageId, i32 transitionId);
    u32 GetPageId() const { return m_PageId; }
    i32 GetTransitionId() const { return m_TransitionId; }
    bool IsEqual(const QVCChangePageAction& other) const {
        return m_PageId == other.m_PageId && m_TransitionId == other.m_TransitionId;
    }

private:
    i16 ChangePage();
    bool Refill(QVCPage* page, QVCPageDefinition* target);
    void PlayNavigationSound();

    u32 m_PageId = 0;
    i32 m_TransitionId = -1;
};

class QVCOpenPageAction : public QVCAction {
public:
    explicit QVCOpenPageAction(const QVCActionName& type) : QVCAction(type) {}
    ~QVCOpenPageAction() override;

    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    i16 Execute() override { return Activate(); }
    i16 Start() override;
    i16 Describe(QVCString* out) override;
    i16 GetKindCode(u32 /*mode*/) override { return 5; }

    i16 SetTarget(const u32* pageId, i32 transition1, QVCAction* pending);
    i16 SetTarget2(const u32* pageId, i32 transition1, i32 transition2, QVCAction* pending);
    // The page opens with the pending action, which the application then owns.
    i16 Activate();
    // Takes the source's fields; its pending action moves here.
    void TakeFields(QVCOpenPageAction& source);
    bool IsEqual(const QVCOpenPageAction& other) const {
        return m_PageId == other.m_PageId && m_Transition1 == other.m_Transition1 &&
               m_Transition2 == other.m_Transition2 && m_Pending == other.m_Pending;
    }
    u32 GetPageId() const { return m_PageId; }
    QVCAction* GetPending() const { return m_Pending; }

protected:
    u32 m_PageId = 0;
    i32 m_Transition1 = 0;
    i32 m_Transition2 = 0;
    QVCAction* m_Pending = nullptr; // owned until the page takes it
};

// Opens the page on top of the newest open page that does not survive its owner.
class QVCAppendPageAction : public QVCOpenPageAction {
public:
    explicit QVCAppendPageAction(const QVCActionName& type) : QVCOpenPageAction(type) {}
    i16 Execute() override;
};

class QVCClosePageAction : public QVCAction {
public:
    explicit QVCClosePageAction(const QVCActionName& type) : QVCAction(type) {}

    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    // Closes the open page of the id unless it is the first open page; answers whether it was open.
    i16 Execute() override;
    i16 Start() override;
    i16 Describe(QVCString* out) override;
    i16 GetKindCode(u32 /*mode*/) override { return 5; }

    i16 SetTarget(const u32* pageId);
    i16 SetTarget2(const u32* pageId, u32 second);
    bool IsEqual(const QVCClosePageAction& other) const {
        return m_PageId == other.m_PageId && m_Second == other.m_Second;
    }
    u32 GetPageId() const { return m_PageId; }
    u32 GetSecond() const { return m_Second; }

private:
    u32 m_PageId = 0;
    u32 m_Second = 0;
};

class QVCSendMessageAction : public QVCAction {
public:
    explicit QVCSendMessageAction(const QVCActionName& type) : QVCAction(type) {}

    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    // The first object with the id receives the message: in the owner's panel, else on the open pages.
    i16 Execute() override;
    i16 Start() override;
    i16 Describe(QVCString* out) override;

    i16 SetTarget(const i32* objectId, const i32* message, QVCObject* owner);
    bool IsEqual(const QVCSendMessageAction& other) const {
        return m_ObjectId == other.m_ObjectId && m_Message == other.m_Message && m_Target == other.m_Target;
    }
    QVCObject* GetMessageOwner() const { return m_Target; }
    i32 GetTargetObjectId() const { return m_ObjectId; }
    i32 GetMessage() const { return m_Message; }

private:
    i32 m_ObjectId = 0;
    i32 m_Message = 0;
    QVCObject* m_Target = nullptr; // the object whose handler holds the action
};

// The navigation sound: the page change plays it through this player (installed with the wave actions);
// without one, page changes are silent.
using QVCNavigationSoundPlayer = void (*)(const QVCString& path);
void SetNavigationSoundPlayer(QVCNavigationSoundPlayer player);
QVCNavigationSoundPlayer GetNavigationSoundPlayer();
// The sound path of a transition name: the name itself for "@" resources, else "NAV\" and the name when
// "<data path>\NAV\<name>.wav" exists. Empty when nothing plays, also for names that are not plain file
// names.
QVCString NavigationSoundPath(const QVCString& transitionName, const QVCString& dataPath);

// Runs the page's transition between the images with the new and the old of each shared panel.
void RunPageTransition(QVCPage* page, QVCPageDefinition* target, i32 transitionId, QVCPanelList& shared);

// The five actions are registered with this file; the shell calls this so that they are linked in.
void RegisterPageNavigationActions();
