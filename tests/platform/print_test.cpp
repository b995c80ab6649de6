/*
 * Checks printing from a printer context to finished files, the print dialog, and the clipboard. A
 * job runs from CreateDC through StartDoc, then StartPage, drawing and EndPage for each page, to
 * EndDoc; the tests then open what GetLastPrintedFiles names and look inside the PDF or PNG.
 * Default printer settings, the set-up dialog hook, the dialog script and the clipboard sink are
 * shared by the whole process, so whoever sets one has to put it back. The page writer is also
 * tested alone, by deflating pixel rows directly.
 */
#include "platform/clipboard/clipboard.h"
#include "platform/dialogs/dialogs.h"
#include "platform/font/font.h"
#include "platform/gdi/gdi.h"
#include "platform/print/page_writer.h"
#include "platform/print/print.h"

#include "headless_desktop.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary output folder and small default printer settings, and restores
// the previous settings afterwards.
class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Saved = plat::GetDefaultPrinterSettings();
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string, and it creates the folder as well.
        std::string pattern = (fs::temp_directory_path() / "quarn-print-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        plat::PrinterSettings s;
        // The two resolutions differ, and so do width and height, so that a mix-up of the axes
        // changes the numbers the tests expect.
        s.m_DpiX = 50;
        s.m_DpiY = 25;
        s.m_PageWidth = 60;
        s.m_PageHeight = 40;
        s.m_Folder = m_Folder;
        plat::SetDefaultPrinterSettings(s);
    }
    void TearDown() override {
        plat::SetDefaultPrinterSettings(m_Saved);
        plat::SetPrintSetupDialog(nullptr);
        // With an error code the removal doesn't throw, so a folder that can't be deleted does not
        // disturb the test result.
        std::error_code ignored;
        fs::remove_all(m_Folder, ignored);
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Prints pages of the given fill colours (BGR) as one document.
    static int PrintPages(plat::DcHandle dc, const char* name, std::initializer_list<plat::u32> colours) {
        plat::DocInfo doc;
        doc.m_DocName = name;
        // The values -100 and -101 tell a failed StartDoc or StartPage apart from the codes that
        // EndPage and EndDoc return.
        if (plat::StartDoc(dc, &doc) <= 0) return -100;
        for (plat::u32 colour : colours) {
            if (plat::StartPage(dc) <= 0) return -101;
            const plat::BrushHandle brush = plat::CreateSolidBrush(colour);
            const plat::Rect r{10, 10, 30, 20};
            plat::FillRect(dc, &r, brush);
            plat::DeleteObject(brush);
            // The code goes back as it is and the loop stops, so callers can compare it with
            // values such as SP_ERROR.
            if (const int e = plat::EndPage(dc); e <= 0) return e;
        }
        return plat::EndDoc(dc);
    }

    plat::PrinterSettings m_Saved;
    std::string m_Folder;
};

// A page deflated for its document keeps only its deflated bytes, not the room that the worst case of a
// page of its size would need: a document's pages stay small however many there are.
TEST(PageWriterTest, ADeflatedPageKeepsOnlyItsBytes) {
    const plat::i32 width = 1200, height = 900, stride = width * 3;
    // The page takes 3600 * 900 = 3240000 bytes, all equal, so it deflates to far below the limit
    // of a hundredth, 32400.
    const std::vector<plat::u8> white(static_cast<std::size_t>(stride) * height, 0xFF);
    plat::print::PageImage page;
    ASSERT_TRUE(plat::print::DeflatePage(white.data(), width, height, stride, 300, 300, &page));
    EXPECT_GT(page.m_Deflated.size(), 0u);
    EXPECT_LT(page.m_Deflated.size(), white.size() / 100);
    // Equal capacity and size show that the room reserved for the worst case was given back.
    EXPECT_EQ(page.m_Deflated.capacity(), page.m_Deflated.size());
}

