#include "world/ParkedCraft.h"

#include "engine/math/DVec3.h"
#include "flight/KeplerMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZelvarG {

using zelvar::Vec3;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vec3 keplerFrame(Vec3 v) { return {v.x, v.z, v.y}; }

/// E − e·sin E = M by Newton's method; e below 1 [rad].
double solveKepler(double M, double e) {
    double E = e < 0.8 ? M : (M < 0 ? -kPi : kPi);
    for (int i = 0; i < 50; ++i) {
        const double step = (E - e * std::sin(E) - M) / (1.0 - e * std::cos(E));
        E -= step;
        if (std::fabs(step) < 1e-13) break;
    }
    return E;
}

Vec3 orbitPoint(const OrbitalElements& OE, double E) {
    const double a = OE.SemiMajorAxis, b = OE.SemiMinorAxis;
    const double c = std::fabs(a - double(OE.Periapsis));
    return KeplerMath::OrbitToWorldPosition(Vec3(float(c - a * std::cos(E)), 0.0f, float(b * std::sin(E))), OE);
}

} // namespace

ParkedCraft::State ParkedCraft::Classify(Vec3 position, Vec3 velocity, double mu, float radius) {
    if (!finite(position) || !finite(velocity)) return State::Escape;
    const double r = position.magnitude();
    const double v = velocity.magnitude();
    if (v < kLandedSpeed && r - radius < kLandedCeiling) return State::Landed;
    if (!(mu > 0.0) || !(r > 0.0)) return State::Escape;
    const double energy = 0.5 * v * v - mu / r;
    if (!(energy < 0.0)) return State::Escape;
    const double a = -mu / (2.0 * energy);
    const zelvar::DVec3 h = zelvar::DVec3::cross(zelvar::DVec3(position), zelvar::DVec3(velocity));
    const double e = std::sqrt(std::max(0.0, 1.0 - h.sqrMagnitude() / (a * mu)));
    return a * (1.0 - e) < double(radius) ? State::Suborbital : State::Orbit;
}

const char* ParkedCraft::StateName(State s) {
    switch (s) {
    case State::Landed: return "landed";
    case State::Suborbital: return "suborbital";
    case State::Orbit: return "orbit";
    case State::Escape: return "escape";
    }
    return "";
}

const char* ParkedCraft::StateText(State s) {
    switch (s) {
    case State::Landed: return "Landed";
    case State::Suborbital: return "Suborbital";
    case State::Orbit: return "Orbit";
    case State::Escape: return "Escape";
    }
    return "";
}

ParkedCraft::ParkedCraft(const SpaceCrafts& record, double mu, float radius)
    : position_(record.position), velocity_(record.velocity), parkedAt_(std::max(0.0, record.parkedAt)), mu_(mu),
      radius_(radius), planet_(record.trajectory_elements.ReferencePlanet) {
    state_ = Classify(position_, velocity_, mu, radius);
    untilGround_ = std::numeric_limits<double>::infinity();
    if (state_ != State::Orbit && state_ != State::Suborbital) return;
    // From the record's own state vector rather than its stored elements: those come from the
    // flight body's last gravity step, a frame older than the position.
    elements_ = KeplerMath::FindKeplarianOrbitalElements(keplerFrame(position_), keplerFrame(velocity_), float(mu),
                                                         planet_);
    const double e = elements_.Eccentricity, a = elements_.SemiMajorAxis;
    const double E0 = elements_.EccentricAnomaly;
    const double r = position_.magnitude();
    // Elements that do not give the record's place back (a degenerate state) would move the
    // craft somewhere it never was: it keeps its record instead.
    if (!(e < 1.0) || !(a > 0.0) || !std::isfinite(E0) ||
        (orbitPoint(elements_, E0) - position_).magnitude() > std::max(2.0, 1e-5 * r)) {
        moves_ = false;
        return;
    }
    moves_ = true;
    meanAnomaly_ = E0 - e * std::sin(E0);
    // The period from the state in double: the float axis alone would put the craft tens of
    // centimetres off per orbit.
    const double aState = 1.0 / (2.0 / r - double(velocity_.sqrMagnitude()) / mu);
    meanMotion_ = std::sqrt(mu / (aState * aState * aState));
    if (state_ != State::Suborbital) return;
    // Going forward in time the anomaly falls; the arc meets the surface where it still falls
    // toward periapsis, at the positive anomaly of radius R.
    const double cosHit = e > 0.0 ? (1.0 - double(radius) / a) / e : 2.0;
    if (r <= double(radius) || !(std::fabs(cosHit) <= 1.0)) {
        untilGround_ = 0.0;
        groundAnomaly_ = E0;
        return;
    }
    groundAnomaly_ = std::acos(cosHit);
    const double Mhit = groundAnomaly_ - e * std::sin(groundAnomaly_);
    double ahead = std::remainder(meanAnomaly_ - Mhit, kTwoPi);
    if (ahead < 0.0) ahead += kTwoPi;
    untilGround_ = ahead / meanMotion_;
}

bool ParkedCraft::describes(const SpaceCrafts& record, double mu, float radius) const {
    return record.position == position_ && record.velocity == velocity_ && std::max(0.0, record.parkedAt) == parkedAt_ &&
           mu == mu_ && radius == radius_ && record.trajectory_elements.ReferencePlanet == planet_;
}

ParkedCraft::Place ParkedCraft::at(double worldTime) const {
    Place place{position_, velocity_, state_, elements_.EccentricAnomaly};
    const double dt = worldTime - parkedAt_;
    if (!moves_ || !(dt > 0.0)) return place;
    const double e = elements_.Eccentricity;
    double E;
    if (dt >= untilGround_) {
        E = groundAnomaly_;
        place.state = State::Landed;
    } else {
        // The mean anomaly, not the eccentric one, advances evenly: one step of any length is
        // then exact. On a circle the two coincide and this is the warp's own step.
        E = solveKepler(std::remainder(meanAnomaly_ - meanMotion_ * dt, kTwoPi), e);
    }
    OrbitalElements now = elements_;
    now.EccentricAnomaly = KeplerMath::WrapAnomaly(float(E));
    place.eccentricAnomaly = now.EccentricAnomaly;
    place.position = orbitPoint(elements_, E);
    place.velocity = place.state == State::Landed ? Vec3() : KeplerMath::VelocityFromOrbitalElements(now, float(mu_));
    return place;
}

} // namespace ZelvarG
