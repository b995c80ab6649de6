#pragma once

// Small actions and a hotspot of the title's own: the screen palette's brightness level, the news-in-brief
// sound that holds back the actions after it, and a hotspot that opens a page and hears it close.

#include "engine/action.h"
#include "engine/change_page_action.h"
#include "engine/hotspot.h"
#include "media/media_actions.h"

// "DoNotAuthor": makes the palette of one of four brightness levels the current one.
class DoNotAuthor : public QVCAction {
public:
    explicit DoNotAuthor(const QVCActionName& type) : QVCAction(type) {}
    // The level (i16).
    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    // Without a palette for the level: the shortage message, a report, and 0. Realised and repainted on
    // the open pages when there are any.
    i16 Execute() override;
    u16 SetPaletteLevel(i32 level) {
        m_Level = level;
        return 1;
    }
    i32 GetPaletteLevel() const { return m_Level; }

private:
    i32 m_Level = 0;
};

// The bitmap resource that carries the palette of a level; 0 for a level that has none.
u16 PaletteResourceOfLevel(i32 level);

// "NBPlayWave": a "PLAYWAVE" that the scheduler keeps until its sound has finished.
class NBPlayWave : public PLAYWAVE {
public:
    explicit NBPlayWave(const QVCActionName& type) : PLAYWAVE(type) { m_CompletesAtOnce = 0; }
};

// "OpenPageHotspot": opens its page when clicked, unless it is open already, and fires "on_popupclose"
// when that page closes again.
class OpenPageHotspot : public QVCHotspot {
public:
    OpenPageHotspot() : m_Open(QVCActionName()) {}
    ~OpenPageHotspot() override;

    // The hotspot's record, an action-type name (not used), then the "OPENPAGE" record.
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 ReceiveMessage(i32 message) override;
    void OnPostNotify(QVCSubscription* subscription, void* sender) override;

    QVCOpenPageAction& GetAction() { return m_Open; }
    bool IsWatching() const { return m_CloseWatch != nullptr; }

private:
    bool TargetIsOpen() const;
    void OpenAndWatch();

    QVCOpenPageAction m_Open;
    QVCSubscription* m_CloseWatch = nullptr;
};

// Registers the classes of this file; called by the title's name table.
void RegisterSmallActions();
