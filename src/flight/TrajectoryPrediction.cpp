/*
 * Predicts a craft's path as a chain of conics, each around a single body. bodiesOf turns file
 * definitions into a list with parents ahead of their children, and the constructor adds a table
 * of time against anomaly for bodies on closed orbits. predict then samples the craft with
 * propagate and the orbiting bodies with bodyState, narrows down the first boundary crossing and
 * re-expresses the state around the next body. The tables are filled only in the constructor, so
 * predictions just read them. Times passed in must count from the same zero at which the starting
 * anomalies hold.
 */
#include "flight/TrajectoryPrediction.h"

#include "flight/KeplerMath.h"
#include "flight/SolarSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZelvarG {

using zelvar::DVec3;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kInf = std::numeric_limits<double>::infinity();
// Samples per patch: at the Moon's distance a transfer moves some 200 km between samples,
// a tenth of the Moon's influence radius.
constexpr int kSamples = 200;
// Each halving doubles the precision of an event time: a 100 s sample step shrinks to about 1e-10
// s after 40.
constexpr int kBisections = 40;

// Stumpff functions, which let propagate use one formula for ellipses (z > 0), hyperbolas (z < 0)
// and parabolas (z = 0). Near zero the closed forms become 0/0, so the first two series terms take
// over; at |z| = 1e-6 the first term dropped from c2 is only about 1e-15.
void stumpff(double z, double& c2, double& c3) {
    if (z > 1e-6) {
        const double s = std::sqrt(z);
        c2 = (1.0 - std::cos(s)) / z;
        c3 = (s - std::sin(s)) / (s * z);
    } else if (z < -1e-6) {
        const double s = std::sqrt(-z);
        c2 = (1.0 - std::cosh(s)) / z;
        c3 = (std::sinh(s) - s) / (s * -z);
    } else {
        c2 = 0.5 - z / 24.0;
        c3 = 1.0 / 6.0 - z / 120.0;
    }
}

// A vector too short to have a direction gives zero instead of a division by zero; burnVector
// relies on this when the craft is at rest or moving straight along r.
DVec3 unit(DVec3 v) {
    const double m = v.magnitude();
    return m > 1e-12 ? v / m : DVec3{};
}

// Time until the distance from the focus grows to R, moving forward; infinite when it never does.
double timeToRadius(double mu, DVec3 r, DVec3 v, double R) {
    const double rm = r.magnitude();
    if (rm >= R) return 0.0;
    const double alpha = 2.0 / rm - v.sqrMagnitude() / mu;
    const DVec3 ev = (r * (v.sqrMagnitude() - mu / rm) - v * DVec3::dot(r, v)) / mu;
    const double e = ev.magnitude();
    const bool outward = DVec3::dot(r, v) >= 0.0;
    if (alpha > 1e-15) {
        const double a = 1.0 / alpha;
        // An apoapsis below R means the radius is out of reach. A circle has no periapsis to
        // measure the anomaly from, and e would be a zero divisor below.
        if (a * (1.0 + e) < R || e < 1e-12) return kInf;
        const double n = std::sqrt(mu * alpha * alpha * alpha);
        // Inverts d = a(1 − e·cos E). Rounding at an apsis can push the cosine just past ±1, where
        // acos would return NaN, hence the clamp.
        auto anomaly = [&](double d) { return std::acos(std::clamp((1.0 - d / a) / e, -1.0, 1.0)); };
        // acos cannot tell the inbound half of the orbit from the outbound one. A negative anomaly
        // marks a craft still falling, so the difference below includes the time down to periapsis
        // and back up.
        const double E0 = outward ? anomaly(rm) : -anomaly(rm);
        const double ER = anomaly(R);
        return ((ER - e * std::sin(ER)) - (E0 - e * std::sin(E0))) / n;
    }
    if (alpha < -1e-15 && e > 1.0) {
        const double a = -1.0 / alpha;
        const double n = std::sqrt(mu / (a * a * a));
        auto anomaly = [&](double d) { return std::acosh(std::max(1.0, (1.0 + d / a) / e)); };
        const double F0 = outward ? anomaly(rm) : -anomaly(rm);
        const double FR = anomaly(R);
        return ((e * std::sinh(FR) - FR) - (e * std::sinh(F0) - F0)) / n;
    }
    // Close to a parabola neither anomaly formula is usable. Infinity drops out of the std::min in
    // predict, leaving the window to its other limits.
    return kInf;
}

} // namespace

