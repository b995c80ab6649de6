/*
 * Runs whole print jobs through the text printer and judges them by the PDF files they leave. A
 * typical test builds a printer in an inner scope, feeds it markup or texts and lets the
 * destructor end the job, because the last page and the file come only then. Afterwards it reads
 * words, page counts and ink bounds back through poppler's command-line tools, or counts files
 * where a job is dropped. The display host, dialog host and error presenter are process-wide, so
 * what a test replaces is put back. The last test checks the canvas mapping alone.
 */
#include "text/print_canvas.h"
#include "text/text.h"
#include "text/text_printer.h"

#include "foundation/scripted_presenter.h"
#include "graphics/display_host.h"
#include "graphics/offscreen_slate.h"
#include "platform/print/print.h"
#include "platform/window/window_manager.h"
#include "shell/printing.h"

#include "headless_desktop.h"
#include "print_folder.h"
#include "program_palette_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Both tools must start and exit with status 0; a tool that is not installed makes the shell
// return another status.
bool HavePoppler() {
    return std::system("pdftotext -v >/dev/null 2>&1") == 0 && std::system("pdftoppm -v >/dev/null 2>&1") == 0;
}

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// 45 paragraphs of one line each, set 50 printer pixels high: 18 lines fill a body of 900.
std::string Lines(int count) {
    // The set height makes page breaks predictable: 25 lines take 1250 pixels and so two pages, 45
    // take 2250 and so three, the last holding 9 lines.
    std::string markup = "\\[h\\|50yp\\]";
    for (int i = 1; i <= count; ++i)
        markup += "Line " + std::to_string(i) + "\n";
    return markup;
}

class TextPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_Printer.Path().empty());
        // The helpers write their scratch files beside the printed documents, under fixed names
        // that each call overwrites.
        m_Folder = m_Printer.Path();
        // Tests check that this main window is disabled while a job runs and enabled again after
        // it.
        m_Host.m_Main = m_Desktop.MakeWindow({0, 0, 640, 480});
        SetDisplayHost(&m_Host);
    }
    // Runs before the fixture's members are destroyed, so the host is taken out while it still
    // exists.
    void TearDown() override { SetDisplayHost(nullptr); }

    size_t FilesPrinted() const { return m_Printer.Files(); }
    // The one document printed last.
    std::string Document() const {
        const auto files = plat::GetLastPrintedFiles();
        // No file, or more than one, gives an empty string, which callers can assert on.
        return files.size() == 1 ? files[0] : "";
    }
    // What poppler reads of a page.
    std::string PageText(const std::string& pdf, int page) const {
        const std::string out = m_Folder + "/page.txt";
        // The same number as first and last page limits the output to that page.
        const std::string command = "pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                    " '" + pdf + "' '" + out + "' 2>&1";
        // The failure text is returned as page text, so it shows up in the message of the
        // assertion that then fails.
        if (std::system(command.c_str()) != 0) return "(pdftotext failed)";
        return ReadFile(out);
    }
    int PageCount(const std::string& pdf) const {
        const std::string out = m_Folder + "/info.txt";
        if (std::system(("pdfinfo '" + pdf + "' > '" + out + "' 2>&1").c_str()) != 0) return -1;
        const std::string info = ReadFile(out);
        const auto at = info.find("Pages:");
        // The 6 is the length of "Pages:"; atoi skips the blanks that follow it.
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
    }
    // The bounds of the dark pixels of a page as poppler draws it at 100 dpi (left, top, right, bottom).
    std::vector<int> InkOfPage(const std::string& pdf, int page) const {
        // With -singlefile the tool adds only the extension to this prefix and no page number. At
        // 100 dpi one rendered pixel is one pixel of the fixture's printer.
        const std::string prefix = m_Folder + "/render";
        const std::string command = "pdftoppm -r 100 -gray -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                    " -singlefile '" + pdf + "' '" + prefix + "' 2>&1";
        if (std::system(command.c_str()) != 0) return {};
        const std::string pgm = ReadFile(prefix + ".pgm");
        int width = 0, height = 0, max = 0, header = 0;
        // The %n conversion stores the header's length but is not counted in the result, so a full
        // match returns 3. One whitespace byte separates the header from the pixels, hence the + 1
        // below.
        if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &width, &height, &max, &header) != 3) return {};
        const auto* pixels = reinterpret_cast<const unsigned char*>(pgm.data() + header + 1);
        // The bounds start inside out, so the first dark pixel sets all four. A blank page keeps
        // width, height, -1, -1, while an empty vector means that rendering failed.
        std::vector<int> ink{width, height, -1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (pixels[static_cast<size_t>(y) * width + x] < 128) {
                    ink[0] = std::min(ink[0], x);
                    ink[1] = std::min(ink[1], y);
                    // Right and bottom are exclusive: a single dark pixel at x 5 gives left 5 and
                    // right 6.
                    ink[2] = std::max(ink[2], x + 1);
                    ink[3] = std::max(ink[3], y + 1);
                }
        return ink;
    }

    testsupport::HeadlessDesktop m_Desktop;
    testsupport::ProgramPaletteHost m_Host;
    // A letter page at 100 dpi: 6 pc margins leave a body of 650 x 900 pixels.
    testsupport::PrintFolder m_Printer{100, 850, 1100};
    // The printer choice and the dialog host a test changes come back after it.
    struct ChoiceGuard {
        ChoiceGuard() { FreePrinterDialogRecord(); }
        ~ChoiceGuard() {
            FreePrinterDialogRecord();
            SetModelessDialogHost(m_Host);
        }
        // Taken when the guard is built. As the last but one member the guard is destroyed before
        // the desktop and the print folder, so the host goes back while they still exist.
        QVCModelessDialogHost m_Host = GetModelessDialogHost();
    } m_Choice;
    std::string m_Folder;
};

