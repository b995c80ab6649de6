#pragma once

#include "graphics/font.h"

#include <gtest/gtest.h>

#include <string>

class QVCText;
struct QVCTextPos;

namespace text_test {

// Every font of the test program is realised with the fixed-metric face: an em of e pixels advances
// (e + 1) / 2 a character, with ascent e - e / 5 and descent e / 5.
QVCFont* FixedFont(i32 em, u32 family = QVCFontDesc::kTimesNewRoman, u32 symbol = 0);

// "(paragraph,character)".
std::string Pos(const QVCTextPos& p);
// The format runs of a paragraph: each length, "h" after a highlit one.
std::string Runs(const QVCText& text, i32 paragraph);

} // namespace text_test

#include "graphics/offscreen_slate.h"

#include <set>
#include <utility>

namespace text_test {

// An 8-bit off-screen slate filled with white, and its pixels by position.
class Canvas {
public:
    Canvas(i32 width, i32 height);
    QVCSlate* Slate() { return &m_Slate; }
    u8 At(i32 x, i32 y) const;
    // The pixels that differ from the white the canvas started with.
    std::set<std::pair<i32, i32>> Marked() const;

private:
    QVCOffscreenSlate m_Slate;
    i32 m_Width, m_Height;
    u8 m_White = 0;
};

// The pixels of boxes, left and top inclusive.
void AddBox(std::set<std::pair<i32, i32>>& out, i32 left, i32 top, i32 right, i32 bottom);

} // namespace text_test
