#pragma once

// The sounds and the picture animation of the sample title: the front page plays an animation (its "Stop
// press" clock, the second hand sweeping round) with its own sound, then a narration; every navigation
// button clicks before it changes the page. All are made here, as WAVE and animation files in the pages'
// picture folder.

#include "record_writer.h"
#include "title_file_writer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sampletitle {

// The sounds' format: 16-bit mono PCM at this rate.
inline constexpr std::uint32_t kSoundRate = 22050;
// The animation: frames per second, lead-in frames (sound only), picture frames, its place in the content
// panel and the size of its frames.
inline constexpr int kAnimationFps = 10, kAnimationLeadIn = 10, kAnimationFrames = 10;
inline constexpr int kAnimationLeft = 420, kAnimationTop = 20, kAnimationSide = 64;

// The samples of each sound, as they stand in its file.
std::vector<std::int16_t> NarrationSamples();
std::vector<std::int16_t> ClickSamples();
std::vector<std::int16_t> AnimationSamples(); // the frames' sound in order
// An animation file at the animation's rate, with its lead-in: the pictures of the frames (side x side pixels,
// palette indexes of the pixel function) over a steady tone of the pitch.
std::vector<std::uint8_t> AnimationFile(int frames, int side, double hertz,
                                        const std::function<std::uint8_t(int frame, int x, int y)>& pixel);
// The palette index of the clock's second hand (and of its middle), of its face and of the ground round it.
inline constexpr std::uint8_t kAnimationHand = 249, kAnimationFace = 255, kAnimationGround = 246;

// Ids the title's name tables give the media actions and resources.
enum : std::uint16_t { kPlayWavech = 2, kPlayPics = 3 };
void AddMediaNames(testsupport::TitleFileDescription& title);
// A picture-animation action of the type ("PlayPics" or "OLDPICS"): the animation of the name played once, whole,
// on channel 1, its frames drawn at (x, y) of its owner's panel.
testsupport::ActionRecord PicsAction(std::uint16_t type, const char* name, int x, int y, bool headers);
// The front page's content panel handlers: on opening, the animation, then the narration.
std::vector<testsupport::HandlerRecord> FrontPageMedia(std::uint16_t onOpen, bool headers);
// The style of buttons whose click stops the media that play (dropping the actions that wait behind them)
// and still works: reset resources and always active.
inline constexpr std::uint32_t kStopsMedia = 0x4 | 0x1;
// The click of a navigation button, before its page change.
testsupport::ActionRecord ButtonSound(bool headers);
// A tune as a WAVE file: each note (its pitch in hertz) for the given number of samples, fading out.
std::vector<std::uint8_t> TuneWave(const std::vector<double>& notes, std::uint32_t samplesPerNote);
// Writes the sounds and the animation into the folder (it exists).
bool WriteMediaFiles(const std::string& folder, std::string* error);

} // namespace sampletitle
