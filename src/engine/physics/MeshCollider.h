#pragma once
#include "engine/physics/Collider.h"

#include <memory>
#include <utility>

namespace zelvar {

class Mesh;

/// A mesh as a collision shape, scaled with its object (non-uniform scales included).
/// Convex: the convex hull of the vertices. Otherwise the triangles themselves, which static
/// and kinematic colliders use as they are (rays hit their front faces and report the face
/// normal); on a dynamic body a triangle mesh cannot collide, so it falls back to the hull.
/// A change of the mesh (its version) rebuilds the shape.
class MeshCollider : public Collider {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return sharedMesh_; }
    void setSharedMesh(std::shared_ptr<Mesh> mesh) {
        sharedMesh_ = std::move(mesh);
        shapeChanged();
    }
    bool convex() const { return convex_; }
    void setConvex(bool on) {
        convex_ = on;
        shapeChanged();
    }

    Kind kind() const override { return Kind::Mesh; }

private:
    std::shared_ptr<Mesh> sharedMesh_;
    bool convex_ = false;
};

} // namespace zelvar
