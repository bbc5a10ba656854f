// PlanetDemo: Earth and the Moon with their generated surfaces and Earth's atmosphere, seen from
// one of a few standpoints chosen by ZELVAR_PLANET_VIEW (pad, sunset, 30km, 70km, orbit,
// 5000km, moon, coast, mars, marssunset). The air's constants come from the solar-system file. For working on the planets and for their screenshots.
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "flight/RocketManagement.h"
#include "flight/SolarSystem.h"
#include "flight/gravity.h"
#include "planet/PlanetMaps.h"
#include "planet/PlanetSurfaceFactory.h"
#include "planet/TerrainFaceBuilder.h"
#include "planet/SunVisibility.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace ZelvarG {

using namespace zelvar;

namespace {

SceneObject* addBody(Scene& scene, SceneObject* universe, const char* name, float radius, float ocean, bool air,
                     Vec3 centre) {
    SceneObject* o = scene.createObject(name, universe);
    o->tag = "Planet";
    o->setPosition(centre);
    auto* g = o->addComponent<gravity>();
    g->Radius = radius;
    g->OceanRadius = ocean;
    g->HasAtmosphere = air;
    g->AtmosphereHeight = air ? 70000.0f : 0.0f;
    g->GravityInfluenceDistance = radius * 20.0f;
    return o;
}

AtmosphereScattering skyOf(const SolarSystemDef& system, const std::string& name) {
    for (const BodyDef& b : system.bodies)
        if (b.name == name) return b.sky;
    return {};
}

} // namespace

