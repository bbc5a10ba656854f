#pragma once
#include <cstdint>
#include <random>

namespace zelvar {

/// The game's one random source, seeded by --seed so runs replay.
class Random {
public:
    static void seed(uint64_t s) { engine() .seed(s); }
    /// Uniform in [0, 1].
    static float value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine()); }
    /// Uniform in [min, max].
    static float range(float min, float max) { return std::uniform_real_distribution<float>(min, max)(engine()); }
    /// Uniform integer in [min, max) like the engines players know; min when the range is empty.
    static int rangeInt(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        return std::uniform_int_distribution<int>(min, maxExclusive - 1)(engine());
    }
    static std::mt19937_64& engine() {
        static std::mt19937_64 e(0x5eed);
        return e;
    }
};

} // namespace zelvar
