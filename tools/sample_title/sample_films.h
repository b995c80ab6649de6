#pragma once

// The sample title's films, drawn frame by frame as its pictures are and played through the video device:
// MS RLE clips in an AVI, in 256 greys, every frame a key frame. The same frames make the same bytes on
// every build.

#include "sample_common.h"

#include <string>
#include <vector>

namespace sampletitle {

struct Film {
    int m_Fps;
    std::vector<Picture> m_Frames;
};

// The science page's film: the dome on the mountain under the stars, its shutter sliding open and the
// telescope rising out of the slot, a shooting star last.
Film ObservatoryFilm(int w, int h);
// The Timeline screen's newsreel, in black and white with the flicker and the scratches of a print: its
// title card, the Channel flown (1909), a liner sailing (1912) and a record train (1938), then its end card.
Film Newsreel(int w, int h);
// The second reel: the landing on the Moon as television showed it (1969), an astronaut down the ladder.
Film MoonReel(int w, int h);

// The film as an AVI; written to the path. False, with the reason, when it cannot be.
std::string FilmAvi(const Film& film);
bool WriteFilm(const std::string& path, const Film& film, std::string* error);
// The grey that a pixel of the film becomes in its clip.
int FilmGrey(std::uint32_t argb);

} // namespace sampletitle
