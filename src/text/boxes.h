#pragma once

#include "foundation/saturating.h"
#include "text/char_string.h"
#include "text/glyph.h"
#include "text/picture.h"
#include "text/text.h"

class QVCStyleState;
class QVCTextBuilder;

// A space that justification widens.
class QVCLineSpaceGlyph : public QVCGlyph {
public:
    explicit QVCLineSpaceGlyph(i32 width) : m_Natural(width) {}
    QVCGlyph* Clone() override { return new (std::nothrow) QVCLineSpaceGlyph(*this); }
    u16 IsOwned() const override { return 1; }
    i32 Width() override { return m_Natural + m_Stretch; }
    i32 Height() override { return 0; }
    i32 Depth() override { return 0; }
    void Draw(QVCSlate*, i32, i32, const QVCCharFormat&) override {}
    u16 SetStretch(i32 extra) override {
        m_Stretch = extra;
        return 1;
    }
    u16 IsSpace() override { return 1; }
    u16 IsBreakPoint() override { return 1; }
    u16 IsStretchable() override { return 1; }
    void WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) override;

    i32 m_Natural;
    i32 m_Stretch = 0;
};

// A filled rectangle in the rule colour.
class QVCRuleGlyph : public QVCGlyph {
public:
    QVCGlyph* Clone() override { return new (std::nothrow) QVCRuleGlyph(*this); }
    u16 IsOwned() const override { return 1; }
    i32 Width() override { return SumI32(i64{m_Width} + m_Left, m_Right); }
    i32 Height() override { return SumI32(m_Height, m_Above); }
    i32 Depth() override { return SumI32(m_Depth, m_Below); }
    void Draw(QVCSlate* slate, i32 x, i32 y, const QVCCharFormat& format) override;
    void WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) override;

    i32 m_Width = 0, m_Height = 0, m_Depth = 0, m_Above = 0, m_Below = 0, m_Left = 0, m_Right = 0;
};

// An invisible carrier of a string.
class QVCInfoGlyph : public QVCGlyph {
public:
    explicit QVCInfoGlyph(const char* text) { m_Text.Assign(text, 0); }
    QVCInfoGlyph(const QVCInfoGlyph& o) : QVCGlyph(o) { m_Text.Assign(o.m_Text.m_Text, 0, i32(o.m_Text.m_Length)); }
    QVCGlyph* Clone() override { return new (std::nothrow) QVCInfoGlyph(*this); }
    u16 IsOwned() const override { return 1; }
    i32 Width() override { return 0; }
    i32 Height() override { return 0; }
    i32 Depth() override { return 0; }
    void Draw(QVCSlate*, i32, i32, const QVCCharFormat&) override {}
    void WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) override;

    QVCCharString m_Text;
};

// A cached picture at its size on an output device.
struct QVCPictureSlot {
    QVCPictureSlot() = default;
    QVCPictureSlot(const char* name, QVCDeviceMetrics* device);
    void Draw(QVCSlate* slate, i32 x, i32 y) const;

    QVCPictureRef m_Picture;
    i32 m_Width = 0, m_Height = 0;
};

// A picture standing on the baseline like a character, lowered by its offset.
class QVCBitmapCharGlyph : public QVCGlyph {
public:
    QVCBitmapCharGlyph(const char* name, QVCDeviceMetrics* device, i32 offset) : m_Picture(name, device), m_Offset(offset) {}
    QVCGlyph* Clone() override { return new (std::nothrow) QVCBitmapCharGlyph(*this); }
    u16 IsOwned() const override { return 1; }
    i32 Width() override { return m_Picture.m_Width; }
    i32 Height() override { return SumI32(m_Picture.m_Height, -i64{m_Offset}); }
    i32 Depth() override { return m_Offset; }
    void Draw(QVCSlate* slate, i32 x, i32 y, const QVCCharFormat& format) override;
    void WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) override;

    QVCPictureSlot m_Picture;
    i32 m_Offset;
};

