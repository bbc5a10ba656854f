// One whole frame of the assembly building (every component's step, the physics step, the
// interface events; no rendering) with a rocket of catalogue parts in the construction: idle,
// and with the camera turning, which adds the rig's wall check every frame.
#include "BenchBuilding.h"
#include "assembly/PartCatalogue.h"
#include "assembly/RAUCore.h"
#include "assembly/VABMode.h"
#include "craft/RocketSave.h"
#include "craft/SavedRocket.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/DataFolder.h"
#include "partbehaviours/pipeManager.h"
#include "scenes/Scenes.h"
#include "shell/CallScene.h"
#include "shell/TemplateWindow.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace zelvar;

namespace {

// Four columns of stacked catalogue parts, each part linked to the one below.
void stackRocket(Scene& scene, int parts) {
    auto catalogue = ZelvarG::PartCatalogue::shared();
    SceneObject* construction = scene.find("Construction");
    const char* pattern[] = {"N Fuel Tank", "C Fuel Tank", "Structural Cylinder", "Fuel Pump", "Lifter Engine"};
    const Vec3 columns[] = {{0, 0, 0}, {3.2f, 0, 0}, {-3.2f, 0, 0}, {0, 0, 3.2f}};
    float height[4] = {0, 0, 0, 0};
    int below[4] = {0, 0, 0, 0};
    for (int id = 1; id <= parts; ++id) {
        const int c = (id - 1) % 4;
        const int k = catalogue->indexOf(pattern[((id - 1) / 4) % 5]);
        SceneObject* p = scene.instantiate(*catalogue->part(std::size_t(k)), construction);
        auto* vm = p->getComponent<ZelvarG::VABMode>();
        vm->id = id;
        height[c] += vm->Height;
        p->setPosition(columns[c] + Vec3{0, height[c], 0});
        height[c] += vm->Height;
        if (below[c]) {
            vm->id_connected.push_back(below[c]);
            for (SceneObject* q : scene.findAllWithTag("RocketPart"))
                if (auto* qv = q->getComponent<ZelvarG::VABMode>(); qv->id == below[c]) qv->id_connected.push_back(id);
        }
        below[c] = id;
    }
}

enum class Measure { Idle, Turning, Record };

void assemblyFrame(benchmark::State& state, Measure measure) {
    const bool turning = measure == Measure::Turning;
    if (!ZelvarG::PartCatalogue::shared()) {
        state.SkipWithError("no part catalogue");
        return;
    }
    bench_support::BenchBuilding building(0.02f);
    if (!building.ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Scene& scene = building.open();
    // Only the benchmark's rocket: the example the first start loads goes.
    for (SceneObject* p : scene.findAllWithTag("RocketPart")) scene.destroy(p);
    for (auto* w : scene.findObjectsOfType<ZelvarG::TemplateWindow>()) scene.destroy(w->object());
    FrameLoop::runFrame(0.0f);
    stackRocket(scene, int(state.range(0)));
    for (int i = 0; i < 60; ++i) FrameLoop::runFrame(0.0f); // past the fade-in
    if (turning) Input::setVirtualAxis("JoystickSHX", 0.01f);
    if (measure == Measure::Record) {
        // The build record of the whole construction, as a save (and each undo step) makes it.
        const SceneObject* construction = scene.find("Construction");
        for (auto _ : state) {
            ZelvarG::SavedRocket record;
            float height = 0.0f;
            std::string error;
            if (!construction || !ZelvarG::RocketSave::BuildRecord(*construction, "Bench", record, height, error))
                state.SkipWithError("no record");
            benchmark::DoNotOptimize(record);
        }
    } else {
        for (auto _ : state) FrameLoop::runFrame(0.0f);
    }
    state.counters["parts"] = double(scene.findAllWithTag("RocketPart").size());
}

void idle(benchmark::State& state) { assemblyFrame(state, Measure::Idle); }
void turning(benchmark::State& state) { assemblyFrame(state, Measure::Turning); }
void record(benchmark::State& state) { assemblyFrame(state, Measure::Record); }

} // namespace

BENCHMARK(idle)->Name("AssemblyScene/Idle")->Arg(1000)->Arg(100)->Arg(10)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(record)->Name("AssemblyScene/BuildRecord")->Arg(1000)->Arg(100)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(turning)->Name("AssemblyScene/CameraTurning")->Arg(100)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
