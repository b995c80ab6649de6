/*
 * Checks which areas of a window become invalid, when that turns into WM_PAINT, and what reaches
 * the screen. Tests make windows, let the first paints run through PaintsFor or Pump so that the
 * update regions start empty, then invalidate, hide or cover something and read the region back.
 * For pixels, PresentScreen has to run before m_backend.FramePixel shows a change. The caret and
 * the palette are checked the same way, with the caret's blinking driven by the virtual clock.
 */
#include "desktop_fixture.h"

using namespace plat;
using plat_test::DesktopTest;

namespace {

class PaintingTest : public DesktopTest {
protected:
    // Counts WM_PAINT messages retrieved for w, painting each.
    int PaintsFor(WindowHandle w) {
        int n = 0;
        Message m;
        // The loop ends only if the dispatched paints validate their windows. Paints for other
        // windows are dispatched too but not counted.
        while (PeekMessage(&m, kNoWindow, 0, 0, PM_REMOVE)) {
            if (m.message == WM_PAINT && m.window == w) ++n;
            DispatchMessage(&m);
        }
        return n;
    }
};

TEST_F(PaintingTest, InvalidAreasMergeIntoOnePaint) {
    const WindowHandle w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
    EXPECT_EQ(PaintsFor(w), 1) << "a shown window paints once";
    EXPECT_EQ(PaintsFor(w), 0) << "nothing invalid, no paint";
    const Rect first{10, 10, 20, 20};
    const Rect second{50, 5, 60, 30};
    InvalidateRect(w, &first, false);
    InvalidateRect(w, &second, false);
    Rect bounds;
    ASSERT_TRUE(GetUpdateRect(w, &bounds, false));
    // The rectangle is the bounding box of both areas, while the region below keeps them apart,
    // without the gap between them.
    EXPECT_EQ(bounds, (Rect{10, 5, 60, 30}));
    Region update;
    GetUpdateRegion(w, &update);
    Region expected(Rect{10, 10, 20, 20});
    expected.Add(second);
    EXPECT_EQ(update, expected);
    EXPECT_EQ(PaintsFor(w), 1);
    EXPECT_FALSE(GetUpdateRect(w, &bounds, false));
}

TEST_F(PaintingTest, ValidateAndBeginPaintEmptyTheUpdateRegion) {
    const WindowHandle w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
    PaintsFor(w);
    const Rect strip{0, 0, 32000, 50}; // clipped, not rejected
    InvalidateRect(w, &strip, true);
    Rect bounds;
    ASSERT_TRUE(GetUpdateRect(w, &bounds, false));
    // The right edge of 32000 is cut to the client width of 200. Validating rows 0 to 20 then
    // leaves rows 20 to 50, and that is what BeginPaint reports.
    EXPECT_EQ(bounds, (Rect{0, 0, 200, 50}));
    const Rect top{0, 0, 200, 20};
    ValidateRect(w, &top);
    GetUpdateRect(w, &bounds, false);
    EXPECT_EQ(bounds, (Rect{0, 20, 200, 50}));
    PaintStruct ps;
    ASSERT_TRUE(BeginPaint(w, &ps));
    EXPECT_EQ(ps.paint, (Rect{0, 20, 200, 50}));
    EXPECT_FALSE(ps.erase) << "the class background erased it";
    EndPaint(w, &ps);
    // BeginPaint has taken over the update region, so nothing is left to paint even though no
    // drawing took place.
    EXPECT_FALSE(GetUpdateRect(w, &bounds, false));
    EXPECT_EQ(PaintsFor(w), 0);
}

TEST_F(PaintingTest, UpdateWindowPaintsAtOnceOnlyWhenSomethingIsInvalid) {
    const WindowHandle w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
    PaintsFor(w);
    ClearLog();
    UpdateWindow(w);
    EXPECT_TRUE(Only({WM_PAINT}).empty());
    InvalidateRect(w, nullptr, false);
    UpdateWindow(w);
    // The paint is in the log before any message was retrieved, so UpdateWindow calls the window
    // procedure directly; PaintsFor then finds none left.
    EXPECT_EQ(Only({WM_PAINT}).size(), 1u);
    EXPECT_EQ(PaintsFor(w), 0);
}

TEST_F(PaintingTest, APostedPaintArrivesWithNothingInvalid) {
    const WindowHandle w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
    PaintsFor(w);
    // This paint waits among the posted messages, so it is retrieved although the update region is
    // empty, and only once.
    PostMessage(w, WM_PAINT, 0, 0);
    EXPECT_EQ(PaintsFor(w), 1);
}

TEST_F(PaintingTest, APaintNotValidatedComesAgain) {
    // The hook claims WM_PAINT without BeginPaint or ValidateRect, so the area stays invalid and
    // each retrieval finds the paint again, until the test validates it.
    s_hook = [](WindowHandle, u32 msg, WParam, LParam, bool* handled) -> LResult {
        *handled = msg == WM_PAINT;
        return 0;
    };
    const WindowHandle w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
    Message m;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PeekMessage(&m, w, WM_PAINT, WM_PAINT, PM_REMOVE));
        DispatchMessage(&m);
    }
    ValidateRect(w, nullptr);
    EXPECT_FALSE(PeekMessage(&m, w, WM_PAINT, WM_PAINT, PM_REMOVE));
}

