/*
 * Builds complete AVI files in memory, 8-bit MS RLE video with an index, and returns them as byte
 * strings. The public writers prepare rows of palette indexes, EncodeRleFrame codes each picture,
 * and RleAvi wraps the coded frames in the headers, the frame list and the index. RIFF pieces are
 * nested from the inside out: Chunk puts the size in front of a finished body, so no size has to
 * be patched in later. Nothing is kept between calls.
 */
#include "avi_writer.h"

#include <algorithm>
#include <vector>

namespace testsupport {

namespace {

constexpr int kRleFps = 10;
using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

Bytes Chunk(const std::string& id, const Bytes& body) {
    Bytes out(id.begin(), id.end());
    Put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    // The pad byte comes after the size is written and is not counted in it: a 5-byte body says 5
    // but takes 14 bytes with its 8-byte header.
    if (body.size() % 2) out.push_back(0);
    return out;
}

Bytes List(const std::string& type, const std::vector<Bytes>& chunks) {
    Bytes body(type.begin(), type.end());
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    return Chunk("LIST", body);
}

// One frame of palette indexes (rows from the top, width indexes each) in MS RLE: each row from the bottom
// as runs of one index, the stretches where no index repeats three times as absolute runs, then the end of
// the row; the end of the picture last.
Bytes EncodeRleFrame(const std::vector<std::vector<std::uint8_t>>& rows, int w, int h) {
    // The rows must hold at least h rows of w indexes; nothing here checks it.
    Bytes frame;
    for (int y = h - 1; y >= 0; --y) {
        const std::vector<std::uint8_t>& row = rows[y];
        const auto runAt = [&](int x) {
            // A run stops at 255 because its count has to fit in one byte.
            int run = 1;
            while (x + run < w && run < 255 && row[x + run] == row[x])
                ++run;
            return run;
        };
        for (int x = 0; x < w;) {
            // Collects indexes until three equal ones begin, the row ends or the one-byte count is
            // full.
            int end = x;
            while (end < w && end - x < 255 && runAt(end) < 3)
                ++end;
            // After a zero byte, the values 0, 1 and 2 are escapes (end of row, end of picture,
            // move), so an absolute run needs at least 3 indexes. Shorter stretches go out as
            // repeat runs: 1 2 3 3 3 becomes (1,1) (1,2) (3,3).
            if (end - x >= 3) {
                frame.insert(frame.end(), {0, std::uint8_t(end - x)});
                frame.insert(frame.end(), row.begin() + x, row.begin() + end);
                // Absolute data is filled up to a 16-bit boundary, and the count leaves the filler
                // out.
                if ((end - x) % 2) frame.push_back(0);
                x = end;
                continue;
            }
            const int run = runAt(x);
            frame.insert(frame.end(), {std::uint8_t(run), row[x]});
            x += run;
        }
        frame.insert(frame.end(), {0, 0});
    }
    frame.insert(frame.end(), {0, 1});
    return frame;
}

// An AVI of the encoded frames at fps frames a second, with an index.
std::string RleAvi(int w, int h, int fps, const std::vector<std::uint32_t>& palette, const std::vector<Bytes>& frames) {
    const auto count = static_cast<std::uint32_t>(frames.size());
    // At least 1, since the frame duration below divides by it.
    const auto rate = static_cast<std::uint32_t>(std::max(fps, 1));
    Bytes avih;
    // The first value is microseconds per frame (10 frames a second gives 100000); 0x10 announces
    // the index.
    for (std::uint32_t v : {1000000u / rate, 0u, 0u, 0x10u, count, 0u, 1u, 0u, std::uint32_t(w), std::uint32_t(h), 0u,
                            0u, 0u, 0u})
        Put32(avih, v);
    Bytes strh = {'v', 'i', 'd', 's', 'm', 'r', 'l', 'e'};
    // Scale 1 with the rate after it gives the frames per second.
    for (std::uint32_t v : {0u, 0u, 0u, 1u, rate, 0u, count, 0u, 0xFFFFFFFFu, 0u})
        Put32(strh, v);
    for (int v : {0, 0, w, h})
        Put16(strh, static_cast<std::uint32_t>(v));
    Bytes strf;
    for (std::uint32_t v : {40u, std::uint32_t(w), std::uint32_t(h)})
        Put32(strf, v);
    Put16(strf, 1);
    Put16(strf, 8);
    // Compression 1 is 8-bit RLE; 256 colours are declared whatever the palette's size.
    for (std::uint32_t v : {1u, 0u, 0u, 0u, 256u, 0u})
        Put32(strf, v);
    for (int i = 0; i < 256; ++i) {
        // A short palette is filled with black, and colours past 256 are dropped.
        const std::uint32_t c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
        // Lowest byte first turns 0xRRGGBB into the blue, green, red order of bitmap tables.
        strf.insert(strf.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), 0});
    }
    std::vector<Bytes> movi;
    Bytes idx1;
    // Index offsets count from the list's type word, so the first chunk lies at 4.
    std::uint32_t offset = 4;
    for (const Bytes& frame : frames) {
        movi.push_back(Chunk("00dc", frame));
        idx1.insert(idx1.end(), {'0', '0', 'd', 'c'});
        // Marks a key frame, which holds because each frame codes its whole picture.
        Put32(idx1, 0x10);
        Put32(idx1, offset);
        Put32(idx1, static_cast<std::uint32_t>(frame.size()));
        // The step covers the chunk header too: a 20-byte frame moves the offset by 28.
        offset += static_cast<std::uint32_t>(movi.back().size());
    }
    Bytes body = {'A', 'V', 'I', ' '};
    for (const Bytes& part : {List("hdrl", {Chunk("avih", avih), List("strl", {Chunk("strh", strh), Chunk("strf", strf)})}),
                              List("movi", movi), Chunk("idx1", idx1)})
        body.insert(body.end(), part.begin(), part.end());
    const Bytes file = Chunk("RIFF", body);
    return std::string(file.begin(), file.end());
}

