/*
 * Prints captioned pictures to a PDF-writing test printer and checks the results: caption bands,
 * packed bitmaps, page rectangles, job control, printer setup and the clipboard copy. Pictures are
 * drawn on an offscreen slate and read back by palette index through a small pixel reader, while a
 * printed page is rendered by pdftoppm and read back as RGB. The fixture installs a display host
 * and saves the modeless dialog host, which several tests replace with one that records or
 * interferes and then forwards to the original. Display host, dialog host, setup dialog and
 * printer record are program-wide, so the fixture resets them around each test.
 */
#include "shell/printing.h"

#include "foundation/error_report.h"
#include "foundation/scripted_presenter.h"
#include "graphics/dib.h"
#include "graphics/display_host.h"
#include "graphics/offscreen_slate.h"
#include "platform/clipboard/clipboard.h"
#include "platform/print/print.h"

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
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An 8-bit picture: one colour with a square of another; the caller owns it.
QVCDibHandle Picture(i32 w, i32 h, QVCColour back, const QVCRect& square, QVCColour inside) {
    QVCOffscreenSlate slate(w, h);
    const QVCRect all(0, 0, w, h);
    // The background goes first; filled after the square, it would cover it.
    slate.FillRect(&all, back);
    slate.FillRect(&square, inside);
    QVCDibHandle bitmap = slate.GetBitmap();
    slate.Attach(bitmap.m_Bitmap, bitmap.m_Bits, bitmap.m_TopDown);
    return bitmap;
}

// The pixel bytes of an 8-bit bitmap by position.
class Pixels8 {
public:
    // Keeps a pointer into the bitmap's bits and owns nothing, so a reader must not be used once
    // its bitmap is deleted.
    explicit Pixels8(const QVCDibHandle& b) : m_Bits(static_cast<const u8*>(b.m_Bits)), m_TopDown(b.m_TopDown) {
        m_Width = GetBitmapWidth(b.m_Bitmap);
        m_Height = GetBitmapHeight(b.m_Bitmap);
        // Rows are padded to a multiple of four bytes: a picture 5 pixels wide has a stride of 8.
        m_Stride = static_cast<i32>(plat::DibStride(m_Width, 8));
    }
    // Takes y from the top whatever the storage order. In a bottom-up bitmap 3 rows high, y = 0
    // reads stored row 2. The position is not range-checked.
    u8 At(i32 x, i32 y) const { return m_Bits[(m_TopDown ? y : m_Height - 1 - y) * m_Stride + x]; }
    // The bounds of the pixels unlike `paper` within the rows [top, bottom); empty when there are none.
    QVCRect Ink(i32 top, i32 bottom, u8 paper) const {
        // Starts inside out so that the first unlike pixel sets all four sides. One pixel at (3,
        // 4) gives (3, 4, 4, 5), right and bottom being exclusive; with none, right stays -1, left
        // of `left`, and the rectangle counts as empty.
        QVCRect r(m_Width, m_Height, -1, -1);
        for (i32 y = top; y < bottom; ++y)
            for (i32 x = 0; x < m_Width; ++x)
                if (At(x, y) != paper) {
                    r.left = std::min(r.left, x);
                    r.right = std::max(r.right, x + 1);
                    r.top = std::min(r.top, y);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    }
    i32 m_Width = 0, m_Height = 0;

private:
    const u8* m_Bits;
    u16 m_TopDown;
    i32 m_Stride = 0;
};

// A PPM picture as pdftoppm writes it.
struct Ppm {
    int width = 0, height = 0;
    std::vector<u8> rgb;
    // Three bytes a pixel and no padding between rows. The row is widened to size_t before
    // multiplying, so the index is not computed in int.
    const u8* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Reads the text header with stream extraction and the pixels as one raw block. Only binary colour
// pictures with 8-bit samples are accepted; on false, `out` may be partly filled.
bool ReadPpm(const std::string& path, Ppm* out) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    in >> magic >> out->width >> out->height >> max;
    // Exactly one whitespace byte separates the header from the pixels. Left in the stream, it
    // would shift every colour by one byte.
    in.get();
    // Tested before the buffer is sized, so a header that failed to parse cannot lead to a resize
    // with a zero or negative size.
    if (magic != "P6" || max != 255 || out->width <= 0 || out->height <= 0) return false;
    out->rgb.resize(static_cast<size_t>(out->width) * out->height * 3);
    in.read(reinterpret_cast<char*>(out->rgb.data()), static_cast<std::streamsize>(out->rgb.size()));
    // A file shorter than its header promises sets the stream's failure bits, so a truncated
    // picture answers false.
    return in.good();
}

// Runs the tool through the shell with its output thrown away. A missing program gives a nonzero
// status, and the rendering test then skips instead of failing.
bool HavePdftoppm() {
    return std::system("pdftoppm -v >/dev/null 2>&1") == 0;
}

// The members are built before SetUp and destroyed after TearDown, so the display host pointer is
// withdrawn while m_Host still exists.
class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDisplayHost(&m_Host);
        // Kept because tests install their own dialog host; TearDown puts this one back even when
        // an assertion ended the test early.
        m_SavedHost = GetModelessDialogHost();
        ASSERT_FALSE(m_Printer.Path().empty());
        m_Folder = m_Printer.Path();
        // Drops any printer chosen by an earlier test, so that each test starts from the default
        // printer.
        FreePrinterDialogRecord();
    }
    void TearDown() override {
        FreePrinterDialogRecord();
        SetModelessDialogHost(m_SavedHost);
        plat::SetPrintSetupDialog(nullptr);
        SetDisplayHost(nullptr);
    }

    size_t FilesPrinted() const { return m_Printer.Files(); }

    // A letter page at 100 dpi.
    testsupport::PrintFolder m_Printer{100, 850, 1100};
    testsupport::HeadlessDesktop m_Desktop;
    testsupport::ProgramPaletteHost m_Host;
    QVCModelessDialogHost m_SavedHost;
    // Also receives the page pictures that pdftoppm renders.
    std::string m_Folder;
};

