#pragma once

#include "text/glyph.h"

#include <algorithm>

class QVCMarkupCommandTable;

// A symbol drawn by a short program of comma-separated tokens, measured in thousandths of the glyph's size.
struct QVCOutlineProgram {
    const char* m_Name;
    const char* m_Description;
    u16 m_Code; // the character it stands for, 0xFFFF when none
    i16 m_Width, m_Height, m_Depth;
    const char* m_Program;
};

// The built-in symbol of a name; an empty symbol (no name, nothing drawn) when there is none.
const QVCOutlineProgram& FindOutlineProgram(const char* name);

// Runs an outline program with its origin on the baseline at (x, y), its 1000 units one size long and its y
// axis pointing up, in the slate's current pen and brush.
void DrawOutlineProgram(QVCSlate* slate, const char* program, i32 x, i32 y, i32 size);

// A built-in symbol at a size, drawn in the text colour.
class QVCGraphicGlyph : public QVCGlyph {
public:
    QVCGraphicGlyph(const QVCOutlineProgram& symbol, i32 size) : m_Size(size), m_Symbol(&symbol) {}
    QVCGlyph* Clone() override { return new (std::nothrow) QVCGraphicGlyph(*this); }
    u16 IsOwned() const override { return 1; }
    i32 Width() override { return Scaled(m_Symbol->m_Width); }
    i32 Height() override { return Scaled(m_Symbol->m_Height); }
    i32 Depth() override { return Scaled(m_Symbol->m_Depth); }
    void Draw(QVCSlate* slate, i32 x, i32 y, const QVCCharFormat& format) override;
    u16 CharCode() override { return m_Symbol->m_Code; }
    void WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) override;

    i32 m_Size; // the em, in device pixels
    const QVCOutlineProgram* m_Symbol;

private:
    i32 Scaled(i16 thousandths) const {
        return static_cast<i32>(std::min(m_Size * (thousandths * 0.001) + 0.5, 2147483647.0));
    }
};

void RegisterGraphicCommands(QVCMarkupCommandTable& table);
