/*
 * Checks that product, page and page-name data come back from the loaders as they were described.
 * Most tests change the fixture's product, shell or title description first and call Start
 * afterwards, because Start is where the engine loads the data, then compare the definitions
 * reached through App() or Page(). Messages gather in the fixture's presenter, and tests clear it
 * just before the calls whose messages they count. Two tests work on a bare QVCProductDefinition
 * and need no started product.
 */
#include "app_fixture.h"
#include "engine/page_definition.h"
#include "engine/product_definition.h"
#include "foundation/extension.h"
#include "foundation/stream.h"
#include "platform/window/window_manager.h"

#include <gtest/gtest.h>

using namespace apptest;

namespace {

// The test framework builds a new object for each test, so a test may rewrite the product, shell
// or title description freely without the next one seeing it.
class DefinitionsTest : public ::testing::Test {
protected:
    AppFixture m_World;
};

TEST_F(DefinitionsTest, ProductDefinitionRecord) {
    // Template ids count from one and the vector from zero, hence the minus one. This is a copy:
    // the child template stays in the list under its own id, and the copy gets id 20 so that both
    // can be found.
    testsupport::TemplateRecord placed = m_World.m_Product.m_Templates[kChildTemplate - 1];
    placed.m_TemplateId = 20;
    placed.m_PanelAnchor = true;
    placed.m_AnchorTemplateId = kMainTemplate;
    placed.m_AnchorPanelId = 2;
    placed.m_FixedPosition = true;
    placed.m_X = 7;
    placed.m_Y = 9;
    placed.m_UseRect = true;
    placed.m_Left = 1, placed.m_Top = 2, placed.m_Right = 3, placed.m_Bottom = 4;
    placed.m_Values1 = {5, -6};
    placed.m_Values2 = {7};
    placed.m_PageWords = {1, 0, 1, 0, 1, 0};
    // Templates with every optional field, then one more: the fields after them are read in place.
    m_World.m_Product.m_Templates.insert(m_World.m_Product.m_Templates.begin(), placed);
    m_World.m_Product.m_Red = 10;
    m_World.m_Product.m_CloseWithoutEffect = 1;
    m_World.m_Product.m_WindowAlignment = 0;
    m_World.m_Product.m_TransparentIndex = 250;
    ASSERT_TRUE(m_World.Start(1));
    QVCProductDefinition* d = m_World.App()->GetProductDefinition();
    EXPECT_STREQ(d->m_Product.GetBuffer(), "Quarn");
    EXPECT_EQ(d->m_PageSize, (QVCSize{640, 460}));
    EXPECT_TRUE(d->m_String1.IsEmpty());
    EXPECT_EQ(d->m_Colour, QVCColour(10, 0, 0));
    EXPECT_EQ(d->m_CloseWithoutEffect, 1);
    EXPECT_EQ(d->m_WindowAlignment, 0);
    EXPECT_EQ(d->m_TransparentIndex, 250u);
    // The count includes the template inserted at the front. If one of its optional fields were
    // read at the wrong length, the templates and product fields that follow it would come out
    // wrong too.
    EXPECT_EQ(d->m_Templates.GetCount(), 9);

    QVCTemplate* t = d->FindTemplate(20);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_AnchorPanelId, 2);
    EXPECT_EQ(t->m_Position, QVCPoint(7, 9));
    EXPECT_EQ(t->m_Rect, QVCRect(1, 2, 3, 4));
    ASSERT_EQ(t->m_Values1.GetCount(), 2);
    // GetAt gives a pointer to the element, so it is dereferenced. The negative value shows that
    // the sign survives the record.
    EXPECT_EQ(*t->m_Values1.GetAt(1), -6);
    EXPECT_EQ(t->m_Values2.GetCount(), 1);
    EXPECT_EQ(t->m_PageWords[QVCTemplate::kSurvivesOwner], 1);

