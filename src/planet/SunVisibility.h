#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vec3.h"

namespace ZelvarG {

/// On the sun's light: turns it slowly about an axis (day and night, faster under time warp)
/// and switches the main camera's lens flare off while a planet hides the sun from the camera.
/// A camera "has a lens flare" when its flare brightness is above zero. A planet the sun node
/// hangs under (the star itself) never covers it.
class SunVisibility : public zelvar::Component {
public:
    /// In the object's own frame.
    zelvar::Vec3 axis{0, 1, 0};
    /// At real time [deg/s].
    float speed = 1.0f;

    /// Advances the turn by one frame and tells whether a planet covers the sun.
    bool SunCovered();
    void update() override;
};

} // namespace ZelvarG