TEST_F(PrintingTest, ACaptionLineIsCentredInABandBelowThePicture) {
    const QVCDibHandle picture = Picture(640, 400, QVCColour(255, 0, 0), QVCRect(0, 0, 10, 10), QVCColour(0, 0, 255));
    // The index is read before the picture is handed to CaptionBitmap. From then on the test
    // neither reads nor deletes the picture, only the bitmap returned.
    const u8 red = Pixels8(picture).At(100, 100);
    const QVCDibHandle captioned = CaptionBitmap(picture, "The Battle of Hastings", 1, QVCString());
    ASSERT_NE(captioned.m_Bitmap, plat::kNoBitmap);
    const Pixels8 p(captioned);
    ASSERT_EQ(p.m_Width, 640);
    // One caption line adds a band of 40 rows: 400 + 40.
    ASSERT_EQ(p.m_Height, 440);
    EXPECT_EQ(p.At(320, 200), red);
    // The bottom right corner lies in the band beyond the centred text, so it supplies the paper
    // index that Ink compares against.
    const u8 white = p.At(639, 439);
    const QVCRect ink = p.Ink(400, 440, white);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 320, 3);
    // The band covers rows 400 to 440, so its middle is row 420.
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 420, 4);
    EXPECT_GT(ink.Width(), 60);
    plat::DeleteObject(captioned.m_Bitmap);

    // A line wider than the picture widens it; a second line adds a second band.
    const std::string wide(90, 'W');
    const QVCDibHandle small = Picture(64, 40, QVCColour(255, 0, 0), QVCRect(0, 0, 1, 1), QVCColour(255, 0, 0));
    const QVCDibHandle two = CaptionBitmap(small, wide.c_str(), 1, "second line");
    ASSERT_NE(two.m_Bitmap, plat::kNoBitmap);
    const Pixels8 q(two);
    EXPECT_GT(q.m_Width, 640);
    EXPECT_EQ(q.m_Height, 40 + 80);
    // Each line is measured in its own band: rows 40 to 80 for the first, 80 to 120 for the
    // second.
    const QVCRect first = q.Ink(40, 80, q.At(q.m_Width - 1, 119));
    // The first line set the width of the bitmap, so its ink reaches both edges to within 3
    // pixels.
    EXPECT_LE(first.left, 3);
    EXPECT_GE(first.right, q.m_Width - 3);
    const QVCRect second = q.Ink(80, 120, q.At(q.m_Width - 1, 119));
    ASSERT_FALSE(second.IsEmpty());
    // The second line is expected around row 98, which is 18 rows into its band and so slightly
    // above the band's middle at 100.
    EXPECT_NEAR((second.top + second.bottom) / 2.0, 40 + 58, 4);
    EXPECT_NEAR((second.left + second.right) / 2.0, q.m_Width / 2.0, 3);
    plat::DeleteObject(two.m_Bitmap);

    // A caption wider than a bitmap can be is cut at the widest bitmap, the picture still at the left.
    for (size_t letters : {2500u, 3500u}) {
        SCOPED_TRACE(letters);
        const QVCDibHandle under = Picture(64, 40, QVCColour(0, 0, 255), QVCRect(0, 0, 1, 1), QVCColour(0, 0, 255));
        const u8 blue = Pixels8(under).At(5, 5);
        const QVCDibHandle cut = CaptionBitmap(under, std::string(letters, 'W').c_str(), 1, QVCString());
        ASSERT_NE(cut.m_Bitmap, plat::kNoBitmap);
        const Pixels8 c(cut);
        // The largest value of a signed 16-bit integer.
        EXPECT_EQ(c.m_Width, 32767);
        EXPECT_EQ(c.m_Height, 80);
        EXPECT_EQ(c.At(5, 5), blue);
        // The cut caption can reach the last column of the band, so paper is sampled in the top
        // row instead, right of the 64-pixel picture.
        EXPECT_FALSE(c.Ink(40, 80, c.At(c.m_Width - 1, 0)).IsEmpty()) << "the caption shows";
        plat::DeleteObject(cut.m_Bitmap);
    }

    // Without a bitmap there is nothing to caption, and the answer is no bitmap either.
    EXPECT_EQ(CaptionBitmap(QVCDibHandle(), "x", 0, QVCString()).m_Bitmap, plat::kNoBitmap);
}

