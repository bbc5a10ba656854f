// AssemblyCoreTest: the assembly core on its own, with a floor, two plain parts, the move
// arrows and the indicator labels, for trying the attachment and move tools before the
// catalogue and the interface arrive.
#include "assembly/IndicatorLabel.h"
#include "assembly/RAUCore.h"
#include "assembly/SelectTool.h"
#include "assembly/SimmetryMode.h"
#include "assembly/VABMode.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "shell/CallScene.h"
#include "shell/UITouched.h"

// Resize bar and piping overlay.
#include "assembly/PartCatalogue.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/EventSystem.h"
#include "scenes/PartSettingsUi.h"

namespace ZelvarG {

using namespace zelvar;

namespace {

constexpr int kArrowLayer = 8;

std::shared_ptr<Material> lit(Rgba c) {
    auto m = std::make_shared<Material>("lit");
    m->setColor(c);
    return m;
}

void show(SceneObject* o, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat) {
    o->addComponent<MeshFilter>()->mesh = std::move(mesh);
    o->addComponent<MeshRenderer>()->setMaterial(std::move(mat));
}

SceneObject* plainPart(Scene& scene, SceneObject* construction, const char* name, int id, Vec3 pos, float w, float h) {
    SceneObject* root = scene.createObject(name, construction);
    root->tag = "RocketPart";
    auto* vm = root->addComponent<VABMode>();
    vm->id = id;
    vm->Width = vm->Depth = w;
    vm->Height = h;
    vm->Mass = vm->actualMass = 1.5f;
    vm->actualVolume = 2.0f * 3.1415927f * w * w * h;
    SceneObject* col = scene.createObject("Collider", root);
    col->setLayer(RAUCore::kPartLayer);
    auto mesh = MeshBuilder::box({2, 2, 2});
    col->addComponent<MeshCollider>()->sharedMesh = mesh;
    col->setLocalScale({w, h, w});
    SceneObject* visual = scene.createObject("Visual", root);
    show(visual, MeshBuilder::box({2 * w, 2 * h, 2 * w}), lit({0.8f, 0.8f, 0.82f, 1}));
    root->setPosition(pos);
    return root;
}

} // namespace

void buildAssemblyCoreTestScene(Scene& scene) {
    CallScene::VABMode = true;
    RenderSettings::ambientLight = {0.4f, 0.42f, 0.48f, 1};

    SceneObject* sun = scene.createObject("Sun");
    sun->setEulerAngles({45.0f, -30.0f, 0.0f});
    RenderSettings::sun = sun->addComponent<Light>();

    SceneObject* construction = scene.createObject("Construction");
    auto floorMesh = MeshBuilder::plane(60, 60, 6);
    construction->addComponent<MeshCollider>()->sharedMesh = floorMesh;
    show(construction, floorMesh, lit({0.35f, 0.37f, 0.4f, 1}));
    SceneObject* a = plainPart(scene, construction, "Tank", 1, {0, 1, 0}, 1.5f, 1.0f);
    SceneObject* b = plainPart(scene, construction, "Capsule", 2, {0, 2.6f, 0}, 0.6f, 0.6f);
    a->getComponent<VABMode>()->id_connected = {2};
    b->getComponent<VABMode>()->id_connected = {1};

    SceneObject* rig = scene.createObject("CameraRig");
    rig->setPosition({0, 2, 0});
    SceneObject* camObj = scene.createObject("Main Camera", rig);
    camObj->tag = "MainCamera";
    camObj->setLocalPosition({0, 2, -10});
    camObj->lookAt({0, 1.5f, 0});
    Camera* cam = camObj->addComponent<Camera>();
    cam->nearClipPlane = 0.1f;

    SceneObject* arrows = scene.createObject("XYZMoveArrows");
    const struct {
        const char* name;
        Vec3 dir;
        Rgba color;
    } axes[] = {{"X", {1, 0, 0}, {0.9f, 0.2f, 0.2f, 1}}, {"Y", {0, 1, 0}, {0.2f, 0.85f, 0.3f, 1}}, {"Z", {0, 0, 1}, {0.25f, 0.4f, 0.95f, 1}}};
    for (const auto& ax : axes) {
        SceneObject* arrow = scene.createObject(ax.name, arrows);
        arrow->setLayer(kArrowLayer);
        const Vec3 size = ax.dir * 1.4f + Vec3{0.08f, 0.08f, 0.08f};
        auto* box = arrow->addComponent<BoxCollider>();
        box->center = ax.dir * 0.75f;
        box->size = size;
        SceneObject* shaft = scene.createObject("Shaft", arrow);
        shaft->setLayer(kArrowLayer);
        shaft->setLocalPosition(ax.dir * 0.75f);
        show(shaft, MeshBuilder::box(size), lit(ax.color));
    }
    arrows->setActive(false);

    SceneObject* ui = scene.createObject("Interface");
    ui->addComponent<UITouched>();
    auto* mass = scene.createObject("MassIndicator", ui)->addComponent<IndicatorLabel>();
    mass->text = "Mass: ";
    auto* volume = scene.createObject("VolumeIndicator", ui)->addComponent<IndicatorLabel>();
    volume->text = "Volume: ";
    SceneObject* com = scene.createObject("CenterOfMass", ui);
    SceneObject* rotate = scene.createObject("RotatePart", ui);
    SceneObject* piping = scene.createObject("PipingSystem", ui);
    scene.createObject("Outlets", piping);
    scene.createObject("Inlets", piping);
    piping->setActive(false);
    SceneObject* tools = scene.createObject("Tools", ui);
    for (int i = 0; i < 3; ++i) scene.createObject("Tool" + std::to_string(i), tools)->setLocalPosition({40.0f + 90.0f * float(i), 680, 0});
    SceneObject* selector = scene.createObject("Selector", ui);
    scene.createObject("Simmetry", ui)->addComponent<SimmetryMode>();

    SceneObject* coreObj = scene.createObject("RAUCore");
    SceneObject* preview = scene.createObject("ConnectionPreview", coreObj);
    show(preview, nullptr, std::make_shared<Material>("preview"));
    preview->setActive(false);
    auto* core = coreObj->addComponent<RAUCore>();
    core->XYZMoveArrows = arrows;
    core->AxisLayer = 1u << kArrowLayer;
    core->massIndicator = mass;
    core->volumeIndicator = volume;
    core->CenterOfMass = com;
    core->RotatePart = rotate;
    core->PipingSystem = piping;

    auto* bar = ui->addComponent<SelectTool>();
    bar->ToolsTransform = tools;
    bar->Selector = selector;

    // --- resize bar and piping overlay ---
    {
        SceneObject* canvas = ui::DefaultControls::canvas(scene, "PartSettingsCanvas");
        if (!scene.findObjectOfType<ui::EventSystem>()) ui::DefaultControls::eventSystem(scene);
        if (!core->Parts) core->Parts = PartCatalogue::shared();
        buildPartSettingsBar(scene, canvas, *core);
        SceneObject* overlay = buildPipingSystem(scene, canvas);
        core->PipingSystem = overlay;
        core->pipeRep = overlay->child(2);
    }
}

} // namespace ZelvarG
