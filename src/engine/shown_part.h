#pragma once

// The part of an area that can be shown: what lies in its window's client area and on the screen. An
// off-screen slate whose picture goes to the screen covers no more than this.

#include "foundation/rect.h"

class QVCPage;
class QVCPanelObject;

// The part of the area, in the page's coordinates (its client area below the caption), that lies in the
// page's client area and on the screen; a page without a window stands for the whole screen. Empty when
// nothing of it shows.
QVCRect ShownPart(QVCPage* page, const QVCRect& area);
// The same for an area in the panel's own scrolled coordinates, on its page.
QVCRect ShownPart(QVCPanelObject* panel, const QVCRect& area);
