/*
 * Holds a text as a linked list of paragraphs laid out in a frame, and serves drawing, hit-testing
 * and event forwarding from that list. Setting a text stores the device, clears the old
 * paragraphs, changes the frame and then lets a builder parse the new content. A change of frame
 * or device lays the existing paragraphs out again. The text deletes its paragraphs and, when it
 * owns it, its frame. Once a paragraph does not fit, the later ones have no lines, and the code
 * that walks the list allows for that.
 */
#include "text/text.h"

#include "graphics/font.h"
#include "graphics/slate.h"
#include "text/markup.h"
#include "text/paragraph.h"
#include "text/text_builder.h"

#include <algorithm>

// One frame is shared by the texts that have none of their own, so it must never be marked as
// owned: the first such text to go would delete it for the others.
QVCTextFrame* DefaultTextFrame() {
    static QVCTextFrame* frame = new QVCColumnFrame(0, 0x7fffffff, 1, 16);
    return frame;
}

// ---------------------------------------------------------------------------------------------------------
// Positions

void QVCTextPos::Normalise(const QVCText& text) {
    // A paragraph index past the end moves to the end of the last paragraph whatever the character
    // was. With two paragraphs, the last of 5 glyphs, {7, 1} becomes {1, 5}. A negative paragraph
    // becomes 0 but keeps its character, so {-1, 3} becomes {0, 3} if that paragraph is long
    // enough. The character may equal the glyph count, which is the place after the last glyph.
    const i32 count = text.GetParagraphCount();
    if (count == 0) {
        m_Para = m_Char = 0;
        return;
    }
    bool clampedDown = false;
    if (m_Para < 0) m_Para = 0;
    if (m_Para >= count) {
        m_Para = count - 1;
        clampedDown = true;
    }
    const i32 length = static_cast<i32>(text.GetParagraph(m_Para)->GetGlyphCount());
    if (m_Char < 0) m_Char = 0;
    if (m_Char > length || clampedDown) m_Char = length;
}

// The place after a paragraph's last glyph is a position of its own, so going from there to the
// start of the next paragraph takes one step. At the end of the text the position is unchanged and
// the answer is false. The paragraph index should be in range, because GetParagraph clamps it
// while m_Para is not corrected.
bool QVCTextPos::Next(const QVCText& text) {
    QVCParagraph* p = text.GetParagraph(m_Para);
    if (p == nullptr) return false;
    if (m_Char < static_cast<i32>(p->GetGlyphCount())) {
        ++m_Char;
        return true;
    }
    if (p->m_Next == nullptr) return false;
    ++m_Para;
    m_Char = 0;
    return true;
}

