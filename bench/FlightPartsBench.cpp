// Flight with many parts: one frame (its one physics step with every engine burning and the air
// on every part, the flight bodies, the propellant transfer) of an n-part rocket, and staging it
// (the separation, the new spacecraft and the next frame, in which both bodies are rebuilt).
// The rocket: n/20 columns, each a Compact Engine under C Fuel Tanks, the columns' top tanks
// joined in a ring; for staging a Stage Separator sits under a Command Pod on top of column 0,
// and the columns hang below it.
#include "assembly/PartCatalogue.h"
#include "assembly/PartComponentTypes.h"
#include "assembly/PartsList.h"
#include "assembly/VABMode.h"
#include "craft/Utility.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/PrefabLibrary.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/Universe.h"
#include "flight/gravity.h"
#include "flightui/LoadRocket.h"
#include "partbehaviours/ActivatePart.h"
#include "partbehaviours/FluidSystem.h"
#include "partbehaviours/RocketEngine.h"
#include "partbehaviours/StageSeparator.h"
#include "partbehaviours/pipeManager.h"
#include "shell/CallScene.h"
#include "world/SpaceCraftLoading.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

using namespace zelvar;
using namespace ZelvarG;

namespace {

// Planet radius in metres. It is 637 100 exactly as a float, so widening it to double for the
// universe offset loses nothing.
constexpr float kRadius = 637100.0f;

// Owns one complete flight world for the length of a benchmark run. The world lives in static
// state (scene manager, frame loop, clock, focused rocket, throttle), so two Flights must not
// overlap. The raw pointers belong to the scene and must not be used once the Flight is destroyed.
struct Flight {
    SceneObject* craft = nullptr;
    SceneObject* separator = nullptr;
    std::vector<RocketEngine*> engines;

