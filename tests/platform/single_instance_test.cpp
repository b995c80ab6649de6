#include "desktop_fixture.h"
#include "platform/window/single_instance.h"

#include <fstream>
#include <unistd.h>

using namespace plat;
using plat_test::DesktopTest;

namespace {

class SingleInstanceTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        char pattern[] = "/tmp/quarn_instance_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        unlink((m_dir + "/quarn.lock").c_str());
        unlink((m_dir + "/quarn.sock").c_str());
        rmdir(m_dir.c_str());
        DesktopTest::TearDown();
    }
    std::string m_dir;
};

TEST_F(SingleInstanceTest, ASecondCopyBringsTheFirstCopysWindowForward) {
    const WindowHandle main = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, kNoWindow, "Log", "Quarn");
    const WindowHandle other = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, kNoWindow, "Log", "Other");
    ShowWindow(main, SW_MINIMIZE);
    ASSERT_EQ(GetActiveWindow(), other);

    SingleInstance first(m_dir);
    ASSERT_EQ(first.Acquire("quarn", "Log", "Quarn"), SingleInstance::Result::First);
    SingleInstance second(m_dir);
    EXPECT_EQ(second.Acquire("quarn", "Log", "Quarn"), SingleInstance::Result::Other);
    Pump(); // the first copy serves the request while it looks at input
    EXPECT_FALSE(IsIconic(main));
    EXPECT_EQ(GetActiveWindow(), main);

    first.Release();
    EXPECT_EQ(second.Acquire("quarn", "Log", "Quarn"), SingleInstance::Result::First)
        << "the lock is free again";
}

TEST_F(SingleInstanceTest, AStaleSocketAndBadRequestsDoNoHarm) {
    std::ofstream(m_dir + "/quarn.sock") << "left over";
    SingleInstance first(m_dir);
    ASSERT_EQ(first.Acquire("quarn", "Log", "Quarn"), SingleInstance::Result::First);
    SingleInstance second(m_dir);
    EXPECT_EQ(second.Acquire("quarn", "Log", std::string(600, 'x')), SingleInstance::Result::Other);
    EXPECT_EQ(first.ServeRequests(), 0);
    EXPECT_EQ(second.Acquire("quarn", "NoSuchClass", "Quarn"), SingleInstance::Result::Other);
    EXPECT_EQ(first.ServeRequests(), 0);
    SingleInstance odd(m_dir);
    EXPECT_EQ(odd.Acquire("../quarn", "Log", "Quarn"), SingleInstance::Result::First)
        << "the name cannot leave the folder";
    odd.Release();
    unlink((m_dir + "/.._quarn.lock").c_str());
}

} // namespace
