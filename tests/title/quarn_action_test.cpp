// The title action on the sample title run in this process: printing to PDF through the default printer,
// the clipboard, the options in the settings and the remembered page.
#include "title/quarn_action.h"

#include "engine/display_object.h"
#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_definition.h"
#include "foundation/registry.h"
#include "foundation/settings.h"
#include "foundation/stream.h"
#include "platform/clipboard/clipboard.h"
#include "platform/gdi/gdi.h"
#include "platform/memory/global_memory.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"
#include "platform/print/print.h"
#include "print_folder.h"
#include "record_writer.h"
#include "sample_host.h"
#include "sample_news_actions.h"
#include "sample_news_page.h"
#include "sample_title.h"
#include "title_part_writer.h"
#include "text/style_sheet.h"
#include "text/text.h"
#include "title/style_sheet_list.h"
#include "title/link_action.h"
#include "title/news_briefs.h"
#include "title/ns_text_column.h"
#include "title/s_text_column.h"
#include "title/title_product.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// A missing or unreadable file gives an empty string, since both iterators then compare equal at
// once. Binary mode keeps the bytes as they stand in the file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text is copied into the string before the unlock, as the pointer holds only while the memory
// is locked. A format with no data gives "", just as an empty text would, so a test that expects
// content has to look for its words in the result.
std::string ClipboardText(u32 format) {
    plat::MemoryHandle h = plat::GetClipboardData(format);
    if (h == nullptr) return "";
    std::string text = static_cast<const char*>(plat::GlobalLock(h));
    plat::GlobalUnlock(h);
    return text;
}

// 99 stands for a value that is not there: it fills the variable before the call and is handed to
// the read as well. The tests store nothing larger than 3, so it cannot be mistaken for a stored
// option.
u32 Option(const char* key) {
    u32 v = 99;
    GetProgramSettings().ReadInt(QVCString(key), &v, QVCString("Options"), 99);
    return v;
}

