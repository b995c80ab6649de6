/*
 * Measures heap requests through the sanitizer's malloc hook while a given call runs. The hook
 * stays installed once set, so a flag turns the counting on around the call, and the largest and
 * total figures are read after it. Those figures belong to the whole process: requests from other
 * threads count too, and one measurement must end before the next resets them.
 */
#include "allocation_probe.h"

#include <atomic>

extern "C" {
// Weak, so that a build without a sanitizer links and reports the probe unavailable.
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*)) __attribute__((weak));
std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
}

namespace testsupport {
namespace {

std::atomic<bool> g_Watching{false};
std::atomic<std::size_t> g_Largest{0};
std::atomic<std::size_t> g_Total{0};

void OnMalloc(const volatile void*, std::size_t size) {
    if (!g_Watching.load(std::memory_order_relaxed)) return;
    g_Total.fetch_add(size, std::memory_order_relaxed);
    std::size_t seen = g_Largest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends as soon as another thread has stored a size
    // at least as large.
    while (size > seen && !g_Largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

void OnFree(const volatile void*) {}

bool Installed() {
    // An unresolved weak function has a null address, so that is tested before the call. The
    // static makes the installation happen once.
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks != nullptr && __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
}

void Watch(const std::function<void()>& call) {
    if (!Installed()) {
        call();
        return;
    }
    g_Largest.store(0);
    g_Total.store(0);
    g_Watching.store(true);
    call();
    g_Watching.store(false);
}

} // namespace

bool AllocationProbe::Available() { return Installed(); }

std::size_t AllocationProbe::LargestDuring(const std::function<void()>& call) {
    Watch(call);
    return g_Largest.load();
}

std::size_t AllocationProbe::TotalDuring(const std::function<void()>& call) {
    Watch(call);
    return g_Total.load();
}

std::size_t AllocationProbe::HeldAfter(const std::function<void()>& call) {
    if (!Installed() || __sanitizer_get_current_allocated_bytes == nullptr) {
        call();
        return 0;
    }
    const std::size_t before = __sanitizer_get_current_allocated_bytes();
    call();
    const std::size_t after = __sanitizer_get_current_allocated_bytes();
    // The counts are unsigned, so a plain difference would wrap when the call frees more than it
    // allocates.
    return after > before ? after - before : 0;
}

} // namespace testsupport
