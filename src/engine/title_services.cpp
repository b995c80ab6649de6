/*
 * Keeps the hooks through which the engine reaches the title's code, and tests the processor for
 * MMX.
 */
#include "engine/title_services.h"

#include <cpuid.h>

namespace {
QVCTitleFactory g_TitleFactory = nullptr;
} // namespace

QVCLinkSetting* g_LinkSetting = nullptr;

u16 QVCTitle::HasMmx() const {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Zero means the processor lacks this leaf; bit 23 of EDX is MMX.
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
    return (edx >> 23) & 1;
}

void SetTitleFactory(QVCTitleFactory factory) { g_TitleFactory = factory; }

QVCTitle* CreateTitle() { return g_TitleFactory ? g_TitleFactory() : nullptr; }

QVCTextColumnLinks& TextColumnLinks() {
    static QVCTextColumnLinks links;
    return links;
}
