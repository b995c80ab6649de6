#pragma once

#include "engine/page.h"

// "CHILD_PAGE": a page in a child window of the page that opened it.
class QVCChildPage : public QVCPage {
public:
    ~QVCChildPage() override;
    i16 AttachDefinition(QVCPageDefinition* definition) override;
    // Loads the panels and makes the child window at the definition's position plus the placement.
    i16 Prepare() override;
    void GetPlacement(QVCRect* out) override;
    i16 Show() override;
    i16 Open() override;
    u16 CanBeActive() override { return 0; }
    void ForgetPage(const QVCPage* page) override;

    QVCPage* GetOpener() const { return m_Opener; }

private:
    QVCPage* m_Opener = nullptr;
};
