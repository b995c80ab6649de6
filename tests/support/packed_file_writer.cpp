/*
 * Lays the members' bytes end to end while noting where each begins, then writes the directory
 * from those offsets. With members of 3 and 5 bytes the offsets are 0 and 3, and the directory
 * begins at 8.
 */
#include "packed_file_writer.h"

#include "record_writer.h"

#include <cstdint>

namespace testsupport {

std::string WritePackedFile(const std::vector<PackedMember>& members, int count, bool trailer) {
    RecordWriter w;
    std::vector<std::uint32_t> offsets;
    for (const PackedMember& m : members) {
        offsets.push_back(static_cast<std::uint32_t>(w.Size()));
        w.Bytes(m.bytes);
    }
    const auto directory = static_cast<std::uint32_t>(w.Size());
    // Only the count field changes with count; the entries written are still those of all members.
    w.I16(static_cast<std::int16_t>(count == kAllPackedMembers ? static_cast<int>(members.size()) : count));
    for (size_t i = 0; i < members.size(); ++i)
        w.String(members[i].name)
            .U32(7)
            .U32(9)
            .U32(static_cast<std::uint32_t>(members[i].bytes.size()))
            .U32(offsets[i]);
    if (trailer) w.U32(directory);
    return std::string(w.Data().begin(), w.Data().end());
}

} // namespace testsupport