TEST_F(PrintingTest, APackedDibIsBottomUpWithTheProgramColours) {
    const QVCDibHandle picture = Picture(5, 3, QVCColour(255, 0, 0), QVCRect(0, 0, 5, 1), QVCColour(0, 0, 255));
    const Pixels8 p(picture);
    plat::BitmapInfoHeader* header = nullptr;
    void* bits = nullptr;
    const plat::MemoryHandle dib = BitmapToPackedDIB(picture, &header, &bits);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(header->biWidth, 5);
    EXPECT_EQ(header->biHeight, 3);
    // Five pixels are padded to 8 bytes a row, times three rows.
    EXPECT_EQ(header->biSizeImage, 8u * 3);
    // 1064 is the 40-byte header plus 256 colours of 4 bytes; the 24 bytes of pixels follow
    // directly.
    EXPECT_EQ(plat::GlobalSize(dib), 1064u + 24);
    EXPECT_EQ(static_cast<u8*>(bits) - reinterpret_cast<u8*>(header), 1064);
    const u8* rows = static_cast<const u8*>(bits);
    EXPECT_EQ(rows[0], p.At(0, 2)); // the bottom row comes first
    // The third stored row starts at 2 x 8 = 16 and is the picture's top row, the blue one.
    EXPECT_EQ(rows[16], p.At(0, 0));
    const auto* colours = reinterpret_cast<const plat::RgbQuad*>(reinterpret_cast<u8*>(header) + 40);
    // The pixel's index is looked up in the block's own colour table, so this proves that indices
    // and colours still belong together.
    EXPECT_EQ(colours[p.At(0, 0)].rgbBlue, 255);
    EXPECT_EQ(colours[p.At(0, 0)].rgbRed, 0);
    // The test takes no lock of its own: it reads through the pointers the call filled in, then
    // unlocks once before freeing. The jobs below do the same with the blocks they make.
    plat::GlobalUnlock(dib);
    plat::GlobalFree(dib);
    plat::DeleteObject(picture.m_Bitmap);
}

