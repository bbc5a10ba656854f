#pragma once
#include "engine/core/Component.h"

namespace zelvar {

class RigidBody;
struct PhysicsColliderRecord;

/// Base of the collision shapes. A collider moves with the nearest RigidBody on its object or
/// an ancestor (all of them become one compound shape of that body); with none above it, it is
/// static. Its layer is its object's layer. Changes through the shape setters, of the object's
/// scale, parent or layer, or of the mesh are picked up before the next physics step or query.
class Collider : public Component {
public:
    enum class Kind { Box, Sphere, Mesh };

    Collider() = default;
    /// Copies the settings; the copy gets its own simulation state when it is enabled.
    Collider(const Collider& other) : Component(other) {}
    ~Collider() override;

    virtual Kind kind() const = 0;
    /// The body this collider moves with, or null when static.
    RigidBody* attachedRigidbody() const;

    void onEnable() override;
    void onDisable() override;

protected:
    /// Every shape setter calls it, so a sync looks only at colliders that changed.
    void shapeChanged();

private:
    friend class PhysicsWorld;
    PhysicsColliderRecord* record_ = nullptr;
};

} // namespace zelvar
