// The Letters page's display classes: a letter field that takes the keys ("SampleLetterField", a limited
// text editor) and a text that scrolls beside it ("SampleScrollText", an editable field shown read-only).

#include "sample_letters.h"
#include "sample_text.h"

#include "engine/display_object.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "graphics/font.h"
#include "graphics/slate.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"
#include "shell/key_message.h"
#include "text/edit_text.h"
#include "text/markup.h"
#include "text/text_editor.h"
#include "title/scroll_bar.h"

#include <algorithm>
#include <new>

namespace sampletitle {

const char* LetterStart() {
    return "Dear Editor,";
}

const char* ReaderLetters() {
    return "\\[b\\]Letters to the Editor\\[b\\|0\\]\n"
           "Sir, the new tram timetable leaves the harbour stop without a car between six and seven in the "
           "evening, just when the ferries come in. Could the council not run one more?\n"
           "\\[i\\]A commuter, Eastbank\\[i\\|0\\]\n"
           "Sir, I read with pleasure that the bridge opened on time. My grandfather helped to build the old "
           "one, and he would have been glad to see the crowds on both banks.\n"
           "\\[i\\]M. Ferrand, Quayside\\[i\\|0\\]\n"
           "Sir, the market square still has no bench in the shade. The chestnut trees were cut two summers ago "
           "and nothing has been planted since.\n"
           "\\[i\\]Three grandmothers\\[i\\|0\\]\n"
           "Sir, your crossword of last Saturday had two clues for seven down and none for nine across. I solved "
           "both, but my neighbour wants his money back.\n"
           "\\[i\\]R. Okafor, Hill Street\\[i\\|0\\]\n"
           "Sir, the lighthouse keeper's cottage deserves better than to become a car park. Many of us remember "
           "the lamp turning on winter nights.\n"
           "\\[i\\]A. Lindqvist, Point Road\\[i\\|0\\]\n"
           "Sir, would the paper print the tide tables again? The fishermen on the pier have given up guessing.\n"
           "\\[i\\]The Pier Anglers\\[i\\|0\\]\n"
           "Sir, the school choir sang on the steps of the town hall on Sunday, and the rain held off until the "
           "last song. Thank you to everyone who stopped to listen.\n"
           "\\[i\\]The choir mistress\\[i\\|0\\]\n"
           "Sir, a lost umbrella, green with a duck's head handle, waits at the library desk for its owner.\n"
           "\\[i\\]The librarian\\[i\\|0\\]";
}

void LayOutReaderLetters(QVCEditText& field) {
    field.Clear();
    QVCMarkupBuilder builder(&field);
    builder.Style().SetFontFields(QVCFontDesc(QVCFontDesc::kTimesNewRoman, kLettersEm, 400, 0),
                                  QVCFontDesc::kCopyAll);
    builder.Parse(ReaderLetters());
}

u32 EditorKeyCode(const QVCKeyMessage& key, u16* character) {
    *character = 0xFFFF;
    if (key.m_Message == plat::WM_CHAR) {
        const u16 c = static_cast<u8>(key.m_KeyCode & 0xFF);
        if (c == 8) return QVCTextEditor::kBackspace;
        if (c == 13) return QVCTextEditor::kNewParagraph;
        if (c < 32 || c == 127) return QVCTextEditor::kNoKey;
        *character = c;
        return QVCTextEditor::kCharacter;
    }
    if (key.m_Message != plat::WM_KEYDOWN) return QVCTextEditor::kNoKey;
    switch (key.m_KeyCode) {
    case plat::VK_UP: return QVCTextEditor::kLineUp;
    case plat::VK_DOWN: return QVCTextEditor::kLineDown;
    case plat::VK_LEFT: return QVCTextEditor::kLeft;
    case plat::VK_RIGHT: return QVCTextEditor::kRight;
    case plat::VK_HOME: return QVCTextEditor::kLineStart;
    case plat::VK_END: return QVCTextEditor::kLineEnd;
    case plat::VK_DELETE: return QVCTextEditor::kDelete;
    default: return QVCTextEditor::kNoKey;
    }
}

namespace {

// What both classes share: the record, the focus and a slate on the page to redraw on.
class FieldObject : public QVCDisplayObject {
public:
    explicit FieldObject(const char* header) : m_Header(header) {}
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override {
        const i16 loaded = QVCDisplayObject::Load(stream, owner, className);
        CheckClassHeader(*stream, m_Header);
        return loaded && !stream->HadShortRead() ? 1 : 0;
    }
    i16 Draw(QVCSlate* slate, const QVCRect* area) override {
        if (!m_Visible || slate == nullptr || Field() == nullptr) return 1;
        Field()->Draw(slate, m_Rect.left, m_Rect.top, area);
        return 1;
    }
    i16 OnSetFocus() override {
        QVCPanelObject* panel = GetPanel();
        QVCPage* page = panel ? panel->GetPage() : nullptr;
        if (page == nullptr || page->GetFocusObject() == this) return 0;
        page->SetFocusObject(this);
        ShowFocus(1);
        return 1;
    }
    i16 OnKillFocus() override {
        ShowFocus(0);
        return 0;
    }

protected:
    virtual QVCEditText* Field() = 0;
    virtual void ShowFocus(u16 on) {
        if (Field() && Field()->ShowCaret(nullptr, 0, 0, on) != on) RepaintInPanel(m_Rect);
    }
    // Runs a change that draws on a slate of the page, with the view's top-left at the object's.
    template <typename Change>
    void OnSlate(Change change) {
        QVCPanelObject* panel = GetPanel();
        QVCSlate* slate = panel ? panel->CreateSlate() : nullptr;
        change(slate, m_Rect.left, m_Rect.top);
        if (slate) panel->ReleaseSlate(slate);
        else RepaintInPanel(m_Rect);
    }
    bool HasFocus() {
        QVCPanelObject* panel = GetPanel();
        return panel && panel->GetPage() && panel->GetPage()->GetFocusObject() == this;
    }

private:
    const char* m_Header;
};

class SampleLetterField : public FieldObject {
public:
    SampleLetterField() : FieldObject("SampleLetterField") {}
    ~SampleLetterField() override { delete m_Editor; }
    i16 Prepare() override {
        if (m_Editor == nullptr) {
            const i32 height = m_Rect.Height();
            m_Editor = new (std::nothrow) QVCLimitedTextEditor(m_Rect.Width(), height, kLetterLines, kLetterChars, height);
            if (m_Editor == nullptr) return 0;
            m_Editor->SetText(LetterStart());
            m_Editor->Update(nullptr, 0, 0);
            m_Editor->GetField().ShowCaret(nullptr, 0, 0, 0);
        }
        return 1;
    }
    i16 OnMouseDown(const QVCPoint* point) override {
        if (point == nullptr || m_Editor == nullptr) return 1;
        OnSetFocus();
        m_Dragging = 1; // the panel keeps the mouse for the object until the button goes up
        Send(0, MouseEvent(*point, plat::GetKeyState(plat::VK_SHIFT) < 0));
        return 1;
    }
    i16 OnMouseMove(const QVCPoint* point) override {
        if (m_Dragging && point) Send(4, MouseEvent(*point, 1));
        return 1;
    }
    i16 OnClick(const QVCPoint*, u16) override {
        m_Dragging = 0;
        return 1;
    }
    i16 OnDoubleClick(const QVCPoint* point) override {
        if (point) Send(2, MouseEvent(*point, 0));
        return 1;
    }
    i16 OnKey(const QVCKeyMessage* key) override {
        if (key == nullptr || m_Editor == nullptr || !HasFocus()) return 0;
        QVCTextEvent e;
        e.m_Code = EditorKeyCode(*key, &e.m_Char);
        if (e.m_Code == QVCTextEditor::kNoKey) return 0;
        e.m_Extend = plat::GetKeyState(plat::VK_SHIFT) < 0;
        e.m_ByWord = plat::GetKeyState(plat::VK_CONTROL) < 0;
        Send(5, e);
        return 1;
    }

protected:
    QVCEditText* Field() override { return m_Editor ? &m_Editor->GetField() : nullptr; }

private:
    QVCTextEvent MouseEvent(const QVCPoint& point, u16 extend) {
        QVCTextEvent e;
        e.m_X = point.x - m_Rect.left;
        e.m_Y = point.y - m_Rect.top;
        e.m_Extend = extend;
        return e;
    }
    void Send(u32 slot, const QVCTextEvent& e) {
        QVCTextEventResult r;
        m_Editor->Dispatch(slot, r, e);
        OnSlate([&](QVCSlate* slate, i32 x, i32 y) { m_Editor->Update(slate, x, y); });
    }

