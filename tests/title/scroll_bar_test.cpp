#include "component_fixture.h"
#include "component_writer.h"
#include "components/collage.h"
#include "components/component_names.h"
#include "components/partner_codes.h"
#include "engine_fixture.h"
#include "title/scroll_bar.h"

#include <gtest/gtest.h>
#include <algorithm>

using namespace enginetest;
using namespace componenttest;

namespace {

// Records each bitmap drawn: the picture's name, where it went and from where in the picture.
class RecordingDrawing : public TestDrawing {
public:
    // Entries stand in drawing order, so a test can check what covers what. Of the source point
    // only y is kept: a strip cut from a tile starts part way down it, as in "b3 10,41-26,44 from
    // 5".
    i16 DrawBitmap(QVCSlate*, const QVCRect& dest, QVCPoint source, const QVCDibHandle* dib, u16) override {
        const TestPicture* picture = PictureOf(dib);
        m_Drawn.push_back((picture ? picture->m_Path : std::string("?")) + " " + std::to_string(dest.left) + "," +
                          std::to_string(dest.top) + "-" + std::to_string(dest.right) + "," +
                          std::to_string(dest.bottom) + " from " + std::to_string(source.y));
        return 1;
    }
    std::vector<std::string> m_Drawn;
};

// A text column stand-in: its own line step of 7 and page step of 30 within 0..300.
class FakeColumn : public QVCDisplayObject, public QVCScrolledText {
public:
    void TextLineUp() override { Move(-7, "line up"); }
    void TextLineDown() override { Move(7, "line down"); }
    void TextPageUp() override { Move(-30, "page up"); }
    void TextPageDown() override { Move(30, "page down"); }
    i32 GetTextPosition() override { return m_Position; }
    // The call is noted even when the clamp leaves the position where it was, so m_Calls counts
    // commands and not movements.
    void Move(i32 by, const char* what) {
        m_Position = std::clamp(m_Position + by, 0, 300);
        m_Calls.push_back(what);
    }
    i32 m_Position = 0;
    std::vector<std::string> m_Calls;
};

class ScrollBarTest : public ::testing::Test {
protected:
    // The bars draw through whatever drawing services are set. TearDown puts the shared ones back
    // because m_Drawing is destroyed with the fixture and must not stay installed.
    void SetUp() override { SetDrawingServices(&m_Drawing); }
    void TearDown() override { SetDrawingServices(&Drawer()); }

    // A bar at rect on the panel (window 5), from the record; prepared, with the bitmaps of the sizes given
    // (width 0: none) and the recording partner as its target.
    template <class Bar = ScrollBar>
    Bar* Make(testsupport::ScrollBarRecord record, std::vector<std::pair<i32, i32>> sizes = {},
              QVCRect rect = QVCRect(10, 0, 26, 100)) {
        ObjectSpec spec;
        spec.window = 5;
        spec.rect = rect;
        spec.tail = testsupport::ScrollBarTail(record);
        testsupport::RecordWriter w;
        WriteObject(w, spec);
        // Returns null when the record does not open, the object does not load or Prepare refuses
        // it. Tests of bad values rely on that null, the others assert against it.
        if (!m_Objects.Open({w.Data()})) return nullptr;
        Bar* bar = m_Objects.Load<Bar>(0);
        if (bar == nullptr || bar->Prepare() != 1) return nullptr;
        // Missing sizes become 0x0 here, so the loop can index each slot and leaves those without
        // a width as empty handles.
        sizes.resize(ScrollBar::kBitmapCount);
        QVCDibHandle bitmaps[ScrollBar::kBitmapCount];
        for (i32 i = 0; i < ScrollBar::kBitmapCount; ++i)
            if (sizes[i].first > 0)
                bitmaps[i] = m_Drawing.MakePicture("b" + std::to_string(i), sizes[i].first, sizes[i].second, {});
        bar->SetBitmaps(bitmaps);
        bar->SetNotifyTarget(&m_Partner);
        bar->Open();
        // Codes sent while the bar was set up are dropped: a test sees only those its own steps
        // cause.
        m_Partner.m_Codes.clear();
        return bar;
    }
    // Sets where the pointer is without sending the bar a mouse message. A later tick can then
    // find the pointer off the pressed part.
    void MoveMouse(i32 x, i32 y) {
        m_Objects.m_World.Input("0 move " + std::to_string(x) + " " + std::to_string(y) + "\n");
    }
    // The pointer is moved first so that it agrees with the point in the message; otherwise the
    // next tick could take the press as having left its part.
    void Press(ScrollBar* bar, i32 x, i32 y) {
        MoveMouse(x, y);
        const QVCPoint p(x, y);
        bar->OnMouseDown(&p);
    }
    void Tick(ScrollBar* bar, int n = 1) {
        const QVCTimerMessage tick;
        for (int i = 0; i < n; ++i) bar->OnTimer(&tick);
    }
    static std::string Text(const QVCRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }

