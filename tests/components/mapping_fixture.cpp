/*
 * Gives each test the temporary drive as its module directory and a new settings object as the
 * title's, and takes both back afterwards.
 */
#include "mapping_fixture.h"

#include "foundation/error_report.h"
#include "foundation/module.h"


void MappingFixture::SetUp() {
    // A failed assertion returns from here, so the later steps are skipped.
    ASSERT_FALSE(m_Isolated.Folder().empty());
    SetModuleDirectory(m_Drive.Path("").c_str());
    m_Drive.MakeFolder("MAPBIN");
    m_Drive.MakeFolder("maptmp");
    m_Map = std::make_unique<QVCMapSettings>();
    SetTitleMapSettings(m_Map.get());
}

void MappingFixture::TearDown() {
    m_Map.reset();
    SetTitleMapSettings(nullptr);
    SetModuleDirectory("");
}

std::string MappingFixture::ShownText() const {
    std::string all;
    for (const auto& shown : m_Presenter.GetShown()) all += std::string(shown.m_Message.GetBuffer()) + "\n";
    return all;
}
