// A panel of picture objects from a title, decoded from PNG and BMP files by the media store and painted
// through real slates into the headless screen.

#include "engine/hotspot.h"
#include "engine_fixture.h"
#include "graphics/display_host.h"
#include "engine/render_cache.h"
#include "graphics/window_slate.h"
#include "headless_desktop.h"
#include "picture_writer.h"
#include "program_palette_host.h"

#include <gtest/gtest.h>

namespace enginetest {
namespace {

// A page whose slates draw into its window.
class SlatePage : public TestPage {
public:
    using TestPage::TestPage;
    QVCSlate* CreateSlate() override { return new (std::nothrow) QVCWindowSlate(m_Window, 0, 0); }
    i16 ReleaseSlate(QVCSlate* slate) override {
        delete slate;
        return 1;
    }
};

// A page whose slates draw into its window within a clip rectangle.
class ClippedSlatePage : public SlatePage {
public:
    using SlatePage::SlatePage;
    QVCSlate* CreateSlate() override {
        QVCSlate* slate = SlatePage::CreateSlate();
        if (slate != nullptr) slate->GetDrawState()->SetClipRect(m_Clip);
        return slate;
    }
    QVCRect m_Clip;
};

class PicturePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDisplayHost(&m_Host);
        SetDrawingServices(nullptr); // the drawing library's own
    }
    void TearDown() override {
        m_World.m_Pages.clear();
        SetDisplayHost(nullptr);
    }
    SlatePage* OpenPage(const QVCRect& screenRect) {
        auto* definition = new QVCPageDefinition;
        definition->m_TemplateId = 1;
        auto page = std::make_unique<SlatePage>(definition, screenRect);
        SlatePage* p = page.get();
        m_World.m_Pages.push_back(std::move(page));
        m_World.m_Product.m_Open.push_back(p);
        m_World.m_Product.m_Current = p;
        return p;
    }
    // The colour the screen shows at a client position of the page.
    plat::PaletteEntry ScreenColour(const TestPage* page, i32 x, i32 y) {
        plat::Screen& screen = *plat::GetScreen();
        const u8 index = screen.Row(page->m_ScreenRect.top + y)[page->m_ScreenRect.left + x];
        return screen.Entry(index);
    }
    plat::PaletteEntry ProgramColour(u8 index) {
        plat::PaletteEntry e;
        GetShownPaletteEntries(m_Host.m_Palette, index, 1, &e);
        return e;
    }

    EngineFixture m_World;
    testsupport::ProgramPaletteHost m_Host;
};

u8 PictureIndex(int picture, int x, int y) {
    return static_cast<u8>(20 + picture * 50 + x + 3 * y);
}

TEST_F(PicturePanelTest, BitmapObjectsPaintTheirPictures) {
    // Picture 1 is a palette PNG, picture 2 a BMP (found as P2.dib after P2.png is missing), picture 3 a
    // PNG whose left half is the transparent index.
    testsupport::PngSpec png;
    png.width = 12;
    png.height = 8;
    png.colourType = 3;
    png.bitDepth = 8;
    for (int i = 0; i < 256; ++i)
        png.palette.push_back({static_cast<u8>(i), 0, 0});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            png.samples.push_back(PictureIndex(1, x, y));
    m_World.m_Drive.MakeFolder("PICS");
    const auto write = [&](const char* name, const testsupport::Bytes& b) {
        m_World.m_Drive.Write(name, std::string(b.begin(), b.end()));
    };
    write("PICS/P1.png", testsupport::WritePng(png));
    testsupport::BmpSpec bmp;
    bmp.width = 10;
    bmp.height = 6;
    bmp.colours.resize(256);
    bmp.pixels = testsupport::PackRows8(10, 6, false, [](int x, int y) { return PictureIndex(2, x, y); });
    write("PICS/P2.dib", testsupport::WriteBmp(bmp));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            png.samples[static_cast<std::size_t>(y) * 12 + x] = x < 6 ? 255 : PictureIndex(3, x, y);
    write("PICS/P3.png", testsupport::WritePng(png));

    std::vector<ObjectSpec> objects(4);
    const QVCRect rects[4] = {{10, 10, 22, 18}, {40, 10, 50, 16}, {10, 30, 22, 38}, {10, 30, 22, 38}};
    const std::int16_t ids[4] = {1, 2, 4, 3}; // picture 4 does not exist: its object draws nothing
    for (int i = 0; i < 4; ++i) {
        objects[i].classId = kPictureClass;
        objects[i].id = ids[i];
        objects[i].rect = rects[i];
    }
    objects[2].classId = kBoxClass; // a box of index 4 under the see-through picture
    objects[3].transparent = 1;
    ASSERT_TRUE(m_World.LoadTitle({PanelRecord(0, 1, objects)}));
    QVCPanelDefinition definition;
    definition.m_PanelId = 1;
    definition.m_Size = {100, 60};
    m_World.m_Product.m_PanelDefinitions.push_back(definition);
    SlatePage* page = OpenPage(QVCRect(100, 50, 300, 200));
    {
        // The program palette in the foreground, so that the screen shows its colours.
        const plat::DcHandle dc = plat::GetDC(page->m_Window);
        plat::SelectPalette(dc, m_Host.m_Palette, false);
        plat::RealizePalette(dc);
        plat::ReleaseDC(page->m_Window, dc);
    }
    QVCPanelObject* panel = m_World.AddPanel(page, 0);
    ASSERT_NE(panel, nullptr);
    const QVCRect all(0, 0, 100, 60);
    EXPECT_EQ(panel->Paint(nullptr, &all, 1), 1); // composed off screen, then copied

    const auto expect = [&](i32 x, i32 y, u8 index) {
        const plat::PaletteEntry seen = ScreenColour(page, x, y), want = ProgramColour(index);
        EXPECT_TRUE(seen.red == want.red && seen.green == want.green && seen.blue == want.blue)
            << x << "," << y << " should show index " << int(index);
    };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            expect(10 + x, 10 + y, PictureIndex(1, x, y));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            expect(40 + x, 10 + y, PictureIndex(2, x, y));
    // The box (filled with the colour nearest red 4) shows through the see-through half.
    const u8 box = static_cast<u8>(plat::GetNearestPaletteIndex(m_Host.m_Palette, plat::Rgb(4, 0, 0)));
    expect(10, 30, box);
    expect(15, 37, box);
    expect(16, 30, PictureIndex(3, 6, 0));
    expect(21, 37, PictureIndex(3, 11, 7));
}

