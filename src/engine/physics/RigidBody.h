#pragma once
#include "engine/core/Component.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"
#include "engine/physics/ForceMode.h"

namespace zelvar {

struct PhysicsBodyRecord;
class PhysicsWorld;

/// A simulated body: the object it sits on follows it, and every collider on the object and its
/// descendants (down to a descendant with a body of its own) forms its shape. Bodies never sleep;
/// moving the object by code teleports the body and keeps its velocity.
/// Handedness: torque = r × F and spin ω moves p at ω × p (Vec3::cross), so torque +y turns +z toward +x like Quat::angleAxis.
class RigidBody : public Component {
public:
    static constexpr float kDefaultMaxAngularVelocity = 50.0f;

    RigidBody() = default;
    /// Copies settings and velocities; the copy gets its own simulation state when enabled.
    RigidBody(const RigidBody& other);
    ~RigidBody() override;

    /// [kg]
    float mass() const { return mass_; }
    void setMass(float kg);

    /// Of the centre of mass [m/s]; takes effect at once.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    /// [rad/s], world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    /// Velocity of a world point moving with the body [m/s].
    Vec3 pointVelocity(Vec3 worldPoint) const;

    /// Each step the velocity is multiplied by clamp(1 − drag·dt, 0, 1) [1/s].
    float drag() const { return drag_; }
    void setDrag(float d) { drag_ = d; }
    /// The same for the angular velocity [1/s].
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d) { angularDrag_ = d; }
    /// [rad/s]
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float w) { maxAngularVelocity_ = w; }

    /// A kinematic body follows its object, ignores forces and pushes dynamic bodies away.
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool on);
    /// Off by default; when on the body falls with PhysicsWorld::gravity().
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on) { useGravity_ = on; }
    /// Off: the body touches nothing (ray casts still find its colliders).
    bool detectCollisions() const { return detectCollisions_; }
    void setDetectCollisions(bool on);

    /// In the object's local space [m]: set by code, or computed from the colliders (uniform density).
    Vec3 centerOfMass() const;
    /// Moves the centre of mass without moving the object.
    void setCenterOfMass(Vec3 local);
    /// Back to the centre computed from the colliders.
    void resetCenterOfMass();
    bool centerOfMassSet() const { return comSet_; }
    /// [m]
    Vec3 worldCenterOfMass() const;
    /// Principal moments about the centre of mass [kg·m²], from the colliders and the mass.
    Vec3 inertiaTensor() const;
    /// Principal axes relative to the object's local axes.
    Quat inertiaTensorRotation() const;

    /// World force (see ForceMode for units) at the centre of mass.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// A force given in the object's local axes.
    void addRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    /// A world force applied at a world point: also turns the body by (point − centre of mass) × force.
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    /// World torque (see ForceMode for units).
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);

    /// Kinematic: moves the object there during the next step with the matching velocity, so what
    /// it touches is pushed. Dynamic: a teleport of the object.
    void movePosition(Vec3 worldPosition);
    void moveRotation(Quat worldRotation);

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world() const;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = kDefaultMaxAngularVelocity;
    bool kinematic_ = false;
    bool useGravity_ = false;
    bool detectCollisions_ = true;
    bool comSet_ = false;
    Vec3 com_;
    // Used while the body is not in a simulation, and copied.
    Vec3 velocity_;
    Vec3 angularVelocity_;

    // Accumulated until the next step, world axes.
    Vec3 force_, acceleration_, impulse_, velocityChange_;
    Vec3 torque_, angularAcceleration_, angularImpulse_, angularVelocityChange_;

    bool hasMovePosition_ = false, hasMoveRotation_ = false;
    Vec3 movePosition_;
    Quat moveRotation_;

    PhysicsBodyRecord* record_ = nullptr;
};

} // namespace zelvar