std::vector<TrajectoryPrediction::Body> TrajectoryPrediction::bodiesOf(const SolarSystemDef& def) {
    std::vector<Body> out;
    for (const BodyDef& d : def.bodies) {
        Body b;
        b.name = d.name;
        // Searches only the bodies already converted, so a parent has to be listed first;
        // otherwise the body keeps parent −1 and is treated as central.
        for (std::size_t i = 0; i < out.size(); ++i)
            if (out[i].name == d.orbits) b.parent = int(i);
        b.mu = SolarSystem::mass(d) * double(KeplerMath::G);
        b.radius = d.radius;
        b.soi = d.influenceDistance;
        // With no distance given, uses a·(m/M)^0.4, recovering the parent's mass from its mu. For
        // a = 4e8 m and a mass ratio of 0.01 this gives about 6.3e7 m. A body without a parent
        // gets the very large fallback below instead.
        if (b.soi == 0 && b.parent >= 0)
            b.soi = d.orbit.semiMajorAxis * std::pow(SolarSystem::mass(d) / (out[std::size_t(b.parent)].mu / double(KeplerMath::G)), 0.4);
        if (b.soi == 0) b.soi = 1e13;
        b.semiMajorAxis = d.orbit.semiMajorAxis;
        b.eccentricity = d.orbit.eccentricity;
        b.inclination = d.orbit.inclination;
        b.longitudeOfAscendingNode = d.orbit.longitudeOfAscendingNode;
        b.argumentOfPeriapsis = d.orbit.argumentOfPeriapsis;
        b.eccentricAnomaly = d.orbit.eccentricAnomaly;
        out.push_back(b);
    }
    return out;
}

TrajectoryPrediction::TrajectoryPrediction(std::vector<Body> bodies) : bodies_(std::move(bodies)) {
    tables_.resize(bodies_.size());
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        const Body& b = bodies_[i];
        // Skipped bodies keep an empty table, which the other methods read as "does not move":
        // bodyState returns zeros and predict leaves them out of the children it tests.
        if (b.parent < 0 || b.parent >= int(bodies_.size()) || b.semiMajorAxis <= 0 || b.eccentricity >= 1) continue;
        const double mu = bodies_[std::size_t(b.parent)].mu, a = b.semiMajorAxis, e = b.eccentricity;
        // Seconds per radian of anomaly at E.
        auto rate = [&](double E) {
            const double r = a * (1.0 - e * std::cos(E));
            // This rate is not Kepler's equation; the two agree all along the orbit only when it
            // is circular, so an eccentric body's period differs from 2π·sqrt(a³/mu). bodyState
            // uses the same rate for its velocity, and changing one without the other would make
            // velocity disagree with the motion of the position.
            const double speed = std::sqrt(std::max(1e-30, (2.0 / r - 1.0 / a) * mu));
            return a / speed;
        };
        std::vector<double>& t = tables_[i];
        t.assign(kTable + 1, 0.0);
        const double h = 2.0 * kPi / kTable;
        for (int k = 0; k < kTable; ++k) {
            const double E = b.eccentricAnomaly - k * h;
            // Simpson's rule over one step of falling anomaly. The rate is positive, so the times
            // increase, as the binary search in anomalyAt requires, and the last entry is the full
            // period.
            t[std::size_t(k) + 1] = t[std::size_t(k)] + h / 6.0 * (rate(E) + 4.0 * rate(E - h / 2) + rate(E - h));
        }
    }
}

// Returns the first match, or −1, which predict answers with an empty list and bodyState with
// zeros.
int TrajectoryPrediction::find(const std::string& name) const {
    for (std::size_t i = 0; i < bodies_.size(); ++i)
        if (bodies_[i].name == name) return int(i);
    return -1;
}

