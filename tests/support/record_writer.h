#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Builds big-endian records as the persistence stream reads them.
class RecordWriter {
public:
    // Class headers are written only while switched on, as records carry them.
    explicit RecordWriter(bool classHeaders = false) : m_ClassHeaders(classHeaders) {}

    RecordWriter& ClassHeaders(bool on) {
        m_ClassHeaders = on;
        return *this;
    }
    RecordWriter& U8(std::uint8_t v);
    RecordWriter& U16(std::uint16_t v);
    RecordWriter& I16(std::int16_t v) { return U16(static_cast<std::uint16_t>(v)); }
    RecordWriter& U32(std::uint32_t v);
    RecordWriter& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    RecordWriter& F64(double v);
    // A signed 16-bit length, then the bytes.
    RecordWriter& String(std::string_view text);
    // A length that need not match the bytes that follow.
    RecordWriter& StringWithLength(std::int16_t length, std::string_view bytes);
    RecordWriter& Point(std::int32_t x, std::int32_t y) { return I32(x).I32(y); }
    RecordWriter& Rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        return I32(l).I32(t).I32(r).I32(b);
    }
    RecordWriter& Colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return U8(r).U8(g).U8(b); }
    RecordWriter& Bytes(const void* data, std::size_t n);
    RecordWriter& Bytes(std::string_view bytes) { return Bytes(bytes.data(), bytes.size()); }
    // The class header of className, when class headers are on; offBy shifts it to damage it.
    RecordWriter& ClassHeader(std::string_view className, int offBy = 0);
    RecordWriter& Append(const RecordWriter& other) { return Bytes(other.m_Bytes.data(), other.m_Bytes.size()); }

    // Writes v at an earlier offset (for counts and offsets known only later).
    RecordWriter& PatchU32(std::size_t offset, std::uint32_t v);
    RecordWriter& PatchU16(std::size_t offset, std::uint16_t v);

    static std::int32_t ClassHeaderOf(std::string_view className);

    const std::vector<std::uint8_t>& Data() const { return m_Bytes; }
    std::size_t Size() const { return m_Bytes.size(); }

private:
    std::vector<std::uint8_t> m_Bytes;
    bool m_ClassHeaders;
};

} // namespace testsupport
