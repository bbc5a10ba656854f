// A world of 100 parked crafts around three bodies: one frame of the distant-craft manager with
// every craft parked (each moved on to the frame's time), and writing and reading the world file.
// And a world of 20 crafts of 100 parts: reading its world file, reading every craft's build
// file (fast and general readers), and opening the flight scene on it, to see what reading
// takes of the scene's load.
#include "assembly/PartCatalogue.h"
#include "craft/CraftFiles.h"
#include "craft/GameFolders.h"
#include "craft/SavedRocket.h"
#include "craft/World.h"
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
#include "scenes/Scenes.h"
#include "shell/CallScene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>

using namespace zelvar;
using namespace ZelvarG;

namespace {

// What a bench world leaves behind: the engine's and the game's statics, and its data folder.
void tearDownWorld(const std::filesystem::path& folder) {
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
    ~ParkedWorld() { tearDownWorld(folder); }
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


// The example rocket with a tower of fuel tanks added up to `parts` parts, each linked to the one
// below so that the whole is one craft.
SavedRocket craftOf(int parts) {
    SavedRocket r;
    std::string error;
    CraftFiles::loadFile(GameFolders::contentFolder / "example" / "Example.build", r, error);
    if (r.Parts.empty()) return r;
    Parts tank;
    for (const Parts& p : r.Parts)
        if (p.name == "C Fuel Tank") tank = p;
    int top = r.Parts.back().id;
    for (int i = int(r.Parts.size()), k = 0; i < parts; ++i, ++k) {
        Parts t = tank;
        t.id = 1000 + k;
        t.pos = {4.0f * float(k % 10) - 18.0f, 1.0f, 4.0f * float(k / 10) + 6.0f};
        t.id_connected = {top};
        t.piping.clear();
        top = t.id;
        r.Parts.push_back(t);
    }
    return r;
}

// A world of `crafts` parked crafts in low orbits of Earth, each with a build file of `parts` parts.
struct CraftWorld {
    CraftWorld(int crafts, int parts) {
        SceneManager::resetStatics();
        FrameLoop::resetStatics();
        PrefabLibrary::resetStatics();
        Time::resetStatics();
        RocketManagement::resetStatics();
        CallScene::LoadVABRocket = false;
        folder = std::filesystem::temp_directory_path() / ("zelvar-worldbench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder / "Worlds" / "DefaultWorld" / "SpaceCrafts");
        DataFolder::set(folder);
        SolarSystemDef def;
        std::string error;
        SolarSystem::load(SolarSystem::defaultFile(), def, error);
        double radius = 6.0e5;
        for (const BodyDef& b : def.bodies)
            if (b.name == "Earth") radius = b.radius;
        SavedRocket build = craftOf(parts);
        partsPerCraft = int(build.Parts.size());
        World world;
        world.worldName = "DefaultWorld";
        for (int i = 0; i < crafts; ++i) {
            SpaceCrafts r;
            r.buildName = "Craft(" + std::to_string(i + 1) + ")";
            r.trajectory_elements.ReferencePlanet = "Earth";
            const double a = 6.2831853 * double(i) / double(crafts);
            r.position = Vec3(float(std::cos(a) * (radius + 100000.0)), float(std::sin(a) * (radius + 100000.0)), 0.0f);
            r.parkedAt = 0.0;
            world.SpaceCrafts.push_back(r);
            build.name = r.buildName;
            const auto path = SpaceCraftLoading::buildDataFile(r.buildName);
            if (!path || !CraftFiles::saveFile(*path, build, error)) ok = false;
            buildFiles.push_back(*path);
        }
        world.rocketFocused = world.SpaceCrafts.front().buildName;
        const auto worldPath = SpaceCraftLoading::worldFile("DefaultWorld");
        if (!worldPath || !CraftFiles::saveFile(*worldPath, world, error)) ok = false;
    }
    ~CraftWorld() { tearDownWorld(folder); }
    std::filesystem::path folder;
    std::vector<std::filesystem::path> buildFiles;
    int partsPerCraft = 0;
    bool ok = true;
};

void worldFileRead(benchmark::State& state) {
    CraftWorld world(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        if (!SpaceCraftLoading::WorldHasCrafts("DefaultWorld")) state.SkipWithError("world not read");
}

void buildFilesRead(benchmark::State& state, bool general) {
    CraftWorld world(int(state.range(0)), int(state.range(1)));
    std::size_t parts = 0;
    for (auto _ : state) {
        parts = 0;
        for (const auto& path : world.buildFiles) {
            SavedRocket r;
            std::string error, text;
            CraftFiles::Json json;
            const bool read = general ? CraftFiles::loadText(path, text, error) && CraftFiles::parse(text, json, error) &&
                                            CraftFiles::fromJson(json, r, error)
                                      : CraftFiles::loadFile(path, r, error);
            if (!read) state.SkipWithError(error.c_str());
            parts += r.Parts.size();
        }
    }
    state.counters["parts"] = double(parts);
}
void buildFilesFast(benchmark::State& state) { buildFilesRead(state, false); }
void buildFilesGeneral(benchmark::State& state) { buildFilesRead(state, true); }

// From the call that opens the flight scene to the end of its first frame, in which the world
// is read and the focused craft re-created from its build file.
void flightSceneLoad(benchmark::State& state) {
    CraftWorld world(int(state.range(0)), int(state.range(1)));
    if (!world.ok || !PartCatalogue::shared()) {
        state.SkipWithError("no world or no catalogue");
        return;
    }
    registerScenes();
    SceneManager::registerScene("Before", [](Scene&) {});
    for (auto _ : state) {
        SceneManager::loadScene("Before");
        FrameLoop::runFrame(0.0f); // not the first scene of the run, which would launch a build
        const auto t0 = std::chrono::steady_clock::now();
        SceneManager::loadScene("Launch");
        FrameLoop::runFrame(0.0f);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    SceneObject* craft = RocketManagement::RocketFocused.get();
    state.counters["parts"] = craft ? double(craft->childCount()) : 0.0;
}

} // namespace

BENCHMARK(BM_ParkedWorld_ManagerFrame)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParkedWorld_SaveAndLoad)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(worldFileRead)->Name("CraftWorld/WorldFile")->Args({20, 100})->Unit(benchmark::kMillisecond);
BENCHMARK(buildFilesFast)->Name("CraftWorld/BuildFiles")->Args({20, 100})->Unit(benchmark::kMillisecond);
BENCHMARK(buildFilesGeneral)->Name("CraftWorld/BuildFilesGeneral")->Args({20, 100})->Unit(benchmark::kMillisecond);
BENCHMARK(flightSceneLoad)->Name("CraftWorld/FlightSceneLoad")->Args({20, 100})->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
