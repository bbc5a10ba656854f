#pragma once

namespace zelvar {

/// How RigidBody::addForce and addTorque read their vector. Every mode takes effect in the next
/// physics step; reading the velocity before that step does not show it yet.
enum class ForceMode {
    Force,          ///< [N] or [N·m]: acts over the step, divided by mass (or inertia)
    Acceleration,   ///< [m/s²] or [rad/s²]: acts over the step, whatever the mass
    Impulse,        ///< [N·s] or [N·m·s]: all at once, divided by mass (or inertia)
    VelocityChange, ///< [m/s] or [rad/s]: all at once, whatever the mass
};

} // namespace zelvar
