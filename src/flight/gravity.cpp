#include "flight/gravity.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "flight/KeplerMath.h"
#include "flight/RocketManagement.h"
#include "flight/Universe.h"
#include "flightui/KeplerZelvarRenderer.h"

#include <cmath>
#include <string>

namespace ZelvarG {

using zelvar::SceneObject;
using zelvar::Vec3;

gravity::~gravity() = default;

void gravity::update() { Gravity(); }

void gravity::Gravity() {
    SceneObject* orbited = OrbitingPlanet.get();
    if (!orbited) return;
    // A focus without a body component has no mass to orbit; the body stays where it is.
    const auto* focus = orbited->getComponent<gravity>();
    if (!focus) return;

    const float dt = zelvar::Time::deltaTime;
    const float W = RocketManagement::SimulationTime;
    const Vec3 orbitedPosition = orbited->position();
    const float d = Vec3::distance(orbitedPosition, object()->position());
    const float u = focus->M * KeplerMath::G;
    // Both at one place (not placed yet): the vis-viva speed would be infinite and the anomaly
    // lost for good.
    if (!(d > 0.0f)) return;

    const float E = KeplerMath::WrapAnomaly(KeplerMath::EccentricAnomalyAfterTime2(OE, dt * W, d, u));
    OEAfterTime.EccentricAnomaly = E;

    const float a = OE.SemiMajorAxis;
    const float b = OE.SemiMinorAxis;
    const float c = std::fabs(a - OE.Periapsis);
    const Vec3 o = KeplerMath::OrbitToWorldPosition(Vec3(c - a * std::cos(E), 0.0f, b * std::sin(E)), OE);
    OE.EccentricAnomaly = E;

    // In the flight scene both bodies hang under the universe, whose positions are kept in
    // double; elsewhere (tests, demos) the float transforms are all there is.
    Universe* universe = object()->parent() ? object()->parent()->getComponent<Universe>() : nullptr;
    if (universe && orbited->parent() != object()->parent()) universe = nullptr;
    if (W < 11.0f) {
        // A frame of zero length (paused) has no velocity to tell; keep the last one.
        if (dt > 0.0f) {
            if (universe)
                totalVelocity = ((zelvar::DVec3(o) + focus->positionD - positionD) / double(dt)).toVec3();
            else
                totalVelocity = (o + orbitedPosition - object()->position()) / dt;
        }
    } else if (universe) {
        const zelvar::DVec3 before = positionD;
        positionD = focus->positionD + zelvar::DVec3(o);
        // The anchor (the focused craft's planet) stays where it is in the world and the rest of
        // the universe moves instead: the craft was placed relative to it in this step.
        if (universe->anchor.get() == object()) universe->position -= positionD - before;
        universe->sync();
    } else {
        object()->setPosition(o + orbitedPosition);
    }

    placeMapCopy(*orbited, o);
}

Vec3 gravity::orbitalVelocity() const {
    const SceneObject* orbited = OrbitingPlanet.get();
    const auto* focus = orbited ? orbited->getComponent<gravity>() : nullptr;
    if (!focus || !(OE.SemiMajorAxis > 0.0f)) return {};
    const Vec3 v = KeplerMath::VelocityFromOrbitalElements(OE, focus->M * KeplerMath::G);
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : Vec3();
}

Vec3 gravity::systemVelocity() const {
    Vec3 total;
    const gravity* b = this;
    // The chain is a tree in scene data; the bound only guards against a loop in a damaged scene.
    for (int depth = 0; b && depth < 16; ++depth) {
        total += b->orbitalVelocity();
        const SceneObject* up = b->OrbitingPlanet.get();
        b = up ? up->getComponent<gravity>() : nullptr;
    }
    return total;
}

void gravity::placeMapCopy(const SceneObject& orbited, Vec3 offset) const {
    // The map view is optional: a scene without it (or without the copies) just has no map.
    const zelvar::Scene* s = scene();
    if (!s) return;
    const SceneObject* rendererObject = s->find("Orbits_Renderer");
    if (!rendererObject) return;
    const auto* renderer = rendererObject->getComponent<KeplerZelvarRenderer>();
    if (!renderer) return;
    SceneObject* copy = s->find(object()->name + "_Map");
    const SceneObject* orbitedCopy = s->find(orbited.name + "_Map");
    if (!copy || !orbitedCopy) return;
    copy->setPosition(orbitedCopy->position() + offset * renderer->scaleFactor);
}

} // namespace ZelvarG
