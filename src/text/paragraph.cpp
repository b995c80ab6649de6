/*
 * Breaks a paragraph's glyphs into lines, places those lines in the slots a frame hands out, and
 * then draws, measures and hit-tests what was placed. Layout asks the frame for a slot at a
 * running y, lets FindLineEnd choose the break, has Render measure the range, and appends the
 * finished line to a linked list that the paragraph owns. Render does both the measuring and the
 * drawing, so a line's layout and its pixels come from the same walk over the glyphs. The break
 * table also stores chunk widths; when empty it is rebuilt on demand, and FindLineEnd needs it
 * filled. Positions down the page come in two kinds: a running y that goes on through the columns,
 * and the y within a column that a slot gives.
 */
#include "text/paragraph.h"

#include "foundation/saturating.h"
#include "graphics/slate.h"
#include "text/char_glyph.h"
#include "text/char_string.h"
#include "text/text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------------------------------------
// Frames

void QVCTextFrame::DrawColumnFrames(QVCSlate*, i32, i32, QVCColour) const {}

// A height below 1 means a column without end. Storing the largest i32 for it also keeps
// GetLineSlot from dividing by zero.
QVCColumnFrame::QVCColumnFrame(i32 width, i32 height, u16 count, i32 gap)
    : m_Width(ClampEdge(width)), m_Height(height < 1 ? 0x7fffffff : height), m_Count(count),
      m_Gap(ClampEdge(gap)) {}

QVCTextFrame* QVCColumnFrame::Clone() const {
    return new (std::nothrow) QVCColumnFrame(m_Width, m_Height, m_Count, m_Gap);
}

// Treats y as a distance down all the columns laid end to end: the quotient by the height is the
// column, the remainder the place in it. With width 50, gap 10 and height 100, y 230 gives column
// 2, x 120, y 30 and room 70. Column -1 tells the caller that there is no slot, and the fields for
// room and position must then not be relied on.
void QVCColumnFrame::GetLineSlot(i32 y, QVCLineSlot& slot) const {
    if (y < 0) {
        slot.m_Column = -1;
        return;
    }
    const i32 column = y / m_Height;
    const i32 inColumn = y % m_Height;
    const i64 x = (static_cast<i64>(m_Width) + m_Gap) * column;
    slot.m_X = ClampEdge(x);
    slot.m_Y = inColumn;
    slot.m_Width = m_Width;
    // An x that the clamp changed lies past the edge limit, so that column counts as not there,
    // just like one beyond the count.
    if (column >= m_Count || x != slot.m_X) {
        slot.m_Column = -1;
        return;
    }
    slot.m_Column = static_cast<i16>(column);
    slot.m_Room = m_Height - inColumn;
    // Layout leaves out the spacing against the previous line at a column's top, and gives up
    // instead of moving on when the slot is in the last column.
    slot.m_AtTop = inColumn == 0;
    slot.m_Last = column == m_Count - 1;
}

// Takes a point relative to the frame. The remainder by the stride tells a column from the gap
// after it: with width 50 and gap 10, x 65 is 5 into column 1 and counts, while x 55 lies in the
// gap and does not.
u16 QVCColumnFrame::Contains(i32 x, i32 y) const {
    if (x < 0 || y < 0 || y >= m_Height) return 0;
    const bool unbounded = m_Width <= 0;
    // Without a width, the stride is made from x itself, so that with no negative gap x lands in
    // column 0 and passes the last test.
    i64 stride = unbounded ? static_cast<i64>(m_Gap) + x + 1 : static_cast<i64>(m_Gap) + m_Width;
    // A negative gap can cancel the width; the division below needs a stride of at least 1.
    if (stride < 1) stride = 1;
    if (x / stride >= m_Count) return 0;
    return (x % stride) < (unbounded ? static_cast<i64>(x) + 1 : m_Width);
}

