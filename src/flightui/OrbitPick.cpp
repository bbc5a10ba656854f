/*
 * Turns one position and velocity into a conic, samples it as points, and converts an anomaly back
 * to a time. The constructor derives the shape, the in-plane axes and the mean motion, which at()
 * and timeTo() then read, so these must be set before any point is sampled. nearestSegment() uses
 * none of that state and works on screen coordinates alone.
 */
#include "flightui/OrbitPick.h"

#include <algorithm>
#include <cmath>

namespace ZelvarG {

using zelvar::DVec3;
using zelvar::Vec2;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Below this the orbit counts as circular or parabolic: the general formulas lose their digits.
constexpr double kRound = 1e-9, kParabolic = 1e-7;

DVec3 unit(DVec3 v) {
    const double m = v.magnitude();
    return m > 0 ? v / m : DVec3{};
}

} // namespace

OrbitPick::OrbitPick(double mu, DVec3 r, DVec3 v, double maxRadius, int n) : mu_(mu) {
    const double rm = r.magnitude();
    const DVec3 h = DVec3::cross(r, v);
    // The negated tests reject NaN as well as zero. A rejected state, such as purely radial
    // motion, leaves no points and a zero mean motion.
    if (!(mu > 0) || !(rm > 0) || !(h.magnitude() > 0) || n < 2) return;
    const DVec3 ev = (r * (v.sqrMagnitude() - mu / rm) - v * DVec3::dot(r, v)) / mu;
    e_ = ev.magnitude();
    p_ = h.sqrMagnitude() / mu;
    // P_ points at periapsis; a circular orbit has none, so the craft's own direction serves and
    // its anomaly starts at 0.
    P_ = e_ > kRound ? ev / e_ : r / rm;
    Q_ = unit(DVec3::cross(h, P_));
    const double nuNow = std::atan2(DVec3::dot(r, Q_), DVec3::dot(r, P_));
    if (std::fabs(e_ - 1.0) > kParabolic) {
        // The absolute value keeps the semi-major axis positive for a hyperbola too, where 1 - e²
        // is negative.
        const double a = std::fabs(p_ / (1.0 - e_ * e_));
        meanMotion_ = std::sqrt(mu / (a * a * a));
    } else {
        meanMotion_ = 2.0 * std::sqrt(mu / (p_ * p_ * p_));
    }
    const double apo = e_ < 1.0 ? p_ / (1.0 - e_) : INFINITY;
    closed_ = e_ < 1.0 && apo < maxRadius;
    if (e_ < 1.0) period_ = 2.0 * kPi / meanMotion_;
    m0_ = meanAnomaly(nuNow);
    if (closed_) {
        points_.reserve(std::size_t(n) + 1);
        for (int k = 0; k <= n; ++k) {
            const double nu = nuNow + 2.0 * kPi * k / n;
            points_.push_back({nu, at(nu)});
        }
        return;
    }
    // The arc inside maxRadius (for an open path, short of the asymptotes).
    double limit = e_ >= 1.0 ? std::acos(-1.0 / std::max(e_, 1.0)) * 0.999 : kPi;
    // Solves p / (1 + e cos nu) = maxRadius for nu. With p = 1, e = 0.5 and maxRadius = 1.6, c is
    // -0.75 and the arc ends at about 2.42 rad.
    if (std::isfinite(maxRadius) && maxRadius > 0 && e_ > kRound) {
        const double c = (p_ / maxRadius - 1.0) / e_;
        if (c > -1.0 && c < 1.0) limit = std::min(limit, std::acos(c));
    }
    points_.reserve(std::size_t(n));
    for (int k = 0; k < n; ++k) {
        // Dividing by n - 1 puts the end points exactly at -limit and +limit; n of at least 2
        // keeps the divisor above zero.
        const double nu = -limit + 2.0 * limit * k / (n - 1);
        points_.push_back({nu, at(nu)});
    }
}

DVec3 OrbitPick::at(double nu) const {
    const double rho = p_ / (1.0 + e_ * std::cos(nu));
    return (P_ * std::cos(nu) + Q_ * std::sin(nu)) * rho;
}

double OrbitPick::meanAnomaly(double nu) const {
    if (std::fabs(e_ - 1.0) <= kParabolic) {
        const double D = std::tan(nu / 2.0);
        return D + D * D * D / 3.0;
    }
    if (e_ < 1.0) {
        // Unwrapped, so the mean anomaly rises with nu through every revolution.
        const double k = std::round(nu / (2.0 * kPi));
        // For nu = 7, k is 1 and w about 0.717; the turn removed here is added back to the result.
        const double w = nu - 2.0 * kPi * k;
        const double E = 2.0 * std::atan2(std::sqrt(1.0 - e_) * std::sin(w / 2.0), std::sqrt(1.0 + e_) * std::cos(w / 2.0));
        return E - e_ * std::sin(E) + 2.0 * kPi * k;
    }
    // atanh needs an argument inside (-1, 1), which holds only while nu lies between the
    // asymptotes.
    const double F = 2.0 * std::atanh(std::sqrt((e_ - 1.0) / (e_ + 1.0)) * std::tan(nu / 2.0));
    return e_ * std::sinh(F) - F;
}

double OrbitPick::timeTo(double nu) const {
    if (!(meanMotion_ > 0)) return NAN;
    const double dt = (meanAnomaly(nu) - m0_) / meanMotion_;
    if (!closed_) return dt;
    // fmod keeps the sign of dt, so a point already passed gets one period added: dt = -30 with a
    // period of 100 gives 70.
    const double t = std::fmod(dt, period_);
    return t < 0 ? t + period_ : t;
}

// When no segment has both ends visible, segment and fraction stay untouched and distance is
// infinite. Equal distances keep the earliest segment.
bool OrbitPick::nearestSegment(const std::vector<Vec2>& screen, const std::vector<bool>& visible, Vec2 p,
                               std::size_t& segment, double& fraction, double& distance) {
    bool found = false;
    distance = INFINITY;
    for (std::size_t i = 0; i + 1 < screen.size(); ++i) {
        if (!visible[i] || !visible[i + 1]) continue;
        const double ax = screen[i].x, ay = screen[i].y;
        const double dx = screen[i + 1].x - ax, dy = screen[i + 1].y - ay;
        const double len2 = dx * dx + dy * dy;
        // Projects p onto the segment and clamps to its ends: from (0,0) to (10,0), p = (4,3)
        // gives f = 0.4 and distance 3. A zero-length segment counts as its first point.
        const double f = len2 > 0 ? std::clamp(((p.x - ax) * dx + (p.y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
        const double d = std::hypot(ax + f * dx - p.x, ay + f * dy - p.y);
        if (d < distance) {
            distance = d;
            segment = i;
            fraction = f;
            found = true;
        }
    }
    return found;
}

} // namespace ZelvarG