    // Arrows 16x12, thumb 16x20, track 16x8: track 12..88, thumb way 57 pixels.
    const std::vector<std::pair<i32, i32>> m_Standard = {{16, 12}, {16, 12}, {16, 20}, {16, 8}};
    // The order of these members matters. They are destroyed from the last to the first, so the
    // panel and the bars it owns go while the partner they notify, the host that runs their timers
    // and the drawing still exist.
    RecordingDrawing m_Drawing;
    FakeHost m_Host;
    RecordingPartner m_Partner;
    RecordPanel m_Objects;
};

// Without a thumb bitmap the thumb is a square as wide as the bar: 20x20 in the first case. The
// pixel span counts the places the thumb's top can take, both ends included: 88 - 12 - 20 + 1 = 57
// with all four bitmaps, 100 - 20 + 1 = 81 with none.
TEST_F(ScrollBarTest, PartsAreLaidOutFromTheBitmapsWithTheFirstWidthFound) {
    struct Case {
        const char* what;
        std::vector<std::pair<i32, i32>> sizes;
        QVCRect rect;
        const char* up;
        const char* down;
        const char* track;
        const char* thumb;
        const char* pageDown;
        i32 right;
        i32 pixelSpan;
    };
    // With only a thumb bitmap the arrows and the track keep the object's width of 30, while the
    // thumb, the page area and the bar's right edge take the thumb's 12. A thumb of 200 on a track
    // of 76 would give a negative span, which is held at 1, and leaves an empty page-down area at
    // 88.
    const Case cases[] = {
        {"no bitmaps", {}, QVCRect(10, 0, 30, 100), "10,0-30,0", "10,100-30,100", "10,0-30,100", "10,0-30,20",
         "10,20-30,100", 30, 81},
        {"all four", m_Standard, QVCRect(10, 0, 40, 100), "10,0-26,12", "10,88-26,100", "10,12-26,88",
         "10,12-26,32", "10,32-26,88", 26, 57},
        {"thumb only", {{0, 0}, {0, 0}, {12, 30}}, QVCRect(10, 0, 40, 100), "10,0-40,0", "10,100-40,100",
         "10,0-40,100", "10,0-22,30", "10,30-22,100", 22, 71},
        {"thumb taller than the track", {{16, 12}, {16, 12}, {16, 200}}, QVCRect(10, 0, 40, 100), "10,0-26,12",
         "10,88-26,100", "10,12-26,88", "10,12-26,212", "10,88-26,88", 26, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollBar* bar = Make({}, c.sizes, c.rect);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(Text(bar->GetPartRect(ScrollBar::kUpArrow)), c.up);
        EXPECT_EQ(Text(bar->GetPartRect(ScrollBar::kDownArrow)), c.down);
        EXPECT_EQ(Text(bar->GetPartRect(ScrollBar::kTrack)), c.track);
        EXPECT_EQ(Text(bar->GetPartRect(ScrollBar::kThumb)), c.thumb);
        EXPECT_EQ(Text(bar->GetPartRect(ScrollBar::kPageDown)), c.pageDown);
        EXPECT_EQ(bar->GetRect().right, c.right);
        EXPECT_EQ(bar->GetPixelSpan(), c.pixelSpan);
        // The thumb never leaves its place at the top when it cannot move, whatever the position.
        bar->ScrollTo(100);
        if (c.pixelSpan == 1) {
            EXPECT_EQ(bar->GetPartRect(ScrollBar::kThumb).top, 12);
        }
    }
}

TEST_F(ScrollBarTest, RepeatValuesAndPageSizesOutsideTheirRulesAreRefused) {
    struct Case {
        i16 a, b, c, d;
        u16 accepted;
    };
    // The second and third values must each lie from 1 to the first, but need no order between
    // themselves: 5 2 3 is accepted. The fourth may reach 4680.
    const Case cases[] = {{1, 1, 1, 1, 1}, {5, 2, 3, 8, 1}, {1, 2, 1, 1, 0}, {1, 0, 1, 1, 0},
                          {1, 1, 2, 1, 0}, {1, 1, 0, 1, 0}, {1, 1, 1, 4680, 1}, {1, 1, 1, 4681, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c) + " " +
                     std::to_string(c.d));
        testsupport::ScrollBarRecord record;
        record.a = c.a, record.b = c.b, record.c = c.c, record.d = c.d;
        // A bar whose record has bad values fails to prepare.
        EXPECT_EQ(Make(record) != nullptr, c.accepted == 1);
    }
    ScrollBar* bar = Make({});
    ASSERT_NE(bar, nullptr);
    // Refused because 3 is above the first value, 2. A refused call returns 0, and a refused page
    // size leaves the old one, 10, in place. A page size that is too large is not refused but cut:
    // 500 becomes 100.
    EXPECT_EQ(bar->SetRepeatValues(2, 3, 1, 1), 0);
    EXPECT_EQ(bar->ChangePageSize(0), 0);
    EXPECT_EQ(bar->GetPageSize(), 10);
    EXPECT_EQ(bar->ChangePageSize(500), 1);
    EXPECT_EQ(bar->GetPageSize(), 100);
}

// Records at the ends of their numbers' ranges: every press, repeat, drag and drawing keeps the position
// within the range, the page size within what an i32 holds, and no sum overflows.
TEST_F(ScrollBarTest, RecordsAtTheEndsOfTheirRangesScrollWithinThem) {
    struct Case {
        const char* what;
        std::uint32_t page;
        std::int32_t minimum, maximum, start;
        QVCRect rect;
        i32 pageSize;
    };
    const QVCRect usual(10, 0, 26, 100);
    // Its width and height are 2^32 - 1, more than an i32 holds, so right - left cannot be worked
    // out in 32 bits.
    const QVCRect huge(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    // A page taken from the record follows other rules than ChangePageSize: it may be 0, and it is
    // cut only to INT32_MAX, even where the range is just 0..1000. The record's field is unsigned,
    // so 2^31 and above would turn negative if copied as they are.
    const Case cases[] = {
        {"a page of 2^31", 0x80000000u, 0, 1000, 500, usual, INT32_MAX},
        {"a page of 2^32 - 1", 0xFFFFFFFFu, 0, 1000, 500, usual, INT32_MAX},
        {"a page of 0", 0, 0, 1000, 500, usual, 0},
        {"the whole i32 range, paged by its largest", 0x7FFFFFFFu, INT32_MIN, INT32_MAX, 0, usual, INT32_MAX},
        {"the whole i32 range from its ends", 0x80000000u, INT32_MIN, INT32_MAX, INT32_MIN, usual, INT32_MAX},
        {"an inverted range", 0x80000000u, INT32_MAX, INT32_MIN, INT32_MAX, usual, INT32_MAX},
        {"a bar as large as an i32 reaches", 0x80000000u, INT32_MIN, INT32_MAX, INT32_MAX, huge, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScrollBarRecord record;
        record.page = c.page;
        record.minimum = c.minimum;
        record.maximum = c.maximum;
        record.start = c.start;
        ScrollBar* bar = Make(record, m_Standard, c.rect);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetPageSize(), c.pageSize);
        // The record may give its ends the wrong way round, so the limits to check against are
        // sorted here.
        const i32 low = std::min(c.minimum, c.maximum), high = std::max(c.minimum, c.maximum);
        const QVCRect parts = bar->GetRect();
        const i32 x = parts.left + 2;
        const QVCRect thumb = bar->GetPartRect(ScrollBar::kThumb);
        const QVCRect track = bar->GetPartRect(ScrollBar::kTrack);
        // These points are taken from the layout before the first press. The thumb moves as the
        // loop goes on, so a later point may hit a page area instead of the thumb; the checks hold
        // for whichever part it meets.
        for (i32 y : {parts.top, thumb.top - 1, thumb.top, track.bottom - 1, parts.bottom - 1}) {
            Press(bar, x, y);
            Tick(bar, 30);
            EXPECT_GE(bar->GetPosition(), std::min(low, high)) << y;
            EXPECT_LE(bar->GetPosition(), high) << y;
            const QVCPoint moved(x, y + 7);
            bar->OnMouseMove(&moved);
            const QVCPoint released(x, y);
            // The release ends the press or drag, so the next point starts from a bar that is not
            // held.
            bar->OnClick(&released, 0);
            EXPECT_GE(bar->GetPosition(), low) << y;
            EXPECT_LE(bar->GetPosition(), high) << y;
        }
        // Added plainly to a position near the end of the i32 range, either amount would overflow.
        bar->ScrollBy(INT32_MIN);
        bar->ScrollBy(INT32_MAX);
        // The area is kept small on purpose: the track of the largest bar is about 2^32 pixels
        // high and would take some 500 million tiles of 8 pixels. The recording drawing ignores
        // the slate, so null will do.
        const QVCRect screen(-2000, -2000, 2000, 2000);
        EXPECT_EQ(bar->Draw(nullptr, &screen), 1);
    }
}

TEST_F(ScrollBarTest, AHeldArrowStepsAtOnceThenOnTheThirdTickAndSpeedsUpEveryTenthRepeat) {
    for (i16 d : {1, 2}) {
        SCOPED_TRACE(d);
        testsupport::ScrollBarRecord record;
        record.maximum = 1000;
        record.d = d;
        ScrollBar* bar = Make(record, m_Standard);
        ASSERT_NE(bar, nullptr);
        // Drops the calls made before the press, so the list compared below holds only the timer
        // start that the press causes.
        m_Host.m_Calls.clear();
        Press(bar, 15, 95); // the down arrow
        EXPECT_EQ(bar->GetPressedPart(), ScrollBar::kDownArrow);
        EXPECT_EQ(m_Host.m_Calls, std::vector<std::string>{"start 100"});
        // Entry 0 is the position just after the press and entry n the one after tick n, which
        // lets the expected lists be read by tick number. With D = 2, entry 11 is 10 and entry 12
        // is 12.
        std::vector<i32> positions{bar->GetPosition()};
        for (int tick = 0; tick < 24; ++tick) {
            Tick(bar);
            positions.push_back(bar->GetPosition());
        }
        // Ticks 1 and 2 wait; then one step a tick; with D = 2 the tenth repeat (tick 12) moves by 2 and
        // the twentieth (tick 22) by 3.
        const std::vector<i32> expected =
            d == 1 ? std::vector<i32>{1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                      22, 23}
                   : std::vector<i32>{1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 33,
                                      36, 39};
        EXPECT_EQ(positions, expected);
        const QVCPoint up(15, 95);
        bar->OnClick(&up, 0);
        EXPECT_EQ(bar->GetPressedPart(), ScrollBar::kNone);
        EXPECT_FALSE(bar->IsTimerActive());
        EXPECT_EQ(m_Host.m_Calls.back(), "stop");
    }
    // Growth is the same in both directions, only the sign differs, and it is held at 4095 either
    // way: 4000 gives 4095 and not something near twice that.
    EXPECT_EQ(ScrollBar::GrowStep(1), 2);
    EXPECT_EQ(ScrollBar::GrowStep(9), 16);
    EXPECT_EQ(ScrollBar::GrowStep(-1), -2);
    EXPECT_EQ(ScrollBar::GrowStep(-5), -9);
    EXPECT_EQ(ScrollBar::GrowStep(4000), 4095);
    EXPECT_EQ(ScrollBar::GrowStep(-4000), -4095);
}

TEST_F(ScrollBarTest, PageAreasStepByThePageAndLeavingThePartEndsTheRepeatForGood) {
    testsupport::ScrollBarRecord record;
    record.maximum = 200;
    record.start = 100;
    ScrollBar* bar = Make(record, m_Standard);
    ASSERT_NE(bar, nullptr);
    // Thumb at 12 + 57 x 100 / 200 = 40.5, rounded up to 41.
    EXPECT_EQ(Text(bar->GetPartRect(ScrollBar::kThumb)), "10,41-26,61");
    Press(bar, 15, 20); // above the thumb
    EXPECT_EQ(bar->GetPressedPart(), ScrollBar::kPageUp);
    EXPECT_EQ(bar->GetPosition(), 90);
    EXPECT_EQ(m_Partner.m_Codes, std::vector<std::string>{"7 90"});
    // Two ticks wait and the third repeats the step, so three ticks make one more page: 90 to 80.
    Tick(bar, 3);
    EXPECT_EQ(bar->GetPosition(), 80);
    // No mouse message is sent here. The tick itself compares the pointer with the pressed part
    // and ends the press, giving up both the timer and the capture.
    MoveMouse(100, 20); // off the bar
    Tick(bar);
    EXPECT_EQ(bar->GetPressedPart(), ScrollBar::kNone);
    EXPECT_FALSE(bar->IsTimerActive());
    EXPECT_FALSE(bar->IsCaptured());
    MoveMouse(15, 20); // back: nothing starts again
    const QVCPoint back(15, 20);
    bar->OnMouseMove(&back);
    Tick(bar, 5);
    EXPECT_EQ(bar->GetPosition(), 80);

    // At 80 the thumb's top is 12 + 57 x 80 / 200 = 34.8, rounded to 35, and its bottom 55, so y
    // 80 lies in the page-down area.
    Press(bar, 15, 80); // below the thumb
    EXPECT_EQ(bar->GetPressedPart(), ScrollBar::kPageDown);
    EXPECT_EQ(bar->GetPosition(), 90);
}

TEST_F(ScrollBarTest, ABarWhoseCaptureGoesElsewhereNeverStaysPressed) {
    testsupport::ScrollBarRecord record;
    record.maximum = 200;
    ScrollBar* bar = Make(record, m_Standard);
    ASSERT_NE(bar, nullptr);
    Press(bar, 15, 95);
    ASSERT_TRUE(bar->IsCaptured());
    Product().ReleaseMouseCapture(); // as when another window takes the mouse
    // The third tick is the one that would repeat the step. The position staying at 1 shows that
    // the press ended before it.
    Tick(bar, 3);
    EXPECT_EQ(bar->GetPressedPart(), ScrollBar::kNone);
    EXPECT_FALSE(bar->IsTimerActive());
    EXPECT_EQ(bar->GetPosition(), 1);

    // At position 1 the thumb is still at the top: 57 x 1 / 200 is 0.285, which rounds to 0.
    Press(bar, 15, 20); // the thumb (at 12..32)
    ASSERT_TRUE(bar->IsDragging());
    // This time the capture is lost inside the panel, and the bar finds out at its next mouse
    // move. That move must end the drag without being used: y 60 would otherwise scroll the bar.
    m_Objects.m_Panel.SetCaptureObject(&m_Partner);
    const QVCPoint p(15, 60);
    bar->OnMouseMove(&p);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(bar->GetPosition(), 1);
    // The panel's capture is given back so that the next press can take it.
    m_Objects.m_Panel.ClearCaptureObject();

    // Disabling a held bar ends its press as well.
    Press(bar, 15, 95);
    bar->Disable();
    EXPECT_EQ(bar->GetPressedPart(), ScrollBar::kNone);
    EXPECT_FALSE(bar->IsTimerActive());
}

TEST_F(ScrollBarTest, DraggingTheThumbRoundsThroughThePixelWayAndReachesTheEnds) {
    for (u16 notify : {1, 0}) {
        SCOPED_TRACE(notify);
        testsupport::ScrollBarRecord record;
        record.maximum = 200;
        record.notifyWhileDragging = notify;
        ScrollBar* bar = Make(record, m_Standard);
        ASSERT_NE(bar, nullptr);
        Press(bar, 15, 20);
        ASSERT_TRUE(bar->IsDragging());
        EXPECT_EQ(bar->GetPosition(), 0); // a press on the thumb does not step
        // value = (200 x (y - 10 - 12) x 2 / 57 + 1) >> 1
        const std::pair<i32, i32> moves[] = {{22, 0}, {23, 4}, {24, 7}, {50, 98}, {79, 200}, {140, 200},
                                             {0, 0}, {51, 102}};
        for (auto [y, value] : moves) {
            const QVCPoint p(15, y);
            bar->OnMouseMove(&p);
            EXPECT_EQ(bar->GetPosition(), value) << y;
        }
        // Eight codes for eight moves, although the moves to 22 and 140 leave the value as it was.
        // With the flag off the drag is silent until the release, which sends the final value in
        // both cases.
        EXPECT_EQ(m_Partner.m_Codes.size(), notify ? 8u : 0u);
        const QVCPoint end(15, 51);
        bar->OnClick(&end, 0);
        EXPECT_FALSE(bar->IsDragging());
        ASSERT_FALSE(m_Partner.m_Codes.empty());
        EXPECT_EQ(m_Partner.m_Codes.back(), "7 102");
    }
}

// A range that does not start at 0 maps its minimum to the track's top and its maximum to the lowest place
// the thumb fits, never past the track's end; a drag gives values of that range.
TEST_F(ScrollBarTest, ARangeAwayFromZeroStaysOnTheTrack) {
    testsupport::ScrollBarRecord record;
    record.minimum = 100;
    record.maximum = 300;
    record.start = 100;
    ScrollBar* bar = Make(record, m_Standard);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetPartRect(ScrollBar::kThumb).top, 12);
    bar->ScrollTo(300);
    // The sum gives 12 + 57 = 69, but a thumb of 20 fits no lower than 68 on a track that ends at
    // 88, so its top is held there.
    EXPECT_EQ(bar->GetPartRect(ScrollBar::kThumb).bottom, bar->GetPartRect(ScrollBar::kTrack).bottom);
    bar->ScrollTo(200);
    EXPECT_EQ(bar->GetPartRect(ScrollBar::kThumb).top, 12 + 29); // 57 x 100 / 200, rounded
    Press(bar, 15, 45);
    ASSERT_TRUE(bar->IsDragging());
    // The drag works on the distance from the minimum and then adds it: y 23 gives 4, hence 104.
    for (auto [y, value] : {std::pair{22, 100}, {23, 104}, {79, 300}}) {
        const QVCPoint p(15, y);
        bar->OnMouseMove(&p);
        EXPECT_EQ(bar->GetPosition(), value) << y;
    }
}

TEST_F(ScrollBarTest, AnEmptyRangeKeepsTheThumbAtTheTopAndADisabledBarIgnoresPresses) {
    testsupport::ScrollBarRecord record;
    record.maximum = 0;
    ScrollBar* bar = Make(record, m_Standard);
    ASSERT_NE(bar, nullptr);
    // With both ends at 0 the range is zero, and placing the thumb must not divide by it.
    bar->ScrollTo(50);
    EXPECT_EQ(bar->GetPartRect(ScrollBar::kThumb).top, 12);
    // A range with nothing to scroll disables the bar, and a range with room enables it again
    // below. The press in between must neither take a part nor start a timer.
    bar->SetRangeAndPage(0, 0, 5);
    EXPECT_FALSE(bar->IsEnabled());
    Press(bar, 15, 95);
    EXPECT_EQ(bar->GetPressedPart(), ScrollBar::kNone);
    EXPECT_TRUE(m_Host.m_Running.empty());
    bar->SetRangeAndPage(0, 40, 5);
    EXPECT_TRUE(bar->IsEnabled());
    EXPECT_EQ(bar->GetPageSize(), 5);
}

TEST_F(ScrollBarTest, DrawingUsesPressedFormsWhenPresentAndTilesTheTrackFromItsTop) {
    // Track bitmap 16x8 and its pressed form; an up arrow without a pressed form; ends 16x3.
    std::vector<std::pair<i32, i32>> sizes = m_Standard;
    // Makes room for the pressed forms and the track's ends, which come after the four standard
    // bitmaps. Slots left at 0x0 stay empty, as the up arrow's pressed form does here.
    sizes.resize(12);
    sizes[ScrollBar::kTrackPressed] = {16, 8};
    sizes[ScrollBar::kDownPressed] = {16, 12};
    sizes[ScrollBar::kUpperEnd] = {16, 3};
    sizes[ScrollBar::kLowerEnd] = {16, 3};
    testsupport::ScrollBarRecord record;
    record.maximum = 200;
    record.start = 100;
    ScrollBar* bar = Make(record, sizes);
    ASSERT_NE(bar, nullptr);
    // Only an address that is not null; the recording drawing never reads the slate.
    QVCSlate* slate = reinterpret_cast<QVCSlate*>(&m_Drawing);
    const QVCRect all(10, 0, 26, 100);
    bar->Draw(slate, &all);
    // The track is drawn in three pieces, cut at the thumb's edges, yet the tiles stay in step
    // with the track's top at 12. The piece under the thumb starts at 41, and 41 - 12 = 29 is
    // three tiles of 8 and 5 more, hence "from 5". The page-down area starts at 61: 49 is six
    // tiles and 1, hence "from 1".
    const std::vector<std::string> normal = {
        "b0 10,0-26,12 from 0",                                              // up arrow
        "b3 10,12-26,20 from 0", "b3 10,20-26,28 from 0", "b3 10,28-26,36 from 0", // page-up area
        "b3 10,36-26,41 from 0",
        "b8 10,12-26,15 from 0",                                             // upper end
        "b3 10,41-26,44 from 5", "b3 10,44-26,52 from 0", "b3 10,52-26,60 from 0", "b3 10,60-26,61 from 0",
        "b2 10,41-26,61 from 0",                                             // thumb over the track
        "b3 10,61-26,68 from 1", "b3 10,68-26,76 from 0", "b3 10,76-26,84 from 0", "b3 10,84-26,88 from 0",
        "b9 10,85-26,88 from 0",                                             // lower end
        "b1 10,88-26,100 from 0",                                            // down arrow
    };
    EXPECT_EQ(m_Drawing.m_Drawn, normal);

    // Only what meets the area is drawn; the held down arrow and page areas show their pressed forms.
    m_Drawing.m_Drawn.clear();
    const QVCRect bottom(10, 86, 26, 100);
    Press(bar, 15, 95);
    // Cleared again, so that anything drawn during the press is not counted with the Draw below.
    m_Drawing.m_Drawn.clear();
    bar->Draw(slate, &bottom);
    // Each picture is cut at the area's top, 86: the tile there begins at 84, hence "from 2", and
    // the lower end begins at 85, hence "from 1".
    EXPECT_EQ(m_Drawing.m_Drawn, (std::vector<std::string>{"b3 10,86-26,88 from 2", "b9 10,86-26,88 from 1",
                                                           "b5 10,88-26,100 from 0"}));
    EXPECT_EQ(bar->GetPartBitmap(ScrollBar::kUpArrow), &bar->GetBitmap(ScrollBar::kUpBitmap));
    // The track as a whole has no bitmap to give; its page areas are drawn with the track's bitmap
    // instead. A number that is no part, such as 7, gives null too.
    EXPECT_EQ(bar->GetPartBitmap(ScrollBar::kTrack), nullptr);
    EXPECT_EQ(bar->GetPartBitmap(7), nullptr);
}

TEST_F(ScrollBarTest, MissingOrReplacedBitmapsNeverBreakTheBar) {
    // Names that load nothing: the parts fall back to the object's rectangle and nothing is drawn.
    m_Objects.m_World.m_Strings.push_back("NOPIC");
    m_Objects.m_World.m_Strings.push_back("@9999");
    testsupport::ScrollBarRecord record;
    for (std::int16_t& name : record.names) name = 4;
    record.names[1] = 5;
    ScrollBar* bar = Make(record, {}, QVCRect(0, 0, 20, 80));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Text(bar->GetPartRect(ScrollBar::kTrack)), "0,0-20,80");
    const QVCRect all(0, 0, 20, 80);
    bar->Draw(reinterpret_cast<QVCSlate*>(&m_Drawing), &all);
    EXPECT_TRUE(m_Drawing.m_Drawn.empty());
    // One bitmap at a time, index 0 included; an index out of range changes nothing.
    bar->SetBitmap(0, m_Drawing.MakePicture("up", 14, 10, {}));
    EXPECT_EQ(Text(bar->GetPartRect(ScrollBar::kUpArrow)), "0,0-14,10");
    // These pictures are 30 wide, so taking either of them could show in the bar's width. It stays
    // 14, and the thumb stays a 14 pixel square below the 10 pixel arrow.
    bar->SetBitmap(12, m_Drawing.MakePicture("x", 30, 30, {}));
    bar->SetBitmap(-1, m_Drawing.MakePicture("x", 30, 30, {}));
    EXPECT_EQ(bar->GetRect().right, 14);
    EXPECT_EQ(Text(bar->GetPartRect(ScrollBar::kThumb)), "0,10-14,24");
}