TEST_F(TextPrinterTest, ThreePagesWithTheirFolios) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    struct Case {
        u16 options;
        bool headerOnFirst;
    } cases[] = {{0, false}, {QVCTextPrinter::kHeaderOnFirstPage, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "options " << c.options);
        {
            // The printer lives in its own block because its destructor ends the job; the document
            // can be read only after that.
            QVCTextPrinter printer("Three pages", c.options);
            ASSERT_TRUE(printer.IsPrinting());
            EXPECT_EQ(IsTextPrinting(), 1);
            // The job's dialog is up and only it takes input.
            EXPECT_NE(GetTextPrintDialog(), plat::kNoWindow);
            EXPECT_FALSE(plat::IsWindowEnabled(m_Host.m_Main));
            printer.SetHeader("Page \\[folio\\]");
            printer.SetFooter("Footer \\[folio\\]");
            // The 45 lines split into 18, 18 and 9, so the third page is still open when this
            // returns.
            printer.PrintMarkup(Lines(45).c_str());
            // Two full pages went out; the rest waits for the end.
            EXPECT_EQ(GetPrintPageNumber(), 3);
        }
        EXPECT_EQ(IsTextPrinting(), 0);
        EXPECT_TRUE(plat::IsWindowEnabled(m_Host.m_Main));
        const std::string pdf = Document();
        ASSERT_FALSE(pdf.empty());
        EXPECT_EQ(PageCount(pdf), 3);
        const std::string pages[] = {PageText(pdf, 1), PageText(pdf, 2), PageText(pdf, 3)};
        for (int i = 0; i < 3; ++i) {
            const std::string folio = std::to_string(i + 1);
            // The header option decides about the first page only; later pages have a header in
            // both cases. The footer stays off the first page whatever the option.
            const bool headed = i > 0 || c.headerOnFirst;
            EXPECT_EQ(pages[i].find("Page " + folio) != std::string::npos, headed) << pages[i];
            EXPECT_EQ(pages[i].find("Footer " + folio) != std::string::npos, i > 0) << pages[i];
            // Looks for the next page's number, which would appear if the folio were advanced
            // before the header was set.
            EXPECT_EQ(pages[i].find("Page " + std::to_string(i + 2)), std::string::npos) << pages[i];
        }
        // Every line once, in order, on the pages.
        const std::string all = pages[0] + pages[1] + pages[2];
        size_t at = 0;
        for (int line = 1; line <= 45; ++line) {
            const size_t found = all.find("Line " + std::to_string(line) + "\n", at);
            ASSERT_NE(found, std::string::npos) << line;
            at = found;
        }
        EXPECT_NE(pages[0].find("Line 1\n"), std::string::npos);
        EXPECT_NE(pages[2].find("Line 45"), std::string::npos);
        // The first page's lines start at the body's top-left corner, an inch in.
        const std::vector<int> ink = InkOfPage(pdf, 1);
        ASSERT_EQ(ink.size(), 4u);
        EXPECT_NEAR(ink[0], 100, 3);
        // A header on the first page puts ink above the body, so the top edge tells something
        // about the lines only without one.
        if (!c.headerOnFirst) {
            EXPECT_NEAR(ink[1], 100, 12);
        }
        // The body ends at 100 + 900 pixels, and the first page has no footer below it.
        EXPECT_LE(ink[3], 1000);
        // Both cases print under the same title, so the first document is removed before the
        // second is made.
        fs::remove(pdf);
    }
}

