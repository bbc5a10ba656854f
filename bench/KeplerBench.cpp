// State vector <-> orbital elements: KeplerMath against a plain double-precision textbook
// conversion (Curtis, Algorithms 4.2 and 4.5) on the same random bound orbits.
#include "flight/KeplerMath.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

using ZelvarG::KeplerMath;
using ZelvarG::OrbitalElements;
using zelvar::Vec3;

constexpr double kPi = 3.14159265358979323846;
// Gravitational parameter G * M, about 3.53e12. It is rounded to float once and that value goes to
// both conversions, so neither gains from a more exact constant.
const float kMu = 5.2915793e22f * 6.67408e-11f;
// Orbits converted per benchmark iteration; the reported rates multiply the iteration count by
// this.
constexpr std::size_t kBatch = 4096;

struct D3 {
    double x, y, z;
};
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator*(D3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double len(D3 a) { return std::sqrt(dot(a, a)); }

/// Textbook elements: right-handed frame with z the pole, radians, true anomaly.
struct Textbook {
    double h, e, i, node, arg, theta;
};

// Needs an orbit that is neither circular, nor in the reference plane, nor a straight line: e, nl
// or hl would be zero and the divisions would give NaN. The ranges sampled in orbits() keep clear
// of all three.
Textbook textbookFromState(D3 r, D3 v, double mu) {
    // vr is the radial speed. Its sign later tells the outbound half of the orbit from the inbound
    // one.
    const double rl = len(r), vr = dot(r, v) / rl;
    const D3 h = cross(r, v);
    const double hl = len(h);
    // The pole crossed with h, which points to the ascending node. It has no z part because it
    // lies in the reference plane.
    const D3 n{-h.y, h.x, 0};
    const double nl = len(n);
    // The eccentricity vector: it points to periapsis and its length is the eccentricity.
    const D3 ev = (r * (dot(v, v) - mu / rl) - v * (rl * vr)) * (1 / mu);
    const double e = len(ev);
    Textbook t;
    t.h = hl;
    t.e = e;
    t.i = std::acos(h.z / hl);
    t.node = std::acos(n.x / nl);
    // acos gives only 0 to pi, so each angle needs a second test to find its half of the circle.
    // For n = (0, -1, 0) acos gives 90 degrees, and the negative y turns that into 270. The
    // periapsis below the plane (ev.z < 0) and inward motion (vr < 0) do the same for the other
    // two angles.
    if (n.y < 0) t.node = 2 * kPi - t.node;
    t.arg = std::acos(dot(n, ev) / (nl * e));
    if (ev.z < 0) t.arg = 2 * kPi - t.arg;
    t.theta = std::acos(dot(ev, r) / (e * rl));
    if (vr < 0) t.theta = 2 * kPi - t.theta;
    return t;
}

// Finds position and velocity within the orbit's own plane, then turns them into the reference
// frame along the axes P and Q.
void textbookToState(const Textbook& t, double mu, D3& r, D3& v) {
    const double p = t.h * t.h / mu;
    // The conic equation. At theta = 0 it gives p / (1 + e), the periapsis distance.
    const double rp = p / (1 + t.e * std::cos(t.theta));
    const double xp = rp * std::cos(t.theta), yp = rp * std::sin(t.theta);
    const double vxp = -mu / t.h * std::sin(t.theta), vyp = mu / t.h * (t.e + std::cos(t.theta));
    const double cO = std::cos(t.node), sO = std::sin(t.node), cw = std::cos(t.arg), sw = std::sin(t.arg),
                 ci = std::cos(t.i), si = std::sin(t.i);
    // P points to periapsis and Q lies 90 degrees ahead of it in the direction of motion. With all
    // three angles zero they are the plain x and y axes.
    const D3 P{cO * cw - sO * sw * ci, sO * cw + cO * sw * ci, sw * si};
    const D3 Q{-cO * sw - sO * cw * ci, -sO * sw + cO * cw * ci, cw * si};
    r = {xp * P.x + yp * Q.x, xp * P.y + yp * Q.y, xp * P.z + yp * Q.z};
    v = {vxp * P.x + vyp * Q.x, vxp * P.y + vyp * Q.y, vxp * P.z + vyp * Q.z};
}

/// Random bound states (world frame, floats), eccentricity 0.01–0.95, generic planes.
struct Orbits {
    // Parallel arrays: index k is the same orbit in all four.
    std::vector<Vec3> pos, vel;
    std::vector<OrbitalElements> elements;
    std::vector<Textbook> textbook;
};

// Built once, on the first call, and shared by every benchmark here. The fixed seed gives the same
// orbits on each run.
const Orbits& orbits() {
    static const Orbits o = [] {
        Orbits out;
        std::mt19937 rng(99);
        std::uniform_real_distribution<double> ecc(0.01, 0.95), inc(0.5, 179.5), ang(0, 2 * kPi), peri(6.5e5, 4e6);
        for (std::size_t k = 0; k < kBatch; ++k) {
            Textbook t;
            t.e = ecc(rng);
            // From h² = mu * p with p = rp * (1 + e), so the periapsis distance can be drawn
            // directly and every orbit stays bound.
            t.h = std::sqrt(kMu * peri(rng) * (1 + t.e));
            t.i = inc(rng) * kPi / 180;
            t.node = ang(rng);
            t.arg = ang(rng);
            t.theta = ang(rng);
            D3 r, v;
            textbookToState(t, kMu, r, v);
            // The textbook frame is our Kepler frame: world (x, y, z) = Kepler (x, z, y).
            out.pos.push_back({float(r.x), float(r.z), float(r.y)});
            out.vel.push_back({float(v.x), float(v.z), float(v.y)});
        }
        // Both sets of elements are worked out again from the rounded float states, not taken from
        // the sampled t, so both conversions start from the same input. The y and z swap undoes
        // the one above.
        for (std::size_t k = 0; k < kBatch; ++k) {
            const Vec3 p = out.pos[k], v = out.vel[k];
            out.elements.push_back(KeplerMath::FindKeplarianOrbitalElements({p.x, p.z, p.y}, {v.x, v.z, v.y}, kMu, "P"));
            out.textbook.push_back(textbookFromState({p.x, p.z, p.y}, {v.x, v.z, v.y}, kMu));
        }
        return out;
    }();
    return o;
}

/// Largest relative position error over the batch after state -> elements -> state.
double keplerRoundTripError() {
    const Orbits& o = orbits();
    double worst = 0;
    for (std::size_t k = 0; k < kBatch; ++k) {
        // Comes back in world axes and is compared with pos as it stands, whereas the textbook
        // result below is in the Kepler frame and needs pos swapped first.
        const Vec3 back = KeplerMath::PositionFromEllipticalOrbitalElements(o.elements[k]);
        // Widened to double before subtracting, so the difference itself adds no float rounding.
        const D3 d{double(back.x) - o.pos[k].x, double(back.y) - o.pos[k].y, double(back.z) - o.pos[k].z};
        worst = std::max(worst, len(d) / len(D3{o.pos[k].x, o.pos[k].y, o.pos[k].z}));
    }
    return worst;
}

double textbookRoundTripError() {
    const Orbits& o = orbits();
    double worst = 0;
    for (std::size_t k = 0; k < kBatch; ++k) {
        D3 r, v;
        textbookToState(o.textbook[k], kMu, r, v);
        const D3 p{o.pos[k].x, o.pos[k].z, o.pos[k].y};
        worst = std::max(worst, len(r - p) / len(p));
    }
    return worst;
}

void keplerStateToElements() {
    const Orbits& o = orbits();
    for (std::size_t k = 0; k < kBatch; ++k) {
        const Vec3 p = o.pos[k], v = o.vel[k];
        OrbitalElements oe = KeplerMath::FindKeplarianOrbitalElements({p.x, p.z, p.y}, {v.x, v.z, v.y}, kMu, "P");
        benchmark::DoNotOptimize(oe);
    }
}

void textbookStateToElements() {
    const Orbits& o = orbits();
    for (std::size_t k = 0; k < kBatch; ++k) {
        const Vec3 p = o.pos[k], v = o.vel[k];
        Textbook t = textbookFromState({p.x, p.z, p.y}, {v.x, v.z, v.y}, kMu);
        benchmark::DoNotOptimize(t);
    }
}

void keplerElementsToState() {
    const Orbits& o = orbits();
    for (std::size_t k = 0; k < kBatch; ++k) {
        // Position and velocity are both asked for because textbookToState delivers both in one
        // call; otherwise the two sides would do unequal work.
        Vec3 p = KeplerMath::PositionFromEllipticalOrbitalElements(o.elements[k]);
        Vec3 v = KeplerMath::VelocityFromOrbitalElements(o.elements[k], kMu);
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(v);
    }
}

/// Velocity alone, each from other elements than the call before: no rotation to share.
void keplerVelocityAlone() {
    const Orbits& o = orbits();
    for (std::size_t k = 0; k < kBatch; ++k) {
        Vec3 v = KeplerMath::VelocityFromOrbitalElements(o.elements[k], kMu);
        benchmark::DoNotOptimize(v);
    }
}

void textbookElementsToState() {
    const Orbits& o = orbits();
    for (std::size_t k = 0; k < kBatch; ++k) {
        D3 r, v;
        textbookToState(o.textbook[k], kMu, r, v);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(v);
    }
}

template <void (*Run)()>
void BM_Batch(benchmark::State& state) {
    // Forces the shared batch to be built before timing starts, or the first iteration would pay
    // for it.
    orbits();
    for (auto _ : state) Run();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kBatch));
}

