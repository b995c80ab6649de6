// Editing a laid-out text in place: replacing ranges through markup, typing and deleting inside a
// paragraph, formats and highlight, and the caret and line queries of editors.

#include "text/text.h"

#include "graphics/font.h"
#include "text/char_string.h"
#include "text/formats.h"
#include "text/markup.h"
#include "text/paragraph.h"
#include "text/text_builder.h"
#include "text/text_iterator.h"
#include "text/text_writer.h"

#include <algorithm>
#include <utility>

namespace {

constexpr i32 kEnd = QVCTextPos::kEnd;

bool LaidOut(const QVCParagraph* p) {
    return p->m_FirstLine != nullptr;
}

// The running y below a paragraph: below the last laid-out one at or before it, 0 when there is none.
i32 EndOf(const QVCParagraph* p) {
    for (; p; p = p->m_Prev)
        if (LaidOut(p)) {
            const QVCTextLine* l = p->m_LastLine;
            return l->m_RunningTop + (l->m_Rect[3] - l->m_Rect[1]);
        }
    return 0;
}

i32 TopOf(const QVCParagraph* p) {
    return LaidOut(p) ? p->m_Top : EndOf(p->m_Prev);
}

i32 Length(const QVCParagraph* p) {
    return static_cast<i32>(p->GetGlyphCount());
}

QVCTextLine* TextLineBefore(const QVCTextLine* line) {
    QVCTextLine* l = line->m_Prev;
    while (l && l->m_FigureLine)
        l = l->m_Prev;
    return l;
}

i32 IndexOfLine(const QVCParagraph* p, const QVCTextLine* line) {
    i32 i = 0;
    for (const QVCTextLine* l = p->m_FirstLine; l && l != line; l = l->m_Next)
        ++i;
    return i;
}

QVCTextLine* LineAtIndex(const QVCParagraph* p, i32 index) {
    QVCTextLine* l = p->m_FirstLine;
    for (; l && index > 0; --index)
        l = l->m_Next;
    return l;
}

i32 Clamp0(i64 v) {
    return v < 0 ? 0 : v > kEnd ? kEnd : static_cast<i32>(v);
}

// After a paragraph that no longer fits, the later ones hold no lines, as building leaves them; what they
// covered joins the damage.
void DropLinesFrom(QVCParagraph* p, QVCRect& damage) {
    for (; p; p = p->m_Next) {
        JoinRect(damage, p->GetRect());
        p->ForgetLines();
    }
}

// Ends an edit of one paragraph that changed its height by dy: the later paragraphs follow, or, when it no
// longer fits, are left without lines and the text ends where its last line that fits ends.
void FollowEdit(QVCText& text, QVCParagraph* p, i32 dy, u16 fits, QVCRect& damage) {
    if (fits) {
        text.ShiftFollowing(p->m_Next, dy, damage, nullptr);
        return;
    }
    DropLinesFrom(p->m_Next, damage);
    text.m_ContentHeight = EndOf(p);
    text.m_Status = 0;
}

// The glyphs of a paragraph changed at character at (growing by delta). Lays it out again from the line
// before the one that held at, joins what changed into rect and bounds the characters whose drawing
// changed; answers the paragraph's change in height.
i32 RelayoutEdit(QVCParagraph* p, i32 at, i32 delta, QVCRect& rect, i32& startChar, i32& endChar, u16& status) {
    const i32 n = Length(p);
    p->m_Breaks.clear();
    status = 1;
    startChar = at;
    endChar = n;
    // A paragraph that no layout reached stays so; it does not fit either.
    if (!LaidOut(p)) {
        status = 0;
        return 0;
    }
    const QVCTextLine* held = p->LineOf(at);
    const i32 heldIndex = IndexOfLine(p, held);
    const i32 heldFirst = held->m_First, heldEnd = held->m_End;
    const i32 heldAbove = held->m_Baseline - held->m_Rect[1];
    const QVCTextLine* before = TextLineBefore(held);
    const i32 beforeFirst = before ? before->m_First : 0;
    const i32 redoIndex = before ? IndexOfLine(p, before) : 0;
    std::vector<QVCRect> oldRects;
    for (const QVCTextLine* l = LineAtIndex(p, redoIndex); l; l = l->m_Next)
        oldRects.push_back(l->GetRect());
    const i32 oldEnd = EndOf(p);

    i32 y = p->m_Top;
    status = p->Layout(y, before ? beforeFirst + 1 : 0);

    const QVCTextLine* line = LineAtIndex(p, heldIndex);
    const bool sameStart = line && !line->m_FigureLine && line->m_First == heldFirst;
    const bool sameHeight = sameStart && line->m_Baseline - line->m_Rect[1] == heldAbove;
    const bool exact = sameHeight && line->m_End == heldEnd + delta;
    endChar = exact ? line->m_End : n;
    startChar = sameHeight && p->m_Format.m_Justify == 0 ? at : sameStart ? heldFirst : beforeFirst;

    // From the start character's x on its line to the line's end; every later line too unless only
    // that line changed, both as they were and as they are.
    QVCTextLine* first = exact ? LineAtIndex(p, heldIndex) : p->LineOf(startChar);
    if (first == nullptr) return EndOf(p) - oldEnd;
    const i32 firstIndex = IndexOfLine(p, first);
    const i32 left = startChar > first->m_First ? first->m_X + p->LineX(first, startChar) : first->m_Rect[0];
    i32 index = firstIndex;
    for (QVCTextLine* l = first; l; l = l->m_Next, ++index) {
        QVCRect r = l->GetRect();
        if (l == first) r.left = std::max(r.left, std::min(left, r.right));
        JoinRect(rect, r);
        if (exact) break;
    }
    const i32 lastOld = exact ? firstIndex : static_cast<i32>(oldRects.size()) - 1 + redoIndex;
    for (i32 i = std::max(firstIndex, redoIndex); i <= lastOld && i - redoIndex < static_cast<i32>(oldRects.size());
         ++i) {
        QVCRect r = oldRects[static_cast<std::size_t>(i - redoIndex)];
        if (i == firstIndex) r.left = std::max(r.left, std::min(left, r.right));
        JoinRect(rect, r);
    }
    return EndOf(p) - oldEnd;
}

// Normalises every tracked position.
void NormalisePositions(QVCTextPosArray* positions, const QVCText& text) {
    if (positions == nullptr) return;
    for (QVCTextPos& q : positions->m_Items)
        q.Normalise(text);
}

// Gives the typed character at c a run: it joins the run of the character before it (the first run at the
// paragraph start), or one of its own when its format differs.
void AddToRuns(std::vector<QVCFormatRun>& runs, i32 c, const QVCCharFormat& format) {
    if (runs.empty()) {
        runs.push_back(QVCFormatRun{format, 1});
        return;
    }
    std::size_t k = 0;
    i32 s = 0;
    if (c > 0)
        for (; k + 1 < runs.size() && s + static_cast<i32>(runs[k].m_Length) < c; ++k)
            s += static_cast<i32>(runs[k].m_Length);
    QVCFormatRun& run = runs[k];
    const i32 e = s + static_cast<i32>(run.m_Length);
    if (run.m_Length == 0) run.m_Format = format;
    if (run.m_Format == format) {
        ++run.m_Length;
        return;
    }
    if (c >= e && k + 1 < runs.size() && runs[k + 1].m_Format == format) {
        ++runs[k + 1].m_Length;
        return;
    }
    const auto at = runs.begin() + static_cast<std::ptrdiff_t>(k);
    if (c <= s) {
        runs.insert(at, QVCFormatRun{format, 1});
    } else if (c >= e) {
        runs.insert(at + 1, QVCFormatRun{format, 1});
    } else {
        const QVCFormatRun tail{run.m_Format, static_cast<u32>(e - c)};
        run.m_Length = static_cast<u32>(c - s);
        runs.insert(at + 1, {QVCFormatRun{format, 1}, tail});
    }
}

// Takes count characters out of the run holding from, which holds the whole range.
void RemoveFromRuns(std::vector<QVCFormatRun>& runs, i32 from, i32 count) {
    i32 s = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const i32 e = s + static_cast<i32>(runs[k].m_Length);
        if (from < e) {
            runs[k].m_Length -= static_cast<u32>(std::min(count, e - from));
            if (runs[k].m_Length == 0 && runs.size() > 1) {
                runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(k));
                if (k > 0 && k < runs.size() && runs[k - 1].m_Format == runs[k].m_Format) {
                    runs[k - 1].m_Length += runs[k].m_Length;
                    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(k));
                }
            }
            return;
        }
        s = e;
    }
}

