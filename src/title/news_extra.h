#pragma once

#include "engine/display_object.h"
#include "foundation/rect.h"
#include "title/display_link.h"
#include "title/text_decoder.h"

class QVCButton;
class QVCSubscription;
class QVCText;
class StyleSheetEntry;

// Reads a text's source into a text laid out in one column of the given width and height with the
// title's sheet; answers 1 when the text could be read. The default reads the source as SGML.
using NewsTextReader = u16 (*)(QVCText& text, const QVCString& source, const StyleSheetEntry* sheet, i32 width,
                               i32 height);
// Replaces the reader (null: the default); answers the one before.
NewsTextReader SetNewsTextReader(NewsTextReader reader);

// "NewsExtra": a spotlight of up to eight short texts, each with a button of its own on the panel; the
// button of the text shown is disabled, as the selected one. The next text comes up every five seconds;
// a button shows its text at once; a click on the text opens the page it belongs to, and the texts turn
// again when that page has closed.
class NewsExtra : public QVCDisplayObject {
public:
    static constexpr i32 kMaxTexts = 8;
    static constexpr u32 kPeriodMs = 5000;

    NewsExtra();
    ~NewsExtra() override;

    static QVCDisplayObject* Create();
    static QVCClassName& ClassName();

    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Prepare() override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    i16 Open() override;
    i16 OnTimer(const QVCTimerMessage* message) override;
    i16 OnMouseDown(const QVCPoint* point) override;
    i16 OnMouseMove(const QVCPoint* point) override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    void OnPostNotify(QVCSubscription* subscription, void* sender) override;

    // The "NEWSSCRN" sheet made current, each text read into a column of the text area's size.
    virtual u16 LayoutTexts();
    void StartCycling();
    void StopCycling();

    i32 GetCount() const { return m_Count; }
    i32 GetCurrent() const { return m_Current; }
    i32 GetPressed() const { return m_Pressed; }
    u16 IsCycling() const { return m_Cycling; }
    const QVCText* GetText(i32 index) const { return index >= 0 && index < m_Count ? m_Texts[index] : nullptr; }
    const TagTextRef& GetSource(i32 index) const { return m_Sources[index]; }
    u32 GetPage(i32 index) const { return m_PageIds[index]; }
    const QVCRect& GetTextArea() const { return m_TextArea; }

protected:
    // Starts an "OPENPAGE" of the page; answers whether it started.
    virtual u16 OpenPage(u32 page);

private:
    void EnableButton(i32 index, u16 repaint);
    void DisableButton(i32 index, u16 repaint);
    bool OnButton(i32 index, const QVCPoint& point) const;

    i32 m_Count = 0;
    u32 m_Period = kPeriodMs;
    DisplayLink<QVCButton> m_Buttons[kMaxTexts]; // the panel's
    i32 m_Pressed = -1;
    u32 m_PageIds[kMaxTexts] = {};
    i32 m_ButtonIds[kMaxTexts] = {};
    TagTextRef m_Sources[kMaxTexts];
    QVCText* m_Texts[kMaxTexts] = {}; // owned
    QVCRect m_TextArea;
    u16 m_Cycling = 0;
    i32 m_Timer = -1;
    i32 m_Current = 0;
    QVCSubscription* m_CloseSubscription = nullptr;
};

// Registers "NewsExtra"; called by the title's name table.
void RegisterNewsExtra();
