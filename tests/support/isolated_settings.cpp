/*
 * Points the configuration at a temporary folder and the error reports at a quiet presenter for as
 * long as an object lives.
 */
#include "isolated_settings.h"

#include "foundation/error_report.h"
#include "platform/registry/config.h"

#include <cstdlib>
#include <filesystem>

namespace testsupport {

IsolatedSettings::IsolatedSettings(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("quarn-" + name + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (::mkdtemp(pattern.data()) != nullptr) {
        m_Folder = pattern;
        plat::SetConfigFolders(m_Folder, m_Folder + "/windows");
    }
    ResetErrorReporting();
    m_Presenter.SetQuiet(true);
    SetErrorPresenter(&m_Presenter);
}

IsolatedSettings::~IsolatedSettings() {
    // The presenter is a member, so it is unregistered before it is destroyed.
    SetErrorPresenter(nullptr);
    ResetErrorReporting();
    plat::SetConfigFolders("", "");
    std::error_code ignored;
    if (!m_Folder.empty()) std::filesystem::remove_all(m_Folder, ignored);
}

} // namespace testsupport