TEST_F(PrintingTest, ScalingRulesGiveThePageRectangle) {
    // Under scaling 5 a width of 640 fills the page: 4800 / 640 = 7.5, so 320 x 240 becomes 2400 x
    // 1800, centred from (4800 - 2400) / 2 = 1200. At that factor 640 x 1200 would be 9000 high,
    // so the page height decides instead: 6600 / 1200 = 5.5 gives 3520 across, starting at 640.
    struct Case {
        // Unequal resolutions keep the shape in inches. On 5100 across, 640 x 440 would be 3506
        // high with square pixels; at half the vertical resolution it is 1753.
        i32 pageWidth, pageHeight, dpiX, dpiY;
        // In the cases below, 0 reads the area as inches, 1 fills the page, 2 fits the picture in
        // its proportions into what remains right of and below the area's corner, and 3 multiplies
        // the picture's size by the area's left and top (100 x 50 by 2 and 3 is 200 x 150). 4 and
        // 9 leave the area as given.
        u16 scaling;
        plat::Rect area;
        u16 w, h;
        plat::Rect expected;
    } cases[] = {
        {4800, 6600, 600, 600, 5, {0, 0, 640, 440}, 640, 440, {0, 0, 4800, 3300}},     // as wide as the screen: the page width
        {4800, 6600, 600, 600, 5, {0, 0, 320, 240}, 320, 240, {1200, 0, 3600, 1800}},  // half as wide: centred
        {4800, 6600, 600, 600, 5, {0, 0, 640, 1200}, 640, 1200, {640, 0, 4160, 6600}}, // taller than a screen: kept on the page
        {4800, 6600, 600, 600, 1, {5, 5, 6, 6}, 10, 10, {0, 0, 4800, 6600}},
        {4800, 6600, 600, 600, 2, {100, 200, 0, 0}, 200, 100, {100, 200, 4800, 2550}},
        {4800, 6600, 600, 600, 2, {0, 0, 0, 0}, 100, 400, {0, 0, 1650, 6600}},
        {4800, 6600, 600, 600, 3, {2, 3, 0, 0}, 100, 50, {0, 0, 200, 150}},
        {4800, 6600, 600, 600, 0, {1, 1, 2, 3}, 0, 0, {600, 600, 1200, 1800}},
        {4800, 6600, 600, 600, 4, {1, 2, 3, 4}, 10, 10, {1, 2, 3, 4}},
        {4800, 6600, 600, 600, 9, {1, 2, 3, 4}, 10, 10, {1, 2, 3, 4}},
        // A letter page at 600 x 300 dpi: the same pictures, as many inches wide and high.
        {5100, 3300, 600, 300, 5, {0, 0, 640, 440}, 640, 440, {0, 0, 5100, 1753}},
        {5100, 3300, 600, 300, 5, {0, 0, 320, 240}, 320, 240, {1275, 0, 3825, 956}},
        {5100, 3300, 600, 300, 5, {0, 0, 640, 1200}, 640, 1200, {790, 0, 4310, 3300}},
        {5100, 3300, 600, 300, 2, {0, 0, 0, 0}, 200, 100, {0, 0, 5100, 1275}},
        {5100, 3300, 600, 300, 2, {0, 0, 0, 0}, 100, 400, {0, 0, 1650, 3300}},
        {5100, 3300, 600, 300, 0, {1, 1, 2, 3}, 0, 0, {600, 300, 1200, 900}},
    };
    // One page for each run of cases on the same printer.
    plat::DcHandle page = plat::kNoDc;
    // The case the current page was made for; null until the first page exists.
    const Case* pageOf = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scaling " << c.scaling << " " << c.w << "x" << c.h << " at " << c.dpiX
                                        << "x" << c.dpiY << " dpi");
        // Page width and vertical resolution are enough to tell these two printers apart. A case
        // that differed only in height or horizontal resolution would run on the previous page.
        if (pageOf == nullptr || pageOf->pageWidth != c.pageWidth || pageOf->dpiY != c.dpiY) {
            if (page != plat::kNoDc) plat::DeleteDC(page);
            page = plat::CreatePageDC(c.pageWidth, c.pageHeight, c.dpiX, c.dpiY);
            pageOf = &c;
        }
        ASSERT_NE(page, plat::kNoDc);
        // A copy, because ComputePrintRect writes its result over the area it is given.
        plat::Rect r = c.area;
        ComputePrintRect(page, &r, c.scaling, c.w, c.h);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
    // Earlier pages were deleted when the printer changed; only the last one is left.
    plat::DeleteDC(page);

    // A full screen with its caption on a wide page: the height rule of the screen plus its band.
    const plat::DcHandle wide = plat::CreatePageDC(4800, 3000, 600, 600);
    ASSERT_NE(wide, plat::kNoDc);
    // Filling the width would need 520 x 7.5 = 3900 rows of the 3000 there are. The height
    // decides: 640 x 3000 / 520 is 3692 across, and (4800 - 3692) / 2 leaves 554 at the left.
    plat::Rect r{0, 0, 640, 520};
    ComputePrintRect(wide, &r, 5, 640, 520);
    EXPECT_EQ(r.left, 554);
    EXPECT_EQ(r.right, 554 + 3692);
    EXPECT_EQ(r.bottom, 3000);
    plat::DeleteDC(wide);
}

