/*
 * Computes the title's sounds and its clock animation from formulas, and builds the action records
 * that play them. Every sound starts as a vector of 16-bit samples from Tone; Bytes turns samples
 * into file bytes, which Wave wraps as a WAVE file and AnimationFile deals out among the frames.
 * WriteMediaFiles stores the results under the names that FrontPageMedia and ButtonSound put in
 * their records without extension, so a name must change in both places.
 */
#include "sample_media.h"
#include "sample_common.h"

#include "ani_writer.h"
#include "riff_writer.h"

#include <cmath>

namespace sampletitle {

using testsupport::ActionRecord;
using testsupport::HandlerRecord;
using testsupport::RecordWriter;

namespace {

constexpr double kPi = 3.14159265358979323846;

// With decay the loudness falls in a straight line: halfway through it is half, and the last
// sample is almost silent. The amplitude must stay within 32767 to fit a sample.
std::vector<std::int16_t> Tone(std::uint32_t samples, double hertz, double amplitude, bool decay) {
    std::vector<std::int16_t> out(samples);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const double fade = decay ? 1.0 - static_cast<double>(i) / samples : 1.0;
        out[i] = static_cast<std::int16_t>(
            std::lround(amplitude * fade * std::sin(2 * kPi * hertz * i / kSoundRate)));
    }
    return out;
}

// Stops at the end of the samples, so a slice that reaches past it is shorter and one that starts
// past it is empty. The cast keeps the bits of negative samples: -2 is stored as 0xFFFE.
std::vector<std::uint8_t> Bytes(const std::vector<std::int16_t>& samples, std::size_t from,
                                std::size_t count) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = from; i < from + count && i < samples.size(); ++i)
        testsupport::Put16(out, static_cast<std::uint16_t>(samples[i]));
    return out;
}

std::vector<std::uint8_t> PcmFormat() {
    testsupport::WaveFormat f;
    f.rate = kSoundRate;
    // One channel of 16-bit samples takes two bytes per sample, hence twice the rate here and an
    // alignment of 2.
    f.byteRate = kSoundRate * 2;
    f.align = 2;
    f.bits = 16;
    return testsupport::WriteWaveFormat(f);
}

std::vector<std::uint8_t> Wave(const std::vector<std::int16_t>& samples) {
    return testsupport::WriteRiff("WAVE",
                                  {{"fmt ", PcmFormat()}, {"data", Bytes(samples, 0, samples.size())}});
}

// The "Stop press" clock at nine: a white face ringed in black with its hour marks, the hour hand at nine and
// the minute hand at twelve, and the red second hand, turned by a tenth of a turn each frame, over its red
// middle.
std::uint8_t ClockPixel(int frame, int x, int y) {
    // The first test that fits decides the colour, so the tests run from the front layer to the
    // back: middle, second hand, minute hand, hour hand, ring, hour marks, face. Reordering them
    // changes what covers what.
    constexpr std::uint8_t kBlack = 0;
    constexpr double kRadius = kAnimationSide / 2.0 - 3;
    // The half moves the sample point to the pixel's centre. With an even side the two middle
    // columns lie at -0.5 and 0.5, which keeps the dial symmetrical.
    const double cx = x - kAnimationSide / 2.0 + 0.5, cy = y - kAnimationSide / 2.0 + 0.5;
    const double r = std::hypot(cx, cy);
    if (r > kRadius) return kAnimationGround;
    if (r < 2.5) return kAnimationHand;
    // Along the second hand from the middle, and across it.
    const double turn = frame * kPi / 5;
    // The angle runs clockwise from twelve, as y grows downwards. In frame 0 along is -cy, so the
    // hand points up; in frame 5 the turn is pi and it points down. The bound of -6 lets a short
    // tail stick out behind the middle.
    const double along = cx * std::sin(turn) - cy * std::cos(turn), across = cx * std::cos(turn) + cy * std::sin(turn);
    if (std::fabs(across) < 1.0 && along > -6 && along < kRadius - 4) return kAnimationHand;
    if (std::fabs(cx) < 1.5 && cy > -(kRadius - 7) && cy < 1) return kBlack;
    if (std::fabs(cy) < 2.0 && cx > -(kRadius - 13) && cx < 1) return kBlack;
    if (r > kRadius - 2) return kBlack;
    if (r > kRadius - 7) {
        // The hour marks, those of the quarters wider.
        const double mark = std::atan2(cx, -cy) / (kPi / 6);
        // The distance to the nearest mark is an angle times the radius, so it is in pixels and
        // the marks keep their width along their length.
        const double off = std::fabs(mark - std::round(mark)) * (kPi / 6) * r;
        if (off < (std::lround(mark) % 3 == 0 ? 1.6 : 0.8)) return kBlack;
    }
    return kAnimationFace;
}

std::vector<std::uint8_t> Animation() {
    return AnimationFile(kAnimationFrames, kAnimationSide, 550, &ClockPixel);
}

