#pragma once
// One collider's collision shape as built for the simulation, with what ray casts and mass
// properties need. Private to the physics implementation.
#include "engine/math/Vec3.h"
#include "engine/physics/Collider.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btMatrix3x3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zelvar {

class Mesh;
/// The triangles and bounding-volume tree of one mesh at one scale, shared by every leaf built
/// from the same geometry (a thousand copies of a catalogue part build one tree).
struct PhysicsTriangleMesh;

/// Everything a leaf shape is built from; a different key means a rebuild.
struct PhysicsGeometryKey {
    Collider::Kind kind = Collider::Kind::Box;
    Vec3 center, size;
    float radius = 0.0f;
    const Mesh* mesh = nullptr;
    uint64_t meshVersion = 0;
    bool triangles = false; ///< a triangle mesh rather than a convex hull
    Vec3 scale;             ///< world scale of the collider's object

    bool operator==(const PhysicsGeometryKey& o) const;
};

/// Read by the child-pair filter: which layer a leaf is on and the layer matrix of its world.
struct PhysicsLeafTag {
    const uint32_t* matrix = nullptr;
    int layer = 0;
};

struct PhysicsLeaf {
    enum class Type { None, Box, Sphere, Hull, TriangleMesh };
    Type type = Type::None;

    // Declared before the shape, which refers to them and so must go first.
    std::shared_ptr<const PhysicsTriangleMesh> triangles;
    /// Each leaf's own shape (a triangle mesh's is a unit-scale view of the shared tree), so
    /// that it can carry the collider's tag.
    std::unique_ptr<btCollisionShape> shape;

    Vec3 halfExtents;        ///< box [m]
    float radius = 0.0f;     ///< sphere [m]
    /// Shape origin from the collider object's origin, in the object's axes at world scale [m].
    Vec3 offset;

    /// Mass properties at unit density in the shape's frame: volume [m³], centroid [m] and the
    /// inertia per kilogram about the centroid [m²].
    float volume = 0.0f;
    btVector3 centroid{0, 0, 0};
    btMatrix3x3 inertia{btMatrix3x3::getIdentity()};
};

/// The key of a collider as it stands; trianglesAllowed is false on dynamic bodies.
PhysicsGeometryKey physicsGeometryKey(const Collider& collider, Vec3 worldScale, bool trianglesAllowed);
/// Builds the leaf; a collider with nothing to collide with (no mesh) gives Type::None.
std::unique_ptr<PhysicsLeaf> buildPhysicsLeaf(const Collider& collider, const PhysicsGeometryKey& key);
/// How many triangle trees are alive and shared (for tests).
std::size_t sharedTriangleMeshCount();

} // namespace zelvar
