/*
 * Checks how decibels become gain and how a tree of groups combines its levels. The second test
 * works on one mixer from top to bottom, so each check depends on the volumes set before it: first
 * the limits of the master volume, then the sum along a branch, then parameters and groups added
 * later.
 */
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zelvar;

TEST(AudioMixer, DecibelsToGain) {
    struct Case {
        float db, gain, tolerance;
    };
    // Gain is 10^(dB/20), so -6 dB gives 10^-0.3 = 0.501187. At -80 dB the curve is cut off: the
    // formula would still give 0.0001, but the result must be exactly 0.
    const Case cases[] = {
        {0.0f, 1.0f, 1e-6f},   {-6.0f, 0.501187f, 1e-5f}, {-20.0f, 0.1f, 1e-6f}, {-40.0f, 0.01f, 1e-7f},
        {20.0f, 10.0f, 1e-4f}, {-79.9f, 1.0116e-4f, 1e-7f}, {-80.0f, 0.0f, 0.0f},  {-100.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        float g = AudioMixer::gainFromDb(c.db);
        // A tolerance of zero marks the cases that have to match exactly.
        if (c.tolerance == 0.0f) EXPECT_EQ(g, 0.0f) << c.db << " dB is silence, exactly";
        else EXPECT_NEAR(g, c.gain, c.tolerance) << c.db << " dB";
    }
    EXPECT_EQ(AudioMixer::gainFromDb(std::nanf("")), 0.0f);
}

TEST(AudioMixer, VolumeParameterAndGroups) {
    auto m = AudioMixer::makeStandard("Effects");
    float db = 1;
    ASSERT_TRUE(m->getFloat("volume", db));
    EXPECT_EQ(db, 0.0f);
    EXPECT_FALSE(m->setFloat("volumen", -10));
    EXPECT_FALSE(m->getFloat("volumen", db));

    // The settings screen's range: −80 (off) to +20 dB.
    EXPECT_TRUE(m->setFloat("volume", -100));
    // -100 is accepted but held to -80, the lower limit; further down, 35 is held to 20 in the
    // same way.
    m->getFloat("volume", db);
    EXPECT_EQ(db, -80.0f);
    EXPECT_EQ(m->groupGain("SFX"), 0.0f) << "a silent master silences every group below it";
    m->setFloat("volume", 35);
    m->getFloat("volume", db);
    EXPECT_EQ(db, 20.0f);

    m->setFloat("volume", -6);
    // Master at -6 and SFX at -14 add up to -20 dB, a gain of 0.1. Music has no level of its own
    // here and gets just the master's 0.501187.
    m->setGroupVolumeDb("SFX", -14);
    EXPECT_NEAR(m->groupGain("SFX"), 0.1f, 1e-5f) << "levels add in dB down the tree";
    EXPECT_NEAR(m->groupGain("Music"), 0.501187f, 1e-5f);
    EXPECT_NEAR(m->groupGain("NoSuchGroup"), 0.501187f, 1e-5f) << "unknown groups play through Master";

    ASSERT_TRUE(m->exposeParameter("sfxVolume", "SFX"));
    EXPECT_FALSE(m->exposeParameter("x", "NoSuchGroup"));
    // The exposed name drives the SFX group alone, so Music stays audible.
    m->setFloat("sfxVolume", -80);
    EXPECT_EQ(m->groupGain("SFX"), 0.0f);
    EXPECT_GT(m->groupGain("Music"), 0.0f);
    EXPECT_FALSE(m->addGroup("Music")) << "group names are unique";
    EXPECT_TRUE(m->addGroup("Engines", "SFX"));
    // Engines hangs below SFX, which is still at -80 dB, so the new group is silent from the
    // start.
    EXPECT_EQ(m->groupGain("Engines"), 0.0f);
}
