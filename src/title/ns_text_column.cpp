/*
 * Turns SGML source into laid-out text, draws it, and lets its link-coloured runs be clicked. Load
 * reads the geometry, source and hyperlink records; Layout parses the source into m_Laid and fits
 * the rectangle to the result; Draw and the mouse methods then work on m_Laid, not on the source.
 * A property change goes through Relayout, which also repaints. Unless m_KeepText is set, the
 * source is cleared after a layout, so a further layout needs new text first.
 */
#include "title/ns_text_column.h"

#include "engine/panel_object.h"
#include "engine/product_services.h"
#include "engine/resource.h"
#include "engine/title_services.h"
#include "foundation/rect.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "text/char_string.h"
#include "text/formats.h"
#include "text/paragraph.h"
#include "text/sgml_builder.h"
#include "text/style_sheet.h"
#include "text/text_iterator.h"
#include "title/link_target.h"
#include "title/style_sheet_list.h"
#include "title/title_product.h"

#include <algorithm>
#include <new>

namespace {

const QVCDisplayClassRegistration g_NSTextColumn("NSTextColumn", ToAnyFunction(&NSTextColumn::Create),
                                                 &NSTextColumn::ClassName());
QVCClassName& SBClassName() {
    static auto* name = new QVCClassName;
    return *name;
}
// The second class name creates the same C++ class, so both behave alike; it needs a name object
// of its own to be registered under.
const QVCDisplayClassRegistration g_SBTextColumn("SBTextColumn", ToAnyFunction(&NSTextColumn::Create), &SBClassName());

constexpr i32 kUnbounded = 0x7FFFFFFF;
constexpr i32 kLineGap = 16;

// Edges that meet or cross both count as empty, so a rectangle from 10 to 10 covers nothing.
bool Empty(const QVCRect& r) { return r.right <= r.left || r.bottom <= r.top; }

QVCStyleSheet* NamedSheet(const QVCString& name) {
    const TitleProduct* title = GetTitleProduct();
    const StyleSheetList* sheets = title ? title->GetStyleSheets() : nullptr;
    return sheets ? sheets->FindStyleSheet(name) : nullptr;
}

// The text colour is the sole mark of a link here: a style that gives ordinary text the link
// colour makes it clickable. A position without a run is no link.
bool LinkAt(const QVCTextIterator& it) {
    return it.m_Run != nullptr && IsLinkColour(it.m_Run->m_Format.m_TextColour);
}

} // namespace

void RegisterNSTextColumn() { TextColumnLinks().m_NSTextColumn = &NSTextColumnSetLinks; }

QVCDisplayObject* NSTextColumn::Create() { return new (std::nothrow) NSTextColumn; }

QVCClassName& NSTextColumn::ClassName() {
    static auto* name = new QVCClassName;
    return *name;
}

NSTextColumn::NSTextColumn() = default;

NSTextColumn::~NSTextColumn() {
    // The text may sit on the shaped frame: it goes first.
    m_Laid.SetTextInFrame("", QVCText::kPlain, DefaultTextFrame(), 0);
    delete m_ShapedFrame;
}

i16 NSTextColumn::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCDisplayObject::Load(stream, owner, className)) return 0;
    QVCStream& s = *stream;
    ReadColumnRect(s, m_Rect);
    for (u16& value : m_Stored) ReadU16BE(s, value);
    ReadTitleTableString(s, m_StyleSheetName);
    ReadU16BE(s, m_RepaintOnChange);
    ReadU16BE(s, m_KeepText);
    ReadU16BE(s, m_ColumnCount);
    ReadU32BE(s, m_ColumnGap);
    i16 points = 0;
    ReadI16(s, points);
    m_Shape.clear();
    // The outline's points are held within the edge limit: the frame measures and interpolates between them.
    for (i16 i = 0; i < points && !s.HadShortRead(); ++i) {
        ShapePoint p;
        u16 width = 0;
        ReadU32BE(s, p.m_X);
        ReadU32BE(s, p.m_Y);
        ReadU16BE(s, width);
        p.m_X = ClampEdge(p.m_X);
        p.m_Y = ClampEdge(p.m_Y);
        p.m_Width = width;
        // A point cut off by the end of the stream is dropped, so the outline holds complete
        // points.
        if (!s.HadShortRead()) m_Shape.push_back(p);
    }
    // A stream that ends early still gives a usable column, with no source text and no hyperlinks,
    // rather than a failed load.
    if (s.HadShortRead()) return 1;
    m_Text.Read(s, this);
    i16 links = 0;
    ReadI16(s, links);
    for (i16 i = 0; i < links && !s.HadShortRead(); ++i) {
        auto* record = new (std::nothrow) HyperlinkRecord;
        if (record == nullptr) break;
        // A record that fails to read was not put in the list, so it is freed here; the loop then
        // goes on to the next one.
        if (record->Read(s))
            m_Hyperlinks.AddTail(record);
        else
            delete record;
    }
    return 1;
}

