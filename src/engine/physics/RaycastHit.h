#pragma once
#include "engine/math/Vec3.h"

namespace zelvar {

class Collider;
class RigidBody;
class SceneObject;

/// What a ray cast hit. The pointers stay valid until the end of the frame (destruction is
/// deferred to then); keep a Ref to hold one longer.
struct RaycastHit {
    Vec3 point;                     ///< world [m]
    Vec3 normal;                    ///< world, unit; the face normal of the triangle for triangle meshes
    float distance = 0.0f;          ///< from the ray origin [m]
    Collider* collider = nullptr;
    SceneObject* object = nullptr;  ///< the collider's own object (not the rigid body's)
    RigidBody* rigidbody = nullptr; ///< the body the collider moves with; null for a static collider
    int triangleIndex = -1;         ///< triangle of a triangle-mesh collider, else -1
};

} // namespace zelvar
