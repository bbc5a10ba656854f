#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// The flight view's prograde and retrograde markers, on an interface element spread over the
/// screen: child 0 where the focused craft's velocity points as the main camera sees it, child 1
/// where the opposite points, each only while that direction is on the screen. Against the
/// rocket's own nose they show the player how far the flight path has turned. Hidden in the map
/// view and while the craft barely moves (on the pad).
class FlightPathMarker : public zelvar::Component {
public:
    /// Slower than this the direction means nothing [m/s].
    float minimumSpeed = 2.0f;
    /// Kept clear of the screen's edge [px].
    float margin = 24.0f;

    void update() override;
};

} // namespace ZelvarG