// A page that deflates to many times the writer's piece inflates back to its rows, red first.
TEST(PageWriterTest, ADeflatedPageInflatesBackToItsRows) {
    // The four extra bytes make each row longer than its pixels, 2104 instead of 2100, so the
    // writer has to step by stride and leave the padding out.
    const plat::i32 width = 700, height = 500, stride = width * 3 + 4;
    std::vector<plat::u8> bits(static_cast<std::size_t>(stride) * height);
    // Noise barely compresses, which keeps the output larger than four pieces of 64 KiB. The
    // generator wraps at 32 bits and the bytes come from its high bits, since the low bits of such
    // a generator repeat quickly.
    plat::u32 noise = 12345;
    for (plat::u8& b : bits) {
        noise = noise * 1103515245u + 12345u;
        b = static_cast<plat::u8>(noise >> 23);
    }
    plat::print::PageImage page;
    ASSERT_TRUE(plat::print::DeflatePage(bits.data(), width, height, stride, 300, 300, &page));
    ASSERT_GT(page.m_Deflated.size(), 4u * 64 * 1024);
    // One byte more than needed: if the stream held too much data, the size would come out
    // different instead of stopping exactly at the limit.
    std::vector<plat::u8> rows(static_cast<std::size_t>(width) * 3 * height + 1);
    uLongf size = static_cast<uLongf>(rows.size());
    ASSERT_EQ(uncompress(rows.data(), &size, page.m_Deflated.data(), static_cast<uLong>(page.m_Deflated.size())), Z_OK);
    ASSERT_EQ(size, static_cast<uLongf>(width) * 3 * height);
    // A sample of rows and columns is enough. The source holds blue, green, red and the result
    // red, green, blue, so channel c comes from source byte 2 - c: red, c = 0, from byte 2.
    for (plat::i32 y = 0; y < height; y += 37)
        for (plat::i32 x = 0; x < width; x += 11)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(rows[(static_cast<std::size_t>(y) * width + x) * 3 + c],
                          bits[static_cast<std::size_t>(y) * stride + x * 3 + 2 - c]) << x << "," << y;
}

TEST_F(PrintTest, APrinterContextAnswersAsItsPage) {
    const plat::DcHandle dc = plat::CreateDC("quarn", "Office", nullptr, nullptr);
    ASSERT_NE(dc, plat::kNoDc);
    EXPECT_EQ(plat::GetDeviceCaps(dc, plat::TECHNOLOGY), plat::DT_RASPRINTER);
    EXPECT_EQ(plat::GetDeviceCaps(dc, plat::HORZRES), 60);
    EXPECT_EQ(plat::GetDeviceCaps(dc, plat::VERTRES), 40);
    EXPECT_EQ(plat::GetDeviceCaps(dc, plat::LOGPIXELSX), 50);
    EXPECT_EQ(plat::GetDeviceCaps(dc, plat::LOGPIXELSY), 25);
    EXPECT_EQ(plat::GetDeviceCaps(dc, plat::BITSPIXEL), 24);
    EXPECT_TRUE(plat::DeleteDC(dc));
    // The driver name decides: "quarn" gives a context and another name gives none. The device
    // name "Office" is accepted as well as a null one.
    EXPECT_EQ(plat::CreateDC("winspool", "Office", nullptr, nullptr), plat::kNoDc);
    // A page without width is refused, and so is one whose pixels would take 100000 * 100000 * 3
    // bytes, about 30 GB.
    EXPECT_EQ(plat::CreatePageDC(0, 10, 10, 10), plat::kNoDc);
    EXPECT_EQ(plat::CreatePageDC(100000, 100000, 600, 600), plat::kNoDc); // too large a page
}

TEST_F(PrintTest, PagesBecomeOnePdfNamedAfterTheDocument) {
    const plat::DcHandle dc = plat::CreateDC("quarn", nullptr, nullptr, nullptr);
    ASSERT_EQ(PrintPages(dc, "Battle; of \"Hastings\"", {plat::Rgb(255, 0, 0), plat::Rgb(0, 0, 255)}), 1);
    plat::DeleteDC(dc);
    const auto files = plat::GetLastPrintedFiles();
    ASSERT_EQ(files.size(), 1u);
    // The semicolon and the quotes become underscores in the file name only; the title inside the
    // PDF keeps the name as given.
    EXPECT_EQ(fs::path(files[0]).filename(), "Battle_ of _Hastings_.pdf");
    const std::string pdf = Read(files[0]);
    EXPECT_EQ(pdf.rfind("%PDF-1.4", 0), 0u);
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
    // PDF sizes are in points, 72 to the inch: 60 pixels at 50 per inch are 1.2 inches or 86.4
    // points, and 40 at 25 per inch are 1.6 inches or 115.2 points.
    EXPECT_NE(pdf.find("/MediaBox [0 0 86.4000 115.2000]"), std::string::npos);
    EXPECT_NE(pdf.find("/Title (Battle; of \"Hastings\")"), std::string::npos);

    // The same name again goes to a new file.
    const plat::DcHandle again = plat::CreateDC("quarn", nullptr, nullptr, nullptr);
    ASSERT_EQ(PrintPages(again, "Battle; of \"Hastings\"", {0}), 1);
    plat::DeleteDC(again);
    // The first file is kept and the new one gets "-2". The list holds only the files of the
    // latest job.
    EXPECT_EQ(fs::path(plat::GetLastPrintedFiles().at(0)).filename(), "Battle_ of _Hastings_-2.pdf");
}

