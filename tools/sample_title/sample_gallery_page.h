#pragma once

// Where the Gallery page's objects lie (main-window client coordinates) and what they show: a list of
// pictures in rows with a scroll bar over its right edge, or the same pictures as a strip of columns in the
// same place; a radio group of two buttons chooses which of the two arrangements shows.

#include "sample_title.h"

namespace sampletitle {

inline constexpr Area kGalleryList{kContentLeft + 20, kContentTop + 20, kContentLeft + 400, kContentTop + 340};
// The list shows its kGalleryItems rows four at a time, the strip its kGalleryPictures columns four at a time.
inline constexpr int kGalleryRow = 80, kGalleryColumn = 95, kGalleryItems = 56, kGalleryPictures = 16;
inline constexpr int kGalleryPictureWidth = 86, kGalleryPictureHeight = 76;
// The scroll bar: arrows kGalleryArrow high, a thumb kGalleryThumb high; a held arrow or page area repeats
// and speeds up.
inline constexpr Area kGalleryBar{kContentLeft + 384, kContentTop + 20, kContentLeft + 400, kContentTop + 340};
inline constexpr int kGalleryBarWidth = 16, kGalleryArrow = 16, kGalleryThumb = 32, kGalleryTrackTile = 8;
inline constexpr Colour kGalleryThumbColour{0, 0, 128}, kGalleryDraggedColour{255, 0, 0};
// The radio buttons: "List" then "Strip", one under the other, with their words beside them.
inline constexpr int kGalleryRadioLeft = kContentLeft + 420, kGalleryRadioTop = kContentTop + 30;
inline constexpr int kGalleryRadioSpacing = 40;
inline constexpr int GalleryRadioTop(int i) { return kGalleryRadioTop + i * kGalleryRadioSpacing; }
// The colour of a picture of the gallery.
Colour GalleryColour(int picture);
// The name of the scroll bar's picture i (0-11, in the bar's order), which other pages' bars wear too.
const char* GalleryBarPicture(int i);

} // namespace sampletitle
