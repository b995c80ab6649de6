#pragma once

#include "foundation/point.h"
#include "foundation/rect.h"
#include "foundation/types.h"
#include "platform/font/font.h"

class QVCCharStyle;

// Measures and draws one line of text on a device context with a character style, from an origin on, each
// piece continuing where the one before ended. It lives on the stack of the operation that attaches it.
class QVCTextStyle {
public:
    // A null context makes an object that draws and measures nothing.
    QVCTextStyle(plat::DcHandle dc, QVCCharStyle* style, QVCPoint origin, const QVCRect* clip);
    QVCTextStyle(const QVCTextStyle&) = delete;
    QVCTextStyle& operator=(const QVCTextStyle&) = delete;
    ~QVCTextStyle();

    // Draws count characters (-1: up to the terminating zero) at the current position.
    void DrawText(i32 count, const char* text, u16 selected);
    // The width of count characters from start (-1: to the end).
    i32 TextWidth(const char* text, i32 count, i32 start);
    // How many characters the first x pixels reach: a click lands after the character it falls on.
    i32 CharIndexAt(const char* text, i32 x);
    i32 LineHeight();
    i32 GetCurrentX() const { return m_CurrentX; }

private:
    QVCCharStyle* m_Style;
    plat::DcHandle m_DC;
    i32 m_LineHeight = -1;
    i32 m_Limit;
    i32 m_CurrentX = 0;
    i32 m_StartX = 0;
    i32 m_Y = 0;
    i32 m_LastWidth = 0;
    QVCRect m_Clip;
    bool m_HasClip = false;
    u32 m_PreviousAlign = 0;
    plat::FontHandle m_PreviousFont = plat::kNoFont;
};

// The font of a character style on a context, made on first use and kept in the style.
plat::FontHandle CharStyleFont(QVCCharStyle* style, plat::DcHandle dc);
