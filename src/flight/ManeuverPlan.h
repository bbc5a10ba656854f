#pragma once
#include "craft/ManeuverNode.h"
#include "engine/core/Component.h"

#include <vector>

namespace ZelvarG {

/// The burns planned for a craft, on the craft's object, in time order. Their times count down
/// with the simulation clock; a node whose time has passed more than `keepAfter` is dropped.
class ManeuverPlan : public zelvar::Component {
public:
    std::vector<ManeuverNode> nodes;
    /// How long a passed node stays, so that a burn centred on it can finish [s].
    double keepAfter = 120.0;

    /// Adds a node and keeps the list in time order; returns its index.
    std::size_t add(const ManeuverNode& node);
    /// The total of the planned burns [m/s].
    double totalDeltaV() const;

    void update() override;
};

} // namespace ZelvarG
