// `zelvar --soak`: the flight scene at full warp with a hundred crafts, watched for numbers that
// are not finite, memory growth and error lines. Run here in short and without drawing; the
// hour-long version is run by hand (README).
#include "app/ToolRunner.h"
#include "engine/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/wait.h>

namespace {

// The dummy video driver has no GL: the null renderer keeps this to a few CPU-seconds.
int runSoak(const std::string& args, std::string& output) { return tool_test::runGame(args, output, "dummy"); }

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(SoakRun, TwoThousandFramesAtFullWarpStayFiniteAndWithinMemory) {
    zelvar::test::TestFolder data;
    std::string out;
    ASSERT_EQ(runSoak("--headless --soak 5 --frames 2000 --fixed-dt 0.0166667 --data-dir " + data.path().string(), out), 0)
        << out;
    EXPECT_TRUE(has(out, "soak: passed")) << out;
    EXPECT_TRUE(has(out, "soak: 2000 frames")) << out;
    EXPECT_TRUE(has(out, "crafts 3 live, 97 parked")) << out;
    EXPECT_TRUE(has(out, "values not finite 0, error lines 0")) << out;
    // Most of the run at 1000x: over 1500 frames of 1/60 s, some 25000 s of flight.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(soak: 2000 frames \((\d+) at 1000x warp.*\), (\d+) s simulated)")))
        << out;
    EXPECT_GT(std::stol(m[1].str()), 1500) << out;
    EXPECT_GT(std::stod(m[2].str()), 25000.0) << out;
}

TEST(SoakRun, NeverTakesAFolderWithAWorldAndRefusesBadFlags) {
    zelvar::test::TestFolder data;
    const auto world = data.path() / "Worlds" / "DefaultWorld" / "World.info";
    std::filesystem::create_directories(world.parent_path());
    std::ofstream(world) << "{\"worldName\": \"DefaultWorld\", \"SpaceCrafts\": []}";
    std::string out;
    EXPECT_EQ(runSoak("--headless --soak 1 --frames 10 --data-dir " + data.path().string(), out), 1) << out;
    EXPECT_TRUE(has(out, "exists")) << out;
    std::ifstream in(world);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "{\"worldName\": \"DefaultWorld\", \"SpaceCrafts\": []}");

    for (const char* flags : {"--soak 0", "--soak -2", "--soak soon", "--soak nan", "--soak", "--soak-check 10",
                              "--soak 1 --soak-check 0", "--soak 1 --scene Menu"}) {
        SCOPED_TRACE(flags);
        std::string o;
        EXPECT_EQ(runSoak(std::string("--headless --frames 1 ") + flags, o), 2) << o;
        EXPECT_TRUE(has(o, "--soak")) << o;
    }
}

} // namespace
