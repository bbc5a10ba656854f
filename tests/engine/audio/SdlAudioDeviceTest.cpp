/*
 * Checks which device the audio system ends up with when SDL opens, when it cannot, and when no
 * sound is asked for. SDL picks its driver from an environment variable, so the tests set that
 * variable before calling init(). The audio system is shared by the whole process, so each test
 * resets it at the start and again at the end.
 */
#include "engine/LogCapture.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlAudioDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

using namespace zelvar;

namespace {
// Sets an environment variable for one test and puts the old value back.
struct EnvVar {
    std::string name;
    std::string old;
    // Tells a variable that was unset from one that was set but empty, so the destructor knows
    // whether to restore or remove it.
    bool had;
    EnvVar(const char* n, const char* value) : name(n) {
        const char* o = std::getenv(n);
        had = o != nullptr;
        // The old value has to be copied before setenv runs, since that call may invalidate the
        // pointer from getenv.
        if (had) old = o;
        setenv(n, value, 1);
    }
    ~EnvVar() {
        if (had) setenv(name.c_str(), old.c_str(), 1);
        else unsetenv(name.c_str());
    }
};
} // namespace

TEST(SdlAudioDevice, OpensTheDummyDriverAndMixes) {
    EnvVar driver("SDL_AUDIODRIVER", "dummy");
    AudioSystem::resetStatics();
    AudioSystem::init();
    std::string name = AudioSystem::device().name();
    ASSERT_TRUE(name == "sdl" || name == "null") << name;
    if (name != "sdl") GTEST_SKIP() << "SDL has no dummy audio driver here; the null device took over";

    // The cast is valid because the test has already been skipped for every name other than "sdl".
    auto& sdl = static_cast<SdlAudioDevice&>(AudioSystem::device());
    EXPECT_GT(sdl.sampleRate(), 0);
    auto clip = AudioClip::fromInt16("c", 22050, 1, std::vector<int16_t>(22050, 1000));
    sdl.submit({AudioVoice{1, 0, clip, 0.0, 1.0f, true}});
    auto start = std::chrono::steady_clock::now();
    // Rendering happens in SDL's callback, outside this thread, so the test polls. It goes on as
    // soon as a frame is rendered and gives up after 3 seconds.
    while (sdl.framesRendered() == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(sdl.framesRendered(), 0u) << "the callback runs";
    sdl.submit({});
    AudioSystem::shutdown();
    // After shutdown device() still returns a usable object, now the null device.
    EXPECT_STREQ(AudioSystem::device().name(), "null");
    AudioSystem::resetStatics();
}

TEST(SdlAudioDevice, NoDeviceFallsBackToSilenceAndSaysSoOnce) {
    EnvVar driver("SDL_AUDIODRIVER", "no_such_driver");
    AudioSystem::resetStatics();
    LogCapture log(LogLevel::Warning);
    AudioSystem::init();
    // The second call must not repeat the warning, hence the count of 1 below.
    AudioSystem::init();
    EXPECT_STREQ(AudioSystem::device().name(), "null");
    EXPECT_EQ(log.count("no sound device"), 1);
    AudioSystem::update(0.02f); // still plays along silently
    AudioSystem::resetStatics();
}

TEST(SdlAudioDevice, HeadlessRunsAskForNoDevice) {
    AudioSystem::resetStatics();
    LogCapture log(LogLevel::Warning);
    // Ends on the same null device as the failed start above, but since it was asked for, nothing
    // may be logged.
    AudioSystem::init(AudioBackend::Null);
    EXPECT_STREQ(AudioSystem::device().name(), "null");
    EXPECT_TRUE(log.lines.empty());
    AudioSystem::resetStatics();
}
