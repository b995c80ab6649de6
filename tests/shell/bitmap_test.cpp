// The "Bitmap" display object on a panel of the engine's test world, its pictures decoded from PNG files by
// the media store into real bitmaps.

#include "engine/product.h"
#include "engine/shell_services.h"
#include "engine_fixture.h"
#include "graphics/display_host.h"
#include "graphics/dib.h"
#include "picture_writer.h"
#include "program_palette_host.h"
#include "shell/bitmap.h"
#include "shell/entry_point.h"

#include <gtest/gtest.h>

namespace enginetest {
namespace {

// The data folder is the root of the test drive.
class DataOnT : public QVCShellServices {
public:
    QVCString GetDataPath() override { return "T:"; }
};

class BitmapTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDisplayHost(&m_Host);
        SetDrawingServices(nullptr); // the drawing library's own
        m_PreviousShell = SetShellServices(&m_Shell);
        // P1: 100 x 50, its left half the transparent index.
        testsupport::PngSpec png;
        png.width = 100;
        png.height = 50;
        png.colourType = 3;
        png.bitDepth = 8;
        for (int i = 0; i < 256; ++i)
            png.palette.push_back({static_cast<u8>(i), 0, 0});
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
                png.samples.push_back(x < 50 ? 255 : 30);
        const testsupport::Bytes bytes = testsupport::WritePng(png);
        m_Objects.m_World.m_Drive.MakeFolder("PICS");
        m_Objects.m_World.m_Drive.Write("PICS/P1.png", std::string(bytes.begin(), bytes.end()));

        ASSERT_TRUE(m_Objects.Open({}));
        m_Objects.m_Page->Definition()->m_ResourceFolder = "PICS\\";
    }
    void TearDown() override {
        SetShellServices(m_PreviousShell);
        SetDisplayHost(nullptr);
    }
    // A bitmap at (10, 20) in the panel showing the picture of the name.
    QVCBitmap* Make(const char* name) {
        auto* bitmap = new QVCBitmap;
        bitmap->InitObject(&m_Objects.m_Panel, QVCClassName());
        bitmap->SetRect(QVCRect(10, 20, 10, 20));
        bitmap->SetPicture(name, 0);
        m_Objects.m_Panel.GetObjects().Insert(bitmap);
        return bitmap;
    }

    testsupport::ProgramPaletteHost m_Host;
    DataOnT m_Shell;
    QVCShellServices* m_PreviousShell = nullptr;
    RecordPanel m_Objects;
};

TEST_F(BitmapTest, PicturesOfOneNameShareOneCacheEntryUntilTheLastGoes) {
    QVCBitmap* first = Make("p1");
    QVCBitmap* second = Make("P1");
    ASSERT_NE(first->GetEntry(), nullptr);
    EXPECT_EQ(first->GetEntry(), second->GetEntry());
    EXPECT_EQ(first->GetEntry()->m_References, 2u);
    EXPECT_EQ(GetBitmapCache().GetCount(), 1);
    // The rectangle takes the picture's size.
    EXPECT_EQ(first->GetRect(), QVCRect(10, 20, 110, 70));
    const plat::BitmapHandle shared = first->GetDIB().m_Bitmap;
    EXPECT_EQ(GetBitmapWidth(shared), 100);

    m_Objects.m_Panel.GetObjects().Remove(first);
    ASSERT_EQ(GetBitmapCache().GetCount(), 1);
    EXPECT_EQ(second->GetEntry()->m_References, 1u);
    EXPECT_EQ(GetBitmapWidth(shared), 100); // still there
    m_Objects.m_Panel.GetObjects().Remove(second);
    EXPECT_EQ(GetBitmapCache().GetCount(), 0);
}

