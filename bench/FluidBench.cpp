// Propellant transfer: one FluidSystem frame over a craft of N connected containers, against
// the same frame with the plain search (every link scans the craft's parts from first to last).
// Also the per-frame orbit step of a celestial body.
#include "assembly/VABMode.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "flight/RocketManagement.h"
#include "flight/gravity.h"
#include "flightui/KeplerZelvarRenderer.h"
#include "partbehaviours/FluidSystem.h"
#include "partbehaviours/pipeManager.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using ZelvarG::FluidSystem;
using ZelvarG::pipeManager;
using ZelvarG::VABMode;
using zelvar::Scene;
using zelvar::SceneObject;

/// A stack of n "C" containers: each attached to the parts above and below (listed on both
/// sides), every fourth also piped to the part two below, every tenth an engine. Ids 1..n, or
/// spread far apart when sparse.
struct Craft {
    Scene scene{"bench"};
    SceneObject* crafts = nullptr;
    SceneObject* craft = nullptr;
    FluidSystem* system = nullptr;

    Craft(int n, bool sparse) {
        crafts = scene.createObject("Spacecrafts");
        system = crafts->addComponent<FluidSystem>();
        craft = scene.createObject("Rocket", crafts);
        auto id = [&](int k) { return sparse ? 1000003 * k + 17 : k + 1; };
        for (int k = 0; k < n; ++k) {
            SceneObject* o = scene.createObject("Part" + std::to_string(k), craft);
            o->setActive(false);
            auto* vab = o->addComponent<VABMode>();
            vab->id = id(k);
            vab->Width = 0.5f + 0.01f * (k % 7);
            vab->Mass = 20;
            vab->actualVolume = 1.0f + 0.1f * (k % 5);
            auto* pm = o->addComponent<pipeManager>();
            pm->typeOfTank = true;
            pm->typeOfEngine = k % 10 == 9;
            pm->fluidContent.chemical_formula = {"C"};
            pm->fluidContent.moles = {float(50 + (k * 37) % 200)};
            if (k > 0) pm->connected_id.push_back(id(k - 1));
            if (k + 1 < n) pm->connected_id.push_back(id(k + 1));
            if (k % 4 == 0 && k + 2 < n) pm->originPipeEnd_id.push_back(id(k + 2));
            o->setActive(true);
        }
        zelvar::Time::deltaTime = 0.02f;
    }
};

void BM_FluidSystemFrame(benchmark::State& state) {
    Craft c(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        c.system->update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel(state.range(1) ? "sparse ids" : "ids 1..n");
}
BENCHMARK(BM_FluidSystemFrame)->Args({10, 0})->Args({100, 0})->Args({1000, 0})->Args({1000, 1});

/// The same frame with the search written as a scan of the craft for every link.
void BM_FluidSystemFramePlainSearch(benchmark::State& state) {
    Craft c(int(state.range(0)), false);
    auto find = [&](int id) -> pipeManager* {
        pipeManager* found = nullptr;
        for (SceneObject* child : c.craft->children()) {
            auto* pm = child->getComponent<pipeManager>();
            auto* vab = child->getComponent<VABMode>();
            if (pm && vab && !pm->typeOfEngine && vab->id == id) found = pm;
        }
        return found;
    };
    for (auto _ : state) {
        for (SceneObject* child : c.craft->children()) {
            auto* P = child->getComponent<pipeManager>();
            if (!P || P->typeOfEngine || !child->getComponent<VABMode>()) continue;
            for (int id : P->originPipeEnd_id)
                if (pipeManager* other = find(id)) c.system->fluidTransfer(*P, *other);
            for (int id : P->connected_id)
                if (pipeManager* other = find(id)) c.system->fluidTransfer(*P, *other);
            P->updateMass();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FluidSystemFramePlainSearch)->Arg(10)->Arg(100)->Arg(1000);

/// One Gravity() step of a moon; with the map view, in a scene of `range(0)` other objects,
/// the step also finds and moves the map copy by name.
void BM_GravityStep(benchmark::State& state) {
    Scene scene("bench");
    const int others = int(state.range(0));
    const bool map = state.range(1) != 0;
    for (int i = 0; i < others; ++i) scene.createObject("Object" + std::to_string(i));
    SceneObject* earth = scene.createObject("Earth");
    earth->addComponent<ZelvarG::gravity>()->M = 5.972e24f;
    SceneObject* moonObject = scene.createObject("Moon");
    auto* moon = moonObject->addComponent<ZelvarG::gravity>();
    moon->OrbitingPlanet = earth->ref();
    moon->OE.SemiMajorAxis = moon->OE.SemiMinorAxis = moon->OE.Periapsis = 3.844e8f;
    moon->OE.Inclination = 5;
    moonObject->setPosition({3.844e8f, 0, 0});
    if (map) {
        scene.createObject("Orbits_Renderer")->addComponent<ZelvarG::KeplerZelvarRenderer>();
        scene.createObject("Earth_Map");
        scene.createObject("Moon_Map");
    }
    ZelvarG::RocketManagement::SimulationTime = 100;
    zelvar::Time::deltaTime = 0.02f;
    for (auto _ : state) {
        moon->Gravity();
        benchmark::ClobberMemory();
    }
    ZelvarG::RocketManagement::resetStatics();
    state.SetLabel(map ? "with map copy" : "no map view");
}
BENCHMARK(BM_GravityStep)->Args({0, 0})->Args({10, 1})->Args({1000, 1});

} // namespace
