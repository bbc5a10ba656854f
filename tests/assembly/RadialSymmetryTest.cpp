/*
 * Steps the shared symmetry count through its whole cycle and checks each value.
 */
#include "assembly/RadialSymmetry.h"

#include <gtest/gtest.h>

#include <vector>

using ZelvarG::RadialSymmetry;

TEST(RadialSymmetry, TheControlStepsThroughOneTwoThreeFourSixEightAndBack) {
    RadialSymmetry::resetStatics();
    std::vector<int> seen;
    // Six presses return to 1; the seventh shows the cycle repeats.
    for (int i = 0; i < 7; ++i) {
        RadialSymmetry::Next();
        seen.push_back(RadialSymmetry::Count);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 6, 8, 1, 2}));
    RadialSymmetry::Count = 5; // not a choice (a stale value): the next press starts over
    RadialSymmetry::Next();
    EXPECT_EQ(RadialSymmetry::Count, 1);
    // Count is static and would outlive this test.
    RadialSymmetry::resetStatics();
}