TEST_F(PrintingTest, APrintedScreenRendersOnThePage) {
    if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    // The main window's close box is off while the job runs.
    m_Host.m_Main = m_Desktop.MakeWindow({0, 0, 640, 480});
    // The host's callbacks are lambdas without captures, so what they record has to be static.
    // Statics outlive one run of the test, hence the resets below.
    static plat::WindowHandle s_Main;
    static bool s_CloseBoxOff;
    static std::vector<std::string> s_Texts;
    s_Main = m_Host.m_Main;
    s_CloseBoxOff = false;
    s_Texts.clear();
    QVCModelessDialogHost host = GetModelessDialogHost();
    static QVCModelessDialogHost s_Inner;
    // The unmodified host, to which both replacements forward, so the real dialog still appears
    // and is updated.
    s_Inner = host;
    static std::string s_Caption;
    host.m_Create = [](const char* name, plat::WindowHandle owner, QVCDialogProc proc) {
        // Read before the dialog is created, which shows that the close box is already off by
        // then.
        s_CloseBoxOff = (plat::GetClassLong(s_Main, plat::GCL_STYLE) & plat::CS_NOCLOSE) != 0;
        const plat::WindowHandle dialog = s_Inner.m_Create(name, owner, proc);
        char caption[64] = {};
        plat::GetWindowText(dialog, caption, sizeof caption);
        s_Caption = caption;
        return dialog;
    };
    host.m_SetItemText = [](plat::WindowHandle dialog, int id, const char* text) {
        s_Texts.emplace_back(text);
        return s_Inner.m_SetItemText(dialog, id, text);
    };
    SetModelessDialogHost(host);

    // The same letter page with square pixels and with pixels twice as tall as wide: the picture takes the
    // same place in inches on both.
    for (const int dpiY : {100, 50}) {
        SCOPED_TRACE(testing::Message() << "100 x " << dpiY << " dpi");
        plat::PrinterSettings settings = plat::GetDefaultPrinterSettings();
        settings.m_DpiY = dpiY;
        // Eleven inches in either case: 1100 rows or 550. The width stays at 850 pixels.
        settings.m_PageHeight = 11 * dpiY;
        plat::SetDefaultPrinterSettings(settings);
        FreePrinterDialogRecord(); // the job takes the default printer again
        s_CloseBoxOff = false;
        s_Texts.clear();

        // Red with a blue square near its top left corner.
        const QVCDibHandle screen =
            Picture(640, 400, QVCColour(255, 0, 0), QVCRect(100, 100, 200, 200), QVCColour(0, 0, 255));
        const QVCString caption = "Printed caption";
        PrintScreenArea(screen, 1, &caption);
        EXPECT_TRUE(s_CloseBoxOff);
        EXPECT_EQ(s_Caption, "Printing"); // the dialog "PrintDLG"
        EXPECT_EQ(plat::GetClassLong(s_Main, plat::GCL_STYLE) & plat::CS_NOCLOSE, 0);
        ASSERT_FALSE(s_Texts.empty());
        EXPECT_EQ(s_Texts.back(), "100% done");
        // The progress dialog is gone by the time the call returns.
        EXPECT_EQ(GetPrintProgressDialog(), plat::kNoWindow);

        const auto files = plat::GetLastPrintedFiles();
        ASSERT_EQ(files.size(), 1u);
        // The resolution is part of the name, so the second pass cannot pass on the picture
        // rendered by the first.
        const std::string prefix = m_Folder + "/render" + std::to_string(dpiY);
        // Rendering at 100 dpi gives 850 x 1100 for both printers, so one set of coordinates
        // serves both passes. The tool adds the page number, which makes the file "-1.ppm".
        const std::string command = "pdftoppm -r 100 '" + files[0] + "' '" + prefix + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        Ppm page;
        ASSERT_TRUE(ReadPpm(prefix + "-1.ppm", &page));
        ASSERT_EQ(page.width, 850);
        ASSERT_EQ(page.height, 1100);

        // 640 x 440 spans the page width: 850 x 584, at the top; scale 850 / 640.
        auto is = [&](int x, int y, int r, int g, int b) {
            // A tolerance of 40 in each channel leaves room for small colour shifts from
            // rendering.
            const u8* p = page.At(x, y);
            return std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
        };
        EXPECT_TRUE(is(600, 300, 255, 0, 0));
        EXPECT_TRUE(is(5, 5, 255, 0, 0));
        // 199 x 640 / 850 is about 150, the middle of the square, which spans 100 to 200 on the
        // screen.
        EXPECT_TRUE(is(199, 199, 0, 0, 255)); // the square, upright
        EXPECT_TRUE(is(199, 600, 255, 255, 255)) << "below the picture";
        EXPECT_TRUE(is(425, 1000, 255, 255, 255));
        // Row 560 is about row 422 of the captioned picture, inside the band of 400 to 440 and
        // left of its letters.
        EXPECT_TRUE(is(5, 560, 255, 255, 255)) << "the caption band";
        // The square stays square: 100 pixels of the screen become 133 of the page each way.
        int left = page.width, right = 0, top = page.height, bottom = 0;
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x)
                if (is(x, y, 0, 0, 255)) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
        EXPECT_NEAR(right - left, 133, 3);
        EXPECT_NEAR(bottom - top, 133, 3);
        int dark = 0, minX = page.width, maxX = 0;
        // The band's rows on the page: 400 and 440 times 850 / 640 are about 531 and 584. Blue has
        // no red either and would pass for dark, but the square ends near row 266.
        for (int y = 532; y < 584; ++y)
            for (int x = 0; x < page.width; ++x)
                if (page.At(x, y)[0] < 100) {
                    ++dark;
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        EXPECT_GT(dark, 50) << "the caption's letters";
        EXPECT_NEAR((minX + maxX) / 2.0, 425, 6);
    }
}