    // The last argument of FindPanelDefinition asks for a message when the panel is missing. With
    // 1, a failed lookup here would also leave a message in the presenter.
    const QVCPanelDefinition* stored = d->FindPanelDefinition(kMainTemplate, 2, 1);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_Stored, 1);
    EXPECT_EQ(stored->m_ObjectIndex, static_cast<u32>(kStoredPanel));
    EXPECT_EQ(stored->m_Position, QVCPoint(320, 0));
    const QVCPanelDefinition* plain = d->FindPanelDefinition(kMainTemplate, 1, 1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->m_ObjectIndex, 0u); // no index in the record
    EXPECT_EQ(plain->m_Size, (QVCSize{320, 240}));
    EXPECT_FALSE(plain->IsEqual(*stored));
    EXPECT_TRUE(plain->IsEqual(*plain));

    m_World.m_Presenter.Clear();
    // With 0 as the last argument a missing panel gives null and no message; the same lookup with
    // 1 gives null and names both the panel and the template.
    EXPECT_EQ(d->FindPanelDefinition(kMainTemplate, 77, 0), nullptr);
    EXPECT_TRUE(m_World.m_Presenter.GetShown().empty());
    EXPECT_EQ(d->FindPanelDefinition(kMainTemplate, 77, 1), nullptr);
    EXPECT_EQ(m_World.Shown("Couldn't find panel definition '77' in template definition '1'"), 1);
    // An unknown template is reported even with 0 as the last argument, unlike an unknown panel in
    // a known template.
    EXPECT_EQ(d->FindPanelDefinition(55, 1, 0), nullptr);
    EXPECT_EQ(m_World.Shown("Couldn't find template definition '55'"), 1);
    EXPECT_EQ(d->GetTemplateHandlers(55), nullptr);
    QVCPageTypeName type;
    // An unknown template still writes to the output: the page type comes back with id -1, so a
    // caller can test the id.
    d->GetTemplatePageType(&type, 55);
    EXPECT_EQ(type.m_Id, -1);
}

// A non-zero n chooses the entry and n = 0 leaves the choice to m_StartEntry. With pages 40 and
// 41, start entry 1 and n = 2 give 41, while start entry 2 and n = 0 give 41 as well. A choice
// below 1 or above 2, such as 3, 0 or -1, gives the first page, 40.
TEST(StartPagesTest, EntriesCountFromOneAndFallBackToTheFirst) {
    QVCProductDefinition d;
    d.m_StartPages.SetSize(2);
    d.m_StartPages.SetAt(0, 40);
    d.m_StartPages.SetAt(1, 41);
    const struct {
        i32 startEntry, n;
        u32 id;
    } cases[] = {{1, 0, 40}, {2, 0, 41}, {3, 0, 40}, {0, 0, 40}, {1, 2, 41}, {1, 3, 40}, {1, -1, 40}};
    for (const auto& c : cases) {
        d.m_StartEntry = c.startEntry;
        EXPECT_EQ(d.GetStartPageId(c.n), c.id) << c.startEntry << " " << c.n;
    }
}

TEST(ProductRecordTest, CutRecordsFailWithoutReadingPastThem) {
    AppFixture world;
    const std::vector<std::uint8_t> record = testsupport::WriteProductRecord(world.m_Product, false);
    QVCTitleData strings;
    // Tries each proper prefix of a good record, from no bytes up to one byte short. A new
    // definition is used for each length, so nothing loaded from a longer or shorter prefix can
    // hide a failure.
    for (size_t length = 0; length < record.size(); ++length) {
        QVCStream s(record.data(), static_cast<u32>(length));
        QVCProductDefinition d;
        EXPECT_FALSE(d.Load(s, strings, nullptr)) << length;
    }
    // A start-page count beyond the section is refused before anything is allocated for it.
    testsupport::RecordWriter huge;
    // The count 0x40000000 is the last thing in the record, so no start page follows it. At four
    // bytes an entry it would ask for 2^32 bytes, which wraps to 0 in 32-bit arithmetic; the count
    // therefore has to be checked against what the stream holds.
    huge.I16(0).I32(640).I32(480).I16(0).I16(0).Colour(0, 0, 0).U16(0).U16(1).I16(255).U32(0x40000000);
    QVCStream s(huge.Data().data(), static_cast<u32>(huge.Size()));
    QVCProductDefinition d;
    EXPECT_FALSE(d.Load(s, strings, nullptr));
}

