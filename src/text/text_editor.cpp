/*
 * Drives an editable text field: it turns key and mouse events into caret moves, selections and
 * edits, then repaints what changed. The caret, both selection ends and both ends of the pending
 * damage sit in one position list, which edits hand to the field and then clamp to the new text.
 * Moves and edits paint nothing themselves; they widen the damage range and set flags. The event
 * slots end by passing through a common step that flushes these when the event carries a slate.
 * The limited editors add checks around the key slot, trying a character first and taking it out
 * again if the text has grown too far.
 */
#include "text/text_editor.h"

#include "graphics/font.h"
#include "text/char_glyph.h"
#include "text/paragraph.h"
#include "text/text_builder.h"

#include <algorithm>

namespace {

// How far outside the view the caret's line may be for the view to follow it line by line.
constexpr i32 kNearCaret = 32;

// Strict order by paragraph, then character: 0:9 comes before 1:0, and equal positions are not
// before each other.
bool Before(const QVCTextPos& a, const QVCTextPos& b) {
    return a.m_Para < b.m_Para || (a.m_Para == b.m_Para && a.m_Char < b.m_Char);
}

// The character after a position, 0 at a paragraph end (or past the text).
u16 CharAfter(const QVCText& text, const QVCTextPos& pos) {
    QVCParagraph* p = text.GetParagraph(pos.m_Para);
    // A caret may stand at the glyph count, after the last character, where there is no glyph to
    // read.
    if (p == nullptr || pos.m_Char < 0 || pos.m_Char >= static_cast<i32>(p->GetGlyphCount())) return 0;
    const QVCGlyphRef& g = p->m_Glyphs[static_cast<std::size_t>(pos.m_Char)];
    return g ? g->CharCode() : 0;
}

// The 0 that CharAfter gives at a paragraph end never reaches the hook, so a paragraph end counts
// as outside a word.
bool InWord(u16 c) {
    return c != 0 && WordClassHook(c, 0) != 0;
}

// The line holding a position, and its paragraph.
QVCTextLine* LineAt(const QVCText& text, const QVCTextPos& pos, QVCParagraph** paragraph, u16 affinity = 0) {
    QVCParagraph* p = text.GetParagraph(pos.m_Para);
    if (paragraph) *paragraph = p;
    return p ? p->LineOf(pos.m_Char, affinity) : nullptr;
}

// The affinity that keeps a caret at a character on a line: the end of a line broken inside a word is also
// where the next line starts, and a caret placed there from this line stays at its end.
u16 AffinityOn(const QVCParagraph* p, const QVCTextLine* line, i32 c) {
    // With one line ending at 5 and the next starting at 5, LineOf(5) finds the second, so the
    // first line gets 1. On a paragraph's last line the plain lookup finds the same line and the
    // result is 0.
    return c == line->m_End && p->LineOf(c) != line ? 1 : 0;
}

} // namespace

QVCTextEditor::QVCTextEditor(i32 width, i32 viewHeight, i32 fontSize) : m_Field(width, viewHeight), m_Styles(1) {
    TypingStyle().m_FontDesc.SetSize(fontSize);
    TypingStyle().m_FontStale = 1;
    // One entry each for the caret, the selection ends and the damage ends; other methods index
    // the list without checking its size.
    for (int i = 0; i < 5; ++i)
        m_Positions.Add(QVCTextPos{0, 0});
    // Comes after the typing style is set, because the empty paragraph copies it.
    EnsureParagraph();
    m_DrawnHeight = m_Field.m_ContentHeight;
    m_Field.ShowCaret(nullptr, 0, 0, 1);
}

// Relies on MoveCaret and SelectRange keeping the start at or before the end; equal ends mean no
// selection.
bool QVCTextEditor::HasSelection() const {
    return Before(m_Positions[kSelStart], m_Positions[kSelEnd]);
}

void QVCTextEditor::EnsureParagraph() {
    if (m_Field.m_First) return;
    QVCPlainTextBuilder builder(&m_Field);
    builder.Style() = TypingStyle(); // the empty paragraph takes the typing font
    builder.NewParagraph(1);
}

