#pragma once
// What the world keeps per body, collider and joint. Private to the physics implementation.
#include "engine/core/Ref.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/PhysicsLeaf.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace zelvar {

class Collider;
class FixedJoint;
class RigidBody;
class SceneObject;
struct PhysicsColliderRecord;

// btCollisionObject user index: what its user pointer is.
enum : int { kUserBody = 1, kUserStatic = 2 };

struct PhysicsBodyRecord {
    RigidBody* rb = nullptr;
    uint64_t serial = 0;  ///< registration order, for a stable order of everything built from it
    bool active = false;  ///< enabled with its object active
    bool inWorld = false;
    bool shapeDirty = true;
    bool massDirty = true;
    bool filterDirty = true;
    bool flagsDirty = true; ///< kinematic or collision flags must be re-applied

    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> inner; ///< the leaves, in the object's frame
    std::unique_ptr<btCompoundShape> outer; ///< inner seen from the centre-of-mass frame
    std::vector<PhysicsColliderRecord*> members; ///< by serial
    std::vector<PhysicsColliderRecord*> childToMember; ///< inner child index -> member

    uint64_t syncedVersion = 0; ///< object's transform version as last pushed or written back
    Vec3 scale{1, 1, 1};        ///< object's world scale when the shape was built
    Ref<SceneObject> parent;    ///< for the write-back order of nested bodies
    int depth = 0;
    bool kinematicInWorld = false;
    int group = 0, mask = 0;

    // Mass properties at unit mass in the object's unscaled frame.
    Vec3 autoCom;
    btMatrix3x3 unitInertia{btMatrix3x3::getIdentity()};
    // Centre-of-mass frame in the object's unscaled frame, and the principal moments [kg·m²].
    Vec3 frameCom;
    Quat frameRot;
    Vec3 principal{1, 1, 1};
    uint64_t frameSerial = 0; ///< bumped when the frame moves or the body re-enters the world
    bool poseDirty = true;
    /// Motion per step above which a step is swept for impacts: the thinnest leaf's half size [m].
    float sweepThreshold = 0.0f;
    btTransform previous;   ///< pose before the current step
    btTransform integrated; ///< pose the solver gave it in the current step, before any sweep
};

struct PhysicsColliderRecord {
    Collider* collider = nullptr;
    PhysicsWorld::Impl* world = nullptr;
    uint64_t serial = 0;
    bool active = false;
    /// On the world's list of colliders the next sync looks at.
    bool queued = false;
    /// The mesh whose version is watched for this collider: the one its leaf was built from.
    const Mesh* watchedMesh = nullptr;
    PhysicsBodyRecord* owner = nullptr;

    /// The objects from the collider's up to (not including) the owner's object, or to the root
    /// for a static collider, with the local transforms they had when last placed.
    struct Node {
        Ref<SceneObject> object;
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    std::vector<Node> path;

    PhysicsGeometryKey key; ///< what the leaf was built from
    bool hasKey = false;
    Vec3 scale{1, 1, 1};    ///< world scale of the collider's object as last placed
    std::unique_ptr<PhysicsLeaf> leaf;
    PhysicsLeafTag tag;
    Vec3 relPos;   ///< object origin in the owner's unscaled frame (or the world, static)
    Quat relRot;
    int childIndex = -1;

    // Static colliders only.
    std::unique_ptr<btCollisionObject> staticObject;
    bool staticInWorld = false;
    uint64_t syncedVersion = 0;
    bool placementDirty = true;
    bool staticPoseDirty = true;
    /// Its object's transform, parent or layer changed since the last full check.
    bool moved = true;
};

struct PhysicsJointRecord {
    FixedJoint* joint = nullptr;
    uint64_t serial = 0;
    bool active = false;
    bool hasRelPose = false;
    Vec3 relPos;  ///< connected object's pose in this object's unscaled frame
    Quat relRot;
    std::unique_ptr<btFixedConstraint> constraint;
    PhysicsBodyRecord* a = nullptr;
    PhysicsBodyRecord* b = nullptr;
    uint64_t frameSerialA = 0, frameSerialB = 0;
};

} // namespace zelvar