const QVCFontDesc& DefaultFontDescription() {
    static const QVCFontDesc* desc = [] {
        QVCFont* f = GetFontTable().GetDefaultFont();
        return new QVCFontDesc(f ? f->GetDesc() : QVCFontDesc());
    }();
    return *desc;
}

// Counts lines as scrolling does: a line counts once the height gathered since the last counted line
// reaches 4 units.
struct LineCounter {
    i32 m_Top = 0;     // of the next counted line
    i32 m_Pending = 0; // gathered towards it
    i32 m_Count = 0;

    // Adds a line's height; true when that completed counted line m_Count - 1, whose top goes to top.
    bool Add(i32 height, i32& top) {
        m_Pending += height;
        if (m_Pending < 4) return false;
        top = m_Top;
        m_Top += m_Pending;
        m_Pending = 0;
        ++m_Count;
        return true;
    }
};

// Hands each line's height to visit in order, the lines of a line's one boxed text in its place when
// nested is set; stops when visit answers false.
template <class Visit>
bool VisitLineHeights(const QVCText& text, u16 nested, u32 depth, Visit& visit) {
    for (const QVCParagraph* p = text.m_First; p; p = p->m_Next)
        for (const QVCTextLine* l = p->m_FirstLine; l; l = l->m_Next) {
            if (nested && depth < QVCMarkupBuilder::kMaxNesting && l->m_End - l->m_First == 1 && l->m_First >= 0 &&
                l->m_First < Length(p)) {
                QVCGlyph* g = p->m_Glyphs[static_cast<std::size_t>(l->m_First)].Get();
                const QVCText* inner = g ? g->GetNestedText() : nullptr;
                if (inner && inner->m_First) {
                    if (!VisitLineHeights(*inner, nested, depth + 1, visit)) return false;
                    continue;
                }
            }
            if (!visit(l->m_Rect[3] - l->m_Rect[1])) return false;
        }
    return true;
}

