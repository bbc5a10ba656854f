#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// The flight's keys beyond the throttle, on "Spacecrafts" next to the flight controller:
/// Space stages, M switches the map, "." and "," warp up and down, T holds prograde, N holds the
/// next maneuver node's burn, B warps to that node, Q and E roll. Inert while the pause menu is
/// open or a text field takes the keys.
class FlightKeys : public zelvar::Component {
public:
    void update() override;
};

} // namespace ZelvarG
