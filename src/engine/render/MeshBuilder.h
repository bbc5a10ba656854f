#pragma once
#include "engine/math/Vec3.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace zelvar {

/// Simple solids with normals, uvs and bounds, front faces outward, centred on the origin
/// (cylinders and cones stand on the y axis).
class MeshBuilder {
public:
    static std::shared_ptr<Mesh> box(Vec3 size);
    static std::shared_ptr<Mesh> sphere(float radius, int segments = 24, int rings = 16);
    /// A frustum of a cone from radius r0 at y = -h/2 to r1 at y = +h/2; r0 == r1 is a cylinder.
    static std::shared_ptr<Mesh> cylinder(float r0, float r1, float height, int segments = 24, bool caps = true);
    /// A flat grid in the x-z plane facing +y.
    static std::shared_ptr<Mesh> plane(float width, float depth, int cells = 1);
};

} // namespace zelvar