void QVCColumnFrame::DrawColumnFrames(QVCSlate* slate, i32 x, i32 y, QVCColour colour) const {
    // A frame of unbounded width has no right edge to draw, so nothing is drawn for it.
    if (slate == nullptr || m_Width <= 0) return;
    for (i32 i = 0; i < m_Count; ++i) {
        // The columns that lines can go to: those within the frame's range.
        const i64 column = static_cast<i64>(i) * (static_cast<i64>(m_Width) + m_Gap);
        if (column != ClampEdge(column)) break;
        const i64 left = x + column;
        const i64 bottom = static_cast<i64>(y) + m_Height;
        const QVCRect r(ClampEdge(left), ClampEdge(y), ClampEdge(left + m_Width), ClampEdge(bottom));
        slate->FrameRect(&r, colour);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Helpers

void DistributeEvenly(i32 total, i32* out, i32 n) {
    // Shares differ by at most one and add up to the total exactly, the larger ones coming first:
    // 7 over 3 gives 3, 2, 2 and -7 gives -3, -2, -2.
    if (out == nullptr || n <= 0) return;
    // Widened before the sign is turned, because the lowest i32 has no positive counterpart in 32
    // bits.
    const i64 magnitude = total < 0 ? -static_cast<i64>(total) : total;
    const i64 part = magnitude / n, more = magnitude % n;
    for (i32 i = 0; i < n; ++i) {
        const i64 v = part + (i < more ? 1 : 0);
        out[i] = static_cast<i32>(total < 0 ? -v : v);
    }
}

// Rectangles are left, top, right, bottom. Ones that merely touch do not meet, and out is then all
// zero. The result is worked out before out is written, so out may be a or b; it may also be null
// when just the answer is wanted.
bool IntersectRects(const i32* a, const i32* b, i32* out) {
    const i32 l = std::max(a[0], b[0]), t = std::max(a[1], b[1]);
    const i32 r = std::min(a[2], b[2]), bt = std::min(a[3], b[3]);
    const bool meet = l < r && t < bt;
    if (out) {
        out[0] = meet ? l : 0;
        out[1] = meet ? t : 0;
        out[2] = meet ? r : 0;
        out[3] = meet ? bt : 0;
    }
    return meet;
}

namespace {

// A distance of a paragraph's format down the page, in device units held within the edge limit.
i32 DistanceDown(QVCDimension d, QVCDeviceMetrics* device) {
    return d ? ClampEdge(DimensionToPixels(d, kUnitYp, device)) : 0;
}

const QVCCharFormat& DefaultCharFormat() {
    // Never deleted, so the reference stays good until the very end of the program.
    static const QVCCharFormat* format = new QVCCharFormat;
    return *format;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Paragraphs

QVCParagraph::QVCParagraph(QVCText* text, std::vector<QVCGlyphRef>&& glyphs, std::vector<QVCFormatRun>&& runs,
                           std::vector<QVCKern>&& kerns, const QVCParFormat& format)
    : m_Text(text), m_Glyphs(std::move(glyphs)), m_Format(format), m_Runs(std::move(runs)),
      m_Kerns(std::move(kerns)) {
    // Keeps at least one run, so that RunOf has a format to give even for an empty paragraph.
    if (m_Runs.empty()) m_Runs.push_back(QVCFormatRun{});
}

QVCParagraph::~QVCParagraph() {
    // The lines are raw pointers owned by this paragraph, so they must be freed by hand; the
    // vectors look after themselves.
    DeleteLinesFrom(m_FirstLine);
}

QVCDeviceMetrics* QVCParagraph::GetDevice() const {
    return m_Text ? m_Text->GetDevice() : &GetScreenMetrics();
}

// Cuts the list in front of the given line, then frees that line and all that follow. The line
// must belong to this paragraph, and pointers to the freed lines are dead afterwards.
void QVCParagraph::DeleteLinesFrom(QVCTextLine* line) {
    if (line == nullptr) return;
    if (line->m_Prev)
        line->m_Prev->m_Next = nullptr;
    else
        m_FirstLine = nullptr;
    // Has to be read before the loop, which frees the line it comes from.
    m_LastLine = line->m_Prev;
    while (line) {
        QVCTextLine* next = line->m_Next;
        delete line;
        line = next;
    }
}

// Takes over ownership of the line. Its m_Next is not set here and must already be null, since
// walks over the list stop at null.
void QVCParagraph::AppendLine(QVCTextLine* line) {
    line->m_Prev = m_LastLine;
    if (m_LastLine)
        m_LastLine->m_Next = line;
    else
        m_FirstLine = line;
    m_LastLine = line;
}

// Drops the break table as well as the lines, which is needed once the glyphs themselves change.
// An empty table is the sign for Layout, Measure and Draw to build it again.
void QVCParagraph::Invalidate() {
    ForgetLines();
    m_Breaks.clear();
}

// Keeps the break table and its stored widths, so laying out again costs less than after
// Invalidate.
void QVCParagraph::ForgetLines() {
    DeleteLinesFrom(m_FirstLine);
    m_Top = kNotLaidOut;
}

bool QVCParagraph::IsSpaceChar(i32 index) const {
    const QVCGlyphRef& g = m_Glyphs[static_cast<std::size_t>(index)];
    // A null glyph counts as no space. The index is not checked here, so callers test it against
    // the glyph count first.
    return g && IsBlankChar(g->CharCode());
}

// Gives a position in the table, not a glyph index, and the table's size when there is no later
// break. With breaks at 4, 9 and 12, index 3 gives 0 and index 4 gives 1.
std::size_t QVCParagraph::FirstBreakAfter(i32 index) const {
    const auto it = std::upper_bound(m_Breaks.begin(), m_Breaks.end(), index,
                                     [](i32 i, const BreakEntry& b) { return i < b.m_Index; });
    return static_cast<std::size_t>(it - m_Breaks.begin());
}

// An entry with index i means that a line may end just before glyph i. A break falls in front of a
// space and behind a break point; if a blank is both, "ab cd" gets entries 2, 3 and 5. The loop
// makes the indexes strictly ascending, which the binary searches in this table rely on. The width
// -32767 marks a chunk not measured yet.
void QVCParagraph::MakeBreaks() {
    m_Breaks.clear();
    const i32 n = static_cast<i32>(m_Glyphs.size());
    for (i32 i = 1; i < n; ++i) {
        const QVCGlyphRef& g = m_Glyphs[static_cast<std::size_t>(i)];
        const QVCGlyphRef& before = m_Glyphs[static_cast<std::size_t>(i - 1)];
        if ((g && g->IsSpace()) || (before && before->IsBreakPoint())) m_Breaks.push_back({i, -32767});
    }
    // The paragraph's end is always a break, so the table is not empty even when there are no
    // glyphs.
    m_Breaks.push_back({n, -32767});
}

// ---------------------------------------------------------------------------------------------------------
// Measuring and drawing

struct QVCParagraph::RenderTarget {
    // Carries the drawing side of Render. When Render gets a null target instead, the same walk
    // just measures.
    RenderTarget(QVCSlate* s, i32 x0, i32 base, i32 lineTop, i32 lineBottom)
        : slate(s), x(x0), baseline(base), top(lineTop), bottom(lineBottom) {}
    QVCSlate* slate;
    i32 x, baseline; // where the range starts
    i32 top, bottom; // the line's extent, for backgrounds

    // The slate x of an offset from where the range starts.
    i32 At(i64 dx) const { return ClampEdge(x + dx); }

    // Consecutive text of one font, colour and baseline, drawn with one call.
    QVCFont* font = nullptr;
    // batchEnd is where the next piece must begin to join the batch.
    i32 batchX = 0, batchY = 0, batchEnd = 0;
    QVCColour colour;
    QVCColour back; // what the text lies on, for fonts that blend into it
    char bytes[256];
    u32 count = 0;

    // Sets the state afresh for each batch, because boxes and fills drawn in between may have
    // changed it. Text is drawn transparent since its background, if any, has already been filled.
    void Flush() {
        if (count == 0) return;
        QVCDrawState* state = slate->GetDrawState();
        state->SetFont(font);
        state->SetTextColour(colour);
        state->SetBackColour(back);
        state->SetTransparentText(1);
        slate->DrawText(batchX, batchY, bytes, static_cast<i32>(count));
        count = 0;
    }
    void Add(QVCFont* f, i32 x0, i32 y, const QVCColour& c, const QVCColour& b, const char* text, u32 n, i32 width) {
        // The batch goes out when the new piece differs in look or baseline, does not start where
        // the batch ends, or would overfill the buffer: 200 bytes waiting plus 60 more exceed 256.
        // Afterwards the piece fits, because Render makes no chunk longer than 256 bytes.
        if (count && (f != font || y != batchY || c != colour || b != back || x0 != batchEnd || count + n > sizeof bytes))
            Flush();
        if (count == 0) {
            font = f;
            batchX = x0;
            batchY = y;
            colour = c;
            back = b;
        }
        std::memcpy(bytes + count, text, n);
        count += n;
        batchEnd = ClampEdge(i64{x0} + width);
    }
    void Fill(i32 left, i32 right, const QVCColour& c) {
        if (right <= left) return;
        // Waiting text has to be drawn first, or it would land on top of a fill that comes after
        // it.
        Flush();
        const QVCRect r(left, top, right, bottom);
        slate->FillRect(&r, c);
    }
};

// Walks the glyphs from first up to end and adds up width, height and depth, drawing as it goes if
// t is given. A line, when given, adds its justification gaps. lastOfLine is the one index at
// which a glyph hidden within lines is shown. With figureLine false, figure blocks are counted but
// take no space. resetStretch sets stretchable glyphs back to 0 before they are measured. An empty
// range leaves out at its defaults.
void QVCParagraph::Render(RenderTarget* t, const QVCTextLine* line, i32 first, i32 end, i32 lastOfLine,
                          bool figureLine, bool resetStretch, QVCRangeMetrics& out) {
    out = QVCRangeMetrics();
    const i32 n = static_cast<i32>(m_Glyphs.size());
    if (first < 0) first = 0;
    if (end > n) end = n;
    if (first >= end) return;
    QVCDeviceMetrics* device = GetDevice();
    static const std::vector<QVCKern>* const kNone = new std::vector<QVCKern>;
    const std::vector<QVCKern>& adjustments = line ? line->m_Adjustments : *kNone;
    const auto before = [](const QVCKern& k, i32 index) { return k.m_Index < index; };
    // Cursors into the adjustments, kerns, breaks and runs move along with i, so a range is walked
    // once instead of being searched per glyph. The lower bounds need adjustments and kerns in
    // ascending glyph order.
    std::size_t ai = static_cast<std::size_t>(
        std::lower_bound(adjustments.begin(), adjustments.end(), first, before) - adjustments.begin());
    std::size_t ki =
        static_cast<std::size_t>(std::lower_bound(m_Kerns.begin(), m_Kerns.end(), first, before) - m_Kerns.begin());
    std::size_t bi = FirstBreakAfter(first);
    // The run covering first.
    std::size_t ri = 0;
    i32 runEnd = m_Runs.empty() ? 0x7fffffff : static_cast<i32>(m_Runs[0].m_Length);
    while (first >= runEnd && ri + 1 < m_Runs.size()) {
        ++ri;
        runEnd += static_cast<i32>(m_Runs[ri].m_Length);
    }
    // Glyphs beyond the summed run lengths take the last run's format.
    if (first >= runEnd) runEnd = 0x7fffffff;
    // No run has this index, so the first glyph forces the offset to be worked out; after that it
    // is converted once per run.
    std::size_t offsetRun = static_cast<std::size_t>(-1);
    i32 offset = 0;
    // Held within the frame's range, whatever the glyphs' widths add up to.
    i64 x = 0;
    i64 height = 0, depth = 0;
    i32 i = first;
    while (i < end) {
        while (i >= runEnd && ri + 1 < m_Runs.size()) {
            ++ri;
            runEnd += static_cast<i32>(m_Runs[ri].m_Length);
        }
        if (i >= runEnd) runEnd = 0x7fffffff;
        const QVCCharFormat& run = m_Runs.empty() ? DefaultCharFormat() : m_Runs[ri].m_Format;
        if (offsetRun != ri) {
            offsetRun = ri;
            offset = run.m_Offset ? DimensionToPixels(run.m_Offset, kUnitYp, device) : 0;
        }
        QVCGlyph* g = m_Glyphs[static_cast<std::size_t>(i)].Get();
        // A skipped glyph loses its kerns too: the loops below pass over entries with smaller
        // indexes and add just those for the current glyph. PrefixWidths has to follow the same
        // rule.
        if (g == nullptr || (g->HiddenInLine() && i != lastOfLine)) {
            ++i;
            continue;
        }
        i64 extra = 0;
        for (; ai < adjustments.size() && adjustments[ai].m_Index <= i; ++ai)
            if (adjustments[ai].m_Index == i) extra += adjustments[ai].m_Extra;
        for (; ki < m_Kerns.size() && m_Kerns[ki].m_Index <= i; ++ki)
            if (m_Kerns[ki].m_Index == i) extra += m_Kerns[ki].m_Extra;
        if (extra) {
            // The gap takes the run's plain background, not the highlight. A negative extra pulls
            // the next glyph back and fills nothing.
            if (t && !run.m_Transparent) t->Fill(t->At(x), t->At(x + extra), run.m_BackColour);
            x = ClampEdge(x + extra);
        }
        const bool highlight = run.m_Highlight != 0;
        const bool filled = highlight || !run.m_Transparent;
        const QVCColour& back = highlight ? run.m_HighBackColour : run.m_BackColour;
        const QVCColour& ink = highlight ? run.m_HighTextColour : run.m_TextColour;
        QVCFont* font = g->GetFont();
        if (font == nullptr) {
            // A figure within a text line takes no width or height here. The count makes Layout
            // call PlaceFigures, which gives it a line of its own, and that line is rendered with
            // figureLine set.
            if (g->IsFigureBlock() && !figureLine) {
                ++out.m_Figures;
                ++i;
                continue;
            }
            if (g->IsStretchable()) {
                ++out.m_Stretchables;
                // Stretch left from an earlier justification would otherwise count as part of the
                // natural width.
                if (resetStretch) g->SetStretch(0);
            }
            i32 w = 0, h = 0, d = 0;
            g->GetExtents(&w, &h, &d);
            if (t) {
                if (filled) t->Fill(t->At(x), t->At(x + w), back);
                // Queued text must be out before the glyph draws itself, to keep the painting
                // order and because the glyph may change the draw state.
                t->Flush();
                t->slate->GetDrawState()->SetBrushColour(run.m_RuleColour);
                g->Draw(t->slate, t->At(x), ClampEdge(i64{t->baseline} + offset), run);
            }
            // A positive offset moves the glyph down, so it takes from the height and adds to the
            // depth: height 10 and depth 3 with offset 4 reach 6 above the baseline and 7 below.
            height = std::max(height, i64{h} - offset);
            depth = std::max(depth, i64{d} + offset);
            x = ClampEdge(x + w);
            ++i;
            continue;
        }
        // A chunk of text in one font, up to the next gap, break, run or font change. A whole chunk between
        // two breaks keeps its width in the break table.
        BreakEntry* cache = nullptr;
        // A stored width covers a chunk from one break, or the paragraph's start, to the next
        // break. It can be used or filled just when this chunk starts exactly there.
        if (bi < m_Breaks.size() && (bi == 0 ? 0 : m_Breaks[bi - 1].m_Index) == i) cache = &m_Breaks[bi];
        i32 w = -1;
        i32 j = i;
        char bytes[264];
        u32 count = 0;
        // The quick way is for measuring alone, since drawing needs the bytes. The whole chunk
        // must also lie within the range asked for.
        if (cache && cache->m_Width != -32767 && cache->m_Index <= end && !t) {
            w = cache->m_Width;
            j = cache->m_Index;
        } else {
            while (j < end) {
                QVCGlyph* gj = m_Glyphs[static_cast<std::size_t>(j)].Get();
                if (gj == nullptr || gj->GetFont() != font) break;
                // The checks skip the chunk's first glyph: its kerns are already in x and its run
                // already chosen, and the chunk has to hold at least one glyph for the walk to go
                // on.
                if (j > i) {
                    if (j >= runEnd) break;
                    if (bi < m_Breaks.size() && m_Breaks[bi].m_Index == j) break;
                    if (ai < adjustments.size() && adjustments[ai].m_Index == j) break;
                    if (ki < m_Kerns.size() && m_Kerns[ki].m_Index == j) break;
                    if (gj->HiddenInLine() && j != lastOfLine) break;
                }
                char piece[8];
                const u32 k = gj->AppendChars(piece, sizeof piece);
                // Matches the size of the batch buffer in RenderTarget, which takes a chunk whole.
                if (count + k > 256) break;
                std::memcpy(bytes + count, piece, k);
                count += k;
                ++j;
            }
            if (j == i) j = i + 1; // a glyph of more than 256 bytes: passed over
            // When drawing, the bytes were needed but the width may be known already.
            if (cache && cache->m_Index == j && cache->m_Width != -32767) {
                w = cache->m_Width;
            } else {
                w = FontTextWidth(font, bytes, count);
                // A chunk ending in a glyph shown only at line ends has no one width.
                if (cache && cache->m_Index == j && !m_Glyphs[static_cast<std::size_t>(j - 1)]->HiddenInLine())
                    cache->m_Width = w;
            }
        }
        const i32* metrics = font->GetMetrics();
        height = std::max(height, i64{metrics[0]} - offset);
        depth = std::max(depth, i64{metrics[1]} + offset);
        if (t) {
            if (filled) t->Fill(t->At(x), t->At(x + w), back);
            // Added after the fill, so that the background lies under its own text.
            t->Add(font, t->At(x), ClampEdge(i64{t->baseline} + offset), ink, back, bytes, count, w);
        }
        x = ClampEdge(x + w);
        i = j;
        // Brings bi back to the first break after i, which the test for a stored width depends on.
        while (bi < m_Breaks.size() && m_Breaks[bi].m_Index <= i)
            ++bi;
    }
    out.m_Width = static_cast<i32>(x);
    out.m_Height = ClampEdge(height);
    out.m_Depth = ClampEdge(depth);
    // The last batch is still waiting at this point and would otherwise not be drawn.
    if (t) t->Flush();
}

// With a line, a glyph hidden within lines counts just if the range reaches the line's last glyph;
// without one, the range is taken as a line of its own. Stretch is left as Justify set it, so the
// result matches what Draw puts on the slate.
void QVCParagraph::Measure(i32 first, i32 end, const QVCTextLine* line, QVCRangeMetrics& out) {
    if (m_Breaks.empty()) MakeBreaks();
    const i32 last = line ? line->m_End - 1 : end - 1;
    Render(nullptr, line, first, end, last, line && line->m_FigureLine, false, out);
}

// Measures the range as if it were a whole line, without justification gaps.
i32 QVCParagraph::MeasureWidth(i32 first, i32 end) {
    QVCRangeMetrics m;
    Render(nullptr, nullptr, first, end, end - 1, false, false, m);
    return m.m_Width;
}

// Draws the lines already laid out, moved by x and y. The clip picks whole lines and is compared
// before that move, in the coordinates of the line rectangles. Mode 0 skips lines that do not meet
// it, mode 1 lines wholly above or below it, and mode 2 lines not entirely inside it.
void QVCParagraph::Draw(QVCSlate* slate, i32 x, i32 y, const QVCRect* clip, u16 clipMode) {
    if (slate == nullptr) return;
    if (m_Breaks.empty()) MakeBreaks();
    QVCSavedDrawState saved(slate);
    for (QVCTextLine* line = m_FirstLine; line; line = line->m_Next) {
        if (clip) {
            const i32 top = line->m_Rect[1], bottom = line->m_Rect[3];
            const i32 c[4] = {clip->left, clip->top, clip->right, clip->bottom};
            if (clipMode == 0 && !IntersectRects(line->m_Rect, c, nullptr)) continue;
            if (clipMode == 1 && (bottom <= clip->top || top >= clip->bottom)) continue;
            if (clipMode == 2 && (line->m_Rect[0] < clip->left || top < clip->top || line->m_Rect[2] > clip->right ||
                                  bottom > clip->bottom))
                continue;
        }
        RenderTarget t(slate, ClampEdge(i64{x} + line->m_X), ClampEdge(i64{y} + line->m_Baseline),
                       ClampEdge(i64{y} + line->m_Rect[1]), ClampEdge(i64{y} + line->m_Rect[3]));
        QVCRangeMetrics m;
        Render(&t, line, line->m_First, line->m_End, line->m_End - 1, line->m_FigureLine != 0, false, m);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Line breaking and layout

// The running sums of glyph widths as a range from a start measures them. They add up exactly while the
// magnitudes summed stay within the edge limit, so that no step of the measuring pass is held at it.
struct QVCParagraph::PrefixWidths {
    struct Sums {
        i64 m_Width; // of glyphs m_Base up to this one, those shown only at a line end left out
        i64 m_Size;  // the same glyphs' kerns and advances by magnitude, all of them
        i64 m_Last;  // what the glyph before adds when the range ends with it and it is shown only there
    };
    bool m_Sorted = false; // the kerns in glyph order, as the measuring pass takes them
    i32 m_Base = 0;
    std::size_t m_Kern = 0;   // the first kern of the glyphs not summed yet
    // Holds one entry more than the glyphs summed, the first being zero, so that a range is the
    // difference of two entries.
    std::vector<Sums> m_Sums; // [i]: before glyph m_Base + i
};

// Measures a range by subtracting two running sums, which makes the many tries of FindLineEnd
// cheap. Glyphs 5, 6 and 7 wide give sums 0, 5, 11 and 18, and the range from 1 to 3 is 18 - 5 =
// 13. Unsorted kerns and odd ranges go to the plain measuring pass instead.
i32 QVCParagraph::MeasureWidth(PrefixWidths& c, i32 first, i32 end) {
    const i32 n = static_cast<i32>(m_Glyphs.size());
    if (!c.m_Sorted || first < 0 || end <= first || end > n) return MeasureWidth(first, end);
    const i32 summed = c.m_Base + static_cast<i32>(c.m_Sums.size()) - 1;
    // Sums can grow at the end but not at the front, nor leave a hole, so a start outside what is
    // summed begins anew.
    if (c.m_Sums.empty() || first < c.m_Base || first > summed) {
        c.m_Base = first;
        c.m_Sums.assign(1, PrefixWidths::Sums{0, 0, 0});
        c.m_Kern = static_cast<std::size_t>(
            std::lower_bound(m_Kerns.begin(), m_Kerns.end(), first,
                             [](const QVCKern& k, i32 index) { return k.m_Index < index; }) -
            m_Kerns.begin());
    } else if (first - c.m_Base > 4096 && static_cast<std::size_t>(first - c.m_Base) > c.m_Sums.size() / 2) {
        // Lines only go forward: the sums before the start are let go.
        c.m_Sums.erase(c.m_Sums.begin(), c.m_Sums.begin() + (first - c.m_Base));
        // The base moves by as many glyphs as entries were erased, so [i] still stands for m_Base
        // + i. The remaining sums keep their old totals, which does no harm as just differences
        // are used.
        c.m_Base = first;
    }
    // Goes on where the last call stopped; m_Kern likewise stays at the first kern not yet used.
    for (i32 i = c.m_Base + static_cast<i32>(c.m_Sums.size()) - 1; i < end; ++i) {
        i64 kern = 0, size = 0;
        for (; c.m_Kern < m_Kerns.size() && m_Kerns[c.m_Kern].m_Index <= i; ++c.m_Kern)
            if (m_Kerns[c.m_Kern].m_Index == i) {
                kern += m_Kerns[c.m_Kern].m_Extra;
                size += std::abs(i64{m_Kerns[c.m_Kern].m_Extra});
            }
        QVCGlyph* g = m_Glyphs[static_cast<std::size_t>(i)].Get();
        i64 advance = 0;
        bool hidden = false;
        if (g) {
            hidden = g->HiddenInLine() != 0;
            if (QVCFont* font = g->GetFont()) {
                char piece[8];
                const u32 k = g->AppendChars(piece, sizeof piece);
                advance = FontTextWidth(font, piece, k);
                // For a glyph of several bytes each byte's width is added by magnitude, so parts
                // that cancel out still count towards the limit.
                if (k == 1)
                    size += std::abs(advance);
                else
                    for (u32 b = 0; b < k; ++b)
                        size += std::abs(i64{FontTextWidth(font, piece + b, 1)});
            } else if (!g->IsFigureBlock()) {
                i32 w = 0, h = 0, d = 0;
                g->GetExtents(&w, &h, &d);
                advance = w;
                size += std::abs(advance);
            }
        }
        const PrefixWidths::Sums& before = c.m_Sums.back();
        // A hidden glyph adds nothing to the running width; its share goes to m_Last, which is
        // used just when a range ends with it. The reference before is read while the new entry is
        // built, ahead of any regrowth of the vector.
        c.m_Sums.push_back({before.m_Width + (g && !hidden ? kern + advance : 0), before.m_Size + size,
                            hidden ? kern + advance : 0});
    }
    const PrefixWidths::Sums& a = c.m_Sums[static_cast<std::size_t>(first - c.m_Base)];
    const PrefixWidths::Sums& b = c.m_Sums[static_cast<std::size_t>(end - c.m_Base)];
    // Past the limit the measuring pass may clamp on the way, and a plain difference would no
    // longer agree with it.
    if (b.m_Size - a.m_Size > kEdgeLimit) return MeasureWidth(first, end);
    return static_cast<i32>(b.m_Width - a.m_Width + b.m_Last);
}

// Returns the index at which the line from start ends. It guesses a break about available / 6
// glyphs on, then walks back or forward to the last one that fits: start 100 with 300 available
// begins looking at glyph 150. For a start before the end the result is always beyond start, so
// Layout makes progress.
i32 QVCParagraph::FindLineEnd(i32 start, i32 available, PrefixWidths& widths) {
    const i32 n = static_cast<i32>(m_Glyphs.size());
    const std::size_t k0 = FirstBreakAfter(start);
    if (k0 >= m_Breaks.size()) return n;
    const i64 guessAt = std::min<i64>(static_cast<i64>(start) + available / 6, n);
    // The first entry from k0 on at or after the guess, else the last.
    std::size_t k = static_cast<std::size_t>(
        std::lower_bound(m_Breaks.begin() + static_cast<std::ptrdiff_t>(k0), m_Breaks.end() - 1, guessAt,
                         [](const BreakEntry& b, i64 index) { return b.m_Index < index; }) -
        m_Breaks.begin());
    i32 w = MeasureWidth(widths, start, m_Breaks[k].m_Index);
    if (w > available) {
        while (k > k0 && w > available) {
            --k;
            w = MeasureWidth(widths, start, m_Breaks[k].m_Index);
        }
    } else {
        while (k + 1 < m_Breaks.size()) {
            const i32 next = MeasureWidth(widths, start, m_Breaks[k + 1].m_Index);
            if (next > available) break;
            ++k;
            w = next;
        }
    }
    if (w <= available) {
        // Blanks at the end of a line are left outside it, so they do not count in its width;
        // Layout then passes over them. At the paragraph's end they stay in the line.
        if (m_Breaks[k].m_Index != n)
            while (k > k0 && IsSpaceChar(m_Breaks[k].m_Index - 1))
                --k;
        return m_Breaks[k].m_Index;
    }
    // Not even the first word fits: break inside it.
    i32 lo = start, hi = m_Breaks[k0].m_Index; // lo fits (empty), hi does not
    // Halves the distance between a length that fits and one that does not, measuring single
    // glyphs now that no break helps.
    while (hi - lo > 1) {
        const i32 mid = lo + (hi - lo) / 2;
        if (MeasureWidth(widths, start, mid) <= available)
            lo = mid;
        else
            hi = mid;
    }
    // Takes one glyph even if it is too wide or the room is negative; an empty line would keep
    // Layout in place forever.
    return lo > start ? lo : start + 1;
}

// Spreads the room left over the line's stretchable glyphs, or over its 0x20 characters if it has
// none. With 100 available, a natural width of 93 and three spaces, the gaps are 3, 2 and 2. A
// line that is too wide gets negative shares. m_Width must hold the natural width on entry.
void QVCParagraph::Justify(QVCTextLine* line, i32 available) {
    line->m_Adjustments.clear();
    const i32 extra = available - line->m_Width;
    std::vector<i32> points;
    const bool stretchables = line->m_Stretchables > 0;
    for (i32 i = line->m_First; i < line->m_End; ++i) {
        QVCGlyph* g = m_Glyphs[static_cast<std::size_t>(i)].Get();
        if (g == nullptr) continue;
        if (stretchables ? g->IsStretchable() != 0 : g->CharCode() == 0x20) points.push_back(i);
    }
    // Set even when nothing can take the extra, so the line then counts as filling the whole width
    // for hit testing.
    line->m_Width = available;
    if (points.empty()) return;
    std::vector<i32> shares(points.size());
    DistributeEvenly(extra, shares.data(), static_cast<i32>(points.size()));
    for (std::size_t p = 0; p < points.size(); ++p) {
        if (stretchables)
            m_Glyphs[static_cast<std::size_t>(points[p])]->SetStretch(shares[p]);
        else if (shares[p] != 0)
            line->m_Adjustments.push_back({points[p], shares[p]});
    }
}

// Gives each figure block of a text line a line of its own right after it and moves y below them.
// Returns 0 when the frame has no room left or memory runs out; y and the list may have moved on
// by then.
u16 QVCParagraph::PlaceFigures(QVCTextLine* line, i32& y) {
    QVCTextFrame* frame = m_Text ? m_Text->GetFrame() : DefaultTextFrame();
    for (i32 i = line->m_First; i < line->m_End; ++i) {
        QVCGlyph* g = m_Glyphs[static_cast<std::size_t>(i)].Get();
        if (g == nullptr || !g->IsFigureBlock()) continue;
        i32 w = 0, h = 0, d = 0;
        g->GetExtents(&w, &h, &d);
        QVCLineSlot slot;
        frame->GetLineSlot(y, slot);
        const i64 extent = static_cast<i64>(h) + d;
        // Skips to the next column until the figure fits, since it cannot be split. In the last
        // column there is nowhere to go, and the test below fails.
        while (slot.m_Column != -1 && slot.m_Room < extent && !slot.m_Last) {
            if (static_cast<i64>(y) + slot.m_Room > 0x7fffffff) return 0;
            y += slot.m_Room;
            slot = QVCLineSlot();
            frame->GetLineSlot(y, slot);
        }
        if (slot.m_Column == -1 || slot.m_Room < extent || y + extent > 0x7fffffff) return 0;
        auto* figure = new (std::nothrow) QVCTextLine(this);
        if (figure == nullptr) return 0;
        figure->m_First = i;
        figure->m_End = i + 1;
        figure->m_FigureLine = 1;
        figure->m_Width = w;
        figure->m_Height = h;
        figure->m_Depth = d;
        figure->m_Figures = 1;
        // 2 puts the figure at the right, 1 and 3 in the middle, and anything else at the left.
        const u32 j = m_Format.m_FigureJustify;
        const i64 room = i64{slot.m_Width} - w;
        figure->m_X = ClampEdge(j == 2               ? slot.m_X + room
                                : (j == 1 || j == 3) ? slot.m_X + room / 2
                                                     : slot.m_X);
        figure->m_Baseline = slot.m_Y + h;
        figure->m_RunningTop = y;
        // The rectangle spans the slot's full width, so a hit beside the figure still finds its
        // line.
        figure->m_Rect[0] = slot.m_X;
        figure->m_Rect[1] = slot.m_Y;
        figure->m_Rect[2] = slot.m_X + slot.m_Width;
        figure->m_Rect[3] = slot.m_Y + h + d;
        AppendLine(figure);
        y += h + d;
    }
    return 1;
}

// Places lines from y on and leaves y below the last one. If y is where the paragraph already
// stands, lines before start are kept; otherwise all are made anew and start is ignored. Returns 1
// when all glyphs are placed, and 0 when the frame or memory runs out, with the lines placed so
// far still in the list.
u16 QVCParagraph::Layout(i32& y, i32 start) {
    QVCTextFrame* frame = m_Text ? m_Text->GetFrame() : DefaultTextFrame();
    QVCDeviceMetrics* device = GetDevice();
    const i32 n = static_cast<i32>(m_Glyphs.size());
    i32 lineIndex = 0;
    if (y != m_Top || m_FirstLine == nullptr) {
        DeleteLinesFrom(m_FirstLine);
        m_Top = y;
        start = 0;
    } else {
        // Keep the lines that end before start; lay out again from the first one that does not.
        QVCTextLine* redo = nullptr;
        for (QVCTextLine* l = m_FirstLine; l; l = l->m_Next)
            if (!l->m_FigureLine) {
                redo = l;
                // A line that ends exactly at start is redone as well, because what now follows
                // may fit on it.
                if (l->m_End >= start) break;
            }
        if (redo == nullptr) redo = m_FirstLine;
        start = redo->m_First;
        // Both values are read from the line before the next statement frees it.
        y = redo->m_RunningTop;
        DeleteLinesFrom(redo);
        // Indents depend on the line's number, so the kept text lines are counted; figure lines
        // have no number.
        for (QVCTextLine* l = m_FirstLine; l; l = l->m_Next)
            if (!l->m_FigureLine) ++lineIndex;
        if (start > 0)
            while (start < n && IsSpaceChar(start))
                ++start;
    }
    const i32 minLine = DistanceDown(m_Format.m_MinLine, device),
              maxLine = DistanceDown(m_Format.m_MaxLine, device);
    const i32 leading = DistanceDown(m_Format.m_Leading, device);
    const i32 spaceAbove = DistanceDown(m_Format.m_SpaceAbove, device);
    const i32 spaceBelow = DistanceDown(m_Format.m_SpaceBelow, device);
    if (m_Breaks.empty()) MakeBreaks();
    PrefixWidths widths;
    // The running sums take kerns in glyph order; if they are not, widths come from the plain
    // measuring pass.
    widths.m_Sorted = std::is_sorted(m_Kerns.begin(), m_Kerns.end(),
                                     [](const QVCKern& a, const QVCKern& b) { return a.m_Index < b.m_Index; });
    // Once a justified line has held stretchable glyphs, the lines after it are set to the right.
    // Taking this from the kept lines lets a partial layout come out like a full one.
    bool rightAligned = false;
    for (QVCTextLine* l = m_FirstLine; l; l = l->m_Next)
        if (l->m_Stretchables && m_Format.m_Justify == 3) rightAligned = true;

    bool first = m_FirstLine == nullptr;
    // An empty paragraph still gets one line, so that it takes up height.
    while (start < n || (n == 0 && m_FirstLine == nullptr)) {
        QVCLineSlot slot;
        frame->GetLineSlot(y, slot);
        if (slot.m_Column == -1) return 0;
        const i32 left =
            ClampEdge(DimensionToPixels(m_Format.m_LeftIndents.IndentFor(lineIndex), kUnitXp, device));
        const i32 right =
            ClampEdge(DimensionToPixels(m_Format.m_RightIndents.IndentFor(lineIndex), kUnitXp, device));
        // A slot without width sets no limit, so the rest of the paragraph goes on one line.
        const bool bounded = slot.m_Width > 0;
        const i32 available = ClampEdge(static_cast<i64>(slot.m_Width) - left - right);
        const i32 end = !bounded || start >= n ? n : FindLineEnd(start, available, widths);
        auto* line = new (std::nothrow) QVCTextLine(this);
        if (line == nullptr) return 0;
        line->m_First = start;
        line->m_End = end;
        QVCRangeMetrics m;
        // Finds the natural size: no line is passed, hence no gaps, and old stretch is set to 0.
        // Justify needs this as its starting point.
        Render(nullptr, nullptr, start, end, end - 1, false, true, m);
        line->m_Width = m.m_Width;
        line->m_Height = m.m_Height;
        line->m_Depth = m.m_Depth;
        line->m_Stretchables = m.m_Stretchables;
        line->m_Figures = m.m_Figures;
        i32 next = end;
        // Blanks at a break belong to neither line. If nothing but blanks remains, this line is
        // the last.
        while (next < n && IsSpaceChar(next))
            ++next;
        const bool last = next >= n;

        line->m_Width = ClampEdge(line->m_Width);
        i32 boxWidth = slot.m_Width;
        if (!bounded) {
            line->m_X = ClampEdge(static_cast<i64>(slot.m_X) + left);
            boxWidth = ClampEdge(static_cast<i64>(left) + line->m_Width);
        } else {
            u32 justify = m_Format.m_Justify;
            if (rightAligned) justify = 2;
            i64 x = static_cast<i64>(slot.m_X) + left;
            // Centres in the whole slot without regard to the indents: 40 in a slot of 100 starts
            // 30 in. Right alignment does keep the right indent.
            if (justify == 1) x = slot.m_X + (static_cast<i64>(slot.m_Width) - line->m_Width) / 2;
            if (justify == 2) x = static_cast<i64>(slot.m_X) + slot.m_Width - right - line->m_Width;
            line->m_X = ClampEdge(x);
            // The last line keeps its natural width unless it has glyphs meant to stretch.
            if (justify == 3 && (!last || line->m_Stretchables)) {
                Justify(line, available);
                if (line->m_Stretchables) rightAligned = true;
            }
        }
        // Here the line's height comes from the glyphs' own extents in place of the font's
        // metrics, with offsets counted as in Render.
        if (m_Format.m_GlyphMetrics) {
            i64 h = 0, d = 0;
            for (i32 i = start; i < end; ++i) {
                QVCGlyph* g = m_Glyphs[static_cast<std::size_t>(i)].Get();
                if (g == nullptr) continue;
                i32 gw = 0, gh = 0, gd = 0;
                g->GetExtents(&gw, &gh, &gd);
                i32 off = 0;
                const QVCFormatRun* run = RunOf(i, nullptr, nullptr);
                if (run && run->m_Format.m_Offset) off = DimensionToPixels(run->m_Format.m_Offset, kUnitYp, device);
                h = std::max(h, i64{gh} - off);
                d = std::max(d, i64{gd} + off);
            }
            line->m_Height = ClampEdge(h);
            line->m_Depth = ClampEdge(d);
        }
        // A line with no extent of its own, such as that of an empty paragraph, takes the height
        // of the paragraph's font.
        if (line->m_Height == 0 && line->m_Depth == 0 && m_Format.m_Font) {
            const i32* fm = m_Format.m_Font->GetMetrics();
            line->m_Height = fm[0];
            line->m_Depth = fm[1];
        }
        const i64 ownHeight = i64{line->m_Height} + leading;
        // a is the distance from the top of the slot to the baseline.
        i64 a = ownHeight;
        if (first && spaceAbove) a += spaceAbove;
        QVCTextLine* previous = m_LastLine;
        // The first line is spaced against the last line of the paragraph before, so the limits
        // hold across the two.
        if (previous == nullptr && first && m_Prev) previous = m_Prev->m_LastLine;
        const bool acrossSpace = first && (spaceAbove || (m_Prev && m_Prev->m_Format.m_SpaceBelow));
        if (previous && !slot.m_AtTop && !acrossSpace) {
            // The distance from baseline to baseline. With a previous depth of 4 and an own height
            // of 12 it is 16; a minimum of 20 raises a to 16, and a maximum of 14 lowers it to 10.
            const i64 d = a + previous->m_Depth;
            if (minLine && d < minLine)
                a += minLine - d;
            else if (maxLine && d > maxLine)
                a -= d - maxLine;
            // The line now needs more height than it was given, so it takes the difference from
            // the depth of the line above. In the example, 2 are taken: the upper rectangle ends 2
            // higher, this one starts there, a is 12 again, and the baselines stay 14 apart. No
            // more than the whole previous depth is taken, so a may stay below the own height.
            if (a < ownHeight) {
                const i32 taken = static_cast<i32>(std::min<i64>(ownHeight - a, previous->m_Depth));
                previous->m_Rect[3] = ClampToI32(i64{previous->m_Rect[3]} - taken);
                y = ClampToI32(i64{y} - taken);
                slot.m_Y = ClampToI32(i64{slot.m_Y} - taken);
                slot.m_Room = ClampToI32(i64{slot.m_Room} + taken);
                if (first) m_Top = ClampToI32(i64{m_Top} - taken);
                a += taken;
            }
        }
        line->m_Height = ClampToI32(ownHeight);
        line->m_Baseline = ClampToI32(slot.m_Y + a);
        const i64 bottom = a + line->m_Depth + (last ? spaceBelow : 0);
        if (bottom > slot.m_Room || static_cast<i64>(y) + bottom > 0x7fffffff) {
            delete line;
            if (slot.m_Last || static_cast<i64>(y) + slot.m_Room > 0x7fffffff) return 0;
            // Moves to the top of the next column and tries the same glyphs again, as the slot
            // there may differ. What was taken above lowered y and raised the room alike, so their
            // sum is still the column's end.
            y += slot.m_Room;
            continue;
        }
        // The place in the running count, from which a later call resumes if this line must be
        // redone.
        line->m_RunningTop = y;
        line->m_Rect[0] = slot.m_X;
        line->m_Rect[1] = slot.m_Y;
        line->m_Rect[2] = ClampToI32(i64{slot.m_X} + boxWidth);
        line->m_Rect[3] = ClampToI32(i64{slot.m_Y} + bottom);
        AppendLine(line);
        y = ClampToI32(i64{y} + bottom);
        // Figures follow the text line that holds them, before the next text line is placed.
        if (line->m_Figures && !PlaceFigures(line, y)) return 0;
        first = false;
        ++lineIndex;
        start = next;
        if (n == 0) break;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Geometry and queries

QVCRect QVCParagraph::GetRect() const {
    // The rectangle around all lines, so a paragraph split over two columns covers the space
    // between them too. Without lines it is an empty default.
    if (m_FirstLine == nullptr) return QVCRect();
    i32 r[4] = {m_FirstLine->m_Rect[0], m_FirstLine->m_Rect[1], m_FirstLine->m_Rect[2], m_FirstLine->m_Rect[3]};
    for (const QVCTextLine* l = m_FirstLine->m_Next; l; l = l->m_Next) {
        r[0] = std::min(r[0], l->m_Rect[0]);
        r[1] = std::min(r[1], l->m_Rect[1]);
        r[2] = std::max(r[2], l->m_Rect[2]);
        r[3] = std::max(r[3], l->m_Rect[3]);
    }
    return QVCRect(r[0], r[1], r[2], r[3]);
}

// Shifts a finished layout without asking the frame again, so column tops and room are not looked
// at. m_Top and the running tops move along, so that Layout still recognises the place and can
// resume from a line.
void QVCParagraph::Move(i32 dy) {
    m_Top += dy;
    for (QVCTextLine* l = m_FirstLine; l; l = l->m_Next) {
        l->m_Baseline += dy;
        l->m_Rect[1] += dy;
        l->m_Rect[3] += dy;
        l->m_RunningTop += dy;
    }
}

// Goes on into later paragraphs, passing over those without lines. The counters are added to and
// not set, so the caller gives them their start values; paragraphs passed are counted even when
// the result is null.
QVCTextLine* NextLine(QVCTextLine* line, i32* paragraphs, i32* lines) {
    if (line == nullptr) return nullptr;
    if (line->m_Next) {
        if (lines) ++*lines;
        return line->m_Next;
    }
    for (QVCParagraph* p = line->m_Paragraph->m_Next; p; p = p->m_Next) {
        if (paragraphs) ++*paragraphs;
        if (p->m_FirstLine) {
            if (lines) ++*lines;
            return p->m_FirstLine;
        }
    }
    return nullptr;
}

// The mirror of NextLine: the counters go down, and an earlier paragraph is entered at its last
// line.
QVCTextLine* PrevLine(QVCTextLine* line, i32* paragraphs, i32* lines) {
    if (line == nullptr) return nullptr;
    if (line->m_Prev) {
        if (lines) --*lines;
        return line->m_Prev;
    }
    for (QVCParagraph* p = line->m_Paragraph->m_Prev; p; p = p->m_Prev) {
        if (paragraphs) --*paragraphs;
        if (p->m_LastLine) {
            if (lines) --*lines;
            return p->m_LastLine;
        }
    }
    return nullptr;
}

// Gives the line's reach above and below its baseline, without the paragraph's own spacing on its
// first and last lines. A first line from 10 to 36 with its baseline at 30 and a space above of 8
// gives 12 and 6. A null line gives zeros.
void QVCParagraph::LineSpace(const QVCTextLine* line, i32* above, i32* below) {
    i32 a = 0, b = 0;
    if (line) {
        QVCDeviceMetrics* device = GetDevice();
        a = line->m_Baseline - line->m_Rect[1];
        b = line->m_Rect[3] - line->m_Baseline;
        if (line == m_FirstLine) a = ClampToI32(i64{a} - DistanceDown(m_Format.m_SpaceAbove, device));
        if (line == m_LastLine) b = ClampToI32(i64{b} - DistanceDown(m_Format.m_SpaceBelow, device));
    }
    if (above) *above = a;
    if (below) *below = b;
}

// Finds the text line before the next one that starts beyond the character, so blanks dropped at a
// break belong to the line they follow. If one line ends at 5 and the next starts at 6, character
// 5 is on the first. lineEndAffinity matters where two lines meet with no blank between, and picks
// the upper one.
QVCTextLine* QVCParagraph::LineOf(i32 character, u16 lineEndAffinity) const {
    for (QVCTextLine* l = m_FirstLine; l; l = l->m_Next) {
        if (l->m_FigureLine) continue;
        const QVCTextLine* next = l->m_Next;
        while (next && next->m_FigureLine)
            next = next->m_Next;
        if (next == nullptr || next->m_First > character) return l;
        if (lineEndAffinity && next->m_First == character && l->m_End == character) return l;
    }
    return m_LastLine;
}

i32 QVCParagraph::LineX(const QVCTextLine* line, i32 character) {
    if (line == nullptr) return 0;
    QVCRangeMetrics m;
    // Passing the line makes its justification gaps count. A character beyond the line gives the
    // line's end.
    Measure(line->m_First, std::min(character, line->m_End), line, m);
    return m.m_Width;
}

// Finds the glyph at dx by halving, which relies on positions not falling from left to right; dx
// must not be negative. With round, the nearer edge wins: in a glyph from 10 to 20, dx 16 gives
// the right edge, while 15 is a tie and gives the left one.
i32 QVCParagraph::SearchLine(const QVCTextLine* line, i32 dx, u16 round, i32* at) {
    i32 lo = line->m_First, hi = line->m_End; // X(lo) <= dx < X(hi)
    i32 xlo = 0, xhi = LineX(line, hi);
    if (dx >= xhi) { // past the text of a line that is wider than its characters
        if (at) *at = xhi;
        return hi;
    }
    while (hi - lo > 1) {
        const i32 mid = lo + (hi - lo) / 2;
        const i32 xm = LineX(line, mid);
        if (xm <= dx) {
            lo = mid;
            xlo = xm;
        } else {
            hi = mid;
            xhi = xm;
        }
    }
    if (round && hi != lo && xhi - dx < dx - xlo) {
        if (at) *at = xhi;
        return hi;
    }
    if (at) *at = xlo;
    return lo;
}

// Positions outside the line go to its nearer end, so the result is always a place on the line.
i32 QVCParagraph::CharAtX(const QVCTextLine* line, i32 dx, u16 round) {
    if (line == nullptr) return 0;
    if (dx < 1) return line->m_First;
    if (dx >= line->m_Width) return line->m_End;
    return SearchLine(line, dx, round, nullptr);
}

// Takes x and y in the coordinates of the line rectangles and returns -1 outside them, leaving the
// outputs untouched. Beside the text but inside the rectangle, exact also gives -1; otherwise the
// nearer end is taken.
i32 QVCParagraph::HitTestLine(const QVCTextLine* line, i32 x, i32 y, i32* outX, i32* outBaseline, u16 round,
                              u16 exact) {
    if (line == nullptr) return -1;
    if (x < line->m_Rect[0] || x >= line->m_Rect[2] || y < line->m_Rect[1] || y >= line->m_Rect[3]) return -1;
    const i32 dx = x - line->m_X;
    i32 found, at;
    if (dx >= 0 && dx < line->m_Width) {
        found = SearchLine(line, dx, round, &at);
    } else {
        if (exact) return -1;
        found = dx < 0 ? line->m_First : line->m_End;
        at = dx < 0 ? 0 : line->m_Width;
    }
    if (outX) *outX = line->m_X + at;
    if (outBaseline) *outBaseline = line->m_Baseline;
    return found;
}

// Adds up run lengths until the character falls within one. A character outside them all gets the
// first run and its bounds; null comes back just when there are no runs.
const QVCFormatRun* QVCParagraph::RunOf(i32 character, i32* start, i32* end) const {
    if (m_Runs.empty()) return nullptr;
    i32 s = 0;
    for (const QVCFormatRun& r : m_Runs) {
        const i32 e = s + static_cast<i32>(r.m_Length);
        if (character >= s && character < e) {
            if (start) *start = s;
            if (end) *end = e;
            return &r;
        }
        s = e;
    }
    if (start) *start = 0;
    if (end) *end = static_cast<i32>(m_Runs[0].m_Length);
    return &m_Runs[0];
}

void QVCParagraph::SetFormat(i32 from, i32 to, const QVCCharFormat& format) {
    const i32 n = static_cast<i32>(m_Glyphs.size());
    // Break positions stay, as they do not depend on the format, but widths were measured in
    // chunks that end at the old runs. Lines already laid out are not touched here.
    for (BreakEntry& b : m_Breaks) // chunks end at run ends
        b.m_Width = -32767;
    from = std::max(from, 0);
    to = std::min(to, n);
    if (from >= to) return;
    if (from == 0 && to == n) {
        m_Runs.assign(1, QVCFormatRun{format, static_cast<u32>(n)});
        return;
    }
    std::vector<QVCFormatRun> runs;
    runs.reserve(m_Runs.size() + 2);
    auto add = [&runs](const QVCCharFormat& f, i32 length) {
        if (length <= 0) return;
        // Merges neighbours of equal format, so that repeated changes do not split the runs ever
        // finer. Lengths of zero or less are dropped, which lets the calls below leave out their
        // own checks.
        if (!runs.empty() && runs.back().m_Format == f)
            runs.back().m_Length += static_cast<u32>(length);
        else
            runs.push_back(QVCFormatRun{f, static_cast<u32>(length)});
    };
    i32 s = 0;
    for (const QVCFormatRun& r : m_Runs) {
        const i32 e = s + static_cast<i32>(r.m_Length);
        // Cuts each run into the part before the range, the part inside and the part after. A run
        // of 10 with a range from 3 to 6 yields 3, 3 and 4; a run wholly outside yields one
        // positive length and the rest at or below zero.
        add(r.m_Format, std::min(e, from) - s);
        add(format, std::min(e, to) - std::max(s, from));
        add(r.m_Format, e - std::max(s, to));
        s = e;
    }
    if (s < n) add(format, std::min(n, to) - std::max(s, from)); // runs shorter than the glyphs
    // The old runs live until here, so format may refer to one of them.
    m_Runs.swap(runs);
}
