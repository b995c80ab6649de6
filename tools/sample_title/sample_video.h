#pragma once

// The video of the sample title: the science page plays a short clip when its content panel opens, in a
// video window at the right of the section picture. The clip (MS RLE: its left half red, its right half
// green, and a white bar that moves from left to right) is made here, in the pages' picture folder.

#include "title_file_writer.h"

#include <string>

namespace sampletitle {

// The clip's frames (short: a click while it plays only stops it) and their size; where its window lies
// in the content panel.
inline constexpr int kVideoFrames = 5, kVideoWidth = 64, kVideoHeight = 48;
// The bar: where it starts, its width, how far it moves each frame (its last frame leaves the clip's
// edges and its middle red and green).
inline constexpr int kBarLeft = 8, kBarWidth = 6, kBarStep = 10;
inline constexpr int kVideoLeft = 420, kVideoTop = 100;

// Names the title's tables give the video window, the play action and the video resource.
void AddVideoNames(testsupport::TitleFileDescription& title);
// The video window and the play on opening, added to the science page's content panel; the clip's name
// goes into the string table.
void AddScienceVideo(testsupport::TitleFileDescription& title, testsupport::PanelRecord& panel,
                     std::int16_t panelId, bool headers);
// Writes the clip into the folder (it exists).
bool WriteVideoFiles(const std::string& folder, std::string* error);

} // namespace sampletitle
