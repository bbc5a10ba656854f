// The part gallery as a player runs it: headless, with a screenshot of every part on its shelf.
#include "engine/platform/TestFolder.h"
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sys/wait.h>

TEST(PartGalleryRun, TheScreenshotShowsShelvesOfPartsWithTheirNames) {
    zelvar::test::TestFolder folder;
    const std::string shot = (folder / "parts.png").string();
    const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") + ZELVAR_GAME_BINARY +
                            " --headless --scene PartGallery --frames 3 --data-dir " + (folder / "data").string() +
                            " --screenshot " + shot + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    if (out.find("no GL frame") != std::string::npos) GTEST_SKIP() << "no GL on this machine: " << out;
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << out;
    auto img = zelvar::Image::loadPng(shot);
    ASSERT_TRUE(img) << out;
    ASSERT_EQ(img->width(), 1280);

    // Coarse facts: a varied picture (parts in many shades, not a blank backdrop) with light
    // label text on the dark name strips.
    std::set<uint32_t> shades;
    int bright = 0;
    for (int y = 0; y < img->height(); y += 2)
        for (int x = 0; x < img->width(); x += 2) {
            const uint8_t* px = img->pixel(x, y);
            shades.insert(uint32_t(px[0] >> 3) << 10 | uint32_t(px[1] >> 3) << 5 | uint32_t(px[2] >> 3));
            bright += px[0] > 200 && px[1] > 200 && px[2] > 200;
        }
    EXPECT_GT(shades.size(), 300u);
    EXPECT_GT(bright, 2000);
}
