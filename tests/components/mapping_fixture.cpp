#include "mapping_fixture.h"

#include "foundation/error_report.h"
#include "foundation/module.h"
#include "platform/registry/config.h"

#include <cstdlib>
#include <filesystem>

void MappingFixture::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarn-map-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_Settings = pattern;
    plat::SetConfigFolders(m_Settings, m_Settings + "/windows");
    ResetErrorReporting();
    m_Presenter.SetQuiet(true);
    SetErrorPresenter(&m_Presenter);
    SetModuleDirectory(m_Drive.Path("").c_str());
    m_Drive.MakeFolder("MAPBIN");
    m_Drive.MakeFolder("maptmp");
    m_Map = std::make_unique<QVCMapSettings>();
    SetTitleMapSettings(m_Map.get());
}

void MappingFixture::TearDown() {
    m_Map.reset();
    SetTitleMapSettings(nullptr);
    SetErrorPresenter(nullptr);
    ResetErrorReporting();
    SetModuleDirectory("");
    plat::SetConfigFolders("", "");
    std::error_code ignored;
    std::filesystem::remove_all(m_Settings, ignored);
}

std::string MappingFixture::ShownText() const {
    std::string all;
    for (const auto& shown : m_Presenter.GetShown()) all += std::string(shown.m_Message.GetBuffer()) + "\n";
    return all;
}