    /// A flight world with an n-part rocket 5 km up, climbing at 250 m/s.
    explicit Flight(int n, bool withSeparator, double altitude = 5000.0) {
        SceneManager::resetStatics();
        FrameLoop::resetStatics();
        Time::resetStatics();
        CallScene::resetStatics();
        RocketManagement::resetStatics();
        LoadRocket::resetStatics();
        // A fixed step makes the simulated flight independent of how fast the machine runs. The
        // 250 timed frames of the frame benchmark are 250 * 0.02 = 5 s of flight, about 1.25 km at
        // the starting 250 m/s, so the rocket stays well inside the 70 km atmosphere.
        Time::forcedFrameTime = 0.02f;
        SceneManager::registerScene("FlightBench", [](Scene&) {});
        SceneManager::loadScene("FlightBench");
        Scene& scene = *SceneManager::activeScene();

        SceneObject* universeObj = scene.createObject("Zelvar_Universe");
        auto* universe = universeObj->addComponent<Universe>();
        SceneObject* earth = scene.createObject("Earth", universeObj);
        earth->tag = "Planet";
        auto* planet = earth->addComponent<gravity>();
        planet->Radius = kRadius;
        planet->OceanRadius = kRadius - 1000;
        // Solves g = G * M / R² for M, so the pull at the surface is 9.81 m/s² with the same G the
        // flight code uses. Changing kRadius keeps that surface gravity.
        planet->M = 9.81f * kRadius * kRadius / PartGravity::G;
        planet->GravityInfluenceDistance = 1e9f;
        planet->HasAtmosphere = true;
        planet->AtmosphereHeight = 70000;
        // The world is shifted instead of the rocket: the planet's centre goes R + altitude below
        // the origin, where the craft is built. At 5000 m that is y = -642100, held in doubles.
        universe->position = -DVec3(0, double(kRadius) + altitude, 0);
        universe->setAnchor(earth);
        universe->sync();
        SceneObject* crafts = scene.createObject("Spacecrafts");
        crafts->addComponent<RocketManagement>();
        // The benchmark holds the engine command itself.
        crafts->addComponent<LoadRocket>()->setEnabled(false);
        crafts->addComponent<FluidSystem>()->transferScale = FluidSystem::kFlightTransferScale;
        scene.createObject("ActivatePart")->addComponent<ActivatePart>();
        SceneObject* loaderObj = scene.createObject("SpaceCraftLoadingSystem");
        // The object stays inactive until its catalogue and material are set and the component is
        // disabled, so nothing set off by the activation can find those fields empty.
        loaderObj->setActive(false);
        auto* loader = loaderObj->addComponent<SpaceCraftLoading>();
        loader->PartsPrefab = PartCatalogue::shared();
        loader->ReentryMaterial = std::make_shared<Material>("reentry");
        loader->setEnabled(false);
        loaderObj->setActive(true);

        // About twenty parts per column, on a square grid just large enough. For n = 100 there are
        // 5 columns and side = ceil(2.24) = 3; for n = 1000 there are 50 columns and side = 8. The
        // max keeps one column when n is below 20.
        const int columns = std::max(1, n / 20);
        const int side = int(std::ceil(std::sqrt(float(columns))));
        std::vector<Parts> parts;
        int id = 0;
        std::vector<int> tops;
        // Ids count up from 1 in the order of insertion, so a part with a given id sits at
        // parts[id - 1]; the linking code below relies on this. Only the new part's own links are
        // stored here, and the caller must add the link back.
        auto add = [&](const char* name, Vec3 pos, std::vector<int> links) {
            Parts p;
            p.name = name;
            p.id = ++id;
            p.id_connected = std::move(links);
            p.pos = pos;
            parts.push_back(std::move(p));
            return id;
        };
        const int perColumn = n / columns - (withSeparator ? 0 : 0);
        for (int c = 0; c < columns; ++c) {
            const Vec3 base{1.3f * float(c % side), 0, 1.3f * float(c / side)};
            int below = add("Compact Engine", base, {});
            float y = 1.25f;
            // k starts at 1 because the engine is the column's first part. The size test keeps two
            // places for the separator and the pod: with n = 100 the first four columns get 20
            // parts and the last stops at 18, giving 98 + 2 = 100.
            for (int k = 1; k < perColumn && int(parts.size()) < n - (withSeparator ? 2 : 0); ++k) {
                const int t = add("C Fuel Tank", base + Vec3{0, y, 0}, {below});
                parts[std::size_t(below - 1)].id_connected.push_back(t);
                below = t;
                y += 2;
            }
            tops.push_back(below);
        }
        // Links each top tank to the next column's in both directions, which turns the separate
        // columns into one connected craft. Five columns give four pairs, from 0-1 to 3-4. With a
        // single column the loop does nothing.
        for (std::size_t c = 0; c + 1 < tops.size(); ++c) {
            parts[std::size_t(tops[c] - 1)].id_connected.push_back(tops[c + 1]);
            parts[std::size_t(tops[c + 1] - 1)].id_connected.push_back(tops[c]);
        }
        if (withSeparator) {
            const Parts& top = parts[std::size_t(tops[0] - 1)];
            const int sep = add("Stage Separator", top.pos + Vec3{0, 1.06f, 0}, {tops[0]});
            parts[std::size_t(tops[0] - 1)].id_connected.push_back(sep);
            const int pod = add("Command Pod", top.pos + Vec3{0, 1.67f, 0}, {sep});
            parts[std::size_t(sep - 1)].id_connected.push_back(pod);
        }
        // Each engine and tank draws from its neighbours in the column (the writer's rule).
        for (Parts& p : parts) {
            Piping piping;
            const bool container = p.name == "Compact Engine" || p.name == "C Fuel Tank";
            if (!container) continue;
            // Of the linked parts, only tanks in the same column become sources. Columns stand 1.3
            // apart, so the 0.1 limit on |dx| + |dz| drops the links between top tanks, and the
            // name test drops engines and the separator. An engine thus draws from the tank above
            // it, and a middle tank from the tanks on both sides.
            for (int l : p.id_connected)
                if (parts[std::size_t(l - 1)].name == "C Fuel Tank" &&
                    std::fabs(parts[std::size_t(l - 1)].pos.x - p.pos.x) + std::fabs(parts[std::size_t(l - 1)].pos.z - p.pos.z) < 0.1f)
                    piping.id_connected.push_back(l);
            if (p.name == "Compact Engine") {
                piping.endPipeOrigin_id = {0};
                piping.endPipeOrigin_pipemanager_id = {0};
            }
            p.piping.push_back(piping);
            if (p.name == "C Fuel Tank") {
                p.pctm.push_back({0.625f, 1.0f, 0});
                FluidContent f;
                f.chemical_formula = {"C"};
                f.moles = {245.4f};
                p.fluid.push_back(f);
            }
        }
        craft = loader->InstantiateSpaceCraft("Bench", {}, {}, {0, 250, 0});
        for (const Parts& p : parts) {
            SceneObject* o = loader->InstantiatePart(p, craft);
            // A part that could not be created is left out, so the "parts" counter reports the
            // children the craft really has, not the n asked for.
            if (!o) continue;
            if (auto* e = o->getComponent<RocketEngine>()) engines.push_back(e);
            if (p.name == "Stage Separator") separator = o;
        }
        RocketManagement::RocketFocused = craft;
        // Two frames run with the engines unlit, then the throttle and the activation clicks are
        // set, then two more frames let them take effect. The frame benchmark reads totalPower
        // straight after construction, so it depends on those last two.
        FrameLoop::runFrame(0.0f);
        FrameLoop::runFrame(0.0f);
        LoadRocket::ThrottlePower = 0.1f;
        for (RocketEngine* e : engines) e->getComponent<VABMode>()->ActivationClick = true;
        FrameLoop::runFrame(0.0f);
        FrameLoop::runFrame(0.0f);
    }
    // Clears the scene and the frame loop only. Clock, throttle and focused rocket keep their
    // values until the next constructor resets them.
    ~Flight() {
        SceneManager::resetStatics();
        FrameLoop::resetStatics();
    }
};

// The part types are registered before the catalogue is asked for. On false the run is already
// marked as skipped, and the caller must return without entering its timing loop.
bool haveCatalogue(benchmark::State& state) {
    PartComponentTypes::registerBuiltTypes();
    if (PartCatalogue::shared()) return true;
    state.SkipWithError("no part catalogue");
    return false;
}

void BM_FlightFrameEnginesInAir(benchmark::State& state) {
    if (!haveCatalogue(state)) return;
    const bool inAir = state.range(1) != 0;
    // 90 km lies above the 70 km atmosphere, so the second case runs the same rocket without air
    // load, and the difference between the two shows what the air costs.
    Flight f(int(state.range(0)), false, inAir ? 5000.0 : 90000.0);
    int burning = 0;
    // Counted once before the timed frames, so it shows that every engine lit, not that each still
    // burns at the end.
    for (RocketEngine* e : f.engines) burning += e->totalPower > 0 ? 1 : 0;
    const PartGravity* g = f.craft->getComponent<PartGravity>();
    for (auto _ : state) {
        FrameLoop::runFrame(0.0f);
        benchmark::ClobberMemory();
    }
    state.counters["parts"] = double(f.craft->childCount());
    state.counters["burning"] = burning;
    state.counters["drag_N"] = double(g->Drag.magnitude());
    state.SetLabel(inAir ? "in the air" : "above the air (no air load, for comparison)");
    // A run with a dead engine, or without drag where there should be some, would look fast for
    // the wrong reason, so it is reported as an error instead of a time.
    if (burning != int(f.engines.size()) || (inAir && !(g->Drag.magnitude() > 0))) state.SkipWithError("engines or air not acting");
}
// A fixed number of frames: a few seconds of flight, with fuel to spare and still in the air.
BENCHMARK(BM_FlightFrameEnginesInAir)
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(250)
    ->Repetitions(5);

void BM_StagingSeparation(benchmark::State& state) {
    if (!haveCatalogue(state)) return;
    std::size_t debrisParts = 0;
    for (auto _ : state) {
        // Each iteration needs a fresh rocket, since separating changes the craft for good.
        // Building it and looking up the separator and the physics world stay outside the measured
        // time.
        state.PauseTiming();
        auto f = std::make_unique<Flight>(int(state.range(0)), true);
        auto* sep = f->separator->getComponent<StageSeparator>();
        auto* world = SceneManager::activeScene()->findExtension<PhysicsWorld>();
        state.ResumeTiming();
        sep->Separate();
        // Both bodies' shapes, masses and the new body's entry into the simulation.
        world->sync();
        benchmark::ClobberMemory();
        state.PauseTiming();
        // Counts the parts of the body the separator belongs to after the split. It has to be read
        // before the reset below, which takes the scene down.
        debrisParts = f->separator->parent()->childCount();
        // Destroyed here, while the timer is paused. Left to the end of the loop body, the
        // teardown would run after ResumeTiming and be measured.
        f.reset();
        state.ResumeTiming();
    }
    state.counters["debris_parts"] = double(debrisParts);
}
BENCHMARK(BM_StagingSeparation)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(15)->Repetitions(3);

} // namespace