TEST_F(ScrollBarTest, ATextBarRepeatsTheTextsOwnCommandsWithoutSpeedingUp) {
    // The panel owns the column once it is inserted below, so the test does not delete it.
    auto* column = new FakeColumn;
    testsupport::ScrollBarRecord record;
    record.linked = 1;
    record.partner = 9;
    record.maximum = 300;
    record.d = 3; // would speed a plain bar up
    TextScrollBar* bar = Make<TextScrollBar>(record, m_Standard);
    ASSERT_NE(bar, nullptr);
    // Must equal record.partner, the number by which the bar finds its text. The column joins the
    // panel after the bar was opened, so the bar has to look for it later than that.
    const u32 window = 9;
    column->InitObject(&m_Objects.m_Panel, QVCClassName());
    column->SetHwnd(&window);
    m_Objects.m_Panel.GetObjects().Insert(column);
    Press(bar, 15, 95);
    // The press gives one command and the ticks after the first two give twelve, 13 in all: 13 x 7
    // = 91. The run passes the tenth repeat, where a plain bar would begin to speed up.
    Tick(bar, 2 + 12);
    EXPECT_EQ(column->m_Calls, std::vector<std::string>(13, "line down"));
    EXPECT_EQ(column->m_Position, 91);
    EXPECT_EQ(bar->GetPosition(), 91);
    const QVCPoint up(15, 95);
    bar->OnClick(&up, 0);
    column->m_Calls.clear();
    Press(bar, 15, 14); // above the thumb: the text's page up
    EXPECT_EQ(column->m_Calls, std::vector<std::string>{"page up"});
    // The bar takes its position from the column after the command: 91 - 30 = 61, the column's
    // page step and not the bar's own.
    EXPECT_EQ(bar->GetPosition(), 61);
}

