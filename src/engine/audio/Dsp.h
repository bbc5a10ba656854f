#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

/// Small signal-processing pieces the synthesiser builds its sounds from.
namespace zelvar::dsp {

constexpr float kTwoPi = 6.28318530717958647692f;

inline float midiToHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

/// A fixed-seed noise source, so every sound is the same on every run.
struct Rng {
    uint32_t state = 0x9e3779b9u;
    explicit Rng(uint32_t seed = 1) : state(seed ? seed * 2654435761u : 0x9e3779b9u) {}
    uint32_t nextU32() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    /// [0, 1)
    float uniform() { return float(nextU32() >> 8) * (1.0f / 16777216.0f); }
    /// [-1, 1)
    float white() { return uniform() * 2.0f - 1.0f; }
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    int rangeInt(int lo, int hiExclusive) { return hiExclusive <= lo ? lo : lo + int(nextU32() % uint32_t(hiExclusive - lo)); }
};

/// Roughly −3 dB per octave noise (Paul Kellet's economy filter).
struct PinkNoise {
    float b0 = 0, b1 = 0, b2 = 0;
    float next(Rng& r) {
        float w = r.white();
        b0 = 0.99765f * b0 + w * 0.0990460f;
        b1 = 0.96300f * b1 + w * 0.2965164f;
        b2 = 0.57000f * b2 + w * 1.0526913f;
        return (b0 + b1 + b2 + w * 0.1848f) * 0.2f;
    }
};

/// −6 dB per octave noise, leaky so it stays centred.
struct BrownNoise {
    float z = 0;
    float next(Rng& r) {
        z = z * 0.996f + r.white() * 0.06f;
        return z;
    }
};

struct OnePole {
    float a = 1.0f, z = 0.0f;
    void setLowpass(float hz, float rate) { a = 1.0f - std::exp(-kTwoPi * std::max(1.0f, hz) / rate); }
    float lowpass(float x) { return z += a * (x - z); }
    float highpass(float x) { return x - lowpass(x); }
};

/// Second-order filter (the common cookbook forms), transposed direct form II.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    enum class Kind { Lowpass, Highpass, Bandpass };
    void set(Kind kind, float hz, float q, float rate) {
        float f = std::clamp(hz, 10.0f, rate * 0.45f);
        float w = kTwoPi * f / rate, c = std::cos(w), alpha = std::sin(w) / (2.0f * std::max(0.05f, q));
        float n0, n1, n2;
        switch (kind) {
        case Kind::Lowpass: n0 = (1 - c) / 2; n1 = 1 - c; n2 = (1 - c) / 2; break;
        case Kind::Highpass: n0 = (1 + c) / 2; n1 = -(1 + c); n2 = (1 + c) / 2; break;
        default: n0 = alpha; n1 = 0; n2 = -alpha; break;
        }
        float d0 = 1 + alpha;
        b0 = n0 / d0; b1 = n1 / d0; b2 = n2 / d0;
        a1 = -2 * c / d0; a2 = (1 - alpha) / d0;
    }
    float process(float x) {
        float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

/// One period of a waveform, read with linear interpolation: cheap oscillators for long songs.
struct Wavetable {
    static constexpr int kSize = 2048;
    std::array<float, kSize + 1> table{};
    /// harmonics[k] is the amplitude of partial k + 1.
    static Wavetable fromHarmonics(std::initializer_list<float> harmonics) {
        Wavetable w;
        for (int i = 0; i <= kSize; ++i) {
            double ph = double(i) / kSize * 2.0 * 3.14159265358979323846;
            double v = 0;
            int k = 1;
            for (float a : harmonics) v += a * std::sin(ph * k++);
            w.table[size_t(i)] = float(v);
        }
        float peak = 0;
        for (float v : w.table) peak = std::max(peak, std::fabs(v));
        if (peak > 0)
            for (float& v : w.table) v /= peak;
        return w;
    }
    /// phase in cycles, any value.
    float at(double phase) const {
        // A cast instead of std::floor, which is a library call on baseline x86-64.
        auto whole = int64_t(phase);
        if (double(whole) > phase) --whole;
        double p = (phase - double(whole)) * kSize;
        int i = std::min(int(p), kSize - 1);
        float f = float(p - i);
        return table[size_t(i)] + (table[size_t(i) + 1] - table[size_t(i)]) * f;
    }
};

struct DelayLine {
    std::vector<float> buf;
    size_t pos = 0;
    explicit DelayLine(size_t length = 1) : buf(std::max<size_t>(1, length), 0.0f) {}
    float read() const { return buf[pos]; }
    void write(float x) {
        buf[pos] = x;
        if (++pos == buf.size()) pos = 0;
    }
};

/// A small room: four damped feedback combs into two allpasses (the classic design), mono.
struct Reverb {
    struct Comb {
        DelayLine d;
        float store = 0;
        float process(float x, float feedback, float damp) {
            float y = d.read();
            store = y * (1 - damp) + store * damp;
            d.write(x + store * feedback);
            return y;
        }
    };
    struct Allpass {
        DelayLine d;
        float process(float x) {
            float b = d.read();
            d.write(x + b * 0.5f);
            return b - x;
        }
    };
    std::array<Comb, 4> combs;
    std::array<Allpass, 2> allpasses;
    float feedback = 0.84f, damp = 0.25f;
    explicit Reverb(float rate = 22050.0f, float size = 1.0f) {
        const float s = rate / 44100.0f * size;
        const int c[4] = {1116, 1188, 1277, 1356};
        const int a[2] = {556, 441};
        for (int i = 0; i < 4; ++i) combs[size_t(i)].d = DelayLine(size_t(c[i] * s));
        for (int i = 0; i < 2; ++i) allpasses[size_t(i)].d = DelayLine(size_t(a[i] * s));
    }
    float process(float x) {
        float y = 0;
        for (auto& c : combs) y += c.process(x * 0.25f, feedback, damp);
        for (auto& a : allpasses) y = a.process(y);
        return y;
    }
};

/// Leaves quiet signals alone and bends loud ones smoothly toward ±(knee + range), never beyond.
inline float softLimit(float x, float knee = 0.6f, float range = 0.35f) {
    float m = std::fabs(x);
    if (m <= knee) return x;
    return std::copysign(knee + range * std::tanh((m - knee) / range), x);
}

/// Scales the signal so its largest sample is `target`.
inline void normalize(std::vector<float>& x, float target) {
    float peak = 0;
    for (float v : x) peak = std::max(peak, std::fabs(v));
    if (peak <= 0) return;
    float g = target / peak;
    for (float& v : x) v *= g;
}

/// Turns `length + fade` samples into a seamless loop of `length`: the tail past `length`
/// is faded into the head with equal power, so the end runs straight into the start.
inline void makeLoop(std::vector<float>& x, size_t length, size_t fade) {
    fade = std::min(fade, length);
    if (x.size() < length + fade) x.resize(length + fade, 0.0f);
    for (size_t i = 0; i < fade; ++i) {
        float t = (float(i) + 0.5f) / float(fade);
        x[i] = x[i] * std::sin(t * kTwoPi * 0.25f) + x[length + i] * std::cos(t * kTwoPi * 0.25f);
    }
    x.resize(length);
}

/// 1 → 0 over `tau` seconds.
inline float decay(float t, float tau) { return t < 0 ? 0.0f : std::exp(-t / tau); }

/// Rises over `attack`, holds, falls over `release` after `length` [s].
inline float envelope(float t, float attack, float length, float release) {
    if (t < 0) return 0;
    float up = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
    float down = t <= length ? 1.0f : (release > 0 ? std::max(0.0f, 1.0f - (t - length) / release) : 0.0f);
    // Smooth shapes: an S-curve rise, a squared fall.
    return up * up * (3.0f - 2.0f * up) * down * down;
}

} // namespace zelvar::dsp