ActionRecord PlayWave(const char* name, std::uint16_t channel, bool headers) {
    // File name, channel, resource key, repeat count, the base's first word.
    return {kPlayWavech, RecordWriter(headers).String(name).U16(channel).U16(0).U16(1).U16(0).Data()};
}

} // namespace

// Each note fades out and the next starts at a zero of its sine, so the joins make no crackle.
std::vector<std::uint8_t> TuneWave(const std::vector<double>& notes, std::uint32_t samplesPerNote) {
    std::vector<std::int16_t> samples;
    for (double hertz : notes) {
        const std::vector<std::int16_t> note = Tone(samplesPerNote, hertz, 8000, true);
        samples.insert(samples.end(), note.begin(), note.end());
    }
    return Wave(samples);
}

std::vector<std::int16_t> NarrationSamples() {
    return Tone(kSoundRate, 330, 9000, false);
}

// A tenth of a second, fading out.
std::vector<std::int16_t> ClickSamples() {
    return Tone(kSoundRate / 10, 1200, 12000, true);
}

// The pitch of 550 and the amplitude of 6000 repeat those used by Animation and AnimationFile;
// they must change together for these samples to match the sound in the file.
std::vector<std::int16_t> AnimationSamples() {
    return Tone(kSoundRate / kAnimationFps * (kAnimationLeadIn + kAnimationFrames), 550, 6000, false);
}

std::vector<std::uint8_t> AnimationFile(int frames, int side, double hertz,
                                        const std::function<std::uint8_t(int frame, int x, int y)>& pixel) {
    testsupport::AniSpec spec;
    spec.framesPerSecond = kAnimationFps;
    spec.leadInSeconds = kAnimationLeadIn / kAnimationFps;
    spec.format = PcmFormat();
    const std::size_t perFrame = kSoundRate / kAnimationFps;
    const std::vector<std::int16_t> sound =
        Tone(static_cast<std::uint32_t>(perFrame) * static_cast<std::uint32_t>(kAnimationLeadIn + frames), hertz, 6000,
             false);
    // The lead-in frames carry sound alone, so the sound runs ahead of the pictures. Picture 0
    // sits in the frame numbered kAnimationLeadIn, together with the sound slice of that later
    // frame.
    for (int i = 0; i < kAnimationLeadIn + frames; ++i) {
        testsupport::AniFrameSpec f;
        f.sound = Bytes(sound, perFrame * static_cast<std::size_t>(i), perFrame);
        if (i >= kAnimationLeadIn) {
            const int frame = i - kAnimationLeadIn;
            f.right = f.bottom = static_cast<std::uint16_t>(side);
            f.picture = testsupport::RlePicture(side, side, [&pixel, frame](int x, int y) { return pixel(frame, x, y); });
        }
        spec.frames.push_back(f);
    }
    return testsupport::WriteAni(spec);
}

void AddMediaNames(testsupport::TitleFileDescription& title) {
    title.m_NameTables[1].push_back({"playwavech", kPlayWavech});
    title.m_NameTables[1].push_back({"playpics", kPlayPics});
    title.m_NameTables[5].push_back({"wavechannelres", 1});
    title.m_NameTables[5].push_back({"anires", 2});
}

// The numbers follow the order listed below: start 1, end 0, repeat 1, resource key 0, option 0,
// channel 1, end mode 0, rewind-owner 0. Only the type, name and origin vary.
ActionRecord PicsAction(std::uint16_t type, const char* name, int x, int y, bool headers) {
    // File name; start, end and repeat; resource key; option; channel; end mode; rewind-owner; origin;
    // rectangle.
    return {type, RecordWriter(headers)
                      .String(name)
                      .U16(1)
                      .U16(0)
                      .U16(1)
                      .U16(0)
                      .U16(0)
                      .U16(1)
                      .U16(0)
                      .U16(0)
                      .Point(x, y)
                      .Rect(0, 0, 0, 0)
                      .Data()};
}

std::vector<HandlerRecord> FrontPageMedia(std::uint16_t onOpen, bool headers) {
    const ActionRecord animation = PicsAction(kPlayPics, "SPIN", kAnimationLeft, kAnimationTop, headers);
    return {HandlerRecord{onOpen, {animation, PlayWave("NARRATE", 1, headers)}}};
}

ActionRecord ButtonSound(bool headers) {
    // The narration plays on channel 1, so the click on channel 2 does not compete with it for a
    // channel.
    return PlayWave("CLICK", 2, headers);
}

bool WriteMediaFiles(const std::string& folder, std::string* error) {
    // Writing stops at the first failure, so the error tells of that file; files written before it
    // stay.
    return WriteFile(folder + "/NARRATE.WAV", Wave(NarrationSamples()), error) &&
           WriteFile(folder + "/CLICK.WAV", Wave(ClickSamples()), error) &&
           WriteFile(folder + "/SPIN.ANI", Animation(), error);
}

} // namespace sampletitle
