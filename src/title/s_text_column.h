#pragma once

#include "engine/scrolling_thing.h"
#include "foundation/colour.h"
#include "foundation/rect.h"
#include "foundation/string.h"
#include "text/edit_text.h"
#include "title/hyperlinks.h"
#include "title/link_target.h"
#include "title/scroll_bar.h"
#include "title/text_decoder.h"

class QVCOffscreenSlate;

// "STextColumn": a story page's scrolling column. Its SGML text is built once with a named style sheet in
// a field the size of the view rectangle; pictures the text names come from the page's resource folder.
// Red runs of text are links: a click offers the run to the column's hyperlink records. A scroll bar found
// by window id follows the column; each scroll step is drawn off screen and copied to the view at once.
class STextColumn : public QVCScrollingThing, public QVCScrolledText {
public:
    STextColumn();
    ~STextColumn() override;

    static QVCDisplayObject* Create();
    static QVCClassName& ClassName();

    // After the scrolling thing's record: the view rectangle, four words, the style-sheet name (a table
    // string), the keep-text flag, the text source, partner flag A [partner], the background colour (three
    // bytes), partner flag B [partner], the hyperlink count (signed) and the records.
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    // Builds the text the first time, and links the scroll bar with the partner number.
    i16 Prepare() override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    i16 OnMouseDown(const QVCPoint* /*point*/) override { return 1; }
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 OnMouseMove(const QVCPoint* point) override;

    // From 0 to the text's largest scroll offset.
    void GetRange(i32* minimum, i32* maximum) override;
    void GetRangeB(i32* minimum, i32* maximum) override { GetRange(minimum, maximum); }
    void ScrollTo(i32 value) override;
    void Home() override {}
    void End() override {}
    void LineUp() override;
    void LineDown() override;
    void PageUp() override;
    void PageDown() override;

    // What a text scroll bar that names the column moves.
    void TextLineUp() override { LineUp(); }
    void TextLineDown() override { LineDown(); }
    void TextPageUp() override { PageUp(); }
    void TextPageDown() override { PageDown(); }
    i32 GetTextPosition() override { return m_Text.GetScroll(); }

    void LoadText();
    // The picture-name hook: folder + name + ".PNG", except for names that begin with "@", "\" or "~".
    static void MakePictureName(QVCString& name);
    static const QVCString& GetPictureFolder();
    // The red run under a point of the panel; empty when there is none.
    QVCString GetLinkAt(const QVCPoint& point);
    static u16 IsLinkColour(const QVCColour& colour) { return ::IsLinkColour(colour) ? 1 : 0; }
    // With records (null-terminated), marks every occurrence of each record's anchor text; without,
    // sets or clears the highlight between the two positions.
    void SetLinks(u16 shown, const HyperlinkRecord* const* records, const QVCTextPos& from, const QVCTextPos& to);

    QVCEditText& GetText() { return m_Text; }
    const QVCEditText& GetText() const { return m_Text; }
    // The four record words: the column number, then what bars printing and copying the text.
    u16 GetStoredValue(i32 index) const { return m_Words[index & 3]; }
    const u16* GetStoredValues() const { return m_Words; }
    const QVCRect& GetViewRect() const { return m_ViewRect; }
    // The linked scroll bar; null when there is none.
    QVCScrollingThing* GetScrollBar() const { return GetFollower(); }
    HyperlinkList& GetHyperlinks() { return m_Hyperlinks; }
    const QVCString& GetStyleSheetName() const { return m_StyleSheetName; }
    const TagTextRef& GetSource() const { return m_Source; }
    QVCColour GetBackColour() const { return m_BackColour; }
    i16 GetPartnerNumber() const { return m_PartnerNumber; }
    u16 IsLoaded() const { return m_Loaded; }
    u16 GetLinksShown() const { return m_LinksShown; }
    // How many off-screen slates the column has made for its scroll steps.
    u32 GetOffscreenCount() const { return m_OffscreenCount; }

private:
    // One scroll step: the text moves, is drawn off screen and copied to the view; the bar follows.
    template <typename Move>
    void Scroll(Move move);
    // The view-sized off-screen slate, made once and kept while the view keeps its size; null for a view
    // larger than the screen.
    QVCOffscreenSlate* TakeOffscreen();
    i32 ViewX() const { return m_ViewRect.left; }
    i32 ViewY() const { return m_ViewRect.top; }
    // The format colour of the character at a position; false where there is none.
    bool CharColourAt(const QVCTextPos& pos, QVCColour* colour) const;

    TagTextRef m_Source;
    QVCRect m_Unused[3];
    QVCString m_Strings[9];
    QVCColour m_BackColour{255, 255, 255};
    QVCString m_StyleSheetName;
    HyperlinkList m_Hyperlinks;
    QVCRect m_ViewRect;
    QVCEditText m_Text;
    u16 m_Loaded = 0;
    u16 m_Prepared = 0;
    u16 m_PartnerFlagA = 0;
    u16 m_PartnerFlagB = 0;
    i16 m_PartnerNumber = 0;
    u16 m_Words[4] = {1, 0, 0, 0};
    u16 m_KeepText = 0;
    u16 m_LinksShown = 0;
    QVCOffscreenSlate* m_Offscreen = nullptr;
    u32 m_OffscreenCount = 0;
};

// The name table calls this so that the class and its link marking are linked in.
void RegisterSTextColumn();