// The host is started and stopped around each test, and the columns a test adds go to the first
// panel of the page shown at the start. A failed ASSERT in SetUp keeps the test body from running,
// so the tests use m_Panel without checking it again.
class QuarnActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Host.Start());
        QVCPage* page = m_Host.App()->GetCurrentPage();
        ASSERT_NE(page, nullptr);
        m_Panel = page->GetPageDefinition()->m_Panels.GetFirst();
        ASSERT_NE(m_Panel, nullptr);
    }
    void TearDown() override {
        // The templates were gathered while the host ran, so their words are cleared before it
        // stops. Both words are reset whichever mode was barred, and a template listed twice is
        // simply cleared twice.
        for (QVCTemplate* t : m_Marked) t->m_TitleWords[0] = t->m_TitleWords[1] = 0;
        m_Host.Stop();
    }

    // Bars the mode on every open page's template.
    void BarEveryPage(u16 mode) {
        for (QVCListNode* n = m_Host.App()->GetPageList().GetHeadNode(); n != nullptr; n = n->m_Next)
            if (QVCTemplate* t = QVCPageList::ItemOf(n)->GetTemplate()) {
                // Mode 1 sets word 0 and mode 2 sets word 1. Other modes must not be passed, as
                // TearDown clears just these two words. Pages without a template are passed over.
                t->m_TitleWords[mode - 1] = 1;
                m_Marked.push_back(t);
            }
    }
    // Execute has to return 1 even for a command that finds nothing to do, such as printing with
    // every page barred, so tests judge the outcome by its effects. The host is pumped before
    // returning, so those effects are looked at afterwards.
    void Run(u16 command, u32 parameter = 0, QVCBaseObject* owner = nullptr) {
        QuarnAction action(ActionNamed("QuarnAction"));
        action.SetCommand(command, parameter);
        action.SetOwner(owner);
        EXPECT_EQ(action.Execute(), 1);
        m_Host.Pump();
    }
    // Converts the PDF with pdftotext and reads the result back. A failed conversion gives "",
    // which then fails the caller's search for its words. The same doc.txt is overwritten by each
    // call, so the text is returned as a copy.
    std::string PdfText(const std::string& pdf) const {
        const std::string out = m_Printer.Path() + "/doc.txt";
        if (std::system(("pdftotext -layout '" + pdf + "' '" + out + "' 2>&1").c_str()) != 0) return "";
        return ReadFile(out);
    }
    // The 6 skips the length of "Pages:" and atoi passes over the blanks that follow, so "Pages:
    // 1" gives 1. A failed run or an output without that line gives -1, which no real page count
    // equals.
    int PdfPages(const std::string& pdf) const {
        const std::string out = m_Printer.Path() + "/info.txt";
        if (std::system(("pdfinfo '" + pdf + "' > '" + out + "' 2>&1").c_str()) != 0) return -1;
        const std::string info = ReadFile(out);
        const auto at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
    }
    // A story column of either class loaded onto the panel, with its text and its four stored values.
    QVCDisplayObject* AddStoryColumn(bool scrolling, const std::string& sgml, std::array<std::uint16_t, 4> stored) {
        // Each column gets a window number of its own: the four of AddStories become 190, 191, 192
        // and 193. The counter is not turned back when a column is removed, so a number is not
        // used twice within a test.
        const auto window = static_cast<std::int16_t>(190 + m_Stories++);
        RecordWriter w;
        QVCDisplayObject* column = nullptr;
        if (scrolling) {
            // The two classes have records of different shapes: the scrolling one keeps its
            // rectangle in m_View and the four values in m_Words, the other in m_Rect and
            // m_Stored. The class name given to Load below must match the record written here.
            STextColumnRecord r;
            r.m_Object.m_Window = window;
            r.m_View = {10, 200, 200, 300};
            r.m_Words = stored;
            r.m_Text.m_Text = sgml;
            r.Write(w);
            column = new STextColumn;
        } else {
            NSTextColumnRecord r;
            r.m_Object.m_Window = window;
            r.m_Rect = {10, 200, 200, 300};
            r.m_Stored = stored;
            r.m_Text.m_Text = sgml;
            r.Write(w);
            column = new NSTextColumn;
        }
        // The stream reads the writer's own bytes, so the writer has to outlive the load. The
        // column is loaded and prepared before it joins the panel's objects, where the text
        // commands find it. A failed load is reported but does not stop the helper.
        QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
        EXPECT_EQ(column->Load(&s, m_Panel, scrolling ? STextColumn::ClassName() : NSTextColumn::ClassName()), 1);
        EXPECT_EQ(column->Prepare(), 1);
        m_Panel->GetObjects().Insert(column);
        return column;
    }
    // Stories of both column classes in columns 2 and 1, two of them barred from printing or copying.
    void AddStories() {
        // Column 2 goes in before column 1, so texts that come out first column first must have
        // been sorted and not just taken as inserted. In the stored values {1, 1, 0, 0} bars
        // printing and {1, 0, 1, 0} bars copying.
        AddStoryColumn(true, "<p>Second column story</p>", {2, 0, 0, 0});
        AddStoryColumn(false, "<p>First column story</p>", {1, 0, 0, 0});
        AddStoryColumn(true, "<p>Unprintable note</p>", {1, 1, 0, 0});
        AddStoryColumn(false, "<p>Uncopyable note</p>", {1, 0, 1, 0});
    }

    // Declared ahead of the host, so the folder is made before it and destroyed after it.
    PrintFolder m_Printer{100, 850, 1100};
    sampletitle::SampleHost m_Host;
    QVCPanelObject* m_Panel = nullptr;
    // A test that sets a template's words itself must add the template here, or TearDown will not
    // clear them.
    std::vector<QVCTemplate*> m_Marked;
    int m_Stories = 0;
    static constexpr u16 kPrinting = ScreenText::kPrinting;
    static constexpr u16 kCopying = ScreenText::kCopying;
};