    QVCLimitedTextEditor* m_Editor = nullptr;
    u16 m_Dragging = 0;
};

// The record: the display object's, the class header, then the window number of its text scroll bar. The
// bar gives the text its line and page commands; the text tells the bar where it stands.
class SampleScrollText : public FieldObject, public QVCScrolledText {
public:
    SampleScrollText() : FieldObject("SampleScrollText") {}
    ~SampleScrollText() override {
        if (m_Told) m_Told->SetNotifyTarget(nullptr);
        delete m_Field;
    }
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override {
        const i16 loaded = FieldObject::Load(stream, owner, className);
        ReadI16(*stream, m_BarWindow);
        return loaded && !stream->HadShortRead() ? 1 : 0;
    }
    i16 Prepare() override {
        if (m_Field == nullptr) {
            m_Field = new (std::nothrow) QVCEditText(m_Rect.Width(), m_Rect.Height());
            if (m_Field == nullptr) return 0;
            LayOutReaderLetters(*m_Field);
        }
        return 1;
    }
    i16 Draw(QVCSlate* slate, const QVCRect* area) override {
        if (m_Told == nullptr) TellBar();
        return FieldObject::Draw(slate, area);
    }
    i16 OnMouseDown(const QVCPoint*) override {
        OnSetFocus();
        return 1;
    }
    i16 OnKey(const QVCKeyMessage* key) override {
        if (key == nullptr || m_Field == nullptr || !HasFocus() || key->m_Message != plat::WM_KEYDOWN) return 0;
        switch (key->m_KeyCode) {
        case plat::VK_UP: TextLineUp(); break;
        case plat::VK_DOWN: TextLineDown(); break;
        case plat::VK_PRIOR: TextPageUp(); break;
        case plat::VK_NEXT: TextPageDown(); break;
        case plat::VK_HOME: Scroll([](QVCEditText& f, QVCSlate* s, i32 x, i32 y) { f.ScrollTo(s, x, y, 0, 0, 1); }); break;
        case plat::VK_END:
            Scroll([](QVCEditText& f, QVCSlate* s, i32 x, i32 y) { f.ScrollTo(s, x, y, f.GetMaxScroll(), 0, 0); });
            break;
        default: return 0;
        }
        return 1;
    }
    // The bar's thumb dragged (code 7): the text goes where it points. A bar that goes (code 8) is forgotten.
    i16 OnPartnerNotify(u32 code, u32, u32 value, u32) override {
        if (code == 8) m_Told = nullptr;
        if (code == 7 && m_Field) Scroll([&](QVCEditText& f, QVCSlate* s, i32 x, i32 y) {
            f.ScrollTo(s, x, y, static_cast<i32>(value), 0, 0);
        });
        return 1;
    }

