/*
 * Reads a story column's record, builds its SGML into an edit field, and then draws, scrolls and
 * hit-tests that field inside the view rectangle. Loading only stores the record; the text is
 * parsed on the first Prepare, which also looks up the partner scroll bar. The scroll commands all
 * go through one template that moves the text silently, tells the bar and copies the view from a
 * kept off-screen slate, or else repaints through the panel. A click widens from the character
 * under the point across link-coloured neighbours and offers that text to the hyperlink records.
 */
#include "title/s_text_column.h"

#include "engine/page_definition.h"
#include "engine/panel_object.h"
#include "engine/product_services.h"
#include "engine/resource.h"
#include "engine/title_services.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "graphics/dib.h"
#include "graphics/display_host.h"
#include "graphics/offscreen_slate.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"
#include "text/char_string.h"
#include "text/picture.h"
#include "text/sgml_builder.h"
#include "text/style_sheet.h"
#include "text/text_iterator.h"
#include "title/story_column.h"
#include "title/style_sheet_list.h"
#include "title/text_decoder.h"
#include "title/title_product.h"

#include <new>

namespace {

const QVCDisplayClassRegistration g_STextColumn("STextColumn", ToAnyFunction(&STextColumn::Create),
                                                &STextColumn::ClassName());

// One folder shared by all columns, because the picture-name hook is a static function that
// receives a name and no column. LoadText overwrites it before each parse. The string is never
// deleted, so it stays usable during static destruction.
QVCString& PictureFolder() {
    static auto* folder = new QVCString;
    return *folder;
}

// How the engine's panel preparation hands a story column the page's link records.
void SetColumnLinks(QVCDisplayObject* column, u16 show, const void* const* records, i32 fromPara, i32 fromChar,
                    i32 toPara, i32 toChar) {
    auto* story = dynamic_cast<STextColumn*>(column);
    if (story == nullptr) return;
    story->SetLinks(show, reinterpret_cast<const HyperlinkRecord* const*>(records), QVCTextPos{fromPara, fromChar},
                    QVCTextPos{toPara, toChar});
}

// The constructor runs during static initialisation and stores the callback, so no explicit call
// is needed to install it.
const struct LinksRegistration {
    LinksRegistration() { TextColumnLinks().m_STextColumn = &SetColumnLinks; }
} g_Links;

// A zero flag leaves the number as it was. Load calls this twice on the same number: with flag A
// set and 5 read, then flag B zero, the partner stays 5; with both set, the second number wins.
void ReadPartner(QVCStream& s, u16& flag, i16& number) {
    ReadU16BE(s, flag);
    if (flag) ReadI16(s, number);
}

} // namespace

void RegisterSTextColumn() {}

QVCDisplayObject* STextColumn::Create() { return new (std::nothrow) STextColumn; }

QVCClassName& STextColumn::ClassName() {
    static auto* name = new QVCClassName;
    return *name;
}

STextColumn::STextColumn() : m_Text(0, 0) {}

STextColumn::~STextColumn() {
    delete m_Offscreen;
    m_Offscreen = nullptr;
}

i16 STextColumn::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCScrollingThing::Load(stream, owner, className)) return 0;
    QVCStream& s = *stream;
    ReadColumnRect(s, m_ViewRect);
    for (u16& word : m_Words) ReadU16BE(s, word);
    ReadTitleTableString(s, m_StyleSheetName);
    ReadU16BE(s, m_KeepText);
    // A file text is named as the column's other resources are: from its page's folder.
    m_Source.Read(s, this);
    ReadPartner(s, m_PartnerFlagA, m_PartnerNumber);
    u8 rgb[3] = {255, 255, 255};
    for (u8& c : rgb) ReadU8(s, c);
    m_BackColour = QVCColour(rgb[0], rgb[1], rgb[2]);
    ReadPartner(s, m_PartnerFlagB, m_PartnerNumber);
    u16 count = 0;
    ReadU16BE(s, count);
    // The count is taken as signed, so a stored 0xFFFF is -1 and reads no records. Running out of
    // memory also ends the list early, yet the load still succeeds with the records read so far.
    for (i32 i = 0; i < static_cast<i16>(count); ++i) {
        // A count that promises more records than the record holds ends the list.
        if (s.HadShortRead() || s.AtEnd()) break;
        auto* record = new (std::nothrow) HyperlinkRecord;
        if (record == nullptr) break;
        record->Read(s);
        m_Hyperlinks.AddTail(record);
    }
    return 1;
}

