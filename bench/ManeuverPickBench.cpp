// Finding the point of an orbit under the pointer, as a tap on the map line or a dragged node
// does once per frame: the conic sampled at 360 points, then the nearest segment on the screen.
#include "GameSystem.h"
#include "flight/SolarSystem.h"
#include "flight/TrajectoryPrediction.h"
#include "flightui/OrbitPick.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using zelvar::DVec3;
using zelvar::Vec2;
using ZelvarG::OrbitPick;

namespace {

void BM_PickPointOnOrbit(benchmark::State& state) {
    const double mu = 3.98e12, r = 737100;
    const DVec3 pos(r, 0, 0), vel(0, 0.3 * std::sqrt(mu / r * 1.2), 0.95 * std::sqrt(mu / r * 1.2));
    for (auto _ : state) {
        const OrbitPick orbit(mu, pos, vel, 1.0e8, 360);
        std::vector<Vec2> screen;
        std::vector<bool> visible;
        screen.reserve(orbit.points().size());
        for (const auto& p : orbit.points()) {
            // A plain orthographic view stands in for the camera.
            screen.emplace_back(float(640 + p.r.x * 1e-4), float(360 + p.r.z * 1e-4));
            visible.push_back(true);
        }
        std::size_t seg = 0;
        double f = 0, d = 0;
        OrbitPick::nearestSegment(screen, visible, {600, 400}, seg, f, d);
        benchmark::DoNotOptimize(orbit.timeTo(orbit.points()[seg].anomaly));
    }
}
BENCHMARK(BM_PickPointOnOrbit)->Unit(benchmark::kMicrosecond);

// The map view's planner sets the bodies up afresh every frame (they move), before predicting.
void BM_PrepareBodiesForPrediction(benchmark::State& state) {
    ZelvarG::SolarSystemDef def;
    if (!bench_support::gameSystem(state, def)) return;
    const auto bodies = ZelvarG::TrajectoryPrediction::bodiesOf(def);
    for (auto _ : state) {
        const ZelvarG::TrajectoryPrediction p(bodies);
        benchmark::DoNotOptimize(p.bodies().data());
    }
    state.counters["bodies"] = double(bodies.size());
}
BENCHMARK(BM_PrepareBodiesForPrediction)->Unit(benchmark::kMicrosecond);

} // namespace
