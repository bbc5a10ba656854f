// What the player waits for after tapping Load on a saved 1000-part design in the building: the
// browser's load (the construction cleared, the file read and parsed, every part copied from the
// catalogue, tanks resized, links and pipes restored, tubes drawn) and the next whole frame (every
// component's step and the physics step with the new colliders; no rendering). Into an empty
// building, and over a construction holding the same design (its parts destroyed in that frame).
// And the save of the loaded design as the persistent build (record, check of the file it
// replaces, atomic write), to show that saving grows linearly with the part count.
#include "BenchBuilding.h"
#include "assembly/PartCatalogue.h"
#include "assembly/RAUCore.h"
#include "craft/BigDesign.h"
#include "craft/CraftFiles.h"
#include "craft/GameFolders.h"
#include "craft/LoadButtonScroll.h"
#include "craft/RocketSave.h"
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

constexpr const char* kDesign = "Big";

SceneObject* findAny(const Scene& scene, const std::string& name) {
    if (SceneObject* o = scene.find(name)) return o;
    for (const auto& o : scene.objects())
        if (o->name == name && !o->destroyPending()) return o.get();
    return nullptr;
}

void clearConstruction(Scene& scene) {
    if (SceneObject* root = scene.find("Construction"))
        for (SceneObject* p : std::vector<SceneObject*>(root->children())) scene.destroy(p);
    FrameLoop::runFrame(0.0f);
}

enum class Mode { IntoEmpty, Replacing, Save };

void buildingLoad(benchmark::State& state, Mode mode) {
    const bool replacing = mode != Mode::IntoEmpty;
    const auto catalogue = ZelvarG::PartCatalogue::shared();
    if (!catalogue) {
        state.SkipWithError("no part catalogue");
        return;
    }
    bench_support::BenchBuilding building(0.02f);
    if (!building.ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Scene& scene = building.open();
    for (auto* w : scene.findObjectsOfType<ZelvarG::TemplateWindow>()) scene.destroy(w->object());
    clearConstruction(scene);
    for (int i = 0; i < 60; ++i) FrameLoop::runFrame(0.0f); // past the fade-in

    // The design file, written by the building's own save from parts it holds.
    SceneObject* construction = scene.find("Construction");
    const int parts = int(state.range(0));
    ZelvarG::SavedRocket record;
    float height = 0.0f;
    std::string error;
    const auto file = ZelvarG::GameFolders::namedFile(ZelvarG::GameFolders::kSavesFolder, kDesign, ".build", &error);
    if (file) std::filesystem::create_directories(file->parent_path());
    bool ready = construction && file && craft_test::buildBigDesign(scene, *construction, *catalogue, parts) &&
                 ZelvarG::RocketSave::BuildRecord(*construction, kDesign, record, height, error) &&
                 ZelvarG::CraftFiles::saveFile(*file, record, error);
    clearConstruction(scene);
    SceneObject* fs = findAny(scene, "FileSystem");
    auto* save = fs ? fs->getComponent<ZelvarG::RocketSave>() : nullptr;
    SceneObject* strip = findAny(scene, "LoadCraftsButtons");
    auto* scroll = strip ? strip->getComponent<ZelvarG::LoadButtonScroll>() : nullptr;
    SceneObject* entry = nullptr;
    if (ready && save && scroll) {
        save->SearchFiles();
        FrameLoop::runFrame(0.0f);
        entry = findAny(scene, std::string(kDesign) + ".build");
    }
    if (!entry) {
        state.SkipWithError(("no design to load: " + error).c_str());
        ready = false;
    }
    if (ready && replacing) {
        scroll->SelectedCraft = entry->ref();
        scroll->LoadCraft();
        FrameLoop::runFrame(0.0f);
    }
    std::size_t loaded = 0;
    if (ready && mode == Mode::Save) {
        for (auto _ : state)
            if (!save->SaveFile(true)) state.SkipWithError("the save failed");
        loaded = construction->childCount();
    } else if (ready) {
        for (auto _ : state) {
            if (!replacing) {
                state.PauseTiming();
                clearConstruction(scene);
                state.ResumeTiming();
            }
            scroll->SelectedCraft = entry->ref();
            scroll->LoadCraft();
            FrameLoop::runFrame(0.0f);
        }
        loaded = construction->childCount();
        if (loaded != std::size_t(parts)) state.SkipWithError("the load made a different number of parts");
    }
    state.counters["parts"] = double(loaded);
}

void intoEmpty(benchmark::State& state) { buildingLoad(state, Mode::IntoEmpty); }
void replacing(benchmark::State& state) { buildingLoad(state, Mode::Replacing); }
void saving(benchmark::State& state) { buildingLoad(state, Mode::Save); }

} // namespace

BENCHMARK(intoEmpty)->Name("BuildingLoad/IntoEmpty")->Arg(1000)->Arg(100)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(replacing)->Name("BuildingLoad/Replacing")->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(saving)->Name("BuildingSave/Persistent")->Arg(1000)->Arg(100)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
