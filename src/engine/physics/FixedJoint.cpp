/*
 * Tells the scene's physics world when the joint is switched on or off, skipping the latter when
 * no world exists.
 */
#include "engine/physics/FixedJoint.h"

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace zelvar {

FixedJoint::~FixedJoint() = default;

void FixedJoint::onEnable() { scene()->extension<PhysicsWorld>().jointEnabled(*this); }

void FixedJoint::onDisable() {
    if (auto* w = scene()->findExtension<PhysicsWorld>()) w->jointDisabled(*this);
}

} // namespace zelvar
