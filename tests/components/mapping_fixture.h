#pragma once

// Mapping files on a drive of their own, the title's mapping manager reading from it, settings in a
// folder of their own and reports answered quietly and kept.

#include "components/map_settings.h"
#include "isolated_settings.h"
#include "mapping_writer.h"
#include "temp_drive.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

class MappingFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the binary folder.
    void WriteBin(const std::string& name, const std::string& bytes) { m_Drive.Write("MAPBIN/" + name, bytes); }
    // The Windows path of a file of the binary folder.
    std::string BinPath(const std::string& name) const { return m_Drive.Path("MAPBIN\\" + name); }
    // The messages shown so far, joined by newlines.
    std::string ShownText() const;
    std::size_t Reports() const { return m_Presenter.GetShown().size(); }

    testsupport::TempDrive m_Drive{'M'};
    testsupport::IsolatedSettings m_Isolated{"map"};
    QVCScriptedPresenter& m_Presenter = m_Isolated.Presenter();
    std::unique_ptr<QVCMapSettings> m_Map;
};
