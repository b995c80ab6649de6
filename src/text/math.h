#pragma once

#include "text/boxes.h"
#include "text/formats.h"

class QVCMarkupCommandTable;

// The built-up fraction of two numbers.
class QVCFractionGlyph : public QVCTextBlockGlyph {
public:
    QVCFractionGlyph() = default;
    QVCGlyph* Clone() override { return new (std::nothrow) QVCFractionGlyph(*this); }
    void WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) override;

    i32 m_Numerator = 0, m_Denominator = 0;
};

// A numerator stacked over a denominator, with a rule between them unless its thickness is 0.
class QVCOverGlyph : public QVCTextBlockGlyph {
public:
    QVCOverGlyph() = default;
    QVCGlyph* Clone() override { return new (std::nothrow) QVCOverGlyph(*this); }
    void WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) override;

    QVCDimension m_Thickness = 0, m_Gap = 0; // as given
};

// A radical: the index, the sign and the barred radicand on one line.
class QVCRootGlyph : public QVCTextBlockGlyph {
public:
    QVCRootGlyph() = default;
    QVCGlyph* Clone() override { return new (std::nothrow) QVCRootGlyph(*this); }
    void WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) override;
};

// A base followed by its superscript over its subscript.
class QVCScriptGlyph : public QVCTextBlockGlyph {
public:
    QVCScriptGlyph() = default;
    QVCGlyph* Clone() override { return new (std::nothrow) QVCScriptGlyph(*this); }
    void WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) override;
};

// "glyph", "mi", "gm", "over", "root", "ss"; and "fr".
void RegisterMathCommands(QVCMarkupCommandTable& table);
void RegisterFractionCommand(QVCMarkupCommandTable& table);
