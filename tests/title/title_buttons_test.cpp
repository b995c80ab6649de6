#include "clearing_drawing.h"
#include "engine_fixture.h"
#include "title/title_buttons.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// Hears what a button tells it.
class Partner : public QVCDisplayObject {
public:
    i32 OnNotify(i32 code, QVCDisplayObject* sender) override {
        m_Heard.push_back({code, sender});
        return 1;
    }
    std::vector<std::pair<i32, QVCDisplayObject*>> m_Heard;
};

class TitleButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Drawer().m_Pictures = {"\\UP.dib", "\\DOWN.dib", "\\OVER.dib", "\\HELD.dib", "\\SET.dib", "\\GREY.dib"};
        std::vector<std::vector<std::uint8_t>> records;
        ObjectSpec spec;
        spec.rect = QVCRect(10, 20, 50, 60);
        spec.handlers = {{kOnClick, {{kLogAction, 7}}}};
        {
            testsupport::RecordWriter w;
            WriteObject(w, spec);
            w.String("up").String("down").String("").U16(0).U16(0).U16(1).String("over");
            records.push_back(w.Data());
        }
        {
            testsupport::RecordWriter w;
            WriteObject(w, spec);
            w.I16(0).I16(0).I16(0).I16(0); // no names in the table: given below
            records.push_back(w.Data());
        }
        ASSERT_TRUE(m_Objects.Open(records));
    }
    int Clicks() {
        m_Objects.m_World.Pump();
        const int n = static_cast<int>(Log().size());
        Log().clear();
        return n;
    }

    RecordPanel m_Objects;
    const QVCPoint m_Inside{20, 30}, m_Outside{100, 100};
};

// A child page that holds the button's page (it closes with it, does not survive it, does not float)
// keeps the mouse from the button, unless the button is always active.
TEST_F(TitleButtonsTest, ARollButtonIgnoresTheMouseWhileAChildPageHoldsItsPage) {
    auto* button = m_Objects.Load<QuarnRollButton>(0);
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->Prepare(), 1);
    const QVCDibHandle* normal = button->GetCurrentPicture();
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(button->GetSavedPicture().m_Bitmap, normal->m_Bitmap);
    EXPECT_EQ(button->HitTest(&m_Inside), 1); // the rectangle decides
    EXPECT_EQ(button->HitTest(&m_Outside), 0);

    TestPage* child = m_Objects.m_World.OpenPage(QVCRect(0, 0, 50, 50));
    ASSERT_TRUE(m_Objects.m_Page->AddChild(child));
    EXPECT_TRUE(button->IsBlockedByChildPage());
    EXPECT_EQ(button->OnMouseDown(&m_Inside), 1);
    EXPECT_EQ(button->GetCurrentPicture(), normal);
    EXPECT_EQ(button->OnClick(&m_Inside, 0), 1);
    EXPECT_EQ(Clicks(), 0);

    child->SetFloating(1); // a floating child holds nothing
    EXPECT_FALSE(button->IsBlockedByChildPage());
    child->SetFloating(0);
    button->SetStyle(kStyleAlwaysActive);
    EXPECT_FALSE(button->IsBlockedByChildPage());
    EXPECT_EQ(button->OnMouseDown(&m_Inside), 1);
    EXPECT_EQ(button->GetCurrentPicture(), &button->GetPressedPicture());
    EXPECT_EQ(button->OnClick(&m_Inside, 0), 1);
    EXPECT_EQ(Clicks(), 1);
    m_Objects.m_Page->RemoveChild(child);
}

