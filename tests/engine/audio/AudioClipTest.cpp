/*
 * Exercises clips built from floats, from 16-bit samples and from a function that is run later.
 * One test reads a saved WAV file back byte by byte with the little-endian helpers, then makes a
 * save fail and looks at both the returned error and the log. The lazy test counts how often the
 * maker function runs, both through prepare() and through a direct call to samples().
 */
#include "engine/LogCapture.h"
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

using namespace zelvar;

namespace {
// Puts four bytes together lowest first, the byte order of RIFF files. Each byte is widened before
// its shift, so the top one cannot run into a sign bit. The caller must make sure that at + 3 is
// inside b.
uint32_t u32(const std::vector<unsigned char>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t u16(const std::vector<unsigned char>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
} // namespace

TEST(AudioClip, FloatSamplesConvertAndClamp) {
    auto c = AudioClip::fromFloat("c", 22050, 2, {1.0f, -1.0f, 0.5f, 3.0f, -2.0f, std::nanf("")});
    EXPECT_EQ(c->frames(), 3);
    // Floats are scaled by 32767 and rounded: 0.5 gives 16383.5, stored as 16384. Values beyond ±1
    // are held there first, so -2.0 ends at -32767 and not -32768, and NaN becomes silence.
    EXPECT_EQ(c->samples(), (std::vector<int16_t>{32767, -32767, 16384, 32767, -32767, 0}));
    EXPECT_DOUBLE_EQ(c->length(), 3.0 / 22050.0);
    EXPECT_NEAR(c->sample(1, 0), 0.5f, 1e-4f);
    // Valid frames are 0 to 2 and valid channels 0 and 1; one past either end reads as silence.
    EXPECT_EQ(c->sample(3, 0), 0.0f);
    EXPECT_EQ(c->sample(0, 2), 0.0f);
    EXPECT_FLOAT_EQ(c->peak(), 1.0f);
}

TEST(AudioClip, WavFileHasTheStandardHeader) {
    auto c = AudioClip::fromInt16("w", 22050, 2, {1, -2, 300, -32768});
    auto path = std::filesystem::temp_directory_path() / ("zelvar_clip_" + std::to_string(::getpid()) + ".wav");
    ASSERT_TRUE(c->saveWav(path.string()));
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    ASSERT_EQ(b.size(), 44u + 8u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 52 bytes in the file minus 8 is 44.
    EXPECT_EQ(u32(b, 4), 36u + 8u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u16(b, 20), 1) << "PCM";
    EXPECT_EQ(u16(b, 22), 2) << "channels";
    EXPECT_EQ(u32(b, 24), 22050u);
    EXPECT_EQ(u32(b, 28), 22050u * 4) << "bytes per second";
    EXPECT_EQ(u16(b, 32), 4) << "block align";
    EXPECT_EQ(u16(b, 34), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(u32(b, 40), 8u);
    // Samples begin at byte 44 and take 2 bytes each, so byte 46 holds the second and byte 50 the
    // fourth. The cast brings the sign back.
    EXPECT_EQ(int16_t(u16(b, 46)), -2);
    EXPECT_EQ(int16_t(u16(b, 50)), -32768);

    LogCapture log(zelvar::LogLevel::Error);
    std::string error;
    EXPECT_FALSE(c->saveWav("/nonexistent/dir/x.wav", &error));
    EXPECT_NE(error.find("/nonexistent/dir/x.wav"), std::string::npos);
    EXPECT_EQ(log.count("cannot write"), 1);
}

TEST(AudioClip, LazyClipKnowsItsLengthAndMakesSamplesOnce) {
    std::atomic<int> calls{0};
    // Length comes from the declared 250 frames at 100 Hz, so it is known before the maker has
    // run. The counter is atomic because the maker may run on a worker thread.
    auto c = AudioClip::lazy("song", 100, 1, 250, [&] {
        ++calls;
        return std::vector<int16_t>(200, 7); // short: padded with silence
    });
    EXPECT_DOUBLE_EQ(c->length(), 2.5);
    EXPECT_FALSE(c->isReady());
    EXPECT_EQ(c->memoryBytes(), 0u);
    c->prepare();
    c->prepare();
    const auto& s = c->samples(); // waits for the worker
    EXPECT_TRUE(c->isReady());
    ASSERT_EQ(s.size(), 250u);
    EXPECT_EQ(s[199], 7);
    EXPECT_EQ(s[200], 0);
    EXPECT_EQ(calls.load(), 1);

    auto direct = AudioClip::lazy("other", 100, 1, 10, [&] {
        ++calls;
        return std::vector<int16_t>(10, 1);
    });
    EXPECT_EQ(direct->samples()[9], 1) << "used before being prepared: made on the spot";
    EXPECT_EQ(calls.load(), 2);
}
