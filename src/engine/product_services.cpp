/*
 * Reaches the installed services through one shared slot and searches their open pages for a given
 * page.
 */
#include "engine/product_services.h"

#include "engine/page.h"
#include "engine/service_slot.h"

// The page is compared by address, never dereferenced.
u16 QVCProductServices::IsPageOpen(const QVCPage* page) {
    if (page == nullptr) return 0;
    const i32 count = GetOpenPageCount();
    for (i32 i = 0; i < count; ++i)
        if (GetOpenPage(i) == page) return 1;
    return 0;
}

QVCProductServices& Product() {
    return QVCServiceSlot<QVCProductServices>::Get();
}

QVCProductServices* SetProductServices(QVCProductServices* services) {
    return QVCServiceSlot<QVCProductServices>::Set(services);
}