TEST_F(ScrollBarTest, ALinkedScrollingThingStepsByItsOwnCommandsAndTheBarFollowsIt) {
    auto* text = new QVCScrollingThing;
    testsupport::ScrollBarRecord record;
    record.linked = 1;
    record.partner = 9;
    ScrollBar* bar = Make<TextScrollBar>(record, m_Standard);
    ASSERT_NE(bar, nullptr);
    const u32 window = 9;
    text->InitObject(&m_Objects.m_Panel, QVCClassName());
    text->SetHwnd(&window);
    text->SetRange(0, 50);
    text->SetPageSize(20);
    m_Objects.m_Panel.GetObjects().Insert(text);
    // Opened a second time because the partner was not in the panel when Make opened the bar.
    bar->Open();
    ASSERT_EQ(bar->GetPartner(), text);
    Press(bar, 15, 95);
    EXPECT_EQ(text->GetPosition(), 1);
    EXPECT_EQ(bar->GetPosition(), 1);
    Tick(bar, 3);
    EXPECT_EQ(text->GetPosition(), 2);
    EXPECT_EQ(bar->GetPosition(), 2);
}

TEST_F(ScrollBarTest, DestroyingTellsTheTargetAndStopsTheTimer) {
    ScrollBar* bar = Make({}, m_Standard);
    ASSERT_NE(bar, nullptr);
    Press(bar, 15, 95);
    ASSERT_FALSE(m_Host.m_Running.empty());
    // Forgets the code for the step to 1, so the list below holds only what the bar sends as it
    // goes: code 8 with its last position.
    m_Partner.m_Codes.clear();
    ASSERT_EQ(m_Objects.m_Panel.GetCaptureObject(), bar);
    // The pointer is no longer valid after this, so the checks read only the host, the panel and
    // the partner.
    m_Objects.m_Panel.GetObjects().Remove(bar); // deletes it
    EXPECT_TRUE(m_Host.m_Running.empty());
    EXPECT_EQ(m_Objects.m_Panel.GetCaptureObject(), nullptr);
    EXPECT_EQ(m_Partner.m_Codes, std::vector<std::string>{"8 1"});
}

