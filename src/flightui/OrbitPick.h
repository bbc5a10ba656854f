#pragma once
#include "engine/math/DVec3.h"
#include "engine/math/Vec2.h"

#include <cstddef>
#include <vector>

namespace ZelvarG {

/// Points of a two-body conic with the time the craft needs to reach each, for finding the
/// place of an orbit under the pointer. Double precision, vectors relative to the body.
class OrbitPick {
public:
    struct Point {
        /// True anomaly [rad], unwrapped along the direction of motion.
        double anomaly = 0;
        zelvar::DVec3 r;
    };

    /// The conic through (r, v) as the map draws it: a closed orbit inside maxRadius once round
    /// from the craft (n + 1 points, the last one back at the craft), otherwise the arc inside
    /// maxRadius (n points).
    OrbitPick(double mu, zelvar::DVec3 r, zelvar::DVec3 v, double maxRadius, int n);

    const std::vector<Point>& points() const { return points_; }
    /// A closed orbit the craft goes round (it never leaves maxRadius).
    bool closed() const { return closed_; }
    /// [s]; 0 for an open path.
    double period() const { return period_; }
    /// Time from the state's moment until the craft is at anomaly nu [s]: the next pass,
    /// in [0, period], on a closed orbit; negative on an open path for a point behind the craft.
    double timeTo(double anomaly) const;
    /// Position at anomaly nu [m].
    zelvar::DVec3 at(double anomaly) const;

    /// The segment of the polyline `screen` (visible[i]: point i is in front of the camera)
    /// nearest to p: its first index, the fraction along it and the distance [px].
    static bool nearestSegment(const std::vector<zelvar::Vec2>& screen, const std::vector<bool>& visible, zelvar::Vec2 p,
                               std::size_t& segment, double& fraction, double& distance);

private:
    double meanAnomaly(double nu) const;

    double mu_ = 0, e_ = 0, p_ = 0, meanMotion_ = 0, period_ = 0, m0_ = 0;
    zelvar::DVec3 P_, Q_;
    bool closed_ = false;
    std::vector<Point> points_;
};

} // namespace ZelvarG