// Merges the masked fields into the runs over [a, b), splitting them at the ends.
void MergeCharFormat(QVCParagraph* p, i32 a, i32 b, const QVCCharFormat& format, u16 mask) {
    struct Piece {
        i32 m_From, m_To;
        QVCCharFormat m_Format;
    };
    std::vector<Piece> pieces;
    i32 s = 0;
    for (const QVCFormatRun& r : p->m_Runs) {
        const i32 e = s + static_cast<i32>(r.m_Length);
        const i32 from = std::max(s, a), to = std::min(e, b);
        if (from < to) {
            Piece piece{from, to, r.m_Format};
            piece.m_Format.Merge(format, mask);
            pieces.push_back(piece);
        }
        s = e;
    }
    for (const Piece& piece : pieces)
        p->SetFormat(piece.m_From, piece.m_To, piece.m_Format);
}

} // namespace

void JoinRect(QVCRect& acc, const QVCRect& r) {
    if (r.IsEmpty()) return;
    if (acc.IsEmpty()) {
        acc = r;
        return;
    }
    acc.Set(std::min(acc.left, r.left), std::min(acc.top, r.top), std::max(acc.right, r.right),
            std::max(acc.bottom, r.bottom));
}

void OrderedRange(const QVCText& text, const QVCTextPos* from, const QVCTextPos* to, QVCTextPos& a, QVCTextPos& b) {
    a = from ? *from : QVCTextPos{0, 0};
    b = to ? *to : QVCTextPos{kEnd, kEnd};
    a.Normalise(text);
    b.Normalise(text);
    if (b < a) std::swap(a, b);
}

