#include "engine/drawing_services.h"

namespace {

QVCDrawingServices*& Installed() {
    static QVCDrawingServices* installed = nullptr;
    return installed;
}

QVCDrawingServices& Defaults() {
    static QVCDrawingServices* defaults = new QVCDrawingServices;
    return *defaults;
}

} // namespace

QVCDrawingServices& Drawing() {
    QVCDrawingServices* services = Installed();
    return services ? *services : Defaults();
}

QVCDrawingServices* SetDrawingServices(QVCDrawingServices* services) {
    QVCDrawingServices* previous = Installed();
    Installed() = services;
    return previous;
}
