// Launch: the flight scene. The solar system from content/solar/system.json under
// "Zelvar_Universe" (moved around the focused craft, which stays near the origin), the launch
// base on top of Earth, the crafts under "Spacecrafts", the map copies of the bodies, the flight
// cameras and the flight screen.
#include "assembly/PartCatalogue.h"
#include "craft/GameFolders.h"
#include "engine/core/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flight/RocketManagement.h"
#include "flight/SolarSystem.h"
#include "flight/SurfaceTile.h"
#include "planet/FlightSunFactory.h"
#include "planet/PlanetMaps.h"
#include "planet/PlanetSurfaceFactory.h"
#include "flight/Universe.h"
#include "flight/gravity.h"
#include "flightui/KeplerZelvarRenderer.h"
#include "flightui/LoadRocket.h"
#include "partbehaviours/ActivatePart.h"
#include "partbehaviours/FluidSystem.h"
#include "scenes/CraftListUi.h"
#include "scenes/FlightHud.h"
#include "scenes/ManeuverPlannerUi.h"
#include "scenes/SettingsWindow.h"
#include "scenes/ShellUi.h"
#include "shell/CallScene.h"
#include "shell/UITouched.h"
#include "world/HiddenSpacecraftsManager.h"
#include "world/SpaceCraftLoading.h"

#include <string>

namespace ZelvarG {

using namespace zelvar;
using zelvar::ui::DefaultControls;
namespace ui = zelvar::ui;

namespace {

/// Layer of the map copies: only the map camera sees it.
constexpr int kMapLayer = 14;

std::shared_ptr<Material> lit(Rgba c, float gloss = 0.2f) {
    auto m = std::make_shared<Material>("lit");
    m->setColor(c);
    m->setFloat("_Glossiness", gloss);
    return m;
}

SceneObject* solid(SceneObject* parent, const std::string& name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                   Vec3 pos) {
    SceneObject* o = parent->scene()->createObject(name, parent);
    o->setLocalPosition(pos);
    o->addComponent<MeshFilter>()->mesh = std::move(mesh);
    o->addComponent<MeshRenderer>()->setMaterial(std::move(mat));
    return o;
}

// The pad on top of Earth: its local y = 0 is the floor a launched design stands on.
SceneObject* buildLaunchBase(Scene& scene, Universe& universe, SceneObject& earth) {
    const auto* g = earth.getComponent<gravity>();
    SceneObject* base = scene.createObject("Zelvar_DefaultConstructionBase", &earth);
    // A metre above the ground sphere, so the slab stands on it.
    universe.attach(*base, earth, DVec3(0, double(g->Radius) + 1.0, 0));

    SceneObject* slab = solid(base, "Pad", MeshBuilder::box({40, 3, 40}), lit({0.55f, 0.55f, 0.53f, 1}, 0.1f), {0, -1.5f, 0});
    slab->addComponent<BoxCollider>()->setSize({40, 3, 40});
    solid(base, "PadMark", MeshBuilder::cylinder(6, 6, 0.04f, 48), lit({0.9f, 0.72f, 0.1f, 1}, 0.3f), {0, 0.01f, 0});
    solid(base, "Apron", MeshBuilder::cylinder(120, 120, 1.0f, 64), lit({0.42f, 0.43f, 0.4f, 1}, 0.05f), {0, -1.45f, 0})
        ->getComponent<MeshRenderer>()
        ->castShadows = false;
    // A service tower beside the pad, for a sense of scale.
    auto steel = lit({0.7f, 0.22f, 0.16f, 1}, 0.35f);
    SceneObject* tower = solid(base, "Tower", MeshBuilder::box({3, 45, 3}), steel, {14, 22.5f, 0});
    tower->addComponent<BoxCollider>()->setSize({3, 45, 3});
    for (int i = 0; i < 4; ++i) solid(base, "Arm", MeshBuilder::box({5, 0.6f, 1.2f}), steel, {11.0f, 10.0f + 10.0f * float(i), 0});
    return base;
}

SceneObject* buildErrorNotice(SceneObject* canvas) {
    ui::Text* t = DefaultControls::text(canvas, "NothingToLaunch", "There is no rocket to launch. Build one in the assembly building first.", 28.0f);
    auto* rt = t->object()->getComponent<ui::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.5f, 0.6f};
    rt->sizeDelta = {900, 80};
    t->color = {1, 0.9f, 0.6f, 1};
    t->object()->tag = "TranslatableText";
    t->object()->setActive(false);
    return t->object();
}

} // namespace