// ---------------------------------------------------------------------------------------------------------
// Caret and lines

void QVCText::GetCaretInfo(const QVCTextPos& at, i32* x, i32* baseline, i32* above, i32* below,
                           u16* atLineStart, u16* atLineEnd, u16 lineEndAffinity) {
    i32 cx = 0, cy = 0, a = 0, b = 0;
    u16 start = 0, end = 0;
    QVCTextPos pos = at;
    pos.Normalise(*this);
    QVCParagraph* p = GetParagraph(pos.m_Para);
    QVCTextLine* line = p ? p->LineOf(pos.m_Char, lineEndAffinity) : nullptr;
    if (line) {
        cx = line->m_X + p->LineX(line, pos.m_Char);
        cy = line->m_Baseline;
        p->LineSpace(line, &a, &b);
        start = pos.m_Char <= line->m_First;
        end = pos.m_Char >= line->m_End;
    }
    if (x) *x = cx;
    if (baseline) *baseline = cy;
    if (above) *above = a;
    if (below) *below = b;
    if (atLineStart) *atLineStart = start;
    if (atLineEnd) *atLineEnd = end;
}

i32 QVCText::LineAtY(i32 y, u16 nearest, i32* lineTop, u16 nested) {
    i32 result = -1, top = 0;
    if (y < 0) {
        result = 0;
    } else {
        LineCounter counter;
        auto visit = [&](i32 height) {
            i32 t = 0;
            if (!counter.Add(height, t) || y >= counter.m_Top) return true;
            const bool next = nearest && counter.m_Top - y < y - t;
            result = next ? counter.m_Count : counter.m_Count - 1;
            top = next ? counter.m_Top : t;
            return false;
        };
        VisitLineHeights(*this, nested, 0, visit);
        if (result < 0) {
            result = counter.m_Count;
            top = m_ContentHeight;
        }
    }
    if (lineTop) *lineTop = top;
    return result;
}