// The parts are joined without a separator, so the folder must bring its own: "pics/" and "hat"
// give "pics/hat.PNG". An empty name stays empty.
void STextColumn::MakePictureName(QVCString& name) {
    if (name.IsEmpty()) return;
    const char first = name.GetBuffer()[0];
    if (first == '@' || first == '\\' || first == '~') return;
    QVCString full = PictureFolder();
    full += name;
    full += QVCString(".PNG");
    name = full;
}

const QVCString& STextColumn::GetPictureFolder() { return PictureFolder(); }

void STextColumn::LoadText() {
    QVCString folder;
    // The page definition's folder is preferred to the panel's. With no panel the folder stays
    // empty, and a picture name gains only the extension.
    if (QVCPanelObject* panel = GetPanel()) {
        if (QVCPageDefinition* definition = panel->GetPageDefinition())
            definition->GetResourceFolder(&folder);
        else
            panel->GetResourceFolder(&folder);
    }
    PictureFolder() = folder;
    SetPictureNameHook(&STextColumn::MakePictureName);

    const TitleProduct* title = GetTitleProduct();
    const StyleSheetList* sheets = title ? title->GetStyleSheets() : nullptr;
    // The sheet is global state for the style command, so it is set just for this parse and reset
    // to null afterwards; otherwise a later parse elsewhere could pick up this column's sheet.
    SetStyleSheetForStyleCommand(sheets ? sheets->FindStyleSheet(m_StyleSheetName) : nullptr);

    // The field is sized while empty, so the text is laid out once, as it is built.
    m_Text.Clear();
    m_Text.Resize(nullptr, 0, 0, m_ViewRect.Width(), m_ViewRect.Height());
    {
        QVCSgmlBuilder builder(&m_Text);
        builder.Parse(m_Source.m_Text.GetBuffer());
    } // the builder ends the last paragraph as it goes
    m_Loaded = 1;
    SetStyleSheetForStyleCommand(nullptr);
    // Prepare does not need the source again once m_Loaded is set. Without the keep flag, calling
    // LoadText a second time would build from the cleared source.
    if (!m_KeepText) m_Source.Clear();
}

i16 STextColumn::Prepare() {
    if (!m_Loaded) LoadText();
    m_Prepared = 1;
    QVCPanelObject* panel = GetPanel();
    // Widened through i32 so that the sign is kept: -1 is looked up as 0xFFFFFFFF, not 0x0000FFFF.
    const u32 number = static_cast<u32>(static_cast<i32>(m_PartnerNumber));
    QVCDisplayObject* found = panel ? panel->FindObjectByWindow(&number) : nullptr;
    auto* partner = dynamic_cast<QVCScrollingThing*>(found);
    // The bar follows the column from then on; the link is undone by whichever of the two goes first.
    if (partner != nullptr && partner != this) partner->Link(this);
    return 1;
}

i16 STextColumn::Draw(QVCSlate* slate, const QVCRect* area) {
    if (slate == nullptr) return 1;
    if (area != nullptr) {
        QVCRect meet = *area;
        meet.Intersect(m_Rect);
        if (meet.IsEmpty()) return 1;
    }
    m_Text.m_BackColour = m_BackColour;
    m_Text.Draw(slate, ViewX(), ViewY(), area);
    return 1;
}

