#pragma once

// The results screen: the control that wires it and refreshes the list of hits of the last search, a
// reduced control that only restores the selection, and the panel that closes after a followed result.

#include "components/group_collage.h"
#include "engine/display_object.h"
#include "engine/panel_object.h"
#include "title/display_link.h"
#include "title/title_buttons.h"

class QVCSubscription;

// "ResultsControl": four option buttons, two indicators and the results list.
class ResultsControl : public QVCDisplayObject {
public:
    // The column of the search data of each option button.
    static const i32 kOptionColumns[4];

    ResultsControl() = default;
    ~ResultsControl() override;

    static QVCDisplayObject* Create();

    // Indicators 1 and 2, option buttons 1-4 and the results list, each a number the record may leave out.
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Prepare() override;
    i32 OnNotify(i32 code, QVCDisplayObject* sender) override;

    // Rebuilds the list from the search data, sets the scroll bar and the indicators.
    virtual void RefreshResults();

    QVCGroupCollage* GetList() const { return m_List; }
    ZibelBut* GetOption(i32 i) const { return m_Options[i]; }
    ZibelBut* GetIndicator(i32 i) const { return m_Indicators[i]; }

private:
    void Unlink(QVCDisplayObject* button);

    i32 m_OptionIds[4] = {-1, -1, -1, -1};
    i32 m_ListId = -1;
    i32 m_IndicatorIds[2] = {-1, -1};
    DisplayLink<ZibelBut> m_Indicators[2]; // the panel's
    ZibelBut* m_Options[4] = {};
    DisplayLink<QVCGroupCollage> m_List;
};

// "ResultsMinControl": reopens a results list at the remembered result.
class ResultsMinControl : public QVCDisplayObject {
public:
    static QVCDisplayObject* Create();

    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Prepare() override;

private:
    i32 m_ListId = -1;
    DisplayLink<QVCGroupCollage> m_List;
};

// "ResultsPanel": after a followed link it stays, as the active page, when searches are kept open, and
// closes its page otherwise; a press remembers where its page window lies.
class ResultsPanel : public QVCDisplayPanel {
public:
    ~ResultsPanel() override;
    static QVCPanelObject* Create();

    // Watches for finished links while open.
    i16 Open() override;
    i16 Close() override;
    void OnPostNotify(QVCSubscription* subscription, void* sender) override;
    i16 OnLButtonDown(const QVCPoint* point) override;

private:
    void StopWatching();

    QVCSubscription* m_LinkSubscription = nullptr;
};

// Registers the classes of this file; called by the title's name table.
void RegisterResultsControl();
