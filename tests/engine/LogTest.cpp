/*
 * Checks that the logger filters by level, joins its arguments into one text and turns level names
 * into values.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zelvar;

TEST(Log, LevelFilterAndSink) {
    std::vector<std::pair<LogLevel, std::string>> seen;
    Log::setSink([&](LogLevel l, std::string_view m) { seen.emplace_back(l, std::string(m)); });
    Log::setLevel(LogLevel::Info);
    Log::debug("hidden ", 1);
    Log::info("shown ", 2, " and ", 3.5);
    Log::error("bad");
    Log::setSink({});
    // The debug message lies below Info and is dropped, which leaves the info text at index 0 and
    // the error at index 1.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].second, "shown 2 and 3.5");
    EXPECT_EQ(seen[1].first, LogLevel::Error);
}

TEST(Log, ParseLevel) {
    LogLevel l{};
    EXPECT_TRUE(Log::parseLevel("debug", l));
    EXPECT_EQ(l, LogLevel::Debug);
    EXPECT_FALSE(Log::parseLevel("loud", l));
}
