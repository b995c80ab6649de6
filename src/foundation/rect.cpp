/*
 * Converts rectangles between client and screen coordinates by mapping two opposite corners
 * through the platform function given as template argument. The corners are stored as they come
 * back, not reordered.
 */
#include "foundation/rect.h"

#include "platform/window/window_manager.h"

namespace {

template <bool (*Convert)(plat::WindowHandle, plat::Point*)>
void ConvertCorners(QVCRect& r, plat::WindowHandle window) {
    plat::Point topLeft{r.left, r.top};
    plat::Point bottomRight{r.right, r.bottom};
    Convert(window, &topLeft);
    Convert(window, &bottomRight);
    r.Set(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

} // namespace

void QVCRect::ClientToScreen(plat::WindowHandle window) { ConvertCorners<plat::ClientToScreen>(*this, window); }
void QVCRect::ScreenToClient(plat::WindowHandle window) { ConvertCorners<plat::ScreenToClient>(*this, window); }
