/*
 * Exercises the colour type's defaults, arithmetic, clamped interpolation and tolerant equality;
 * the comparisons go through operator==, so a channel may differ by 5e-6 but not by 0.01.
 */
#include "engine/math/Rgba.h"

#include <gtest/gtest.h>

using namespace zelvar;

TEST(Rgba, DefaultsConstantsAndBlending) {
    const Rgba none;
    EXPECT_EQ(none.a, 0.0f);
    EXPECT_TRUE(none == Rgba::clear());
    EXPECT_EQ(Rgba(0.2f, 0.4f, 0.6f).a, 1.0f);
    EXPECT_TRUE(Rgba::white() * Rgba(0.5f, 0.25f, 1, 0.5f) == Rgba(0.5f, 0.25f, 1, 0.5f));
    EXPECT_TRUE(Rgba::white() * 0.5f == Rgba(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(Rgba::lerp(Rgba::black(), Rgba::white(), 0.5f) == Rgba::gray());
    EXPECT_TRUE(Rgba::lerp(Rgba::red(), Rgba::blue(), 2.0f) == Rgba::blue());
    EXPECT_TRUE(Rgba::lerp(Rgba::red(), Rgba::green(), -1.0f) == Rgba::red());
    EXPECT_TRUE(Rgba(1, 1, 1, 1) == Rgba(1, 1, 1, 1 - 5e-6f));
    EXPECT_FALSE(Rgba(1, 1, 1, 1) == Rgba(1, 1, 1, 0.99f));
    // Alpha takes part in the arithmetic: 1 + 1 - 1 + 0 = 1.
    EXPECT_TRUE(Rgba::yellow() == Rgba::red() + Rgba::green() - Rgba::black() + Rgba(0, 0, 0, 0));
}
