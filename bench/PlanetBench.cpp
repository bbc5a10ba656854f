// Terrain work: one face construction at the pad and in orbit, the work of one frame of the
// construction task, and the map generator.
#include "flight/gravity.h"
#include "planet/PlanetLook.h"
#include "planet/PlanetMaps.h"
#include "planet/PlanetSurfaceFactory.h"
#include "planet/PlanetTest2.h"
#include "planet/TerrainFaceBuilder.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace ZelvarG;

namespace {

const PlanetMapSet& earthMaps() {
    static std::shared_ptr<const PlanetMapSet> m = [] {
        gravity g;
        g.Radius = 637100.0f;
        g.OceanRadius = 637050.0f;
        g.HasAtmosphere = true;
        return PlanetMaps::shared(PlanetLook::forBody("Earth", g));
    }();
    return *m;
}

TerrainFaceBuilder::Params earthFace(double altitude) {
    const auto& m = earthMaps();
    TerrainFaceBuilder::Params p;
    p.localUp = {0, 1, 0};
    p.axisA = {1, 0, 0};
    p.axisB = zelvar::Vec3::cross(p.localUp, p.axisA);
    p.hMap = &m.height;
    p.hScale = m.hScale;
    p.calculateNormals = true;
    p.radius = m.planetSize;
    p.lodDistance = planetLodDistances(637100.0f, p.res, p.lodres);
    p.planetPos = {0, -637100.0 - altitude, 0};
    p.playerPos = {0, 0, 0};
    return p;
}

// arg: altitude [m]
void BM_TerrainFaceConstruction(benchmark::State& state) {
    const auto params = earthFace(double(state.range(0)));
    size_t vertices = 0, patches = 0;
    for (auto _ : state) {
        TerrainFaceBuilder b(params);
        b.buildAll();
        auto out = b.output();
        benchmark::DoNotOptimize(out.vertices.data());
        vertices = out.vertices.size();
        patches = b.patches().size();
    }
    state.counters["vertices"] = double(vertices);
    state.counters["patches"] = double(patches);
    state.counters["meshKB"] = double(vertices * (12 + 12 + 16 + 8) + vertices * 6 * 4 / 1) / 1024.0;
}
BENCHMARK(BM_TerrainFaceConstruction)->Arg(2)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The longest frame of the task at the default budget (12 patches a frame), at the pad.
void BM_TerrainWorstFrame(benchmark::State& state) {
    const auto params = earthFace(2.0);
    double worst = 0;
    for (auto _ : state) {
        TerrainFaceBuilder b(params);
        int since = 0;
        bool pause = false;
        auto t0 = std::chrono::steady_clock::now();
        while (b.buildNext(&pause)) {
            if (pause && ++since >= 12) {
                since = 0;
                auto t1 = std::chrono::steady_clock::now();
                worst = std::max(worst, std::chrono::duration<double, std::milli>(t1 - t0).count());
                t0 = t1;
            }
        }
        TerrainFaceBuilder::Output o;
        for (int step = 0; step < 5; ++step) {
            t0 = std::chrono::steady_clock::now();
            switch (step) {
            case 0: b.makeUvs(o); break;
            case 1: b.makeVertices(o); break;
            case 2: b.makeTriangles(o); break;
            case 3: b.makeNormals(o); break;
            default: b.makeColors(o); break;
            }
            worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    state.counters["worstFrameMs"] = worst;
}
BENCHMARK(BM_TerrainWorstFrame)->Unit(benchmark::kMillisecond);

void BM_PlanetMapGeneration(benchmark::State& state) {
    gravity g;
    g.Radius = 637100.0f;
    g.OceanRadius = 637050.0f;
    PlanetLook look = PlanetLook::forBody("Earth", g);
    look.mapWidth = int(state.range(0));
    look.mapHeight = int(state.range(0)) / 2;
    for (auto _ : state) benchmark::DoNotOptimize(PlanetMaps::generate(look).height.data());
}
BENCHMARK(BM_PlanetMapGeneration)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