/// Both conversions timed in the same loop, so the ratio compares like with like.
template <void (*Ours)(), void (*Theirs)()>
void BM_SideBySide(benchmark::State& state) {
    orbits();
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, theirs{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Ours();
        const auto t1 = Clock::now();
        Theirs();
        // t1 ends one measurement and starts the other, so a slow spell of the machine tends to
        // hit both sides alike.
        ours += t1 - t0;
        theirs += Clock::now() - t1;
    }
    const double n = double(state.iterations()) * double(kBatch);
    const double oursPerS = n / std::chrono::duration<double>(ours).count();
    const double theirsPerS = n / std::chrono::duration<double>(theirs).count();
    state.counters["kepler_per_s"] = oursPerS;
    state.counters["textbook_per_s"] = theirsPerS;
    // Above 1 means KeplerMath is faster. For err_ratio below, above 1 means its error is the
    // larger.
    state.counters["speed_ratio"] = oursPerS / theirsPerS;
    // Worked out after the loop, so it costs no measured time. It is the worst position error of
    // the full round trip, whichever direction was timed.
    const double ourErr = keplerRoundTripError(), theirErr = textbookRoundTripError();
    state.counters["kepler_roundtrip_err"] = ourErr;
    state.counters["textbook_roundtrip_err"] = theirErr;
    state.counters["err_ratio"] = ourErr / theirErr;
}

} // namespace

BENCHMARK(BM_Batch<keplerStateToElements>)->Name("Kepler/StateToElements/KeplerMath");
BENCHMARK(BM_Batch<textbookStateToElements>)->Name("Kepler/StateToElements/TextbookDouble");
BENCHMARK(BM_Batch<keplerElementsToState>)->Name("Kepler/ElementsToState/KeplerMath");
BENCHMARK(BM_Batch<textbookElementsToState>)->Name("Kepler/ElementsToState/TextbookDouble");
BENCHMARK(BM_Batch<keplerVelocityAlone>)->Name("Kepler/VelocityAlone/KeplerMath");
BENCHMARK(BM_SideBySide<keplerStateToElements, textbookStateToElements>)->Name("Kepler/StateToElements/SideBySide");
BENCHMARK(BM_SideBySide<keplerElementsToState, textbookElementsToState>)->Name("Kepler/ElementsToState/SideBySide");
