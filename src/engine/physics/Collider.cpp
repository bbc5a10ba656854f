/*
 * Passes a collider's enabling, disabling and shape changes to the scene's physics world, which
 * keeps the simulation state in the collider's record.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/PhysicsRecords.h"

namespace zelvar {

Collider::~Collider() = default;

RigidBody* Collider::attachedRigidbody() const {
    if (!record_) return nullptr;
    // Pending hierarchy changes are applied first, or the owner could be stale.
    if (auto* w = scene()->findExtension<PhysicsWorld>()) w->sync();
    return record_->owner ? record_->owner->rb : nullptr;
}

void Collider::shapeChanged() {
    if (record_) PhysicsWorld::colliderShapeChanged(*record_);
}

void Collider::onEnable() { scene()->extension<PhysicsWorld>().colliderEnabled(*this); }

void Collider::onDisable() {
    if (auto* w = scene()->findExtension<PhysicsWorld>()) w->colliderDisabled(*this);
}

} // namespace zelvar
