/*
 * Gives each test an application object and a data file in a pretended executable folder.
 * WriteTitle joins the product record and the title part into one section, and ReadTitle reads the
 * part from those bytes in memory, starting at m_PartStart.
 */
#include "title_fixture.h"

#include "foundation/error_report.h"
#include "foundation/module.h"
#include "foundation/stream.h"
#include "title/title_product.h"
#include "title_file_writer.h"


void TitleFixture::SetUp() {
    ASSERT_FALSE(m_Isolated.Folder().empty());
    SetModuleDirectory(m_Exe.Path("").c_str());
    m_App = new QVCProduct;
    SetApplication(m_App);
}

void TitleFixture::TearDown() {
    // The global pointer is cleared first, so it does not name a deleted application.
    SetApplication(nullptr);
    delete m_App;
    SetModuleDirectory("");
    DisableClassHeaders();
}

std::vector<std::uint8_t> TitleFixture::WriteTitle(const testsupport::TitlePartDescription& part,
                                                   bool classHeaders) {
    testsupport::ProductRecord product;
    product.m_StartPages = {0};
    std::vector<std::uint8_t> record = testsupport::WriteProductRecord(product, classHeaders);
    // The size before the part is added is the part's offset in the section.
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

TitleProduct* TitleFixture::ReadTitle(const testsupport::TitlePartDescription& part) {
    const std::vector<std::uint8_t> section = WriteTitle(part);
    auto* title = new TitleProduct;
    m_App->SetTitle(title);
    // A failure deletes nothing here, because the application was already given the title.
    if (!title->Init()) return nullptr;
    QVCStream stream(section.data(), static_cast<u32>(section.size()));
    stream.Seek(static_cast<u32>(m_PartStart));
    return title->ReadData(stream) ? title : nullptr;
}