// A paragraph longer than a page goes on over the next page: each of its words once and in order, its lines
// still set flush right after the page break.
TEST_F(TextPrinterTest, AParagraphGoesOnOverThePageBreak) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    std::string markup = "\\[h\\|50yp\\]\\[j\\|r\\]";
    // Numbering from 1001 to 1120 gives words of equal length, so none is the start of another, as
    // w1 would be of w10.
    const int words = 120;
    for (int i = 1; i <= words; ++i)
        markup += "w" + std::to_string(1000 + i) + (i < words ? " " : "\n");
    markup += "After\n";
    {
        QVCTextPrinter printer("Long paragraph", 0);
        ASSERT_TRUE(printer.IsPrinting());
        printer.PrintMarkup(markup.c_str());
    }
    const std::string pdf = Document();
    ASSERT_FALSE(pdf.empty());
    const int pages = PageCount(pdf);
    ASSERT_GE(pages, 2);
    std::string all;
    for (int page = 1; page <= pages; ++page)
        all += PageText(pdf, page);
    size_t at = 0;
    for (int i = 1; i <= words; ++i) {
        const std::string word = "w" + std::to_string(1000 + i);
        const size_t found = all.find(word, at);
        ASSERT_NE(found, std::string::npos) << word;
        // A second hit would mean that a line was printed on both sides of the page break.
        EXPECT_EQ(all.find(word, found + 1), std::string::npos) << word;
        at = found;
    }
    EXPECT_NE(all.find("After", at), std::string::npos);
    const std::vector<int> ink = InkOfPage(pdf, 2);
    ASSERT_EQ(ink.size(), 4u);
    // The right edge of the body is 100 + 650 pixels. Ink reaching it shows that the alignment
    // survived the break, and the top edge shows that the rest starts at the head of the body.
    EXPECT_NEAR(ink[2], 750, 6);
    EXPECT_NEAR(ink[1], 100, 12);
    fs::remove(pdf);
}

TEST_F(TextPrinterTest, PrintedTextsFollowOneAnotherAndShortOnesWaitForTheEnd) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    {
        QVCTextPrinter printer(nullptr, 0);
        QVCText first("First text", QVCText::kPlain, 300, 0x7fffffff, 1, 16);
        QVCText second("Second text", QVCText::kPlain, 300, 0x7fffffff, 1, 16);
        printer.Print(&first);
        printer.NewParagraph(0);
        printer.Print(&second);
        EXPECT_EQ(GetPrintPageNumber(), 1); // nothing printed until the end
    }
    const std::string pdf = Document();
    // This name comes from the null title passed to the printer.
    EXPECT_EQ(fs::path(pdf).filename(), "QV document.pdf");
    EXPECT_EQ(PageCount(pdf), 1);
    const std::string text = PageText(pdf, 1);
    EXPECT_NE(text.find("First text"), std::string::npos) << text;
    // Should "Second text" be missing, find gives npos, the largest value, and this comparison
    // still holds.
    EXPECT_LT(text.find("First text"), text.find("Second text")) << text;
}

