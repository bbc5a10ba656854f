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
}

void AnalyticCoast::advance(double dt) {
    if (!active_) return;
    elapsed_ += dt;
    TrajectoryPrediction::propagate(mu_, r0_, v0_, elapsed_, r_, v_);
}

float AnalyticCoast::eccentricAnomaly() const {
    if (!(a_ > 0) || !(b_ > 0)) return 0.0f;
    // The place on the plane is (c − a·cos E, 0, b·sin E).
    const double p = DVec3::dot(r_, p_), s = DVec3::dot(r_, s_);
    return float(std::atan2(s / b_, (c_ - p) / a_));
}

} // namespace ZelvarG
