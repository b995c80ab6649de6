#pragma once

#include "platform/kernel/types.h"

// The resource pack: one block of bytes, every number little-endian.
//
//   offset 0   "QRES"
//          4   u32 format version (1)
//          8   u32 entry count n
//         12   u32 size of the whole pack
//         16   n entries of 16 bytes: u32 type, u32 name, u32 data offset, u32 data size
//
// A type or name below 0x80000000 is a number; otherwise its low 31 bits are the offset of a
// NUL-terminated CP1252 text. Offsets count from the start of the pack. String-table entries have type
// RT_STRING and the string id as their name; their data is the text without a terminator. Where two
// entries have the same type and name, the first counts.
namespace plat {

constexpr char kPackMagic[4] = {'Q', 'R', 'E', 'S'};
constexpr u32 kPackVersion = 1;
constexpr u32 kPackHeaderSize = 16;
constexpr u32 kPackEntrySize = 16;
constexpr u32 kPackTextKey = 0x80000000u;

// The pack compiled into the executable (see quarn_add_resource_pack); absent when none is linked.
struct ResourcePackImage {
    const unsigned char* m_Data;
    u32 m_Size;
};

} // namespace plat

extern const plat::ResourcePackImage g_ProgramResourcePack __attribute__((weak));