TEST_F(TextPrinterTest, MarginsLargerThanThePageLeaveTheWholePage) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    {
        QVCTextPrinter printer("margins", 0);
        // Six picas are an inch, so 100 picas are about 1667 pixels at 100 dpi, more than either
        // side of the 850 x 1100 page.
        const QVCDimension huge = DimensionFromValue(100, kUnitPc);
        printer.SetMargins(huge, huge, huge, huge);
        printer.PrintMarkup(Lines(3).c_str());
    }
    const std::vector<int> ink = InkOfPage(Document(), 1);
    ASSERT_EQ(ink.size(), 4u);
    // With the margins in force the ink could not start this close to the corner; the tolerance
    // below is wider for the space above the letters.
    EXPECT_LE(ink[0], 3);
    EXPECT_LE(ink[1], 12);
}

TEST_F(TextPrinterTest, CancelInTheDialogStopsTheJob) {
    QVCModelessDialogHost host = GetModelessDialogHost();
    // These are static because the replacement below is a lambda without captures, which can reach
    // only statics and its own arguments.
    static QVCModelessDialogHost s_Inner;
    static std::string s_Caption;
    s_Inner = host;
    // The user presses Cancel as soon as the dialog is up; the first page's end sees it.
    host.m_Create = [](const char* name, plat::WindowHandle owner, QVCDialogProc proc) {
        const plat::WindowHandle dialog = s_Inner.m_Create(name, owner, proc);
        char caption[64] = {};
        plat::GetWindowText(dialog, caption, sizeof caption);
        s_Caption = caption;
        // Posted rather than sent, so the command waits in the queue until the job handles
        // messages. That is why the printer still counts as printing right after construction.
        plat::PostMessage(dialog, plat::WM_COMMAND, 2, 0);
        return dialog;
    };
    SetModelessDialogHost(host);
    {
        QVCTextPrinter printer("cancelled", 0);
        EXPECT_EQ(s_Caption, "Printing");
        ASSERT_TRUE(printer.IsPrinting());
        printer.PrintMarkup(Lines(45).c_str());
        EXPECT_FALSE(printer.IsPrinting());
        EXPECT_EQ(printer.GetCanvas()->IsCancelled(), 1);
        EXPECT_EQ(GetPrintPageNumber(), 2); // the first page was printed, the second never started
        // Printing more into a cancelled job changes nothing, not even the page number.
        printer.PrintMarkup(Lines(45).c_str());
        EXPECT_EQ(GetPrintPageNumber(), 2);
    }
    EXPECT_EQ(FilesPrinted(), 0u);
    EXPECT_EQ(IsTextPrinting(), 0);
    EXPECT_EQ(GetTextPrintDialog(), plat::kNoWindow);
    EXPECT_TRUE(plat::IsWindowEnabled(m_Host.m_Main));

    // Cancelled while the last page is open: the pages already spooled are dropped too.
    SetModelessDialogHost(s_Inner);
    {
        QVCTextPrinter printer("cancelled late", 0);
        // 18 lines fill the first page and 7 stay on the open second one.
        printer.PrintMarkup(Lines(25).c_str());
        EXPECT_EQ(GetPrintPageNumber(), 2);
        printer.GetCanvas()->Cancel();
    }
    EXPECT_EQ(FilesPrinted(), 0u);

    // The next job prints.
    {
        // Shows that the cancelled state belongs to one job and does not carry over to the next.
        QVCTextPrinter printer("printed", 0);
        printer.PrintMarkup(Lines(25).c_str());
    }
    EXPECT_EQ(FilesPrinted(), 1u);
}

