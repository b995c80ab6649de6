/*
 * Provides the glyphs that stand in a line of text as rectangles (spaces, rules, pictures,
 * captioned boxes, nested text blocks) and the markup commands that create them.
 * RegisterBoxCommands ties each command to a handler, which turns the parsed fields into pixels on
 * the builder's device, fills in a glyph and adds it to the builder. For boxes and text blocks the
 * handler sets spacing and alignment before Layout, which parses the nested markup and stores the
 * measures Draw relies on. Positions are relative to an origin on the baseline with y growing
 * downwards, so height lies above it and depth below. WriteMarkup turns a glyph back into its
 * command when the format is 2, so its field order has to match the handler's.
 */
#include "text/boxes.h"

#include "graphics/font.h"
#include "text/char_glyph.h"
#include "graphics/slate.h"
#include "text/markup.h"
#include "text/paragraph.h"

#include <algorithm>
#include <memory>

namespace {

// Used as the column height of a frame that must not run out of room, so the text keeps growing
// down one column.
constexpr i32 kUnlimited = 0x7FFFFFFF;

// The horizontal flag picks the unit as well as the direction, so it must name the axis the pixels
// were measured on: a device may have different resolutions across and down.
void WritePixels(QVCCharString& out, i32 pixels, u32 flags, bool horizontal, QVCDeviceMetrics* device) {
    WriteDimension(out, DimensionFromValue(pixels, horizontal ? kUnitXp : kUnitYp, device), flags, horizontal,
                   device);
}

// "\|" and the value.
void WriteField(QVCCharString& out, i32 pixels, u32 flags, bool horizontal, QVCDeviceMetrics* device) {
    out.Append("\\|");
    WritePixels(out, pixels, flags, horizontal, device);
}

void WriteNumberField(QVCCharString& out, i32 n) {
    out.Append("\\|");
    out.AppendNumber(n);
}

// A frame of the width outside the rectangle, in black.
void DrawBlackFrame(QVCSlate* slate, QVCRect r, i32 width) {
    if (width <= 0 || slate == nullptr) return;
    // The pen belongs to the slate's shared draw state and is changed in place; without the copy
    // and the final restore, later drawing would keep this width and black.
    QVCDrawState* state = slate->GetDrawState();
    const QVCPen saved = state->m_Pen;
    state->m_Pen.m_Width = static_cast<u32>(ClampEdge(width)); // the slate adds it to edges
    state->m_Pen.m_Colour = QVCColour();
    slate->DrawFrame(&r);
    state->m_Pen = saved;
}

// Reads markup into a text through the reader's nested builder, else a new markup builder.
void ReadInto(QVCText& text, const char* markup, QVCTextBuilder* reader, const QVCStyleState* style) {
    // Empty markup leaves the text without paragraphs after a Clear, which is how
    // QVCBoxGlyph::Layout tells that a caption is absent and reserves no space or gap for it.
    if (markup == nullptr || markup[0] == 0) return;
    std::unique_ptr<QVCTextBuilder> builder(reader ? reader->CreateNested(&text)
                                                   : new (std::nothrow) QVCMarkupBuilder(&text));
    if (!builder) return;
    // The style is copied, so changes made by the nested markup do not reach the caller's. Its
    // indents are cleared because they belong to the surrounding column, while this text has a
    // frame of its own.
    if (style) {
        builder->Style() = *style;
        builder->Style().m_ParFormat.m_LeftIndents.Clear();
        builder->Style().m_ParFormat.m_RightIndents.Clear();
    }
    builder->Parse(markup);
}

// Copies a text by writing it as markup and parsing that again. The device and a clone of the
// frame are set before the parse because reading also lays the text out; the clone keeps the two
// texts from sharing one frame.
void CopyThroughMarkup(QVCText& to, const QVCText& from) {
    QVCCharString markup;
    const_cast<QVCText&>(from).Write(markup, 2, 0x2);
    to.m_MarkOverflow = from.m_MarkOverflow;
    to.SetDevice(from.GetDevice());
    QVCTextFrame* frame = from.GetFrame() ? from.GetFrame()->Clone() : nullptr;
    to.SetFrame(frame, frame != nullptr);
    ReadInto(to, markup.Text(), nullptr, nullptr);
}

void SetHighlight(QVCText& text, u16 on) {
    for (QVCParagraph* p = text.m_First; p; p = p->m_Next)
        for (QVCFormatRun& run : p->m_Runs)
            run.m_Format.m_Highlight = on;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Spaces, rules, info

void QVCLineSpaceGlyph::WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) {
    // The natural width is written without the stretch, so justification of the current line does
    // not become part of the markup.
    if (format == 2) {
        out.Append("\\[ls\\|");
        WritePixels(out, m_Natural, flags, true, device);
        out.Append("\\]");
    } else if (format == 0 || format == 3) {
        out.Append("    ");
    }
}

void QVCRuleGlyph::Draw(QVCSlate* slate, i32 x, i32 y, const QVCCharFormat&) {
    if (slate == nullptr) return;
    // Only m_Left moves the painted area; m_Above, m_Below and m_Right merely enlarge the extent
    // the glyph reports. With x 10, y 100, left 2, width 20, height 9 and depth 3 the rectangle is
    // 12, 91, 32, 103. The sums are made in 64 bits and clamped afterwards so that large values
    // cannot wrap.
    const i64 left = i64{x} + m_Left;
    const QVCRect r(ClampEdge(left), ClampEdge(i64{y} - m_Height), ClampEdge(left + m_Width),
                    ClampEdge(i64{y} + m_Depth));
    slate->PaintRect(&r);
}

void QVCRuleGlyph::WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) {
    if (format != 2) return;
    out.Append("\\[r\\|");
    WritePixels(out, m_Width, flags, true, device);
    WriteField(out, m_Height, flags, false, device);
    WriteField(out, m_Depth, flags, false, device);
    // Fields are told apart by position, so these four are written together or left out together,
    // even if just one is nonzero.
    if (m_Above || m_Below || m_Left || m_Right) {
        WriteField(out, m_Above, flags, false, device);
        WriteField(out, m_Below, flags, false, device);
        WriteField(out, m_Left, flags, true, device);
        WriteField(out, m_Right, flags, true, device);
    }
    out.Append("\\]");
}

