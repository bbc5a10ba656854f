/*
 * Tests the signal building blocks on inputs whose right answer is known beforehand: a ramp for
 * the loop seam, rising values for the limiter, and sines for the filters and the wavetable. The
 * filters are judged by measured gain, the level coming out over the level going in, and not by
 * their coefficients.
 */
#include "engine/audio/Dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zelvar;

TEST(Dsp, MakeLoopJoinsTheEndToTheStart) {
    // A ramp makes any seam obvious: cut without a fade it would jump from 99 back to 0.
    std::vector<float> x(130);
    for (size_t i = 0; i < x.size(); ++i) x[i] = float(i);
    // Of the 130 samples 100 are kept, and the other 30 are blended into the start. The sample
    // that would follow x[99] = 99 is 100, so x[0] has to begin near 100.
    dsp::makeLoop(x, 100, 30);
    ASSERT_EQ(x.size(), 100u);
    EXPECT_NEAR(x[0], 100.0f, 2.0f) << "the start carries on from where the end leaves off";
    EXPECT_EQ(x[99], 99.0f);
    EXPECT_EQ(x[50], 50.0f) << "outside the fade nothing changes";
}

TEST(Dsp, SoftLimitKeepsQuietSignalsAndNeverExceedsItsCeiling) {
    EXPECT_EQ(dsp::softLimit(0.3f), 0.3f);
    EXPECT_EQ(dsp::softLimit(-0.6f), -0.6f);
    float last = 0;
    // Steps of 10% lead from the knee at 0.6 to far beyond full scale. The output must not fall on
    // the way and must stay within 0.6 + 0.35 = 0.95.
    for (float x = 0.6f; x < 50.0f; x *= 1.1f) {
        float y = dsp::softLimit(x);
        ASSERT_GE(y, last) << "rises with its input";
        ASSERT_LE(y, 0.6f + 0.35f) << "knee + range";
        EXPECT_EQ(dsp::softLimit(-x), -y);
        last = y;
    }
}

TEST(Dsp, FiltersPassAndStopWhereTheySay) {
    auto gainAt = [](dsp::Biquad::Kind kind, float cutoff, float hz) {
        dsp::Biquad f;
        f.set(kind, cutoff, 0.707f, 22050);
        double in = 0, out = 0;
        for (int i = 0; i < 22050; ++i) {
            float x = std::sin(dsp::kTwoPi * hz * float(i) / 22050.0f);
            float y = f.process(x);
            // The first 2000 samples are left out, so the filter's settling does not count towards
            // the measured level.
            if (i > 2000) in += x * x, out += y * y;
        }
        return std::sqrt(out / in);
    };
    EXPECT_NEAR(gainAt(dsp::Biquad::Kind::Lowpass, 1000, 100), 1.0, 0.02);
    EXPECT_LT(gainAt(dsp::Biquad::Kind::Lowpass, 1000, 8000), 0.03);
    // At its cutoff a second-order lowpass has a gain equal to its Q, here 0.707.
    EXPECT_NEAR(gainAt(dsp::Biquad::Kind::Lowpass, 1000, 1000), 0.707, 0.03);
    EXPECT_LT(gainAt(dsp::Biquad::Kind::Highpass, 1000, 100), 0.02);
    EXPECT_NEAR(gainAt(dsp::Biquad::Kind::Bandpass, 1000, 1000), 1.0, 0.03);

    auto sine = dsp::Wavetable::fromHarmonics({1});
    // Phase is counted in whole turns and wraps both ways: -2.75 turns is the same point as 0.25,
    // where the sine is 1.
    for (double ph : {-2.75, -0.25, 0.0, 0.125, 0.25, 3.5, 1000.75})
        EXPECT_NEAR(sine.at(ph), std::sin(ph * 2 * 3.14159265358979), 1e-4) << ph;
}
