#pragma once

// The results screen: the control that wires it and refreshes the list of hits of the last search.

#include "engine/display_object.h"

class QVCGroupCollage;
class ZibelBut;

// "ResultsControl": four option buttons, two indicators and the results list.
class ResultsControl : public QVCDisplayObject {
public:
    ResultsControl() = default;
    ~ResultsControl() override;

    static QVCDisplayObject* Create();

    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Prepare() override;
    i32 OnNotify(i32 code, QVCDisplayObject* sender) override;

    // Rebuilds the list from the search data, sets the scroll bar and the indicators.
    virtual void RefreshResults();

    QVCGroupCollage* GetList() const { return m_List; }

private:
    i32 m_OptionIds[4] = {-1, -1, -1, -1};
    i32 m_ListId = -1;
    i32 m_IndicatorIds[2] = {-1, -1};
    ZibelBut* m_Indicators[2] = {};
    ZibelBut* m_Options[4] = {};
    QVCGroupCollage* m_List = nullptr;
};