// Shared last step of every edit. The paragraph must exist before the positions are normalised, so
// that they have somewhere to land after all text is deleted. Damage still pending from earlier
// edits is clamped here too.
void QVCTextEditor::AfterEdit() {
    m_CaretAffinity = 0; // the caret follows the edited characters
    EnsureParagraph();
    for (u32 i = 0; i < m_Positions.Count(); ++i)
        m_Positions[i].Normalise(m_Field);
}

void QVCTextEditor::ResetTypingStyle() {
    QVCStyleState fresh;
    QVCFontDesc font;
    m_Field.GetFormatsAt(m_Positions[kCaret], &fresh.m_ParFormat, &fresh.m_CharFormat, &font);
    fresh.SetFontFields(font, QVCFontDesc::kCopyAll);
    fresh.m_CharFormat.m_Highlight = 0; // a selection's highlight is not typed on
    TypingStyle() = fresh;
}

// The size lasts while characters are typed, but the next MoveCaret or SelectRange reloads the
// typing style from the text at the caret.
void QVCTextEditor::SetFontSize(i32 size) {
    TypingStyle().m_FontDesc.SetSize(size);
    TypingStyle().m_FontStale = 1;
}

void QVCTextEditor::AddDamage(const QVCTextPos& from, const QVCTextPos& to) {
    // Works on copies, since callers may pass entries of the position list itself.
    QVCTextPos a = from, b = to;
    a.Normalise(m_Field);
    b.Normalise(m_Field);
    if (Before(b, a)) std::swap(a, b);
    // Damage is one range, not a list: 0:3 to 0:8 joined with 0:6 to 1:2 becomes 0:3 to 1:2, and a
    // gap between two ranges is redrawn as well.
    if (!m_DamagePending) {
        m_Positions[kDamageStart] = a;
        m_Positions[kDamageEnd] = b;
        m_DamagePending = 1;
        return;
    }
    if (Before(a, m_Positions[kDamageStart])) m_Positions[kDamageStart] = a;
    if (Before(m_Positions[kDamageEnd], b)) m_Positions[kDamageEnd] = b;
}

// ---------------------------------------------------------------------------------------------------------
// Caret and selection

void QVCTextEditor::MoveCaret(QVCTextPos pos, bool extend, u16 affinity) {
    const QVCTextPos asked = pos;
    pos.Normalise(m_Field);
    QVCRect rect;
    // References into the position list, so assigning or swapping them changes the selection
    // itself; the old caret is copied because it is compared afterwards.
    QVCTextPos& start = m_Positions[kSelStart];
    QVCTextPos& end = m_Positions[kSelEnd];
    const QVCTextPos caret = m_Positions[kCaret];
    // The old highlight comes off while the ends still describe it; once they move, its range is
    // lost.
    if (HasSelection()) m_Field.SetHighlight(rect, &start, &end, 0);
    if (!extend) {
        AddDamage(start, end);
        start = end = pos;
    } else {
        // Extending changes the highlight only between the old and the new caret, so only that
        // stretch is damaged.
        AddDamage(caret, pos);
        // The caret sits on one end of the selection and the other end is the anchor. From an
        // empty selection at 4, extending to 7 sets start to 7 and the swap gives 4 to 7.
        // Extending on to 2 moves the end, where the caret was, and the swap gives 2 to 4.
        if (caret == start)
            start = pos;
        else
            end = pos;
        if (Before(end, start)) std::swap(start, end);
    }
    m_Positions[kCaret] = pos;
    // Affinity belongs to the exact place asked for, so it is dropped if normalising moved the
    // position.
    m_CaretAffinity = affinity && pos == asked ? 1 : 0;
    ResetTypingStyle();
    if (HasSelection()) m_Field.SetHighlight(rect, &start, &end, 1);
    m_CaretMoved = 1;
}

void QVCTextEditor::SelectRange(QVCTextPos from, QVCTextPos to, bool caretAtStart) {
    from.Normalise(m_Field);
    to.Normalise(m_Field);
    if (Before(to, from)) std::swap(from, to);
    QVCRect rect;
    // The old and new ranges are both damaged, since either may hold text that the other does not
    // cover.
    if (HasSelection()) {
        m_Field.SetHighlight(rect, &m_Positions[kSelStart], &m_Positions[kSelEnd], 0);
        AddDamage(m_Positions[kSelStart], m_Positions[kSelEnd]);
    }
    m_Positions[kSelStart] = from;
    m_Positions[kSelEnd] = to;
    m_Positions[kCaret] = caretAtStart ? from : to;
    m_CaretAffinity = 0;
    ResetTypingStyle();
    if (HasSelection()) {
        m_Field.SetHighlight(rect, &from, &to, 1);
        AddDamage(from, to);
    }
    m_CaretMoved = 1;
}

