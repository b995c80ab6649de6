#pragma once

// The science page's printing: a "Print" button that prints a three-page story through the text printer
// (to where the platform printer writes: QUARN_PRINTER_FOLDER, else the current folder), and beside it a
// caption set in the smoothed font kind "aa_sup". One display object ("SamplePrint") holds both.

#include "sample_title.h"

namespace sampletitle {

struct PageBuild;

// Where the object lies in the science page's content panel; the button at its left, the caption to its
// right.
inline constexpr Area kPrintObject{155, 340, 455, 380};
inline constexpr Area kPrintButton{155, 340, 215, 364};
inline constexpr Area kPrintCaption{225, 340, 455, 380};
// The printed document's name and the number of its pages.
inline constexpr const char* kPrintDocument = "Science story";
inline constexpr int kPrintedPages = 3;

// The names of the object's class (ids 60-69), and the object, added to the science page's content panel.
void AddSciencePrint(PageBuild& page);
// The object's class, made known to the engine at start-up (sample_print_classes.cpp).
void RegisterPrintClasses();
// The markup of the story it prints, and of the caption.
const char* PrintedStoryMarkup();
const char* PrintCaptionMarkup();

} // namespace sampletitle
