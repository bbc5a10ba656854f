// Terrain work: one face construction at the pad and in orbit, the work of one frame of the
// construction task, and the map generator.
#include "flight/SolarSystem.h"
#include "flight/gravity.h"
#include "planet/PlanetLook.h"
#include "planet/PlanetMaps.h"
#include "planet/PlanetSurfaceFactory.h"
#include "planet/PlanetTest2.h"
#include "planet/TerrainFaceBuilder.h"
#include "planet/TerrainFF.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Mesh.h"
#include "flight/RocketManagement.h"

#include <algorithm>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <ctime>

using namespace ZelvarG;

namespace {

/// This thread's CPU time [ms]: the work done, without the time the shared machine takes away.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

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
    int perLevel[8] = {};
    for (auto _ : state) {
        TerrainFaceBuilder b(params);
        b.buildAll();
        auto out = b.output();
        benchmark::DoNotOptimize(out.vertices.data());
        vertices = out.vertices.size();
        patches = b.patches().size();
        std::fill(std::begin(perLevel), std::end(perLevel), 0);
        for (const auto& pt : b.patches()) ++perLevel[std::min(pt.level, 7)];
    }
    for (int l = 0; l < int(params.lodDistance.size()); ++l) state.counters["L" + std::to_string(l)] = perLevel[l];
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
        double t0 = cpuMs();
        while (b.buildNext(&pause)) {
            if (pause && ++since >= 12) {
                since = 0;
                const double t1 = cpuMs();
                worst = std::max(worst, t1 - t0);
                t0 = t1;
            }
        }
        TerrainFaceBuilder::Output o;
        for (int step = 0; step < 5; ++step) {
            t0 = cpuMs();
            switch (step) {
            case 0: b.makeUvs(o); break;
            case 1: b.makeVertices(o); break;
            case 2: b.makeTriangles(o); break;
            case 3: b.makeNormals(o); break;
            default: b.makeColors(o); break;
            }
            worst = std::max(worst, cpuMs() - t0);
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

// The maps of every body of the flight scene as its start gets them: made (0) or read back
// from the cache folder (1). Wall time: the generator runs on a few threads.
void BM_PlanetMapsAtFlightStart(benchmark::State& state) {
    SolarSystemDef system;
    std::string error;
    SolarSystem::load(SolarSystem::defaultFile(), system, error);
    std::vector<PlanetLook> looks;
    for (const BodyDef& b : system.bodies) {
        if (b.emissive) continue;
        gravity g;
        g.Radius = float(b.radius);
        g.OceanRadius = float(b.oceanRadius);
        g.HasAtmosphere = b.hasAtmosphere;
        looks.push_back(PlanetLook::forBody(b.name, g));
    }
    const auto folder = std::filesystem::temp_directory_path() / "zelvar-bench-maps";
    std::filesystem::remove_all(folder);
    PlanetMaps::resetStatics();
    PlanetMaps::cacheFolder = folder;
    if (state.range(0) == 1)
        for (const PlanetLook& l : looks) PlanetMaps::shared(l); // fills the folder
    for (auto _ : state) {
        PlanetMaps::resetStatics();
        PlanetMaps::cacheFolder = state.range(0) == 1 ? folder : std::filesystem::path();
        const auto t0 = std::chrono::steady_clock::now();
        for (const PlanetLook& l : looks) benchmark::DoNotOptimize(PlanetMaps::shared(l).get());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    PlanetMaps::resetStatics();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PlanetMapsAtFlightStart)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

namespace {

// A descent from a 100 km orbit to the pad over Earth's real surface: the worst and the mean
// frame of terrain work (all six faces' tasks and the rebuild checks), and a full rebuild's time.
void BM_TerrainDescentWorstFrame(benchmark::State& state) {
    double worst = 0, total = 0, rebuildFrames = 0;
    int frames = 0;
    for (auto _ : state) {
        zelvar::Scene scene("descent");
        zelvar::SceneObject* earth = scene.createObject("Earth");
        earth->tag = "Planet";
        auto* g = earth->addComponent<gravity>();
        g->Radius = 637100.0f;
        g->OceanRadius = 637050.0f;
        g->HasAtmosphere = true;
        zelvar::SceneObject* craft = scene.createObject("Craft");
        RocketManagement::RocketFocused = craft;
        float altitude = 100000.0f;
        earth->setPosition({0, -(637100.0f + altitude), 0});
        buildPlanetSurface(scene, *earth);
        auto* p = earth->getComponent<PlanetTest2>();
        // Settle the first construction, then descend at up to 2 km/s, slowing near the ground.
        auto frame = [&](bool timed) {
            ++zelvar::Time::frameCount;
            zelvar::Time::deltaTime = 1.0f / 60.0f;
            const double t0 = cpuMs();
            scene.runUpdate();
            scene.runLateUpdate();
            scene.runDelayed();
            const double ms = cpuMs() - t0;
            if (timed) {
                worst = std::max(worst, ms);
                total += ms;
                ++frames;
            }
        };
        for (int i = 0; i < 120; ++i) frame(false);
        while (altitude > 2.0f) {
            const float speed = std::clamp(altitude * 0.05f, 5.0f, 2000.0f);
            altitude = std::max(2.0f, altitude - speed / 60.0f);
            earth->setPosition({0, -(637100.0f + altitude), 0});
            frame(true);
        }
        // A jump to a new place: frames until every face is done again.
        earth->setPosition({300000.0f, -637100.0f, 0});
        int n = 0;
        frame(false);
        for (; n < 600; ++n) {
            bool busy = false;
            for (auto& f : p->terrainFaces) busy |= !f->ready;
            if (!busy) break;
            frame(false);
        }
        rebuildFrames = n + 1;
        RocketManagement::resetStatics();
    }
    state.counters["worstFrameMs"] = worst;
    state.counters["meanFrameMs"] = frames ? total / frames : 0.0;
    state.counters["descentFrames"] = frames / double(state.iterations());
    state.counters["rebuildSeconds"] = rebuildFrames / 60.0;
}
BENCHMARK(BM_TerrainDescentWorstFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

namespace {

// What the physics world spends taking a new face shape (the pad face, 14k vertices) on its
// next step: the collider part of replacing a face.
// arg: the collider's radius [m] (0: the whole face)
void BM_TerrainColliderRebuild(benchmark::State& state) {
    auto params = earthFace(2.0);
    params.colliderRadius = double(state.range(0));
    TerrainFaceBuilder b(params);
    b.buildAll();
    auto out = b.output();
    zelvar::Scene scene("collider");
    zelvar::SceneObject* face = scene.createObject("face");
    face->setLayer(12);
    auto mesh = std::make_shared<zelvar::Mesh>();
    mesh->setVertices(out.vertices);
    mesh->setTriangles(out.colliderTriangles);
    face->addComponent<zelvar::MeshCollider>()->setSharedMesh(mesh);
    scene.runFixedUpdate(0.02f);
    for (auto _ : state) {
        mesh->setVertices(out.vertices); // a new version: the shape is rebuilt
        const double t0 = cpuMs();
        scene.runFixedUpdate(0.02f);
        state.SetIterationTime((cpuMs() - t0) / 1000.0);
    }
    state.counters["triangles"] = double(out.colliderTriangles.size() / 3);
}
BENCHMARK(BM_TerrainColliderRebuild)->Arg(0)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Every body of the solar system with its surface, the craft on Earth's pad: the vertices and
// triangles of all faces, seas and colliders, and the bytes they take (mesh arrays; the physics
// keeps its own copy of the collider triangles and a tree over them, estimated at 56 B each).
void BM_PlanetSurfacesMemory(benchmark::State& state) {
    for (auto _ : state) {
        ZelvarG::SolarSystemDef def;
        std::string error;
        ZelvarG::SolarSystem::load(ZelvarG::SolarSystem::defaultFile(), def, error);
        zelvar::Scene scene("memory");
        zelvar::SceneObject* craft = scene.createObject("Craft");
        RocketManagement::RocketFocused = craft;
        zelvar::Vec3 at{0, -637101.0f, 0};
        std::vector<PlanetTest2*> planets;
        for (const auto& b : def.bodies) {
            if (b.emissive) continue;
            zelvar::SceneObject* o = scene.createObject(b.name);
            o->tag = "Planet";
            o->setPosition(at);
            at = at + zelvar::Vec3{0, 0, 2.0e7f};
            auto* g = o->addComponent<gravity>();
            g->Radius = float(b.radius);
            g->OceanRadius = float(b.oceanRadius);
            g->HasAtmosphere = b.hasAtmosphere;
            buildPlanetSurface(scene, *o);
            planets.push_back(o->getComponent<PlanetTest2>());
        }
        for (int i = 0; i < 200; ++i) {
            ++zelvar::Time::frameCount;
            scene.runUpdate();
            scene.runLateUpdate();
            scene.runDelayed();
        }
        double verts = 0, tris = 0, colliderTris = 0, seaVerts = 0, seaTris = 0;
        for (auto* p : planets)
            for (auto& f : p->terrainFaces) {
                auto m = f->mesh.lock();
                verts += double(m->vertices().size());
                tris += double(m->triangleCount());
                if (f->colliderMesh) colliderTris += double(f->colliderMesh->triangleCount());
                if (auto sea = f->oceanMesh.lock()) {
                    seaVerts += double(sea->vertices().size());
                    seaTris += double(sea->triangleCount());
                }
            }
        state.counters["vertices"] = verts;
        state.counters["triangles"] = tris;
        state.counters["colliderTriangles"] = colliderTris;
        state.counters["seaTriangles"] = seaTris;
        const double bytes = verts * 48 + tris * 12 + seaVerts * 24 + seaTris * 12 + colliderTris * (12 + 56) + verts * 12;
        state.counters["MB"] = bytes / (1024.0 * 1024.0);
        RocketManagement::resetStatics();
    }
}
BENCHMARK(BM_PlanetSurfacesMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
