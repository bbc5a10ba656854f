#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

namespace zelvar {
class Camera;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

class ManeuverBurn;

/// The flight view's burn marker, on an interface element spread over the screen: its child 0
/// is put where the next node's burn direction points as the main camera sees it, or on the
/// screen's edge toward it when the direction lies behind the camera or off the screen.
/// Hidden in the map view and without a node.
class BurnMarker : public zelvar::Component {
public:
    zelvar::Ref<ManeuverBurn> burn;
    /// Kept clear of the screen's edge [px].
    float margin = 48.0f;
    /// The marker is on the edge (the direction is not in view).
    bool clamped = false;

    /// Where the direction `dir` [world axes] shows in `area` [px] of camera `cam`; true when it
    /// is in view, false when the point was moved to the area's edge toward it.
    static bool ScreenPoint(const zelvar::Camera& cam, zelvar::Vec3 dir, zelvar::Rect area, zelvar::Vec2& point);

    void update() override;
};

} // namespace ZelvarG