void STextColumn::GetRange(i32* minimum, i32* maximum) {
    if (minimum != nullptr) *minimum = 0;
    if (maximum != nullptr) *maximum = m_Text.GetMaxScroll();
}

// The column keeps ownership of the slate returned; the caller must suspend it after use, because
// the next call resumes it. Null means the caller has to draw some other way.
QVCOffscreenSlate* STextColumn::TakeOffscreen() {
    const i32 width = m_ViewRect.Width(), height = m_ViewRect.Height();
    if (width <= 0 || height <= 0) return nullptr;
    // A view larger than the screen is drawn through its panel: no picture is made of more than can be seen.
    if (width > plat::GetSystemMetrics(plat::SM_CXSCREEN) ||
        height > plat::GetSystemMetrics(plat::SM_CYSCREEN)) {
        delete m_Offscreen;
        m_Offscreen = nullptr;
        return nullptr;
    }
    if (m_Offscreen != nullptr) {
        const QVCDibHandle bitmap = m_Offscreen->GetBitmap();
        const bool sameSize = GetBitmapWidth(bitmap.m_Bitmap) == width && GetBitmapHeight(bitmap.m_Bitmap) == height;
        if (sameSize && m_Offscreen->Resume()) {
            // Selected again on each reuse, since the current palette may have changed since the
            // slate was last drawn on.
            m_Offscreen->SelectPalette(GetCurrentPalette(), 1);
            return m_Offscreen;
        }
        delete m_Offscreen;
        m_Offscreen = nullptr;
    }
    m_Offscreen = new (std::nothrow) QVCOffscreenSlate(width, height, ViewX(), ViewY());
    if (m_Offscreen == nullptr) return nullptr;
    if (!m_Offscreen->IsValid()) {
        delete m_Offscreen;
        m_Offscreen = nullptr;
        return nullptr;
    }
    ++m_OffscreenCount;
    m_Offscreen->SelectPalette(GetCurrentPalette(), 1);
    return m_Offscreen;
}

template <typename Move>
void STextColumn::Scroll(Move move) {
    const i32 before = m_Text.GetScroll();
    // The text moves without drawing; the whole view is then drawn once off screen.
    move(m_Text);
    const i32 after = m_Text.GetScroll();
    m_Position = after;
    // The bar is told before the test for movement, so it is corrected even when the text stays
    // put: if 900 is asked for and the text remains at 400, the bar goes back to 400.
    if (QVCScrollingThing* bar = GetFollower()) bar->ScrollTo(after);
    if (after == before) return;
    QVCSlate* slate = CreateSlate();
    QVCOffscreenSlate* offscreen = slate ? TakeOffscreen() : nullptr;
    // Either slate may be missing. The view slate is released if it was obtained, and the panel
    // repaints the view at the new position.
    if (offscreen == nullptr) {
        if (slate != nullptr) ReleaseSlate(slate);
        RepaintInPanel(m_ViewRect);
        return;
    }
    m_Text.m_BackColour = m_BackColour;
    m_Text.Draw(offscreen, ViewX(), ViewY(), &m_ViewRect);
    slate->CopyFrom(offscreen, &m_ViewRect, &m_ViewRect, 0);
    offscreen->Suspend();
    ReleaseSlate(slate);
}

void STextColumn::ScrollTo(i32 value) {
    // The null slate is what makes the field move without drawing; the other commands pass it for
    // the same reason.
    Scroll([value](QVCEditText& t) { t.ScrollTo(nullptr, 0, 0, value, 0, 0); });
}

void STextColumn::LineUp() {
    Scroll([](QVCEditText& t) { t.ScrollLines(nullptr, 0, 0, -1); });
}

void STextColumn::LineDown() {
    Scroll([](QVCEditText& t) { t.ScrollLines(nullptr, 0, 0, 1); });
}

void STextColumn::PageUp() {
    Scroll([](QVCEditText& t) { t.ScrollPages(nullptr, 0, 0, -1, 1); });
}

