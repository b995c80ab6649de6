#pragma once

#include "foundation/types.h"
#include "platform/audio/ms_adpcm.h"

// Microsoft ADPCM (format tag 2), decoded without the audio compression manager.

using QVCAdpcmFormat = plat::MsAdpcmFormat;

// Reads an MS ADPCM format record of `length` bytes (a WAVEFORMATEX and its extension). False unless the
// record is tag 2 with one or two channels, a block that holds its headers, at least two samples per block
// and every coefficient pair it counts inside the record.
inline bool ReadAdpcmFormat(const u8* record, u32 length, QVCAdpcmFormat& format) {
    return plat::ReadMsAdpcmFormat(record, length, format);
}

// Decodes `size` bytes of blocks into `target`, 16-bit samples or 8-bit unsigned ones when `outBits` is 8.
// Decoding stops at the end of the data, at a block too short for its header, or when the target is full.
// Answers 0 and the bytes produced, or 10010 with nothing produced when a predictor index is out of range.
inline u16 DecodeMsAdpcm(const QVCAdpcmFormat& format, const u8* source, u32 size, u8* target, u32 capacity,
                         u16 outBits, u32& produced) {
    return plat::DecodeMsAdpcmBlocks(format, source, size, target, capacity, outBits, produced) ? 0 : 10010;
}

// The bytes of 16-bit PCM that `size` bytes of blocks decode to.
inline u32 AdpcmDecodedSize(const QVCAdpcmFormat& format, u32 size) {
    return plat::MsAdpcmDecodedSize(format, size);
}
