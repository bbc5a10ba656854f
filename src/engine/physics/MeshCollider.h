#pragma once
#include "engine/physics/Collider.h"

#include <memory>

namespace zelvar {

class Mesh;

/// A mesh as a collision shape, scaled with its object (non-uniform scales included).
/// Convex: the convex hull of the vertices. Otherwise the triangles themselves, which static
/// and kinematic colliders use as they are (rays hit their front faces and report the face
/// normal); on a dynamic body a triangle mesh cannot collide, so it falls back to the hull.
/// A change of the mesh (its version) rebuilds the shape.
class MeshCollider : public Collider {
public:
    std::shared_ptr<Mesh> sharedMesh;
    bool convex = false;

    Kind kind() const override { return Kind::Mesh; }
};

} // namespace zelvar