void QVCInfoGlyph::WriteMarkup(QVCCharString& out, u32 format, u32, QVCDeviceMetrics*) {
    if (format != 2) return;
    out.Append("\\[info\\|");
    out.Append(m_Text.Text());
    out.Append("\\]");
}

// ---------------------------------------------------------------------------------------------------------
// Pictures

QVCPictureSlot::QVCPictureSlot(const char* name, QVCDeviceMetrics* device) : m_Picture(FindPicture(name)) {
    i32 w = 0, h = 0;
    GetPictureSize(m_Picture, &w, &h);
    QVCDeviceMetrics& screen = GetScreenMetrics();
    // Without a device the picture is sized for the screen, which makes both factors 1.
    if (device == nullptr) device = &screen;
    // The factor is the ratio of the two pixel sizes: 64 on the screen against 16 on the device
    // gives 4, so a picture 100 wide becomes 400. The lower bound of 1 prevents a division by
    // zero.
    const double sx = double(screen.GetPointsPerPixelX()) / std::max(1, device->GetPointsPerPixelX());
    const double sy = double(screen.GetPointsPerPixelY()) / std::max(1, device->GetPointsPerPixelY());
    // Adding a half before the cast rounds to the nearest pixel, and the cap of 1e9 keeps the
    // value within the range of i32.
    m_Width = static_cast<i32>(std::min(w * sx + 0.5, 1e9));
    m_Height = static_cast<i32>(std::min(h * sy + 0.5, 1e9));
}

void QVCPictureSlot::Draw(QVCSlate* slate, i32 x, i32 y) const {
    DrawPicture(m_Picture, slate, x, y, m_Width, m_Height);
}

