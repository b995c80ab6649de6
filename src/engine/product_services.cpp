#include "engine/product_services.h"

#include "engine/page.h"

namespace {

QVCProductServices*& Installed() {
    static QVCProductServices* installed = nullptr;
    return installed;
}

QVCProductServices& Defaults() {
    static QVCProductServices* defaults = new QVCProductServices;
    return *defaults;
}

} // namespace

u16 QVCProductServices::IsPageOpen(const QVCPage* page) {
    if (page == nullptr) return 0;
    const i32 count = GetOpenPageCount();
    for (i32 i = 0; i < count; ++i)
        if (GetOpenPage(i) == page) return 1;
    return 0;
}

QVCProductServices& Product() {
    QVCProductServices* services = Installed();
    return services ? *services : Defaults();
}

QVCProductServices* SetProductServices(QVCProductServices* services) {
    QVCProductServices* previous = Installed();
    Installed() = services;
    return previous;
}