i32 QVCText::YOfLine(i32 n, u16 nested) {
    if (n < 1) return 0;
    LineCounter counter;
    i32 result = m_ContentHeight;
    auto visit = [&](i32 height) {
        i32 t = 0;
        if (!counter.Add(height, t) || counter.m_Count <= n) return true;
        result = t;
        return false;
    };
    VisitLineHeights(*this, nested, 0, visit);
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Replacing ranges

void QVCText::Replace(QVCRect& rect, const QVCTextPos* fromIn, const QVCTextPos* toIn, const char* markup,
                      QVCTextPosArray* positions, QVCTextPos* start, QVCTextPos* end) {
    rect = QVCRect();
    const bool hasText = markup && *markup;
    if (m_First == nullptr) {
        if (start) *start = QVCTextPos{0, 0};
        if (end) *end = QVCTextPos{0, 0};
        if (!hasText) return;
        SetText(markup, kMarkup);
        if (positions)
            for (QVCTextPos& q : positions->m_Items)
                q = QVCTextPos{kEnd, kEnd};
        if (end) *end = QVCTextPos{kEnd, kEnd};
        rect = GetBounds();
        return;
    }
    QVCTextPos from, to;
    OrderedRange(*this, fromIn, toIn, from, to);
    if (!hasText && from.m_Para == to.m_Para) {
        DeleteInParagraph(rect, from.m_Para, from.m_Char, to.m_Char, positions, start, end);
        return;
    }

    // Where each tracked position goes: 0 stays, 1 to the end of the new text, 2 keeps its distance from
    // the end of to's paragraph, 3 follows its paragraph.
    NormalisePositions(positions, *this);
    std::vector<u8> classes;
    if (positions)
        for (const QVCTextPos& q : positions->m_Items)
            classes.push_back(q < from ? 0 : !(to < q) ? 1 : q.m_Para == to.m_Para ? 2 : 3);

    QVCParagraph* first = GetParagraph(from.m_Para);
    QVCParagraph* last = GetParagraph(to.m_Para);
    const i32 lastLength = Length(last);
    const i32 afterTo = lastLength - to.m_Char;

    QVCCharString head, tail, text;
    const QVCTextPos headFrom{from.m_Para, 0}, tailTo{to.m_Para, lastLength};
    Write(head, kMarkup, 0x2, &headFrom, &from);
    Write(tail, kMarkup, 0x2, &to, &tailTo);
    const bool headEmpty = head.m_Length == 0;
    if (headEmpty) WriteFontChange(head, kMarkup, 0x2, m_Device, first->m_Format.m_Font, nullptr);
    // The groups keep style changes of the new text out of the tail.
    text.Append(head.Text());
    if (!headEmpty) text.Append("\\{");
    if (hasText) {
        text.Append("\\{");
        text.Append(markup);
        text.Append("\\}");
    }
    text.Append(tail.Text());
    if (!headEmpty) text.Append("\\}");

    // Out with the old paragraphs.
    const bool unreached = first->IsUnreached();
    const i32 top = TopOf(first);
    const i32 removedHeight = std::max(0, EndOf(last) - top);
    QVCParagraph* before = first->m_Prev;
    QVCParagraph* after = last->m_Next;
    const i32 removed = to.m_Para - from.m_Para + 1;
    for (QVCParagraph* p = first;;) {
        JoinRect(rect, p->GetRect());
        QVCParagraph* next = p->m_Next;
        const bool done = p == last;
        delete p;
        if (done) break;
        p = next;
    }

    // In with the new, built where the old ones began.
    QVCText built(m_Frame, false);
    built.m_Device = m_Device;
    built.m_ContentHeight = top;
    // Paragraphs after one that did not fit are not laid out.
    if (unreached) built.m_Status = 0;
    {
        QVCMarkupBuilder builder(&built);
        builder.Parse(text.Text());
        builder.NewParagraph(1);
    }
    JoinRect(rect, built.GetBounds());
    const i32 newHeight = built.m_ContentHeight - top;
    i32 added = 0;
    for (QVCParagraph* p = built.m_First; p; p = p->m_Next) {
        p->m_Text = this;
        ++added;
    }
    QVCParagraph* newFirst = built.m_First;
    QVCParagraph* newLast = built.m_Last;
    built.m_First = built.m_Last = nullptr;
    QVCParagraph* head0 = newFirst ? newFirst : after;
    QVCParagraph* tail0 = newLast ? newLast : before;
    if (head0) head0->m_Prev = before;
    if (tail0) tail0->m_Next = after;
    if (before)
        before->m_Next = head0;
    else
        m_First = head0;
    if (after)
        after->m_Prev = tail0;
    else
        m_Last = tail0;

    const i32 d = added - removed;
    const i32 newLastLength = newLast ? Length(newLast) : 0;
    const QVCTextPos newEnd{Clamp0(static_cast<i64>(to.m_Para) + d), Clamp0(static_cast<i64>(newLastLength) - afterTo)};
    if (positions)
        for (std::size_t i = 0; i < positions->m_Items.size(); ++i) {
            QVCTextPos& q = positions->m_Items[i];
            if (classes[i] == 1)
                q = newEnd;
            else if (classes[i] == 2)
                q = QVCTextPos{newEnd.m_Para, Clamp0(static_cast<i64>(newLastLength) - (lastLength - q.m_Char))};
            else if (classes[i] == 3)
                q.m_Para = Clamp0(static_cast<i64>(q.m_Para) + d);
        }
    if (start) *start = QVCTextPos{from.m_Para, 0};
    if (end) *end = QVCTextPos{newEnd.m_Para, kEnd};
    if (built.m_Status == 0) {
        DropLinesFrom(after, rect);
        m_ContentHeight = built.m_ContentHeight;
        m_Status = 0;
    } else {
        ShiftFollowing(after, newHeight - removedHeight, rect, nullptr);
    }
}

void QVCText::InsertText(QVCRect& rect, const QVCTextPos* pos, const char* markup, QVCTextPosArray* positions,
                         QVCTextPos* start, QVCTextPos* end) {
    const QVCTextPos at = pos ? *pos : QVCTextPos{kEnd, kEnd};
    Replace(rect, &at, &at, markup, positions, start, end);
}

void QVCText::DeleteRange(QVCRect& rect, const QVCTextPos* from, const QVCTextPos* to, QVCTextPosArray* positions,
                          QVCTextPos* start, QVCTextPos* end) {
    Replace(rect, from, to, nullptr, positions, start, end);
}

void QVCText::ShiftFollowing(QVCParagraph* first, i32 dy, QVCRect& damage, QVCTextPos* end) {
    if (end) *end = QVCTextPos{kEnd, kEnd};
    m_ContentHeight = Clamp0(static_cast<i64>(m_ContentHeight) + dy);
    // The paragraphs left without lines after one that did not fit.
    QVCParagraph* unlaid = first;
    while (unlaid && LaidOut(unlaid))
        unlaid = unlaid->m_Next;
    // In columns nothing moves when nothing changed height, and the status stays.
    if (!m_Frame->IsSingleColumn() && (dy == 0 || first == nullptr) && unlaid == nullptr) return;
    m_Status = 1;
    if (m_Frame->IsSingleColumn()) {
        bool dropped = false;
        // The one before them may have stopped short: it is laid out again with them.
        QVCParagraph* relay = unlaid && unlaid != first ? unlaid->m_Prev : unlaid;
        if (dy != 0)
            for (QVCParagraph* p = first; p != relay; p = p->m_Next) {
                JoinRect(damage, p->GetRect());
                // Moved past the end of the running y, a paragraph is no longer laid out.
                if (static_cast<i64>(EndOf(p)) + dy > 0x7fffffff) {
                    p->ForgetLines();
                    dropped = true;
                    continue;
                }
                p->Move(dy);
                JoinRect(damage, p->GetRect());
            }
        // Where the text now ends there may be room for them.
        if (!dropped && relay) {
            i32 y = EndOf(relay->m_Prev);
            for (QVCParagraph* p = relay; p; p = p->m_Next) {
                JoinRect(damage, p->GetRect());
                p->ForgetLines();
                if (dropped) continue;
                dropped = !p->Layout(y, 0);
                JoinRect(damage, p->GetRect());
            }
            m_ContentHeight = y;
        }
        QVCLineSlot slot;
        m_Frame->GetLineSlot(0, slot);
        m_Status = m_ContentHeight <= slot.m_Room && !dropped ? 1 : 0;
        return;
    }
    i32 y = EndOf(first->m_Prev);
    for (QVCParagraph* p = first; p; p = p->m_Next) {
        JoinRect(damage, p->GetRect());
        p->ForgetLines();
        if (m_Status) {
            m_Status = p->Layout(y, 0);
            JoinRect(damage, p->GetRect());
        }
    }
    m_ContentHeight = y;
}

// ---------------------------------------------------------------------------------------------------------
// Typing and deleting in a paragraph

void QVCText::InsertGlyph(QVCRect& rect, const QVCTextPos& at, const QVCCharFormat& format, QVCGlyphRef& glyph,
                          QVCTextPosArray* positions, QVCTextPos* start, QVCTextPos* end) {
    rect = QVCRect();
    if (!glyph) return;
    if (m_First == nullptr) {
        QVCPlainTextBuilder builder(this);
        builder.NewParagraph(1);
    }
    if (m_First == nullptr) return;
    QVCTextPos pos = at;
    pos.Normalise(*this);
    QVCParagraph* p = GetParagraph(pos.m_Para);
    const i32 c = pos.m_Char;
    NormalisePositions(positions, *this);
    if (positions)
        for (QVCTextPos& q : positions->m_Items)
            if (q.m_Para == pos.m_Para && q.m_Char >= c) ++q.m_Char;

    if (p->m_Glyphs.size() == p->m_Glyphs.capacity()) p->m_Glyphs.reserve(p->m_Glyphs.size() + 64);
    p->m_Glyphs.emplace(p->m_Glyphs.begin() + c, glyph.Take());
    AddToRuns(p->m_Runs, c, format);
    for (QVCKern& k : p->m_Kerns)
        if (k.m_Index >= c) ++k.m_Index;

    i32 first = c, last = c;
    u16 status = 1;
    const i32 dy = RelayoutEdit(p, c, 1, rect, first, last, status);
    if (start) *start = QVCTextPos{pos.m_Para, first};
    if (end) *end = QVCTextPos{pos.m_Para, last};
    FollowEdit(*this, p, dy, status, rect);
}

void QVCText::DeleteInParagraph(QVCRect& rect, i32 paragraph, i32 from, i32 to, QVCTextPosArray* positions,
                                QVCTextPos* start, QVCTextPos* end) {
    rect = QVCRect();
    QVCParagraph* p = GetParagraph(paragraph, &paragraph);
    if (p == nullptr) return;
    const i32 n = Length(p);
    from = std::clamp(from, 0, n);
    to = std::clamp(to, from, n);
    if (start) *start = QVCTextPos{paragraph, from};
    if (end) *end = QVCTextPos{paragraph, from};
    if (from >= to) return;
    const i32 count = to - from;
    NormalisePositions(positions, *this);
    if (positions)
        for (QVCTextPos& q : positions->m_Items)
            if (q.m_Para == paragraph && q.m_Char > from) q.m_Char = q.m_Char > to ? q.m_Char - count : from;

    // One run over the range, so that one run shrinks.
    i32 runStart = 0, runEnd = 0;
    p->RunOf(from, &runStart, &runEnd);
    if (from < runStart || to > runEnd) {
        static const QVCCharFormat kDefault;
        const QVCFormatRun* run = from > 0 ? p->RunOf(from - 1, nullptr, nullptr)
                                  : to < n ? p->RunOf(to, nullptr, nullptr)
                                           : nullptr;
        p->SetFormat(from, to, run ? QVCCharFormat(run->m_Format) : kDefault);
    }
    p->m_Glyphs.erase(p->m_Glyphs.begin() + from, p->m_Glyphs.begin() + to);
    RemoveFromRuns(p->m_Runs, from, count);
    std::vector<QVCKern> kerns;
    for (const QVCKern& k : p->m_Kerns)
        if (k.m_Index < from)
            kerns.push_back(k);
        else if (k.m_Index >= to)
            kerns.push_back({k.m_Index - count, k.m_Extra});
    p->m_Kerns.swap(kerns);

    i32 first = from, last = from;
    u16 status = 1;
    const i32 dy = RelayoutEdit(p, from, -count, rect, first, last, status);
    if (first == last) ++last;
    if (start) *start = QVCTextPos{paragraph, first};
    if (end) *end = QVCTextPos{paragraph, last};
    FollowEdit(*this, p, dy, status, rect);
}

// ---------------------------------------------------------------------------------------------------------
// Formats

void QVCText::ApplyFormat(QVCRect& rect, const QVCTextPos* fromIn, const QVCTextPos* toIn, const QVCParFormat* parFormat,
                          u16 parMask, const QVCCharFormat* charFormat, u16 charMask, const QVCFontDesc* font,
                          u16 fontMask) {
    rect = QVCRect();
    if (parMask == 0) parFormat = nullptr;
    if (charMask == 0) charFormat = nullptr;
    if (fontMask == 0) font = nullptr;
    if (m_First == nullptr || (!parFormat && !charFormat && !font)) return;
    QVCTextPos from, to;
    OrderedRange(*this, fromIn, toIn, from, to);
    const bool relayout = parFormat || font || (charFormat && (charMask & QVCCharFormat::kMaskOffset));
    // A range that ends at a paragraph's start leaves that paragraph alone.
    const i32 lastPara = to.m_Char == 0 && to.m_Para > from.m_Para ? to.m_Para - 1 : to.m_Para;
    QVCParagraph* p = GetParagraph(from.m_Para);
    i32 y = TopOf(p);
    // Where the range ended before: the following paragraphs move by the change.
    const i32 oldEnd = EndOf(GetParagraph(lastPara));
    QVCParagraph* after = nullptr;
    QVCParagraph* failed = nullptr;
    for (i32 index = from.m_Para; p && index <= lastPara; p = p->m_Next, ++index) {
        const i32 a = index == from.m_Para ? from.m_Char : 0;
        const i32 b = index == to.m_Para ? to.m_Char : Length(p);
        if (charFormat && a < b) MergeCharFormat(p, a, b, *charFormat, charMask);
        if (font)
            for (i32 i = a; i < b; ++i)
                ChangeHeldGlyphFont(p->m_Glyphs[static_cast<std::size_t>(i)], *font, fontMask);
        if (parFormat) p->m_Format.Merge(*parFormat, parMask);
        JoinRect(rect, p->GetRect());
        after = p->m_Next;
        if (!relayout || failed) continue;
        if (p->IsUnreached() && index == from.m_Para) {
            failed = p; // after one that did not fit: nothing is laid out
            continue;
        }
        p->Invalidate();
        if (!p->Layout(y, 0)) failed = p;
        JoinRect(rect, p->GetRect());
    }
    if (!relayout) return;
    if (failed) {
        DropLinesFrom(failed->m_Next, rect);
        m_ContentHeight = y;
        m_Status = 0;
    } else {
        ShiftFollowing(after, y - oldEnd, rect, nullptr);
    }
}

void QVCText::SetHighlight(QVCRect& rect, const QVCTextPos* from, const QVCTextPos* to, u16 on) {
    QVCCharFormat format;
    format.m_Highlight = on ? 1 : 0;
    ApplyFormat(rect, from, to, nullptr, 0, &format, QVCCharFormat::kMaskHighlight, nullptr, 0);
}

void QVCText::GetFormatsAt(const QVCTextPos& at, QVCParFormat* parFormat, QVCCharFormat* charFormat, QVCFontDesc* font) {
    QVCTextPos pos = at;
    pos.Normalise(*this);
    QVCParagraph* p = GetParagraph(pos.m_Para);
    if (p == nullptr) {
        if (parFormat) *parFormat = QVCParFormat();
        if (charFormat) *charFormat = QVCCharFormat();
        if (font) *font = DefaultFontDescription();
        return;
    }
    const i32 i = pos.m_Char > 0 ? pos.m_Char - 1 : 0;
    if (parFormat) *parFormat = p->m_Format;
    if (charFormat) {
        const QVCFormatRun* run = p->RunOf(i, nullptr, nullptr);
        *charFormat = run ? run->m_Format : QVCCharFormat();
    }
    if (font) {
        QVCGlyph* g = i < Length(p) ? p->m_Glyphs[static_cast<std::size_t>(i)].Get() : nullptr;
        QVCFont* f = g ? g->GetFont() : nullptr;
        if (f == nullptr) f = p->m_Format.m_Font;
        *font = f ? f->GetDesc() : DefaultFontDescription();
    }
}
