#pragma once
#include "engine/platform/JsonRecord.h"

#include <memory>
#include <string>

namespace zelvar {
class Mesh;
}

namespace ZelvarG {

/// Part meshes from recipes: a list of shapes merged into one mesh, each with an optional
/// placement and vertex colour. Shapes stand on the y axis; texture coordinates run u around the
/// axis and v along it (0 at the bottom of the shape, or the shape's "v" range), so paint masks
/// line up on every painted part.
///
///   cylinder  radius | r0 r1, y0 y1, caps ("both", "top", "bottom", "none"), flat
///   lathe     profile [[r, y], ...] turned about the axis, crease [deg], caps ("start", "end", ...)
///   shell     profile as lathe, thickness: the solid skin of that surface with both rims
///   bell      throat, exit, y0 (throat), y1 (exit), thickness, curve (the flare's power, below 1):
///             a nozzle bell as a shell
///   box       size [x, y, z]
///   torus     radius, tube
///   tube      inner, outer, y0, y1: a hollow cylinder
///   fin       root, tip, span, sweep, thickness: a flat fin, root along z at y = 0, span to -y
///   sphere    radius
///   strut     from [x, y, z], to [x, y, z], width: a square beam between two points
///
/// Every shape also takes: segments (20 when not given: enough for a part on a phone screen), position, rotation [deg], scale, color [r, g, b(, a)],
/// v [v0, v1], and radial n (n copies turned about y, starting at radialOffset [deg]).
class PartMeshes {
public:
    using Json = zelvar::JsonRecord::Json;

    /// One mesh from a shape or a list of shapes; nullptr and `error` (naming the shape and the
    /// member) when the recipe is damaged.
    static std::shared_ptr<zelvar::Mesh> build(const Json& recipe, std::string& error);
};

} // namespace ZelvarG
