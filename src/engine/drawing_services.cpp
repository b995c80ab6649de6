/*
 * Keeps the one global pointer that decides who serves the engine's drawing calls; the installed
 * object is not owned here and must outlive its installation.
 */
#include "engine/drawing_services.h"

#include "graphics/slate_drawing.h"

namespace {

QVCDrawingServices* g_Installed = nullptr;

} // namespace

QVCDrawingServices& Drawing() {
    return g_Installed ? *g_Installed : SlateDrawing();
}

QVCDrawingServices* SetDrawingServices(QVCDrawingServices* services) {
    QVCDrawingServices* previous = g_Installed;
    g_Installed = services;
    return previous;
}
