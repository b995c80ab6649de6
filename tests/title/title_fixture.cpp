#include "title_fixture.h"

#include "foundation/error_report.h"
#include "foundation/module.h"
#include "foundation/stream.h"
#include "platform/registry/config.h"
#include "title_file_writer.h"

#include <cstdlib>
#include <filesystem>

void TitleFixture::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarn-title-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_Settings = pattern;
    plat::SetConfigFolders(m_Settings, m_Settings + "/windows");
    ResetErrorReporting();
    m_Presenter.SetQuiet(true);
    SetErrorPresenter(&m_Presenter);
    SetModuleDirectory(m_Exe.Path("").c_str());
    m_App = new QVCProduct;
    SetApplication(m_App);
}

void TitleFixture::TearDown() {
    SetApplication(nullptr);
    delete m_App;
    SetErrorPresenter(nullptr);
    ResetErrorReporting();
    SetModuleDirectory("");
    DisableClassHeaders();
    plat::SetConfigFolders("", "");
    std::error_code ignored;
    std::filesystem::remove_all(m_Settings, ignored);
}

std::vector<std::uint8_t> TitleFixture::WriteTitle(const testsupport::TitlePartDescription& part,
                                                   bool classHeaders) {
    testsupport::ProductRecord product;
    product.m_StartPages = {0};
    std::vector<std::uint8_t> record = testsupport::WriteProductRecord(product, classHeaders);
    m_PartStart = record.size();
    testsupport::RecordWriter w;
    w.Bytes(record.data(), record.size());
    testsupport::WriteTitlePart(w, part);
    testsupport::TitleFileDescription file;
    file.m_ClassHeaders = classHeaders;
    file.m_Strings = {"one", "two"};
    file.m_ProductSection = w.Data();
    file.m_Objects.push_back(std::vector<std::uint8_t>{0, 0});
    const std::vector<std::uint8_t> bytes = testsupport::WriteTitleFile(file);
    m_Exe.Write("quarn.png", std::string(bytes.begin(), bytes.end()));
    return w.Data();
}
