#include "engine/shown_part.h"

#include "engine/page.h"
#include "engine/panel_object.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"

#include <algorithm>

namespace {

// The part of the area (in coordinates whose origin lies at (originX, originY) of the window's client area)
// that is in the client area and on the screen; a window that is not there stands for the whole screen.
QVCRect Shown(plat::WindowHandle window, i64 originX, i64 originY, const QVCRect& area) {
    // The screen, and the window's client area on it, in screen coordinates.
    i64 left = 0, top = 0;
    i64 right = plat::GetSystemMetrics(plat::SM_CXSCREEN), bottom = plat::GetSystemMetrics(plat::SM_CYSCREEN);
    plat::Rect client{};
    plat::Point corner{0, 0};
    if (plat::IsWindow(window) && plat::GetClientRect(window, &client) &&
        plat::ClientToScreen(window, &corner)) {
        left = std::max<i64>(left, i64{corner.x} + client.left);
        top = std::max<i64>(top, i64{corner.y} + client.top);
        right = std::min<i64>(right, i64{corner.x} + client.right);
        bottom = std::min<i64>(bottom, i64{corner.y} + client.bottom);
    } else {
        corner = plat::Point{0, 0};
    }
    // The caller's point p lies at screen point p + corner + origin.
    const i64 dx = corner.x + originX, dy = corner.y + originY;
    const i64 l = std::max<i64>(area.left, left - dx), t = std::max<i64>(area.top, top - dy);
    const i64 r = std::min<i64>(area.right, right - dx), b = std::min<i64>(area.bottom, bottom - dy);
    if (l >= r || t >= b) return QVCRect();
    return QVCRect(static_cast<i32>(l), static_cast<i32>(t), static_cast<i32>(r), static_cast<i32>(b));
}

} // namespace

QVCRect ShownPart(QVCPage* page, const QVCRect& area) {
    if (page == nullptr) return Shown(plat::kNoWindow, 0, 0, area);
    return Shown(page->GetWindow(), 0, page->GetCaptionHeight(), area);
}

QVCRect ShownPart(QVCPanelObject* panel, const QVCRect& area) {
    if (panel == nullptr) return Shown(plat::kNoWindow, 0, 0, area);
    QVCPage* page = panel->GetPage();
    const QVCRect rect = panel->GetRect();
    const QVCSize scroll = panel->GetScrollOrigin();
    // The panel's point p lies at page point p - scroll + the panel's top-left.
    const i64 x = i64{rect.left} - scroll.cx, y = i64{rect.top} - scroll.cy;
    if (page == nullptr) return Shown(plat::kNoWindow, x, y, area);
    return Shown(page->GetWindow(), x, y + page->GetCaptionHeight(), area);
}