bool QVCTextPos::Prev(const QVCText& text) {
    QVCParagraph* p = text.GetParagraph(m_Para);
    if (p == nullptr) return false;
    if (m_Char > 0) {
        --m_Char;
        return true;
    }
    if (p->m_Prev == nullptr) return false;
    --m_Para;
    // Stepping back over a paragraph start lands after the last glyph of the previous paragraph,
    // the mirror of Next.
    m_Char = static_cast<i32>(p->m_Prev->GetGlyphCount());
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Construction and content

QVCText::QVCText() : m_Frame(DefaultTextFrame()), m_Device(&GetScreenMetrics()) {}

QVCText::QVCText(QVCTextFrame* frame, bool owns)
    : m_Frame(frame ? frame : DefaultTextFrame()), m_Device(&GetScreenMetrics()), m_OwnsFrame(frame && owns) {}

QVCText::QVCText(const char* text, u32 format, i32 width, i32 height, u16 columns, i32 gap,
                 QVCDeviceMetrics* device)
    : QVCText() {
    SetTextInColumns(text, format, width, height, columns, gap, device);
}

QVCText::QVCText(const char* text, u32 format, QVCTextFrame* frame, u16 owns, QVCDeviceMetrics* device)
    : QVCText() {
    SetTextInFrame(text, format, frame, owns, device);
}

QVCText::~QVCText() {
    DeleteParagraphs();
    if (m_OwnsFrame) delete m_Frame;
}

void QVCText::DeleteParagraphs() {
    for (QVCParagraph* p = m_First; p;) {
        // The link is read before the paragraph holding it is deleted. Content height and status
        // are left alone here; Clear resets them.
        QVCParagraph* next = p->m_Next;
        delete p;
        p = next;
    }
    m_First = m_Last = nullptr;
}

void QVCText::ReplaceFrame(QVCTextFrame* frame, u16 owns) {
    if (frame == nullptr) frame = DefaultTextFrame(), owns = 0;
    // Passing the current frame again does not delete it; only the ownership flag changes.
    if (m_OwnsFrame && m_Frame != frame) delete m_Frame;
    m_Frame = frame;
    m_OwnsFrame = owns ? 1 : 0;
}

u16 QVCText::SetTextInColumns(const char* text, u32 format, i32 width, i32 height, u16 columns, i32 gap,
                              QVCDeviceMetrics* device) {
    // If the allocation fails, ReplaceFrame receives null and falls back to the default frame,
    // ignoring the ownership passed here.
    return SetTextInFrame(text, format, new (std::nothrow) QVCColumnFrame(width, height, columns, gap), 1, device);
}

u16 QVCText::SetTextInFrame(const char* text, u32 format, QVCTextFrame* frame, u16 owns, QVCDeviceMetrics* device) {
    // The device is assigned directly because SetDevice would lay out the old paragraphs just
    // before they are deleted. Clearing before the frame changes also means that no paragraphs are
    // left when the old frame goes.
    m_Device = device ? device : &GetScreenMetrics();
    Clear();
    ReplaceFrame(frame, owns);
    return SetText(text, format);
}

// Existing paragraphs are not cleared here, so callers that want to replace them call Clear first.
// An unknown format answers 0 and changes nothing.
u16 QVCText::SetText(const char* text, u32 format) {
    if (format == kPlain) {
        QVCPlainTextBuilder builder(this);
        builder.Parse(text);
    } else if (format == kMarkup) {
        QVCMarkupBuilder builder(this);
        builder.Parse(text);
    } else {
        return 0;
    }
    return m_Status;
}

void QVCText::Clear() {
    DeleteParagraphs();
    m_ContentHeight = 0;
    m_Status = 1;
}

void QVCText::SetFrame(QVCTextFrame* frame, u16 owns) {
    ReplaceFrame(frame, owns);
    Relayout();
}

void QVCText::SetDevice(QVCDeviceMetrics* device) {
    m_Device = device ? device : &GetScreenMetrics();
    Relayout();
}

u16 QVCText::Relayout() {
    i32 y = 0;
    u16 status = 1;
    // Paragraphs after the first one that does not fit are left without lines.
    for (QVCParagraph* p = m_First; p; p = p->m_Next) {
        // Old lines are dropped even from paragraphs that are not laid out again, so that none
        // remain from the previous frame or device. y runs on from one paragraph to the next and
        // ends as the content height.
        p->ForgetLines();
        if (status && !p->Layout(y, 0)) status = 0;
    }
    m_ContentHeight = y;
    m_Status = status;
    return status;
}

// The text takes ownership and overwrites both links, so the paragraph must not be in another
// list. Nothing is laid out here.
void QVCText::AppendParagraph(QVCParagraph* paragraph) {
    if (paragraph == nullptr) return;
    paragraph->m_Text = this;
    paragraph->m_Prev = m_Last;
    paragraph->m_Next = nullptr;
    if (m_Last)
        m_Last->m_Next = paragraph;
    else
        m_First = paragraph;
    m_Last = paragraph;
}

QVCParagraph* QVCText::GetParagraph(i32 index, i32* reached) const {
    // An index past the end answers the last paragraph and a negative one the first, with the real
    // index in reached. Null comes back only for an empty text. The list is walked from the start,
    // so the cost grows with the index.
    i32 i = 0;
    QVCParagraph* p = m_First;
    if (p)
        while (i < index && p->m_Next) {
            p = p->m_Next;
            ++i;
        }
    if (reached) *reached = i;
    return p;
}

i32 QVCText::GetParagraphCount() const {
    i32 n = 0;
    for (QVCParagraph* p = m_First; p; p = p->m_Next)
        ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------------------
// Drawing and geometry

void QVCText::Draw(QVCSlate* slate, i32 x, i32 y, const QVCRect* clip, u16 clipMode) {
    if (slate == nullptr) return;
    if (m_First) {
        QVCRect moved;
        const QVCRect* local = nullptr;
        if (clip) {
            moved = *clip;
            // Paragraphs work in the text's own coordinates, so the clip is moved there once
            // instead of moving each paragraph.
            moved.Offset(-x, -y);
            local = &moved;
        }
        QVCParagraph* from = m_First;
        // Skipping relies on tops that increase down the list, which several columns do not give.
        // With tops 0, 40 and 90 and a clip from 50 to 80, drawing starts at the second paragraph,
        // which may reach into the clip, and stops before the third.
        const bool skip = local && m_Frame->IsSingleColumn();
        // Paragraphs without lines (after one that did not fit) have no place to skip to.
        if (skip)
            while (from->m_Next && from->m_Next->m_FirstLine && from->m_Next->m_Top <= local->top)
                from = from->m_Next;
        for (QVCParagraph* p = from; p; p = p->m_Next) {
            if (skip && p != from && p->m_Top >= local->bottom) break;
            p->Draw(slate, x, y, local, clipMode);
        }
    }
    if (m_Status == 0 && m_MarkOverflow) {
        const QVCRect mark(x, y, x + 16, y + 16);
        slate->FillRect(&mark, QVCColour(3));
    }
}

QVCRect QVCText::GetBounds() const {
    QVCRect bounds;
    bool any = false;
    for (QVCParagraph* p = m_First; p; p = p->m_Next) {
        if (p->m_FirstLine == nullptr) continue;
        const QVCRect r = p->GetRect();
        // The first rectangle starts the union by itself, so the initial value of bounds does not
        // widen it. It is returned as it is when no paragraph has lines.
        if (!any) {
            bounds = r;
            any = true;
            continue;
        }
        bounds.Set(std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                   std::max(bounds.bottom, r.bottom));
    }
    return bounds;
}

void QVCText::GetCounts(i32* paragraphs, i32* lines, i32* characters) const {
    i32 np = 0, nl = 0, nc = 0;
    for (QVCParagraph* p = m_First; p; p = p->m_Next) {
        ++np;
        // Characters are counted as glyphs, so something like a table glyph counts as one. Null
        // outputs are skipped.
        nc += static_cast<i32>(p->GetGlyphCount());
        for (QVCTextLine* l = p->m_FirstLine; l; l = l->m_Next)
            ++nl;
    }
    if (paragraphs) *paragraphs = np;
    if (lines) *lines = nl;
    if (characters) *characters = nc;
}

// ---------------------------------------------------------------------------------------------------------
// Hit-testing and events

u16 QVCText::HitTest(QVCTextPos* pos, i32 x, i32 y, i32* outX, i32* outBaseline, u16 round, u16 exact) {
    // The outputs are reset first, so a miss leaves {-1, -1} and not an old position. A point
    // outside the frame is a miss even when exact is off. Inside it, an inexact search that meets
    // no line answers 1 with the end position, while an exact one answers 0.
    if (outX) *outX = 0;
    if (outBaseline) *outBaseline = 0;
    if (pos) *pos = QVCTextPos{-1, -1};
    if (!m_Frame->Contains(x, y)) return 0;
    const u16 found = exact ? 0 : 1;
    i32 index = 0;
    for (QVCParagraph* p = m_First; p; p = p->m_Next, ++index)
        for (QVCTextLine* l = p->m_FirstLine; l; l = l->m_Next) {
            const i32 c = p->HitTestLine(l, x, y, outX, outBaseline, round, exact);
            if (c < 0) continue;
            if (pos) *pos = QVCTextPos{index, c};
            return 1;
        }
    if (!exact && pos) *pos = QVCTextPos{QVCTextPos::kEnd, QVCTextPos::kEnd};
    return found;
}

QVCGlyphRef* QVCText::GlyphAt(QVCTextPos* pos, i32 x, i32 y, i32* outX, i32* outY) {
    QVCTextPos hit;
    if (!HitTest(&hit, x, y, outX, outY, 0, 1)) return nullptr;
    // The position is stored before the glyph check, so a hit after the last glyph sets pos and
    // still answers null. The result points into the paragraph's own glyphs and holds only while
    // those stay unchanged.
    if (pos) *pos = hit;
    QVCParagraph* p = GetParagraph(hit.m_Para);
    if (p == nullptr || hit.m_Char < 0 || hit.m_Char >= static_cast<i32>(p->GetGlyphCount())) return nullptr;
    return &p->m_Glyphs[static_cast<std::size_t>(hit.m_Char)];
}

QVCTextEventResult& QVCText::ForwardEvent(u32 slot, QVCTextEventResult& r, const QVCTextEvent& e) {
    QVCTextPos pos;
    QVCGlyphRef* g = GlyphAt(&pos, e.m_X, e.m_Y, nullptr, nullptr);
    // Without a glyph under the point the result is zeroed, so the caller never sees what r held
    // before.
    if (g == nullptr || !*g) {
        r.m_Code = 0;
        r.m_Data = 0;
        return r;
    }
    // The event is copied so that the receiver fields can be filled in. The second one holds the
    // address of the local pos, so a handler may use it only during the call.
    QVCTextEvent forwarded = e;
    forwarded.m_Receiver[0] = reinterpret_cast<uintptr_t>(this);
    forwarded.m_Receiver[1] = reinterpret_cast<uintptr_t>(&pos);
    return g->Get()->Dispatch(slot, r, forwarded);
}

// The handlers from here on differ only in the slot number, 0 to 6, that the glyph's Dispatch
// receives. Key events also go to the glyph at the event's point, as no other target is kept.
QVCTextEventResult& QVCText::OnMouseDown(QVCTextEventResult& r, const QVCTextEvent& e) {
    return ForwardEvent(0, r, e);
}
QVCTextEventResult& QVCText::OnMouse1(QVCTextEventResult& r, const QVCTextEvent& e) {
    return ForwardEvent(1, r, e);
}
QVCTextEventResult& QVCText::OnMouse2(QVCTextEventResult& r, const QVCTextEvent& e) {
    return ForwardEvent(2, r, e);
}
QVCTextEventResult& QVCText::OnMouse3(QVCTextEventResult& r, const QVCTextEvent& e) {
    return ForwardEvent(3, r, e);
}
QVCTextEventResult& QVCText::OnMouse4(QVCTextEventResult& r, const QVCTextEvent& e) {
    return ForwardEvent(4, r, e);
}
QVCTextEventResult& QVCText::OnKey(QVCTextEventResult& r, const QVCTextEvent& e) {
    return ForwardEvent(5, r, e);
}
QVCTextEventResult& QVCText::OnEvent6(QVCTextEventResult& r, const QVCTextEvent& e) {
    return ForwardEvent(6, r, e);
}
