// `zelvar --telemetry FILE`: the flight's CSV goes where asked; a missing name is refused.
#include "engine/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

int run(const std::string& args, std::string& output) {
    std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ";
    cmd += ZELVAR_GAME_BINARY;
    cmd += ' ';
    cmd += args;
    cmd += " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) output += buf;
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TelemetryFlag, AFlightWritesItsRowsToTheNamedFile) {
    zelvar::test::TestFolder data;
    const std::string file = (data.path() / "out" / "flight.csv").string();
    std::string out;
    ASSERT_EQ(run("--headless --frames 60 --fixed-dt 0.02 --scene Launch --data-dir " + data.path().string() + " --telemetry " + file,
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
    EXPECT_EQ(run("--headless --telemetry", out), 2);
    EXPECT_NE(out.find("--telemetry"), std::string::npos) << out;
}

} // namespace
