// Seeding starts every random stream over, so a second run in one process is the first again.
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<double> draws(uint64_t seed) {
    zelvar::Random::seed(seed);
    std::vector<double> out;
    for (int i = 0; i < 4; ++i) {
        out.push_back(zelvar::Random::value());
        out.push_back(double(zelvar::Random::nextStreamSeed())); // an emitter's own stream
        out.push_back(zelvar::Random::rangeInt(0, 1000));
    }
    return out;
}
} // namespace

TEST(Random, TheSameSeedGivesTheSameGameAndEffectStreams) {
    const auto first = draws(42);
    draws(7); // another run in between
    EXPECT_EQ(draws(42), first);
    EXPECT_NE(draws(43), first);
    zelvar::Random::seed(42);
    EXPECT_NE(zelvar::Random::nextStreamSeed(), 0u) << "0 means an emitter without a stream";
}