TEST_F(PaintingTest, HidingAWindowInvalidatesWhatItUncovers) {
    const WindowHandle back = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
    const WindowHandle front = Make(WS_POPUP | WS_VISIBLE, {50, 50, 100, 100});
    // The first paints have to be done before the hide, or the whole of back would still be
    // invalid and the uncovered part could not be told apart.
    Pump();
    ShowWindow(front, SW_HIDE);
    Region update;
    ASSERT_TRUE(GetUpdateRegion(back, &update));
    EXPECT_EQ(update, Region(Rect{50, 50, 100, 100}));
    InvalidateRect(front, nullptr, true);
    EXPECT_FALSE(GetUpdateRegion(front, &update)) << "hidden windows keep no update region";
}

TEST_F(PaintingTest, ChildrenOfAParentWithoutClipChildrenAreInvalidatedWithIt) {
    const WindowHandle clip = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, {0, 0, 100, 100});
    const WindowHandle a = Make(WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, clip);
    const WindowHandle plain = Make(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
    const WindowHandle b = Make(WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, plain);
    Pump();
    Region update;
    InvalidateRect(clip, nullptr, false);
    // The parent has WS_CLIPCHILDREN, so its invalid area leaves out the child and the child
    // itself stays valid. Without that style, as for plain, the child is invalidated along with
    // the parent.
    EXPECT_FALSE(GetUpdateRegion(a, &update));
    ASSERT_TRUE(GetUpdateRegion(clip, &update));
    EXPECT_FALSE(update.Contains({10, 10})) << "the child's area is clipped away";
    InvalidateRect(plain, nullptr, false);
    EXPECT_TRUE(GetUpdateRegion(b, &update));
}

TEST_F(PaintingTest, DrawTargetsClipToWhatIsVisible) {
    const WindowHandle back = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
    Make(WS_POPUP | WS_VISIBLE, {150, 0, 250, 100});
    DrawTarget t;
    ASSERT_TRUE(GetDrawTarget(back, DrawArea::Client, &t));
    EXPECT_EQ(t.origin, (Point{0, 0}));
    EXPECT_TRUE(t.clip.Contains({149, 10}));
    // The front window covers x from 150 and y up to 100. So 149 is still visible, 150 is not at y
    // 10, and at y 150 the same column is free again.
    EXPECT_FALSE(t.clip.Contains({150, 10}));
    EXPECT_TRUE(t.clip.Contains({150, 150}));
    ASSERT_TRUE(GetDrawTarget(GetDesktopWindow(), DrawArea::Client, &t));
    EXPECT_TRUE(t.clip.Contains({160, 10})) << "the screen target draws over every window";
}

TEST_F(PaintingTest, WindowsComposeOnTheScreenInZOrder) {
    Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    Pump(); // the class background paints it white
    WindowClass red{"Red", plat_test::LoggingProc};
    red.background = 249;
    ASSERT_TRUE(RegisterClass(red));
    Make(WS_POPUP | WS_VISIBLE, {50, 50, 150, 150}, kNoWindow, "Red");
    Pump();
    PresentScreen();
    EXPECT_EQ(m_backend.FramePixel(10, 10), 0xFFFFFFFFu);
    // Point (60, 60) lies in both windows; the red one was made later and is on top. Pixels read
    // as alpha, red, green, blue.
    EXPECT_EQ(m_backend.FramePixel(60, 60), 0xFFFF0000u);
    EXPECT_EQ(m_backend.FramePixel(200, 200), 0xFF008080u) << "the desktop";
}

