/*
 * Serves a byte stream from a vector, with one position shared by reading, writing and seeking.
 * Reads clip at the end, writes past it grow the vector, and seeks outside it are refused.
 * Together with the clamp in SetSize, this keeps the position between 0 and the size.
 */
#include "memory_stream.h"

#include <cstring>

namespace testsupport {

u16 MemoryStream::GetMode(u32* mode) {
    if (mode) *mode = 0;
    return 0;
}

u16 MemoryStream::Read(void* buffer, u32 size, u32 count, u32* done) {
    // Counted before the size check, so refused reads count too.
    ++m_Reads;
    u32 n = 0;
    if (!ByteCount(buffer, size, count, n)) return kStreamRefused;
    const u32 left = m_Position < m_Bytes.size() ? static_cast<u32>(m_Bytes.size()) - m_Position : 0;
    // A short read still returns 0, so the caller learns of the end from done alone: with 10 bytes
    // and the position at 8, asking for 4 gives 2.
    if (n > left) n = left;
    if (n) std::memcpy(buffer, m_Bytes.data() + m_Position, n);
    m_Position += n;
    if (done) *done = n;
    return 0;
}

u16 MemoryStream::Write(const void* buffer, u32 size, u32 count, u32* done) {
    u32 n = 0;
    if (!ByteCount(buffer, size, count, n)) return kStreamRefused;
    if (m_Position + static_cast<std::size_t>(n) > m_Bytes.size()) m_Bytes.resize(m_Position + n);
    if (n) std::memcpy(m_Bytes.data() + m_Position, buffer, n);
    m_Position += n;
    if (done) *done = n;
    return 0;
}

u16 MemoryStream::Seek(i32 offset, u32 origin, u32* position) {
    // Worked out in 64 bits so that a negative offset stays negative: from the end of 10 bytes, -3
    // gives 7. An origin above 2 also gets a base here, but the next line refuses it before it is
    // used.
    i64 base = origin == 0 ? 0 : origin == 1 ? i64{m_Position} : static_cast<i64>(m_Bytes.size());
    if (origin > 2) return kStreamRefused;
    const i64 to = base + offset;
    if (to < 0 || to > static_cast<i64>(m_Bytes.size())) return kStreamRefused;
    m_Position = static_cast<u32>(to);
    if (position) *position = m_Position;
    return 0;
}

u16 MemoryStream::Tell(u32* position) {
    if (position) *position = m_Position;
    return 0;
}

u16 MemoryStream::SetSize(u32 size) {
    m_Bytes.resize(size);
    if (m_Position > size) m_Position = size;
    return 0;
}

u16 MemoryStream::GetSize(u32* size) {
    if (size) *size = static_cast<u32>(m_Bytes.size());
    return 0;
}

} // namespace testsupport
