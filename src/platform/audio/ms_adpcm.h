#pragma once

#include "platform/kernel/types.h"

// Microsoft ADPCM (format tag 2), as the wave mapper decodes it for PCM output.
namespace plat {

// The values of an MS ADPCM format record that decoding needs.
struct MsAdpcmFormat {
    u16 m_Channels = 0;
    u16 m_BlockAlign = 0;
    u16 m_SamplesPerBlock = 0;
    u16 m_CoefCount = 0;
    i16 m_Coef[256][2] = {};
};

// Reads an MS ADPCM format record of `length` bytes (a WAVEFORMATEX and its extension). False unless the
// record is tag 2 with one or two channels, a block that holds its headers, at least two samples per block
// and every coefficient pair it counts inside the record.
bool ReadMsAdpcmFormat(const u8* record, u32 length, MsAdpcmFormat& format);

// Decodes `size` bytes of blocks into `target`, 16-bit samples or 8-bit unsigned ones when `outBits` is 8.
// Decoding stops at the end of the data, at a block too short for its header, or when the target is full;
// whole frames only. False, with nothing produced, when a predictor index is out of range.
bool DecodeMsAdpcmBlocks(const MsAdpcmFormat& format, const u8* source, u32 size, u8* target, u32 capacity,
                   u16 outBits, u32& produced);

// The bytes of 16-bit PCM that `size` bytes of blocks decode to: no more than their nibbles can give.
u32 MsAdpcmDecodedSize(const MsAdpcmFormat& format, u32 size);

} // namespace plat
