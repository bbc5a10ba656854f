#pragma once
#include "engine/physics/Collider.h"
#include "engine/math/Vec3.h"

namespace zelvar {

/// A box in its object's local space, scaled with the object.
class BoxCollider : public Collider {
public:
    /// Local [m].
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c) {
        center_ = c;
        shapeChanged();
    }
    /// Full edge lengths, local [m].
    Vec3 size() const { return size_; }
    void setSize(Vec3 s) {
        size_ = s;
        shapeChanged();
    }

    Kind kind() const override { return Kind::Box; }

private:
    Vec3 center_;
    Vec3 size_{1, 1, 1};
};

} // namespace zelvar