i16 NSTextColumn::Prepare() {
    // A property change may have laid the text out already. Running Layout again would then parse
    // a source that was cleared when m_KeepText is 0, and the text would be lost.
    if (!m_LaidOut) Layout();
    m_Prepared = 1;
    return 1;
}

u16 NSTextColumn::Layout() {
    ++m_LayoutCount;
    // The parse below takes its styles from this sheet, so it must be set beforehand; it is set
    // back to null once the layout is done.
    QVCStyleSheet* before = SetStyleSheetForStyleCommand(NamedSheet(m_StyleSheetName));
    (void)before;
    // One pass: the text is laid out in an unbounded column of the rectangle's width (or in the outline),
    // then the column takes the text's height. A column as high as its text lays it out the same way.
    QVCColumnFrame* column = nullptr;
    if (!m_Shape.empty()) {
        // The gap is stored unsigned. The cap keeps a value such as 0x80000000 from turning
        // negative in the signed argument.
        auto* frame = new (std::nothrow) ShapedTextFrame(&m_Shape, 0, static_cast<i16>(m_ColumnCount),
                                                         static_cast<i32>(std::min<u32>(m_ColumnGap, kUnbounded)),
                                                         kLineGap);
        if (frame != nullptr) {
            // The text moves to the new frame before the old one is deleted, as it may still sit
            // on the old one. The shaped frame remains this column's to delete.
            m_Laid.SetTextInFrame("", QVCText::kMarkup, frame, 0);
            delete m_ShapedFrame;
            m_ShapedFrame = frame;
            m_Rect.right = ClampColumnEdge(i64{m_Rect.left} + frame->GetColumnWidth());
            m_Rect.bottom = ClampColumnEdge(i64{m_Rect.top} + frame->GetColumnHeight());
        }
    }
    // Without an outline, or when no shaped frame could be made for it, the text runs in a plain
    // column. If that cannot be allocated either, the default frame serves.
    if (m_Shape.empty() || m_ShapedFrame == nullptr) {
        column = new (std::nothrow)
            QVCColumnFrame(ClampColumnEdge(i64{m_Rect.right} - m_Rect.left), kUnbounded, 1, kLineGap);
        m_Laid.SetTextInFrame("", QVCText::kMarkup, column ? column : DefaultTextFrame(), column ? 1 : 0);
        delete m_ShapedFrame;
        m_ShapedFrame = nullptr;
    }
    {
        QVCSgmlBuilder builder(&m_Laid);
        builder.Parse(m_Text.m_Text.GetBuffer());
    }
    // The height is known after the parse. With top 100 and a content height of 240, bottom
    // becomes 340 and the plain column, unbounded until now, gets height 240. This also replaces
    // the bottom taken from a shaped frame.
    m_Rect.bottom = ClampColumnEdge(i64{m_Rect.top} + m_Laid.m_ContentHeight);
    if (column != nullptr) column->m_Height = ClampColumnEdge(i64{m_Rect.bottom} - m_Rect.top);
    m_LaidOut = 1;
    SetStyleSheetForStyleCommand(nullptr);
    if (!m_KeepText) m_Text.Clear();
    return 1;
}

