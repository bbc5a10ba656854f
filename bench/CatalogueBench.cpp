// The part catalogue: loading the whole file (meshes, materials and icons) at start-up, drawing
// one icon, and making and resizing a tank as the assembly building does for every new part.
#include "assembly/PartCatalogue.h"
#include "assembly/PartIcons.h"
#include "assembly/VABMode.h"
#include "engine/core/PrefabLibrary.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Files.h"

#include <benchmark/benchmark.h>

using namespace zelvar;

namespace {

// An unreadable file gives an empty string here, with no error raised at this point.
std::string catalogueText() {
    auto text = Files::readText(ZelvarG::PartCatalogue::defaultPath());
    return text ? *text : std::string();
}

void BM_CatalogueLoad(benchmark::State& state) {
    // The text is read once, ahead of the loop, so the figure covers parsing and building the
    // catalogue but not the disk.
    const std::string text = catalogueText();
    for (auto _ : state) {
        std::string error;
        auto list = ZelvarG::PartCatalogue::load(text, error);
        benchmark::DoNotOptimize(list);
        // Clean-up stays off the clock. The list is released before the prefab statics are reset,
        // and every pass then loads into a freshly reset library.
        state.PauseTiming();
        list.reset();
        PrefabLibrary::resetStatics();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CatalogueLoad)->Unit(benchmark::kMillisecond);

void BM_PartIcon(benchmark::State& state) {
    std::string error;
    auto list = ZelvarG::PartCatalogue::load(catalogueText(), error);
    const std::size_t k = std::size_t(list->indexOf("Command Pod"));
    for (auto _ : state) {
        // The same index picks the part and its entry in Views, so the two must stay in step.
        Image icon = ZelvarG::PartIcons::draw(*list->part(k), list->Views[k], ZelvarG::PartCatalogue::kIconSize);
        benchmark::DoNotOptimize(icon.data());
    }
    list.reset();
    PrefabLibrary::resetStatics();
}
BENCHMARK(BM_PartIcon)->Unit(benchmark::kMillisecond);

void BM_InstantiateAndResizeTank(benchmark::State& state) {
    std::string error;
    auto list = ZelvarG::PartCatalogue::load(catalogueText(), error);
    // This refers to a template reached through the list, so the list has to outlive the loop and
    // is released only after it.
    const SceneObject& tank = *list->part(std::size_t(list->indexOf("C Fuel Tank")));
    Scene scene("bench");
    float w = 0.5f;
    for (auto _ : state) {
        SceneObject* p = scene.instantiate(tank);
        p->getComponent<ZelvarG::VABMode>()->AdaptObject(w, 1.5f);
        // Widths run 0.5, 0.75 and so on to 2.25, then start again: 2.0 is not above the limit and
        // still grows once, which makes eight sizes in turn.
        w = w > 2.0f ? 0.5f : w + 0.25f;
        scene.destroy(p);
        // No frame loop runs here to remove destroyed objects, so without this flush the scene
        // would grow with each pass. Its cost is part of the figure.
        scene.flushDestroyed();
    }
    list.reset();
    PrefabLibrary::resetStatics();
}
BENCHMARK(BM_InstantiateAndResizeTank)->Unit(benchmark::kMicrosecond);

} // namespace
