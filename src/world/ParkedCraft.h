#pragma once
#include "craft/OrbitalElements.h"
#include "craft/SpaceCrafts.h"
#include "engine/math/Vec3.h"

#include <string>

namespace ZelvarG {

/// Where a parked craft is at a given world time, worked out from its record: a craft on a
/// closed orbit goes on along it, one that stands on the ground stays where it stands, one on a
/// suborbital arc goes on until the arc meets the surface and rests there, and one on an open
/// path (or with a state that gives no usable orbit) keeps its record. Always computed from the
/// record and the time since it was parked, never by accumulating steps, so a record stays
/// exact however long it is parked.
class ParkedCraft {
public:
    enum class State { Landed, Suborbital, Orbit, Escape };

    /// Below this speed relative to its planet, and below kLandedCeiling, a craft stands on
    /// the ground [m/s]. A craft at rest on the surface reads a few cm/s from the contact solver;
    /// one in flight passes below it only for an instant at the top of a vertical climb.
    static constexpr float kLandedSpeed = 1.0f;
    /// No terrain reaches higher above a body's radius than this [m].
    static constexpr float kLandedCeiling = 10000.0f;

    /// Where the record is at `worldTime`, relative to its planet [m, m/s].
    struct Place {
        zelvar::Vec3 position;
        zelvar::Vec3 velocity;
        State state = State::Escape;
        /// Eccentric anomaly at that time (the record's own when the craft does not move) [rad].
        float eccentricAnomaly = 0.0f;
    };

    ParkedCraft() = default;
    /// The motion of `record` around a body of gravitational parameter `mu` [m³/s²] and surface
    /// radius `radius` [m].
    ParkedCraft(const SpaceCrafts& record, double mu, float radius);

    /// The record's state at `worldTime` [s]; before its parking time, the record itself.
    Place at(double worldTime) const;
    State state() const { return state_; }
    /// The elements derived from the record's own position and velocity.
    const OrbitalElements& elements() const { return elements_; }
    /// The record was made from the same position, velocity, parking time, planet and body.
    bool describes(const SpaceCrafts& record, double mu, float radius) const;

    /// The state of a craft `position` [m] from its planet's centre moving at `velocity` [m/s].
    static State Classify(zelvar::Vec3 position, zelvar::Vec3 velocity, double mu, float radius);
    static const char* StateName(State s);
    /// Its translation key ("Landed", "Suborbital", "Orbit", "Escape").
    static const char* StateText(State s);

private:
    zelvar::Vec3 position_, velocity_;
    double parkedAt_ = 0.0;
    double mu_ = 0.0;
    float radius_ = 0.0f;
    std::string planet_;
    State state_ = State::Escape;
    /// Elements usable to move the craft.
    bool moves_ = false;
    OrbitalElements elements_;
    /// Mean anomaly at parking, decreasing with time like the eccentric anomaly [rad].
    double meanAnomaly_ = 0.0;
    /// [rad/s]
    double meanMotion_ = 0.0;
    /// Time from parking until a suborbital arc meets the surface [s]; infinite otherwise.
    double untilGround_ = 0.0;
    /// Eccentric anomaly where it does.
    double groundAnomaly_ = 0.0;
};

} // namespace ZelvarG
