// One frame of a drag in the assembly building (FindConnection then MoveObject) against the
// size of the construction: once with the pointer on a part's side face (ray cast, face search,
// preview mesh) and once over empty space (the magnet search visits every part).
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

SceneObject* part(Scene& scene, SceneObject* construction, int id, Vec3 pos, float w, float h) {
    SceneObject* root = scene.createObject("Part" + std::to_string(id), construction);
    root->tag = "RocketPart";
    auto* vm = root->addComponent<VABMode>();
    vm->id = id;
    vm->Width = vm->Depth = w;
    vm->Height = h;
    SceneObject* col = scene.createObject("Collider", root);
    col->setLayer(13);
    col->addComponent<MeshCollider>()->sharedMesh = MeshBuilder::cylinder(1, 1, 2, 24);
    col->setLocalScale({w, h, w});
    scene.createObject("Visual", root);
    root->setPosition(pos);
    return root;
}

// A central stack of tanks with a ring of four side boosters every fifth level.
void build(Scene& scene) {
    SceneObject* construction = scene.createObject("Construction");
    construction->addComponent<MeshCollider>()->sharedMesh = MeshBuilder::plane(400, 400);
    int id = 1;
    float y = 1.0f;
    while (id <= gParts) {
        part(scene, construction, id++, {0, y, 0}, 1.0f, 1.0f);
        for (int k = 0; k < 4 && (id % 5 == 0) && id <= gParts; ++k) {
            const float dx = (k == 0) ? 1.6f : (k == 1 ? -1.6f : 0.0f), dz = (k == 2) ? 1.6f : (k == 3 ? -1.6f : 0.0f);
            part(scene, construction, id++, {dx, y, dz}, 0.5f, 1.0f);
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
    SceneManager::resetStatics();
    RAUCore::resetStatics();
    SceneManager::registerScene("AssemblyBench", build);
    SceneManager::loadScene("AssemblyBench");
    Scene& scene = *SceneManager::activeScene();
    auto* core = scene.find("RAUCore")->getComponent<RAUCore>();
    SceneObject* dragged = part(scene, scene.find("Construction"), gParts + 1, {30, 1, 30}, 0.5f, 0.5f);
    dragged->child(0)->setLayer(2);
    RAUCore::SelectedObject = dragged;
    RAUCore::oSInitPos = 8.0f;
    Camera* cam = Camera::main();
    const Vec3 face{0.95f, 5.0f, -0.3f}; // the side of the third tank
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
