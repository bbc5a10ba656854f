/*
 * Checks that FloatText turns floats and doubles into the shortest text that reads back to the
 * same value, and that parsing is strict. The round-trip tests format a value, parse the text and
 * compare bit patterns, using fixed seeds so that a failure can be repeated. The remaining tests
 * pin exact strings and the inputs that parse must refuse.
 */
#include "engine/math/FloatText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using namespace zelvar;

namespace {

::testing::AssertionResult readsBackFloat(float v) {
    const std::string text = FloatText::format(v);
    float back = 0;
    if (!FloatText::parse(text, back)) return ::testing::AssertionFailure() << "could not parse \"" << text << "\"";
    // Bits are compared because == would accept 0 in place of -0 and would never match a NaN.
    if (std::bit_cast<uint32_t>(back) != std::bit_cast<uint32_t>(v))
        return ::testing::AssertionFailure() << "\"" << text << "\" read back as a different value";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(FloatText, RoundTripOverRandomBitPatterns) {
    std::mt19937 rng(2024);
    int tested = 0;
    // Counts values actually tested, so the skipped infinities and NaNs do not reduce the million.
    // Random bits spread the samples over all exponents, tiny and huge alike.
    while (tested < 1000000) {
        // The generator's result type may be wider than 32 bits, and bit_cast needs equal sizes,
        // hence the narrowing cast.
        const float v = std::bit_cast<float>(static_cast<uint32_t>(rng()));
        if (!std::isfinite(v)) continue;
        ASSERT_TRUE(readsBackFloat(v)) << std::hexfloat << v;
        ++tested;
    }
}

TEST(FloatText, RoundTripOfSpecialValues) {
    using L = std::numeric_limits<float>;
    // These sit at the edges of the format: both zeros, the smallest and largest denormals, the
    // smallest normal value, the float just after 1, and the infinities.
    const float values[] = {0.0f,          -0.0f,        L::denorm_min(), -L::denorm_min(), L::min(),
                            -L::min(),     L::max(),     L::lowest(),     L::epsilon(),     1.0f,
                            std::nextafter(L::min(), 0.0f), std::nextafter(1.0f, 2.0f), 16777216.0f, 16777217.0f,
                            L::infinity(), -L::infinity()};
    for (float v : values) EXPECT_TRUE(readsBackFloat(v)) << std::hexfloat << v;
    float n = 0;
    // NaN is tested apart because its sign and payload bits need not survive; it only has to read
    // back as some NaN.
    ASSERT_TRUE(FloatText::parse(FloatText::format(L::quiet_NaN()), n));
    EXPECT_TRUE(std::isnan(n));
}

TEST(FloatText, ShortestForm) {
    struct Case {
        float v;
        const char* text;
    };
    // Shortest means just enough digits to pick out this float. 1e-45 does for the smallest
    // denormal, about 1.4e-45, while a third needs eight digits because 0.3333333 reads back as a
    // neighbouring float.
    const Case cases[] = {
        {0.1f, "0.1"},         {1.0f, "1"},          {-2.5f, "-2.5"},  {100.0f, "100"},
        {-0.0f, "-0"},         {1e-45f, "1e-45"},    {3.4028235e38f, "3.4028235e+38"},
        {0.3f, "0.3"},         {1.0f / 3.0f, "0.33333334"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatText::format(c.v), c.text);
    EXPECT_EQ(FloatText::format(0.1), "0.1");
    // Widening 0.1f keeps its rounding error, and as a double that value takes 17 digits to
    // identify.
    EXPECT_EQ(FloatText::format(double(0.1f)), "0.10000000149011612");
}

TEST(FloatText, ParseRejectsAnythingButAWholeNumber) {
    // C's strtof would accept the leading space, the plus sign and the hex form. Values out of
    // range in either direction are refused too, so 1e-50 does not quietly become 0.
    const char* bad[] = {"", "abc", "1.5x", " 1", "1 ", "+1", "1e", "--1", "1,5", "0x10", "1e50", "-1e50", "1e-50"};
    for (const char* text : bad) {
        // A marker value, to show that a failed parse leaves the output untouched.
        float out = 42.0f;
        EXPECT_FALSE(FloatText::parse(text, out)) << "\"" << text << "\"";
        EXPECT_EQ(out, 42.0f) << "\"" << text << "\"";
    }
    struct Case {
        const char* text;
        float v;
    };
    const Case good[] = {{"1", 1}, {"-2.5", -2.5f}, {"1e3", 1000}, {".5", 0.5f}, {"7.", 7}, {"1E-2", 0.01f}, {"-inf", -INFINITY}};
    for (const Case& c : good) {
        float out = 0;
        EXPECT_TRUE(FloatText::parse(c.text, out)) << c.text;
        EXPECT_EQ(out, c.v) << c.text;
    }
    // A string_view into a longer buffer only reads its own characters.
    const std::string buffer = "12.5xyz";
    float out = 0;
    // The view holds "12.5"; reading on into the x would make it fail as "1.5x" does above.
    EXPECT_TRUE(FloatText::parse(std::string_view(buffer).substr(0, 4), out));
    EXPECT_EQ(out, 12.5f);
}

TEST(FloatText, DoubleRoundTrip) {
    std::mt19937_64 rng(99);
    for (int i = 0; i < 100000; ++i) {
        const double v = std::bit_cast<double>(static_cast<uint64_t>(rng()));
        if (!std::isfinite(v)) continue;
        double back = 0;
        ASSERT_TRUE(FloatText::parse(FloatText::format(v), back));
        ASSERT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(v));
    }
    double d = 0;
    EXPECT_FALSE(FloatText::parse("1e400", d));
    // 1e300 is far beyond a float but fits a double, so the limit has to follow the output type.
    EXPECT_TRUE(FloatText::parse("1e300", d));
    EXPECT_EQ(d, 1e300);
}
