#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zelvar {

class RigidBody;
struct PhysicsJointRecord;

/// Welds the RigidBody on this object to connectedBody, holding the pose between them that they
/// had when the joint first took effect. Without a connected body it does nothing.
class FixedJoint : public Component {
public:
    Ref<RigidBody> connectedBody;

    FixedJoint() = default;
    FixedJoint(const FixedJoint& other) : Component(other), connectedBody(other.connectedBody) {}
    ~FixedJoint() override;

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsJointRecord* record_ = nullptr;
};

} // namespace zelvar
