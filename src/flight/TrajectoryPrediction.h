#pragma once
#include "engine/math/DVec3.h"

#include <string>
#include <vector>

namespace ZelvarG {

struct SolarSystemDef;

/// Where a craft will go, as a chain of two-body trajectories (patched conics): the craft follows
/// the conic of the body whose influence sphere holds it, and changes body when it enters a
/// child's sphere or leaves its own. Bodies move as the game moves them. Pure; all vectors are
/// world-frame, relative to the patch's body, in double precision.
class TrajectoryPrediction {
public:
    /// One body and its orbit around its parent.
    struct Body {
        std::string name;
        /// Index of the orbited body in the list; -1 for the central body.
        int parent = -1;
        /// Gravitational parameter [m³/s²].
        double mu = 0;
        double radius = 0;
        /// Influence distance [m].
        double soi = 0;
        double semiMajorAxis = 0, eccentricity = 0;
        /// [deg]
        double inclination = 0, longitudeOfAscendingNode = 0, argumentOfPeriapsis = 0;
        /// At time 0 [rad], sign convention of the game's orbital elements (falls with time).
        double eccentricAnomaly = 0;
    };

    /// Time from E0 down to E0 − k·2π/kTable along a body's orbit as the game advances it
    /// (the anomaly falls at the vis-viva speed over the semi-major axis).
    static constexpr int kTable = 256;

    enum class End { None, Enter, Exit, Impact };

    struct Patch {
        int body = -1;
        /// [s] from the prediction's time 0.
        double t0 = 0, t1 = 0;
        /// State at t0, relative to the body.
        zelvar::DVec3 r0, v0;
        End end = End::None;
        /// Nearest distance from the body's centre of the conic [m], and farthest (negative when open).
        double periapsis = 0, apoapsis = 0;
        /// The periapsis lies within the patch.
        bool periapsisReached = false;
    };

    /// The bodies of a solar-system file, at the anomalies the file starts them at.
    static std::vector<Body> bodiesOf(const SolarSystemDef& def);

    /// The bodies prepared for prediction (their anomaly-time tables built once).
    explicit TrajectoryPrediction(std::vector<Body> bodies);

    const std::vector<Body>& bodies() const { return bodies_; }
    int find(const std::string& name) const;

    /// Position and velocity of body i relative to its parent at time t [s].
    void bodyState(int i, double t, zelvar::DVec3& r, zelvar::DVec3& v) const;

    /// The patches from state (r, v) relative to body `body` at time t0, up to `horizon` seconds
    /// and `maxPatches` patches. A closed orbit that meets nothing ends after one revolution.
    std::vector<Patch> predict(int body, zelvar::DVec3 r, zelvar::DVec3 v, double t0, double horizon,
                               int maxPatches = 3) const;

    /// Two-body state after dt [s] (universal-variable Kepler solution).
    static void propagate(double mu, zelvar::DVec3 r0, zelvar::DVec3 v0, double dt, zelvar::DVec3& r, zelvar::DVec3& v);

    /// The burn vector of a maneuver node for the state (r, v): prograde along v, normal along
    /// r × v, radial completing the frame outwards [m/s].
    static zelvar::DVec3 burnVector(zelvar::DVec3 r, zelvar::DVec3 v, double prograde, double normal, double radial);

    /// Periapsis and apoapsis distances of the conic through (r, v); apoapsis negative when open.
    static void apsides(double mu, zelvar::DVec3 r, zelvar::DVec3 v, double& periapsis, double& apoapsis);

private:
    double anomalyAt(int i, double t) const;

    std::vector<Body> bodies_;
    /// Per body, kTable + 1 times [s].
    std::vector<std::vector<double>> tables_;
};

} // namespace ZelvarG
