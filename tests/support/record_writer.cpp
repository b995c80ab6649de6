/*
 * Appends values to one growing byte vector, highest byte first whatever the host's order. Calls
 * return the writer so that they chain. A count or offset known only later is written as a
 * placeholder and then overwritten by a patch call at its position.
 */
#include "record_writer.h"

#include <cstring>

namespace testsupport {

RecordWriter& RecordWriter::U8(std::uint8_t v) {
    m_Bytes.push_back(v);
    return *this;
}

RecordWriter& RecordWriter::U16(std::uint16_t v) {
    m_Bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    m_Bytes.push_back(static_cast<std::uint8_t>(v));
    return *this;
}

RecordWriter& RecordWriter::U32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) m_Bytes.push_back(static_cast<std::uint8_t>(v >> shift));
    return *this;
}

RecordWriter& RecordWriter::F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // The bits go out as one 64-bit integer, so 1.0 becomes 3F F0 and six zero bytes.
    for (int shift = 56; shift >= 0; shift -= 8) m_Bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
    return *this;
}

RecordWriter& RecordWriter::String(std::string_view text) {
    // The length field is 16 bits and signed, so it matches the text only up to 32767 bytes.
    return StringWithLength(static_cast<std::int16_t>(text.size()), text);
}

RecordWriter& RecordWriter::StringWithLength(std::int16_t length, std::string_view bytes) {
    I16(length);
    return Bytes(bytes);
}

RecordWriter& RecordWriter::Bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_Bytes.insert(m_Bytes.end(), p, p + n);
    return *this;
}

std::int32_t RecordWriter::ClassHeaderOf(std::string_view className) {
    std::int32_t sum = 0;
    // Characters from 0x80 up count as negative on every platform, as plain char may be unsigned:
    // "AB" gives 65 + 66 = 131, while a byte of 0xFF takes 1 away.
    for (char c : className) sum += static_cast<signed char>(c);
    return sum;
}

RecordWriter& RecordWriter::ClassHeader(std::string_view className, int offBy) {
    // Writes nothing at all when headers are off, so the same building code serves both forms of
    // record.
    if (!m_ClassHeaders) return *this;
    return I16(static_cast<std::int16_t>(ClassHeaderOf(className) + offBy));
}

RecordWriter& RecordWriter::PatchU32(std::size_t offset, std::uint32_t v) {
    // Overwrites without growing: at() throws when the offset lies past the bytes written so far.
    for (int i = 0; i < 4; ++i) m_Bytes.at(offset + i) = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    return *this;
}

RecordWriter& RecordWriter::PatchU16(std::size_t offset, std::uint16_t v) {
    m_Bytes.at(offset) = static_cast<std::uint8_t>(v >> 8);
    m_Bytes.at(offset + 1) = static_cast<std::uint8_t>(v);
    return *this;
}

} // namespace testsupport