// The standard clip's palette: red, green and white at their indexes, dark blue elsewhere.
std::vector<std::uint32_t> ClipPalette() {
    std::vector<std::uint32_t> palette(256, 0x000080);
    palette[kRleRed] = 0xFF0000;
    palette[kRleGreen] = 0x00FF00;
    palette[kRleWhite] = 0xFFFFFF;
    return palette;
}

// Red on the left half, green on the right.
std::vector<std::vector<std::uint8_t>> Halves(int w, int h) {
    std::vector<std::uint8_t> row(w, kRleRed);
    // With an odd width the middle column is green: width 5 gives 2 red and 3 green.
    std::fill(row.begin() + w / 2, row.end(), kRleGreen);
    return std::vector<std::vector<std::uint8_t>>(h, row);
}

} // namespace

std::string WriteRleAvi(int w, int h, int frames, const std::vector<std::uint32_t>& palette,
                        const std::vector<std::vector<std::uint8_t>>& rows) {
    return RleAvi(w, h, kRleFps, palette,
                  std::vector<Bytes>(static_cast<std::size_t>(frames), EncodeRleFrame(rows, w, h)));
}

std::string WriteRleAvi(int w, int h, int frames) {
    return WriteRleAvi(w, h, frames, ClipPalette(), Halves(w, h));
}

std::string WriteMovingBarAvi(int w, int h, int frames, int barLeft, int barWidth, int step) {
    std::vector<Bytes> encoded;
    for (int f = 0; f < frames; ++f) {
        // Starting from fresh halves keeps the previous frame's bar from leaving a trail.
        std::vector<std::vector<std::uint8_t>> rows = Halves(w, h);
        // With barLeft 4 and step 3, frame 2 has its bar at 10. The part outside the picture on
        // either side is clipped below.
        const int left = barLeft + f * step;
        for (std::vector<std::uint8_t>& row : rows)
            for (int x = left; x < left + barWidth && x < w; ++x)
                if (x >= 0) row[x] = kRleWhite;
        encoded.push_back(EncodeRleFrame(rows, w, h));
    }
    return RleAvi(w, h, kRleFps, ClipPalette(), encoded);
}

std::string WriteRleFilm(int w, int h, int fps, const std::vector<std::uint32_t>& palette,
                         const std::vector<RleFrame>& frames) {
    std::vector<Bytes> encoded;
    for (const RleFrame& rows : frames)
        encoded.push_back(EncodeRleFrame(rows, w, h));
    return RleAvi(w, h, fps, palette, encoded);
}

} // namespace testsupport