void buildPlanetDemoScene(Scene& scene) {
    const char* env = std::getenv("ZELVAR_PLANET_VIEW");
    const std::string view = env ? env : "pad";
    const float earthR = 637100.0f, moonR = 173700.0f, marsR = 339000.0f;
    PlanetMaps::useDataFolderCache();
    SolarSystemDef system;
    std::string error;
    SolarSystem::load(SolarSystem::defaultFile(), system, error);

    // The camera (and the "craft" the surface refines around) stays at the origin; the bodies
    // are placed around it as the flight scene does.
    float altitude = 2.0f;
    float pitch = -4.0f;   // [deg], negative looks up
    float sunElevation = 35.0f;
    bool onMoon = false, onMars = false;
    if (view == "sunset") { altitude = 2.0f; sunElevation = 0.2f; pitch = -3.0f; }
    else if (view == "30km") { altitude = 30000.0f; pitch = 8.0f; }
    else if (view == "70km") { altitude = 70000.0f; pitch = 12.0f; }
    else if (view == "orbit") { altitude = 100000.0f; pitch = 18.0f; sunElevation = 20.0f; }
    else if (view == "5000km") { altitude = 5000000.0f; pitch = 90.0f; sunElevation = 45.0f; }
    else if (view == "moon") { onMoon = true; altitude = 3.0f; pitch = -6.0f; sunElevation = 25.0f; }
    else if (view == "mars") { onMars = true; altitude = 2.0f; pitch = -8.0f; sunElevation = 40.0f; }
    else if (view == "marssunset") { onMars = true; altitude = 2.0f; pitch = -3.0f; sunElevation = 0.5f; }
    else if (view == "coast") { altitude = 400.0f; pitch = 4.0f; sunElevation = 30.0f; }

    SceneObject* universe = scene.createObject("Zelvar_Universe");
    const float r = onMoon ? moonR : onMars ? marsR : earthR;
    // On the Moon the camera stands away from the flat plateau at the top, among craters.
    Vec3 seaward;
    Vec3 standUp = onMoon ? Vec3{0.55f, 0.62f, 0.56f}.normalized() : Vec3::up();
    if (view == "coast") {
        // The first shore along the parallel at 25 degrees north, land on the west.
        gravity probe;
        probe.Radius = earthR;
        probe.OceanRadius = 637050.0f;
        auto maps = PlanetMaps::shared(PlanetLook::forBody("Earth", probe));
        const int sea = maps->padByte - 2;
        for (int row = int(maps->height.height() * 0.62f); row < maps->height.height() * 0.8f && seaward.sqrMagnitude() < 0.5f; ++row)
        for (int x = 1; x < maps->height.width(); ++x)
            if (maps->height.pixel(x - 1, row)[0] >= sea + 1 && maps->height.pixel(x, row)[0] <= sea) {
                const float lon = (float(x) / maps->height.width() - 0.5f) * 6.2831853f;
                const float lat = (float(row) / maps->height.height() - 0.5f) * 3.1415927f;
                standUp = {std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
                seaward = Vec3{-std::sin(lon), 0.0f, std::cos(lon)};
                break;
            }
    }
    // Away from the flat pad plateau the camera stands on the terrain, not on the radius.
    float ground = r;
    if (onMoon) {
        gravity probe;
        probe.Radius = moonR;
        auto maps = PlanetMaps::shared(PlanetLook::forBody("Moon", probe));
        TerrainFaceBuilder::Params fp;
        fp.hMap = &maps->height;
        fp.hScale = maps->hScale;
        ground = float(TerrainFaceBuilder(fp).surface(DVec3(standUp)).magnitude() * maps->planetSize);
    }
    const Vec3 hostCentre = -standUp * (ground + altitude);
    const Vec3 away = hostCentre + Vec3{0, 12000000.0f, 0} + Vec3{3.0e6f, -2.0e6f, 9.0e6f};
    SceneObject* earth = addBody(scene, universe, "Earth", earthR, 637050.0f, true, onMoon || onMars ? away : hostCentre);
    SceneObject* moon = addBody(scene, universe, "Moon", moonR, 0.0f, false,
                                onMoon ? hostCentre : hostCentre + Vec3{4.0e6f, 3.0e6f, 11.0e6f} + (onMars ? away : Vec3()));
    buildPlanetSurface(scene, *earth, skyOf(system, "Earth"));
    buildPlanetSurface(scene, *moon);
    if (onMars) {
        SceneObject* mars = addBody(scene, universe, "Mars", marsR, 0.0f, true, hostCentre);
        mars->getComponent<gravity>()->AtmosphereHeight = 11000.0f;
        buildPlanetSurface(scene, *mars, skyOf(system, "Mars"));
    }

    SceneObject* craft = scene.createObject("Player");
    RocketManagement::RocketFocused = craft;

    SceneObject* camObj = scene.createObject("Main Camera");
    camObj->tag = "MainCamera";
    const float yaw = view == "sunset" || view == "marssunset" ? 112.0f : 20.0f;
    camObj->setRotation(Quat::fromToRotation(Vec3::up(), standUp) * Quat::euler(pitch, yaw, 0.0f));
    if (seaward.sqrMagnitude() > 0.5f) {
        const float p = pitch * 0.017453292f;
        camObj->setRotation(Quat::lookRotation(seaward * std::cos(p) - standUp * std::sin(p), standUp));
    }
    auto* cam = camObj->addComponent<Camera>();
    cam->nearClipPlane = 0.5f;
    cam->farClipPlane = 5.0e7f;
    cam->fieldOfView = view == "5000km" ? 30.0f : 60.0f;
    cam->lensFlare = true;
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};

    // The sun low in the east or high, behind and to the side of the view.
    SceneObject* sun = scene.createObject("Sun");
    const float e = sunElevation * 0.017453292f, az = 120.0f * 0.017453292f;
    const Vec3 toSun = Quat::fromToRotation(Vec3::up(), standUp) *
                       Vec3{std::cos(e) * std::sin(az), std::sin(e), std::cos(e) * std::cos(az)};
    sun->setRotation(Quat::lookRotation(-toSun));
    auto* light = sun->addComponent<Light>();
    light->intensity = 1.15f;
    light->color = {1.0f, 0.97f, 0.92f, 1};
    light->shadows = LightShadows::None;
    sun->addComponent<SunVisibility>()->speed = 0.0f;
    RenderSettings::ambientLight = {0.18f, 0.2f, 0.25f, 1};
}

} // namespace ZelvarG
