#pragma once

// A title data file with the title's part written beside a pretended executable folder, an application
// object that finds it, settings in a folder of their own, and reports answered quietly and kept.

#include "engine/product.h"
#include "isolated_settings.h"
#include "temp_drive.h"
#include "title_part_writer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

class TitleProduct;

class TitleFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "quarn.png" with the product record and the title part after it, and answers the section's
    // bytes; m_PartStart is where the title part starts in the section.
    std::vector<std::uint8_t> WriteTitle(const testsupport::TitlePartDescription& part, bool classHeaders = false);
    // Reads the part through a new title object, which becomes the application's, as the engine reads it;
    // null when the title cannot start or read it.
    TitleProduct* ReadTitle(const testsupport::TitlePartDescription& part);
    // The reports shown so far.
    std::size_t Reports() const { return m_Presenter.GetShown().size(); }

    testsupport::TempDrive m_Exe{'E'};
    testsupport::IsolatedSettings m_Isolated{"title"};
    QVCScriptedPresenter& m_Presenter = m_Isolated.Presenter();
    QVCProduct* m_App = nullptr;
    std::size_t m_PartStart = 0;
};