    void TextLineUp() override { Scroll([](QVCEditText& f, QVCSlate* s, i32 x, i32 y) { f.ScrollLines(s, x, y, -1); }); }
    void TextLineDown() override { Scroll([](QVCEditText& f, QVCSlate* s, i32 x, i32 y) { f.ScrollLines(s, x, y, 1); }); }
    void TextPageUp() override { Scroll([](QVCEditText& f, QVCSlate* s, i32 x, i32 y) { f.ScrollPages(s, x, y, -1, 1); }); }
    void TextPageDown() override { Scroll([](QVCEditText& f, QVCSlate* s, i32 x, i32 y) { f.ScrollPages(s, x, y, 1, 1); }); }
    i32 GetTextPosition() override { return m_Field ? m_Field->m_Scroll : 0; }

protected:
    QVCEditText* Field() override { return m_Field; }
    // The text shows no caret: its focus is seen by the keys that scroll it.
    void ShowFocus(u16) override {}

private:
    ScrollBar* Bar() {
        QVCPanelObject* panel = GetPanel();
        const u32 number = static_cast<u32>(m_BarWindow);
        return panel && m_BarWindow > 0 ? dynamic_cast<ScrollBar*>(panel->FindObjectByWindow(&number)) : nullptr;
    }
    // The bar's range is the text's scroll offsets; a page is half the view.
    void TellBar() {
        ScrollBar* bar = m_Told ? m_Told : Bar();
        if (bar == nullptr || m_Field == nullptr) return;
        m_Told = bar;
        bar->SetNotifyTarget(this);
        bar->SetRangeAndPage(0, m_Field->GetMaxScroll(), std::max(m_Field->GetViewHeight() / 2, 1));
        if (bar->GetPosition() != m_Field->m_Scroll) bar->ScrollTo(m_Field->m_Scroll);
    }
    template <typename Move>
    void Scroll(Move move) {
        if (m_Field == nullptr) return;
        OnSlate([&](QVCSlate* slate, i32 x, i32 y) { move(*m_Field, slate, x, y); });
        TellBar();
    }

    QVCEditText* m_Field = nullptr;
    i16 m_BarWindow = 0;
    ScrollBar* m_Told = nullptr; // the bar that hears of the text, until it goes
};

QVCDisplayObject* CreateLetterField() {
    return new (std::nothrow) SampleLetterField;
}

QVCDisplayObject* CreateScrollText() {
    return new (std::nothrow) SampleScrollText;
}

} // namespace

void RegisterLettersClasses() {
    static const QVCDisplayClassRegistration field("SampleLetter", ToAnyFunction(&CreateLetterField), nullptr);
    static const QVCDisplayClassRegistration text("SampleScroll", ToAnyFunction(&CreateScrollText), nullptr);
}

} // namespace sampletitle