// A button made in code takes its pictures and flags as the brief items make theirs. A transparent one
// without the rectangle-hit flag is hit only where its picture shows; with the flag, anywhere in its
// rectangle; one that starts disabled is disabled before its pictures are prepared.
TEST_F(TitleButtonsTest, ARollButtonMadeInCodeIsHitWhereItsPictureShows) {
    struct Case {
        u16 transparent, startDisabled, rectHit;
        int hits[3]; // the see-through first pixel, the next one, a point of the rectangle beyond the picture
    };
    const Case cases[] = {{1, 0, 0, {0, 1, 0}}, {1, 0, 1, {1, 1, 1}}, {1, 1, 1, {1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.transparent << c.startDisabled << c.rectHit);
        QuarnRollButton button;
        ASSERT_EQ(button.Init(&m_Objects.m_Panel, QVCClassName(), QVCRect(10, 20, 50, 60), QVCString("up"),
                              QVCString("down"), QVCString("over"), QVCString("grey"), c.transparent, c.startDisabled,
                              c.rectHit),
                  1);
        EXPECT_EQ(button.TestState(kStateDisabled) != 0, c.startDisabled != 0);
        TestPicture* picture = Drawer().PictureOf(&button.GetSavedPicture());
        ASSERT_NE(picture, nullptr);
        picture->m_Width = 4;
        picture->m_Height = 1;
        picture->m_Bits = {255, 7, 7, 7};
        const QVCPoint points[] = {{11, 21}, {12, 21}, {30, 40}};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(button.HitTest(&points[i]), c.hits[i]) << i;
        EXPECT_EQ(button.HitTest(&m_Outside), 0);
    }
}

// The held picture shows while the mouse is down; a release tells the partner wherever it is, and only a
// release inside fires "on_click"; pressed and disabled buttons rest on their own pictures.
TEST_F(TitleButtonsTest, AToggleButtonTellsItsPartnerOfEveryRelease) {
    auto* button = m_Objects.Load<ZibelBut>(1);
    ASSERT_NE(button, nullptr);
    const char* names[] = {"up", "held", "set", "grey"};
    for (int i = 0; i < 4; ++i) button->SetPictureName(static_cast<ZibelBut::Picture>(i), QVCString(names[i]));
    ASSERT_EQ(button->Prepare(), 1);
    Partner partner;
    button->m_Partner = &partner;
    Log().clear();

    EXPECT_EQ(button->OnMouseDown(&m_Inside), 1);
    EXPECT_EQ(button->GetShown(), &button->GetPicture(ZibelBut::kHeld));
    // (The fixture's drawing draws no pictures: the releases answer that the redraw failed.)
    button->OnClick(&m_Outside, 0);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_EQ(button->GetShown(), &button->GetPicture(ZibelBut::kNormal));
    button->OnClick(&m_Inside, 0);
    EXPECT_EQ(Clicks(), 1);
    ASSERT_EQ(partner.m_Heard.size(), 2u);
    EXPECT_EQ(partner.m_Heard[0], (std::pair<i32, QVCDisplayObject*>{ZibelBut::kClickedCode, button}));

    button->SetPressed(1);
    EXPECT_EQ(button->GetShown(), &button->GetPicture(ZibelBut::kPressed));
    button->SetState(kStateDisabled);
    EXPECT_EQ(button->OnMouseDown(&m_Inside), 1);
    EXPECT_EQ(button->OnClick(&m_Inside, 0), 1);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_EQ(partner.m_Heard.size(), 2u);
    EXPECT_EQ(button->Draw(nullptr, nullptr), 0); // no slate to draw on
    EXPECT_EQ(button->GetShown(), &button->GetPicture(ZibelBut::kDisabled));

    // A name that does not decode fails the prepare; going, the button tells its partner.
    button->SetPictureName(ZibelBut::kPressed, QVCString("missing"));
    EXPECT_EQ(button->Prepare(), 0);
    m_Objects.m_Panel.GetObjects().Remove(button); // the panel's list deletes it
    ASSERT_EQ(partner.m_Heard.size(), 3u);
    EXPECT_EQ(partner.m_Heard[2].first, ZibelBut::kGoneCode);
}

// The drawing service lets a toggle button's pictures go: each loaded one is given to ClearDib.
TEST_F(TitleButtonsTest, AToggleButtonReleasesItsPicturesThroughTheDrawingService) {
    ClearingDrawing drawing;
    drawing.m_Pictures = Drawer().m_Pictures;
    SetDrawingServices(&drawing);
    auto* button = m_Objects.Load<ZibelBut>(1);
    ASSERT_NE(button, nullptr);
    const char* names[] = {"up", "held", "set", "grey"};
    for (int i = 0; i < 4; ++i)
        button->SetPictureName(static_cast<ZibelBut::Picture>(i), QVCString(names[i]));
    ASSERT_EQ(button->Prepare(), 1);
    button->ReleaseBitmapNames();
    EXPECT_EQ(drawing.m_Cleared,
              (std::vector<std::string>{"\\UP.dib", "\\HELD.dib", "\\SET.dib", "\\GREY.dib"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(drawing.IsDibLoaded(&button->GetPicture(static_cast<ZibelBut::Picture>(i))), 0) << i;
    EXPECT_EQ(button->GetShown(), nullptr);
    SetDrawingServices(&Drawer());
}

// A button whose pictures cannot be loaded still works: a release tells its partner and fires "on_click",
// and answers 0 only for the redraw that failed; moves answer 1.
TEST_F(TitleButtonsTest, AButtonWithoutItsPicturesStillTellsAndFires) {
    auto* button = m_Objects.Load<ZibelBut>(1);
    ASSERT_NE(button, nullptr);
    const char* names[] = {"up", "held", "missing", ""};
    for (int i = 0; i < 4; ++i) button->SetPictureName(static_cast<ZibelBut::Picture>(i), QVCString(names[i]));
    Partner partner;
    button->m_Partner = &partner;
    Log().clear();
    EXPECT_EQ(button->OnMouseMove(&m_Inside), 1);
    button->OnMouseDown(&m_Inside);
    EXPECT_EQ(button->OnClick(&m_Inside, 0), 0); // nothing to redraw with
    EXPECT_EQ(Clicks(), 1);
    ASSERT_EQ(partner.m_Heard.size(), 1u);
    EXPECT_EQ(partner.m_Heard[0].first, ZibelBut::kClickedCode);
    button->m_Partner = nullptr;
    m_Objects.m_Panel.GetObjects().Remove(button);
}

// A controlling object that goes before its button is never told of a click or of the button's end.
TEST_F(TitleButtonsTest, APartnerThatGoesFirstIsForgotten) {
    auto* button = m_Objects.Load<ZibelBut>(1);
    ASSERT_NE(button, nullptr);
    auto* partner = new Partner;
    button->m_Partner = partner;
    ZibelBut other;
    other.m_Partner = button->m_Partner;
    delete partner;
    EXPECT_EQ(button->m_Partner, nullptr);
    EXPECT_EQ(other.m_Partner, nullptr);
    button->OnClick(&m_Inside, 0);
    m_Objects.m_Panel.GetObjects().Remove(button);
}

} // namespace
