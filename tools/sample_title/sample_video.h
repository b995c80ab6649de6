#pragma once

// The video of the sample title: the science page plays its film when its content panel opens, in a video
// window right of the section picture, over the film's caption. The film (the dome opening under the stars,
// sample_films.h) is written here, in the pages' picture folder.

#include "title_file_writer.h"

#include <string>

namespace sampletitle {

// The film's size; where its window and its caption lie in the content panel.
inline constexpr int kVideoWidth = 80, kVideoHeight = 60;
inline constexpr int kVideoLeft = 418, kVideoTop = 66;
inline constexpr int kVideoCaptionTop = kVideoTop + kVideoHeight + 2, kVideoCaptionHeight = 30;

// Names the title's tables give the video window, the play action and the video resource.
void AddVideoNames(testsupport::TitleFileDescription& title);
// The video window, its caption and the play on opening, added to the science page's content panel; the
// film's name goes into the string table.
void AddScienceVideo(testsupport::TitleFileDescription& title, testsupport::PanelRecord& panel,
                     std::int16_t panelId, bool headers);
// Writes the film and its caption's picture into the folder (it exists).
bool WriteVideoFiles(const std::string& folder, std::string* error);

} // namespace sampletitle
