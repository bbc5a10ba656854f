// Predicting a planned transfer while a maneuver handle is dragged: low Earth orbit, a burn that
// swings past the Moon and back out into Earth's sphere (three patches).
#include "GameSystem.h"
#include "flight/SolarSystem.h"
#include "flight/TrajectoryPrediction.h"

#include <benchmark/benchmark.h>

#include <cmath>

using zelvar::DVec3;
using ZelvarG::TrajectoryPrediction;

namespace {

void BM_PredictMoonFlyby(benchmark::State& state) {
    ZelvarG::SolarSystemDef def;
    if (!bench_support::gameSystem(state, def)) return;
    const TrajectoryPrediction p(TrajectoryPrediction::bodiesOf(def));
    const int earth = p.find("Earth"), moon = p.find("Moon");
    const double mu = p.bodies()[std::size_t(earth)].mu, r1 = 737100, pi = 3.14159265358979;
    DVec3 pm, vm;
    double r2 = 1.2e7, t = 0;
    for (int i = 0; i < 4; ++i) {
        t = pi * std::sqrt(std::pow((r1 + r2) / 2, 3) / mu);
        p.bodyState(moon, t, pm, vm);
        r2 = pm.magnitude();
    }
    const DVec3 h = DVec3::cross(pm, vm) / DVec3::cross(pm, vm).magnitude();
    const DVec3 u = pm / pm.magnitude(), side = DVec3::cross(h, u);
    const DVec3 r = (u * std::cos(-0.22) + side * std::sin(-0.22)) * -r1;
    const DVec3 v = DVec3::cross(h, r) / r1 * std::sqrt(mu / r1);
    const double dv = std::sqrt(mu / r1) * (std::sqrt(2 * r2 / (r1 + r2)) - 1);
    const DVec3 burned = v + TrajectoryPrediction::burnVector(r, v, dv, 0, 0);
    std::size_t patches = 0;
    for (auto _ : state) {
        auto out = p.predict(earth, r, burned, 0, 6 * 86400);
        patches = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["patches"] = double(patches);
}
BENCHMARK(BM_PredictMoonFlyby)->Unit(benchmark::kMicrosecond);

// The planner's other prediction each frame for each node: a path that stays around Earth (from
// now to a node on a low orbit, or after a small burn).
void BM_PredictLowOrbit(benchmark::State& state) {
    ZelvarG::SolarSystemDef def;
    if (!bench_support::gameSystem(state, def)) return;
    const TrajectoryPrediction p(TrajectoryPrediction::bodiesOf(def));
    const int earth = p.find("Earth");
    const double mu = p.bodies()[std::size_t(earth)].mu, r = 737100;
    const DVec3 pos(r, 0, 0), vel(0, 0.3 * std::sqrt(mu / r * 1.2), 0.95 * std::sqrt(mu / r * 1.2));
    for (auto _ : state) {
        auto out = p.predict(earth, pos, vel, 0, 10 * 86400);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PredictLowOrbit)->Unit(benchmark::kMicrosecond);

} // namespace
