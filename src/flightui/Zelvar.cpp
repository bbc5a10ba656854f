/*
 * Rebuilds the predicted path on every update and copies it to the line. With no craft or nearest
 * body, both are emptied so that no stale path stays drawn.
 */
#include "flightui/Zelvar.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/LineRenderer.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/gravity.h"

namespace ZelvarG {

using zelvar::Vec3;

void Zelvar::awake() {
    if (!lr) lr = getComponent<zelvar::LineRenderer>();
}

// The start counts as a point, so a limit of 100 means 99 steps. The body stays fixed at P
// throughout.
std::vector<Vec3> Zelvar::Predict(Vec3 p, Vec3 v, Vec3 P, float M, float TimeScale, int limit) {
    std::vector<Vec3> pts;
    if (limit <= 0) return pts;
    pts.reserve(size_t(limit));
    pts.push_back(p);
    for (int i = 0; i + 1 < limit; ++i) {
        const Vec3 u = (P - p).normalized();
        const float r2 = (P - p).sqrMagnitude();
        const float acc = r2 > 0.0f ? M * g / r2 : 0.0f;
        // Velocity is advanced before position, so each move uses the new velocity; swapping the
        // two lines would change the integration and the drawn path.
        v = v + u * acc * TimeScale;
        p = p + v * TimeScale;
        pts.push_back(p);
    }
    return pts;
}

void Zelvar::OrbitCalc() {
    rocket = RocketManagement::RocketFocused;
    rocketG = rocket ? rocket->getComponent<PartGravity>() : nullptr;
    const gravity* planet = rocketG ? rocketG->nearestBody() : nullptr;
    if (!planet) {
        vectorzinho.clear();
        if (lr) lr->positions.clear();
        return;
    }
    const Vec3 p = rocketG->rb ? rocketG->rb->worldCenterOfMass() : rocket->position();
    vectorzinho = Predict(p, rocketG->totalVelocity, planet->object()->position(), planet->M, TimeScale, limit);
    if (lr) {
        lr->useWorldSpace = true;
        lr->positions = vectorzinho;
    }
}

} // namespace ZelvarG