// A framed box with captions above and below its content; the plain box shows a placeholder.
class QVCBoxGlyph : public QVCGlyph {
public:
    QVCBoxGlyph() = default;
    QVCBoxGlyph(const QVCBoxGlyph& o);
    QVCGlyph* Clone() override { return new (std::nothrow) QVCBoxGlyph(*this); }
    u16 IsOwned() const override { return 1; }
    i32 Width() override { return m_Width; }
    i32 Height() override { return m_Height; }
    i32 Depth() override { return 0; }
    void Draw(QVCSlate* slate, i32 x, i32 y, const QVCCharFormat& format) override;
    u16 IsFigureBlock() override { return m_FigureBlock; }
    void WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) override;

    // Reads the captions (markup, by nested builders of the reader when there is one) and places the content.
    void Layout(i32 w, i32 h, const char* above, const char* below, QVCTextBuilder* reader, QVCDeviceMetrics* device);
    virtual void DrawContent(QVCSlate* slate, const QVCRect& r);

    u16 m_FigureBlock = 0;
    i32 m_Width = 0, m_Height = 0, m_Depth = 0;
    i32 m_Content[4] = {}; // left, top, right, bottom from the origin on the baseline
    QVCText m_Above, m_Below;
    i32 m_Gap = 0, m_Margin = 0, m_Frame = 0, m_OuterFrame = 0;

protected:
    void WriteCaptions(QVCCharString& out, u32 flags);
    void WriteSpacing(QVCCharString& out, u32 flags, QVCDeviceMetrics* device, bool frames);
};

// A framed picture with captions.
class QVCFigureGlyph : public QVCBoxGlyph {
public:
    QVCFigureGlyph(const char* name, QVCDeviceMetrics* device) : m_Picture(name, device) {}
    QVCGlyph* Clone() override { return new (std::nothrow) QVCFigureGlyph(*this); }
    void DrawContent(QVCSlate* slate, const QVCRect& r) override;
    void WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) override;

    QVCPictureSlot m_Picture;
};

// A nested text laid out in columns of its own.
class QVCTextBlockGlyph : public QVCGlyph {
public:
    QVCTextBlockGlyph() = default;
    QVCTextBlockGlyph(const QVCTextBlockGlyph& o);
    QVCGlyph* Clone() override { return new (std::nothrow) QVCTextBlockGlyph(*this); }
    u16 IsOwned() const override { return 1; }
    i32 Width() override { return m_Width; }
    i32 Height() override { return m_Height; }
    i32 Depth() override { return m_Depth; }
    void Draw(QVCSlate* slate, i32 x, i32 y, const QVCCharFormat& format) override;
    void WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) override;
    QVCText* GetNestedText() override { return &m_Text; }

    // Reads the markup through the reader's nested builder or, without one, a new markup builder that starts
    // from the style (without its indents) when one is given.
    void Layout(const char* markup, QVCTextBuilder* reader, const QVCStyleState* style);
    // Lays the text out again when the width it gives differs.
    void SetColumnWidth(i32 width);

    QVCText m_Text;
    i32 m_Width = 0, m_Height = 0, m_Depth = 0;
    u16 m_Align = 0;
    i32 m_ColumnWidth = 0, m_ColumnHeight = 0;
    u16 m_Columns = 1;
    i32 m_Gap = 16;
    i32 m_FixedHeight = 0, m_FixedDepth = 0;
    // Whether the text needs parentheses to stand as one term of a formula written outside markup, as found
    // during the formula write numbered m_TermWrite (0: never asked). Copies ask again.
    u64 m_TermWrite = 0;
    bool m_TermNeedsParentheses = false;

protected:
    void Measure();
};

// A nested text that answers a click with its link target.
class QVCHotspotGlyph : public QVCTextBlockGlyph {
public:
    QVCHotspotGlyph() = default;
    QVCHotspotGlyph(const QVCHotspotGlyph& o) : QVCTextBlockGlyph(o) {
        m_Target.Assign(o.m_Target.m_Text, 0, i32(o.m_Target.m_Length));
    }
    QVCGlyph* Clone() override { return new (std::nothrow) QVCHotspotGlyph(*this); }
    void WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) override;
    QVCTextEventResult& OnMouseDown(QVCTextEventResult& r, const QVCTextEvent& e) override;

    QVCCharString m_Target;
};

class QVCMarkupCommandTable;
void RegisterBoxCommands(QVCMarkupCommandTable& table);