// The title's script context: reads a 16-bit word of its own.
class TestContext : public QVCProductExtension {
public:
    // Reads from the product record's own stream at its current position, so it has to take
    // exactly the bytes that belong to the extension: here two.
    i16 ReadRecord(QVCStream* stream) override {
        ReadU16BE(*stream, m_Word);
        return 1;
    }
    u16 m_Word = 0;
};

TEST_F(DefinitionsTest, ProductExtensionReadsItsRecordInPlace) {
    // The factory is registered under id 1 before Start, since the extension is created while the
    // product record loads.
    ProductExtensionRegistry().Add(1, [] { return static_cast<QVCRootObject*>(new TestContext); });
    m_World.m_Product.m_Extension = {0x12, 0x34};
    const bool started = m_World.Start(1);
    // The registry outlives this test, so the factory is removed before the assertion: a failing
    // ASSERT_TRUE returns at once and would leave it registered for later tests.
    ProductExtensionRegistry().Remove(1);
    ASSERT_TRUE(started);
    auto* context = static_cast<TestContext*>(m_World.App()->GetProductDefinition()->GetExtension());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->m_Word, 0x1234);
    // The product's own fields must be undisturbed by the two extension bytes: both start pages
    // are still there.
    EXPECT_EQ(m_World.App()->GetProductDefinition()->m_StartPages.GetSize(), 2);
}

TEST_F(DefinitionsTest, PageRecordsByIdAndTheirFolder) {
    m_World.m_Shell.m_DataPath = "D:\\DATA";
    ASSERT_TRUE(m_World.Start(1));
    QVCPageDefinition* first = m_World.Page(kFirstPage)->GetPageDefinition();
    EXPECT_STREQ(first->m_PageName.GetBuffer(), "Front");
    EXPECT_STREQ(first->m_ResourceFolder.GetBuffer(), "NEWS\\");
    QVCString folder;
    first->GetResourceFolder(&folder);
    // The page's folder is relative and is joined to the data path. A backslash is put between
    // them because "D:\DATA" has none at its end.
    EXPECT_STREQ(folder.GetBuffer(), "D:\\DATA\\NEWS\\");
    EXPECT_EQ(first->m_Panels.GetCount(), 2); // its own panel, then the template's stored one
    EXPECT_TRUE(NamesEqual(first->m_PageType, BasePageType()));

    m_World.m_Presenter.Clear();
    QVCPageDefinition missing;
    // A page id with no usable record and an id far past the last object fail with the same
    // message, which is why it is counted twice. A page that names an unknown panel fails with a
    // message of its own.
    EXPECT_FALSE(missing.LoadById(kMissingPage));
    EXPECT_FALSE(missing.LoadById(1000));
    EXPECT_EQ(m_World.Shown("No data is available for change page"), 2);
    QVCPageDefinition unknown;
    EXPECT_FALSE(unknown.LoadById(kUnknownPanelPage));
    EXPECT_EQ(m_World.Shown("Cannot find panel id 44"), 1);
}

// Every object is read through the one stream kept on the data file: a record that runs past the end of
// the file fails alone, with its message, and the pages and stored panels read before and after it open.
TEST_F(DefinitionsTest, ARecordCutByTheEndOfTheFileFailsAlone) {
    // A page whose name claims more bytes than the rest of the file holds.
    const i32 cut = static_cast<i32>(m_World.m_Objects.size());
    // The first two bytes give a length of 0x7FFF, or 32767, and just three characters follow. The
    // index in cut was taken before this push, so it is the index of this object, the last in the
    // file.
    m_World.m_Objects.push_back(std::vector<std::uint8_t>{0x7F, 0xFF, 'F', 'r', 'o'});
    ASSERT_TRUE(m_World.Start(1));
    m_World.Pump();
    QVCProduct* app = m_World.App();
    // Opening takes two steps: OpenPageById accepts the request and pumping the messages lets the
    // page appear. The helper reports success just when the call succeeded and the page can then
    // be found.
    auto open = [&](i32 id) {
        app->BeginBusy();
        const bool opened = app->OpenPageById(id, 0, 0, 0, nullptr);
        m_World.Pump();
        return opened && m_World.Page(id) != nullptr;
    };
    ASSERT_TRUE(open(kChildPage));
    m_World.m_Presenter.Clear();
    EXPECT_FALSE(open(cut));
    EXPECT_EQ(m_World.Shown("No data is available for change page"), 1);
    EXPECT_EQ(m_World.m_Presenter.GetShown().size(), 1u);

    m_World.m_Presenter.Clear();
    EXPECT_TRUE(open(kIndependentPage));
    QVCPageDefinition second;
    EXPECT_TRUE(second.LoadById(kSecondPage));
    EXPECT_STREQ(second.m_PageName.GetBuffer(), "Second");
    // The main template's stored panel, read again from the object area.
    const QVCPanelDefinition* stored = app->GetProductDefinition()->FindPanelDefinition(kMainTemplate, 2, 1);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(app->AddPanelFromDefinition(*stored, second.m_Panels, &second));
    // The add succeeded and leaves a count of one, so the page had no panels of its own and this
    // one is the template's stored panel.
    EXPECT_EQ(second.m_Panels.GetCount(), 1);
    EXPECT_TRUE(m_World.m_Presenter.GetShown().empty());
}

