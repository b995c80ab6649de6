/*
 * Holds back a block of heap memory and gives it up at the first shortage, so that reporting the
 * shortage has something to run on. When operator new fails, it calls NewHandler, which asks
 * through MemoryNewHandler whether to try again or throw. That path and ReportLowMemory share
 * g_Reporting, so a shortage during a report does not open a second one.
 */
#include "foundation/memory_reserve.h"

#include <cstdlib>
#include <new>

#include "foundation/error_report.h"
#include "platform/process/process.h"

namespace {

constexpr const char* kSource = "Core\\General\\Memory";
constexpr size_t kReserveSize = 20480;

void* g_Reserve = nullptr;
bool g_Reporting = false;

// The C++ form of the handler: a retry returns to the allocator, giving up makes it fail.
void NewHandler() {
    if (MemoryNewHandler(0) == 0) throw std::bad_alloc();
}

} // namespace

void InstallMemoryReserve() {
    if (g_Reserve == nullptr) g_Reserve = std::malloc(kReserveSize);
    std::set_new_handler(NewHandler);
}

void FreeMemoryReserve() {
    std::free(g_Reserve);
    g_Reserve = nullptr;
}

bool HasMemoryReserve() { return g_Reserve != nullptr; }

bool ReportLowMemory() {
    FreeMemoryReserve();
    if (g_Reporting) return false;
    g_Reporting = true;
    ReportErrorId(1063, 0x170, kSource, __LINE__, __DATE__, __TIME__);
    g_Reporting = false;
    return true;
}

int MemoryNewHandler(size_t /*size*/) {
    FreeMemoryReserve();
    // A shortage inside the report itself gets 0, so NewHandler throws instead of asking again.
    if (g_Reporting) return 0;
    g_Reporting = true;
    const u16 answer = ReportErrorId(1063, 0xF2, kSource, __LINE__, __DATE__, __TIME__);
    g_Reporting = false;
    return answer;
}

void CheckFreeMemory(u32 minimumKB) {
    for (;;) {
        const u32 freeKB = plat::GetFreePhysicalMemoryKB();
        if (freeKB >= minimumKB) return;
        const QVCString text = LoadMessageText(1093, QVCErrorArg(static_cast<int>(freeKB)),
                                               QVCErrorArg(static_cast<int>(minimumKB)));
        if (ReportError(text, 0x1F0, kSource, __LINE__, __DATE__, __TIME__) != 1) return;
    }
}
