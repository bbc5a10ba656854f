#pragma once
#include "engine/physics/Collider.h"
#include "engine/math/Vec3.h"

namespace zelvar {

/// A box in its object's local space, scaled with the object.
class BoxCollider : public Collider {
public:
    Vec3 center;            ///< local [m]
    Vec3 size{1, 1, 1};     ///< full edge lengths, local [m]

    Kind kind() const override { return Kind::Box; }
};

} // namespace zelvar