TEST_F(ScrollBarTest, ATargetThatGoesFirstIsNeverToldAgain) {
    // Two bars share a target that goes before them without a word to either.
    ScrollBar* bar = Make({}, m_Standard);
    ASSERT_NE(bar, nullptr);
    // Never loaded or opened. It is there to show that a target which goes is forgotten by each
    // bar that had it, not just by one.
    ScrollBar other;
    std::vector<std::string> heard;
    struct Target : RecordingPartner {
        explicit Target(std::vector<std::string>* out) : m_Out(out) {}
        // The codes must be copied out here, while the base part that holds them still exists;
        // after the delete they could not be read.
        ~Target() override { *m_Out = m_Codes; }
        std::vector<std::string>* m_Out;
    };
    auto* target = new Target(&heard);
    bar->SetNotifyTarget(target);
    other.SetNotifyTarget(target);
    bar->ScrollTo(3);
    delete target;
    EXPECT_EQ(heard, std::vector<std::string>{"7 3"});
    EXPECT_EQ(bar->GetNotifyTarget(), nullptr);
    EXPECT_EQ(other.GetNotifyTarget(), nullptr);
    // Moving and going now tell nobody; the bar's own target is kept by a bar that goes.
    bar->ScrollTo(5);
    EXPECT_EQ(bar->GetPosition(), 5);
    bar->SetNotifyTarget(&m_Partner);
    m_Objects.m_Panel.GetObjects().Remove(bar);
    // The move to 5 was made while the bar had no target, so the new one hears only that the bar
    // is going.
    EXPECT_EQ(m_Partner.m_Codes, std::vector<std::string>{"8 5"});
}

} // namespace

