/*
 * Times single quaternion, smoothing and matrix operations on the CPU. Rotation, smoothing and
 * inversion feed each result into the next iteration, so those calls run as a dependent chain.
 * Rotation tables are built before the timed loops, and DoNotOptimize keeps the results from being
 * discarded.
 */
#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"
#include "engine/math/Smoothing.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace zelvar;

namespace {

std::vector<Quat> someRotations(int n) {
    std::vector<Quat> out;
    out.reserve(n);
    // Different steps per axis vary the angles: i = 2 gives about (14.6, -23.8, 17.4).
    for (int i = 0; i < n; ++i) out.push_back(Quat::euler(i * 7.3f, i * 13.1f - 50.0f, i * 3.7f + 10.0f));
    return out;
}

void BM_QuatRotateVector(benchmark::State& state) {
    const std::vector<Quat> qs = someRotations(256);
    Vec3 v{0.3f, -1.2f, 2.0f};
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index (256 reads entry 0) and needs a power-of-two table size; change
        // both together.
        v = qs[i++ & 255] * v;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_QuatRotateVector);

void BM_QuatEulerAngles(benchmark::State& state) {
    const std::vector<Quat> qs = someRotations(256);
    size_t i = 0;
    for (auto _ : state) {
        Vec3 e = qs[i++ & 255].eulerAngles();
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_QuatEulerAngles);

void BM_QuatEuler(benchmark::State& state) {
    float a = 0;
    for (auto _ : state) {
        Quat q = Quat::euler(a, a * 2.0f, a * 3.0f);
        benchmark::DoNotOptimize(q);
        // Changing the angle each pass keeps the conversion from being folded into a constant.
        a += 0.37f;
    }
}
BENCHMARK(BM_QuatEuler);

void BM_SmoothDampFloat(benchmark::State& state) {
    float x = 0, v = 0, target = 10;
    for (auto _ : state) {
        x = Smoothing::smoothDamp(x, target, v, 0.3f, 1.0f / 60);
        benchmark::DoNotOptimize(x);
        if (x > 9.99f) target = -target;
    }
}
BENCHMARK(BM_SmoothDampFloat);

void BM_SmoothDampVec3(benchmark::State& state) {
    Vec3 x{}, v{}, target{10, -4, 7};
    for (auto _ : state) {
        x = Smoothing::smoothDamp(x, target, v, 0.3f, 1.0f / 60);
        benchmark::DoNotOptimize(x);
        if (x.x > 9.99f) target = -target;
    }
}
BENCHMARK(BM_SmoothDampVec3);

void BM_Mat4Inverse(benchmark::State& state) {
    Mat4 m = Mat4::trs({1, 2, 3}, Quat::euler(10, 20, 30), {1, 2, 0.5f});
    for (auto _ : state) {
        // Inverting twice returns the starting matrix apart from rounding, so values stay bounded;
        // the nonzero scales keep it invertible.
        m = m.inverse();
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_Mat4Inverse);

}  // namespace
