#include "engine/effect_pace.h"
#include "foundation/stream.h"
#include "foundation/system_services.h"
#include "graphics/display_host.h"
#include "graphics/offscreen_slate.h"
#include "headless_desktop.h"
#include "platform/gdi/gdi.h"
#include "program_palette_host.h"
#include "title/dissolve_transition.h"
#include "title/slide_transition.h"
#include "title/transition_kinds.h"
#include "title_part_writer.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace testsupport;

namespace {

// The program palette without the pool of shared drawing contexts: the slides here hold more slates at once
// than the pool keeps beside the one the font measures hold for the run.
class OwnContextsHost : public ProgramPaletteHost {
public:
    bool UseWinG() override { return false; }
};

// Off-screen 8-bit slates on a headless desktop in the program palette.
class TransitionTest : public ::testing::Test {
protected:
    void SetUp() override { SetDisplayHost(&m_Host); }
    void TearDown() override { SetDisplayHost(nullptr); }

    // A slate whose pixel (x, y) is f(x, y).
    template <class F>
    std::unique_ptr<QVCOffscreenSlate> Slate(i32 w, i32 h, F f) {
        auto slate = std::make_unique<QVCOffscreenSlate>(w, h);
        EXPECT_TRUE(slate->IsValid());
        for (i32 y = 0; y < h; ++y)
            for (i32 x = 0; x < w; ++x) *At(*slate, x, y) = f(x, y);
        return slate;
    }
    static u8* At(QVCOffscreenSlate& slate, i32 x, i32 y) {
        plat::BitmapDesc d;
        plat::GetObject(slate.GetBitmap().m_Bitmap, &d);
        return static_cast<u8*>(slate.GetBitmap().m_Bits) + static_cast<std::size_t>(y) * d.bmWidthBytes + x;
    }
    static i32 Differing(QVCOffscreenSlate& a, QVCOffscreenSlate& b, i32 w, i32 h) {
        i32 n = 0;
        for (i32 y = 0; y < h; ++y)
            for (i32 x = 0; x < w; ++x) n += *At(a, x, y) != *At(b, x, y);
        return n;
    }

