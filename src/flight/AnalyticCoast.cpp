#include "flight/AnalyticCoast.h"

#include "flight/KeplerMath.h"
#include "flight/TrajectoryPrediction.h"

#include <cmath>

namespace ZelvarG {

using zelvar::DVec3;

void AnalyticCoast::begin(const std::string& body, double mu, DVec3 r, DVec3 v, const OrbitalElements& OE) {
    active_ = true;
    body_ = body;
    mu_ = mu;
    elapsed_ = 0;
    r0_ = r_ = r;
    v0_ = v_ = v;
    // The plane's axes are the images of the unit points: OrbitToWorldPosition is a rotation.
    p_ = DVec3(KeplerMath::OrbitToWorldPosition(zelvar::Vec3(1, 0, 0), OE));
    s_ = DVec3(KeplerMath::OrbitToWorldPosition(zelvar::Vec3(0, 0, 1), OE));
    a_ = OE.SemiMajorAxis;
    b_ = OE.SemiMinorAxis;
    c_ = std::fabs(a_ - double(OE.Periapsis));

    // The start state's own ellipse. Its anomaly comes from the place's components along the
    // axes, never from a division by e, so that a circle (e near 0, the axes' direction a matter
    // of rounding) is as exact as any ellipse.
    closed_ = false;
    const double rm = r.magnitude();
    const double inv = 2.0 / rm - v.sqrMagnitude() / mu;
    const DVec3 h = DVec3::cross(r, v);
    const double hm = h.magnitude();
    if (!(mu > 0) || !(rm > 0) || !(inv > 0) || !(hm > 0)) return;
    const DVec3 ev = DVec3::cross(v, h) / mu - r / rm;
    ce_ = ev.magnitude();
    if (!(ce_ < 1.0)) return;
    ca_ = 1.0 / inv;
    cb_ = ca_ * std::sqrt(1.0 - ce_ * ce_);
    P_ = ce_ > 1e-12 ? ev / ce_ : r / rm;
    Q_ = DVec3::cross(h / hm, P_);
    const double E0 = std::atan2(DVec3::dot(r, Q_) / cb_, DVec3::dot(r, P_) / ca_ + ce_);
    M0_ = E0 - ce_ * std::sin(E0);
    n_ = std::sqrt(mu / (ca_ * ca_ * ca_));
    closed_ = std::isfinite(M0_) && std::isfinite(n_);
}

void AnalyticCoast::advance(double dt) {
    if (!active_) return;
    elapsed_ += dt;
    if (!closed_) {
        TrajectoryPrediction::propagate(mu_, r0_, v0_, elapsed_, r_, v_);
        return;
    }
    constexpr double kTwoPi = 6.283185307179586;
    const double M = std::remainder(M0_ + n_ * elapsed_, kTwoPi);
    // Kepler's equation by Newton's steps from Danby's start: a few steps for any e below 1.
    double E = M + 0.85 * ce_ * (std::sin(M) < 0 ? -1.0 : 1.0);
    for (int i = 0; i < 30; ++i) {
        const double step = (E - ce_ * std::sin(E) - M) / (1.0 - ce_ * std::cos(E));
        E -= step;
        if (std::fabs(step) < 1e-15) break;
    }
    const double c = std::cos(E), s = std::sin(E);
    r_ = P_ * (ca_ * (c - ce_)) + Q_ * (cb_ * s);
    const double rate = n_ / (1.0 - ce_ * c);
    v_ = P_ * (-ca_ * s * rate) + Q_ * (cb_ * c * rate);
}

float AnalyticCoast::eccentricAnomaly() const {
    if (!(a_ > 0) || !(b_ > 0)) return 0.0f;
    // The place on the plane is (c − a·cos E, 0, b·sin E).
    const double p = DVec3::dot(r_, p_), s = DVec3::dot(r_, s_);
    return float(std::atan2(s / b_, (c_ - p) / a_));
}

} // namespace ZelvarG
