#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Little-endian numbers appended to file bytes.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v);
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v);

// RIFF files chunk by chunk: each chunk is its four-character id, its size and its body, padded to even.
struct RiffChunk {
    std::string id;
    std::vector<std::uint8_t> body;
    std::int64_t size = -1; // the size written; -1: the body's
};
std::vector<std::uint8_t> WriteRiff(const std::string& form, const std::vector<RiffChunk>& chunks);

// A WAVEFORMATEX; extension bytes follow cbSize when given.
struct WaveFormat {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint32_t byteRate = 22050;
    std::uint16_t align = 1;
    std::uint16_t bits = 8;
    std::vector<std::uint8_t> extension;
    bool withSize = true; // false: the 16-byte form without cbSize
};
std::vector<std::uint8_t> WriteWaveFormat(const WaveFormat& format);
// The MS ADPCM extension with the seven standard coefficient pairs.
std::vector<std::uint8_t> MsAdpcmExtension(std::uint16_t samplesPerBlock);
// MS ADPCM at 22050 Hz in blocks of 512 bytes a channel (1012 samples), with the byte rate given.
WaveFormat MsAdpcmFormat(std::uint16_t channels, std::uint32_t byteRate);
// MS ADPCM blocks of align bytes: predictor block % 7 and delta 16 for each channel, then varying nibbles.
std::vector<std::uint8_t> MsAdpcmBlocks(std::uint32_t blocks, std::uint32_t align, std::uint16_t channels = 1);

} // namespace testsupport