namespace {

// A collage of 30 pictures of 10 pixels, a unit each (window 1), the bar (4) and a group binding them (5).
class GroupScrollBarTest : public ScrollBarTest {
protected:
    bool MakeGroup() {
        RegisterComponentNames();
        std::vector<std::vector<std::uint8_t>> records;
        // The spec is taken by value: the tail set here does not stay in the caller's spec, which
        // is used again for the next record.
        auto add = [&records](ObjectSpec spec, const std::vector<std::uint8_t>& tail) {
            spec.tail = tail;
            testsupport::RecordWriter w;
            WriteObject(w, spec);
            records.push_back(w.Data());
        };
        std::vector<std::string> names;
        for (int i = 0; i < 30; ++i) names.push_back("P" + std::to_string(i));
        const testsupport::CollageRecord collage = testsupport::PictureListCollage(10, names);
        ObjectSpec spec;
        spec.window = 1;
        spec.rect = QVCRect(0, 0, 100, 100);
        add(spec, testsupport::CollageTail(collage));
        spec.window = 4;
        spec.rect = QVCRect(110, 0, 126, 100);
        add(spec, testsupport::ScrollBarTail({}));
        spec.window = 5;
        spec.rect = QVCRect();
        testsupport::RecordWriter group;
        // The 1 and the 4 are the windows of the collage and the bar given above and must be
        // changed together with them.
        group.U16(1).I16(1).U16(0).U16(1).I16(4).I16(0).U16(0);
        add(spec, group.Data());
        if (!m_Objects.Open(records)) return false;
        // The indexes follow the order in which the records were added: collage, bar, group.
        m_List = m_Objects.Load<QVCCollage>(0);
        m_Bar = m_Objects.Load<ScrollBar>(1);
        m_Group = m_Objects.Load<QVCGroupCollage>(2);
        if (!m_List || !m_Bar || !m_Group || !m_List->Prepare() || !m_Group->Prepare() || !m_Bar->Prepare())
            return false;
        QVCDibHandle bitmaps[ScrollBar::kBitmapCount];
        for (i32 i = 0; i < 4; ++i)
            bitmaps[i] = m_Drawing.MakePicture("b" + std::to_string(i), m_Standard[i].first, m_Standard[i].second, {});
        m_Bar->SetBitmaps(bitmaps);
        m_Bar->Open();
        return true;
    }

