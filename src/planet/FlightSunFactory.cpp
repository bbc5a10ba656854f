/*
 * Puts a light under the star, registers it as the scene's sun and adds the components that aim
 * and hide it. The "Player" object is ensured first because the aiming component is updated right
 * here, before the function returns.
 */
#include "planet/FlightSunFactory.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "planet/SunLight.h"
#include "planet/SunVisibility.h"

namespace ZelvarG {

using namespace zelvar;

SceneObject* buildFlightSun(Scene& scene, SceneObject* star) {
    if (!scene.find("Player")) scene.createObject("Player");
    SceneObject* sun = scene.createObject("Sun", star);
    sun->setLocalPosition({});
    // Straight down is the starting direction, and the lasting one without a star, since no
    // SunLight is added then.
    sun->setRotation(Quat::lookRotation(-Vec3::up()));
    Light* light = sun->addComponent<Light>();
    light->intensity = 1.15f;
    light->color = {1.0f, 0.97f, 0.92f, 1};
    RenderSettings::sun = light;
    if (star) {
        auto* aim = sun->addComponent<SunLight>();
        aim->Light = sun;
        aim->update(); // aimed before the first frame's drawing
    }
    sun->addComponent<SunVisibility>()->speed = 0.0f;
    return sun;
}

} // namespace ZelvarG
