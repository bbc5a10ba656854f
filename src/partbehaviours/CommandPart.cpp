/*
 * Steers the focused craft by adding torque to its rigid body. Each update checks that the craft
 * has the focus and its components are there, works out a strength from the mass, then picks one
 * source: the stick, the maneuver burn or the direction of motion.
 */
#include "partbehaviours/CommandPart.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/RigidBody.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flightui/LoadRocket.h"
#include "flightui/ManeuverBurn.h"
#include "partbehaviours/TemplateValues.h"
#include "shell/CallScene.h"

namespace ZelvarG {

using namespace zelvar;

CommandPart::~CommandPart() = default;

void CommandPart::start() {
    if (CallScene::VABMode) return;
    if (SceneObject* o = scene()->find("Spacecrafts")) hi = o->getComponent<LoadRocket>();
}

void CommandPart::update() {
    if (CallScene::VABMode) return;
    SceneObject* craft = object()->parent();
    if (!craft || RocketManagement::RocketFocused.get() != craft) return;
    const PartGravity* body = craft->getComponent<PartGravity>();
    RigidBody* rb = craft->getComponent<RigidBody>();
    const LoadRocket* input = hi.get();
    if (!body || !rb || !input) return;
    if (!TemplateValues::nonNegative(Torque, object()->name, "CommandPart.Torque") ||
        !TemplateValues::nonNegative(MaximumTorque, object()->name, "CommandPart.MaximumTorque"))
        return;

    // The cap applies to m, before Torque enters a second time. With mass 2000 and Torque 5, m is
    // 10000 and k is 50000.
    const float m = MathUtil::clamp(body->totalMass * Torque, 0.0f, MaximumTorque);
    if (!std::isfinite(m)) return;
    const float k = m * Torque;
    if (!input->PointingRocket) {
        const Vec2 j = input->JoystickGyro;
        rb->addRelativeTorque({k * j.y, k * input->YawGyro, -(k * j.x)});
    } else if (input->PointingManeuver) {
        // The prograde hold's steering, toward the burn instead of the motion.
        const ManeuverBurn* burn = input->getComponent<ManeuverBurn>();
        if (burn && burn->hasNode && burn->direction != Vec3())
            rb->addTorque(Vec3::cross(-burn->direction, craft->up()) * (k * 5.0f));
    } else if (body->totalVelocity.magnitude() > 5.0f) {
        const Vec3 u = craft->up();
        Vec3 d = body->totalVelocity.normalized();
        if (input->PointingRocketDirection) d = -d;
        // The cross product turns the nose toward -d, so negating d first points it along the
        // motion. The torque shrinks to zero as the two line up.
        rb->addTorque(Vec3::cross(d, u) * (k * 5.0f));
    }
}

} // namespace ZelvarG
