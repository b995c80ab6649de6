#pragma once

#include "engine/display_object.h"
#include "foundation/string.h"
#include "text/text.h"
#include "title/hyperlinks.h"
#include "title/shaped_frame.h"
#include "title/story_column.h"
#include "title/text_decoder.h"

class ShapedTextFrame;

// "NSTextColumn" (also "SBTextColumn"): a piece of story text on the news screens, read as SGML with one
// of the title's named style sheets, in a plain column or in an outline. Its rectangle grows or shrinks to
// the text's height. Runs in the link colour are links: a click offers the run's text to the column's
// hyperlink records.
class NSTextColumn : public QVCDisplayObject, public StoryColumn {
public:
    enum : u32 { kPropRepaintOnChange = 123 };

    NSTextColumn();
    ~NSTextColumn() override;

    static QVCDisplayObject* Create();
    static QVCClassName& ClassName();

    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Prepare() override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    i16 OnMouseDown(const QVCPoint* point) override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 OnMouseMove(const QVCPoint* point) override;
    i16 GetBoolProperty(u32 id, u16* out) override;
    i16 SetBoolProperty(u32 id, u16 value) override;
    i16 GetStringProperty(u32 id, QVCString* out) override;
    i16 SetStringProperty(u32 id, const QVCString* value) override;
    u32 GetPropertyInfo(u32 id, u32* labelId) override;

    // Lays the source text out with the style sheet; the rectangle takes the text's height. Answers 1.
    u16 Layout() override;
    void SetInlineText(const QVCString& text) override;
    // The named style sheet of the next layout.
    void SetStyleSheetName(const QVCString& name) { m_StyleSheetName = name; }

    // With anchors (null-terminated): every whole-word occurrence of each, accents and letter case aside,
    // is highlighted. Without: the range's highlight is set (on 1) or cleared.
    void SetLinks(u16 on, const QVCString* const* anchors, i32 fromPara, i32 fromChar, i32 toPara, i32 toChar);
    // The plain text of the link-coloured run at a point of the panel, bounded by its paragraph; empty
    // when there is none.
    QVCString FindLinkText(const QVCPoint& point);

    const QVCText& GetText() const { return m_Laid; }
    QVCText& GetText() { return m_Laid; }
    HyperlinkList& GetHyperlinks() { return m_Hyperlinks; }
    const TagTextRef& GetSource() const { return m_Text; }
    const QVCString& GetStyleSheetName() const { return m_StyleSheetName; }
    const ShapeOutline& GetShape() const { return m_Shape; }
    u16 IsLaidOut() const { return m_LaidOut; }
    u16 IsPrepared() const { return m_Prepared; }
    u16 GetRepaintOnChange() const { return m_RepaintOnChange; }
    u16 GetKeepText() const { return m_KeepText; }
    u16 GetColumnCount() const { return m_ColumnCount; }
    u32 GetColumnGap() const { return m_ColumnGap; }
    u16 GetStoredValue(i32 index) const { return m_Stored[index & 3]; }
    const u16* GetStoredValues() const { return m_Stored; }
    // How many layouts ran (each change lays the text out once).
    u32 GetLayoutCount() const { return m_LayoutCount; }

private:
    // Laid out again and the union of the old and the new rectangle repainted.
    void Relayout();
    QVCTextPos CaretAt(const QVCPoint& point);

    TagTextRef m_Text;
    HyperlinkList m_Hyperlinks;
    QVCString m_StyleSheetName;
    QVCText m_Laid;
    u16 m_LaidOut = 0;
    u16 m_Prepared = 0;
    ShapeOutline m_Shape;
    u16 m_ColumnCount = 1;
    u32 m_ColumnGap = 1;
    ShapedTextFrame* m_ShapedFrame = nullptr; // owned
    u16 m_Stored[4] = {1, 0, 0, 0};
    u16 m_RepaintOnChange = 1;
    u16 m_KeepText = 0;
    u32 m_LayoutCount = 0;
};

// The engine's hook for "NSTextColumn" and "SBTextColumn": the records are anchor texts.
void NSTextColumnSetLinks(QVCDisplayObject* column, u16 on, const void* const* anchors, i32 fromPara,
                          i32 fromChar, i32 toPara, i32 toChar);

// Registers both class names and installs the engine's link hook; called by the title's name table.
void RegisterNSTextColumn();