    // All three belong to the panel. After a test removes one from it, its pointer here must not
    // be used again.
    QVCCollage* m_List = nullptr;
    ScrollBar* m_Bar = nullptr;
    QVCGroupCollage* m_Group = nullptr;
};

TEST_F(GroupScrollBarTest, TheGroupSizesTheBarAndTheTwoFollowEachOther) {
    ASSERT_TRUE(MakeGroup());
    ASSERT_EQ(m_Group->GetScrollBar(), static_cast<QVCGroupScrollBar*>(m_Bar));
    EXPECT_EQ(m_Bar->GetNotifyTarget(), m_Group);
    i32 minimum = -1, maximum = -1;
    m_Bar->GetRange(&minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 20); // 30 units of extent, 10 on the page
    // One less than the 10 units shown, so a page step keeps one unit of the old page in view.
    EXPECT_EQ(m_Bar->GetPageSize(), 9);
    EXPECT_TRUE(m_Bar->IsEnabled());

    // The bar's arrow, page area and thumb move the list.
    Press(m_Bar, 115, 95);
    EXPECT_EQ(m_List->GetScrollPosition(), 1);
    Tick(m_Bar, 3);
    EXPECT_EQ(m_List->GetScrollPosition(), 2);
    const QVCPoint release(115, 95);
    m_Bar->OnClick(&release, 0);
    Press(m_Bar, 115, 80);
    // The thumb is at 18..38 for position 2, so y 80 is in the page-down area: 2 + 9 = 11.
    EXPECT_EQ(m_List->GetScrollPosition(), 11);
    m_Bar->OnClick(&release, 0);
    // The thumb has moved with each step, so its place is asked for again just before it is
    // grabbed.
    Press(m_Bar, 115, m_Bar->GetPartRect(ScrollBar::kThumb).top + 1);
    ASSERT_TRUE(m_Bar->IsDragging());
    // The thumb's middle would go past the lowest place, so the value is held at the maximum, 20.
    const QVCPoint bottom(115, 99);
    m_Bar->OnMouseMove(&bottom);
    EXPECT_EQ(m_List->GetScrollPosition(), 20);
    m_Bar->OnClick(&bottom, 0);

    // The list's own scrolling moves the thumb.
    m_List->ScrollTo(10, &QVCCollage::Nothing);
    EXPECT_EQ(m_Bar->GetPosition(), 10);
    EXPECT_EQ(m_Bar->GetPartRect(ScrollBar::kThumb).top, 12 + 29);

    // A refresh that makes the list fit its page disables the bar.
    m_Group->OnPartnerNotify(kPartnerRefreshed, 0, 0, 0);
    EXPECT_TRUE(m_Bar->IsEnabled());
    // At 400 pixels the page has room for 40 units and the list has 30, so nothing is left to
    // scroll. The page size is updated before the group is told, as the group sets the bar from
    // it.
    m_List->SetRect(QVCRect(0, 0, 100, 400));
    m_List->UpdatePageSize();
    m_Group->OnPartnerNotify(kPartnerRefreshed, 0, 0, 0);
    EXPECT_FALSE(m_Bar->IsEnabled());
    Press(m_Bar, 115, 95);
    EXPECT_EQ(m_Bar->GetPressedPart(), ScrollBar::kNone);
}

TEST_F(GroupScrollBarTest, ABarGoingFirstIsForgottenByTheGroup) {
    ASSERT_TRUE(MakeGroup());
    m_Objects.m_Panel.GetObjects().Remove(m_Bar); // deletes it; the group hears code 8
    EXPECT_EQ(m_Group->GetScrollBar(), nullptr);
    // Scrolling the list makes the group move its bar; this must work when the bar has been
    // deleted.
    m_List->ScrollTo(15, &QVCCollage::Nothing);
    EXPECT_EQ(m_List->GetScrollPosition(), 15);
}

TEST_F(GroupScrollBarTest, AGroupGoingFirstLeavesTheBarWithoutATarget) {
    ASSERT_TRUE(MakeGroup());
    m_Objects.m_Panel.GetObjects().Remove(m_Group);
    EXPECT_EQ(m_Bar->GetNotifyTarget(), nullptr);
    m_Bar->ScrollTo(12);
    EXPECT_EQ(m_Bar->GetPosition(), 12);
}

} // namespace