// What a PDF reader reads of one page of a document.
std::string ReadPageText(const std::string& pdf, int page, const std::string& folder) {
    const std::string out = folder + "/page.txt";
    // The same number as first and last page limits the output to that page. The quotes keep paths
    // with spaces together.
    const std::string command = "pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf +
                                "' '" + out + "' 2>&1";
    // The failure text contains none of the strings looked for, so a failed run shows up in the
    // test's message.
    if (std::system(command.c_str()) != 0) return "(pdftotext failed)";
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(PrintTest, TextOnPagesIsReadBackFromThePdf) {
    // The test depends on an outside tool, so it is skipped, not failed, where that tool is
    // missing.
    if (std::system("pdftotext -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    plat::PrinterSettings s = plat::GetDefaultPrinterSettings();
    // The fixture's page of 60 x 40 pixels has no room for text at (40, 100), so this test uses a
    // larger one, set before the context is created.
    s.m_DpiX = s.m_DpiY = 100;
    s.m_PageWidth = 400;
    s.m_PageHeight = 300;
    plat::SetDefaultPrinterSettings(s);
    const plat::DcHandle dc = plat::CreateDC("quarn", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, plat::kNoDc);
    plat::LogFont lf;
    // A negative height asks for the height of the characters themselves and not of the whole line
    // cell.
    lf.lfHeight = -20;
    std::strcpy(lf.lfFaceName, "Arial");
    const plat::FontHandle font = plat::CreateFontIndirect(&lf);
    const plat::FontHandle old = plat::SelectObject(dc, font);
    plat::DocInfo doc;
    doc.m_DocName = "texts";
    ASSERT_GT(plat::StartDoc(dc, &doc), 0);
    plat::TextOut(dc, 10, 50, "Before the page", 15); // wiped with the page
    // Parentheses and backslashes have a meaning of their own in PDF strings, so these names come
    // back whole only if they are escaped. The byte E9 is an accented e in CP1252 and takes two
    // bytes, C3 A9, in UTF-8.
    for (const char* folio : {"Folio (1)", "Folio \\2\xE9"}) {
        ASSERT_GT(plat::StartPage(dc), 0);
        plat::TextOut(dc, 40, 100, folio, static_cast<int>(std::strlen(folio)));
        ASSERT_GT(plat::EndPage(dc), 0);
    }
    ASSERT_GT(plat::EndDoc(dc), 0);
    // The old font goes back in first, because a font should not be deleted while a context still
    // has it selected.
    plat::SelectObject(dc, old);
    plat::DeleteObject(font);
    plat::DeleteDC(dc);
    const auto files = plat::GetLastPrintedFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string first = ReadPageText(files[0], 1, m_Folder);
    EXPECT_NE(first.find("Folio (1)"), std::string::npos) << first;
    EXPECT_EQ(first.find("Before"), std::string::npos) << first;
    // CP1252 bytes read back as their characters (UTF-8 from the reader).
    const std::string second = ReadPageText(files[0], 2, m_Folder);
    EXPECT_NE(second.find("Folio \\2\xC3\xA9"), std::string::npos) << second;
}

TEST_F(PrintTest, PngPagesAndTheirResolution) {
    plat::PrinterSettings s = plat::GetDefaultPrinterSettings();
    // This format writes a file for each page, numbered from 1, and an empty document name is
    // replaced by "Document".
    s.m_Format = plat::PrinterSettings::Format::Png;
    plat::SetDefaultPrinterSettings(s);
    const plat::DcHandle dc = plat::CreateDC("quarn", nullptr, nullptr, nullptr);
    ASSERT_EQ(PrintPages(dc, "", {plat::Rgb(0, 255, 0), 0}), 1);
    plat::DeleteDC(dc);
    const auto files = plat::GetLastPrintedFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(fs::path(files[0]).filename(), "Document-page1.png");
    EXPECT_EQ(fs::path(files[1]).filename(), "Document-page2.png");
    const std::string png = Read(files[0]);
    // The signature takes 8 bytes and the header chunk 25, so anything beyond 33 means more chunks
    // follow.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Width and height start at byte 16, after the 8-byte signature and the length and type of the
    // header chunk, high byte first: 3C is 60 and 28 is 40. The length 8 is given because the text
    // contains zero bytes, which would otherwise end it.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x3C\0\0\0\x28", 8)); // 60 x 40
    EXPECT_NE(png.find("pHYs"), std::string::npos);
}

TEST_F(PrintTest, AnAbortedDocumentLeavesNothing) {
    plat::PrinterSettings s = plat::GetDefaultPrinterSettings();
    // With a file for each page, a first page left behind after the abort would be visible in the
    // folder.
    s.m_Format = plat::PrinterSettings::Format::Png;
    plat::SetDefaultPrinterSettings(s);
    const plat::DcHandle dc = plat::CreateDC("quarn", nullptr, nullptr, nullptr);
    static int calls = 0;
    // The counter is static so that the lambda can use it without a capture. It therefore keeps
    // its value if the test runs again in the same process, and has to be set back.
    calls = 0;
    // The first call returns true and the second false, so page one ends normally and page two
    // reports SP_APPABORT.
    ASSERT_EQ(plat::SetAbortProc(dc, [](plat::DcHandle, int) { return ++calls < 2; }), 1);
    plat::DocInfo doc;
    ASSERT_GT(plat::StartDoc(dc, &doc), 0);
    ASSERT_GT(plat::StartPage(dc), 0);
    EXPECT_GT(plat::EndPage(dc), 0);
    ASSERT_GT(plat::StartPage(dc), 0);
    EXPECT_EQ(plat::EndPage(dc), plat::SP_APPABORT);
    EXPECT_EQ(plat::AbortDoc(dc), 1);
    plat::DeleteDC(dc);
    // Page one had already ended successfully, so AbortDoc has to leave no trace of completed
    // pages either.
    EXPECT_TRUE(fs::is_empty(m_Folder));
}

// The abort procedure of one job handles messages, and a message may print a document of its own and open
// more printer contexts: the first job keeps its record and ends as it would have.
TEST_F(PrintTest, AJobOutlivesTheJobsItsAbortProcedureStarts) {
    static std::vector<plat::DcHandle> s_Opened;
    static int s_Calls;
    s_Opened.clear();
    s_Calls = 0;
    const plat::DcHandle outer = plat::CreateDC("quarn", nullptr, nullptr, nullptr);
    ASSERT_EQ(plat::SetAbortProc(outer,
                                 [](plat::DcHandle, int) {
                                     // The counter rises before the inner job starts, so only the
                                     // first call does the extra work and later calls just let the
                                     // outer job go on.
                                     if (s_Calls++ > 0) return true;
                                     const plat::DcHandle inner = plat::CreateDC("quarn", nullptr, nullptr, nullptr);
                                     // EXPECT is needed here: ASSERT returns without a value,
                                     // which a lambda returning bool can't do.
                                     EXPECT_EQ(PrintPages(inner, "Inner", {plat::Rgb(0, 0, 255)}), 1);
                                     plat::DeleteDC(inner);
                                     // These contexts stay open until the outer job has ended, so
                                     // its record has to stay valid while many others are added
                                     // beside it.
                                     for (int i = 0; i < 40; ++i)
                                         s_Opened.push_back(plat::CreateDC("quarn", nullptr, nullptr, nullptr));
                                     return true;
                                 }),
              1);
    EXPECT_EQ(PrintPages(outer, "Outer", {plat::Rgb(255, 0, 0), plat::Rgb(0, 255, 0)}), 1);
    plat::DeleteDC(outer);
    for (const plat::DcHandle dc : s_Opened) plat::DeleteDC(dc);

    const auto files = plat::GetLastPrintedFiles();
    // The inner job ends first, so the list describes the outer one. Inner.pdf is still in the
    // folder and is read by its path.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::path(files[0]).filename(), "Outer.pdf");
    const std::string pdf = Read(files[0]);
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
    EXPECT_NE(pdf.find("/Title (Outer)"), std::string::npos);
    const std::string inner = Read(m_Folder + "/Inner.pdf");
    EXPECT_NE(inner.find("/Count 1"), std::string::npos);
}
TEST_F(PrintTest, ThePrintCommandGetsTheFileAsOneArgument) {
    // The target lies inside the temporary folder, so TearDown removes it together with the
    // copies.
    const std::string target = m_Folder + "/spool";
    fs::create_directory(target);
    plat::PrinterSettings s = plat::GetDefaultPrinterSettings();
    // The command is a list of arguments and the printed file is added as the last one, giving cp
    // -t, the folder, then the file.
    s.m_Command = {"cp", "-t", target};
    plat::SetDefaultPrinterSettings(s);
    const plat::DcHandle dc = plat::CreateDC("quarn", nullptr, nullptr, nullptr);
    ASSERT_EQ(PrintPages(dc, "x $(touch y) z", {0}), 1);
    plat::DeleteDC(dc);
    EXPECT_TRUE(fs::exists(target + "/x __touch y_ z.pdf"));
    // If a shell had expanded the name, the touch command in it would have created a file called y
    // in the working directory.
    EXPECT_FALSE(fs::exists("y"));

    // This program does nothing but exit with a failure, which has to reach the caller as
    // SP_ERROR.
    s.m_Command = {"false"};
    plat::SetDefaultPrinterSettings(s);
    const plat::DcHandle failing = plat::CreateDC("quarn", nullptr, nullptr, nullptr);
    EXPECT_EQ(PrintPages(failing, "z", {0}), plat::SP_ERROR);
    plat::DeleteDC(failing);
}

TEST_F(PrintTest, PrintDialogBlocksCarryTheSettings) {
    plat::PrintDialogRecord record;
    // These flags ask for the default printer without showing a dialog, along with a context for
    // it. The caller owns that context and deletes it.
    record.m_Flags = plat::PD_RETURNDEFAULT | plat::PD_RETURNDC;
    ASSERT_TRUE(plat::PrintDlg(&record));
    ASSERT_NE(record.m_DC, plat::kNoDc);
    EXPECT_EQ(plat::GetDeviceCaps(record.m_DC, plat::LOGPIXELSX), 50);
    plat::DeleteDC(record.m_DC);

    // The set-up dialog changes them; a cancel keeps the blocks as they were.
    plat::SetPrintSetupDialog([](plat::WindowHandle, plat::PrinterSettings* s) {
        s->m_DpiX = s->m_DpiY = 75;
        s->m_Command = {"lp", "-d", "office"};
        return true;
    });
    record.m_Flags = plat::PD_PRINTSETUP;
    ASSERT_TRUE(plat::PrintDlg(&record));
    const auto* mode = static_cast<const plat::DevMode*>(plat::GlobalLock(record.m_DevMode));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->m_DpiX, 75);
    // The block stores the command as one string joined with spaces; SettingsFromDevMode splits it
    // into its three arguments again.
    EXPECT_STREQ(mode->m_Command, "lp -d office");
    EXPECT_EQ(plat::SettingsFromDevMode(mode).m_Command.size(), 3u);
    plat::GlobalUnlock(record.m_DevMode);

    plat::SetPrintSetupDialog([](plat::WindowHandle, plat::PrinterSettings*) { return false; });
    const plat::MemoryHandle before = record.m_DevMode;
    EXPECT_FALSE(plat::PrintDlg(&record));
    // An error code of 0 is what tells a cancel apart from a failure, as PrintDlg returns false
    // for both.
    EXPECT_EQ(plat::CommDlgExtendedError(), 0u);
    EXPECT_EQ(record.m_DevMode, before);

    // A block too small to be a device mode is a set-up failure.
    plat::GlobalFree(record.m_DevMode);
    // GHND gives a movable, zeroed block. Since the hook in place would produce a plain cancel
    // with code 0, the set-up error shows that the block itself was refused.
    record.m_DevMode = plat::GlobalAlloc(plat::GHND, 4);
    EXPECT_FALSE(plat::PrintDlg(&record));
    EXPECT_EQ(plat::CommDlgExtendedError(), plat::PDERR_SETUPFAILURE);
    // The record's blocks belong to the caller, so the test frees both.
    plat::GlobalFree(record.m_DevMode);
    plat::GlobalFree(record.m_DevNames);
}

// Answers the print set-up dialog: a bad resolution first, then good settings, or Cancel.
class SetupAnswers : public plat::DialogScript {
public:
    // Called for each modal window that opens. The refused entry "many" raises a message box,
    // which also arrives here, is counted and is closed with OK; the script then goes on with the
    // dialog.
    void OnModal(plat::WindowHandle w, plat::ModalKind kind) override {
        if (kind == plat::ModalKind::MessageBox) {
            ++m_Complaints;
            plat::PressDlgButton(w, plat::IDOK);
            return;
        }
        if (kind != plat::ModalKind::Dialog) return;
        // The fields are read before anything is changed, so this records what the dialog showed
        // on opening, such as "50x25 60x40".
        m_Shown = plat::GetDlgItemString(w, 1001) + " " + plat::GetDlgItemString(w, 1002) + "x" +
                  plat::GetDlgItemString(w, 1003);
        if (m_Cancel) {
            plat::PressDlgButton(w, plat::IDCANCEL);
            return;
        }
        plat::SetDlgItemText(w, 1001, "many");
        plat::PressDlgButton(w, plat::IDOK); // refused: the dialog stays
        plat::SetDlgItemText(w, 1001, "150x75");
        plat::SetDlgItemText(w, 1002, "1275");
        plat::CheckDlgButton(w, 1004, plat::BST_CHECKED);
        plat::SetDlgItemText(w, 1006, "lp -d office");
        plat::PressDlgButton(w, plat::IDOK);
    }
    // Set by the test between two dialogs: the next one is read and then cancelled without
    // changes.
    bool m_Cancel = false;
    int m_Complaints = 0;
    std::string m_Shown;
};

TEST_F(PrintTest, TheSetupDialogShowsAndChangesTheSettings) {
    plat::PrintDialogRecord record;
    record.m_Flags = plat::PD_PRINTSETUP;
    // No desktop exists yet, so the dialog can't open. This is reported as an error, unlike a
    // cancel.
    EXPECT_FALSE(plat::PrintDlg(&record)) << "no desktop to show it on";
    EXPECT_EQ(plat::CommDlgExtendedError(), plat::CDERR_DIALOGFAILURE);

    testsupport::HeadlessDesktop desktop;
    SetupAnswers answers;
    // The script is a local object registered by address, so it has to be unregistered again
    // before the test ends.
    plat::SetDialogScript(&answers);
    ASSERT_TRUE(plat::PrintDlg(&record));
    EXPECT_EQ(answers.m_Shown, "50x25 60x40");
    EXPECT_EQ(answers.m_Complaints, 1);
    const auto* mode = static_cast<const plat::DevMode*>(plat::GlobalLock(record.m_DevMode));
    ASSERT_NE(mode, nullptr);
    const plat::PrinterSettings chosen = plat::SettingsFromDevMode(mode);
    plat::GlobalUnlock(record.m_DevMode);
    EXPECT_EQ(chosen.m_DpiX, 150);
    // The single field "150x75" gives both resolutions, across and then down.
    EXPECT_EQ(chosen.m_DpiY, 75);
    EXPECT_EQ(chosen.m_PageWidth, 1275);
    // The script leaves the height alone, so 40 comes through from the defaults, as does the
    // folder. The checked box 1004 is what turns the format to PNG.
    EXPECT_EQ(chosen.m_PageHeight, 40);
    EXPECT_EQ(chosen.m_Format, plat::PrinterSettings::Format::Png);
    EXPECT_EQ(chosen.m_Folder, m_Folder);
    EXPECT_EQ(chosen.m_Command, (std::vector<std::string>{"lp", "-d", "office"}));

    // Cancel keeps the choice; the dialog shows it.
    answers.m_Cancel = true;
    const plat::MemoryHandle before = record.m_DevMode;
    EXPECT_FALSE(plat::PrintDlg(&record));
    EXPECT_EQ(plat::CommDlgExtendedError(), 0u);
    EXPECT_EQ(record.m_DevMode, before);
    // The second dialog opens with the values kept in the record, not with the defaults of 50x25
    // and 60x40.
    EXPECT_EQ(answers.m_Shown, "150x75 1275x40");
    plat::SetDialogScript(nullptr);
    plat::GlobalFree(record.m_DevMode);
    plat::GlobalFree(record.m_DevNames);
}

TEST(ClipboardTest, FormatsAreOwnedByTheClipboard) {
    const plat::u32 rtf = plat::RegisterClipboardFormat("Rich Text Format");
    EXPECT_GE(rtf, 0xC000u);
    // Names match without regard to case, so the same number comes back, while the format keeps
    // the spelling it was first registered with.
    EXPECT_EQ(plat::RegisterClipboardFormat("rich text format"), rtf);
    EXPECT_NE(plat::RegisterClipboardFormat("QV Text Markup"), rtf);
    std::string name;
    EXPECT_TRUE(plat::GetClipboardFormatName(rtf, &name));
    EXPECT_EQ(name, "Rich Text Format");

    // Makes a memory block holding the text and its closing zero. The caller owns it until
    // SetClipboardData accepts it; from then on the clipboard frees it.
    auto text = [](const char* t) {
        const plat::MemoryHandle m = plat::GlobalAlloc(plat::GHND, static_cast<plat::u32>(std::strlen(t) + 1));
        std::strcpy(static_cast<char*>(plat::GlobalLock(m)), t);
        plat::GlobalUnlock(m);
        return m;
    };
    static std::string desktop;
    plat::SetDesktopClipboardSink([](const std::string& utf8) { desktop = utf8; });

    const plat::MemoryHandle refused = text("refused");
    EXPECT_FALSE(plat::SetClipboardData(plat::CF_TEXT, refused)); // not open
    // The clipboard refused the block, so it still belongs to the test.
    plat::GlobalFree(refused);

    ASSERT_TRUE(plat::OpenClipboard(plat::kNoWindow));
    // Only one opening at a time is allowed, even for the same caller.
    EXPECT_FALSE(plat::OpenClipboard(plat::kNoWindow));
    ASSERT_TRUE(plat::EmptyClipboard());
    EXPECT_TRUE(plat::SetClipboardData(plat::CF_TEXT, text("first")));
    EXPECT_TRUE(plat::SetClipboardData(rtf, text("{\\rtf1}")));
    EXPECT_TRUE(plat::SetClipboardData(plat::CF_TEXT, text("caf\xE9"))); // replaces and frees "first"
    // The block passed in is the one already stored, so freeing the old data before storing the
    // new would leave a dead handle.
    EXPECT_TRUE(plat::SetClipboardData(plat::CF_TEXT, plat::GetClipboardData(plat::CF_TEXT))); // kept, not freed
    EXPECT_TRUE(plat::SetClipboardPalette(plat::CreatePalette(std::vector<plat::PaletteEntry>(4).data(), 4)));
    EXPECT_TRUE(plat::CloseClipboard());
    // The sink receives the final text, converted from CP1252 to UTF-8.
    EXPECT_EQ(desktop, "caf\xC3\xA9");

    // The text was set three times but counts once, next to the rich text and the palette.
    EXPECT_EQ(plat::CountClipboardFormats(), 3u);
    // Enumeration starts with 0, continues from the last format and ends with 0. The order is that
    // of first placement: rtf, numbered from C000 up, comes before CF_PALETTE, and text keeps its
    // first place after being replaced.
    EXPECT_EQ(plat::EnumClipboardFormats(0), plat::CF_TEXT);
    EXPECT_EQ(plat::EnumClipboardFormats(plat::CF_TEXT), rtf);
    EXPECT_EQ(plat::EnumClipboardFormats(rtf), plat::CF_PALETTE);
    EXPECT_EQ(plat::EnumClipboardFormats(plat::CF_PALETTE), 0u);
    EXPECT_STREQ(static_cast<const char*>(plat::GlobalLock(plat::GetClipboardData(plat::CF_TEXT))), "caf\xE9");
    plat::GlobalUnlock(plat::GetClipboardData(plat::CF_TEXT));
    EXPECT_NE(plat::GetClipboardPalette(), plat::kNoPalette);
    EXPECT_FALSE(plat::IsClipboardFormatAvailable(plat::CF_DIB));

    // Emptying frees everything; the desktop hears nothing without new text.
    desktop.clear();
    ASSERT_TRUE(plat::OpenClipboard(plat::kNoWindow));
    ASSERT_TRUE(plat::EmptyClipboard());
    ASSERT_TRUE(plat::CloseClipboard());
    EXPECT_EQ(plat::CountClipboardFormats(), 0u);
    EXPECT_EQ(desktop, "");
    // The sink is shared by the whole process, so it is taken out before the test ends.
    plat::SetDesktopClipboardSink(nullptr);
}

} // namespace