TEST_F(BitmapTest, HiddenBitmapsDrawNothingAndTransparentOnesAreHitOnlyOnTheirColours) {
    QVCBitmap* bitmap = Make("P1");
    ASSERT_EQ(bitmap->SetBoolProperty(kPropVisible, 0), kPropertyDone);
    EXPECT_EQ(bitmap->Draw(nullptr, nullptr), 1);

    // The pixel tested is the one up and to the left by one.
    const QVCPoint clear(30, 30), solid(100, 30);
    EXPECT_EQ(bitmap->HitTest(&clear), 1);
    bitmap->SetTransparent();
    EXPECT_EQ(bitmap->HitTest(&clear), 0);
    EXPECT_EQ(bitmap->HitTest(&solid), 1);

    u32 label = 0;
    EXPECT_EQ(bitmap->GetPropertyInfo(kPropDisabled, &label), 0u);
    EXPECT_EQ(bitmap->GetPropertyInfo(24, &label), 3u);
    EXPECT_EQ(label, 1323u);

    // A picture that cannot be had keeps the old one and answers 6.
    const QVCString missing("PICS\\NONE");
    EXPECT_EQ(bitmap->SetStringProperty(24, &missing), 6);
    QVCString name;
    EXPECT_EQ(bitmap->GetStringProperty(24, &name), kPropertyDone);
    EXPECT_STREQ(name.GetBuffer(), "P1");
    EXPECT_NE(bitmap->GetEntry(), nullptr);
}

TEST_F(BitmapTest, ARecordWhoseNameIsCutShortStillLoadsWithoutAPicture) {
    ObjectSpec spec;
    spec.rect = QVCRect(10, 20, 10, 20);
    testsupport::RecordWriter w;
    WriteObject(w, spec);
    w.ClassHeader("QVCBitmap").StringWithLength(10, "PIC"); // the record ends inside the name
    QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
    auto* bitmap = new QVCBitmap;
    EXPECT_EQ(bitmap->Load(&s, &m_Objects.m_Panel, QVCClassName()), 1);
    m_Objects.m_Panel.GetObjects().Insert(bitmap);
    EXPECT_EQ(bitmap->Prepare(), 0);
    EXPECT_EQ(bitmap->Draw(nullptr, nullptr), 0);
    const QVCPoint p(10, 20);
    EXPECT_EQ(bitmap->HitTest(&p), 0);
}

TEST_F(BitmapTest, ReleasingTheCacheAtExitDeletesEveryPicture) {
    QVCBitmap* bitmap = Make("P1");
    const plat::BitmapHandle picture = bitmap->GetDIB().m_Bitmap;
    ASSERT_EQ(GetBitmapWidth(picture), 100);
    // A reference that nothing gives back (as a leaked object's would) keeps the entry after its object.
    ASSERT_NE(GetBitmapCache().FindAndAddRef("P1"), nullptr);
    m_Objects.m_Panel.GetObjects().Remove(bitmap);
    ASSERT_EQ(GetBitmapCache().GetCount(), 1);
    ShutdownApplication(); // the program's last step
    EXPECT_EQ(GetBitmapCache().GetCount(), 0);
    EXPECT_EQ(GetBitmapWidth(picture), 0); // deleted
}

TEST_F(BitmapTest, NamesSetWhileAuthoringJoinTheStringTable) {
    QVCBitmap* bitmap = Make("P1");
    {
        QVCApplication app; // not started: its words as a program sets them
        SetApplication(&app);
        app.SetCompiledData(1);
        const QVCString compiled("PICS\\A");
        EXPECT_EQ(bitmap->SetStringProperty(24, &compiled), 6);
        EXPECT_EQ(app.GetAddedStrings().GetCount(), 0);
        app.SetCompiledData(0);
        const QVCString authored("PICS\\B");
        EXPECT_EQ(bitmap->SetStringProperty(24, &authored), 6);
        EXPECT_EQ(bitmap->SetStringProperty(24, &authored), 6);
        ASSERT_EQ(app.GetAddedStrings().GetCount(), 1); // added once
        EXPECT_STREQ(app.GetAddedStrings().GetAt(0)->GetBuffer(), "PICS\\B");
        SetApplication(nullptr);
    }
    EXPECT_NE(bitmap->GetEntry(), nullptr);
}

} // namespace
} // namespace enginetest
