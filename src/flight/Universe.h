#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/DVec3.h"
#include "engine/math/Vec3.h"

#include <vector>

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

class gravity;

/// The double-precision place of the solar system, on "Zelvar_Universe" (the parent of every
/// body). Bodies keep their centres relative to the universe's origin in double
/// (gravity::positionD), the universe keeps its own world position in double, and things fixed
/// to a body's surface (the launch base, terrain patches) keep their offset from the body's
/// centre in double. The float transforms are written from these around a reference point near
/// the world origin (where the focused craft is), so that nothing near the craft is a sum of
/// two floats of planetary size, which would resolve only centimetres to metres.
class Universe : public zelvar::Component {
public:
    /// World position of the universe's origin [m].
    zelvar::DVec3 position;
    /// The focused craft's planet: when it moves along its orbit under warp, the rest of the
    /// universe moves instead (the craft was placed relative to it).
    zelvar::Ref<zelvar::SceneObject> anchor;
    /// Step of the reference point's grid [m]; the float frame is rewritten when it moves.
    double referenceGrid = 4096.0;

    /// Moves the universe (and every body in it) by `delta` [m].
    void move(zelvar::DVec3 delta);
    /// World position of a body's centre in double [m].
    zelvar::DVec3 worldPosition(const gravity& body) const;
    /// World position of a point given relative to a body's centre [m].
    zelvar::DVec3 worldPoint(const gravity& body, zelvar::DVec3 offsetFromCentre) const;
    /// Places a body so that its centre is at world position `world` [m].
    void setWorldPosition(gravity& body, zelvar::DVec3 world);
    void setAnchor(zelvar::SceneObject* body);
    /// Fixes `o` to `body` at `offsetFromCentre` [m, world axes]: `o` becomes a child of the
    /// universe and its position is written from doubles from now on (its rotation is its own).
    void attach(zelvar::SceneObject& o, zelvar::SceneObject& body, zelvar::DVec3 offsetFromCentre);
    /// Offset from its body's centre of an attached object, or nothing.
    const zelvar::DVec3* attachedOffset(const zelvar::SceneObject& o) const;
    /// Writes the float transforms of the universe object, every body and every attached object.
    void sync();

    /// The universe on the scene's "Zelvar_Universe", or nullptr.
    static Universe* find(const zelvar::Scene& scene);

    void awake() override;

private:
    struct Attached {
        zelvar::Ref<zelvar::SceneObject> object;
        zelvar::Ref<zelvar::SceneObject> body;
        zelvar::DVec3 offset;
    };
    std::vector<Attached> attached_;
    /// Universe-local point the float frame is written around.
    zelvar::DVec3 reference_;
};

} // namespace ZelvarG