TEST_F(PrintingTest, CancelEndsTheJobAtTheNextAbortCall) {
    QVCModelessDialogHost host = GetModelessDialogHost();
    static QVCModelessDialogHost s_Inner;
    s_Inner = host;
    // The user presses Cancel as soon as the dialog is up.
    host.m_Create = [](const char* name, plat::WindowHandle owner, QVCDialogProc proc) {
        const plat::WindowHandle dialog = s_Inner.m_Create(name, owner, proc);
        // Posted, not sent: the press waits in the queue until the running job handles messages.
        plat::PostMessage(dialog, plat::WM_COMMAND, kPrintCancel, 0);
        return dialog;
    };
    SetModelessDialogHost(host);
    const QVCDibHandle picture = Picture(64, 40, QVCColour(255, 0, 0), QVCRect(0, 0, 1, 1), QVCColour(0, 0, 0));
    const plat::MemoryHandle dib = BitmapToPackedDIB(picture, nullptr, nullptr);
    ASSERT_NE(dib, nullptr);
    plat::Rect area{0, 0, 64, 40};
    // A cancelled job is reported as a failed end of page, with the abort flag set and no file
    // left behind.
    EXPECT_EQ(PrintDIB(dib, &area, 5, 0, 1, 1, "cancelled"), kPrintEndPageFailed);
    EXPECT_EQ(GetPrintAbortFlag(), 1u);
    EXPECT_EQ(FilesPrinted(), 0u);

    // Without Cancel the same job prints.
    SetModelessDialogHost(s_Inner);
    // Set afresh, so that nothing the first job may have written into it reaches the second.
    area = {0, 0, 64, 40};
    EXPECT_EQ(PrintDIB(dib, &area, 5, 0, 1, 1, "printed"), 0u);
    EXPECT_EQ(FilesPrinted(), 1u);
    EXPECT_EQ(PrintDIB(nullptr, &area, 5, 0, 1, 1, "none"), kPrintNoDib);
    plat::GlobalUnlock(dib);
    plat::GlobalFree(dib);
    plat::DeleteObject(picture.m_Bitmap);
}

// A click handled while the job spools asks for a second print: it is refused and says so, and the first
// job keeps its dialog, its abort flag and the close box it turned off.
TEST_F(PrintingTest, APrintAskedForDuringAPrintIsRefused) {
    QVCScriptedPresenter presenter;
    presenter.SetQuiet(true);
    // The presenter is a local object that the program now points to; it is withdrawn at the end
    // of the test, before it is destroyed.
    SetErrorPresenter(&presenter);
    static int s_Clicks;
    static bool s_CloseBoxOff;
    static u32 s_Abort;
    static std::vector<plat::WindowHandle> s_Dialogs;
    static plat::WindowHandle s_Main;
    s_Clicks = 0;
    s_Dialogs.clear();
    plat::WindowClass cls;
    cls.name = "PrintButton";
    // Asks for the second print from inside the first job's message handling, then records the
    // close box and the abort flag at once, while the first job is still running.
    cls.proc = [](plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam) -> plat::LResult {
        if (message != plat::WM_LBUTTONDOWN) return plat::DefWindowProc(w, message, wParam, lParam);
        ++s_Clicks;
        const QVCString caption = "Second";
        PrintScreenArea(Picture(64, 40, QVCColour(0, 0, 255), QVCRect(0, 0, 1, 1), QVCColour(0, 0, 0)), 1, &caption);
        s_CloseBoxOff = (plat::GetClassLong(s_Main, plat::GCL_STYLE) & plat::CS_NOCLOSE) != 0;
        s_Abort = GetPrintAbortFlag();
        return 0;
    };
    plat::RegisterClass(cls);
    s_Main = m_Host.m_Main = plat::CreateWindowEx(0, "PrintButton", "", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0,
                                                  640, 480, plat::kNoWindow, nullptr);
    QVCModelessDialogHost host = GetModelessDialogHost();
    static QVCModelessDialogHost s_Inner;
    s_Inner = host;
    host.m_Create = [](const char* name, plat::WindowHandle owner, QVCDialogProc proc) {
        s_Dialogs.push_back(s_Inner.m_Create(name, owner, proc));
        return s_Dialogs.back();
    };
    SetModelessDialogHost(host);

    std::string error;
    // The click only becomes due here. It is delivered when messages are next handled, which is
    // during the print below.
    ASSERT_TRUE(m_Desktop.Backend().LoadScript("0 click left 100 100", &error)) << error;
    const QVCString caption = "First";
    PrintScreenArea(Picture(64, 40, QVCColour(255, 0, 0), QVCRect(0, 0, 1, 1), QVCColour(0, 0, 0)), 1, &caption);
    EXPECT_EQ(s_Clicks, 1);
    // The one message is the refusal; the first job itself reports nothing.
    EXPECT_EQ(presenter.GetShown().size(), 1u);
    if (!presenter.GetShown().empty()) {
        EXPECT_STREQ(presenter.GetShown()[0].m_Message.GetBuffer(),
                     "A page is being printed.\n\nPlease wait until printing has finished and try again.");
    }
    EXPECT_TRUE(s_CloseBoxOff);
    EXPECT_EQ(s_Abort, 0u);
    EXPECT_EQ(FilesPrinted(), 1u);
    // The refused print never got as far as creating a dialog.
    EXPECT_EQ(s_Dialogs.size(), 1u);
    for (const plat::WindowHandle dialog : s_Dialogs) EXPECT_FALSE(plat::IsWindow(dialog));
    EXPECT_EQ(plat::GetClassLong(s_Main, plat::GCL_STYLE) & plat::CS_NOCLOSE, 0);

    // Once the job has ended, the next print goes ahead.
    ASSERT_TRUE(m_Desktop.Backend().LoadScript("0 click left 100 100", &error)) << error;
    // Now the click arrives with no job running, so the handler's print is carried out: a second
    // file and a second dialog, but no further message.
    m_Desktop.Pump();
    EXPECT_EQ(s_Clicks, 2);
    EXPECT_EQ(presenter.GetShown().size(), 1u);
    EXPECT_EQ(FilesPrinted(), 2u);
    ASSERT_EQ(s_Dialogs.size(), 2u);
    EXPECT_FALSE(plat::IsWindow(s_Dialogs[1]));
    SetErrorPresenter(nullptr);
}

