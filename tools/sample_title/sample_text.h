#pragma once

// The front page's column of plain text: a display object of the sample title ("sampletext") that lays its
// words out with the text library in the title's serif face and draws them. Story columns proper belong to
// the title; this one shows the text library at work on a page.

#include "foundation/types.h"

class QVCText;

namespace sampletitle {

// Where the column lies in the front page's content panel, and its face's em height in pixels.
inline constexpr int kTextLeft = 6, kTextTop = 12, kTextWidth = 92, kTextBottom = 380, kTextEm = 13;
// The column's words in markup: fonts, colours, a drop capital, a figure of the CD's star picture and a
// hotspot whose click lights it.
const char* SampleColumnText();
// Lays the column's words out into text exactly as the page does.
void LayOutSampleColumn(QVCText& text);
// A click at (x, y) of the column's text: a hotspot with the link "light" there toggles its highlight;
// answers whether the text changed.
u16 FollowSampleLink(QVCText& text, i32 x, i32 y);
// Makes the sample's display classes known to the engine (this one, and those of the Stories and Letters
// pages); the program calls it once before start-up.
void RegisterSampleTextClass();
// The display classes of the Stories page (sample_stories_classes.cpp) and of the Letters page
// (sample_letters_classes.cpp).
void RegisterStoriesClasses();
void RegisterLettersClasses();

} // namespace sampletitle
