#pragma once

// What the user chose on the search and results screens, kept for the whole run; the section switches
// ("DatesControls") and the query field ("EditControl") of those screens.

#include "engine/display_object.h"
#include "engine/panel_object.h"
#include "foundation/rect.h"
#include "foundation/string.h"
#include "foundation/types.h"

#include <memory>

class QVCLineEditor;
struct QVCTextEvent;
class QVCMapQuery;
class QVCMapSearch;
class QVCStream;
class ResultsControl;
class SearchControl;
class ZibelBut;

class SearchSettings {
public:
    static constexpr i32 kSections = 14;

    SearchSettings();

    const QVCString& GetQuery1() const { return m_Query1; }
    const QVCString& GetQuery2() const { return m_Query2; }
    void SetQuery1(const QVCString& query) { m_Query1 = query; }
    void SetQuery2(const QVCString& query) { m_Query2 = query; }
    i32 GetMode() const { return m_Mode; }
    void SetMode(i32 mode) { m_Mode = mode; }
    // Options A-D are 0-3.
    u16 GetOption(i32 i) const { return i >= 0 && i < 4 ? m_Options[i] : 0; }
    void SetOption(i32 i, u16 value) {
        if (i >= 0 && i < 4) m_Options[i] = value;
    }
    u16 SectionSwitchGet(i32 i) const { return i >= 0 && i < kSections ? m_Sections[i] : 0; }
    void SectionSwitchSet(i32 i, u16 value) {
        if (i >= 0 && i < kSections) m_Sections[i] = value;
    }
    // The four options and the fourteen switches.
    void SetAllSwitches(u16 value);
    i32 GetRememberedResult() const { return m_RememberedResult; }
    void SetRememberedResult(i32 index) { m_RememberedResult = index; }
    const QVCPoint& GetWindowPosition() const { return m_WindowPosition; }
    void SetWindowPosition(const QVCPoint& p) { m_WindowPosition = p; }
    ResultsControl* GetResultsControl() const { return m_Results; }
    void SetResultsControl(ResultsControl* control) { m_Results = control; }
    SearchControl* GetSearchControl() const { return m_Search; }
    void SetSearchControl(SearchControl* control) { m_Search = control; }
    u16 m_HaveResults = 0;
    u16 m_SectionsOff = 0;

    // The whole of the search data again: columns 9, 10, 11, then 8, run.
    static void ResetQuery(QVCMapQuery* search);

private:
    QVCString m_Query1;
    QVCString m_Query2;
    i32 m_Mode = 0;
    u16 m_Options[4] = {};
    u16 m_Sections[kSections] = {};
    i32 m_RememberedResult = 0;
    QVCPoint m_WindowPosition;
    ResultsControl* m_Results = nullptr; // not owned
    SearchControl* m_Search = nullptr;   // not owned
};

// The settings and the search data the search screens work on: the title's, unless a context was set.
SearchSettings* GetSearchSettings();
QVCMapSearch* GetSearchData();
// Replaces both (null and null: the title's again).
void SetSearchContext(SearchSettings* settings, QVCMapSearch* search);

// Makes the control the partner of a title button, or takes it back; answers the button.
ZibelBut* Partner(ZibelBut* button, QVCDisplayObject* control);
void Unpartner(ZibelBut*& button, QVCDisplayObject* control);

// A number a record may leave out: a u16 flag, then an i16 when the flag is set; -1 when absent.
i32 ReadOptionalNumber(QVCStream& stream);
// The display object of the panel with the window number, or null (also for -1).
QVCDisplayObject* FindInPanel(QVCPanelObject* panel, i32 number);

// "DatesControls": fourteen section buttons and an apply button; applying switches the sections of the
// search data on or off.
class DatesControls : public QVCDisplayObject {
public:
    static constexpr i32 kSections = SearchSettings::kSections;
    // The column of the search data that switches each section.
    static const i32 kSectionColumns[kSections];

    DatesControls() = default;
    ~DatesControls() override;

    static QVCDisplayObject* Create();

    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Prepare() override;
    i16 OnKey(const QVCKeyMessage*) override { return 1; }
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i32 OnNotify(i32 code, QVCDisplayObject* sender) override;

    ZibelBut* GetSectionButton(i32 i) const { return m_Buttons[i]; }
    ZibelBut* GetApplyButton() const { return m_Apply; }

private:
    void Apply();
    // Forgets a button that goes, or leaves every button when the control goes.
    void Unlink(QVCDisplayObject* button);

    i32 m_ButtonIds[kSections] = {};
    i32 m_ApplyId = -1;
    ZibelBut* m_Buttons[kSections] = {}; // the panel's
    ZibelBut* m_Apply = nullptr;
};

// "DatesPanel": a display panel of its own name.
class DatesPanel : public QVCDisplayPanel {
public:
    static QVCPanelObject* Create();
};

// "EditControl": the one-line query field. Its partner hears 100 when the field is pressed without the
// focus, 101 when its text changed, 102 for Enter and 2 (no sender) when the field goes.
class EditControl : public QVCDisplayObject {
public:
    static constexpr i32 kPressedCode = 100, kChangedCode = 101, kEnterCode = 102, kGoneCode = 2;
    static constexpr i32 kMaxChars = 30;

    EditControl();
    ~EditControl() override;

    static QVCDisplayObject* Create();

    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Prepare() override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    i16 OnMouseDown(const QVCPoint* point) override;
    i16 OnMouseMove(const QVCPoint* point) override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 OnKey(const QVCKeyMessage* key) override;

    QVCDisplayObject* SetPartner(QVCDisplayObject* partner);
    QVCDisplayObject* GetPartner() const { return m_Partner; }
    void SetFocus(u16 on);
    u16 HasFocus() const { return m_Focus; }
    // The whole text replaced (null: emptied), redrawn.
    i16 SetText(const char* text);
    i16 SetTextString(const QVCString& text) { return SetText(text.GetBuffer()); }
    // The text as plain text; its length.
    i32 GetText(QVCString& out) const;
    QVCString GetTextString() const;
    QVCLineEditor* GetEditor() const { return m_Editor.get(); }
    i32 GetMousePhase() const { return m_MousePhase; }

private:
    void Tell(i32 code);
    // Hands a mouse event at a panel point to the editor's slot (0 down, 4 move).
    void SendMouse(u32 slot, const QVCPoint& point, QVCTextEvent& e);
    // Hands an event to the editor's slot with the field's slate and origin.
    void Send(u32 slot, QVCTextEvent& e);

    std::unique_ptr<QVCLineEditor> m_Editor;
    u16 m_StartDisabled = 0;
    i32 m_MousePhase = 2;
    u16 m_Focus = 0;
    i32 m_OriginX = 0, m_OriginY = 0;
    QVCDisplayObject* m_Partner = nullptr; // not owned
};

// Registers the classes of this file; called by the title's name table.
void RegisterSearchSettings();