TEST_F(DefinitionsTest, PageNamesFromTheirFile) {
    QVCString name;
    GetPageName(&name, 0);
    EXPECT_TRUE(name.IsEmpty()); // no file: every name is empty, and the file is looked for again
    testsupport::RecordWriter names;
    names.String("Front page").String("Second page");
    // The string is built from iterators, not from a C string, so zero bytes in the record would
    // be kept.
    m_World.m_Drive.Write("Pagename.str", std::string(names.Data().begin(), names.Data().end()));
    const struct {
        i32 index;
        const char* name;
    } cases[] = {{0, "Front page"}, {1, "Second page"}, {2, ""}, {-1, ""}};
    for (const auto& c : cases) {
        GetPageName(&name, c.index);
        EXPECT_STREQ(name.GetBuffer(), c.name) << c.index;
    }
    ASSERT_TRUE(m_World.Start(1));
    m_World.Page(kFirstPage)->GetName(&name);
    EXPECT_STREQ(name.GetBuffer(), "Front page");
}

// The folder, the name file and the shell setting all have to be in place before Start, because
// the title text is made as the first page opens.
TEST_F(DefinitionsTest, DisplayPageNameShowsTheOpenedPageInTheTitle) {
    testsupport::RecordWriter names;
    names.String("Front page");
    m_World.m_Drive.Write("Pagename.str", std::string(names.Data().begin(), names.Data().end()));
    m_World.m_Shell.m_DisplayPageName = 1;
    ASSERT_TRUE(m_World.Start(1));
    QVCString folder;
    m_World.App()->GetProductDefinition()->GetPageFolder(&folder);
    EXPECT_STREQ(folder.GetBuffer(), "Q:\\PAGES\\");
    m_World.Pump(); // the page opens within its page-change timing
    char title[64] = {};
    plat::GetWindowText(m_World.App()->GetMainWindow(), title, sizeof title);
    EXPECT_STREQ(title, "Quarn  (Page: Front page)");
}

// ---------------------------------------------------------------------------------------------------------
// The data's version

TEST_F(DefinitionsTest, VersionMismatchRetryReadsTheChangedDataAgain) {
    m_World.m_Title.m_VersionCode = "99";
    // While the message is up the user puts in the right data.
    m_World.m_Presenter.QueueDialogAnswer(kErrRetry, 0, [&] {
        m_World.m_Title.m_VersionCode = "10";
        m_World.Write();
    });
    ASSERT_TRUE(m_World.Start(1));
    // Exactly one message shows that the second read was accepted. Version codes are shown with a
    // point between the digits: "10" as 1.0 and "99" as 9.9.
    ASSERT_EQ(m_World.m_Presenter.GetShown().size(), 1u);
    EXPECT_STREQ(
        m_World.m_Presenter.GetShown()[0].m_Message.GetBuffer(),
        "The version number of this product is 1.0.\nThe CD in the drive is for 9.9.\nPlease change the CD "
        "and try again");
    EXPECT_STREQ(m_World.App()->GetTitleData().GetVersion().GetVersionCode().GetBuffer(), "10");
}

} // namespace
