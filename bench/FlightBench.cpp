// One flight frame (every flight body, the clock and its recentring, the physics step) against
// part and craft counts, at normal speed and at 1000x on stable orbits. No drawing.
#include "assembly/VABMode.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/PrefabLibrary.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/SolarSystem.h"
#include "flight/Universe.h"
#include "flight/gravity.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

using namespace zelvar;
using namespace ZelvarG;

namespace {

/// The solar system, and `crafts` crafts of `parts` box parts each on circular orbits 100 km
/// above Earth, 30 m apart, the first one focused.
struct FlightScene {
    // Statics are reset before anything is built, because the benchmarks share one process. The
    // scene is registered with an empty builder and filled here, since its contents depend on the
    // two counts.
    FlightScene(int crafts, int parts) {
        SceneManager::resetStatics();
        FrameLoop::resetStatics();
        PrefabLibrary::resetStatics();
        Time::resetStatics();
        RocketManagement::resetStatics();
        // A fixed step of 0.02 s makes each frame advance the same time, however long it takes to
        // compute.
        Time::forcedFrameTime = 0.02f;
        SceneManager::registerScene("FlightBench", [](Scene&) {});
        SceneManager::loadScene("FlightBench");
        Scene& scene = *SceneManager::activeScene();
        SolarSystemDef def;
        std::string error;
        SolarSystem::load(SolarSystem::defaultFile(), def, error);
        SceneObject* u = scene.createObject("Zelvar_Universe");
        auto* universe = u->addComponent<Universe>();
        SolarSystem::build(scene, def, *u, nullptr, 14);
        gravity* earth = scene.find("Earth")->getComponent<gravity>();
        const double r = double(earth->Radius) + 100000.0;
        // Shifts the universe so that the point at distance r from Earth's centre along +y falls
        // on the origin, where the first craft is placed. The sync comes after both the position
        // and the anchor are set.
        universe->position = -(earth->positionD + DVec3(0, r, 0));
        universe->setAnchor(scene.find("Earth"));
        universe->sync();
        SceneObject* root = scene.createObject("Spacecrafts");
        root->addComponent<RocketManagement>();
        // Speed of a circular orbit, the square root of GM/r. It is applied along x, at right
        // angles to the radius along y, so the crafts neither climb nor fall at the start.
        const float v = float(std::sqrt(double(earth->M) * 6.67408e-11 / r));
        for (int c = 0; c < crafts; ++c) {
            SceneObject* craft = scene.createObject("Craft", root);
            craft->tag = "SpaceCraft";
            craft->setPosition({0, 0, 30.0f * float(c)});
            auto* rb = craft->addComponent<RigidBody>();
            // A kinematic body is not moved by forces in the physics step, so its motion is left
            // to the flight code.
            rb->setKinematic(true);
            rb->setAngularDrag(3.0f);
            for (int i = 0; i < parts; ++i) {
                SceneObject* p = scene.createObject("Box", craft);
                // The part stays inactive until its collider, id, size and mass are in place, so
                // it never becomes active half built.
                p->setActive(false);
                p->tag = "RocketPart";
                // Rows of three, 2 units apart, stacked upward by the integer division: part index
                // 4 lands at x = 0, y = 2. The boxes are 2 units wide, so neighbours touch without
                // overlapping.
                p->setLocalPosition({float(i % 3) * 2.0f - 2.0f, 2.0f * float(i / 3), 0});
                SceneObject* col = scene.createObject("collision", p);
                col->setLayer(13);
                col->addComponent<BoxCollider>()->setSize({2, 2, 2});
                auto* vm = p->addComponent<VABMode>();
                vm->id = i + 1;
                // Height counts from the centre to the end of a part, so 1 goes with the 2-unit
                // box.
                vm->Width = vm->Height = 1.0f;
                vm->Mass = 500.0f;
                p->setActive(true);
            }
            auto* g = craft->addComponent<PartGravity>();
            g->id = c + 1;
            // Both velocities start equal, so the first step finds no difference between them.
            g->fixVelocity = g->lastVelocity = {v, 0, 0};
            if (c == 0) RocketManagement::RocketFocused = craft->ref();
        }
        // These frames get the start-up work of the new objects done before any timing.
        for (int i = 0; i < 5; ++i) FrameLoop::runFrame(0.0f);
    }
    ~FlightScene() {
        RocketManagement::resetStatics();
        SceneManager::resetStatics();
        PrefabLibrary::resetStatics();
        FrameLoop::resetStatics();
        Time::resetStatics();
    }
};

void flightFrame(benchmark::State& state, int crafts, int parts, float warp) {
    FlightScene scene(crafts, parts);
    // Set after the scene is built, because the constructor resets this class's statics. The three
    // frames that follow keep the change of speed out of the timed loop.
    RocketManagement::actualSimulationTime = warp;
    for (int i = 0; i < 3; ++i) FrameLoop::runFrame(0.0f);
    for (auto _ : state) FrameLoop::runFrame(0.0f);
    state.counters["parts"] = double(crafts * parts);
    // Crafts still flying at the end: a crash or a collision would make the figure meaningless.
    state.counters["live"] = double(SceneManager::activeScene()->find("Spacecrafts")->childCount());
}

void BM_FlightFrame_OneCraft(benchmark::State& state) { flightFrame(state, 1, int(state.range(0)), 1); }
// With ten parts in each craft, 100 crafts hold 1000 parts, the same total as the largest single
// craft above, so the two figures show what the extra crafts cost.
void BM_FlightFrame_Crafts(benchmark::State& state) { flightFrame(state, int(state.range(0)), 10, 1); }
void BM_FlightFrame_CraftsWarp1000(benchmark::State& state) { flightFrame(state, int(state.range(0)), 10, 1000); }

} // namespace

BENCHMARK(BM_FlightFrame_OneCraft)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlightFrame_Crafts)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlightFrame_CraftsWarp1000)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