void QVCBitmapCharGlyph::Draw(QVCSlate* slate, i32 x, i32 y, const QVCCharFormat&) {
    // Height() is the picture's height less the offset, so the bottom edge ends up the offset
    // below the baseline. For a picture 20 high with offset 4 and y 100, the top is at 84 and the
    // bottom at 104.
    m_Picture.Draw(slate, x, y - Height());
}

void QVCBitmapCharGlyph::WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) {
    if (format == 2) {
        out.Append("\\[bmchar\\|");
        WritePicture(m_Picture.m_Picture, out, 2, device);
        if (m_Offset) WriteField(out, m_Offset, flags, false, device);
        out.Append("\\]");
    } else if (format == 3) {
        WritePicture(m_Picture.m_Picture, out, 3, device);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Boxes and figures

QVCBoxGlyph::QVCBoxGlyph(const QVCBoxGlyph& o)
    : QVCGlyph(o), m_FigureBlock(o.m_FigureBlock), m_Width(o.m_Width), m_Height(o.m_Height), m_Depth(o.m_Depth),
      m_Gap(o.m_Gap), m_Margin(o.m_Margin), m_Frame(o.m_Frame), m_OuterFrame(o.m_OuterFrame) {
    std::copy(o.m_Content, o.m_Content + 4, m_Content);
    // The captions are parsed anew, but the measures and content edges copied above are kept as
    // they were and not worked out again.
    CopyThroughMarkup(m_Above, o.m_Above);
    CopyThroughMarkup(m_Below, o.m_Below);
}

// The gap, margin and frame widths must be set before this call, since they enter the stored
// edges; changing them later needs another Layout.
void QVCBoxGlyph::Layout(i32 w, i32 h, const char* above, const char* below, QVCTextBuilder* reader,
                         QVCDeviceMetrics* device) {
    i64 captions = 0;
    for (auto [text, markup] : {std::pair{&m_Above, above}, std::pair{&m_Below, below}}) {
        text->Clear();
        text->SetDevice(device);
        // Captions wrap at the width of the content, not at that of the whole box. Device and
        // frame come before the reading because m_ContentHeight is taken right after it.
        text->SetFrame(new (std::nothrow) QVCColumnFrame(w, kUnlimited, 1, 16), 1);
        ReadInto(*text, markup, reader, nullptr);
        if (text->m_First) captions += i64{text->m_ContentHeight} + m_Gap;
    }
    // The border on each side. Example: w 100, h 50, border 5, gap 4, captions 12 above and 10
    // below. The captions add 16 and 14, so the box is 110 wide and 90 high. The content runs from
    // 5 to 105 across and from -69 to -19 down, which leaves 14 for the lower caption and its gap
    // and 5 for the border.
    const i64 b = i64{m_Margin} + m_Frame + m_OuterFrame;
    m_Width = ClampEdge(w + 2 * b);
    m_Height = ClampEdge(h + 2 * b + captions);
    m_Depth = 0;
    m_Content[0] = ClampEdge(b);
    m_Content[2] = ClampEdge(w + b);
    m_Content[1] = ClampEdge(b - m_Height + (m_Above.m_First ? i64{m_Above.m_ContentHeight} + m_Gap : 0));
    m_Content[3] = ClampEdge(i64{m_Content[1]} + h);
}

void QVCBoxGlyph::DrawContent(QVCSlate* slate, const QVCRect& r) {
    // The ellipse is painted over the rectangle, so the order matters. Derived boxes replace this
    // method to show real content within the same edges.
    slate->FillRect(&r, QVCColour(6));
    slate->FillEllipse(&r, QVCColour(3));
}

void QVCBoxGlyph::Draw(QVCSlate* slate, i32 x, i32 y, const QVCCharFormat&) {
    if (slate == nullptr) return;
    const QVCRect content(ClampEdge(i64{x} + m_Content[0]), ClampEdge(i64{y} + m_Content[1]),
                          ClampEdge(i64{x} + m_Content[2]), ClampEdge(i64{y} + m_Content[3]));
    DrawContent(slate, content);
    if (m_Frame > 0)
        DrawBlackFrame(slate,
                       QVCRect(ClampEdge(i64{content.left} - m_Frame), ClampEdge(i64{content.top} - m_Frame),
                               ClampEdge(i64{content.right} + m_Frame),
                               ClampEdge(i64{content.bottom} + m_Frame)),
                       m_Frame);
    // The argument y is the baseline, while the captions are placed by their top edge, so the top
    // of the box is worked out first.
    const i64 top = i64{y} - m_Height;
    m_Above.Draw(slate, content.left, ClampEdge(top + m_Margin + m_OuterFrame));
    m_Below.Draw(slate, content.left, ClampEdge(i64{content.bottom} + m_Gap));
    if (m_OuterFrame > 0)
        DrawBlackFrame(
            slate,
            QVCRect(ClampEdge(x), ClampEdge(top), ClampEdge(i64{x} + m_Width), ClampEdge(i64{y} + m_Depth)),
            m_OuterFrame);
}

// Both fields are written even when a caption is empty, because the spacing fields that follow are
// found by position.
void QVCBoxGlyph::WriteCaptions(QVCCharString& out, u32 flags) {
    out.Append("\\|");
    m_Above.Write(out, 2, flags);
    out.Append("\\|");
    m_Below.Write(out, 2, flags);
}

// The gap is vertical and the other three are horizontal, just as BoxSpacing reads them; a change
// of axis in one place needs the same change in the other.
void QVCBoxGlyph::WriteSpacing(QVCCharString& out, u32 flags, QVCDeviceMetrics* device, bool frames) {
    WriteField(out, m_Gap, flags, false, device);
    WriteField(out, m_Margin, flags, true, device);
    if (frames) {
        WriteField(out, m_Frame, flags, true, device);
        WriteField(out, m_OuterFrame, flags, true, device);
    }
}

void QVCBoxGlyph::WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) {
    if (format != 2) return;
    out.Append("\\[dummy\\|");
    // The size of the content is written, not that of the box, since Layout adds borders and
    // captions again when the markup is read.
    WritePixels(out, m_Content[2] - m_Content[0], flags, true, device);
    WriteField(out, m_Content[3] - m_Content[1], flags, false, device);
    WriteCaptions(out, flags);
    WriteSpacing(out, flags, device, true);
    out.Append("\\]");
}

void QVCFigureGlyph::DrawContent(QVCSlate* slate, const QVCRect& r) {
    // The right and bottom edges are not needed: Figure passes the picture's own size to Layout,
    // so the picture fills the content rectangle.
    m_Picture.Draw(slate, r.left, r.top);
}

void QVCFigureGlyph::WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) {
    if (format == 2) {
        out.Append("\\[figure\\|");
        WritePicture(m_Picture.m_Picture, out, 2, device);
        WriteCaptions(out, flags);
        // The figure block flag comes after the two frame fields, so setting it forces them out
        // even when both are zero.
        WriteSpacing(out, flags, device, m_Frame || m_OuterFrame || m_FigureBlock);
        if (m_FigureBlock) out.Append("\\|1");
        out.Append("\\]");
    } else if (format == 3) {
        m_Above.Write(out, 3, flags | 0x10);
        out.Append("\\par ");
        WritePicture(m_Picture.m_Picture, out, 3, device);
        out.Append("\\par ");
        m_Below.Write(out, 3, flags | 0x10);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Text blocks

QVCTextBlockGlyph::QVCTextBlockGlyph(const QVCTextBlockGlyph& o)
    : QVCGlyph(o), m_Width(o.m_Width), m_Height(o.m_Height), m_Depth(o.m_Depth), m_Align(o.m_Align),
      m_ColumnWidth(o.m_ColumnWidth), m_ColumnHeight(o.m_ColumnHeight), m_Columns(o.m_Columns), m_Gap(o.m_Gap),
      m_FixedHeight(o.m_FixedHeight), m_FixedDepth(o.m_FixedDepth) {
    CopyThroughMarkup(m_Text, o.m_Text);
}

namespace {

// The width of columns side by side with gaps between them.
i32 ColumnsWidth(i32 columnWidth, i32 gap, i32 columns) {
    // There is one gap fewer than there are columns: three columns of 100 with gaps of 16 take 116
    // * 3 - 16 = 332. A single column gives just its own width, whatever the gap.
    return ClampEdge((i64{columnWidth} + gap) * columns - gap);
}

} // namespace

// Unlike the captions of a box, the text gets no device here; callers that need one set it
// beforehand, as TextBlock and Hotspot do.
void QVCTextBlockGlyph::Layout(const char* markup, QVCTextBuilder* reader, const QVCStyleState* style) {
    if (m_Columns < 1) m_Columns = 1;
    m_Width = ColumnsWidth(m_ColumnWidth, m_Gap, m_Columns);
    m_Text.Clear();
    m_Text.SetFrame(new (std::nothrow) QVCColumnFrame(m_ColumnWidth, m_ColumnHeight < 1 ? kUnlimited : m_ColumnHeight,
                                                      m_Columns, m_Gap),
                    1);
    ReadInto(m_Text, markup, reader, style);
    // Column width 0 asks for the text's natural width: the first layout supplies the bounds, then
    // a single column of exactly that width replaces the frame. m_ColumnWidth stays 0, so
    // WriteMarkup still writes 0 and the width is measured afresh when that is read back.
    if (m_ColumnWidth == 0) {
        const QVCRect bounds = m_Text.GetBounds();
        m_Width = std::max(0, bounds.right - bounds.left);
        m_Text.SetFrame(new (std::nothrow) QVCColumnFrame(m_Width, kUnlimited, 1, 0), 1);
    }
    Measure();
}

void QVCTextBlockGlyph::SetColumnWidth(i32 width) {
    const i32 columns = std::max<i32>(1, m_Columns);
    // Compares total widths, so with two columns, a gap of 16 and m_Width 216, asking for 100
    // changes nothing and costs no layout. In that case m_ColumnWidth keeps its old value, which
    // may be the 0 of a naturally sized block.
    if (ColumnsWidth(width, m_Gap, columns) == m_Width) return;
    m_ColumnWidth = width;
    m_Width = ColumnsWidth(m_ColumnWidth, m_Gap, columns);
    m_Text.SetFrame(new (std::nothrow) QVCColumnFrame(m_ColumnWidth, m_ColumnHeight < 1 ? kUnlimited : m_ColumnHeight,
                                                      static_cast<u16>(columns), m_Gap),
                    1);
    Measure();
}

// Splits the total height into the parts above and below the baseline, as m_Align chooses. It
// reads the lines of m_Text, so it has to run after each new layout. A text without lines keeps
// the full height and depth 0, unless fixed values are given.
void QVCTextBlockGlyph::Measure() {
    m_Height = m_ColumnHeight ? m_ColumnHeight : m_Text.m_ContentHeight;
    m_Depth = 0;
    const QVCTextLine* first = m_Text.m_First ? m_Text.m_First->m_FirstLine : nullptr;
    // The last line laid out: paragraphs after one that did not fit hold none.
    const QVCParagraph* laid = m_Text.m_Last;
    while (laid && laid->m_LastLine == nullptr)
        laid = laid->m_Prev;
    const QVCTextLine* last = laid ? laid->m_LastLine : nullptr;
    if (first && last) {
        // Case 1 centres the block on the baseline, case 2 lines up its last line, and the default
        // its first. A block 40 high whose first baseline is at 12 gets height 12 and depth 28 by
        // default, or 20 and 20 when centred.
        switch (m_Align) {
        case 1:
            m_Depth = m_Height / 2;
            break;
        case 2:
            m_Depth = last->m_Depth;
            break;
        default:
            m_Depth = m_Height - first->m_Baseline;
            break;
        }
        m_Height -= m_Depth;
        // Alignment 3 keeps the first line's baseline while the block fits the ascent and descent
        // of its first paragraph's font. A larger block is centred a third of the ascent above the
        // baseline: with ascent 12, descent 4 and total 40, the height becomes 12 / 3 + 20 = 24
        // and the depth 16. Without a font both limits are 0.
        if (m_Align == 3) {
            QVCFont* font = first->m_Paragraph->m_Format.m_Font;
            const i32* metrics = font ? font->GetMetrics() : nullptr;
            const i32 ascent = metrics ? metrics[0] : 0, descent = metrics ? metrics[1] : 0;
            if (m_Height > ascent || m_Depth > descent) {
                const i32 t = m_Height + m_Depth;
                m_Height = ascent / 3 + t / 2;
                m_Depth = t - m_Height;
            }
        }
    }
    // Fixed values come last and override the measured ones separately; 0 means not fixed. Setting
    // one does not shift the other, so their sum may differ from the height of the text.
    if (m_FixedHeight) m_Height = m_FixedHeight;
    if (m_FixedDepth) m_Depth = m_FixedDepth;
}

void QVCTextBlockGlyph::Draw(QVCSlate* slate, i32 x, i32 y, const QVCCharFormat& format) {
    // The highlight of the surrounding run is written into the nested runs at each draw, so
    // whatever they held before is lost.
    SetHighlight(m_Text, format.m_Highlight);
    m_Text.Draw(slate, x, ClampEdge(i64{y} - m_Height));
}

void QVCTextBlockGlyph::WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) {
    if (format != 2) {
        m_Text.Write(out, format, flags | 0x10);
        return;
    }
    out.Append("\\[text\\|");
    m_Text.Write(out, 2, flags);
    // The gap is not tested, since with a single column it has no effect on the width. Once one
    // field is needed all seven are written, in the order in which TextBlock reads them.
    if (m_Align || m_ColumnWidth || m_ColumnHeight || m_FixedHeight || m_FixedDepth || m_Columns > 1) {
        WriteNumberField(out, m_Align);
        WriteField(out, m_ColumnWidth, flags, true, device);
        WriteField(out, m_ColumnHeight, flags, false, device);
        WriteNumberField(out, m_Columns);
        WriteField(out, m_Gap, flags, true, device);
        WriteField(out, m_FixedHeight, flags, false, device);
        WriteField(out, m_FixedDepth, flags, false, device);
    }
    out.Append("\\]");
}

void QVCHotspotGlyph::WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) {
    if (format != 2) {
        QVCTextBlockGlyph::WriteMarkup(out, format, flags, device);
        return;
    }
    // Only the text and the target are written, matching the two fields of the command; alignment
    // and columns set on the glyph do not survive a round trip.
    out.Append("\\[hotspot\\|");
    m_Text.Write(out, 2, flags);
    out.Append("\\|");
    out.Append(m_Target.Text());
    out.Append("\\]");
}

