/*
 * Feeds the mixer short clips with known sample values and compares the float output with values
 * worked out by hand. Two helpers build the clip and the voice around it; mixing then fills a
 * zeroed buffer and leaves its progress in the voice itself. The tests therefore read position,
 * gain and the finished flag after mixing, and a second call carries on from where the first
 * stopped.
 */
#include "engine/audio/VoiceMixer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zelvar;

namespace {
std::shared_ptr<AudioClip> constant(int16_t value, int frames, int rate = 44100, int channels = 1) {
    return AudioClip::fromInt16("c", rate, channels, std::vector<int16_t>(size_t(frames * channels), value));
}
MixVoice voice(std::shared_ptr<AudioClip> clip, float gain, bool loop = false) {
    MixVoice v;
    v.clip = std::move(clip);
    // With both gains equal there is no ramp, so the expected level holds from the first sample;
    // the ramp test changes the target afterwards.
    v.gain = v.targetGain = gain;
    v.loop = loop;
    return v;
}
} // namespace

TEST(VoiceMixer, SumsVoicesWithTheirGains) {
    std::vector<MixVoice> voices = {voice(constant(16384, 1000), 0.5f), voice(constant(-8192, 1000), 1.0f)};
    std::vector<float> out(2 * 64, 0.0f);
    VoiceMixer::mix(voices, out.data(), 64, 2, 44100);
    // The first voice gives 0.5 * 16384 = 8192 and the second -8192, so the two cancel and the
    // expected level is 0.
    const float expected = 0.5f * 16384 / 32767.0f - 8192 / 32767.0f;
    for (float v : out) ASSERT_NEAR(v, expected, 1e-5f);
    EXPECT_DOUBLE_EQ(voices[0].position, 64.0);

    // Stereo clip: left and right stay apart; mono output takes their mean.
    std::vector<int16_t> lr;
    for (int i = 0; i < 100; ++i) lr.insert(lr.end(), {int16_t(32767), int16_t(0)});
    std::vector<MixVoice> st = {voice(AudioClip::fromInt16("lr", 44100, 2, lr), 1.0f)};
    std::vector<float> s2(2 * 10, 0.0f), s1(10, 0.0f);
    VoiceMixer::mix(st, s2.data(), 10, 2, 44100);
    EXPECT_NEAR(s2[0], 1.0f, 1e-5f);
    EXPECT_NEAR(s2[1], 0.0f, 1e-5f);
    st[0].position = 0;
    VoiceMixer::mix(st, s1.data(), 10, 1, 44100);
    EXPECT_NEAR(s1[3], 0.5f, 1e-5f);
}

TEST(VoiceMixer, ResamplesEndsAndLoops) {
    // A ramp at 22050 Hz played at 44100 Hz: half a clip sample per output sample, interpolated.
    std::vector<int16_t> ramp = {0, 1000, 2000, 3000};
    std::vector<MixVoice> v = {voice(AudioClip::fromInt16("r", 22050, 1, ramp), 1.0f)};
    std::vector<float> out(12, 0.0f);
    VoiceMixer::mix(v, out.data(), 12, 1, 44100);
    const float k = 1.0f / 32767.0f;
    // Output sample 1 lies at clip position 0.5, halfway between 0 and 1000. Sample 6 lies at 3.0,
    // the last clip sample, and sample 8 at 4.0, past the end.
    EXPECT_NEAR(out[1], 500 * k, 1e-6f);
    EXPECT_NEAR(out[6], 3000 * k, 1e-6f);
    EXPECT_EQ(out[8], 0.0f) << "nothing after the end";
    EXPECT_TRUE(v[0].finished);

    std::vector<MixVoice> l = {voice(AudioClip::fromInt16("r", 44100, 1, ramp), 1.0f, true)};
    std::vector<float> lo(10, 0.0f);
    VoiceMixer::mix(l, lo.data(), 10, 1, 44100);
    // The clip has four samples, so output 4 wraps to sample 0 and output 9 to sample 1. Ten
    // samples leave the position at 10 - 2 * 4 = 2.
    EXPECT_NEAR(lo[4], 0.0f, 1e-6f);
    EXPECT_NEAR(lo[9], 1000 * k, 1e-6f);
    EXPECT_FALSE(l[0].finished);
    EXPECT_DOUBLE_EQ(l[0].position, 2.0);
}

TEST(VoiceMixer, GainRampsAndLazyClipsWait) {
    std::vector<MixVoice> v = {voice(constant(32767, 1000), 0.0f)};
    v[0].targetGain = 1.0f;
    std::vector<float> out(100, 0.0f);
    VoiceMixer::mix(v, out.data(), 100, 1, 44100);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    for (size_t i = 1; i < out.size(); ++i) ASSERT_GT(out[i], out[i - 1]) << "no jump in level";
    EXPECT_GT(out.back(), 0.95f);
    EXPECT_EQ(v[0].gain, 1.0f);

    auto lazy = AudioClip::lazy("later", 44100, 1, 100, [] { return std::vector<int16_t>(100, 1000); });
    std::vector<MixVoice> w = {voice(lazy, 1.0f)};
    std::fill(out.begin(), out.end(), 0.0f);
    VoiceMixer::mix(w, out.data(), 50, 1, 44100);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(w[0].position, 0.0) << "a clip still being made waits at its start";
    // Asking for the samples runs the generator here; the next mix then starts at the clip's first
    // sample.
    lazy->samples();
    VoiceMixer::mix(w, out.data(), 50, 1, 44100);
    EXPECT_NEAR(out[0], 1000.0f / 32767.0f, 1e-6f);

    std::vector<float> loud = {1.7f, -3.0f, 0.25f};
    VoiceMixer::clampOutput(loud.data(), loud.size());
    EXPECT_EQ(loud, (std::vector<float>{1.0f, -1.0f, 0.25f}));
}
