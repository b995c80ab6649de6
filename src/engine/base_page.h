#pragma once

#include "engine/page.h"

// "BASE_PAGE": the page that draws in the main window.
class QVCBasePage : public QVCPage {
public:
    i16 AttachDefinition(QVCPageDefinition* definition) override;
    i16 Prepare() override;
    void GetPlacement(QVCRect* out) override;
    // The first show asks for the panels to open once the page is on the screen.
    i16 Show() override;
    // Fires "on_open" within a page-change timing, then opens the panels.
    i16 Open() override;
    u16 CanBeActive() override { return 1; }
};