TEST_F(TextPrinterTest, OneJobAtATimeAndNoneWithoutAPrinter) {
    QVCScriptedPresenter presenter;
    presenter.SetQuiet(true);
    // The presenter is a local object, so it must be taken out again before the test returns.
    SetErrorPresenter(&presenter);
    {
        QVCTextPrinter outer("outer", 0);
        ASSERT_TRUE(outer.IsPrinting());
        {
            // Started while the first spools (from its dialog's messages, say): refused, harmlessly.
            QVCTextPrinter inner("inner", 0);
            EXPECT_FALSE(inner.IsPrinting());
            inner.PrintMarkup(Lines(45).c_str());
        }
        // Only the refused constructor reports; printing into the refused object adds no second
        // message.
        ASSERT_EQ(presenter.GetShown().size(), 1u);
        EXPECT_STREQ(presenter.GetShown()[0].m_Message.GetBuffer(),
                     "A page is being printed.\n\nPlease wait until printing has finished and try again.");
        // The destructor of the refused printer has run by now and must not have ended the outer
        // job.
        EXPECT_TRUE(outer.IsPrinting());
        EXPECT_EQ(IsTextPrinting(), 1);
        outer.PrintMarkup(Lines(3).c_str());
    }
    EXPECT_EQ(FilesPrinted(), 1u);
    EXPECT_EQ(fs::path(Document()).filename(), "outer.pdf");

    // A printer choice that names no printer of ours: no job at all.
    plat::PrintDialogRecord& record = GetPrinterDialogRecord();
    plat::PrinterSettings settings = plat::GetDefaultPrinterSettings();
    record.m_DevMode = plat::MakeDevMode(settings);
    record.m_DevNames = plat::MakeDevNames(settings);
    auto* names = static_cast<char*>(plat::GlobalLock(record.m_DevNames));
    plat::DevNames offsets;
    // The block starts with a header of offsets, counted from its beginning, to the strings behind
    // it. Copying the header out gives the place of the driver name, whose first letter is then
    // changed.
    std::memcpy(&offsets, names, sizeof offsets);
    names[offsets.m_DriverOffset] = 'x'; // another driver
    plat::GlobalUnlock(record.m_DevNames);
    {
        QVCTextPrinter none("none", 0);
        EXPECT_FALSE(none.IsPrinting());
        EXPECT_EQ(GetTextPrintDialog(), plat::kNoWindow);
        none.PrintMarkup(Lines(45).c_str());
        // Without a job a page request returns 0 instead of starting a page.
        EXPECT_EQ(none.PrintPage(2), 0);
    }
    EXPECT_EQ(FilesPrinted(), 1u);
    EXPECT_EQ(IsTextPrinting(), 0);
    // Still the one message from the busy refusal: an unusable printer choice is not reported
    // through the presenter.
    EXPECT_EQ(presenter.GetShown().size(), 1u);
    SetErrorPresenter(nullptr);
}

// A quit that the abort procedure meets goes back for the main loop, and the job is dropped.
TEST_F(TextPrinterTest, AQuitDuringAJobReachesTheMainLoop) {
    // The quit is queued before the job exists, so the job meets it while handling messages;
    // construction itself still succeeds.
    plat::PostQuitMessage(5);
    {
        QVCTextPrinter printer("quitting", 0);
        ASSERT_TRUE(printer.IsPrinting());
        printer.PrintMarkup(Lines(45).c_str());
    }
    EXPECT_EQ(FilesPrinted(), 0u);
    plat::Message m;
    // The filter looks for the quit message alone, and its wParam carries the exit code given to
    // PostQuitMessage.
    ASSERT_TRUE(plat::PeekMessage(&m, plat::kNoWindow, plat::WM_QUIT, plat::WM_QUIT, plat::PM_REMOVE));
    EXPECT_EQ(m.wParam, 5u);
}

