#pragma once

// The heap blocks asked for while a call runs, seen through the sanitizer's allocation hooks: the largest
// one, and all of them together. Without a sanitizer there is nothing to see: Available() is false and
// tests skip.

#include <cstddef>
#include <functional>

namespace testsupport {

class AllocationProbe {
public:
    static bool Available();
    // The largest block asked for while call ran (0 when none).
    static std::size_t LargestDuring(const std::function<void()>& call);
    // The bytes of every block asked for while call ran, freed or not.
    static std::size_t TotalDuring(const std::function<void()>& call);
    // How much more the heap holds after call than before it (0 when it holds less).
    static std::size_t HeldAfter(const std::function<void()>& call);
};

} // namespace testsupport