double TrajectoryPrediction::anomalyAt(int i, double t) const {
    const Body& b = bodies_[std::size_t(i)];
    const std::vector<double>& table = tables_[std::size_t(i)];
    if (table.empty()) return b.eccentricAnomaly;
    const double period = table.back();
    // floor rather than truncation keeps the remainder non-negative for times before zero: t = −10
    // with a period of 100 gives revs = −1 and rem = 90.
    const double revs = std::floor(t / period);
    const double rem = t - revs * period;
    const auto it = std::upper_bound(table.begin(), table.end(), rem);
    // Picks the table interval k−1 to k that holds rem. The upper limit matters when rounding
    // makes rem equal the period: upper_bound then returns the end, one past the last valid index.
    const std::size_t k = std::min<std::size_t>(std::size_t(std::max<long>(1, it - table.begin())), kTable);
    const double t0 = table[k - 1], t1 = table[k];
    const double f = t1 > t0 ? (rem - t0) / (t1 - t0) : 0.0;
    const double theta = (double(k - 1) + f) * 2.0 * kPi / kTable;
    return b.eccentricAnomaly - (revs * 2.0 * kPi + theta);
}

void TrajectoryPrediction::bodyState(int i, double t, DVec3& r, DVec3& v) const {
    r = v = DVec3{};
    if (i < 0 || i >= int(bodies_.size()) || tables_[std::size_t(i)].empty()) return;
    const Body& b = bodies_[std::size_t(i)];
    const double a = b.semiMajorAxis, e = b.eccentricity, bb = a * std::sqrt(1.0 - e * e), c = a * e;
    const double E = anomalyAt(i, t);
    const double w = b.argumentOfPeriapsis * kDeg, O = b.longitudeOfAscendingNode * kDeg, inc = b.inclination * kDeg;
    const double k = std::cos(inc);
    // The game's orbit-plane to world rotation.
    auto toWorld = [&](double p, double s) {
        const double l = s * std::sin(w) - p * std::cos(w);
        const double m = p * std::sin(w) + s * std::cos(w);
        return DVec3{std::cos(O) * l + k * std::sin(O) * m, -std::sin(inc) * m, std::sin(O) * l - k * std::cos(O) * m};
    };
    // Measured from the focus rather than the ellipse's centre, hence the shift by c; the length
    // of the result is a(1 − e·cos E). The velocity below is the derivative of this expression by
    // E, times the negative dE/dt.
    r = toWorld(c - a * std::cos(E), bb * std::sin(E));
    const double mu = bodies_[std::size_t(b.parent)].mu;
    const double dist = a * (1.0 - e * std::cos(E));
    const double dEdt = -std::sqrt(std::max(0.0, (2.0 / dist - 1.0 / a) * mu)) / a;
    v = toWorld(a * std::sin(E), bb * std::cos(E)) * dEdt;
}

void TrajectoryPrediction::propagate(double mu, DVec3 r0, DVec3 v0, double dt, DVec3& r, DVec3& v) {
    const double r0m = r0.magnitude();
    if (r0m <= 0.0 || mu <= 0.0) {
        r = r0 + v0 * dt;
        v = v0;
        return;
    }
    const double sqmu = std::sqrt(mu);
    const double rv = DVec3::dot(r0, v0) / sqmu;
    const double alpha = 2.0 / r0m - v0.sqrMagnitude() / mu;
    if (alpha > 1e-15) {
        // Whole revolutions change nothing and only slow the solution down.
        const double period = 2.0 * kPi / std::sqrt(mu * alpha * alpha * alpha);
        dt = std::fmod(dt, period);
    }
    // sqrt(mu)·t as a function of the universal anomaly chi: increasing, with slope r.
    double c2 = 0.5, c3 = 1.0 / 6.0, rm = r0m, z = 0;
    // Besides returning the scaled time, this updates z, c2, c3 and rm for the given anomaly. The
    // Newton step divides by that rm, and the closing formulas read the others.
    auto timeOf = [&](double x) {
        z = alpha * x * x;
        stumpff(z, c2, c3);
        rm = x * x * c2 + rv * x * (1.0 - z * c3) + r0m * (1.0 - z * c2);
        return x * x * x * c3 + rv * x * x * c2 + r0m * x * (1.0 - z * c3);
    };
    const double target = sqmu * dt;
    // Bracket the root, then Newton steps that fall back to halving when they leave it.
    double lo = 0.0, hi = 0.0;
    // The slope of the time function is the distance, so dividing by the starting distance gives a
    // first estimate, exact for a circular orbit. Doubling then widens it until the root is
    // bracketed.
    const double guess = std::max(1e-9, std::fabs(target) / r0m);
    if (target > 0) {
        hi = guess;
        for (int it = 0; it < 200 && timeOf(hi) < target; ++it) {
            lo = hi;
            hi *= 2.0;
        }
    } else if (target < 0) {
        lo = -guess;
        for (int it = 0; it < 200 && timeOf(lo) > target; ++it) {
            hi = lo;
            lo *= 2.0;
        }
    }
    double chi = target > 0 ? lo + 0.5 * (hi - lo) : hi - 0.5 * (hi - lo);
    if (target == 0) chi = 0;
    for (int it = 0; it < 100 && target != 0; ++it) {
        const double F = timeOf(chi) - target;
        if (F > 0) hi = chi;
        else lo = chi;
        double next = rm > 0 ? chi - F / rm : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (std::fabs(next - chi) < 1e-12 * (1.0 + std::fabs(chi)) || hi - lo < 1e-12 * (1.0 + std::fabs(chi))) {
            chi = next;
            break;
        }
        chi = next;
    }
    // Refreshes c2, c3 and z, since the loop can leave with a chi it has not evaluated yet.
    timeOf(chi);
    // Lagrange coefficients: the new state is a combination of r0 and v0. With mu, |r0| and |v0|
    // all 1 on a circle, a quarter turn (dt = π/2) gives chi = π/2, f = 0 and g = 1, so the craft
    // stands where v0 pointed.
    const double f = 1.0 - chi * chi / r0m * c2;
    const double g = dt - chi * chi * chi / sqmu * c3;
    r = r0 * f + v0 * g;
    rm = r.magnitude();
    const double gdot = 1.0 - chi * chi / rm * c2;
    const double fdot = sqmu / (rm * r0m) * chi * (z * c3 - 1.0);
    v = r0 * fdot + v0 * gdot;
}

