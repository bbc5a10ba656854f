#include "engine/core/Log.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests check what they log through sinks; keep the console quiet otherwise.
    zelvar::Log::setLevel(zelvar::LogLevel::Warning);
    return RUN_ALL_TESTS();
}
