#pragma once
#include <cstdint>
#include <random>

namespace zelvar {

/// The game's one random source, seeded by --seed so runs replay.
class Random {
public:
    /// Seeds the game's sequence and the side streams (stream seeds start over too).
    static void seed(uint64_t s) {
        engine().seed(s);
        streamCounter() = uint32_t(s ^ (s >> 32)) * 0x9e3779b9u;
    }
    /// A seed for a stream of its own (a particle emitter's), so effects never shift the game's
    /// sequence; the same after the same seed. Never 0.
    static uint32_t nextStreamSeed() {
        uint32_t z = (streamCounter() += 0x6d2b79f5u);
        z = (z ^ (z >> 15)) * 0x2c1b3c6du;
        z = (z ^ (z >> 12)) * 0x297a2d39u;
        return (z ^ (z >> 15)) | 1u;
    }
    /// Uniform in [0, 1].
    static float value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine()); }
    /// Uniform in [min, max].
    static float range(float min, float max) { return std::uniform_real_distribution<float>(min, max)(engine()); }
    /// Uniform integer in [min, max) like the engines players know; min when the range is empty.
    static int rangeInt(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        return std::uniform_int_distribution<int>(min, maxExclusive - 1)(engine());
    }
    static uint32_t& streamCounter() {
        static uint32_t c = 0x9e3779b9u;
        return c;
    }
    static std::mt19937_64& engine() {
        static std::mt19937_64 e(0x5eed);
        return e;
    }
};

} // namespace zelvar