void buildLaunchScene(Scene& scene) {
    // Started straight into the flight: prepare the data folder as the menu would (it places the
    // example rocket as the construction on a first start).
    if (Time::frameCount == 0) scene.createObject("GameFolders")->addComponent<GameFolders>()->loadShippedContent();
    CallScene::VABMode = false;
    RenderSettings::ambientLight = {0.28f, 0.3f, 0.34f, 1};
    RenderSettings::skybox = RenderSettings::createDefaultSky();

    SolarSystemDef system;
    std::string error;
    if (!SolarSystem::load(SolarSystem::defaultFile(), system, error)) {
        Log::error("Launch: the solar system cannot be read: ", error);
        return;
    }

    SceneObject* universeObj = scene.createObject("Zelvar_Universe");
    auto* universe = universeObj->addComponent<Universe>();
    SceneObject* mapPlanets = scene.createObject("MapPlanets");
    const std::vector<SceneObject*> bodies = SolarSystem::build(scene, system, *universeObj, mapPlanets, kMapLayer);
    SceneObject* earth = scene.find("Earth");
    if (!earth) {
        Log::error("Launch: the solar system has no Earth");
        return;
    }
    // The top of the launch pad at the world origin.
    universe->position = -(earth->getComponent<gravity>()->positionD + DVec3(0, double(earth->getComponent<gravity>()->Radius) + 1.0, 0));
    universe->setAnchor(earth);
    universe->sync();
    buildLaunchBase(scene, *universe, *earth);
    PlanetMaps::useDataFolderCache();
    for (size_t i = 0; i < bodies.size() && i < system.bodies.size(); ++i)
        if (!system.bodies[i].emissive) buildPlanetSurface(scene, *bodies[i], system.bodies[i].sky);

    SceneObject* tile = scene.createObject("SurfaceTile", universeObj);
    tile->addComponent<SurfaceTile>();

    // Sunlight from Sol, following the orbits.
    buildFlightSun(scene, bodies.empty() ? nullptr : bodies.front());

    SceneObject* orbits = scene.createObject("Orbits_Renderer");
    orbits->addComponent<KeplerZelvarRenderer>()->scaleFactor = float(system.mapScale);
    SceneObject* effects = scene.createObject("Zelvar_Effects");
    scene.createObject("Explosions", effects);
    scene.createObject("Splashes", effects);

    SceneObject* crafts = scene.createObject("Spacecrafts");
    crafts->addComponent<RocketManagement>();
    crafts->addComponent<LoadRocket>();
    crafts->addComponent<HiddenSpacecraftsManager>();
    crafts->addComponent<AudioSource>();
    crafts->addComponent<FluidSystem>()->transferScale = FluidSystem::kFlightTransferScale;

    SceneObject* canvas = DefaultControls::canvas(scene, "UI");
    DefaultControls::eventSystem(scene, "EventSystem");
    scene.createObject("UITouched")->addComponent<UITouched>();

    scene.createObject("ActivatePart")->addComponent<ActivatePart>();

    SceneObject* loaderObj = scene.createObject("SpaceCraftLoadingSystem");
    auto* loader = loaderObj->addComponent<SpaceCraftLoading>();
    loader->PartsPrefab = PartCatalogue::shared();
    loader->ReentryMaterial = std::make_shared<Material>("reentry");
    loader->Error = buildErrorNotice(canvas);
    loader->SpacecraftManager = crafts->ref();

    mapPlanets->setActive(false);
    buildFlightCameras(scene);
    buildFlightHud(scene, canvas);
    buildCraftList(scene, canvas);
    buildManeuverPlanner(scene, canvas);
    buildSettingsWindow(scene, canvas);
    buildSettingsManager(scene);
    buildSceneShell(scene, canvas, "Launch");
}

} // namespace ZelvarG
