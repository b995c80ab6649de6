#include "loaded_libraries.h"
#include "platform/audio/audio.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window/window_manager.h"
#include "temp_drive.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace plat;
using testsupport::IsLoaded;

namespace {

// SDL's library is loaded when the window or the sound first opens, not with the program (this test does not
// link it). Where it cannot be loaded, each says why; once it can, each opens (on SDL's dummy drivers).
class SdlLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(IsLoaded("libSDL2")) << "SDL is loaded before anything opened";
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override { SdlSetLibraryFolder(nullptr); }

    // A folder the library cannot be loaded from, and what the error then says.
    struct Failure {
        std::string folder;
        std::string says;
    };
    std::vector<Failure> Failures() const {
        const std::string none = m_drive.HostPath("no-libraries");
        return {{none, "cannot load SDL: " + none + "/libSDL2-2.0.so.0: cannot open shared object file"},
                {QUARN_NOT_SDL_FOLDER, "cannot load SDL: libSDL2-2.0.so.0 has no SDL_"}};
    }

    testsupport::TempDrive m_drive;
};

TEST_F(SdlLibraryTest, TheWindowLoadsSdlWhenItOpensAndSaysWhyItCannot) {
    for (const Failure& f : Failures()) {
        SdlSetLibraryFolder(f.folder.c_str());
        SdlBackend backend;
        EXPECT_FALSE(StartDesktop(&backend)) << f.folder;
        EXPECT_EQ(backend.Error().rfind(f.says, 0), 0u) << backend.Error();
        EXPECT_FALSE(IsLoaded("libSDL2")) << f.folder;
    }
    SdlSetLibraryFolder(nullptr);
    SdlBackend backend;
    ASSERT_TRUE(StartDesktop(&backend)) << backend.Error();
    EXPECT_TRUE(IsLoaded("libSDL2"));
    StopDesktop();
}

TEST_F(SdlLibraryTest, TheSoundSinkLoadsSdlWhenItOpensAndSaysWhyItCannot) {
    const AudioFormat format;
    for (const Failure& f : Failures()) {
        SdlSetLibraryFolder(f.folder.c_str());
        SdlAudioSink sink;
        EXPECT_FALSE(sink.Open(format)) << f.folder;
        EXPECT_EQ(sink.Error().rfind(f.says, 0), 0u) << sink.Error();
        EXPECT_FALSE(IsLoaded("libSDL2")) << f.folder;
    }
    SdlSetLibraryFolder(nullptr);
    SdlAudioSink sink;
    ASSERT_TRUE(sink.Open(format)) << sink.Error();
    EXPECT_TRUE(IsLoaded("libSDL2"));
    sink.Close();
}

} // namespace