TEST_F(PaintingTest, TheCaretShowsOnlyWhenShownAsOftenAsHidden) {
    const WindowHandle w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    Pump();
    ASSERT_TRUE(CreateCaret(w, 2, 10));
    SetCaretPos(20, 30);
    CaretInfo info;
    ASSERT_TRUE(GetCaretInfo(&info));
    EXPECT_EQ(info.hideCount, 1) << "a new caret is hidden";
    PresentScreen();
    EXPECT_EQ(m_backend.FramePixel(20, 30), 0xFFFFFFFFu);
    ShowCaret(w);
    PresentScreen();
    EXPECT_EQ(m_backend.FramePixel(20, 30), 0xFF000000u) << "inverted white";
    // The caret is 2 wide at x 20, so it covers columns 20 and 21 and leaves 22 alone.
    EXPECT_EQ(m_backend.FramePixel(22, 30), 0xFFFFFFFFu);
    HideCaret(w);
    HideCaret(w);
    ShowCaret(w);
    GetCaretInfo(&info);
    // The count goes from 0 up to 2 with the two hides and back to 1 with one show, so the caret
    // stays hidden.
    EXPECT_EQ(info.hideCount, 1);
    PresentScreen();
    EXPECT_EQ(m_backend.FramePixel(20, 30), 0xFFFFFFFFu);
    ShowCaret(w);
    ShowCaret(w); // one too many changes nothing
    GetCaretInfo(&info);
    EXPECT_EQ(info.hideCount, 0);
    // Had the extra show taken the count to -1, this hide would only bring it back to 0 and the
    // caret would still show.
    HideCaret(w);
    GetCaretInfo(&info);
    EXPECT_EQ(info.hideCount, 1) << "the count never went below zero";
    ShowCaret(w);
    EXPECT_FALSE(ShowCaret(Make(WS_POPUP, {0, 0, 1, 1}))) << "only its own window shows it";

    // It blinks, and painting hides it for the duration.
    GetCaretInfo(&info);
    EXPECT_TRUE(info.blinkOn);
    // One blink time on the clock turns the phase over, with no message retrieved in between.
    m_backend.Advance(GetCaretBlinkTime());
    GetCaretInfo(&info);
    EXPECT_FALSE(info.blinkOn);
    PaintStruct ps;
    InvalidateRect(w, nullptr, false);
    BeginPaint(w, &ps);
    GetCaretInfo(&info);
    // BeginPaint hides the caret so that drawing can't mix with the inverted pixels, and EndPaint
    // undoes that single hide.
    EXPECT_EQ(info.hideCount, 1);
    EndPaint(w, &ps);
    GetCaretInfo(&info);
    EXPECT_EQ(info.hideCount, 0);
    DestroyWindow(w);
    EXPECT_FALSE(GetCaretInfo(&info)) << "the caret goes with its window";
}

TEST_F(PaintingTest, ThePaletteDecidesThePresentedColours) {
    Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    Pump();
    Screen* s = GetScreen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Entry(0), (PaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(s->Entry(255), (PaletteEntry{255, 255, 255, 0}));
    EXPECT_EQ(s->Entry(9), (PaletteEntry{166, 202, 240, 0}));
    EXPECT_EQ(s->Entry(246), (PaletteEntry{255, 251, 240, 0}));
    const PaletteEntry green{0, 200, 0, 4};
    // Only entry 255 is left in the table, so the count of 5 has to be cut to 1; there is also
    // just one source entry to read.
    s->SetPaletteEntries(255, 5, &green);
    EXPECT_EQ(s->Entry(255), green);
    PresentScreen();
    // The window was painted white as index 255 and is not repainted. Only the lookup at
    // presentation changes, and 200 is C8 in the green byte.
    EXPECT_EQ(m_backend.FramePixel(10, 10), 0xFF00C800u) << "the same index, its new colour";
    // The wanted colour is 10 away from the new green in two channels, closer than any other
    // entry.
    EXPECT_EQ(s->NearestIndex(0, 190, 10), 255);
}

} // namespace