QVCTextPos QVCTextEditor::LineTarget(i32 direction, u16* affinity) {
    const QVCTextPos caret = m_Positions[kCaret];
    QVCParagraph* p = nullptr;
    QVCTextLine* line = LineAt(m_Field, caret, &p, m_CaretAffinity);
    *affinity = m_CaretAffinity;
    if (line == nullptr) return caret;
    // Measured from the field's edge, not the line's, so differently indented lines align: a line
    // at 20 with the caret 35 into it gives 55, and a target line at 0 is searched at 55. It is
    // taken afresh from the caret on each move, so a short line in between changes the column.
    const i32 x = line->m_X + p->LineX(line, caret.m_Char);
    i32 paragraph = caret.m_Para;
    QVCTextLine* target = line;
    do
        target = direction < 0 ? PrevLine(target, &paragraph) : NextLine(target, &paragraph);
    while (target && target->m_FigureLine);
    // On the first or last line the caret stays put, and the affinity set above keeps it on the
    // line it is shown on.
    if (target == nullptr) return caret;
    QVCParagraph* to = target->m_Paragraph;
    const i32 c = to->CharAtX(target, x - target->m_X, 1);
    *affinity = AffinityOn(to, target, c);
    return QVCTextPos{paragraph, c};
}

QVCTextPos QVCTextEditor::WordTarget(i32 direction) {
    const QVCTextPos caret = m_Positions[kCaret];
    QVCTextPos at = caret, start, end;
    // The first pass tries the word at the caret and accepts it only if its edge lies beyond the
    // caret. Later passes first move by at least one position or return, so the loop ends at the
    // text's edge at the latest.
    for (bool first = true;; first = false) {
        if (!first) {
            // Characters outside words would find the same word again: step over them at once.
            if (direction < 0) {
                if (!at.Prev(m_Field)) return at;
                // Looks one character behind and stops when that one is in a word, leaving the
                // position just after it. In "ab  cd" from 4, it goes to 3, then 2, and stays
                // there because b is at 1.
                QVCTextPos before = at;
                while (before.Prev(m_Field) && !InWord(CharAfter(m_Field, before)))
                    at = before;
            } else {
                if (!at.Next(m_Field)) return at;
                // In "ab  cd" from 2, the step above gives 3 and this loop passes the blank to
                // reach 4, where c starts.
                while (!InWord(CharAfter(m_Field, at)) && at.Next(m_Field)) {
                }
            }
        }
        m_Field.FindWordBounds(at, start, end);
        if (direction < 0 && Before(start, caret)) return start;
        if (direction > 0 && Before(caret, end)) return end;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Editing

void QVCTextEditor::DeleteSpan(const QVCTextPos& from, const QVCTextPos& to) {
    // The field reports the range to redraw in start and end. AfterEdit runs before AddDamage,
    // which needs a text with at least one paragraph to normalise against.
    QVCRect rect;
    QVCTextPos start, end;
    m_Field.DeleteRange(rect, &from, &to, &m_Positions, &start, &end);
    AfterEdit();
    AddDamage(start, end);
    m_CaretMoved = 1;
}

// Returns 1 if something was deleted, which lets Backspace and Delete stop there instead of
// removing a further character.
u16 QVCTextEditor::DeleteSelection() {
    if (!HasSelection()) return 0;
    const QVCTextPos from = m_Positions[kSelStart], to = m_Positions[kSelEnd];
    QVCRect rect;
    // Must precede the deletion, while both ends still match the highlighted text.
    m_Field.SetHighlight(rect, &from, &to, 0);
    DeleteSpan(from, to);
    return 1;
}

void QVCTextEditor::DeleteRange(const QVCTextPos& from, const QVCTextPos& to, const char* replacement) {
    QVCRect rect;
    QVCTextPos start, end;
    m_Field.Replace(rect, &from, &to, replacement, &m_Positions, &start, &end);
    AfterEdit();
    AddDamage(start, end);
    m_CaretMoved = 1;
}

void QVCTextEditor::SetText(const char* markup) {
    // The end position is a marker beyond the text that normalising turns into the real end, so
    // the same pair covers the old text for the replacement and the new text for the damage.
    const QVCTextPos from{0, 0}, to{QVCTextPos::kEnd, QVCTextPos::kEnd};
    DeleteRange(from, to, markup);
    AddDamage(from, to);
    MoveCaret(to, false); // at the end of the new text
}

void QVCTextEditor::TypeCharacter(u16 c) {
    DeleteSelection();
    QVCStyleState& style = TypingStyle();
    QVCGlyphRef glyph(MakeGlyph(m_Field.GetDevice(), style.GetFont(), c));
    // Without a glyph nothing is inserted, though a selection is already gone by then.
    if (!glyph) return;
    QVCRect rect;
    QVCTextPos start, end;
    m_Field.InsertGlyph(rect, m_Positions[kCaret], style.m_CharFormat, glyph, &m_Positions, &start, &end);
    AfterEdit();
    AddDamage(start, end);
    m_CaretMoved = 1;
}

void QVCTextEditor::BreakParagraph() {
    DeleteSelection();
    QVCRect rect;
    QVCTextPos start, end;
    m_Field.InsertText(rect, &m_Positions[kCaret], "\n", &m_Positions, &start, &end);
    AfterEdit();
    AddDamage(start, end);
    m_CaretMoved = 1;
}

// Movement keys only work out a target and share the MoveCaret call at the end. Editing keys
// return before it, because their methods update the positions themselves.
void QVCTextEditor::HandleKey(const QVCTextEvent& e) {
    QVCTextPos target = m_Positions[kCaret];
    u16 affinity = 0;
    switch (e.m_Code) {
    case kLineUp:
    case kLineDown:
        target = LineTarget(e.m_Code == kLineUp ? -1 : 1, &affinity);
        break;
    case kLeft:
        if (e.m_ByWord)
            target = WordTarget(-1);
        else
            target.Prev(m_Field);
        break;
    case kRight:
        if (e.m_ByWord)
            target = WordTarget(1);
        else
            target.Next(m_Field);
        break;
    case kLineStart:
    case kLineEnd: {
        QVCParagraph* p = nullptr;
        const QVCTextLine* line = LineAt(m_Field, target, &p, m_CaretAffinity);
        if (line == nullptr) break;
        // Affinity stays 0 here: a place shared with the line above then counts as the start of
        // this one.
        if (e.m_Code == kLineStart) {
            target.m_Char = line->m_First;
        } else {
            // After the line's last character (a line that wraps at blanks ends before them), on this line.
            target.m_Char = line->m_End;
            affinity = AffinityOn(p, line, line->m_End);
        }
        break;
    }
    case kBackspace:
        // A selection alone is deleted if there is one; otherwise the step back must succeed, so
        // nothing happens at the start of the text.
        if (!DeleteSelection() && target.Prev(m_Field)) DeleteSpan(target, m_Positions[kCaret]);
        return;
    case kDelete:
        if (!DeleteSelection() && target.Next(m_Field)) DeleteSpan(m_Positions[kCaret], target);
        return;
    case kNewParagraph:
        BreakParagraph();
        return;
    case kCharacter:
        TypeCharacter(e.m_Char);
        return;
    default:
        return;
    }
    MoveCaret(target, e.m_Extend != 0, affinity);
}

// ---------------------------------------------------------------------------------------------------------
// Redrawing

void QVCTextEditor::Update(QVCSlate* slate, i32 x, i32 y) {
    // Damage is painted and the scroll corrected before the caret is placed, so that the caret is
    // set against the final text and scroll.
    if (m_DamagePending) {
        const i32 scroll = m_Field.m_Scroll;
        const QVCTextLine* first = LineAt(m_Field, m_Positions[kDamageStart], nullptr);
        const QVCTextLine* last = LineAt(m_Field, m_Positions[kDamageEnd], nullptr);
        QVCTextPos textEnd{QVCTextPos::kEnd, QVCTextPos::kEnd};
        textEnd.Normalise(m_Field);
        // Line rectangles are in text coordinates: a top of 120 with a scroll of 100 is 20 in the
        // view. If a line is not found, that side falls back to the view's edge.
        i32 top = first ? first->m_Rect[1] - scroll : 0;
        i32 bottom = last ? last->m_Rect[3] - scroll : m_Field.m_ViewHeight;
        // Lines that moved or were removed below the damage are redrawn too.
        if (m_Positions[kDamageEnd] == textEnd || m_Field.m_ContentHeight != m_DrawnHeight)
            bottom = m_Field.m_ViewHeight;
        // Clamping to the view leaves an empty area when the damage lies wholly above or below it.
        QVCRect area(0, std::max(top, 0), m_Field.m_ViewWidth, std::min(bottom, m_Field.m_ViewHeight));
        if (!area.IsEmpty()) m_Field.Repaint(slate, x, y, area);
        m_DrawnHeight = m_Field.m_ContentHeight;
        // A text that became shorter is not left scrolled past its end.
        const i32 max = m_Field.GetMaxScroll();
        if (m_Field.m_Scroll > max) m_Field.ScrollTo(slate, x, y, max, 0, 0);
    }
    if (m_CaretMoved) {
        const QVCTextPos& caret = m_Positions[kCaret];
        m_Field.SetCaret(caret.m_Para, caret.m_Char, nullptr, nullptr, slate, x, y, m_CaretAffinity);
        ScrollCaretIntoView(slate, x, y);
    }
    m_DamagePending = 0;
    m_CaretMoved = 0;
}

void QVCTextEditor::ScrollCaretIntoView(QVCSlate* slate, i32 x, i32 y) {
    i32 baseline = 0, above = 0, below = 0;
    // The qualified name picks the QVCText version even if the field's own class has another.
    m_Field.QVCText::GetCaretInfo(m_Positions[kCaret], nullptr, &baseline, &above, &below, nullptr, nullptr,
                                  m_CaretAffinity);
    const i32 top = baseline - above, bottom = baseline + below;
    const i32 scroll = m_Field.m_Scroll;
    // A caret above the view is brought to its top edge. Below it, the distance decides: with a
    // scroll of 100 and a visible height of 200, a caret bottom at 320 is 20 over and scrolls by
    // lines, while one at 350 is 50 over and jumps so that its line is at the top.
    if (top < scroll) {
        m_Field.ScrollTo(slate, x, y, top, scroll - top > kNearCaret, 1);
        return;
    }
    const i32 over = bottom - (scroll + m_Field.VisibleHeight());
    if (over <= 0) return;
    if (over > kNearCaret) {
        m_Field.ScrollTo(slate, x, y, top, 1, 1);
        return;
    }
    while (bottom > m_Field.m_Scroll + m_Field.VisibleHeight()) {
        const i32 before = m_Field.m_Scroll;
        m_Field.ScrollLines(slate, x, y, 1);
        // Ends the loop when the field can scroll no further; otherwise it would never finish.
        if (m_Field.m_Scroll == before) break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Event slots

QVCTextEventResult& QVCTextEditor::Finish(QVCTextEventResult& r, const QVCTextEvent& e) {
    // Without a slate the damage and caret flags stay set and build up until an event that brings
    // one.
    if (e.m_Slate) Update(e.m_Slate, e.m_OriginX, e.m_OriginY);
    r.m_Code = 0;
    r.m_Data = 0;
    return r;
}

// Returns false when nothing is hit, and the caret then stays where it is. A position where a line
// breaks belongs to two lines, so the baseline from the hit test tells which was pointed at: at
// the end of the upper one, affinity becomes 1.
bool QVCTextEditor::PointTarget(const QVCTextEvent& e, QVCTextPos& pos, u16& affinity) {
    i32 baseline = 0;
    affinity = 0;
    if (!m_Field.HitTest(&pos, e.m_X, e.m_Y, nullptr, &baseline, 1, 0)) return false;
    const QVCParagraph* p = m_Field.GetParagraph(pos.m_Para);
    if (p == nullptr) return true;
    for (const QVCTextLine* l = p->m_FirstLine; l; l = l->m_Next)
        if (!l->m_FigureLine && l->m_Baseline == baseline && l->m_End == pos.m_Char) {
            affinity = AffinityOn(p, l, pos.m_Char);
            break;
        }
    return true;
}

QVCTextEventResult& QVCTextEditor::OnMouseDown(QVCTextEventResult& r, const QVCTextEvent& e) {
    QVCTextPos pos;
    u16 affinity = 0;
    if (PointTarget(e, pos, affinity)) MoveCaret(pos, e.m_Extend != 0, affinity);
    return Finish(r, e);
}

QVCTextEventResult& QVCTextEditor::OnMouse1(QVCTextEventResult& r, const QVCTextEvent& e) {
    return Finish(r, e);
}

// Selects the word around the current caret and ignores the event's own point, so the caret must
// have been placed beforehand.
QVCTextEventResult& QVCTextEditor::OnMouse2(QVCTextEventResult& r, const QVCTextEvent& e) {
    QVCTextPos start, end;
    m_Field.FindWordBounds(m_Positions[kCaret], start, end);
    SelectRange(start, end, false);
    return Finish(r, e);
}

QVCTextEventResult& QVCTextEditor::OnMouse3(QVCTextEventResult& r, const QVCTextEvent& e) {
    return Finish(r, e);
}

// Extends the selection to the point regardless of the event's extend flag.
QVCTextEventResult& QVCTextEditor::OnMouse4(QVCTextEventResult& r, const QVCTextEvent& e) {
    QVCTextPos pos;
    u16 affinity = 0;
    if (PointTarget(e, pos, affinity)) MoveCaret(pos, true, affinity);
    return Finish(r, e);
}

QVCTextEventResult& QVCTextEditor::OnKey(QVCTextEventResult& r, const QVCTextEvent& e) {
    HandleKey(e);
    return Finish(r, e);
}

QVCTextEventResult& QVCTextEditor::OnEvent6(QVCTextEventResult& r, const QVCTextEvent& e) {
    return Finish(r, e);
}

// ---------------------------------------------------------------------------------------------------------
// Limits

QVCLimitedTextEditor::QVCLimitedTextEditor(i32 width, i32 viewHeight, i32 maxLines, i32 maxChars, i32 maxHeight)
    : QVCTextEditor(width, viewHeight, 16), m_MaxLines(maxLines), m_MaxChars(maxChars), m_MaxHeight(maxHeight) {}

QVCTextEventResult& QVCLimitedTextEditor::OnKey(QVCTextEventResult& r, const QVCTextEvent& e) {
    QVCEditText& field = GetField();
    i32 lines = 0, chars = 0;
    if (e.m_Code == kNewParagraph) {
        field.GetCounts(nullptr, &lines, nullptr);
        // Refused before anything changes. An empty text counts as one line, so a limit of 1
        // always refuses.
        if (std::max(lines, 1) >= m_MaxLines) {
            r.m_Code = 0;
            r.m_Data = 0;
            return r;
        }
        BreakParagraph();
        return Finish(r, e);
    }
    if (e.m_Code == kCharacter) {
        // Deleted before counting so that the comparison sees only the new character: 10
        // characters with 3 selected give 7 before and 8 after. Counted with the selection, the
        // total would drop and the limits would be skipped.
        DeleteSelection();
        field.GetCounts(nullptr, nullptr, &chars);
        const i32 before = chars;
        // Wrapping and height are known only once the character is in, so it is inserted first and
        // measured after. With a limit of 8 characters, a ninth goes in, is counted and is
        // removed.
        TypeCharacter(e.m_Char);
        field.GetCounts(nullptr, &lines, &chars);
        // Only a character that went in comes out again.
        if (chars > before &&
            (field.m_ContentHeight > m_MaxHeight || std::max(lines, 1) > m_MaxLines || chars > m_MaxChars)) {
            // The caret stands after the inserted character, so one step back spans exactly that
            // character.
            QVCTextPos from = GetPosition(kCaret);
            if (from.Prev(field)) DeleteSpan(from, GetPosition(kCaret));
        }
        return Finish(r, e);
    }
    HandleKey(e);
    return Finish(r, e);
}

// With a limit of one line, new paragraphs are refused and a character that makes the text wrap is
// taken out again.
QVCLineEditor::QVCLineEditor(i32 width, i32 viewHeight, i32 maxChars)
    : QVCLimitedTextEditor(width, viewHeight, 1, maxChars, 32767) {}
