#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Packed resource files: the members' bytes, then the directory (a 16-bit count, then per member its
// name, two reserved values 7 and 9, its size and its offset, all big-endian) in the order given, then the
// directory's offset.
struct PackedMember {
    std::string name;
    std::string bytes;
};
constexpr int kAllPackedMembers = -100000;
// count: the count written (kAllPackedMembers: the members'); trailer false leaves the offset out.
std::string WritePackedFile(const std::vector<PackedMember>& members, int count = kAllPackedMembers,
                            bool trailer = true);

} // namespace testsupport