// Story columns of both classes by their column numbers, a news-in-brief list as column 1, in insertion
// order within a column; objects of other classes are not taken.
TEST_F(QuarnActionTest, ColumnsAreTakenInColumnOrderKeepingTheirInsertionOrder) {
    // The columns are made in another order than their numbers, and three of them share number 1,
    // so the final comparison checks both the sorting and the order among equals.
    QVCDisplayObject* second = AddStoryColumn(true, "<p>b</p>", {2, 0, 0, 0});
    NewsInBrief briefs;
    QVCDisplayObject* first = AddStoryColumn(false, "<p>a</p>", {1, 0, 0, 0});
    QVCDisplayObject* firstScrolling = AddStoryColumn(true, "<p>c</p>", {1, 0, 0, 0});
    QVCDisplayObject* zero = AddStoryColumn(false, "<p>d</p>", {0, 0, 0, 0});
    QVCDisplayObject plain;
    ColumnList list;
    EXPECT_EQ(ColumnListInsert(list, &plain), 0);
    // A story column made under the sidebar's name is of another display class.
    NSTextColumn sidebar;
    {
        // The record asks for column 1 and would be taken under the class's usual name. It is the
        // name passed to Load that makes the difference, not the C++ type, which is the same
        // NSTextColumn as above.
        NSTextColumnRecord r;
        r.m_Stored = {1, 0, 0, 0};
        r.m_Text.m_Text = "<p>Sidebar</p>";
        RecordWriter w;
        r.Write(w);
        QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
        const QVCClassName sidebarClass(DisplayClassRegistry().FindId("sbtextcolumn"));
        ASSERT_NE(sidebarClass.m_Id, NSTextColumn::ClassName().m_Id);
        ASSERT_EQ(sidebar.Load(&s, m_Panel, sidebarClass), 1);
    }
    EXPECT_EQ(ColumnListInsert(list, &sidebar), 0);
    // Inserted with the numbers 2, 1, 1, 1, 0, the list has to end as 0, 1, 1, 1, 2, the three
    // ones still as briefs, first, firstScrolling. The briefs count as column 1 without having
    // been loaded.
    for (QVCDisplayObject* c : {second, static_cast<QVCDisplayObject*>(&briefs), first, firstScrolling, zero})
        EXPECT_EQ(ColumnListInsert(list, c), 1);
    EXPECT_EQ(list, (ColumnList{zero, &briefs, first, firstScrolling, second}));
}

