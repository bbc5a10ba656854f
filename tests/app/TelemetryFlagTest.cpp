// `zelvar --telemetry FILE`: the flight's CSV goes where asked; a missing name is refused.
#include "app/ToolRunner.h"
#include "engine/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

int runFlight(const std::string& args, std::string& output) { return tool_test::runGame(args, output, "offscreen"); }

TEST(TelemetryFlag, AFlightWritesItsRowsToTheNamedFile) {
    zelvar::test::TestFolder data;
    const std::string file = (data.path() / "out" / "flight.csv").string();
    std::string out;
    ASSERT_EQ(runFlight("--headless --frames 60 --fixed-dt 0.02 --scene Launch --data-dir " + data.path().string() + " --telemetry " + file,
                  out),
              0)
        << out;
    std::ifstream in(file);
    ASSERT_TRUE(in) << out;
    std::string header, row;
    std::getline(in, header);
    EXPECT_EQ(header.substr(0, 25), "time,warp,planet,altitude");
    // 60 frames of 0.02 s: 1.2 s of flight, a row every 0.1 s.
    int rows = 0;
    while (std::getline(in, row)) rows += !row.empty();
    EXPECT_GE(rows, 10);
    EXPECT_LE(rows, 13);
}

TEST(TelemetryFlag, WithoutAFileNameTheGameDoesNotStart) {
    std::string out;
    EXPECT_EQ(runFlight("--headless --telemetry", out), 2);
    EXPECT_NE(out.find("--telemetry"), std::string::npos) << out;
}

} // namespace
