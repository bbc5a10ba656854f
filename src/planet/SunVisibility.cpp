#include "planet/SunVisibility.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "flight/RocketManagement.h"
#include "flight/gravity.h"

#include <algorithm>
#include <cmath>

namespace ZelvarG {

using zelvar::Vec3;

namespace {
// The scene's own main camera first (the component may live in a scene that is not the
// active one), else the engine's.
zelvar::Camera* mainCameraOf(zelvar::Scene& s) {
    for (zelvar::SceneObject* o : {s.findWithTag("MainCamera"), s.find("Main Camera")})
        if (o)
            if (auto* c = o->getComponent<zelvar::Camera>()) return c;
    return zelvar::Camera::main();
}
} // namespace

bool SunVisibility::SunCovered() {
    zelvar::SceneObject* o = object();
    o->setLocalRotation(o->localRotation() *
                        zelvar::Quat::angleAxis(speed * zelvar::Time::deltaTime * RocketManagement::SimulationTime, axis));
    zelvar::Camera* cam = mainCameraOf(*object()->scene());
    if (!cam) return false;
    const Vec3 eye = cam->object()->position();
    const Vec3 f = o->forward();
    for (zelvar::SceneObject* planet : o->scene()->findAllWithTag("Planet")) {
        const auto* g = planet->getComponent<gravity>();
        // The star the light hangs under lies on the sun's own line: it does not hide itself.
        if (!g || o->isChildOf(planet)) continue;
        const Vec3 toPlanet = planet->position() - eye;
        const float dist = toPlanet.magnitude();
        const Vec3 d = dist > 0.00001f ? toPlanet / dist : Vec3::zero();
        const Vec3 nd = -d;
        const float lens = nd.sqrMagnitude() * f.sqrMagnitude();
        float angle = 0.0f;
        if (lens >= 1e-15f) angle = std::acos(std::clamp(Vec3::dot(nd, f) / std::sqrt(lens), -1.0f, 1.0f)) * 57.29578f;
        const float angular = std::asin(g->Radius / dist); // NaN inside the planet: never covers
        if (angle * 0.017453292f < angular) return true;
    }
    return false;
}

void SunVisibility::update() {
    zelvar::Camera* cam = mainCameraOf(*object()->scene());
    if (!cam || cam->lensFlareBrightness <= 0.0f) return;
    cam->lensFlare = !SunCovered();
}

} // namespace ZelvarG
