#include "engine/drawing_services.h"

#include "engine/service_slot.h"

QVCDrawingServices& Drawing() {
    return QVCServiceSlot<QVCDrawingServices>::Get();
}

QVCDrawingServices* SetDrawingServices(QVCDrawingServices* services) {
    return QVCServiceSlot<QVCDrawingServices>::Set(services);
}
