/*
 * Times the basic operations of the scene graph on small hand-made scenes: searching by name and
 * by tag, copying a template and resolving a reference. Both searches run on the same kind of
 * filled scene at three sizes, which shows how their cost grows with the object count. The copy
 * works from a template held in a scene of its own, so clearing the target scene leaves the
 * template intact.
 */
#include "engine/core/PrefabLibrary.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <benchmark/benchmark.h>

using namespace zelvar;

namespace {
struct Holder : Component {
    Ref<SceneObject> node;
    float value = 1;
};

void fillScene(Scene& s, int n) {
    for (int i = 0; i < n; ++i) {
        auto* o = s.createObject("obj" + std::to_string(i));
        // Every tenth object is a match, starting with the first: 100 objects give 10 hits.
        o->tag = (i % 10 == 0) ? "RocketPart" : "Untagged";
    }
    // Created last, so a search in creation order has to pass all n others first.
    s.createObject("Target");
}
} // namespace

static void BM_SceneFindByName(benchmark::State& state) {
    Scene s("bench");
    fillScene(s, int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(s.find("Target"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SceneFindByName)->Arg(100)->Arg(1000)->Arg(10000);

static void BM_SceneFindAllWithTag(benchmark::State& state) {
    Scene s("bench");
    fillScene(s, int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(s.findAllWithTag("RocketPart"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SceneFindAllWithTag)->Arg(100)->Arg(1000)->Arg(10000);

// A part-like template: root with two components and four children, references inside.
static void BM_Instantiate(benchmark::State& state) {
    Scene lib("lib");
    lib.setLifecycleEnabled(false);
    SceneObject* t = lib.createObject("Part");
    for (int i = 0; i < 4; ++i) lib.createObject("child" + std::to_string(i), t);
    // One reference points down from the root to a child and the next points from a child back up
    // to the root.
    t->addComponent<Holder>()->node = t->child(2);
    t->child(1)->addComponent<Holder>()->node = t;
    Scene s("bench");
    auto* root = s.createObject("Construction");
    int64_t made = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.instantiate(*t, root));
        // A copy adds five objects, so the scene is emptied at 1000 copies, off the clock.
        // Clearing also removes the parent, and the old pointer must be replaced before the next
        // copy.
        if (++made % 1000 == 0) {
            state.PauseTiming();
            s.clear();
            root = s.createObject("Construction");
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Instantiate);

static void BM_RefResolve(benchmark::State& state) {
    Scene s("bench");
    auto* o = s.createObject("a");
    Ref<SceneObject> r = o;
    for (auto _ : state) benchmark::DoNotOptimize(r.get());
}
BENCHMARK(BM_RefResolve);
