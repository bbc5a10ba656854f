/*
 * Runs the built game as a child process and judges it from outside, by exit code, printed text
 * and the files it leaves. Both tests go through one helper that builds a shell command and
 * collects its output.
 */
#include "engine/platform/Files.h"
#include "engine/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {
struct RunResult {
    // Stays -1 when the process could not be started or did not end by a normal exit, for example
    // through a signal.
    int exitCode = -1;
    std::string output;
};

RunResult runGame(const std::string& args) {
    // Appended piece by piece: g++ 12 warns falsely (-Warray-bounds) on the chained operator+.
    std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ";
    cmd += ZELVAR_GAME_BINARY;
    cmd += ' ';
    cmd += args;
    // popen captures standard output only; joining standard error to it lets the tests find error
    // messages too.
    cmd += " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) r.output += buf;
    // Reached only after reading to the end of the output, so the game cannot block on a full pipe
    // while pclose waits for it.
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
} // namespace

TEST(GameRun, CommandLineOutcomes) {
    struct Case {
        const char* args;
        int exitCode;
        const char* mentions;
    } cases[] = {
        {"--headless --frames 50 --fixed-dt 0.02 --scene Empty", 0, ""},
        {"--headless --frames 0 --scene Empty", 0, ""},
        {"--headless --frames 5 --scene NoSuchScene", 1, "NoSuchScene"},
        {"--frames -3", 2, "--frames"},
        {"--fixed-dt zero", 2, "--fixed-dt"},
        {"--log-level loud", 2, "loud"},
        {"--warp-drive", 2, "--warp-drive"},
        {"--data-dir", 2, "--data-dir"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        auto r = runGame(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        // An empty `mentions` is found at position 0 in any text, so those rows check the exit
        // code alone.
        EXPECT_NE(r.output.find(c.mentions), std::string::npos) << r.output;
    }
}

// A save killed half way leaves its temporary; the next start removes the game's own stale ones
// and nothing else.
TEST(GameRun, StartRemovesStaleTemporariesOfKilledSaves) {
    namespace fs = std::filesystem;
    zelvar::test::TestFolder data;
    fs::create_directories(data / "Rockets" / "Persistent");
    const auto write = [](const fs::path& p, bool old) {
        std::ofstream(p) << "half a file";
        // Backdated by two minutes to count as stale; the young file keeps its present time and
        // must survive.
        if (old) fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::minutes(2));
        return p;
    };
    const fs::path stale = write(data / "Rockets" / "Persistent" / zelvar::Files::temporaryName("Persistent.build"), true);
    const fs::path young = write(data / "Rockets" / zelvar::Files::temporaryName("Persistent.build"), false);
    // Old as well, but not named by temporaryName, which shows that age alone does not get a file
    // removed.
    const fs::path foreign = write(data / ".someone-elses.zvtmp", true);
    auto r = runGame("--headless --frames 1 --scene Empty --data-dir '" + data.path().string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(young));
    EXPECT_TRUE(fs::exists(foreign));
}