// Replaces the source alone: the laid-out text and m_LaidOut stay as they are, so the caller has
// to run Layout to show it.
void NSTextColumn::SetInlineText(const QVCString& text) { m_Text.Set(text); }

void NSTextColumn::Relayout() {
    const QVCRect before = m_Rect;
    Layout();
    QVCRect area = m_Rect;
    // Text that shrinks from bottom 340 to 290 must be repainted down to 340, or its old last
    // lines would stay on screen. An empty old rectangle is left out, since its position would
    // stretch the area for nothing.
    if (!Empty(before))
        area.Set(std::min(before.left, m_Rect.left), std::min(before.top, m_Rect.top),
                 std::max(before.right, m_Rect.right), std::max(before.bottom, m_Rect.bottom));
    const QVCPanelObject* panel = GetPanel();
    if (m_RepaintOnChange && panel != nullptr && panel->IsVisible()) RepaintInPanel(area);
}

i16 NSTextColumn::Draw(QVCSlate* slate, const QVCRect* area) {
    if (!m_Visible) return 1;
    if (area != nullptr && (area->right < m_Rect.left || area->left > m_Rect.right || area->bottom < m_Rect.top ||
                            area->top > m_Rect.bottom))
        return 1;
    // Only the lines that meet the area: a long story's others would be drawn for nothing.
    m_Laid.Draw(slate, m_Rect.left, m_Rect.top, area);
    return 1;
}

i16 NSTextColumn::OnMouseDown(const QVCPoint* /*point*/) { return 1; }

// Takes a point of the panel and makes it relative to the rectangle: (150, 130) in a column at
// (100, 50) becomes (50, 80). A miss, shown by a negative paragraph, becomes the end position.
QVCTextPos NSTextColumn::CaretAt(const QVCPoint& point) {
    QVCTextPos pos;
    m_Laid.HitTest(&pos, point.x - m_Rect.left, point.y - m_Rect.top, nullptr, nullptr, 0, 0);
    if (pos.m_Para < 0) pos = QVCTextPos{QVCTextPos::kEnd, QVCTextPos::kEnd};
    return pos;
}

i16 NSTextColumn::OnMouseMove(const QVCPoint* point) {
    if (point == nullptr) return 1;
    const QVCTextPos pos = CaretAt(*point);
    QVCTextIterator it;
    it.Start(&m_Laid, nullptr, nullptr, &pos);
    Product().SetCursorByName(LinkAt(it) ? m_CursorName : QVCString("Arrow"));
    return 1;
}

// Walks forward from the caret to the end of the link, then back to its start. With glyphs 4 to 8
// in the link colour and the caret at 6, the end is 9, the way back stops at 3, and one step on
// gives 4, so glyphs 4 to 8 are written. A caret at 9, just behind the link, finds it too.
QVCString NSTextColumn::FindLinkText(const QVCPoint& point) {
    const QVCTextPos pos = CaretAt(point);
    QVCTextIterator it;
    it.Start(&m_Laid, nullptr, nullptr, &pos);
    while (it.m_Pos.m_Char < it.m_GlyphCount && LinkAt(it))
        if (!it.Next()) break;
    const QVCTextPos end = it.m_Pos;
    if (end.m_Char > 0 && it.Prev()) {
        while (LinkAt(it) && it.m_Pos.m_Char > 0)
            if (!it.Prev()) break;
        // The walk back stopped on a glyph before the link, so it steps on by one. If it stopped
        // at the paragraph's first glyph and that is a link, the glyph belongs to the text and no
        // step is taken.
        if (!LinkAt(it)) it.Next();
    }
    const QVCTextPos start = it.m_Pos;
    if (!(start < end)) return QVCString();
    QVCCharString out;
    m_Laid.Write(out, 0, 0, &start, &end);
    return QVCString(out.Text());
}

