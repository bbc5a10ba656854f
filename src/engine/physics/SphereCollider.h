#pragma once
#include "engine/physics/Collider.h"
#include "engine/math/Vec3.h"

namespace zelvar {

/// A sphere in its object's local space; a non-uniform scale takes its largest component.
class SphereCollider : public Collider {
public:
    Vec3 center;            ///< local [m]
    float radius = 0.5f;    ///< local [m]

    Kind kind() const override { return Kind::Sphere; }
};

} // namespace zelvar
