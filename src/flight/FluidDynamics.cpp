/*
 * Computes fluid forces from closed formulas and turns a force at a point into a change of spin.
 * ForceToTorque takes the moment about the centre of mass, then ToDeltaTorque scales it by time
 * step and inertia as the mode requires.
 */
#include "flight/FluidDynamics.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"

namespace ZelvarG::FluidDynamics {

using zelvar::ForceMode;
using zelvar::Vec3;

namespace {
constexpr float kPi = 3.1415927f;
}

float FluidDynamics::Lift(float angleOfAttack, float wingArea, float airDensity, float velocity) {
    // Linear in the angle, with no stall: 0.1 rad, 10 m², 1.2 kg/m³ and 50 m/s give about 9425 N.
    return angleOfAttack * (2.0f * kPi) * wingArea * airDensity * (velocity * velocity) * 0.5f;
}

float FluidDynamics::Drag(float dragCoefficient, float area, float airDensity, float velocity) {
    return dragCoefficient * area * airDensity * (velocity * velocity) * 0.5f;
}

float FluidDynamics::Buoyancy(float volume, float fluidDensity) { return volume * fluidDensity * 9.81f; }

Vec3 FluidDynamics::ForceToTorque(Vec3 force, Vec3 position, const zelvar::RigidBody& rb, ForceMode forceMode) {
    const Vec3 r = position - rb.worldCenterOfMass();
    Vec3 torque = Vec3::cross(r, force);
    ToDeltaTorque(torque, forceMode, rb);
    return torque;
}

void FluidDynamics::ToDeltaTorque(Vec3& torque, ForceMode forceMode, const zelvar::RigidBody& rb) {
    // The two tests overlap: Force takes both the time step and the inertia, Acceleration only the
    // step, Impulse only the inertia, and another mode leaves the torque unchanged.
    if (forceMode == ForceMode::Force || forceMode == ForceMode::Acceleration) torque *= zelvar::Time::fixedDeltaTime;
    if (forceMode == ForceMode::Force || forceMode == ForceMode::Impulse) ApplyInertiaTensor(torque, rb);
}

void FluidDynamics::ApplyInertiaTensor(Vec3& v, const zelvar::RigidBody& rb) {
    const zelvar::Quat q = rb.object() ? rb.object()->rotation() : zelvar::Quat();
    const Vec3 I = rb.inertiaTensor();
    const Vec3 local = q.inverse() * v;
    // The engine floors every principal moment above zero, so this never divides by zero.
    v = q * Div(local, I);
}

Vec3 FluidDynamics::Div(Vec3 v, Vec3 v2) { return {v.x / v2.x, v.y / v2.y, v.z / v2.z}; }

} // namespace ZelvarG::FluidDynamics
