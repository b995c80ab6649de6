#include "avi_writer.h"

#include <vector>

namespace testsupport {

namespace {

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
    if (body.size() % 2) out.push_back(0);
    return out;
}

Bytes List(const std::string& type, const std::vector<Bytes>& chunks) {
    Bytes body(type.begin(), type.end());
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    return Chunk("LIST", body);
}

} // namespace

namespace {

// One frame of palette indexes (the top row first) in MS RLE: runs of at most 255, bottom row first.
Bytes EncodeRleFrame(const std::vector<std::uint8_t>& pixels, int w, int h) {
    Bytes frame;
    for (int y = h - 1; y >= 0; --y) {
        const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w;) {
            int run = 1;
            while (x + run < w && run < 255 && row[x + run] == row[x])
                ++run;
            frame.insert(frame.end(), {static_cast<std::uint8_t>(run), row[x]});
            x += run;
        }
        frame.insert(frame.end(), {0, 0});
    }
    frame.insert(frame.end(), {0, 1});
    return frame;
}

// An AVI of the frames at 10 frames a second, with an index.
std::string RleAvi(int w, int h, const std::vector<Bytes>& frames) {
    Bytes avih;
    for (std::uint32_t v : {100000u, 0u, 0u, 0x10u, std::uint32_t(frames.size()), 0u, 1u, 0u, std::uint32_t(w),
                            std::uint32_t(h), 0u, 0u, 0u, 0u})
        Put32(avih, v);
    Bytes strh = {'v', 'i', 'd', 's', 'm', 'r', 'l', 'e'};
    for (std::uint32_t v : {0u, 0u, 0u, 1u, 10u, 0u, std::uint32_t(frames.size()), 0u, 0xFFFFFFFFu, 0u})
        Put32(strh, v);
    for (int v : {0, 0, w, h})
        Put16(strh, static_cast<std::uint32_t>(v));
    Bytes strf;
    for (std::uint32_t v : {40u, std::uint32_t(w), std::uint32_t(h)})
        Put32(strf, v);
    Put16(strf, 1);
    Put16(strf, 8);
    for (std::uint32_t v : {1u, 0u, 0u, 0u, 256u, 0u})
        Put32(strf, v);
    for (int i = 0; i < 256; ++i) {
        const bool white = i == kRleWhite;
        const std::uint8_t r = i == kRleRed || white ? 255 : 0, g = i == kRleGreen || white ? 255 : 0,
                           b = white ? 255 : (i == kRleRed || i == kRleGreen) ? 0 : 128;
        strf.insert(strf.end(), {b, g, r, 0});
    }
    std::vector<Bytes> movi;
    Bytes idx1;
    std::uint32_t offset = 4;
    for (const Bytes& frame : frames) {
        movi.push_back(Chunk("00dc", frame));
        idx1.insert(idx1.end(), {'0', '0', 'd', 'c'});
        Put32(idx1, 0x10);
        Put32(idx1, offset);
        Put32(idx1, static_cast<std::uint32_t>(frame.size()));
        offset += static_cast<std::uint32_t>(movi.back().size());
    }
    Bytes body = {'A', 'V', 'I', ' '};
    for (const Bytes& part : {List("hdrl", {Chunk("avih", avih), List("strl", {Chunk("strh", strh), Chunk("strf", strf)})}),
                              List("movi", movi), Chunk("idx1", idx1)})
        body.insert(body.end(), part.begin(), part.end());
    const Bytes file = Chunk("RIFF", body);
    return std::string(file.begin(), file.end());
}

// Red on the left half, green on the right.
std::vector<std::uint8_t> Halves(int w, int h) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<std::size_t>(y) * w + x] = x < w / 2 ? kRleRed : kRleGreen;
    return pixels;
}

} // namespace

std::string WriteRleAvi(int w, int h, int frames) {
    return RleAvi(w, h, std::vector<Bytes>(static_cast<std::size_t>(frames), EncodeRleFrame(Halves(w, h), w, h)));
}

std::string WriteMovingBarAvi(int w, int h, int frames, int barLeft, int barWidth, int step) {
    std::vector<Bytes> encoded;
    for (int f = 0; f < frames; ++f) {
        std::vector<std::uint8_t> pixels = Halves(w, h);
        const int left = barLeft + f * step;
        for (int y = 0; y < h; ++y)
            for (int x = left; x < left + barWidth && x < w; ++x)
                if (x >= 0) pixels[static_cast<std::size_t>(y) * w + x] = kRleWhite;
        encoded.push_back(EncodeRleFrame(pixels, w, h));
    }
    return RleAvi(w, h, encoded);
}

} // namespace testsupport
