/*
 * Holds a body's settings and passes changes on to the simulation. While record_ is set the body
 * is simulated: velocities are read from and written to Bullet directly, and changes to mass,
 * flags or filter go through bodyChanged. Without a record the setters just store their values.
 * Forces and kinematic targets are kept in fields either way, for the next step to use. Getters
 * that depend on the colliders sync the world first, so they see shape changes made since the last
 * step.
 */
#include "engine/physics/RigidBody.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/BulletConvert.h"
#include "engine/physics/internal/PhysicsRecords.h"

#include <algorithm>

namespace zelvar {

namespace {
constexpr float kMinMass = 1.0e-7f;
} // namespace

// Velocities come through the getters, because a simulated source has its current values in Bullet
// and not in velocity_. Gathered forces, move targets and record_ are not copied and start out
// empty.
RigidBody::RigidBody(const RigidBody& o)
    : Component(o), mass_(o.mass_), drag_(o.drag_), angularDrag_(o.angularDrag_),
      maxAngularVelocity_(o.maxAngularVelocity_), kinematic_(o.kinematic_), useGravity_(o.useGravity_),
      detectCollisions_(o.detectCollisions_), comSet_(o.comSet_), com_(o.com_), velocity_(o.velocity()),
      angularVelocity_(o.angularVelocity()) {}

RigidBody::~RigidBody() = default;

// Looks the world up without creating it, so it can return null. Setters use the result unchecked
// when record_ is set, so a record must not outlive its world.
PhysicsWorld* RigidBody::world() const {
    Scene* s = scene();
    return s ? s->findExtension<PhysicsWorld>() : nullptr;
}

void RigidBody::onEnable() { scene()->extension<PhysicsWorld>().bodyEnabled(*this); }

void RigidBody::onDisable() {
    if (auto* w = world()) w->bodyDisabled(*this);
}

// Zero and negative masses become kMinMass, so a division by the mass stays finite.
void RigidBody::setMass(float kg) {
    mass_ = std::max(kg, kMinMass);
    if (record_) world()->bodyChanged(*this, PhysicsWorld::kMassChanged);
}

Vec3 RigidBody::velocity() const { return record_ ? toVec3(record_->body->getLinearVelocity()) : velocity_; }

void RigidBody::setVelocity(Vec3 v) {
    velocity_ = v;
    if (record_) record_->body->setLinearVelocity(toBt(v));
}

Vec3 RigidBody::angularVelocity() const {
    return record_ ? toVec3(record_->body->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::setAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    if (record_) record_->body->setAngularVelocity(toBt(w));
}

Vec3 RigidBody::pointVelocity(Vec3 worldPoint) const {
    return velocity() + Vec3::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

void RigidBody::setKinematic(bool on) {
    if (kinematic_ == on) return;
    kinematic_ = on;
    if (record_) world()->bodyChanged(*this, PhysicsWorld::kFlagsChanged | PhysicsWorld::kMassChanged);
}

void RigidBody::setDetectCollisions(bool on) {
    if (detectCollisions_ == on) return;
    detectCollisions_ = on;
    if (record_) world()->bodyChanged(*this, PhysicsWorld::kFilterChanged);
}

// autoCom includes the object's scale, so it is divided out to give local units: 2 at scale 4
// becomes 0.5. An axis scaled to 0 gives 0 instead of a division by zero.
Vec3 RigidBody::centerOfMass() const {
    if (comSet_) return com_;
    if (!record_) return Vec3::zero();
    world()->sync();
    const Vec3 s = record_->scale;
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {div(record_->autoCom.x, s.x), div(record_->autoCom.y, s.y), div(record_->autoCom.z, s.z)};
}

void RigidBody::setCenterOfMass(Vec3 local) {
    comSet_ = true;
    com_ = local;
    if (record_) world()->bodyChanged(*this, PhysicsWorld::kMassChanged);
}

// com_ keeps its old value, which the getters ignore while comSet_ is false.
void RigidBody::resetCenterOfMass() {
    comSet_ = false;
    if (record_) world()->bodyChanged(*this, PhysicsWorld::kMassChanged);
}

Vec3 RigidBody::worldCenterOfMass() const {
    const SceneObject* o = object();
    // A centre set by code needs nothing from the simulation, so no sync (which walks every
    // collider of the world): forces at points and the air ask for it many times a step.
    if (!record_ || comSet_) return o->transformPoint(comSet_ ? com_ : Vec3::zero());
    world()->sync();
    // frameCom is rotated and shifted but not scaled, since the scale is already in it.
    return o->position() + o->rotation() * record_->frameCom;
}

Vec3 RigidBody::inertiaTensor() const {
    if (!record_) return Vec3::one() * mass_;
    world()->sync();
    return record_->principal;
}

Quat RigidBody::inertiaTensorRotation() const {
    if (!record_) return Quat::identity();
    world()->sync();
    return record_->frameRot;
}

// Modes have different units, so each has its own sum and repeated calls add up.
void RigidBody::addForce(Vec3 f, ForceMode mode) {
    switch (mode) {
    case ForceMode::Force: force_ += f; break;
    case ForceMode::Acceleration: acceleration_ += f; break;
    case ForceMode::Impulse: impulse_ += f; break;
    case ForceMode::VelocityChange: velocityChange_ += f; break;
    }
}

void RigidBody::addRelativeForce(Vec3 localForce, ForceMode mode) {
    addForce(object()->transformDirection(localForce), mode);
}

// With r = (1, 0, 0) and force (0, 2, 0) the added torque is (0, 0, 2).
void RigidBody::addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    addForce(force, mode);
    addTorque(Vec3::cross(worldPoint - worldCenterOfMass(), force), mode);
}

void RigidBody::addTorque(Vec3 t, ForceMode mode) {
    switch (mode) {
    case ForceMode::Force: torque_ += t; break;
    case ForceMode::Acceleration: angularAcceleration_ += t; break;
    case ForceMode::Impulse: angularImpulse_ += t; break;
    case ForceMode::VelocityChange: angularVelocityChange_ += t; break;
    }
}

void RigidBody::addRelativeTorque(Vec3 localTorque, ForceMode mode) {
    addTorque(object()->transformDirection(localTorque), mode);
}

// A second call before the step replaces the first target.
void RigidBody::movePosition(Vec3 p) {
    if (kinematic_) {
        hasMovePosition_ = true;
        movePosition_ = p;
    } else {
        object()->setPosition(p);
    }
}

void RigidBody::moveRotation(Quat q) {
    if (kinematic_) {
        hasMoveRotation_ = true;
        moveRotation_ = q.normalized();
    } else {
        object()->setRotation(q);
    }
}

} // namespace zelvar
