#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Tests never need a display or a sound card; a developer may still override both.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    // Tests check what they log through sinks; keep the console quiet otherwise.
    zelvar::Log::setLevel(zelvar::LogLevel::Warning);
    return RUN_ALL_TESTS();
}
