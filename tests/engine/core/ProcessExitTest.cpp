#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <sys/wait.h>

#if defined(ZELVAR_GAME_BINARY)
// The game ends with its scene still loaded; tearing that down after the other statics are
// gone once wrote into freed memory (caught by the sanitizer build).
TEST(ProcessExit, GameEndsCleanlyWithASceneLoaded) {
    std::string cmd = std::string(ZELVAR_GAME_BINARY) + " --headless --frames 3 --fixed-dt 0.02 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
}
#endif
