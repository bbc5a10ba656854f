// One frame of a drag in the assembly building (FindConnection then MoveObject) against the
// size of the construction, built from the shipped catalogue's parts: once with the pointer on a
// tank's side (ray cast, face search over the collision mesh, preview mesh) and once over empty
// space (the magnet search visits every part).
#include "assembly/PartCatalogue.h"
#include "assembly/PartsList.h"
#include "assembly/RAUCore.h"
#include "assembly/VABMode.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace zelvar;
using ZelvarG::RAUCore;
using ZelvarG::VABMode;

namespace {

int gParts = 0;

SceneObject* part(Scene& scene, SceneObject* construction, const char* name, int id, Vec3 pos) {
    const ZelvarG::PartsList& list = *ZelvarG::PartCatalogue::shared();
    SceneObject* root = scene.instantiate(*list.part(size_t(list.indexOf(name))), construction);
    root->getComponent<VABMode>()->id = id;
    root->setPosition(pos);
    return root;
}

// A central stack of tanks with a ring of four booster casings every fifth level.
void build(Scene& scene) {
    SceneObject* construction = scene.createObject("Construction");
    construction->addComponent<MeshCollider>()->setSharedMesh(MeshBuilder::plane(400, 400));
    int id = 1;
    float y = 1.0f;
    while (id <= gParts) {
        part(scene, construction, "C Fuel Tank", id++, {0, y, 0});
        for (int k = 0; k < 4 && (id % 5 == 0) && id <= gParts; ++k) {
            const float dx = (k == 0) ? 1.6f : (k == 1 ? -1.6f : 0.0f), dz = (k == 2) ? 1.6f : (k == 3 ? -1.6f : 0.0f);
            part(scene, construction, "Solid Booster Casing", id++, {dx, y, dz});
        }
        y += 2.0f;
    }
    SceneObject* cam = scene.createObject("Main Camera");
    cam->addComponent<Camera>();
    SceneObject* core = scene.createObject("RAUCore");
    SceneObject* preview = scene.createObject("Preview", core);
    preview->addComponent<MeshFilter>();
    core->addComponent<RAUCore>()->setEnabled(false);
}

void dragFrame(benchmark::State& state, bool onFace) {
    gParts = int(state.range(0));
    if (!ZelvarG::PartCatalogue::shared()) {
        state.SkipWithError("no catalogue");
        return;
    }
    SceneManager::resetStatics();
    RAUCore::resetStatics();
    SceneManager::registerScene("AssemblyBench", build);
    SceneManager::loadScene("AssemblyBench");
    Scene& scene = *SceneManager::activeScene();
    auto* core = scene.find("RAUCore")->getComponent<RAUCore>();
    SceneObject* dragged = part(scene, scene.find("Construction"), "Nose Cone", gParts + 1, {30, 1, 30});
    dragged->child(0)->setLayer(2);
    RAUCore::SelectedObject = dragged;
    RAUCore::oSInitPos = 8.0f;
    Camera* cam = Camera::main();
    const Vec3 face{0.6f, 5.0f, -0.15f}; // the side of the third tank
    cam->object()->setPosition(onFace ? Vec3{5, 6, -5} : Vec3{0, 6, -60});
    cam->object()->lookAt(onFace ? face : Vec3{0, 6, 0});
    const Vec3 s = cam->worldToScreenPoint(onFace ? face : Vec3{0, 6, 0});
    core->pointerPos = {s.x, s.y};
    for (auto _ : state) {
        core->FindConnection();
        core->MoveObject();
        benchmark::DoNotOptimize(core->hitPoint);
    }
    if (onFace && RAUCore::SelectedObjectConnection != ZelvarG::SelectedObjectConnectionTypes::Face)
        state.SkipWithError("the pointer missed the face");
    state.counters["parts"] = double(gParts);
    RAUCore::resetStatics();
    SceneManager::resetStatics();
}

void dragOnFace(benchmark::State& state) { dragFrame(state, true); }
void dragInTheOpen(benchmark::State& state) { dragFrame(state, false); }

} // namespace

BENCHMARK(dragOnFace)->Name("AssemblyDrag/OnFace")->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(dragInTheOpen)->Name("AssemblyDrag/MagnetSearch")->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
