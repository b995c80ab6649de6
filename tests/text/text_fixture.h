#pragma once

#include "graphics/font.h"

#include <gtest/gtest.h>

namespace text_test {

// Every font of the test program is realised with the fixed-metric face: an em of e pixels advances
// (e + 1) / 2 a character, with ascent e - e / 5 and descent e / 5.
QVCFont* FixedFont(i32 em, u32 family = QVCFontDesc::kTimesNewRoman, u32 symbol = 0);

} // namespace text_test