TEST_F(QuarnActionTest, PrintingTheTextPrintsThePrintableColumnsInOrder) {
    if (std::system("pdftotext -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils is not installed";
    AddStories();
    Run(QuarnAction::kPrintText);
    const auto files = plat::GetLastPrintedFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string text = PdfText(files[0]);
    // A text that is not found gives npos, the largest value, so a missing second story would pass
    // the order check below. The two ASSERTs rule that out first.
    const auto first = text.find("First column story"), second = text.find("Second column story");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_NE(text.find("Uncopyable note"), std::string::npos);
    EXPECT_EQ(text.find("Unprintable note"), std::string::npos);
    QVCString title;
    title.LoadString(1200);
    EXPECT_NE(text.find(title.GetBuffer()), std::string::npos) << text;

    // With every page barred there is nothing to print.
    const size_t before = m_Printer.Files();
    // The number of files is compared, because the list of last printed files may still name those
    // of the earlier print.
    BarEveryPage(kPrinting);
    Run(QuarnAction::kPrintText);
    EXPECT_EQ(m_Printer.Files(), before);
}

TEST_F(QuarnActionTest, PrintingThePicturePrintsOnePage) {
    if (std::system("pdfinfo -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils is not installed";
    Run(QuarnAction::kPrintPicture);
    const auto files = plat::GetLastPrintedFiles();
    // One file is not enough, as a picture spread over several sheets would still be one PDF; the
    // page count is read from it as well.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(PdfPages(files[0]), 1);
}

TEST_F(QuarnActionTest, CopyingTheTextPutsTheCopyableColumnsBetweenTitleAndCopyright) {
    AddStories();
    Run(QuarnAction::kCopyText);
    const std::string text = ClipboardText(plat::CF_TEXT);
    QVCString title, copyright;
    title.LoadString(1200);
    copyright.LoadString(6000);
    const auto head = text.find(title.GetBuffer()), first = text.find("First column story"),
               second = text.find("Second column story"), tail = text.rfind(copyright.GetBuffer());
    ASSERT_NE(head, std::string::npos) << text;
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    ASSERT_NE(tail, std::string::npos) << text;
    EXPECT_LT(head, first);
    EXPECT_LT(first, second);
    EXPECT_LT(second, tail);
    EXPECT_NE(text.find("Unprintable note"), std::string::npos);
    EXPECT_EQ(text.find("Uncopyable note"), std::string::npos);
    EXPECT_TRUE(plat::IsClipboardFormatAvailable(plat::RegisterClipboardFormat("Rich Text Format")));
    // The news screen's sheet is the markup style command's now.
    ASSERT_NE(GetTitleProduct()->GetStyleSheets(), nullptr);
    EXPECT_EQ(CurrentStyleSheet(), GetTitleProduct()->GetStyleSheets()->FindStyleSheet(QVCString("newsscrn")));
    // Without this the comparison above would also pass if the sheet were not found and no sheet
    // were current, both sides being null.
    EXPECT_NE(CurrentStyleSheet(), nullptr);

    // With every page barred the clipboard is left as it was.
    plat::OpenClipboard(plat::kNoWindow);
    // The earlier copy is thrown away first, so the empty text read at the end shows that the
    // barred command put nothing there. The clipboard is closed again before the command runs,
    // since it has to open it itself.
    plat::EmptyClipboard();
    plat::CloseClipboard();
    BarEveryPage(kCopying);
    Run(QuarnAction::kCopyText);
    EXPECT_EQ(ClipboardText(plat::CF_TEXT), "");
}

TEST_F(QuarnActionTest, CopyingThePicturePutsABitmapOnTheClipboard) {
    // Emptied first, so a bitmap found afterwards can only come from this command and not from an
    // earlier test.
    plat::OpenClipboard(plat::kNoWindow);
    plat::EmptyClipboard();
    plat::CloseClipboard();
    Run(QuarnAction::kCopyPicture);
    EXPECT_TRUE(plat::IsClipboardFormatAvailable(plat::CF_DIB));
}

// The picture of a page larger than the screen is of the part the screen holds: as large as that of a page
// of the screen's size.
TEST_F(QuarnActionTest, ThePictureOfAPageLargerThanTheScreenIsTheScreensPicture) {
    QVCTemplate* t = m_Host.App()->GetFirstPage()->GetTemplate();
    ASSERT_NE(t, nullptr);
    const QVCSize was = t->m_Size;
    // Gives the front page's template the size for one copy only and puts the old one back before
    // the result is read, so the next call and the rest of the host see the real size. No bitmap
    // gives {0, 0}. A bitmap stored top row first has a negative height, hence the abs.
    auto copiedSize = [&](QVCSize size) {
        t->m_Size = size;
        plat::OpenClipboard(plat::kNoWindow);
        plat::EmptyClipboard();
        plat::CloseClipboard();
        Run(QuarnAction::kCopyPicture);
        t->m_Size = was;
        plat::OpenClipboard(plat::kNoWindow);
        const plat::MemoryHandle dib = plat::GetClipboardData(plat::CF_DIB);
        const auto* header = dib ? static_cast<const plat::BitmapInfoHeader*>(plat::GlobalLock(dib)) : nullptr;
        const std::pair<i32, i32> copied = header ? std::pair(header->biWidth, std::abs(header->biHeight))
                                                  : std::pair(0, 0);
        if (header) plat::GlobalUnlock(dib);
        plat::CloseClipboard();
        return copied;
    };
    const QVCSize screen(plat::GetSystemMetrics(plat::SM_CXSCREEN), plat::GetSystemMetrics(plat::SM_CYSCREEN));
    const std::pair<i32, i32> normal = copiedSize(screen);
    // Two failed copies would both give {0, 0} and compare equal, so the first must have a real
    // width.
    ASSERT_GT(normal.first, 0);
    EXPECT_EQ(copiedSize(QVCSize(20000, 20000)), normal);
}

TEST_F(QuarnActionTest, TheOptionsAreAppliedAndStored) {
    // Brightness 0 and 5 are refused and leave the setting missing, while 3 is stored as it is.
    // The other options are switches: parameters 7 and 9 are both stored as 1.
    struct Case {
        u16 command;
        u32 parameter;
        const char* key;
        u32 stored; // 99: left alone
    } cases[] = {
        {QuarnAction::kBrightness, 0, "Brightness", 99},      {QuarnAction::kBrightness, 5, "Brightness", 99},
        {QuarnAction::kBrightness, 3, "Brightness", 3},       {QuarnAction::kTransitionSounds, 0, "Transition Sounds", 0},
        {QuarnAction::kTransitionSounds, 7, "Transition Sounds", 1}, {QuarnAction::kNarrations, 0, "Auto Narrations", 0},
        {QuarnAction::kNarrations, 1, "Auto Narrations", 1},  {QuarnAction::kKeepSearchesOpen, 9, "Keep Searches Open", 1},
        {QuarnAction::kKeepSearchesOpen, 0, "Keep Searches Open", 0},
    };
    for (const Case& c : cases) {
        // The value is removed before each row, or a refused brightness would show what an earlier
        // run had stored instead of 99.
        GetProgramSettings().DeleteValue(QVCString(c.key), QVCString("Options"), 0);
        const std::uintptr_t palette = m_Host.App()->GetCurrentPalette();
        Run(c.command, c.parameter);
        EXPECT_EQ(Option(c.key), c.stored) << c.command << " " << c.parameter;
        if (c.command == QuarnAction::kBrightness) {
            // The palette must change exactly when the brightness was accepted: for 3 it differs
            // from the one before, for 0 and 5 it is the same.
            EXPECT_EQ(m_Host.App()->GetCurrentPalette() != palette, c.stored != 99) << c.parameter;
        } else if (c.command != QuarnAction::kKeepSearchesOpen) {
            const char* name = c.command == QuarnAction::kNarrations ? "anplaywavech" : "trplaywavech";
            // Turning a sound option off blocks its own action name, and turning it on lifts the
            // block: parameter 0 expects 1, parameters 1 and 7 expect 0. For the searches option
            // just the setting is checked.
            EXPECT_EQ(IsActionTypeBlocked(ActionNamed(name)), c.parameter == 0 ? 1 : 0) << c.command;
        }
    }
}

TEST_F(QuarnActionTest, ARememberedPageIsReturnedTo) {
    TitleProduct* title = GetTitleProduct();
    ASSERT_NE(title, nullptr);
    const int start = m_Host.ShownPage();
    Run(QuarnAction::kReturnToPage); // nothing remembered: no page of id -1
    EXPECT_EQ(m_Host.ShownPage(), start);
    Run(QuarnAction::kRememberPage);
    EXPECT_EQ(title->m_RememberedPage, m_Host.App()->GetFirstPage()->GetId());
    const sampletitle::Button& b = sampletitle::NavigationButtons()[sampletitle::kWorldPage];
    m_Host.ClickClient(b.CentreX(), b.CentreY());
    m_Host.Input("1500 move 5 5\n");
    // The way back proves nothing unless the host has really left the first page, so the test
    // stops here if the click did not lead to the other one.
    ASSERT_EQ(m_Host.ShownPage(), sampletitle::kWorldPage);
    Run(QuarnAction::kReturnToPage);
    m_Host.Input("1500 move 6 6\n");
    EXPECT_EQ(m_Host.ShownPage(), title->m_RememberedPage);
}

TEST_F(QuarnActionTest, RecordsLoadTheirParameterOnlyWhereOneIsTaken) {
    struct Case {
        u16 command;
        bool parameter;
    } cases[] = {{1, false}, {3, false}, {5, false}, {6, true}, {7, true}, {8, true}, {12, false}, {13, true}};
    for (const Case& c : cases) {
        RecordWriter w;
        // A record is the 2-byte command followed by a 4-byte parameter. The parameter bytes are
        // written for each command, so one that takes none must leave them unread and keep 0.
        w.U16(c.command).U32(0x01020304);
        QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
        QuarnAction action(ActionNamed("QuarnAction"));
        EXPECT_EQ(action.Load(&s, nullptr), 1);
        EXPECT_EQ(action.GetCommand(), c.command);
        EXPECT_EQ(action.GetParameter(), c.parameter ? 0x01020304u : 0u) << c.command;
        // Cut short, the record fails.
        QVCStream cut(w.Data().data(), c.parameter ? 4 : 1);
        // Four bytes hold the command but only half of its parameter, and one byte holds half a
        // command, so each cut falls inside a field the command needs.
        QuarnAction shortOne(ActionNamed("QuarnAction"));
        EXPECT_EQ(shortOne.Load(&cut, nullptr), 0) << c.command;
    }
}

// Story columns of both classes: the first stored value is the column number, the second and third bar
// printing and copying.
TEST_F(QuarnActionTest, StoryColumnsGiveTheirTextsByTheirStoredValues) {
    if (std::system("pdftotext -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils is not installed";
    for (bool scrolling : {false, true}) {
        SCOPED_TRACE(scrolling ? "STextColumn" : "NSTextColumn");
        // The copy should hold "Never printed" (column 1) and then "Later column" (column 2), the
        // print "Never copied" and then "Later column", although the later column was added first.
        std::vector<QVCDisplayObject*> added = {
            AddStoryColumn(scrolling, "<p>Later column</p>", {2, 0, 0, 0}),
            AddStoryColumn(scrolling, "<p>Never copied</p>", {1, 0, 1, 0}),
            AddStoryColumn(scrolling, "<p>Never printed</p>", {1, 1, 0, 0}),
        };
        Run(QuarnAction::kCopyText);
        const std::string copied = ClipboardText(plat::CF_TEXT);
        ASSERT_NE(copied.find("Never printed"), std::string::npos) << copied;
        ASSERT_NE(copied.find("Later column"), std::string::npos) << copied;
        EXPECT_LT(copied.find("Never printed"), copied.find("Later column"));
        EXPECT_EQ(copied.find("Never copied"), std::string::npos) << copied;
        Run(QuarnAction::kPrintText);
        const auto files = plat::GetLastPrintedFiles();
        ASSERT_EQ(files.size(), 1u);
        const std::string printed = PdfText(files[0]);
        ASSERT_NE(printed.find("Never copied"), std::string::npos) << printed;
        ASSERT_NE(printed.find("Later column"), std::string::npos) << printed;
        EXPECT_LT(printed.find("Never copied"), printed.find("Later column"));
        EXPECT_EQ(printed.find("Never printed"), std::string::npos) << printed;
        // Taken off the panel again so that the second turn sees just its own class. The texts are
        // the same in both turns, and columns left behind would hide a failure of the other class.
        for (QVCDisplayObject* column : added) m_Panel->GetObjects().Remove(column);
    }
}

// On the Briefs page the news-in-brief list gives the text of each of its briefs, in their order.
TEST_F(QuarnActionTest, TheBriefsAreCopiedOneByOne) {
    const sampletitle::Button& briefs = sampletitle::MastheadButtons()[1];
    m_Host.ClickClient(briefs.CentreX(), briefs.CentreY());
    m_Host.Input("1500 move 5 5\n");
    ASSERT_EQ(m_Host.ShownPage(), sampletitle::kBriefsPage);
    Run(QuarnAction::kCopyText);
    const std::string text = ClipboardText(plat::CF_TEXT);
    const auto first = text.find("Harbour strike ends."), last = text.find("Gallery reopens.");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(last, std::string::npos) << text;
    EXPECT_LT(first, last);
    EXPECT_NE(text.find("Comet over the hills."), std::string::npos) << text;
}

// Over the front page the popup is the topmost page: the text commands take it unless its template bars
// them, then the page below; closing the page of the action's owner closes the popup.
TEST_F(QuarnActionTest, TheTopmostPageThatAllowsItGivesTheTextsAndTheOwnersPageCloses) {
    // The front page's one story column is its late news.
    const sampletitle::Area window = sampletitle::PopupWindow();
    // The click falls 20 to the right of the hotspot's left edge, level with a point half the
    // popup's height below its caption.
    m_Host.ClickClient(sampletitle::kPopupHotspot.m_Left + 20,
                       window.m_Top + sampletitle::kPopupCaption + sampletitle::kPopupHeight / 2);
    m_Host.Input("1000 move 5 5\n");
    QVCPage* popup = m_Host.App()->FindOpenPage(sampletitle::kPopupPage);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(m_Host.App()->GetPageList().GetLast(), popup);
    ColumnList list;
    // The popup allows printing but has no story column, so the result is 0 although the front
    // page below has one: the search stops at the first page that allows the mode, even when that
    // page gives nothing.
    EXPECT_EQ(CollectTextColumns(list, kPrinting), 0);
    ASSERT_NE(popup->GetTemplate(), nullptr);
    // Word 0 bars printing alone. The next call therefore passes on to the front page and finds
    // its one column, while copying still stops at the popup and finds none.
    popup->GetTemplate()->m_TitleWords[0] = 1;
    m_Marked.push_back(popup->GetTemplate());
    EXPECT_EQ(CollectTextColumns(list, kPrinting), 1);
    list.clear();
    EXPECT_EQ(CollectTextColumns(list, kCopying), 0);

    // An owner that is no display object closes nothing; one on the popup closes it.
    Run(QuarnAction::kClosePage, 0, popup);
    ASSERT_EQ(m_Host.App()->FindOpenPage(sampletitle::kPopupPage), popup);
    QVCPanelObject* panel = popup->GetPageDefinition()->m_Panels.GetFirst();
    ASSERT_NE(panel, nullptr);
    // The object is tied to the popup's panel, which is how the command can get from its owner to
    // the page to close.
    auto* object = new QVCDisplayObject;
    object->InitObject(panel, QVCClassName());
    panel->GetObjects().Insert(object);
    Run(QuarnAction::kClosePage, 0, object);
    m_Host.Input("500 move 6 6\n");
    EXPECT_EQ(m_Host.App()->FindOpenPage(sampletitle::kPopupPage), nullptr);
}

// The News page's Copy button puts the page's picture on the clipboard, then the text of its story columns
// in column order, the story's own body among them; a column whose third stored value is set is left out, and
// so is the "See also" box, a sidebar column.
TEST_F(QuarnActionTest, TheNewsPagesCopyButtonCopiesItsColumns) {
    const sampletitle::Button& news = sampletitle::MastheadButtons()[0];
    m_Host.ClickClient(news.CentreX(), news.CentreY());
    m_Host.Input("1500 move 5 5\n");
    ASSERT_EQ(m_Host.ShownPage(), sampletitle::kNewsPage);
    const sampletitle::Area& b = sampletitle::kNewsCopyButton;
    m_Host.ClickClient(b.CentreX(), b.CentreY());
    m_Host.Input("500 move 6 6\n");
    // This time the command comes from a click on the page's own button instead of Run, so the
    // button's wiring is tested too. The text is what is checked here, not the picture.
    std::string text = ClipboardText(plat::CF_TEXT);
    // The section's name and the headline, then the review bar's headlines.
    const auto first = text.find("World Affairs"), third = text.find("A wall divides Berlin overnight");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(third, std::string::npos) << text;
    EXPECT_LT(first, third);
    EXPECT_EQ(text.find("See also"), std::string::npos) << text;
    // The story itself, from the scrolling story column.
    EXPECT_NE(text.find("The war in the west ended at eleven o"), std::string::npos) << text;
    EXPECT_NE(text.find("the guns fell silent six hours later"), std::string::npos) << text;
}

} // namespace
