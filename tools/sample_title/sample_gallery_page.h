#pragma once

// Where the Gallery page's objects lie (main-window client coordinates) and what they show: a list of
// pictures in rows with a scroll bar over its right edge, or the same pictures as a strip of columns in the
// same place; a radio group of two buttons chooses which of the two arrangements shows. Under the radio
// buttons, a projector: its reel runs by itself when the page opens; its buttons play the reel again, stop it
// where it is and rewind it, and a note tells when it has gone back to its start.

#include "sample_title.h"

namespace sampletitle {

inline constexpr Area kGalleryList{kContentLeft + 20, kContentTop + 20, kContentLeft + 400, kContentTop + 340};
// The list shows its kGalleryItems rows four at a time, the strip its kGalleryPictures columns four at a time.
// A row is a photograph with its caption and year beside it on the caption paper; a column the photograph
// with its title and year under it.
inline constexpr int kGalleryRow = 80, kGalleryColumn = 95, kGalleryItems = 56, kGalleryPictures = 8;
inline constexpr int kGalleryRowWidth = 376, kGalleryRowPicture = 104, kGalleryPictureHeight = 76;
inline constexpr int kGalleryColumnWidth = 91, kGalleryColumnPicture = 84, kGalleryColumnHeight = 170;
inline constexpr Colour kGalleryCaptionPaper{255, 251, 240};
// The scroll bar: arrows kGalleryArrow high, a thumb kGalleryThumb high; a held arrow or page area repeats
// and speeds up.
inline constexpr Area kGalleryBar{kContentLeft + 384, kContentTop + 20, kContentLeft + 400, kContentTop + 340};
inline constexpr int kGalleryBarWidth = 16, kGalleryArrow = 16, kGalleryThumb = 32, kGalleryTrackTile = 8;
inline constexpr Colour kGalleryThumbColour{0, 0, 128}, kGalleryDraggedColour{255, 0, 0};
// The radio buttons: "List" then "Strip", one under the other, with their words beside them.
inline constexpr int kGalleryRadioLeft = kContentLeft + 420, kGalleryRadioTop = kContentTop + 30;
inline constexpr int kGalleryRadioSpacing = 40;
inline constexpr int GalleryRadioTop(int i) { return kGalleryRadioTop + i * kGalleryRadioSpacing; }
// The projector: the reel's screen (where its frames show, and where a click runs it again), its Play, Stop
// and Rewind buttons one under another, and the note that tells of a rewind.
inline constexpr Area kGalleryReel{kContentLeft + 428, kContentTop + 110, kContentLeft + 492, kContentTop + 174};
inline constexpr int kGalleryReelSide = 64, kGalleryReelFrames = 30;
inline constexpr Area kGalleryReelButton[3] = {{kContentLeft + 420, kContentTop + 182, kContentLeft + 500, kContentTop + 202},
                                               {kContentLeft + 420, kContentTop + 206, kContentLeft + 500, kContentTop + 226},
                                               {kContentLeft + 420, kContentTop + 230, kContentLeft + 500, kContentTop + 250}};
enum : int { kReelPlay, kReelStop, kReelRewind };
inline constexpr Area kGalleryReelNote{kContentLeft + 420, kContentTop + 258, kContentLeft + 500, kContentTop + 298};
// The Enlarge button, under the projector: it shows the photograph selected in the list or the strip large,
// with its caption, over them; a click on the enlargement puts it away.
inline constexpr Area kGalleryEnlarge{kContentLeft + 420, kContentTop + 310, kContentLeft + 500, kContentTop + 334};
inline constexpr Area kGalleryEnlargement = kGalleryList;
inline constexpr int kGalleryLargeWidth = 360, kGalleryLargeHeight = 230, kGalleryLargeLeft = 10, kGalleryLargeTop = 10;
// The reel's frames: white, with a black ring and cross-hairs; frame n has swept n + 1 of the frames' equal
// parts of the ring's disc in this grey, clockwise from the top.
inline constexpr Colour kGalleryReelSweep{128, 128, 128};
// The colour of a picture of the gallery at its top-left corner, inside its frame: a static colour of the
// program palette, another for every picture.
Colour GalleryColour(int picture);
// A picture's caption: its title, its two lines of detail and its year.
struct GalleryCaption {
    const char* m_Title;
    const char* m_Lines[2];
    const char* m_Year;
};
const GalleryCaption& GalleryCaptionOf(int picture);
// The name of the scroll bar's picture i (0-11, in the bar's order), which other pages' bars wear too.
const char* GalleryBarPicture(int i);

} // namespace sampletitle
