// Runs the game binary the way a player or CI would, headless, and checks what it leaves behind.
#include "engine/math/Rect.h"
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace zelvar;
namespace fs = std::filesystem;

namespace {

class AppRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name make the folder unique, so tests running at the same
        // time in separate processes neither overwrite nor delete each other's log and
        // screenshots.
        dir = fs::temp_directory_path() / ("zelvar_app_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the game with `env` in front and these flags; returns the exit code, log in `log`.
    int game(const std::string& env, const std::string& flags) {
        const fs::path out = dir / "log.txt";
        // `env -u` drops the display variables first, so the child cannot pick up the desktop
        // session the tests were started from; the assignments in `env` follow and choose the SDL
        // video driver. The redirections keep this order so that stderr joins stdout in the log
        // file.
        std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + env + " '" + std::string(ZELVAR_GAME_BINARY) + "' " +
                          flags + " --data-dir '" + dir.string() + "' >'" + out.string() + "' 2>&1";
        // The call blocks until the shell ends, so the log is complete when it is read below. It
        // returns a wait status, not an exit code.
        int status = std::system(cmd.c_str());
        std::ifstream f(out);
        std::stringstream s;
        s << f.rdbuf();
        log = s.str();
        // The exit code is defined only after a normal exit. Anything else gives -1, which lies
        // outside the 0 to 255 range of real codes and so matches neither the 0 nor the 1 the
        // tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
    std::string log;
};

// Adds 1 for each pixel that `match` accepts. The upper bounds are exclusive: an area of {310,
// 530, 660, 165} covers columns 310 to 969 and rows 530 to 694. The area is not clipped to the
// image, so callers must keep it inside.
int countPixels(const Image& img, const Rect& area, bool (*match)(const uint8_t*)) {
    int n = 0;
    for (int y = int(area.y); y < int(area.yMax()); ++y)
        for (int x = int(area.x); x < int(area.xMax()); ++x) n += match(img.pixel(x, y));
    return n;
}

TEST_F(AppRunTest, HeadlessDemoScreenshotShowsMeshesLineParticlesAndText) {
    const std::string shot = (dir / "out.png").string();
    // Thirty frames at a fixed 0.02 s put the scene at about 0.6 s however fast the machine is,
    // which keeps moving things near the places checked below.
    ASSERT_EQ(game("SDL_VIDEODRIVER=offscreen", "--headless --scene RenderDemo --frames 30 --fixed-dt 0.02 --screenshot '" + shot + "'"), 0) << log;
    auto img = Image::loadPng(shot);
    ASSERT_TRUE(img) << log;
    ASSERT_EQ(img->width(), 1280);
    ASSERT_EQ(img->height(), 720);
    const Rect all{0, 0, 1280, 720};
    // Rows are bottom first: y 720 is the top of the picture.
    const Rect title{310, 530, 660, 165};
    // The counts are lower bounds well under the full area, leaving room for small rendering
    // differences. The title area holds 660 × 165 = 108900 pixels, of which 3000 must be near
    // white and 40000 bluish and dark.
    EXPECT_GT(countPixels(*img, title, [](const uint8_t* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; }), 3000)
        << "white strokes of the title on the panel";
    EXPECT_GT(countPixels(*img, title, [](const uint8_t* p) { return p[2] > p[0] + 15 && p[0] < 70; }), 40000) << "the panel";
    EXPECT_GT(countPixels(*img, {0, 560, 300, 160}, [](const uint8_t* p) { return p[2] > 180 && p[2] > p[0] + 60; }), 20000)
        << "sky at the top left";
    EXPECT_GT(countPixels(*img, all, [](const uint8_t* p) { return p[0] > 200 && p[1] > 170 && p[2] < 90; }), 800)
        << "the yellow squares of the lit ball";
    EXPECT_GT(countPixels(*img, all, [](const uint8_t* p) { return p[0] > 180 && p[1] < 60 && p[2] < 60; }), 3000)
        << "the painted stripes and the highlighted crate";
    EXPECT_GT(countPixels(*img, all, [](const uint8_t* p) { return p[1] > 170 && p[2] > 200 && p[0] < 140; }), 100)
        << "the cyan end of the orbit line";
    EXPECT_GT(countPixels(*img, {380, 230, 250, 160}, [](const uint8_t* p) { return p[0] > 240 && p[1] > 160 && p[2] > 60; }), 150)
        << "the exhaust flame below the rocket";
}

TEST_F(AppRunTest, ScreenshotAtAGivenFrame) {
    const std::string shot = (dir / "early.png").string();
    // The "@2" after the closing path picks the frame and is not part of the file name, so the
    // file is looked up without it. Its existence alone would not tell which of the five frames
    // was taken, hence the search for the frame number in the log.
    ASSERT_EQ(game("SDL_VIDEODRIVER=offscreen", "--headless --scene RenderDemo --frames 5 --fixed-dt 0.02 --log-level info --screenshot '" + shot + "@2'"), 0) << log;
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_NE(log.find("frame 2)"), std::string::npos) << log;
}

TEST_F(AppRunTest, WithoutAnyGlItRunsOnTheNullRendererAndSaysSo) {
    ASSERT_EQ(game("SDL_VIDEODRIVER=dummy", "--headless --scene RenderDemo --frames 3 --fixed-dt 0.02"), 0) << log;
    EXPECT_NE(log.find("null renderer"), std::string::npos) << log;
    // A screenshot that cannot be taken fails the run rather than passing silently.
    const std::string shot = (dir / "none.png").string();
    // Same command as the run above except for the screenshot option, so the exit code 1 can be
    // put down to the screenshot.
    EXPECT_EQ(game("SDL_VIDEODRIVER=dummy", "--headless --scene RenderDemo --frames 3 --fixed-dt 0.02 --screenshot '" + shot + "'"), 1);
    EXPECT_FALSE(fs::exists(shot));
}

TEST_F(AppRunTest, AnUnknownSceneEndsTheRun) {
    // The frame limit ends the run even if the scene were accepted by mistake. Finding the name in
    // the log ties the failure to the scene rather than to some other startup error.
    EXPECT_EQ(game("SDL_VIDEODRIVER=offscreen", "--headless --scene NoSuchScene --frames 3"), 1);
    EXPECT_NE(log.find("NoSuchScene"), std::string::npos) << log;
}

} // namespace
