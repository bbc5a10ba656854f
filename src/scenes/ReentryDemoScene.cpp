// ReentryDemo: three capsules crossing the low air side by side at 90, 150 and 300 m/s, to look
// at the re-entry glow (zelvar --headless --scene ReentryDemo --frames 20 --screenshot glow.png).
// The glow starts at 100 m/s at the surface: the first shows none, the second half, the third
// full. The crafts fly level and straight for the frames the screenshot needs.
#include "assembly/PartCatalogue.h"
#include "assembly/PartComponentTypes.h"
#include "craft/Parts.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/Universe.h"
#include "flight/gravity.h"
#include "flightui/LoadRocket.h"
#include "partbehaviours/ActivatePart.h"
#include "shell/CallScene.h"
#include "world/SpaceCraftLoading.h"

namespace ZelvarG {

using namespace zelvar;

namespace {

/// Holds the camera beside the focused craft and the others level with it.
class GlowRig : public Component {
public:
    std::vector<Ref<SceneObject>> crafts;
    std::vector<float> lanes; ///< z of each craft's lane [m]
    Ref<SceneObject> camera;
    void lateUpdate() override {
        SceneObject* lead = RocketManagement::RocketFocused.get();
        if (!lead) return;
        for (std::size_t i = 0; i < crafts.size(); ++i)
            if (SceneObject* c = crafts[i].get()) {
                Vec3 p = c->position();
                p.y = lead->position().y;
                p.z = lanes[i];
                // Side by side for the picture; each keeps its own speed and glow.
                p.x = lead->position().x;
                c->setPosition(p);
            }
        if (SceneObject* cam = camera.get()) {
            cam->setPosition(lead->position() + Vec3{-9.0f, 2.0f, -5.0f});
            cam->lookAt(lead->position() + Vec3{0, 0, 3.0f});
        }
    }
};

} // namespace

void buildReentryDemoScene(Scene& scene) {
    CallScene::VABMode = false;
    RenderSettings::ambientLight = {0.3f, 0.32f, 0.36f, 1};
    RenderSettings::skybox = RenderSettings::createDefaultSky();
    PartComponentTypes::registerBuiltTypes();
    auto catalogue = PartCatalogue::shared();
    if (!catalogue) {
        Log::error("ReentryDemo: no part catalogue");
        return;
    }
    constexpr float R = 637100.0f;
    SceneObject* universeObj = scene.createObject("Zelvar_Universe");
    auto* universe = universeObj->addComponent<Universe>();
    SceneObject* earth = scene.createObject("Earth", universeObj);
    earth->tag = "Planet";
    auto* g = earth->addComponent<gravity>();
    g->Radius = R;
    g->OceanRadius = R - 1000;
    g->M = 9.81f * R * R / PartGravity::G;
    g->GravityInfluenceDistance = 1e9f;
    g->HasAtmosphere = true;
    g->AtmosphereHeight = 70000;
    universe->position = -DVec3(0, double(R) + 1000.0, 0);
    universe->setAnchor(earth);
    universe->sync();

    SceneObject* sun = scene.createObject("Sun");
    sun->setEulerAngles({40, -30, 0});
    Light* light = sun->addComponent<Light>();
    light->intensity = 1.1f;
    RenderSettings::sun = light;

    SceneObject* crafts = scene.createObject("Spacecrafts");
    crafts->addComponent<RocketManagement>();
    crafts->addComponent<LoadRocket>();
    scene.createObject("ActivatePart")->addComponent<ActivatePart>();
    SceneObject* loaderObj = scene.createObject("SpaceCraftLoadingSystem");
    loaderObj->setActive(false);
    auto* loader = loaderObj->addComponent<SpaceCraftLoading>();
    loader->PartsPrefab = catalogue;
    loader->ReentryMaterial = std::make_shared<Material>("reentry");
    loader->setEnabled(false); // no world file here
    loaderObj->setActive(true);

    SceneObject* rigObj = scene.createObject("GlowRig");
    auto* rig = rigObj->addComponent<GlowRig>();
    const float speeds[] = {300, 150, 90};
    for (int i = 0; i < 3; ++i) {
        SceneObject* craft = loader->InstantiateSpaceCraft("Capsule", {0, 0, 3.0f * float(i)}, {0, 0, -90}, {-speeds[i], 0, 0});
        Parts pod;
        pod.name = "Command Pod";
        pod.id = 1;
        loader->InstantiatePart(pod, craft);
        rig->crafts.push_back(craft->ref());
        rig->lanes.push_back(3.0f * float(i));
        if (i == 0) RocketManagement::RocketFocused = craft;
    }
    SceneObject* camObj = scene.createObject("Main Camera");
    camObj->tag = "MainCamera";
    Camera* cam = camObj->addComponent<Camera>();
    cam->nearClipPlane = 0.3f;
    cam->farClipPlane = 1.0e9f;
    cam->fieldOfView = 45.0f;
    rig->camera = camObj->ref();
}

} // namespace ZelvarG
