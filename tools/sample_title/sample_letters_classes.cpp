// The Letters page's display class ("Letters"): a letter field that takes the keys (a limited text editor)
// and the readers' letters beside it, an editable field shown read-only that scrolls.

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
#include "text/text_builder.h"
#include "text/text_editor.h"
#include "title/scroll_bar.h"

#include <algorithm>
#include <new>

namespace sampletitle {

const char* LetterStart() {
    return "Dear Editor,";
}

// Every b or i code is closed by its |0 form before the line ends, so no style runs into the next
// paragraph. The doubled backslashes are C++ escapes: the builder sees one before each bracket and
// bar.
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

// Clearing first makes a second call replace the text instead of adding to it. The font is set
// before Parse because the markup codes change the builder's current style.
void LayOutReaderLetters(QVCEditText& field) {
    field.Clear();
    QVCMarkupBuilder builder(&field);
    builder.Style().SetFontFields(QVCFontDesc(QVCFontDesc::kTimesNewRoman, kLettersEm, 400, 0),
                                  QVCFontDesc::kCopyAll);
    builder.Parse(ReaderLetters());
}

// Typed text comes from WM_CHAR, movement and Delete from WM_KEYDOWN, so a key that sends both
// acts once. Typing "A" first gives a key-down with code 65, which is no editor key, then a
// WM_CHAR of 65, which gives kCharacter. In every other case the character stays 0xFFFF.
u32 EditorKeyCode(const QVCKeyMessage& key, u16* character) {
    *character = 0xFFFF;
    if (key.m_Message == plat::WM_CHAR) {
        const u16 c = static_cast<u8>(key.m_KeyCode & 0xFF);
        if (c == 8) return QVCTextEditor::kBackspace;
        if (c == 13) return QVCTextEditor::kNewParagraph;
        // Control combinations also arrive as characters, Ctrl+A as 1 for instance, and must not
        // be typed into the letter.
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

// A heading, bold and centred over a part of the page.
void LayOutHeading(QVCText& text, const char* words, i32 width) {
    // The frame limits the heading in width only; its height is the largest 32-bit value, so no
    // line is cut off.
    text.SetFrame(new (std::nothrow) QVCColumnFrame(width, 0x7fffffff, 1, 16), 1);
    QVCPlainTextBuilder builder(&text);
    builder.Style().SetFontFields(QVCFontDesc(QVCFontDesc::kTimesNewRoman, kLettersEm + 4, 700, 0),
                                  QVCFontDesc::kCopyAll);
    builder.Style().m_ParFormat.m_Justify = 1;
    builder.Parse(words);
}

// The record: the display object's, then the class header "SampleLetters". The object's rectangle holds
// the heading, the letter field and the readers' letters; a text scroll bar whose partner is the object
// moves the letters by their own line and page commands, and hears where they stand.
class SampleLetters : public QVCDisplayObject, public QVCScrolledText {
public:
    // The bar holds a plain pointer to this object, so it is told to forget it first. If the bar
    // goes first, OnPartnerNotify has already cleared m_Bar.
    ~SampleLetters() override {
        if (m_Bar) m_Bar->SetNotifyTarget(nullptr);
        delete m_Editor;
        delete m_Letters;
    }
    // The base class reads its part first, as the record has it, and the class header follows. A
    // stream that ended early makes the load fail even if the base was content.
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override {
        const i16 loaded = QVCDisplayObject::Load(stream, owner, className);
        CheckClassHeader(*stream, "SampleLetters");
        return loaded && !stream->HadShortRead() ? 1 : 0;
    }
    // Each part is made only when missing, so a repeated call keeps the typed letter and the
    // scroll offset. On a failed allocation it returns 0; what was already made stays for the next
    // call or the destructor.
    i16 Prepare() override {
        if (m_Editor == nullptr) {
            const i32 height = kLetterBottom - kLetterTop;
            m_Editor = new (std::nothrow)
                QVCLimitedTextEditor(kLetterRight - kLetterLeft, height, kLetterLines, kLetterChars, height);
            if (m_Editor == nullptr) return 0;
            m_Editor->SetText(LetterStart());
            // There is no slate to draw on yet, so the editor gets null; the caret stays off until
            // the object is clicked in the field.
            m_Editor->Update(nullptr, 0, 0);
            m_Editor->GetField().ShowCaret(nullptr, 0, 0, 0);
        }
        if (m_Letters == nullptr) {
            m_Letters = new (std::nothrow) QVCEditText(kLettersRight - kLettersLeft, kLettersBottom - kLettersTop);
            if (m_Letters == nullptr) return 0;
            LayOutReaderLetters(*m_Letters);
        }
        if (m_Headings[0].m_First == nullptr) {
            LayOutHeading(m_Headings[0], "Write to the Editor", kLetterRight - kLetterLeft);
            LayOutHeading(m_Headings[1], "Readers' letters", kLettersRight - kLettersLeft);
        }
        return 1;
    }
    i16 Draw(QVCSlate* slate, const QVCRect* area) override {
        if (!m_Visible || slate == nullptr || m_Editor == nullptr || m_Letters == nullptr) return 1;
        // The bar follows this object in the page's record, so it is looked up at drawing time
        // rather than while loading. If it is not found, the next draw tries again.
        if (m_Bar == nullptr) TellBar();
        m_Headings[0].Draw(slate, FieldX(), m_Rect.top + kHeadingTop, area, 0);
        m_Headings[1].Draw(slate, LettersX(), m_Rect.top + kHeadingTop, area, 0);
        m_Editor->GetField().Draw(slate, FieldX(), FieldY(), area);
        m_Letters->Draw(slate, LettersX(), LettersY(), area);
        return 1;
    }
    QVCDisplayObject* OnSetFocus() override {
        QVCPanelObject* panel = GetPanel();
        QVCPage* page = panel ? panel->GetPage() : nullptr;
        // Asking the page for a focus this object already has is skipped; without a page there is
        // no focus to take and the result is null.
        if (page == nullptr || page->GetFocusObject() == this) return page ? this : nullptr;
        return page->SetFocusObject(this);
    }
    QVCDisplayObject* OnKillFocus() override {
        ShowCaret(0);
        QVCPanelObject* panel = GetPanel();
        return panel && panel->GetPage() ? panel->GetPage()->GetFocusObject() : nullptr;
    }
    // Focus comes first, then the choice of half, which stays in m_InField and decides where later
    // keys go. A press on the readers' letters hides the caret and starts no drag.
    i16 OnMouseDown(const QVCPoint* point) override {
        if (point == nullptr || m_Editor == nullptr) return 1;
        OnSetFocus();
        m_InField = InField(*point);
        ShowCaret(m_InField);
        if (!m_InField) return 1;
        m_Dragging = 1; // the panel keeps the mouse for the object until the button goes up
        // A negative key state means the key is held, so Shift with a press extends the selection
        // instead of starting a new one.
        Send(0, MouseEvent(*point, plat::GetKeyState(plat::VK_SHIFT) < 0));
        return 1;
    }
    i16 OnMouseMove(const QVCPoint* point) override {
        // Each move extends the selection from where the press put it. The point may lie outside
        // the field by then, giving negative or too large coordinates.
        if (m_Dragging && point) Send(4, MouseEvent(*point, 1));
        return 1;
    }
    i16 OnClick(const QVCPoint*, u16) override {
        m_Dragging = 0;
        return 1;
    }
    i16 OnDoubleClick(const QVCPoint* point) override {
        if (point && InField(*point)) Send(2, MouseEvent(*point, 0));
        return 1;
    }
    // Returns 1 for a key it used and 0 for one it leaves to others. The same key can mean
    // different things: Up moves the caret in the letter field but scrolls a line in the readers'
    // letters, where character messages are not taken at all.
    i16 OnKey(const QVCKeyMessage* key) override {
        if (key == nullptr || m_Editor == nullptr || !HasFocus()) return 0;
        if (m_InField) {
            QVCTextEvent e;
            e.m_Code = EditorKeyCode(*key, &e.m_Char);
            if (e.m_Code == QVCTextEditor::kNoKey) return 0;
            e.m_Extend = plat::GetKeyState(plat::VK_SHIFT) < 0;
            e.m_ByWord = plat::GetKeyState(plat::VK_CONTROL) < 0;
            Send(5, e);
            return 1;
        }
        if (key->m_Message != plat::WM_KEYDOWN) return 0;
        switch (key->m_KeyCode) {
        case plat::VK_UP: TextLineUp(); break;
        case plat::VK_DOWN: TextLineDown(); break;
        case plat::VK_PRIOR: TextPageUp(); break;
        case plat::VK_NEXT: TextPageDown(); break;
        case plat::VK_HOME: Scroll([](QVCEditText& f, QVCSlate* s, i32 x, i32 y) { f.ScrollTo(s, x, y, 0, 0, 1); }); break;
        case plat::VK_END:
            // The end is the largest scroll offset, not the text's height, so the last lines fill
            // the view.
            Scroll([](QVCEditText& f, QVCSlate* s, i32 x, i32 y) { f.ScrollTo(s, x, y, f.GetMaxScroll(), 0, 0); });
            break;
        default: return 0;
        }
        return 1;
    }
    // The bar's thumb dragged (code 7): the letters go where it points. A bar that goes (code 8) is forgotten.
    i16 OnPartnerNotify(u32 code, u32, u32 value, u32) override {
        if (code == 8) m_Bar = nullptr;
        if (code == 7) Scroll([&](QVCEditText& f, QVCSlate* s, i32 x, i32 y) {
            f.ScrollTo(s, x, y, static_cast<i32>(value), 0, 0);
        });
        return 1;
    }

    // These four serve both the arrow and page keys in OnKey and the bar's commands, so both ways
    // scroll alike and both end in TellBar.
    void TextLineUp() override { Scroll([](QVCEditText& f, QVCSlate* s, i32 x, i32 y) { f.ScrollLines(s, x, y, -1); }); }
    void TextLineDown() override { Scroll([](QVCEditText& f, QVCSlate* s, i32 x, i32 y) { f.ScrollLines(s, x, y, 1); }); }
    void TextPageUp() override { Scroll([](QVCEditText& f, QVCSlate* s, i32 x, i32 y) { f.ScrollPages(s, x, y, -1, 1); }); }
    void TextPageDown() override { Scroll([](QVCEditText& f, QVCSlate* s, i32 x, i32 y) { f.ScrollPages(s, x, y, 1, 1); }); }
    i32 GetTextPosition() override { return m_Letters ? m_Letters->m_Scroll : 0; }

private:
    i32 FieldX() const { return m_Rect.left + kLetterLeft; }
    i32 FieldY() const { return m_Rect.top + kLetterTop; }
    i32 LettersX() const { return m_Rect.left + kLettersLeft; }
    i32 LettersY() const { return m_Rect.top + kLettersTop; }
    // The right and bottom edges are outside. With the object at 0,0 the field takes x from 12 to
    // 251 and y from 44 to 235.
    bool InField(const QVCPoint& p) const {
        return p.x >= FieldX() && p.x < m_Rect.left + kLetterRight && p.y >= FieldY() && p.y < m_Rect.top + kLetterBottom;
    }
    bool HasFocus() {
        QVCPanelObject* panel = GetPanel();
        return panel && panel->GetPage() && panel->GetPage()->GetFocusObject() == this;
    }
    void ShowCaret(u16 on) {
        // Repaints only when the state the field reports differs from the one asked for, which
        // avoids needless painting on repeated clicks.
        if (m_Editor && m_Editor->GetField().ShowCaret(nullptr, 0, 0, on) != on) RepaintInPanel(m_Rect);
    }
    // Turns a point of the panel into one of the field: with the object at 0,0 the point 20,50
    // becomes 8,6.
    QVCTextEvent MouseEvent(const QVCPoint& point, u16 extend) {
        QVCTextEvent e;
        e.m_X = point.x - FieldX();
        e.m_Y = point.y - FieldY();
        e.m_Extend = extend;
        return e;
    }
    // Runs a change that draws on a slate of the page.
    template <typename Change>
    void OnSlate(Change change) {
        // The change is run even without a slate, since it alters the text or offset as well as
        // drawing. The whole rectangle is then repainted to show it.
        QVCPanelObject* panel = GetPanel();
        QVCSlate* slate = panel ? panel->CreateSlate() : nullptr;
        change(slate);
        if (slate) panel->ReleaseSlate(slate);
        else RepaintInPanel(m_Rect);
    }
    // The editor handles the event first and draws afterwards, through Update. The slots in use
    // are 0 for a press, 2 for a double click, 4 for a drag and 5 for a key.
    void Send(u32 slot, const QVCTextEvent& e) {
        QVCTextEventResult r;
        m_Editor->Dispatch(slot, r, e);
        OnSlate([&](QVCSlate* slate) { m_Editor->Update(slate, FieldX(), FieldY()); });
    }
    template <typename Move>
    void Scroll(Move move) {
        // The bar is told after each move, so it follows scrolling by keys as well as by its own
        // commands.
        if (m_Letters == nullptr) return;
        OnSlate([&](QVCSlate* slate) { move(*m_Letters, slate, LettersX(), LettersY()); });
        TellBar();
    }
    // The text scroll bar whose partner is this object: its range is the letters' scroll offsets, a page half
    // their view.
    void TellBar() {
        if (m_Letters == nullptr) return;
        if (m_Bar == nullptr) {
            QVCPanelObject* panel = GetPanel();
            const u32 number = kLettersBarWindow;
            // An object with that window number but of another class gives null here, and the bar
            // counts as not found.
            m_Bar = panel ? dynamic_cast<ScrollBar*>(panel->FindObjectByWindow(&number)) : nullptr;
            if (m_Bar == nullptr) return;
            m_Bar->SetNotifyTarget(this);
        }
        // The letters' view is built 288 high (332 - 44), which makes a page of 144. The lower
        // limit of 1 keeps the page from becoming zero.
        m_Bar->SetRangeAndPage(0, m_Letters->GetMaxScroll(), std::max(m_Letters->GetViewHeight() / 2, 1));
        // The bar is moved only when it stands elsewhere. After a thumb drag the letters are
        // normally where the thumb is, so the bar's notice is not answered with another move.
        if (m_Bar->GetPosition() != m_Letters->m_Scroll) m_Bar->ScrollTo(m_Letters->m_Scroll);
    }

    QVCText m_Headings[2];
    // Both fields are made in Prepare and owned here; null means not made yet. The bar below
    // belongs to the page and is only borrowed.
    QVCLimitedTextEditor* m_Editor = nullptr;
    QVCEditText* m_Letters = nullptr;
    ScrollBar* m_Bar = nullptr; // the bar that hears of the letters, until it goes
    u16 m_InField = 1;          // which of the two takes the keys
    // Set only by a press inside the letter field and cleared by OnClick, so moves without such a
    // press select nothing.
    u16 m_Dragging = 0;
};

QVCDisplayObject* CreateLetters() {
    return new (std::nothrow) SampleLetters;
}

} // namespace

void RegisterLettersClasses() {
    // A local static, so the class is registered at the first call, further calls change nothing,
    // and the registration lasts until the process ends.
    static const QVCDisplayClassRegistration letters("Letters", ToAnyFunction(&CreateLetters), nullptr);
}

} // namespace sampletitle
