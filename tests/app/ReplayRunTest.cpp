// `zelvar --script <replay>`: a flight's replay, written beside its telemetry, played in a fresh
// game with nothing but the replay (its header gives the seed, frame time and first scene)
// gives the same telemetry to the byte.
#include "app/ToolRunner.h"
#include "engine/platform/Files.h"
#include "engine/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <sys/wait.h>

namespace {

// No GL: the flight is the same drawn or not (checked by hand), and this keeps it short.
int runReplay(const std::string& args, std::string& output) { return tool_test::runGame(args, output, "dummy"); }

// Throttle up, lift off, tilt, hold prograde, separate and light the upper engine.
const char* kPilot = R"({"events": [
{"frame": 60, "type": "keyDown", "key": "Z"}, {"frame": 62, "type": "keyUp", "key": "Z"},
{"frame": 64, "type": "keyDown", "key": "Space"}, {"frame": 66, "type": "keyUp", "key": "Space"},
{"frame": 300, "type": "keyDown", "key": "D"}, {"frame": 330, "type": "keyUp", "key": "D"},
{"frame": 360, "type": "keyDown", "key": "T"}, {"frame": 362, "type": "keyUp", "key": "T"},
{"frame": 700, "type": "keyDown", "key": "Space"}, {"frame": 702, "type": "keyUp", "key": "Space"},
{"frame": 750, "type": "keyDown", "key": "Space"}, {"frame": 752, "type": "keyUp", "key": "Space"}
]})";

std::string read(const std::filesystem::path& p) { return zelvar::Files::readText(p).value_or("<missing>"); }

TEST(ReplayRun, TheReplayBesideTheTelemetryFliesTheSameFlight) {
    zelvar::test::TestFolder first, second;
    const auto pilot = first.path() / "pilot.json";
    std::ofstream(pilot) << kPilot;
    std::string out;
    ASSERT_EQ(runReplay("--headless --scene Launch --script " + pilot.string() + " --seed 42 --fixed-dt 0.02 --frames 900 " +
                      "--data-dir " + first.path().string() + " --telemetry " + (first.path() / "t.csv").string(),
                  out),
              0)
        << out;
    const std::string csv = read(first.path() / "t.csv");
    const std::string replay = read(first.path() / "t.replay.json");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(replay, m, std::regex(R"("seed":42,"fixedDt":0.0199999995[0-9]*,"scene":"Launch","frames":900)")))
        << replay.substr(0, 300);
    // The flight happened: rows of 18 s, the last ones after both stagings, off the ground.
    ASSERT_GT(std::count(csv.begin(), csv.end(), '\n'), 170) << csv;
    ASSERT_TRUE(std::regex_search(csv, m, std::regex(R"(\n17\.9\d*,1,Earth,([0-9.]+),[^\n]*,3,suborbital\n$)"))) << csv;
    EXPECT_GT(std::stod(m[1].str()), 100.0);

    out.clear();
    ASSERT_EQ(runReplay("--headless --script " + (first.path() / "t.replay.json").string() + " --frames 900 --data-dir " +
                      second.path().string() + " --telemetry " + (second.path() / "t.csv").string(),
                  out),
              0)
        << out;
    EXPECT_NE(out.find("seed 42 from the replay"), std::string::npos) << out;
    EXPECT_TRUE(read(second.path() / "t.csv") == csv) << "the replayed flight differs";
    EXPECT_TRUE(read(second.path() / "t.replay.json") == replay) << "replaying records the same replay";
}

// A run on the clock: its frames vary in length, and the replay has them too.
TEST(ReplayRun, ARunOnTheClockReplaysWithItsOwnFrameTimes) {
    zelvar::test::TestFolder first, second;
    const auto pilot = first.path() / "pilot.json";
    std::ofstream(pilot) << kPilot;
    std::string out;
    ASSERT_EQ(runReplay("--headless --scene Launch --script " + pilot.string() + " --frames 200 --data-dir " +
                      first.path().string() + " --telemetry " + (first.path() / "t.csv").string(),
                  out),
              0)
        << out;
    const std::string csv = read(first.path() / "t.csv");
    const std::string replay = read(first.path() / "t.replay.json");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(replay, m, std::regex(R"("fixedDt":0\.0,"scene":"Launch","frames":200,"frameTimes":\[([^\]]*)\])")))
        << replay.substr(0, 300);
    const std::string times = m[1].str();
    EXPECT_EQ(std::count(times.begin(), times.end(), ','), 199);
    ASSERT_GT(std::count(csv.begin(), csv.end(), '\n'), 20) << csv;

    out.clear();
    ASSERT_EQ(runReplay("--headless --script " + (first.path() / "t.replay.json").string() + " --frames 200 --data-dir " +
                      second.path().string() + " --telemetry " + (second.path() / "t.csv").string(),
                  out),
              0)
        << out;
    EXPECT_TRUE(read(second.path() / "t.csv") == csv) << "the replayed flight differs";
    EXPECT_TRUE(read(second.path() / "t.replay.json") == replay) << "replaying records the same replay";
}

} // namespace