QVCTextEventResult& QVCHotspotGlyph::OnMouseDown(QVCTextEventResult& r, const QVCTextEvent&) {
    r.m_Code = 8;
    // The result carries a pointer into m_Target and not a copy, so it must not be used after the
    // glyph is destroyed or its target reassigned.
    r.m_Data = reinterpret_cast<uintptr_t>(m_Target.Text());
    return r;
}

// ---------------------------------------------------------------------------------------------------------
// Commands

namespace {

// The font in effect at the command is passed along for units that depend on it, such as em. The
// result is not clamped; handlers that need a size of at least 0 do that themselves.
i32 Across(QVCTextBuilder& b, const QVCMarkupArg& a) {
    return DimensionToPixels(a.m_Dimension, kUnitXp, b.GetDevice(), b.Style().GetFont());
}

i32 Down(QVCTextBuilder& b, const QVCMarkupArg& a) {
    return DimensionToPixels(a.m_Dimension, kUnitYp, b.GetDevice(), b.Style().GetFont());
}

void Add(QVCTextBuilder& b, QVCGlyph* glyph) {
    QVCGlyphRef slot(glyph);
    b.AddGlyph(slot);
}

void Space(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    QVCFont* font = b.Style().GetFont();
    const i32* m = font ? font->GetMetrics() : nullptr;
    const i32 em = m ? m[0] + m[1] : 0;
    // The em is ascent plus descent in vertical pixels, so the field is converted with Down to
    // make the ratio independent of the axis. Without font metrics the ratio is 0 and the space
    // has no width.
    const double r = em > 0 ? double(Down(b, a[1])) / em : 0;
    // Picks the Unicode space closest in width, with a tolerance of about 0.01 em, so the
    // character fits what is drawn. With ascent 12 and descent 4, a space of 4 pixels gives 0.25
    // and becomes 0x2005, the four-per-em space. Ratios outside the listed ranges, negative ones
    // included, stay a plain space.
    u16 code = 0x20;
    if (r == 0)
        code = 0x200B;
    else if (r >= 0.1566 && r <= 0.1766)
        code = 0x2006;
    else if (r >= 0.24 && r <= 0.26)
        code = 0x2005;
    else if (r >= 0.3233 && r <= 0.3433)
        code = 0x2004;
    else if (r >= 0.49 && r <= 0.51)
        code = 0x2002;
    else if (r >= 0.99 && r <= 1.01)
        code = 0x2003;
    // The width comes from the exact ratio and not from the chosen character; going through em
    // turns the vertical measure into horizontal pixels.
    const i32 width = DimensionToPixels(DimensionFromValue(r, kUnitEm, b.GetDevice(), font), kUnitXp, b.GetDevice(), font);
    Add(b, new (std::nothrow) QVCSpaceGlyph(code, width));
}

void PixelSpace(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    // The number is taken as pixels with no conversion, and 0xFFFF is not a Unicode character, in
    // contrast to the real space characters Space selects.
    Add(b, new (std::nothrow) QVCSpaceGlyph(0xFFFF, a[1].m_Number));
}

void LineSpace(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    Add(b, new (std::nothrow) QVCLineSpaceGlyph(Across(b, a[1])));
}

void Rule(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    auto* rule = new (std::nothrow) QVCRuleGlyph;
    if (rule == nullptr) return;
    rule->m_Width = std::max(0, Across(b, a[1]));
    rule->m_Height = std::max(0, Down(b, a[2]));
    rule->m_Depth = std::max(0, Down(b, a[3]));
    // The surrounding space is not clamped like the sizes above: negative values reduce the extent
    // the rule reports, and a negative m_Left also moves it to the left.
    rule->m_Above = Down(b, a[4]);
    rule->m_Below = Down(b, a[5]);
    rule->m_Left = Across(b, a[6]);
    rule->m_Right = Across(b, a[7]);
    Add(b, rule);
}

void Info(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    Add(b, new (std::nothrow) QVCInfoGlyph(a[1].m_Text.Text()));
}

void BitmapChar(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    Add(b, new (std::nothrow) QVCBitmapCharGlyph(a[1].m_Text.Text(), b.GetDevice(), Down(b, a[2])));
}

// The gap, margin and frames from the fields at first.
void BoxSpacing(QVCTextBuilder& b, const QVCMarkupArgList& a, u32 first, QVCBoxGlyph& box) {
    // The four fields are consecutive but start at 5 for a dummy and at 4 for a figure, which has
    // one field for its picture where a dummy has width and height.
    box.m_Gap = Down(b, a[first]);
    box.m_Margin = Across(b, a[first + 1]);
    box.m_Frame = Across(b, a[first + 2]);
    box.m_OuterFrame = Across(b, a[first + 3]);
}

void Dummy(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    auto* box = new (std::nothrow) QVCBoxGlyph;
    if (box == nullptr) return;
    box->m_FigureBlock = 1;
    BoxSpacing(b, a, 5, *box);
    box->Layout(std::max(0, Across(b, a[1])), std::max(0, Down(b, a[2])), a[3].m_Text.Text(), a[4].m_Text.Text(), &b,
                b.GetDevice());
    Add(b, box);
}

void Figure(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    auto* figure = new (std::nothrow) QVCFigureGlyph(a[1].m_Text.Text(), b.GetDevice());
    if (figure == nullptr) return;
    // Must precede Layout, which adds these widths into the edges of the figure.
    BoxSpacing(b, a, 4, *figure);
    figure->m_FigureBlock = a[8].m_Number ? 1 : 0;
    figure->Layout(figure->m_Picture.m_Width, figure->m_Picture.m_Height, a[2].m_Text.Text(), a[3].m_Text.Text(), &b,
                   b.GetDevice());
    Add(b, figure);
}

void TextBlock(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    auto* block = new (std::nothrow) QVCTextBlockGlyph;
    if (block == nullptr) return;
    block->m_Text.SetDevice(b.GetDevice());
    // Limits the value to the cases Measure distinguishes.
    block->m_Align = static_cast<u16>(std::clamp(a[2].m_Number, 0, 3));
    block->m_ColumnWidth = std::max(0, Across(b, a[3]));
    block->m_ColumnHeight = std::max(0, Down(b, a[4]));
    // The bounds keep the value within u16 before the cast and give ColumnsWidth at least one
    // column: -1 becomes 1 and 1000 becomes 64.
    block->m_Columns = static_cast<u16>(std::clamp(a[5].m_Number, 1, 64));
    block->m_Gap = std::max(0, Across(b, a[6]));
    block->m_FixedHeight = Down(b, a[7]);
    block->m_FixedDepth = Down(b, a[8]);
    // Comes after all the fields above because the layout uses them. The current style is passed
    // so that the nested text starts in the format of the text around it.
    block->Layout(a[1].m_Text.Text(), &b, &b.Style());
    Add(b, block);
}

void Hotspot(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    auto* hotspot = new (std::nothrow) QVCHotspotGlyph;
    if (hotspot == nullptr) return;
    hotspot->m_Text.SetDevice(b.GetDevice());
    // A null reader makes ReadInto create a plain markup builder instead of one nested in the
    // reader. The column width is left at 0, so the hotspot is just as wide as its text.
    hotspot->Layout(a[1].m_Text.Text(), nullptr, &b.Style());
    hotspot->m_Target.Assign(a[2].m_Text.Text(), 0);
    Add(b, hotspot);
}

} // namespace