// A quit that the abort procedure meets goes back for the main loop, and the job is dropped.
TEST_F(PrintingTest, AQuitDuringAJobReachesTheMainLoop) {
    const QVCDibHandle picture = Picture(64, 40, QVCColour(255, 0, 0), QVCRect(0, 0, 1, 1), QVCColour(0, 0, 0));
    const plat::MemoryHandle dib = BitmapToPackedDIB(picture, nullptr, nullptr);
    ASSERT_NE(dib, nullptr);
    // Posted before the job starts, so the job is the first to meet it.
    plat::PostQuitMessage(4);
    plat::Rect area{0, 0, 64, 40};
    EXPECT_EQ(PrintDIB(dib, &area, 5, 0, 1, 1, "quitting"), kPrintEndPageFailed);
    EXPECT_EQ(FilesPrinted(), 0u);
    plat::Message m;
    // The quit must be back in the queue with its exit code of 4; swallowed by the job, it would
    // never end the main loop.
    ASSERT_TRUE(plat::PeekMessage(&m, plat::kNoWindow, plat::WM_QUIT, plat::WM_QUIT, plat::PM_REMOVE));
    EXPECT_EQ(m.wParam, 4u);
    plat::GlobalUnlock(dib);
    plat::GlobalFree(dib);
    plat::DeleteObject(picture.m_Bitmap);
}

TEST_F(PrintingTest, WithoutAPrinterTheJobEndsAndTheCloseBoxComesBack) {
    m_Host.m_Main = m_Desktop.MakeWindow({0, 0, 640, 480});
    // A chosen printer whose driver is not there.
    plat::PrintDialogRecord& record = GetPrinterDialogRecord();
    // The settings are valid, so only the printer names can make the job fail.
    record.m_DevMode = plat::MakeDevMode(plat::GetDefaultPrinterSettings());
    // The offsets at the front count from the start of the block to the strings, so a name of
    // another length needs the offsets after it changed too.
    const char names[] = "\x08\0\x11\0\x18\0\0\0gone.drv\0Office\0LPT1\0";
    record.m_DevNames = plat::GlobalAlloc(plat::GHND, sizeof names);
    // Copied by size, since the block contains zero bytes that would end a string copy early.
    std::memcpy(plat::GlobalLock(record.m_DevNames), names, sizeof names);
    plat::GlobalUnlock(record.m_DevNames);
    EXPECT_EQ(GetPrinterDC(), plat::kNoDc);

    const QVCDibHandle picture = Picture(64, 40, QVCColour(255, 0, 0), QVCRect(0, 0, 1, 1), QVCColour(0, 0, 0));
    const plat::MemoryHandle dib = BitmapToPackedDIB(picture, nullptr, nullptr);
    ASSERT_NE(dib, nullptr);
    plat::Rect area{0, 0, 64, 40};
    EXPECT_EQ(PrintDIB(dib, &area, 5, 0, 1, 1, "nowhere"), kPrintNoPrinter);
    // The close box must be usable again even though no page was ever started.
    EXPECT_EQ(plat::GetClassLong(m_Host.m_Main, plat::GCL_STYLE) & plat::CS_NOCLOSE, 0);
    EXPECT_EQ(FilesPrinted(), 0u);
    plat::GlobalUnlock(dib);
    plat::GlobalFree(dib);
    plat::DeleteObject(picture.m_Bitmap);
}

