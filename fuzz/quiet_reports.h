#pragma once

#include "foundation/error_report.h"
#include "foundation/scripted_presenter.h"
#include "foundation/text.h"

// The reports of a fuzz run, answered quietly and kept; made on first use, cleared for each input.
inline QVCScriptedPresenter& QuietReports() {
    static QVCScriptedPresenter* presenter = [] {
        SetLanguageFromCountry(1033, "");
        auto* p = new QVCScriptedPresenter;
        p->SetQuiet(true);
        SetErrorPresenter(p);
        return p;
    }();
    return *presenter;
}