// Fields stand in the order of the handlers' indexes, starting at 1. Those marked x and y hold
// dimensions, i and b are read as numbers, s and t as text. What follows the letter is the value
// for a field left out, and the writers count on it when they drop trailing fields: changing such
// a value changes the meaning of markup already written.
void RegisterBoxCommands(QVCMarkupCommandTable& table) {
    table.AddCommand("hs\\|x1em", Space);
    table.AddCommand("hsp\\|i", PixelSpace);
    table.AddCommand("ls\\|x1em", LineSpace);
    table.AddCommand("r\\|x1\\|y9\\|y3\\|y0\\|y0\\|x0\\|x0", Rule);
    table.AddCommand("info\\|s", Info);
    table.AddCommand("bmchar\\|s\\|y0", BitmapChar);
    table.AddCommand("dummy\\|x6pc\\|y6pc\\|t\\|t\\|y3pt\\|x3pt\\|x0pt\\|x0pt", Dummy);
    table.AddCommand("figure\\|s\\|t\\|t\\|y3pt\\|x3pt\\|x0pt\\|x0pt\\|b0", Figure);
    table.AddCommand("text\\|t\\|i0\\|x0\\|y0\\|i1\\|x16\\|y0\\|y0", TextBlock);
    table.AddCommand("hotspot\\|t\\|s", Hotspot);
}