TEST_F(PicturePanelTest, AHotspotsLightTintsThePictureThroughRealSlates) {
    // A background "Bitmap" box of the colour nearest red 4 over the panel, and a hotspot of mode 2 on it.
    ObjectSpec background;
    background.classId = kBitmapClass;
    background.id = 4;
    background.rect = QVCRect(0, 0, 100, 60);
    ASSERT_TRUE(m_World.LoadTitle({PanelRecord(0, 1, {background})}));
    QVCPanelDefinition definition;
    definition.m_PanelId = 1;
    definition.m_Size = {100, 60};
    m_World.m_Product.m_PanelDefinitions.push_back(definition);
    SlatePage* page = OpenPage(QVCRect(100, 50, 300, 200));
    {
        const plat::DcHandle dc = plat::GetDC(page->m_Window);
        plat::SelectPalette(dc, m_Host.m_Palette, false);
        plat::RealizePalette(dc);
        plat::ReleaseDC(page->m_Window, dc);
    }
    QVCPanelObject* panel = m_World.AddPanel(page, 0);
    ASSERT_NE(panel, nullptr);
    auto* hotspot = new QVCHotspot;
    hotspot->InitObject(panel, QVCClassName());
    hotspot->SetRect(QVCRect(20, 10, 60, 30));
    ASSERT_EQ(hotspot->SetIntProperty(kPropHighlight, 2), kPropertyDone);
    panel->GetObjects().Insert(hotspot);
    const QVCRect all(0, 0, 100, 60);
    ASSERT_EQ(panel->Paint(nullptr, &all, 1), 1);

    const u8 box = static_cast<u8>(plat::GetNearestPaletteIndex(m_Host.m_Palette, plat::Rgb(4, 0, 0)));
    const auto same = [&](i32 x, i32 y, u8 index) {
        const plat::PaletteEntry seen = ScreenColour(page, x, y), want = ProgramColour(index);
        return seen.red == want.red && seen.green == want.green && seen.blue == want.blue;
    };
    hotspot->Highlight(1);
    EXPECT_TRUE(same(20, 10, static_cast<u8>(box + 20))); // the tests' table of mode 2 adds 20
    EXPECT_TRUE(same(59, 29, static_cast<u8>(box + 20)));
    EXPECT_TRUE(same(60, 20, box));
    EXPECT_TRUE(same(19, 20, box));
    hotspot->Highlight(0);
    EXPECT_TRUE(same(20, 10, box));
    EXPECT_TRUE(same(59, 29, box));
}

TEST_F(PicturePanelTest, ARenderCacheKeepsThePanelSlatesClipSelectedWhileItLives) {
    ASSERT_TRUE(m_World.LoadTitle({PanelRecord(0, 1, {})}));
    QVCPanelDefinition definition;
    definition.m_PanelId = 1;
    definition.m_Size = {100, 60};
    m_World.m_Product.m_PanelDefinitions.push_back(definition);
    auto* pageDefinition = new QVCPageDefinition;
    pageDefinition->m_TemplateId = 1;
    auto owned = std::make_unique<ClippedSlatePage>(pageDefinition, QVCRect(100, 50, 300, 200));
    ClippedSlatePage* page = owned.get();
    page->m_Clip = QVCRect(5, 5, 30, 20);
    m_World.m_Pages.push_back(std::move(owned));
    m_World.m_Product.m_Open.push_back(page);
    m_World.m_Product.m_Current = page;
    QVCPanelObject* panel = m_World.AddPanel(page, 0);
    ASSERT_NE(panel, nullptr);
    const QVCRect area(0, 0, 100, 60);
    QVCRenderCache cache(panel, &area, 0, 0);
    QVCSlate* slate = cache.GetPanelSlate();
    ASSERT_NE(slate, nullptr);
    plat::Rect box;
    plat::GetClipBox(slate->GetDC(), &box);
    EXPECT_EQ(box, (plat::Rect{5, 5, 30, 20}));
}

} // namespace
} // namespace enginetest
