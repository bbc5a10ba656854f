/*
 * Holds a craft's burns sorted by time left, counting them down at the simulation speed.
 */
#include "flight/ManeuverPlan.h"

#include "engine/core/Time.h"
#include "flight/RocketManagement.h"

#include <algorithm>
#include <cmath>

namespace ZelvarG {

std::size_t ManeuverPlan::add(const ManeuverNode& node) {
    // A node goes after those with an equal time: 50 added to 10, 50, 90 gets index 2.
    const auto at = std::upper_bound(nodes.begin(), nodes.end(), node.timeToNode,
                                     [](float t, const ManeuverNode& n) { return t < n.timeToNode; });
    // Apart: begin() read before the insert may point into the storage the insert replaced.
    const auto placed = nodes.insert(at, node);
    return std::size_t(placed - nodes.begin());
}

// Each burn counts by its magnitude, so 30 and -30 prograde total 60, not 0.
double ManeuverPlan::totalDeltaV() const {
    double sum = 0;
    for (const ManeuverNode& n : nodes)
        sum += std::sqrt(double(n.prograde) * n.prograde + double(n.normal) * n.normal + double(n.radial) * n.radial);
    return sum;
}

void ManeuverPlan::update() {
    const float dt = zelvar::Time::deltaTime * RocketManagement::SimulationTime;
    // Subtracting one shared step keeps the order that the binary search in add relies on.
    for (ManeuverNode& n : nodes) n.timeToNode -= dt;
    // Negating the test also drops a node whose time is NaN.
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                               [this](const ManeuverNode& n) { return !(double(n.timeToNode) > -keepAfter); }),
                nodes.end());
}

} // namespace ZelvarG
