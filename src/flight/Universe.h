#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/DVec3.h"
#include "engine/math/Vec3.h"

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

class gravity;

/// The double-precision place of the solar system, on "Zelvar_Universe" (the parent of every
/// body). Bodies keep their positions relative to the universe's origin in double
/// (gravity::positionD) and the universe keeps its own world position in double; the float
/// transforms are written from these relative to an anchor body (the focused craft's nearest
/// planet), so that body and everything near it come out without rounding to metres. The
/// universe object's own float position is that of the anchor's centre.
class Universe : public zelvar::Component {
public:
    /// World position of the universe's origin [m].
    zelvar::DVec3 position;
    /// The body whose centre the float frame is written around.
    zelvar::Ref<zelvar::SceneObject> anchor;

    /// Moves the universe (and every body in it) by `delta` [m].
    void move(zelvar::DVec3 delta);
    /// World position of a body's centre in double [m].
    zelvar::DVec3 worldPosition(const gravity& body) const;
    /// Places a body so that its centre is at world position `world` [m].
    void setWorldPosition(gravity& body, zelvar::DVec3 world);
    /// Makes `body` the anchor (rewrites every body's float transform when it changes).
    void setAnchor(zelvar::SceneObject* body);
    /// Writes the float transforms of the universe object and every body.
    void sync();

    /// The universe of the active scene's "Zelvar_Universe", or nullptr.
    static Universe* find(const zelvar::Scene& scene);

    void awake() override;
};

} // namespace ZelvarG
