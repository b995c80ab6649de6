/*
 * Builds animation files in memory from a spec, and run-length codes pictures drawn by a callback.
 * WriteAni puts down a header, the format block and then, for each frame, its fixed fields
 * followed by its sound and picture bytes. The picture functions widen each row to an even width
 * before RleEncode packs it, either row by row or as one stream.
 */
#include "ani_writer.h"

#include "riff_writer.h"

namespace testsupport {

namespace {

void Append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace

std::vector<std::uint8_t> WriteAni(const AniSpec& spec) {
    std::vector<std::uint8_t> out;
    const std::int64_t leadIn = std::int64_t{spec.framesPerSecond} * spec.leadInSeconds;
    // The stated count leaves out the lead-in: 25 frames at 10 a second with 2 lead-in seconds
    // give 5. Fewer frames than the lead-in would go negative, which is written as 0.
    const std::int64_t frames =
        spec.frameCount >= 0 ? spec.frameCount : static_cast<std::int64_t>(spec.frames.size()) - leadIn;
    Put16(out, spec.version);
    Put32(out, static_cast<std::uint32_t>(frames < 0 ? 0 : frames));
    Put16(out, spec.framesPerSecond);
    Put16(out, spec.leadInSeconds);
    if (spec.version == 2) {
        for (std::uint16_t v : spec.rectA)
            Put16(out, v);
        for (std::uint16_t v : spec.rectB)
            Put16(out, v);
    }
    Put32(out, static_cast<std::uint32_t>(spec.format.size()));
    Append(out, spec.format);
    for (const AniFrameSpec& f : spec.frames) {
        Put16(out, 0);
        // A size of zero or more in the spec is written as it stands, while the real bytes still
        // follow in full, so the two can disagree.
        Put32(out, static_cast<std::uint32_t>(f.soundSize >= 0 ? f.soundSize : f.sound.size()));
        Put16(out, f.left);
        Put16(out, f.top);
        Put16(out, f.right);
        Put16(out, f.bottom);
        Put32(out, f.draw);
        Put32(out, static_cast<std::uint32_t>(f.pictureSize >= 0 ? f.pictureSize : f.picture.size()));
        for (int i = 0; i < 6; ++i)
            out.push_back(0);
        Append(out, f.sound);
        Append(out, f.picture);
    }
    return out;
}

std::vector<std::uint8_t> RleEncode(const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < pixels.size()) {
        std::size_t run = 1;
        // Runs stop at 127 so that the count leaves the high bit clear; that bit marks a block of
        // literals.
        while (i + run < pixels.size() && run < 127 && pixels[i + run] == pixels[i])
            ++run;
        if (run >= 3) {
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(pixels[i]);
            i += run;
            continue;
        }
        // Literals up to the next run of three.
        std::size_t n = 0;
        while (i + n < pixels.size() && n < 127) {
            const std::size_t j = i + n;
            // Since no run of three starts at i, at least one literal is taken and the outer loop
            // moves on. The pixels 5 5 7 7 7 become 0x82 5 5, then 3 7.
            if (j + 2 < pixels.size() && pixels[j] == pixels[j + 1] && pixels[j] == pixels[j + 2]) break;
            ++n;
        }
        out.push_back(static_cast<std::uint8_t>(0x80 | n));
        out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(i),
                   pixels.begin() + static_cast<std::ptrdiff_t>(i + n));
        i += n;
    }
    return out;
}

namespace {

// Row y of the picture widened to an even width with pad.
std::vector<std::uint8_t> EvenRow(int width, int y, const std::function<std::uint8_t(int x, int y)>& pixel,
                                  std::uint8_t pad) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>((width + 1) & ~1), pad);
    for (int x = 0; x < width; ++x)
        row[static_cast<std::size_t>(x)] = pixel(x, y);
    return row;
}

} // namespace

std::vector<std::uint8_t>
RlePicture(int width, int height, const std::function<std::uint8_t(int x, int y)>& pixel, std::uint8_t pad) {
    std::vector<std::uint8_t> out;
    // Each row is coded by itself, so no run crosses from one row into the next.
    for (int y = 0; y < height; ++y)
        Append(out, RleEncode(EvenRow(width, y, pixel, pad)));
    return out;
}

std::vector<std::uint8_t> RleRowsPicture(int width, int height,
                                         const std::function<std::uint8_t(int x, int y)>& pixel) {
    std::vector<std::uint8_t> rows;
    // The rows are joined before coding, so a run may span several. An odd row is padded with its
    // own last pixel, which lengthens its closing run.
    for (int y = 0; y < height; ++y)
        Append(rows, EvenRow(width, y, pixel, pixel(width - 1, y)));
    return RleEncode(rows);
}

} // namespace testsupport
