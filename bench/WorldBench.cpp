// A world of 100 parked crafts around three bodies: one frame of the distant-craft manager with
// every craft parked (each moved on to the frame's time), and writing and reading the world file.
#include "engine/core/FrameLoop.h"
#include "engine/core/PrefabLibrary.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/App.h"
#include "engine/platform/DataFolder.h"
#include "flight/KeplerMath.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/SolarSystem.h"
#include "flight/Universe.h"
#include "flight/gravity.h"
#include "world/HiddenSpacecraftsManager.h"
#include "world/SpaceCraftLoading.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

using namespace zelvar;
using namespace ZelvarG;

namespace {

struct ParkedWorld {
    explicit ParkedWorld(int count) {
        SceneManager::resetStatics();
        FrameLoop::resetStatics();
        PrefabLibrary::resetStatics();
        Time::resetStatics();
        RocketManagement::resetStatics();
        folder = std::filesystem::temp_directory_path() / ("zelvar-worldbench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder / "Worlds" / "DefaultWorld" / "SpaceCrafts");
        DataFolder::set(folder);
        SceneManager::registerScene("WorldBench", [](Scene&) {});
        SceneManager::loadScene("WorldBench");
        Scene& scene = *SceneManager::activeScene();
        SolarSystemDef def;
        std::string error;
        SolarSystem::load(SolarSystem::defaultFile(), def, error);
        SceneObject* u = scene.createObject("Zelvar_Universe");
        u->addComponent<Universe>();
        SolarSystem::build(scene, def, *u, nullptr, 14);

        SceneObject* crafts = scene.createObject("Spacecrafts");
        manager = crafts->addComponent<HiddenSpacecraftsManager>();
        SceneObject* system = scene.createObject("SpaceCraftLoadingSystem");
        loader = system->addComponent<SpaceCraftLoading>();
        loader->SpacecraftManager = crafts;
        manager->scl = loader;
        SceneObject* earth = scene.find("Earth");
        SceneObject* focused = scene.createObject("Focus(1)", crafts);
        // Not tagged as a craft: the save then writes only the parked world, the same each time.
        focused->setPosition(Universe::find(scene)->worldPosition(*earth->getComponent<gravity>()).toVec3() +
                             Vec3(0, earth->getComponent<gravity>()->Radius + 200000.0f, 0));
        focused->addComponent<PartGravity>()->NearestPlanet = earth;
        RocketManagement::RocketFocused = focused;

        // A third each around Earth, the Moon and Mars: orbits of every size and tilt, some
        // suborbital arcs and some standing on the ground.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const char* bodies[] = {"Earth", "Moon", "Mars"};
        for (int i = 0; i < count; ++i) {
            const gravity* g = scene.find(bodies[i % 3])->getComponent<gravity>();
            const double mu = double(g->M) * double(KeplerMath::G);
            const double R = g->Radius;
            SpaceCrafts r;
            r.buildName = "Craft(" + std::to_string(i + 2) + ")";
            r.trajectory_elements.ReferencePlanet = bodies[i % 3];
            const double a = 2.0 * 3.14159265 * unit(random), tilt = 3.14159265 * unit(random);
            const DVec3 up(std::cos(a) * std::sin(tilt), std::cos(tilt), std::sin(a) * std::sin(tilt));
            const DVec3 across = DVec3::cross(up, DVec3(0, 0, 1)) / DVec3::cross(up, DVec3(0, 0, 1)).magnitude();
            if (i % 5 == 4) {
                r.position = (up * (R + 3.0)).toVec3();
            } else {
                const double radius = R + 30000.0 + 500000.0 * unit(random);
                const double speed = std::sqrt(mu / radius) * (i % 5 == 3 ? 0.6 : 0.9 + 0.2 * unit(random));
                r.position = (up * radius).toVec3();
                r.velocity = (across * speed).toVec3();
            }
            r.parkedAt = 0.0;
            manager->AllSpacecrafts.push_back(r);
        }
        manager->BecomeSafeToLoad();
    }
    ~ParkedWorld() {
        RocketManagement::resetStatics();
        SceneManager::resetStatics();
        PrefabLibrary::resetStatics();
        FrameLoop::resetStatics();
        Time::resetStatics();
        App::resetStatics();
        DataFolder::reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    HiddenSpacecraftsManager* manager = nullptr;
    SpaceCraftLoading* loader = nullptr;
};

void BM_ParkedWorld_ManagerFrame(benchmark::State& state) {
    ParkedWorld world(int(state.range(0)));
    for (auto _ : state) {
        world.manager->worldTime += 20.0; // a frame at 1000x
        world.manager->Manage();
    }
    int active = 0;
    for (bool b : world.manager->isActive) active += b;
    // Every craft must have stayed parked, or the figure measures something else.
    state.counters["recreated"] = active;
}

void BM_ParkedWorld_SaveAndLoad(benchmark::State& state) {
    ParkedWorld world(int(state.range(0)));
    for (auto _ : state) {
        world.loader->SaveWorld();
        world.loader->LoadWorld("DefaultWorld");
    }
    state.counters["records"] = double(world.manager->AllSpacecrafts.size());
}

} // namespace

BENCHMARK(BM_ParkedWorld_ManagerFrame)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParkedWorld_SaveAndLoad)->Arg(100)->Unit(benchmark::kMillisecond);