    HeadlessDesktop m_Desktop;
    OwnContextsHost m_Host;
};

TEST(LfsrTest, EveryMaskRunsThroughEveryNonzeroState) {
    EXPECT_EQ(LfsrBitCount(1), 1u);
    EXPECT_EQ(LfsrBitCount(641), 10u);
    EXPECT_EQ(LfsrTapMask(19), 0x72000u);
    EXPECT_EQ(LfsrTapMask(0), 0u);
    EXPECT_EQ(LfsrTapMask(1), 0u);
    for (u32 n = 2; n <= 20; ++n) {
        const u32 mask = LfsrTapMask(n);
        u32 state = 1, period = 0;
        do {
            state = (state & 1) ? (state >> 1) ^ mask : state >> 1;
            ++period;
        } while (state != 1 && period <= (1u << n));
        EXPECT_EQ(period, (1u << n) - 1) << n;
    }
}

// Whatever the size, the dissolve ends on the new picture, and a step in the middle shows both.
TEST_F(TransitionTest, DissolveEndsOnTheNewPictureForAnySize) {
    const std::pair<i32, i32> sizes[] = {{640, 480}, {7, 3}, {1, 1}, {13, 5}, {3, 2}, {101, 37}};
    for (auto [w, h] : sizes) {
        auto old = Slate(w, h, [](i32, i32) { return u8{10}; });
        auto now = Slate(w, h, [](i32 x, i32 y) { return static_cast<u8>(20 + (x + y) % 50); });
        auto target = Slate(w, h, [](i32, i32) { return u8{0}; });
        DissolveTransition dissolve;
        const QVCRect area(0, 0, w, h);
        EXPECT_TRUE(dissolve.Run(target.get(), old.get(), now.get(), &area, 0)) << w << "x" << h;
        EXPECT_EQ(Differing(*old, *now, w, h), 0) << w << "x" << h;
        EXPECT_EQ(Differing(*target, *now, w, h), 0) << w << "x" << h;
    }
}

TEST_F(TransitionTest, EachDissolveStepTakesADisplayFrame) {
    const i32 w = 640, h = 480;
    auto old = Slate(w, h, [](i32, i32) { return u8{10}; });
    auto now = Slate(w, h, [](i32, i32) { return u8{30}; });
    auto target = Slate(w, h, [](i32, i32) { return u8{0}; });
    DissolveTransition dissolve;
    const u32 start = plat::GetTickCount();
    const QVCRect area(0, 0, w, h);
    ASSERT_TRUE(dissolve.Run(target.get(), old.get(), now.get(), &area, 0));
    // 307,199 pixels (all but the first) at a tenth of the area a step: ten steps, each a display frame.
    EXPECT_EQ(plat::GetTickCount() - start, 10 * plat::HeadlessBackend::kFrameMs);
}

TEST_F(TransitionTest, DissolveWithoutBitsIsReported) {
    auto target = Slate(4, 4, [](i32, i32) { return u8{0}; });
    DissolveTransition dissolve;
    EXPECT_FALSE(dissolve.Run(target.get(), nullptr, nullptr, nullptr, 0));
}

// The slide's frames for each direction, with the swap flag set (the new picture enters) and clear (the
// old one leaves), composed and not.
TEST_F(TransitionTest, SlideFramesForEveryDirection) {
    const i32 w = 40, h = 24;
    for (i16 direction : {0, 1, 2, 3}) {
        for (u16 swap : {1, 0}) {
            for (u16 compose : {0, 1}) {
                TransitionRecord r{"s", kSlideKind, swap, 4, 0, 0, compose, direction, 0};
                RecordWriter w1;
                w1.U16(r.m_Swap).U16(r.m_StepSize).U16(r.m_FrameCount).U32(r.m_Duration).U16(r.m_Compose);
                w1.I16(r.m_Direction).U16(r.m_Leader);
                QVCStream s(w1.Data().data(), static_cast<u32>(w1.Size()));
                SlideTransition slide;
                ASSERT_EQ(slide.Read(s, kSlideKind), 1);
                auto old = Slate(w, h, [](i32, i32) { return u8{10}; });
                auto now = Slate(w, h, [](i32 x, i32 y) { return static_cast<u8>(20 + (x * 3 + y) % 40); });
                auto target = Slate(w, h, [](i32, i32) { return u8{10}; });
                const QVCRect area(0, 0, w, h);
                ASSERT_TRUE(slide.Run(target.get(), old.get(), now.get(), &area, 0));
                const i32 extent = direction <= 1 ? h : w;
                EXPECT_EQ(slide.GetFrames(), extent / 4) << direction << swap << compose;
                if (swap) {
                    EXPECT_EQ(Differing(*target, *now, w, h), 0) << direction << compose;
                }
            }
        }
    }
}

TEST_F(TransitionTest, ASlideWithoutFramesShowsTheNewPictureAtOnce) {
    for (u16 step : {0, 1}) {
        const std::vector<std::uint8_t> bytes =
            RecordWriter().U16(1).U16(step).U16(0).U32(100).U16(0).I16(2).U16(step ? 500 : 0).Data();
        QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
        SlideTransition slide;
        slide.Read(s, kSlideKind);
        auto old = Slate(8, 8, [](i32, i32) { return u8{10}; });
        auto now = Slate(8, 8, [](i32, i32) { return u8{30}; });
        auto target = Slate(8, 8, [](i32, i32) { return u8{10}; });
        ASSERT_TRUE(slide.Run(target.get(), old.get(), now.get(), nullptr, 0));
        EXPECT_EQ(slide.GetFrames(), 0);
        EXPECT_EQ(Differing(*target, *now, 8, 8), 0) << step;
    }
}

// 24 rows at 4 a frame: 6 frames over the duration, each shown for at least a display frame.
TEST_F(TransitionTest, SlideFramesArePacedByTheirDelayAndShownEach) {
    const std::pair<u32, u32> cases[] = {{600, 600}, {30, 6 * plat::HeadlessBackend::kFrameMs}};
    for (auto [duration, expected] : cases) {
        const std::vector<std::uint8_t> bytes =
            RecordWriter().U16(1).U16(4).U16(0).U32(duration).U16(0).I16(0).U16(0).Data();
        QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
        SlideTransition slide;
        slide.Read(s, kSlideKind);
        auto old = Slate(16, 24, [](i32, i32) { return u8{10}; });
        auto now = Slate(16, 24, [](i32, i32) { return u8{30}; });
        auto target = Slate(16, 24, [](i32, i32) { return u8{10}; });
        const u32 start = plat::GetTickCount();
        ASSERT_TRUE(slide.Run(target.get(), old.get(), now.get(), nullptr, 0));
        const u32 took = plat::GetTickCount() - start;
        EXPECT_GE(took, expected) << duration;
        EXPECT_LT(took, expected + plat::HeadlessBackend::kFrameMs) << duration;
    }
}

// A slide whose record asks for the longest duration is held to two seconds all told: its frames are paced
// within them, so the loop gives the queue back soon.
TEST_F(TransitionTest, ASlideOfTheLongestDurationIsPacedWithinTwoSeconds) {
    // Begin works the pacing out; this slide draws nothing.
    class Unrun : public SlideTransition {
        u16 Execute() override { return 1; }
    };
    const std::vector<std::uint8_t> bytes =
        RecordWriter().U16(1).U16(4).U16(0).U32(0xFFFFFFFFu).U16(0).I16(0).U16(0).Data();
    auto old = Slate(16, 24, [](i32, i32) { return u8{10}; });
    auto now = Slate(16, 24, [](i32, i32) { return u8{30}; });
    auto target = Slate(16, 24, [](i32, i32) { return u8{10}; });
    {
        QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
        Unrun slide;
        slide.Read(s, kSlideKind);
        ASSERT_TRUE(slide.Run(target.get(), old.get(), now.get(), nullptr, 0));
        ASSERT_EQ(slide.GetFrames(), 6);
        ASSERT_LE(slide.GetFrameDelay() * 6, 2000u);
    }
    QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
    SlideTransition slide;
    slide.Read(s, kSlideKind);
    const u32 start = plat::GetTickCount();
    ASSERT_TRUE(slide.Run(target.get(), old.get(), now.get(), nullptr, 0));
    const u32 took = plat::GetTickCount() - start;
    EXPECT_GE(took, 1998u);
    EXPECT_LT(took, 2000u + plat::HeadlessBackend::kFrameMs);
    EXPECT_EQ(Differing(*target, *now, 16, 24), 0);
}

// A slide of a pixel a frame over 2,000 pixels lasts about a second, whatever its direction, its swap flag
// or its compose flag, and ends exactly as drawing every one of its frames would.
TEST_F(TransitionTest, AWideSlideEndsWithinASecondAsEveryFrameWouldLeaveIt) {
    const i32 w = 2000, h = 6;
    for (i16 direction : {2, 3}) {
        for (u16 swap : {1, 0}) {
            for (u16 compose : {0, 1}) {
                const std::vector<std::uint8_t> bytes =
                    RecordWriter().U16(swap).U16(1).U16(0).U32(1).U16(compose).I16(direction).U16(0).Data();
                auto run = [&](bool everyFrame) {
                    QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
                    SlideTransition slide;
                    slide.Read(s, kSlideKind);
                    auto old = Slate(w, h, [](i32 x, i32) { return static_cast<u8>(10 + x % 7); });
                    // Pixels of the transparent index are left out of composed copies.
                    auto now = Slate(w, h, [](i32 x, i32 y) { return static_cast<u8>((x * 3 + y) % 256); });
                    auto target = Slate(w, h, [](i32, i32) { return u8{1}; });
                    const QVCRect area(0, 0, w, h);
                    if (!everyFrame) {
                        const u32 start = plat::GetTickCount();
                        EXPECT_TRUE(slide.Run(target.get(), old.get(), now.get(), &area, 0));
                        EXPECT_EQ(slide.GetFrames(), w);
                        EXPECT_LE(plat::GetTickCount() - start, QVCEffectPace::kLongestMs + plat::HeadlessBackend::kFrameMs);
                        return target;
                    }
                    // The frames one by one, each drawn, as the slide's own rectangles give them (composed
                    // on the target itself: the same pixels, with the flicker the composing slate saves).
                    class Frames : public SlideTransition {
                    public:
                        u16 Execute() override {
                            QVCRect source, destination, dirty;
                            FirstFrame(&source, &destination);
                            while (NextFrame(&source, &destination, &dirty)) {
                                if (m_ComposeFlag) {
                                    m_Target->CopyFrom(m_OldSlate, &dirty, &dirty, 0);
                                    m_Target->CopyFrom(m_NewSlate, &source, &destination, 1);
                                } else {
                                    m_Target->CopyFrom(m_NewSlate, &source, &destination, 0);
                                }
                            }
                            return 1;
                        }
                    } frames;
                    QVCStream s2(bytes.data(), static_cast<u32>(bytes.size()));
                    frames.Read(s2, kSlideKind);
                    EXPECT_TRUE(frames.Run(target.get(), old.get(), now.get(), &area, 0));
                    return target;
                };
                auto paced = run(false);
                auto reference = run(true);
                EXPECT_EQ(Differing(*paced, *reference, w, h), 0) << direction << swap << compose;
            }
        }
    }
}

// The sound channels are serviced at each display frame an effect waits for: their rings are refilled
// nowhere else while it holds the loop.
TEST_F(TransitionTest, TheSoundIsServicedAtEachFrameOfAnEffect) {
    static u32 serviced = 0;
    SetSoundService([] {
        ++serviced;
        return true;
    });
    const std::vector<std::uint8_t> bytes =
        RecordWriter().U16(1).U16(4).U16(0).U32(600).U16(0).I16(0).U16(0).Data();
    const struct {
        const char* what;
        std::unique_ptr<Transition> effect;
        u32 frames; // display frames it waits for at the least
    } cases[] = {
        {"slide", std::make_unique<SlideTransition>(), 600 / plat::HeadlessBackend::kFrameMs},
        {"dissolve", std::make_unique<DissolveTransition>(), 10},
    };
    for (const auto& c : cases) {
        QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
        if (dynamic_cast<SlideTransition*>(c.effect.get()) != nullptr) c.effect->Read(s, kSlideKind);
        auto old = Slate(640, 24, [](i32, i32) { return u8{10}; });
        auto now = Slate(640, 24, [](i32, i32) { return u8{30}; });
        auto target = Slate(640, 24, [](i32, i32) { return u8{10}; });
        serviced = 0;
        ASSERT_TRUE(c.effect->Run(target.get(), old.get(), now.get(), nullptr, 0)) << c.what;
        EXPECT_GE(serviced, c.frames) << c.what;
    }
    SetSoundService(nullptr);
}

TEST_F(TransitionTest, TheBaseTransitionCopiesTheNewPictureInOneGo) {
    auto now = Slate(9, 5, [](i32 x, i32) { return static_cast<u8>(x + 1); });
    auto target = Slate(9, 5, [](i32, i32) { return u8{0}; });
    Transition none;
    ASSERT_TRUE(none.Run(target.get(), nullptr, now.get(), nullptr, 0));
    EXPECT_EQ(Differing(*target, *now, 9, 5), 0);
    Transition nothing;
    EXPECT_TRUE(nothing.Run(target.get(), nullptr, nullptr, nullptr, 0));
}

TEST(TransitionKindsTest, KindIdsFollowTheOrderOfTheirNames) {
    TransitionKindsReset();
    std::unique_ptr<Transition> dissolve(CreateTransitionOfKind(kDisolveKind));
    std::unique_ptr<Transition> slide(CreateTransitionOfKind(kSlideKind));
    std::unique_ptr<Transition> none(CreateTransitionOfKind(kNoneKind));
    std::unique_ptr<Transition> null(CreateTransitionOfKind(kNullKind));
    EXPECT_NE(dynamic_cast<DissolveTransition*>(dissolve.get()), nullptr);
    EXPECT_NE(dynamic_cast<SlideTransition*>(slide.get()), nullptr);
    EXPECT_NE(none, nullptr);
    EXPECT_NE(null, nullptr);
    EXPECT_EQ(CreateTransitionOfKind(4), nullptr);
    EXPECT_EQ(CreateTransitionOfKind(-1), nullptr);
}

} // namespace