void STextColumn::PageDown() {
    Scroll([](QVCEditText& t) { t.ScrollPages(nullptr, 0, 0, 1, 1); });
}

bool STextColumn::CharColourAt(const QVCTextPos& pos, QVCColour* colour) const {
    QVCTextIterator it;
    it.Start(&m_Text, nullptr, nullptr, &pos);
    // A position at or beyond the glyph count has no character and so no colour, which also stops
    // a link run there. The caller's colour is left untouched.
    if (it.m_Run == nullptr || it.m_Pos.m_Char >= it.m_GlyphCount) return false;
    *colour = it.m_Run->m_Format.m_TextColour;
    return true;
}

// The end is exclusive. In "see red hats now" with "red hats" in the link colour, a hit at 6 moves
// the end forward to 12 and the start back to 4, and characters 4 to 11 are written out.
QVCString STextColumn::GetLinkAt(const QVCPoint& point) {
    QVCTextPos hit{-1, -1};
    if (!m_Text.HitTest(&hit, point.x - ViewX(), point.y - ViewY(), nullptr, nullptr, 1, 1) || hit.m_Para < 0)
        return QVCString();
    QVCColour colour;
    const auto linkAt = [&](const QVCTextPos& p) { return CharColourAt(p, &colour) && IsLinkColour(colour); };
    QVCTextPos end = hit;
    while (linkAt(end) && end.Next(m_Text)) {
    }
    QVCTextPos start = hit;
    while (true) {
        // Stepping is done on a copy, so the start stays on the last link character when the one
        // before it fails the test.
        QVCTextPos previous = start;
        if (!previous.Prev(m_Text) || !linkAt(previous)) break;
        start = previous;
    }
    // The two are equal when neither the hit character nor the one before it is link-coloured.
    if (!(start < end)) return QVCString();
    QVCCharString out;
    m_Text.Write(out, 0, 0, &start, &end);
    return QVCString(out.Text());
}

i16 STextColumn::OnClick(const QVCPoint* point, u16 flags) {
    const i16 activity = ServiceResources(0);
    // Resources are serviced before the test, even for a click that is then dropped. Non-zero
    // flags or activity drop it unless the column is styled always active.
    if ((flags != 0 || activity != 0) && !TestStyle(kStyleAlwaysActive)) return 1;
    if (point != nullptr) {
        const QVCString link = GetLinkAt(*point);
        HyperlinkListIterator it(m_Hyperlinks);
        // The loop does not stop at a match, so several records with the same text are all offered
        // it.
        if (!link.IsEmpty())
            for (it.First(); it.HasCurrent(); it.Next()) it.Current()->FollowIfMatch(link);
    }
    Product().SetCursorByName(GetCursorName());
    Product().EndBusy();
    return 1;
}

i16 STextColumn::OnMouseMove(const QVCPoint* point) {
    if (point == nullptr) return 1;
    QVCTextPos hit{-1, -1};
    QVCColour colour;
    const bool link = m_Text.HitTest(&hit, point->x - ViewX(), point->y - ViewY(), nullptr, nullptr, 0, 1) &&
                      hit.m_Para >= 0 && CharColourAt(hit, &colour) && IsLinkColour(colour);
    Product().SetCursorByName(link ? GetCursorName() : QVCString("Arrow"));
    return 1;
}

void STextColumn::SetLinks(u16 shown, const HyperlinkRecord* const* records, const QVCTextPos& from,
                           const QVCTextPos& to) {
    m_LinksShown = shown;
    QVCRect changed;
    // With records given, the two positions are ignored and the shown flag is only stored; records
    // with an empty name are skipped.
    if (records != nullptr) {
        for (const HyperlinkRecord* const* r = records; *r != nullptr; ++r)
            if (!(*r)->m_Name.IsEmpty())
                m_Text.HighlightString(changed, (*r)->m_Name.GetBuffer(), 0, 14, 1);
        return;
    }
    m_Text.SetHighlight(changed, &from, &to, shown ? 1 : 0);
}
