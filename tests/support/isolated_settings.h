#pragma once

#include "foundation/scripted_presenter.h"

#include <string>

namespace testsupport {

// For the life of the object: settings (the registry hives and INI files) in a fresh folder of their own,
// and reports answered quietly and kept. When it goes, both are as they were and the folder is removed.
class IsolatedSettings {
public:
    explicit IsolatedSettings(const std::string& name);
    IsolatedSettings(const IsolatedSettings&) = delete;
    IsolatedSettings& operator=(const IsolatedSettings&) = delete;
    ~IsolatedSettings();

    QVCScriptedPresenter& Presenter() { return m_Presenter; }
    const std::string& Folder() const { return m_Folder; }

private:
    std::string m_Folder;
    QVCScriptedPresenter m_Presenter;
};

} // namespace testsupport