// A text and a screen area do not print at once either way round; each refusal says so.
TEST_F(TextPrinterTest, ATextAndAScreenPrintOneAtATime) {
    QVCScriptedPresenter presenter;
    presenter.SetQuiet(true);
    SetErrorPresenter(&presenter);
    QVCOffscreenSlate slate(64, 40);
    const QVCRect all(0, 0, 64, 40);
    slate.FillRect(&all, QVCColour(255, 0, 0));
    const plat::MemoryHandle dib = BitmapToPackedDIB(slate.GetBitmap(), nullptr, nullptr);
    ASSERT_NE(dib, nullptr);
    {
        QVCTextPrinter text("text", 0);
        ASSERT_TRUE(text.IsPrinting());
        plat::Rect area{0, 0, 64, 40};
        // The refusal leaves the running job as it was: it still counts as printing, the main
        // window stays disabled, and its text is printed below.
        EXPECT_EQ(PrintDIB(dib, &area, 5, 0, 1, 1, "screen"), kPrintBusy);
        EXPECT_EQ(IsTextPrinting(), 1);
        EXPECT_FALSE(plat::IsWindowEnabled(m_Host.m_Main));
        text.PrintMarkup(Lines(3).c_str());
    }
    EXPECT_EQ(FilesPrinted(), 1u);
    EXPECT_EQ(presenter.GetShown().size(), 1u);

    // A text asked for while the screen's job runs (here as its dialog comes up).
    static bool s_TextPrinted;
    // Starts as true, so the check below fails if the dialog hook never runs as well as if the
    // text is accepted.
    s_TextPrinted = true;
    QVCModelessDialogHost host = GetModelessDialogHost();
    static QVCModelessDialogHost s_Inner;
    s_Inner = host;
    host.m_Create = [](const char* name, plat::WindowHandle owner, QVCDialogProc proc) {
        // This printer is refused and destroyed before the real dialog is created, so its
        // destructor runs in the middle of the screen's job and must leave that job alone.
        QVCTextPrinter text("text", 0);
        s_TextPrinted = text.IsPrinting();
        return s_Inner.m_Create(name, owner, proc);
    };
    SetModelessDialogHost(host);
    plat::Rect area{0, 0, 64, 40};
    // The result 0 and the second file show that the screen's job went through despite the refused
    // text.
    EXPECT_EQ(PrintDIB(dib, &area, 5, 0, 1, 1, "screen"), 0u);
    EXPECT_FALSE(s_TextPrinted);
    EXPECT_EQ(FilesPrinted(), 2u);
    EXPECT_EQ(presenter.GetShown().size(), 2u);
    EXPECT_EQ(IsTextPrinting(), 0);
    // The bitmap serves both PrintDIB calls, so it is released only here.
    plat::GlobalUnlock(dib);
    plat::GlobalFree(dib);
    SetErrorPresenter(nullptr);
}

TEST_F(TextPrinterTest, CanvasMappingKeepsTheAspect) {
    // The smaller of the two scales applies to both sides. For 640 x 480 on 800 x 1000 they are
    // 1.25 and about 2.08, so the height becomes 480 * 1.25 = 600. In the rounded case 800 * 2 / 3
    // is about 533, which added to the top of 20 gives 553.
    struct Case {
        QVCRect device;
        bool withLogical;
        QVCRect logical;
        QVCRect mapped;
    } cases[] = {
        {QVCRect(0, 0, 800, 1000), true, QVCRect(0, 0, 640, 480), QVCRect(0, 0, 800, 600)},  // shortened down
        {QVCRect(0, 0, 1000, 300), true, QVCRect(0, 0, 640, 480), QVCRect(0, 0, 400, 300)},   // across
        {QVCRect(10, 20, 810, 620), true, QVCRect(0, 0, 3, 2), QVCRect(10, 20, 810, 553)},    // rounded
        {QVCRect(0, 0, 800, 1000), true, QVCRect(0, 0, 0, 480), QVCRect(0, 0, 800, 1000)},    // no width
        {QVCRect(0, 0, 800, 1000), false, QVCRect(), QVCRect(0, 0, 800, 1000)},
    };
    for (const Case& c : cases) {
        QVCPrintCanvas canvas(nullptr, nullptr); // an empty page, in the test's folder
        canvas.SetMappingKeepAspect(c.device, c.withLogical ? &c.logical : nullptr);
        EXPECT_EQ(canvas.GetDeviceRect(), c.mapped);
        // Without a logical rectangle, or with one of no width, there is no scale to compute: the
        // device rectangle stays whole and serves as the logical one too.
        EXPECT_EQ(canvas.GetLogicalRect(), c.withLogical && c.logical.Width() > 0 ? c.logical : c.device);
    }
}

} // namespace