i16 NSTextColumn::OnClick(const QVCPoint* point, u16 flags) {
    const i16 serviced = ServiceResources(0);
    // Resources are serviced even for a click that is then ignored. Flags or a nonzero service
    // result drop the click unless the column's style is always active.
    if ((flags != 0 || serviced != 0) && !(m_Style & kStyleAlwaysActive)) return 1;
    if (point != nullptr) {
        const QVCString text = FindLinkText(*point);
        if (!text.IsEmpty()) {
            HyperlinkListIterator it(m_Hyperlinks);
            // The walk does not stop at a match, so several records with the same text can each
            // respond.
            for (it.First(); it.HasCurrent(); it.Next()) it.Current()->FollowIfMatch(text);
        }
    }
    Product().SetCursorByName(m_CursorName);
    Product().EndBusy();
    return 1;
}

// With anchors, the on value and the range are ignored. The damage rectangle is not passed on, so
// no repaint starts here.
void NSTextColumn::SetLinks(u16 on, const QVCString* const* anchors, i32 fromPara, i32 fromChar, i32 toPara,
                            i32 toChar) {
    QVCRect damage;
    if (anchors != nullptr) {
        for (; *anchors != nullptr; ++anchors)
            m_Laid.HighlightString(damage, (*anchors)->GetBuffer(), 0, 14, 1);
        return;
    }
    const QVCTextPos from{fromPara, fromChar}, to{toPara, toChar};
    m_Laid.SetHighlight(damage, &from, &to, on);
}

void NSTextColumnSetLinks(QVCDisplayObject* column, u16 on, const void* const* anchors, i32 fromPara, i32 fromChar,
                          i32 toPara, i32 toChar) {
    // An object of another class is ignored. The anchors are cast unchecked: they must be a
    // null-terminated array of QVCString pointers.
    if (auto* c = dynamic_cast<NSTextColumn*>(column))
        c->SetLinks(on, reinterpret_cast<const QVCString* const*>(anchors), fromPara, fromChar, toPara, toChar);
}

// ---------------------------------------------------------------------------------------------------------
// Properties

i16 NSTextColumn::GetBoolProperty(u32 id, u16* out) {
    if (id != kPropRepaintOnChange) return QVCDisplayObject::GetBoolProperty(id, out);
    if (out == nullptr) return kPropertyBadArgument;
    *out = m_RepaintOnChange;
    return kPropertyDone;
}

i16 NSTextColumn::SetBoolProperty(u32 id, u16 value) {
    if (id != kPropRepaintOnChange) return QVCDisplayObject::SetBoolProperty(id, value);
    m_RepaintOnChange = value;
    return kPropertyDone;
}

i16 NSTextColumn::GetStringProperty(u32 id, QVCString* out) {
    if (id != kPropText && id != kPropStyleSheet) return QVCDisplayObject::GetStringProperty(id, out);
    if (out == nullptr) return kPropertyBadArgument;
    // When the source is not kept, the text property leaves the caller's string untouched and
    // still answers done.
    if (id == kPropStyleSheet)
        *out = m_StyleSheetName;
    else if (m_KeepText)
        *out = m_Text.m_Text;
    return kPropertyDone;
}

i16 NSTextColumn::SetStringProperty(u32 id, const QVCString* value) {
    if (id != kPropText && id != kPropStyleSheet) return QVCDisplayObject::SetStringProperty(id, value);
    if (value == nullptr) return kPropertyBadArgument;
    if (id == kPropText) {
        // New text works even when the source is not kept, because Relayout parses it before it is
        // cleared.
        m_Text.Set(*value);
    } else {
        // Without the source the text cannot be laid out again in another style.
        if (!m_KeepText) return kPropertyDone;
        m_LaidOut = 0;
        m_StyleSheetName = *value;
    }
    Relayout();
    return kPropertyDone;
}

u32 NSTextColumn::GetPropertyInfo(u32 id, u32* labelId) {
    if (id == kPropText || id == kPropStyleSheet || id == kPropRepaintOnChange) {
        if (labelId != nullptr) *labelId = 0;
        return id == kPropRepaintOnChange ? kPropertyBool : kPropertyString;
    }
    return QVCDisplayObject::GetPropertyInfo(id, labelId);
}
