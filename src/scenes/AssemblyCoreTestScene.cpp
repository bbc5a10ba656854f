// AssemblyCoreTest: the assembly core on its own, with a floor, a tank and a command pod from
// the catalogue, the move arrows and the core's own controls (tool bar, grid button, orientation
// buttons, selection toggle, indicators), for trying the attachment and move tools.
#include "assembly/PartCatalogue.h"
#include "assembly/PartsList.h"
#include "assembly/RAUCore.h"
#include "assembly/SelectTool.h"
#include "assembly/SimmetryMode.h"
#include "assembly/VABMode.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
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
#include "engine/ui/DefaultControls.h"
#include "engine/ui/RectTransform.h"
#include "scenes/AssemblyCoreUi.h"
#include "scenes/PaletteUi.h"
#include "scenes/PartSettingsUi.h"
#include "shell/CallScene.h"
#include "shell/UITouched.h"

namespace ZelvarG {

using namespace zelvar;

namespace {

// A layer index, not a mask. The arrows are put on it by number and the core is given it as a bit
// below, so both follow this constant.
constexpr int kArrowLayer = 8;

std::shared_ptr<Material> lit(Rgba c) {
    auto m = std::make_shared<Material>("lit");
    m->setColor(c);
    return m;
}

// Adds a fresh filter and renderer on each call, so call it once per object. A null mesh is
// accepted: the connection preview starts that way.
void show(SceneObject* o, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat) {
    o->addComponent<MeshFilter>()->mesh = std::move(mesh);
    o->addComponent<MeshRenderer>()->setMaterial(std::move(mat));
}

// Copies the named part under `construction` and gives the copy its identity. The name has to be
// in the list and the part's root has to carry a VABMode, as neither is tested here.
SceneObject* catalogued(Scene& scene, const PartsList& list, SceneObject* construction, const char* name, int id,
                        Vec3 pos) {
    const int k = list.indexOf(name);
    SceneObject* root = scene.instantiate(*list.part(size_t(k)), construction);
    auto* vm = root->getComponent<VABMode>();
    vm->id = id;
    // The catalogue index, so two copies of one part would share it; `id` is what tells parts
    // apart and what `id_connected` refers to.
    vm->type = k;
    root->setPosition(pos);
    return root;
}

} // namespace

void buildAssemblyCoreTestScene(Scene& scene) {
    // A global flag, distinct from the VABMode component on each part; it is set before any part
    // is instantiated.
    CallScene::VABMode = true;
    RenderSettings::ambientLight = {0.4f, 0.42f, 0.48f, 1};

    SceneObject* sun = scene.createObject("Sun");
    sun->setEulerAngles({45.0f, -30.0f, 0.0f});
    RenderSettings::sun = sun->addComponent<Light>();

    SceneObject* construction = scene.createObject("Construction");
    auto floorMesh = MeshBuilder::plane(60, 60, 6);
    // The collider and the renderer share one mesh, so the floor that is hit is the floor that is
    // seen.
    construction->addComponent<MeshCollider>()->setSharedMesh(floorMesh);
    show(construction, floorMesh, lit({0.35f, 0.37f, 0.4f, 1}));
    std::string error;
    std::shared_ptr<PartsList> catalogue = PartCatalogue::shared(&error);
    // Without a catalogue the scene is still built, only with no parts in it, and the core's
    // `Parts` stays null.
    if (catalogue) {
        SceneObject* tank = catalogued(scene, *catalogue, construction, "C Fuel Tank", 1, {0, 1, 0});
        SceneObject* pod = catalogued(scene, *catalogue, construction, "Command Pod", 2, {0, 2.55f, 0});
        // The link is written on both sides by id: the tank (1) lists 2 and the pod (2) lists 1.
        // Changing an id above means changing it here too.
        tank->getComponent<VABMode>()->id_connected = {2};
        pod->getComponent<VABMode>()->id_connected = {1};
    } else {
        Log::error("AssemblyCoreTest: no catalogue: ", error);
    }

    SceneObject* rig = scene.createObject("CameraRig");
    rig->setPosition({0, 2, 0});
    SceneObject* camObj = scene.createObject("Main Camera", rig);
    camObj->tag = "MainCamera";
    // Relative to the rig at height 2, so the camera stands at height 3.2, 7.5 behind the
    // construction.
    camObj->setLocalPosition({0, 1.2f, -7.5f});
    camObj->lookAt({0, 1.6f, 0});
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
        // Long along its own axis and thin across it: X gives 1.48 x 0.08 x 0.08. Centred at 0.75,
        // it runs from 0.01 to 1.49, so the arrows start just off the common origin.
        const Vec3 size = ax.dir * 1.4f + Vec3{0.08f, 0.08f, 0.08f};
        auto* box = arrow->addComponent<BoxCollider>();
        box->setCenter(ax.dir * 0.75f);
        box->setSize(size);
        // The mesh is offset by moving this child, while the collider is offset through its
        // centre; both use the same size and offset, so keep them in step.
        SceneObject* shaft = scene.createObject("Shaft", arrow);
        shaft->setLayer(kArrowLayer);
        shaft->setLocalPosition(ax.dir * 0.75f);
        show(shaft, MeshBuilder::box(size), lit(ax.color));
    }
    arrows->setActive(false);

    scene.createObject("Interface")->addComponent<UITouched>();
    ui::DefaultControls::eventSystem(scene);
    SceneObject* canvas = ui::DefaultControls::canvas(scene);

    SceneObject* coreObj = scene.createObject("RAUCore");
    SceneObject* preview = scene.createObject("ConnectionPreview", coreObj);
    show(preview, nullptr, std::make_shared<Material>("preview"));
    preview->setActive(false);
    auto* core = coreObj->addComponent<RAUCore>();
    core->Parts = catalogue;
    core->XYZMoveArrows = arrows;
    // The bit for layer 8, that is 256.
    core->AxisLayer = 1u << kArrowLayer;

    buildToolBar(scene, canvas, *core);
    // This builder isn't handed the core, so its component is connected here; the indicators and
    // orientation buttons fill in the core's fields themselves.
    core->Simmetry = buildSubdivisionButton(scene, canvas)->getComponent<SimmetryMode>();
    buildSelectTypeToggle(scene, canvas, *core);
    buildAssemblyIndicators(scene, canvas, *core);
    buildOrientationButtons(scene, canvas, *core);

    // --- palette and trash can: parts from the catalogue, dragged in with the build tool ---
    {
        core->Highlight = std::make_shared<Material>("highlight");
        auto sound = [&](const char* name, SoundEffect effect) {
            auto* s = scene.createObject(name, coreObj)->addComponent<AudioSource>();
            s->clip = Synth::effect(effect);
            return s;
        };
        core->InstantiateSound = sound("InstantiateSound", SoundEffect::PartInstantiate);
        core->ConnectSound = sound("ConnectSound", SoundEffect::Connect);
        core->DeleteSound = sound("DeleteSound", SoundEffect::Delete);
        buildPalette(scene, canvas, *core);
        buildTrashCan(scene, canvas);
    }

    // --- resize bar and piping overlay ---
    {
        buildPartSettingsBar(scene, canvas, *core);
        SceneObject* overlay = buildPipingSystem(scene, canvas);
        core->PipingSystem = overlay;
        // Picked by position: reordering the children that `buildPipingSystem` creates would hand
        // the core a different object.
        core->pipeRep = overlay->child(2);
    }
}

} // namespace ZelvarG
