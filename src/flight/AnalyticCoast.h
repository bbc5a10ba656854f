#pragma once
#include "craft/OrbitalElements.h"
#include "engine/math/DVec3.h"

#include <string>

namespace ZelvarG {

/// A craft's coast along a closed orbit under fast warp, carried in double from the state it had
/// when the warp took it over. Every place is worked out from that one state and the time since,
/// so nothing is summed or rounded from step to step: the float elements alone would lose tens of
/// metres a day to the rounding of their semi-major axis, and an anomaly re-rounded every step
/// loses more.
class AnalyticCoast {
public:
    /// Starts from the state (r, v) relative to the centre of `body` [m, m/s], whose μ is `mu`
    /// [m³/s²]. `OE` are the float elements the rest of the game reads, for the anomaly.
    void begin(const std::string& body, double mu, zelvar::DVec3 r, zelvar::DVec3 v, const OrbitalElements& OE);
    void end() { active_ = false; }
    bool active() const { return active_; }
    /// The body the coast is around.
    const std::string& body() const { return body_; }
    /// Moves on by `dt` [s].
    void advance(double dt);
    /// Relative to the body's centre, as of the last advance [m, m/s].
    zelvar::DVec3 position() const { return r_; }
    zelvar::DVec3 velocity() const { return v_; }
    /// Time since the start [s].
    double elapsed() const { return elapsed_; }
    /// The eccentric anomaly of the current place on the ellipse of the elements given to
    /// `begin` (positive approaching periapsis) [rad], in [−π, π].
    float eccentricAnomaly() const;

private:
    bool active_ = false;
    std::string body_;
    double mu_ = 0, elapsed_ = 0;
    zelvar::DVec3 r0_, v0_, r_, v_;
    /// The conic of the start state, in double: closed with its perifocal axes, mean anomaly at
    /// the start and mean motion; an open one is propagated from the state instead.
    bool closed_ = false;
    zelvar::DVec3 P_, Q_;
    double ca_ = 0, ce_ = 0, cb_ = 0, M0_ = 0, n_ = 0;
    /// The elements' orbit plane: world directions of its p and s axes, semi-axes, focus offset.
    zelvar::DVec3 p_, s_;
    double a_ = 0, b_ = 0, c_ = 0;
};

} // namespace ZelvarG
