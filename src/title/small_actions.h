#pragma once

// Small actions and a hotspot of the title's own: the screen palette's brightness level, the news-in-brief
// sound that holds back the actions after it, a list's refresh, and a hotspot that opens a page and hears it
// close.

#include "engine/action.h"
#include "engine/change_page_action.h"
#include "engine/hotspot.h"
#include "media/media_actions.h"
#include "title/display_link.h"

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

class QVCCollage;

// "CollageRefresh": has a collage reload its items, select one and redraw. The collage is the one set, else
// the first found on the open pages by panel id and object (window) id.
class CollageRefresh : public QVCAction {
public:
    explicit CollageRefresh(const QVCActionName& type) : QVCAction(type) {}
    // Object id (i16), panel id (i16), the refresh value (u32).
    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    // 0 when no collage is set or found.
    i16 Execute() override;
    // A collage of the caller's own (not owned), and the value to refresh it with.
    void SetTarget(QVCCollage* collage, u32 value);
    void SetIds(i32 objectId, i32 panelId) {
        m_ObjectId = objectId;
        m_PanelId = panelId;
    }
    void CopyFields(const CollageRefresh& other);
    bool SameAs(const CollageRefresh& other) const;
    u32 GetValue() const { return m_Value; }

private:
    QVCCollage* FindCollage() const;

    DisplayLink<QVCCollage> m_Collage; // null once the collage goes, as a queued copy may outlive it
    i32 m_ObjectId = 0;
    i32 m_PanelId = 0;
    u32 m_Value = 0xFFFFFFFF;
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
