/*
 * Builds RIFF files and the parts of wave files in memory, little-endian. Chunks are gathered into
 * a body first, because the file header needs its size. The MS ADPCM helpers supply a matching
 * format record, coefficient table and blocks of made-up sample data that repeat exactly from run
 * to run.
 */
#include "riff_writer.h"

namespace testsupport {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

namespace {

// An id always takes four bytes: shorter ones are filled with spaces, so "fmt" becomes "fmt ", and
// longer ones are cut.
void PutId(std::vector<std::uint8_t>& out, const std::string& id) {
    for (std::size_t i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(i < id.size() ? id[i] : ' '));
}

} // namespace

std::vector<std::uint8_t> WriteRiff(const std::string& form, const std::vector<RiffChunk>& chunks) {
    std::vector<std::uint8_t> body;
    PutId(body, form);
    for (const RiffChunk& c : chunks) {
        PutId(body, c.id);
        // A size of zero or more is written as given, even when it differs from the body that
        // follows.
        Put32(body,
              c.size < 0 ? static_cast<std::uint32_t>(c.body.size()) : static_cast<std::uint32_t>(c.size));
        body.insert(body.end(), c.body.begin(), c.body.end());
        // Chunks start on even offsets. The filler byte is not in the chunk's own size but does
        // count in the file's: a body of 3 bytes says 3 and takes 4.
        if (c.body.size() % 2) body.push_back(0);
    }
    std::vector<std::uint8_t> file;
    PutId(file, "RIFF");
    // Counts the form id and the chunks, but not the 8 bytes of "RIFF" and this field.
    Put32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

std::vector<std::uint8_t> WriteWaveFormat(const WaveFormat& f) {
    std::vector<std::uint8_t> out;
    Put16(out, f.tag);
    Put16(out, f.channels);
    Put32(out, f.rate);
    Put32(out, f.byteRate);
    Put16(out, f.align);
    Put16(out, f.bits);
    if (f.withSize) {
        Put16(out, static_cast<std::uint32_t>(f.extension.size()));
        out.insert(out.end(), f.extension.begin(), f.extension.end());
    }
    return out;
}

WaveFormat MsAdpcmFormat(std::uint16_t channels, std::uint32_t byteRate) {
    WaveFormat f;
    f.tag = 2;
    f.channels = channels;
    f.rate = 22050;
    f.byteRate = byteRate;
    f.align = static_cast<std::uint16_t>(512 * channels);
    f.bits = 4;
    // Each channel has 512 bytes a block: 7 of header, then 505 holding two samples each. With the
    // two samples in the header that makes 505 * 2 + 2 = 1012.
    f.extension = MsAdpcmExtension(1012);
    return f;
}

// The blocks need an align that covers a 7-byte header for each channel.
std::vector<std::uint8_t> MsAdpcmBlocks(std::uint32_t blocks, std::uint32_t align, std::uint16_t channels) {
    std::vector<std::uint8_t> data;
    for (std::uint32_t b = 0; b < blocks; ++b) {
        std::vector<std::uint8_t> block(align);
        for (std::uint32_t c = 0; c < channels; ++c) {
            // The predictor index stays within 0-6, the seven coefficient pairs of
            // MsAdpcmExtension.
            block[c] = static_cast<std::uint8_t>(b % 7);
            // Low byte of the channel's 16-bit step, whose high byte stays zero. In stereo these
            // are bytes 2 and 4, after the two predictor bytes.
            block[channels + 2 * c] = 16;
        }
        // The two starting samples of each channel stay zero; the data begins after them, at byte
        // 14 in stereo.
        for (std::uint32_t i = 7u * channels; i < align; ++i)
            block[i] = static_cast<std::uint8_t>((i * 37 + b) & 0xff);
        data.insert(data.end(), block.begin(), block.end());
    }
    return data;
}

std::vector<std::uint8_t> MsAdpcmExtension(std::uint16_t samplesPerBlock) {
    static const std::int16_t kCoef[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                             {240, 0}, {460, -208}, {392, -232}};
    std::vector<std::uint8_t> out;
    Put16(out, samplesPerBlock);
    // The number of coefficient pairs that follow.
    Put16(out, 7);
    for (const auto& c : kCoef) {
        Put16(out, static_cast<std::uint16_t>(c[0]));
        Put16(out, static_cast<std::uint16_t>(c[1]));
    }
    return out;
}

} // namespace testsupport
