#pragma once

// The search screen: two query fields, three search modes, an alphabetical hit list that follows what is
// typed, and the search button that runs the query and refreshes the results.

#include "components/data_manager.h"
#include "engine/display_object.h"
#include "engine/panel_object.h"
#include "title/display_link.h"
#include "title/results_list.h"

#include <memory>

class EditControl;
class QVCGroupCollage;
class QVCRadioGroup;
class ZibelBut;

// "SearchControl".
class SearchControl : public QVCDisplayObject {
public:
    static constexpr i32 kTabKey = 9;

    SearchControl() = default;
    ~SearchControl() override;

    static QVCDisplayObject* Create();

    // Query fields 1 and 2, the hit list, the mode group, the identifiers of mode buttons 1-3, the search
    // and the clear button, each a number the record may leave out.
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Prepare() override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 OnKey(const QVCKeyMessage* key) override;
    // 0, or -1 when the search data refuses a new query.
    i32 OnNotify(i32 code, QVCDisplayObject* sender) override;

    EditControl* GetField(i32 i) const { return m_Fields[i]; }
    QVCGroupCollage* GetHitList() const { return m_HitList; }
    // Selects the entry of the text (0 for none) at the top of the hit list.
    void JumpHitList(const QVCString& text);
    // The field that has the focus, field 2 unless field 1 has it.
    EditControl* FocusedField() const;

private:
    // The focus to field 1 when it lacks it, else to field 2.
    void SwapFocus();
    i32 Search();
    void Unlink(QVCDisplayObject* part);

    EditControl* m_Fields[2] = {};
    i32 m_FieldIds[2] = {-1, -1};
    i32 m_HitListId = -1;
    i32 m_ModeGroupId = -1;
    i32 m_ModeIds[3] = {-1, -1, -1};
    i32 m_SearchId = -1;
    i32 m_ClearId = -1;
    DisplayLink<QVCGroupCollage> m_HitList; // the panel's
    DisplayLink<QVCRadioGroup> m_ModeGroup;
    ZibelBut* m_SearchButton = nullptr;
    ZibelBut* m_ClearButton = nullptr;
};

// "SearchDataManager": every entry of the search data, each row the entry's text as a heading.
class SearchDataManager : public ResultsRowList {
public:
    SearchDataManager();

    // The style-sheet name of the headings.
    u16 Load(QVCStream* stream) override;
    u16 Attach(QVCCollage* collage) override;
    i32 GetCount() override { return m_Total; }
    QVCString RowSgml(QVCMapSearch& search, i32 index) override;

private:
    i32 m_Total = 0;
};

// "SearchPanel": a display panel of its own name.
class SearchPanel : public QVCDisplayPanel {
public:
    static QVCPanelObject* Create();
};

// Registers the classes of this file; called by the title's name table.
void RegisterSearchControl();