TEST_F(PrintingTest, PrinterSetupKeepsTheChoiceForLaterJobs) {
    QVCScriptedPresenter presenter;
    presenter.SetQuiet(true);
    SetErrorPresenter(&presenter);
    // Answering false stands for the user cancelling, which must not be mistaken for an error.
    plat::SetPrintSetupDialog([](plat::WindowHandle, plat::PrinterSettings*) { return false; });
    EXPECT_EQ(PrinterSetup(), 0);
    EXPECT_TRUE(presenter.GetShown().empty()) << "a cancel reports nothing";

    plat::SetPrintSetupDialog([](plat::WindowHandle, plat::PrinterSettings* s) {
        s->m_DpiX = s->m_DpiY = 50;
        // Still a letter page, 8.5 x 11 inches, but at 50 dpi, which tells the choice apart from
        // the default printer's 100.
        s->m_PageWidth = 425;
        s->m_PageHeight = 550;
        return true;
    });
    EXPECT_EQ(PrinterSetup(), 1);
    const plat::DcHandle dc = GetPrinterDC();
    ASSERT_NE(dc, plat::kNoDc);
    EXPECT_EQ(plat::GetDeviceCaps(dc, plat::LOGPIXELSX), 50);
    EXPECT_EQ(plat::GetDeviceCaps(dc, plat::HORZRES), 425);
    plat::DeleteDC(dc);

    // A damaged choice is a set-up error: message 1092.
    plat::PrintDialogRecord& record = GetPrinterDialogRecord();
    plat::GlobalFree(record.m_DevMode);
    // Four bytes are too few for a device mode. The old block is freed first, because the record
    // holds the only handle to it.
    record.m_DevMode = plat::GlobalAlloc(plat::GHND, 4);
    EXPECT_EQ(PrinterSetup(), 0);
    ASSERT_EQ(presenter.GetShown().size(), 1u);
    EXPECT_STREQ(presenter.GetShown()[0].m_Message.GetBuffer(), "An error occurred during Printer Setup.");

    // A lone block is dropped and the default printer used.
    plat::GlobalFree(record.m_DevNames);
    // Cleared after the free so that the record keeps no dangling handle; the damaged device mode
    // is then the only block left.
    record.m_DevNames = nullptr;
    const plat::DcHandle fallback = GetPrinterDC();
    ASSERT_NE(fallback, plat::kNoDc);
    // The default printer's resolution, not the 50 dpi chosen earlier.
    EXPECT_EQ(plat::GetDeviceCaps(fallback, plat::LOGPIXELSX), 100);
    plat::DeleteDC(fallback);
    SetErrorPresenter(nullptr);
}

TEST_F(PrintingTest, TheClipboardGetsTheCaptionedPictureAndThePalette) {
    const QVCDibHandle picture = Picture(64, 40, QVCColour(255, 0, 0), QVCRect(0, 0, 1, 1), QVCColour(255, 0, 0));
    const u8 red = Pixels8(picture).At(5, 5);
    ASSERT_EQ(CopyScreenAreaToClipboard(picture, 1), 1);
    const plat::MemoryHandle dib = plat::GetClipboardData(plat::CF_DIB);
    ASSERT_NE(dib, nullptr);
    const auto* header = static_cast<const plat::BitmapInfoHeader*>(plat::GlobalLock(dib));
    EXPECT_EQ(header->biHeight, 80); // bottom-up, one caption band
    // The caption may be wider than the 64-pixel picture and widen the bitmap.
    EXPECT_GE(header->biWidth, 64);
    EXPECT_EQ(plat::GlobalSize(dib), 1064 + header->biSizeImage);
    const u8* rows = reinterpret_cast<const u8*>(header) + 1064;
    // Row 5 from the top is stored row 80 - 1 - 5 = 74 in a bottom-up bitmap.
    EXPECT_EQ(rows[(80 - 1 - 5) * plat::DibStride(header->biWidth, 8) + 5], red);
    plat::GlobalUnlock(dib);
    const plat::PaletteHandle palette = plat::GetClipboardPalette();
    ASSERT_NE(palette, plat::kNoPalette);
    // The clipboard gets a palette of its own, not the handle that the display host goes on using.
    EXPECT_NE(palette, m_Host.m_Palette);
    u16 entries = 0;
    ASSERT_TRUE(plat::GetObject(palette, &entries));
    EXPECT_EQ(entries, 256);

    // While someone else holds the clipboard nothing changes and nothing leaks.
    ASSERT_TRUE(plat::OpenClipboard(plat::kNoWindow));
    const QVCDibHandle other = Picture(8, 8, QVCColour(0, 0, 255), QVCRect(0, 0, 1, 1), QVCColour(0, 0, 255));
    EXPECT_EQ(CopyScreenAreaToClipboard(other, 1), 0);
    // The same handle as before, so the refused copy left the earlier contents in place.
    EXPECT_EQ(plat::GetClipboardData(plat::CF_DIB), dib);
    plat::EmptyClipboard();
    plat::CloseClipboard();
    // With no bitmap to copy, the call answers 0.
    EXPECT_EQ(CopyScreenAreaToClipboard(QVCDibHandle(), 0), 0);
}

} // namespace
