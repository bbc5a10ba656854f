#pragma once
#include "engine/math/Vec3.h"
#include "engine/physics/ForceMode.h"

namespace zelvar {
class RigidBody;
}

namespace ZelvarG::FluidDynamics {

/// Lift, drag and buoyancy formulas, and the change of spin a force at a point causes.
class FluidDynamics {
public:
    /// Thin-aerofoil lift [N]; angleOfAttack [rad], wingArea [m^2], airDensity [kg/m^3], velocity [m/s].
    static float Lift(float angleOfAttack, float wingArea, float airDensity, float velocity);
    /// [N]; area [m^2], airDensity [kg/m^3], velocity [m/s].
    static float Drag(float dragCoefficient, float area, float airDensity, float velocity);
    /// [N]; volume [m^3], fluidDensity [kg/m^3].
    static float Buoyancy(float volume, float fluidDensity);
    /// The torque of `force` applied at the world point `position`, converted by ToDeltaTorque.
    static zelvar::Vec3 ForceToTorque(zelvar::Vec3 force, zelvar::Vec3 position, const zelvar::RigidBody& rb,
                                      zelvar::ForceMode forceMode);
    /// Continuous modes act over one fixed step; force and impulse divide by the inertia.
    static void ToDeltaTorque(zelvar::Vec3& torque, zelvar::ForceMode forceMode, const zelvar::RigidBody& rb);
    /// Divides v by the principal inertia in the body's axes (the tensor's own rotation is
    /// ignored).
    static void ApplyInertiaTensor(zelvar::Vec3& v, const zelvar::RigidBody& rb);
    /// Component-wise quotient.
    static zelvar::Vec3 Div(zelvar::Vec3 v, zelvar::Vec3 v2);
};

} // namespace ZelvarG::FluidDynamics
