/*
 * Gives each options test its own registry and INI folder, an executable folder on a temporary
 * drive and a presenter that collects reports. SetUp points the global settings at these and
 * resets the shared options; TearDown undoes it, so nothing carries over to the next test. The
 * helpers write and read registry values, by default in the "Directory" section. A derived SetUp
 * has to call this one before it touches any setting.
 */
#pragma once

#include "engine/data_discovery.h"
#include "foundation/developer.h"
#include "foundation/error_report.h"
#include "foundation/module.h"
#include "foundation/scripted_presenter.h"
#include "foundation/settings.h"
#include "foundation/text.h"
#include "platform/registry/config.h"
#include "shell/developer_options.h"
#include "temp_drive.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

// A clean registry and INI folder, the executable on drive E, and reports answered quietly.
class OptionsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageFromCountry(1033, "");
        // mkdtemp replaces the X's in place, so it needs a writable string, which afterwards holds
        // the folder's real name.
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-options-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        plat::SetConfigFolders(m_Folder, m_Folder + "/windows");
        ResetErrorReporting();
        m_Presenter.SetQuiet(true);
        SetErrorPresenter(&m_Presenter);
        SetModuleDirectory(m_Exe.Path("").c_str());
        DeveloperOptions() = QVCDeveloperOptions{};
        ResetPackedFilePaths();
    }
    void TearDown() override {
        // m_Presenter is destroyed with the fixture, after TearDown, so the global pointer to it
        // must go first.
        SetErrorPresenter(nullptr);
        ResetErrorReporting();
        SetDeveloperMode(0);
        SetModuleDirectory("");
        GetProgramSettings().SetName("");
        DataOptions() = QVCDataOptions{};
        plat::SetConfigFolders("", "");
        // With an error code, remove_all does not throw if the folder cannot be removed.
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    static void Write(const char* key, const char* value, const char* section = "Directory") {
        ASSERT_TRUE(QVCSettings().WriteString(key, value, section, 0));
    }
    static void WriteInt(const char* key, int value, const char* section = "Directory") {
        ASSERT_TRUE(QVCSettings().WriteInt(key, value, section, 0));
    }
    static QVCString Read(const char* key, const char* section = "Directory") {
        QVCString out;
        QVCSettings().ReadString(key, out, section, "<absent>");
        return out;
    }
    static u32 ReadInt(const char* key, const char* section = "Directory") {
        u32 out = 0;
        // The default tells an absent key from a stored 0.
        QVCSettings().ReadInt(key, &out, section, 0xDEAD);
        return out;
    }
    int ShownCount(const char* text) const {
        int n = 0;
        for (const auto& shown : m_Presenter.GetShown())
            if (std::strstr(shown.m_Message.GetBuffer(), text) != nullptr) ++n;
        return n;
    }

    std::string m_Folder;
    testsupport::TempDrive m_Exe{'E'};
    QVCScriptedPresenter m_Presenter;
};