DVec3 TrajectoryPrediction::burnVector(DVec3 r, DVec3 v, double prograde, double normal, double radial) {
    const DVec3 p = unit(v);
    const DVec3 n = unit(DVec3::cross(r, v));
    // Perpendicular to the velocity within the orbit plane, so it lines up with r only where the
    // motion has no radial part.
    const DVec3 out = DVec3::cross(p, n);
    return p * prograde + n * normal + out * radial;
}

void TrajectoryPrediction::apsides(double mu, DVec3 r, DVec3 v, double& periapsis, double& apoapsis) {
    const double rm = r.magnitude();
    const DVec3 h = DVec3::cross(r, v);
    const DVec3 ev = (r * (v.sqrMagnitude() - mu / rm) - v * DVec3::dot(r, v)) / mu;
    const double e = ev.magnitude();
    const double p = h.sqrMagnitude() / mu;
    periapsis = p / (1.0 + e);
    // Open conics get minus infinity, which passes any "below this distance" test; callers must
    // check that the orbit is closed before comparing, as predict does with alpha.
    apoapsis = e < 1.0 ? p / (1.0 - e) : -kInf;
}

std::vector<TrajectoryPrediction::Patch> TrajectoryPrediction::predict(int body, DVec3 r, DVec3 v, double t0,
                                                                       double horizon, int maxPatches) const {
    std::vector<Patch> patches;
    if (body < 0 || body >= int(bodies_.size())) return patches;
    const double stop = t0 + horizon;
    double t = t0;
    int cur = body;
    for (int k = 0; k < maxPatches && t < stop; ++k) {
        const Body& B = bodies_[std::size_t(cur)];
        Patch P;
        P.body = cur;
        P.t0 = t;
        P.r0 = r;
        P.v0 = v;
        apsides(B.mu, r, v, P.periapsis, P.apoapsis);
        const bool hasParent = B.parent >= 0 && B.soi > 0;
        const double rm = r.magnitude();
        const double alpha = 2.0 / rm - v.sqrMagnitude() / B.mu;
        double window = stop - t;
        if (alpha > 1e-15) window = std::min(window, 2.0 * kPi / std::sqrt(B.mu * alpha * alpha * alpha));
        // The margin puts the exit inside the sampled span instead of on its very edge, where
        // rounding could hide it: an exit at 10,000 s is searched for up to 10,002 s.
        if (hasParent) window = std::min(window, timeToRadius(B.mu, r, v, B.soi) * 1.0001 + 1.0);

        std::vector<int> children;
        // Only bodies directly orbiting the current one count; others come into play after the
        // craft changes body.
        for (std::size_t c = 0; c < bodies_.size(); ++c)
            if (bodies_[c].parent == cur && !tables_[c].empty()) children.push_back(int(c));

        // A closed conic whose distances from the body never reach the surface, the edge of the
        // sphere or the band any child's sphere sweeps can meet nothing: no need to search it.
        if (alpha > 1e-15 && P.periapsis > B.radius && (!hasParent || P.apoapsis < B.soi)) {
            bool apart = true;
            for (int c : children) {
                // For a circular child orbit of 4e8 m with a 6e7 m sphere the band is 3.4e8 to
                // 4.6e8 m: an apoapsis of 3e8 m stays clear, one of 3.5e8 m needs the search.
                const Body& C = bodies_[std::size_t(c)];
                const double nearest = C.semiMajorAxis * (1.0 - C.eccentricity) - C.soi;
                const double farthest = C.semiMajorAxis * (1.0 + C.eccentricity) + C.soi;
                if (!(P.apoapsis < nearest || P.periapsis > farthest)) apart = false;
            }
            if (apart) {
                P.t1 = t + window;
                P.end = End::None;
                P.periapsisReached = true;
                patches.push_back(P);
                break;
            }
        }

        // Signed distances to every boundary: impact, leaving, entering each child.
        const std::size_t nf = 2 + children.size();
        auto measure = [&](double tt, std::vector<double>& f) {
            DVec3 rr, vv;
            propagate(B.mu, P.r0, P.v0, tt - P.t0, rr, vv);
            const double d = rr.magnitude();
            f[0] = d - B.radius;
            // Without a parent there is no sphere to leave, and a constant positive value can
            // never register as a crossing.
            f[1] = hasParent ? B.soi - d : 1.0;
            for (std::size_t c = 0; c < children.size(); ++c) {
                DVec3 pc, vc;
                bodyState(children[c], tt, pc, vc);
                f[2 + c] = (rr - pc).magnitude() - bodies_[std::size_t(children[c])].soi;
            }
        };
        std::vector<double> prev(nf), now(nf), mid(nf);
        measure(t, prev);
        double te = -1;
        int which = -1;
        const double dt = window / kSamples;
        for (int j = 1; j <= kSamples && which < 0; ++j) {
            const double tj = t + dt * j;
            measure(tj, now);
            for (std::size_t q = 0; q < nf; ++q) {
                // Only a change from positive to zero or below counts. A craft that has just
                // switched body starts practically on a sphere's edge and is moving away from it,
                // so the edge it came through does not fire again.
                if (!(prev[q] > 0.0 && now[q] <= 0.0)) continue;
                double lo = tj - dt, hi = tj;
                for (int it = 0; it < kBisections; ++it) {
                    const double m = 0.5 * (lo + hi);
                    measure(m, mid);
                    (mid[q] > 0.0 ? lo : hi) = m;
                }
                // Several boundaries may be crossed within one sample step; the earliest wins, and
                // a tie keeps the lower index, so impact goes first. hi is the side where the
                // crossing has already happened.
                if (which < 0 || hi < te) {
                    te = hi;
                    which = int(q);
                }
            }
            prev.swap(now);
        }
        if (which < 0) {
            P.t1 = t + window;
            P.end = End::None;
            P.periapsisReached = alpha > 1e-15 || DVec3::dot(r, v) < 0.0;
            patches.push_back(P);
            break;
        }
        DVec3 re, ve;
        propagate(B.mu, P.r0, P.v0, te - P.t0, re, ve);
        P.t1 = te;
        P.periapsisReached = DVec3::dot(r, v) < 0.0 && DVec3::dot(re, ve) >= 0.0;
        if (which == 0) {
            P.end = End::Impact;
            patches.push_back(P);
            break;
        }
        if (which == 1) {
            P.end = End::Exit;
            DVec3 pb, vb;
            bodyState(cur, te, pb, vb);
            // Adding the body's own state at the same instant re-expresses the craft relative to
            // the parent; entering a child subtracts instead. Both must use te, or the path would
            // jump between patches.
            r = re + pb;
            v = ve + vb;
            cur = B.parent;
        } else {
            P.end = End::Enter;
            const int c = children[std::size_t(which - 2)];
            DVec3 pc, vc;
            bodyState(c, te, pc, vc);
            r = re - pc;
            v = ve - vc;
            cur = c;
        }
        patches.push_back(P);
        // The next patch starts exactly where this one ended. If maxPatches is used up here, the
        // list ends with an Enter or Exit patch that has no successor.
        t = te;
    }
    return patches;
}

} // namespace ZelvarG
