#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/DVec3.h"

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

/// The ground under the focused craft until planets have surfaces of their own: a box collider
/// (planet layer 12) whose top face is the nearest planet's surface sphere, tangent below the
/// craft. A collider the size of a planet would put its contact points at planetary distances,
/// where floats resolve centimetres; this one stays near the origin.
class SurfaceTile : public zelvar::Component {
public:
    /// Edge of the tile's top face [m].
    float size = 6000.0f;
    /// Depth of the box below the surface [m].
    float depth = 400.0f;

    void start() override;
    void fixedUpdate() override;
    void lateUpdate() override;

private:
    void place();
    /// Where it was last put: the planet and the offset from its centre [m].
    zelvar::Ref<zelvar::SceneObject> planet_;
    zelvar::DVec3 offset_;
};

} // namespace ZelvarG
