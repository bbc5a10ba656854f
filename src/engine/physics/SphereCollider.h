#pragma once
#include "engine/physics/Collider.h"
#include "engine/math/Vec3.h"

namespace zelvar {

/// A sphere in its object's local space; a non-uniform scale takes its largest component.
class SphereCollider : public Collider {
public:
    /// Local [m].
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c) {
        center_ = c;
        shapeChanged();
    }
    /// Local [m].
    float radius() const { return radius_; }
    void setRadius(float r) {
        radius_ = r;
        shapeChanged();
    }

    Kind kind() const override { return Kind::Sphere; }

private:
    Vec3 center_;
    float radius_ = 0.5f;
};

} // namespace zelvar
