/*
 * Makes an 8-bit height map and a colour map from a PlanetLook and keeps them in memory and, when
 * cacheFolder is set, on disk. shared tries memory, then a file that decode accepts, and only then
 * generate, whose result it writes back. generate lets one terrain function fill float elevations
 * and colours, then flattens the poles and rounds to bytes on the scale from heightScale; decode
 * recomputes that scale instead of storing it. A change to the terrain code needs a new
 * kGeneratorVersion, or files made before it would still be accepted.
 */
#include "planet/PlanetMaps.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>
#include <tuple>
#include <vector>

namespace ZelvarG {

namespace {

using zelvar::Vec3;

// Unsigned arithmetic wraps by definition, so negative coordinates are fine. The rotations between
// the coordinates keep swapped ones, such as (1, 2, 3) and (3, 2, 1), from simply cancelling to
// the same value.
uint32_t hash3(int x, int y, int z, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u;
    h ^= uint32_t(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= uint32_t(y) * 0xC2B2AE3Du;
    h = (h << 11) | (h >> 21);
    h ^= uint32_t(z) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Uses the low 24 bits, which a float holds exactly: 0 gives -1 and 0xffffff about 1.
float lattice(int x, int y, int z, uint32_t seed) { return float(hash3(x, y, z, seed) & 0xffffffu) / float(0x7fffff) - 1.0f; }

// First and second derivatives are zero at 0 and 1, so neighbouring noise cells meet without a
// visible crease.
float smooth(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

/// Value noise in [-1, 1].
float noise(Vec3 p, uint32_t seed) {
    // floor, not a cast, picks the cell: -0.3 belongs to cell -1 with fraction 0.7, while
    // truncation would put it in cell 0 with a negative fraction.
    const float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const int x = int(fx), y = int(fy), z = int(fz);
    const float tx = smooth(p.x - fx), ty = smooth(p.y - fy), tz = smooth(p.z - fz);
    auto l = [](float a, float b, float t) { return a + (b - a) * t; };
    const float c00 = l(lattice(x, y, z, seed), lattice(x + 1, y, z, seed), tx);
    const float c10 = l(lattice(x, y + 1, z, seed), lattice(x + 1, y + 1, z, seed), tx);
    const float c01 = l(lattice(x, y, z + 1, seed), lattice(x + 1, y, z + 1, seed), tx);
    const float c11 = l(lattice(x, y + 1, z + 1, seed), lattice(x + 1, y + 1, z + 1, seed), tx);
    return l(l(c00, c10, ty), l(c01, c11, ty), tz);
}

float fbm(Vec3 p, int octaves, uint32_t seed, float gain = 0.5f) {
    float sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += noise(p, seed + uint32_t(i) * 101u) * amp;
        norm += amp;
        amp *= gain;
        // The factor just off 2 and the shift keep the octaves' lattice points from lining up,
        // which would show as a regular pattern.
        p = p * 2.03f + Vec3{17.1f, -9.3f, 4.7f};
    }
    // Dividing by the summed amplitudes keeps the range of a single octave whatever the count;
    // three octaves at gain 0.5 divide by 1.75.
    return sum / norm;
}

/// Sharp crests where the noise crosses zero, in [0, 1].
float ridged(Vec3 p, int octaves, uint32_t seed) {
    float sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        float r = 1.0f - std::fabs(noise(p, seed + 7u + uint32_t(i) * 131u));
        // Squaring narrows the crest: noise 0 gives 1, but noise 0.5 only 0.25.
        sum += r * r * amp;
        norm += amp;
        amp *= 0.5f;
        p = p * 2.1f + Vec3{-3.3f, 8.9f, 1.3f};
    }
    return sum / norm;
}

// Row 0 is the -y pole and the last row stops one step short of +y. On a 1024 × 512 map, column
// 512 of row 256 is (1, 0, 0).
Vec3 direction(int x, int row, int w, int h) {
    const double lon = (double(x) / w - 0.5) * 2.0 * M_PI;
    const double lat = (double(row) / h - 0.5) * M_PI;
    return {float(std::cos(lat) * std::cos(lon)), float(std::sin(lat)), float(std::cos(lat) * std::sin(lon))};
}

// a and b must differ, since their distance is the divisor.
float smoothstep(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

Vec3 mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

/// Small deterministic generator for crater and volcano placement.
struct Lcg {
    uint64_t s;
    // Takes the top 24 bits, because the low bits of such a generator repeat after short periods.
    // The result is in [0, 1). Each call advances s, so adding or reordering calls changes
    // everything placed afterwards.
    float next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return float((s >> 40) & 0xffffff) / float(0x1000000);
    }
    Vec3 onSphere() {
        // Uniform height and uniform angle spread points evenly over the sphere's area; the max
        // guards the root against rounding below zero.
        float z = next() * 2.0f - 1.0f, a = next() * 6.2831853f, r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        return {r * std::cos(a), z, r * std::sin(a)};
    }
};

/// Angle from the pad's pole (+y) or the opposite one [rad]: both caps are flattened so that
/// the north pole, which the map reads across the row wrap from row 0, stays continuous.
float capAngle(Vec3 p) { return std::acos(std::clamp(std::fabs(p.y), 0.0f, 1.0f)); }

/// Runs fn(row) for every row, split over a few threads: every pixel depends on its own
/// position only, so the result is the same as one thread's.
template <class Fn> void forRows(int h, Fn fn) {
    // hardware_concurrency may return 0 when unknown; the clamp makes that one thread. With four
    // threads the caller takes rows 0, 4, 8 and the first extra thread 1, 5, 9, so fn may write
    // only to its own row.
    const int n = std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
    std::vector<std::thread> pool;
    for (int t = 1; t < n; ++t)
        pool.emplace_back([=] {
            for (int r = t; r < h; r += n) fn(r);
        });
    for (int r = 0; r < h; r += n) fn(r);
    // The row functions hold references to the caller's locals, so all threads must end before
    // this returns.
    for (auto& th : pool) th.join();
}

// Both lists are indexed by row × width + column and must have their full size before a terrain
// function runs.
struct Field {
    std::vector<float> e;   // elevation relative to the radius [m]
    std::vector<Vec3> col;  // surface colour
};

void terran(const PlanetLook& look, int w, int h, Field& f) {
    const uint32_t seed = uint32_t(look.seed);
    const float sea = look.oceanRadius > 0 ? look.oceanRadius - look.radius : look.lowest - 1.0f;
    forRows(h, [&](int r) {
        for (int x = 0; x < w; ++x) {
            const Vec3 p = direction(x, r, w, h);
            const float a = capAngle(p);
            // The last term favours land around both poles of the map, where the pads lie: it adds
            // 0.6 at the pole and about 0.22 at 0.3 rad.
            float c = fbm(p * 1.7f, 6, seed) - 0.06f + 0.6f * std::exp(-(a * a) / 0.09f);
            float e;
            if (c < 0.0f) {
                // c = -0.1 lies 940 m below the sea. The sea floor starts 40 m down and land 5 m
                // up, so the coast is a clear step.
                e = sea - 40.0f + c * 9000.0f;
            } else {
                // Zero up to c = 0.02, so hills and mountain ridges fade out before the shore.
                const float inland = smoothstep(0.02f, 0.25f, c);
                const float m = ridged(p * 5.0f, 5, seed + 3u);
                const float belt = smoothstep(-0.1f, 0.35f, fbm(p * 2.3f, 3, seed + 9u));
                e = sea + 5.0f + c * 900.0f + fbm(p * 14.0f, 4, seed + 5u) * 150.0f * inland +
                    m * m * 5200.0f * inland * belt;
            }
            const size_t i = size_t(r) * w + x;
            f.e[i] = e;
            // The noise shifts the value by at most about 0.06, which makes the edge of the ice
            // ragged.
            const float clim = std::fabs(p.x) + fbm(p * 6.0f, 3, seed + 11u) * 0.06f;
            Vec3 colour;
            if (e < sea) {
                colour = mix(look.oceanColor * 1.25f, look.oceanColor * 0.7f, smoothstep(0.0f, 3000.0f, sea - e));
            } else {
                const float t = smoothstep(0.0f, 2200.0f, e - sea);
                colour = mix(look.lowColor, look.highColor, t);
                const float dry = smoothstep(0.1f, 0.5f, fbm(p * 3.1f, 4, seed + 13u)) * (1.0f - std::fabs(p.x));
                // The order of the mixes decides what wins: beach sand covers dry land, snow above
                // 3300 m covers both, and the ice cap after them covers even the sea.
                colour = mix(colour, Vec3{0.72f, 0.62f, 0.42f}, dry * 0.6f);
                colour = mix(colour, Vec3{0.78f, 0.72f, 0.55f}, 1.0f - smoothstep(0.0f, 25.0f, e - sea));
                colour = mix(colour, look.iceColor, smoothstep(3300.0f, 3900.0f, e));
            }
            if (clim > look.iceLatitude) colour = look.iceColor;
            f.col[i] = colour;
        }
    });
}

// Lays down plains and highlands in parallel, then stamps the craters one after another. Craters
// overlap and cross rows, so they add to shared pixels and must stay on one thread in a fixed
// order.
void cratered(const PlanetLook& look, int w, int h, Field& f) {
    const uint32_t seed = uint32_t(look.seed);
    const float span = look.highest - look.lowest;
    forRows(h, [&](int r) {
        for (int x = 0; x < w; ++x) {
            const Vec3 p = direction(x, r, w, h);
            const float mare = smoothstep(0.05f, 0.3f, fbm(p * 1.3f, 4, seed + 1u));
            const size_t i = size_t(r) * w + x;
            f.e[i] = fbm(p * 4.0f, 6, seed) * span * 0.12f - mare * span * 0.12f;
            f.col[i] = mix(look.highColor, look.lowColor, mare) * (0.92f + 0.08f * fbm(p * 20.0f, 3, seed + 2u));
        }
    });
    // Craters: a power law of sizes, each a bowl with a raised rim and a bright ray of ejecta.
    Lcg rng{uint64_t(look.seed) * 7919u + 13u};
    const int count = 420;
    for (int k = 0; k < count; ++k) {
        const Vec3 c = rng.onSphere();
        // The sixth power makes large craters rare: a draw of 0.5 gives 0.0145 rad, 0.9 about
        // 0.097.
        const float size = 0.012f + 0.16f * std::pow(rng.next(), 6.0f); // angular radius [rad]
        const float depth = span * (0.06f + 0.3f * size / 0.17f);
        const float lat = std::asin(std::clamp(c.y, -1.0f, 1.0f));
        const float reach = size * 1.8f;
        // One extra row on each side makes up for the truncation to whole rows.
        const int r0 = std::max(0, int((lat - reach) / float(M_PI) * h + h * 0.5f) - 1);
        const int r1 = std::min(h - 1, int((lat + reach) / float(M_PI) * h + h * 0.5f) + 1);
        // Columns within reach of the centre's longitude (every column near a pole).
        const float lon = std::atan2(c.z, c.x);
        const float polar = std::cos(std::min(float(M_PI) * 0.5f, std::fabs(lat) + reach));
        // Columns crowd together towards the poles, so the same angle spans more of them: at 60°
        // latitude a reach of 0.1 rad takes 41 columns each way on a 1024 map. The loop stops at
        // half the map on each side, so no pixel gets the same crater twice.
        const int span2 = polar < 0.05f ? w : int(reach / polar / (2.0f * float(M_PI)) * w) + 2;
        const int xc = int((lon / (2.0f * float(M_PI)) + 0.5f) * w);
        for (int r = r0; r <= r1; ++r)
            for (int k = -std::min(span2, w / 2); k < std::min(span2, w - w / 2); ++k) {
                // The second w keeps the remainder positive for columns left of the map's edge.
                const int x = ((xc + k) % w + w) % w;
                const Vec3 p = direction(x, r, w, h);
                const float cosA = Vec3::dot(p, c);
                if (cosA < std::cos(reach)) continue;
                const float d = std::acos(std::clamp(cosA, -1.0f, 1.0f)) / size; // 1 at the rim
                // The floor is 0.75 depth down at the centre and both formulas give 0.25 depth up
                // at d = 1, so the rim has no step. At the cut-off of d = 1.8 the outer slope has
                // faded to practically nothing.
                const float e = d < 1.0f ? depth * (0.25f - (1.0f - d * d))
                                         : depth * 0.25f * std::exp(-((d - 1.0f) * (d - 1.0f)) / 0.04f);
                const size_t i = size_t(r) * w + x;
                f.e[i] += e;
                // Overlapping craters multiply their brightness, so a colour may pass 1 here;
                // byteOf limits it at the end.
                const float bright = d < 1.0f ? 0.85f + 0.1f * d : 1.0f + 0.25f * std::exp(-(d - 1.0f) * 3.0f);
                f.col[i] = f.col[i] * bright;
            }
    }
}

void desert(const PlanetLook& look, int w, int h, Field& f) {
    const uint32_t seed = uint32_t(look.seed);
    Lcg rng{uint64_t(look.seed) * 104729u + 7u};
    // A canyon along part of a great circle and a handful of shield volcanoes.
    Vec3 canyonAxis = rng.onSphere();
    // Perpendicular to the axis, so it points to a place on the canyon's great circle; the canyon
    // is deepest around it and missing on the far side.
    Vec3 canyonStart = Vec3::cross(canyonAxis, Vec3{0.3f, 0.2f, 1.0f}).normalized();
    std::vector<Vec3> volcano;
    for (int k = 0; k < 5; ++k) volcano.push_back(rng.onSphere());
    forRows(h, [&](int r) {
        for (int x = 0; x < w; ++x) {
            const Vec3 p = direction(x, r, w, h);
            const size_t i = size_t(r) * w + x;
            float base = fbm(p * 1.5f, 6, seed) * 2500.0f;
            const float dunes = ridged(p * 40.0f, 2, seed + 4u) * 120.0f;
            // The angle from the great circle whose pole is canyonAxis; at about 0.035 rad the
            // canyon keeps 37 % of its depth.
            const float off = std::asin(std::clamp(Vec3::dot(p, canyonAxis), -1.0f, 1.0f));
            const float along = Vec3::dot(p, canyonStart);
            const float canyon = std::exp(-(off * off) / 0.0012f) * smoothstep(-0.2f, 0.4f, along) * 5500.0f;
            float volc = 0.0f;
            for (const Vec3& v : volcano) {
                const float d = std::acos(std::clamp(Vec3::dot(p, v), -1.0f, 1.0f));
                // The second factor sinks a crater into the summit: the centre reaches 3600 m,
                // while at 0.02 rad the flank stands near 6000 m.
                volc += 9000.0f * std::exp(-d / 0.05f) * (1.0f - 0.6f * std::exp(-(d * d) / 0.00005f));
            }
            f.e[i] = base + dunes - canyon + volc;
            // Uses the base height alone, so that canyon and volcanoes get their colour only from
            // the tints below.
            const float t = smoothstep(-2000.0f, 3000.0f, base);
            Vec3 colour = mix(look.lowColor, look.highColor, t) * (0.9f + 0.2f * fbm(p * 9.0f, 3, seed + 6u));
            colour = mix(colour, look.lowColor * 0.55f, std::min(1.0f, canyon / 3000.0f));
            colour = mix(colour, Vec3{0.35f, 0.22f, 0.16f}, std::min(1.0f, volc / 6000.0f));
            const float clim = std::fabs(p.x) + fbm(p * 5.0f, 3, seed + 8u) * 0.05f;
            if (clim > look.iceLatitude) colour = look.iceColor;
            f.col[i] = colour;
        }
    });
}

uint8_t byteOf(float v) { return uint8_t(std::clamp(int(std::lround(v * 255.0f)), 0, 255)); }

} // namespace

// Fits 256 levels to the height range so that one of them is exactly the radius. For -3200 to 5000
// m the step is 32.16 m and the radius falls on 99.5, rounded to byte 100; the lowest surface then
// moves to -3215.7 m. Byte b stands for planetSize + b × step, and planetSize × hScale is the
// whole span.
void PlanetMaps::heightScale(const PlanetLook& look, PlanetMapSet& out) {
    // At least 1 m, so that a look without relief doesn't lead to a division by zero.
    const float span = std::max(1.0f, look.highest - look.lowest);
    out.step = span / 255.0f;
    out.padByte = std::clamp(int(std::lround(-look.lowest / out.step)), 0, 255);
    // The lowest surface is moved by less than a step so that the pad's byte is the radius.
    const double lowest = -double(out.padByte) * out.step;
    out.planetSize = float(double(look.radius) + lowest);
    out.hScale = float(double(span) / out.planetSize);
}

PlanetMapSet PlanetMaps::generate(const PlanetLook& look) {
    PlanetMapSet out;
    heightScale(look, out);
    const int w = std::max(8, look.mapWidth), h = std::max(4, look.mapHeight);
    Field f;
    f.e.assign(size_t(w) * h, 0.0f);
    f.col.assign(size_t(w) * h, look.lowColor);
    switch (look.kind) {
    case PlanetLook::Kind::Terran: terran(look, w, h, f); break;
    case PlanetLook::Kind::Cratered: cratered(look, w, h, f); break;
    case PlanetLook::Kind::Desert: desert(look, w, h, f); break;
    }
    out.height = zelvar::Image(w, h);
    out.colour = zelvar::Image(w, h);
    // Must be the shifted lowest surface, as in heightScale, not look.lowest, or elevation 0 would
    // miss the pad's byte.
    const double lowest = -double(out.padByte) * out.step;
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(r) * w + x;
            const Vec3 p = direction(x, r, w, h);
            // The pad plateau: flat at the radius near both poles of the map, blending out.
            const float flat = 1.0f - smoothstep(0.025f, 0.09f, capAngle(p));
            // Flat up to 0.025 rad from the pole, about 159 km on a radius of 6371 km, and
            // untouched beyond 0.09 rad.
            float e = f.e[i] * (1.0f - flat);
            Vec3 c = f.col[i];
            if (look.kind == PlanetLook::Kind::Terran) c = mix(c, look.lowColor, flat * 0.6f);
            // Elevations outside the range the look allows are cut off at byte 0 or 255.
            const double hv = std::clamp((double(e) - lowest) / (double(out.step) * 255.0), 0.0, 1.0);
            uint8_t b = uint8_t(std::lround(hv * 255.0));
            // Sets the pad's byte directly, so its height doesn't hang on floating-point rounding.
            if (flat >= 1.0f) b = uint8_t(out.padByte);
            uint8_t* hp = out.height.pixel(x, r);
            hp[0] = hp[1] = hp[2] = b;
            hp[3] = 255;
            uint8_t* cp = out.colour.pixel(x, r);
            cp[0] = byteOf(c.x);
            cp[1] = byteOf(c.y);
            cp[2] = byteOf(c.z);
            cp[3] = 255;
        }
    return out;
}

namespace {

constexpr uint32_t kMagic = 0x4d50565au; // "ZVPM"
// Magic, version, key, width and height, at offsets 0, 4, 8, 16 and 20, where decode reads them.
constexpr size_t kHeader = 4 + 4 + 8 + 4 + 4;

// Serves both as the file's key and as its checksum, so changing a constant or the order of the
// two operations makes every kept file invalid.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // Hashes the raw bytes, so T must have no padding. Vectors take the overload below, one
    // component at a time.
    template <class T> void add(T v) { bytes(&v, sizeof v); }
    void add(Vec3 v) { add(v.x), add(v.y), add(v.z); }
};

// Writes the machine's own byte order; on a machine with the other order the magic doesn't match
// and the file is refused.
template <class T> void put(std::vector<uint8_t>& out, T v) {
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), b, b + sizeof v);
}
// Copies because the offset may be unaligned. Nothing is checked here: the caller must know that
// the bytes exist.
template <class T> T get(const std::vector<uint8_t>& in, size_t at) {
    T v;
    std::memcpy(&v, in.data() + at, sizeof v);
    return v;
}

} // namespace

// hasAtmosphere and sky are left out because the maps don't depend on them. A new field that the
// generator reads must be added here, or looks that differ in it would share a file.
uint64_t PlanetMaps::cacheKey(const PlanetLook& l) {
    Fnv f;
    f.add(kGeneratorVersion), f.add(int(l.kind)), f.add(l.seed), f.add(l.radius), f.add(l.oceanRadius);
    f.add(l.lowest), f.add(l.highest), f.add(l.oceanColor), f.add(l.lowColor), f.add(l.highColor);
    f.add(l.iceColor), f.add(l.iceLatitude), f.add(l.mapWidth), f.add(l.mapHeight);
    return f.h;
}

std::filesystem::path PlanetMaps::cacheFile(const PlanetLook& look) {
    char name[40];
    std::snprintf(name, sizeof name, "maps-%016llx.bin", static_cast<unsigned long long>(cacheKey(look)));
    return cacheFolder / name;
}

// Writes the header, one byte per height pixel since its three channels are equal, three per
// colour pixel, and a checksum of all before it. A 1024 × 512 map takes 24 + 2097152 + 8 bytes.
std::vector<uint8_t> PlanetMaps::encode(const PlanetLook& look, const PlanetMapSet& maps) {
    const uint32_t w = uint32_t(maps.height.width()), h = uint32_t(maps.height.height());
    std::vector<uint8_t> out;
    out.reserve(kHeader + size_t(w) * h * 4 + 8);
    put(out, kMagic), put(out, kGeneratorVersion), put(out, cacheKey(look)), put(out, w), put(out, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) out.push_back(maps.height.pixel(int(x), int(y))[0]);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* c = maps.colour.pixel(int(x), int(y));
            out.insert(out.end(), c, c + 3);
        }
    Fnv sum;
    sum.bytes(out.data(), out.size());
    put(out, sum.h);
    return out;
}

std::optional<PlanetMapSet> PlanetMaps::decode(const PlanetLook& look, const std::vector<uint8_t>& in) {
    // The same minimum sizes as in generate; if they differed, files of very small maps would
    // never be accepted.
    const int w = std::max(8, look.mapWidth), h = std::max(4, look.mapHeight);
    const size_t pixels = size_t(w) * size_t(h);
    // Must come first, because the reads after it rely on the length.
    if (in.size() != kHeader + pixels * 4 + 8) return std::nullopt;
    if (get<uint32_t>(in, 0) != kMagic || get<uint32_t>(in, 4) != kGeneratorVersion ||
        get<uint64_t>(in, 8) != cacheKey(look) || get<uint32_t>(in, 16) != uint32_t(w) || get<uint32_t>(in, 20) != uint32_t(h))
        return std::nullopt;
    Fnv sum;
    sum.bytes(in.data(), in.size() - 8);
    if (sum.h != get<uint64_t>(in, in.size() - 8)) return std::nullopt;
    PlanetMapSet out;
    heightScale(look, out);
    out.height = zelvar::Image(w, h);
    out.colour = zelvar::Image(w, h);
    const uint8_t* hp = in.data() + kHeader;
    const uint8_t* cp = hp + pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, ++hp, cp += 3) {
            uint8_t* a = out.height.pixel(x, y);
            a[0] = a[1] = a[2] = *hp;
            a[3] = 255;
            uint8_t* b = out.colour.pixel(x, y);
            b[0] = cp[0], b[1] = cp[1], b[2] = cp[2], b[3] = 255;
        }
    return out;
}

namespace {
// Built on first use. It has no lock, so shared and resetStatics must not run at the same time as
// each other or themselves.
std::map<std::tuple<int, int, int, int, float, float, float, float>, std::shared_ptr<const PlanetMapSet>>& cache() {
    static std::map<std::tuple<int, int, int, int, float, float, float, float>, std::shared_ptr<const PlanetMapSet>> c;
    return c;
}
} // namespace

// Equal keys get the same set, textures included, and the map holds it until resetStatics.
std::shared_ptr<const PlanetMapSet> PlanetMaps::shared(const PlanetLook& look) {
    auto key = std::make_tuple(int(look.kind), look.seed, look.mapWidth, look.mapHeight, look.radius, look.lowest,
                               look.highest, look.oceanRadius);
    auto& c = cache();
    if (auto it = c.find(key); it != c.end()) return it->second;
    std::shared_ptr<PlanetMapSet> set;
    if (!cacheFolder.empty()) {
        const auto file = cacheFile(look);
        if (zelvar::Files::isFile(file))
            if (auto bytes = zelvar::Files::readBytes(file))
                if (auto maps = decode(look, *bytes)) set = std::make_shared<PlanetMapSet>(std::move(*maps));
        // A missing, unreadable or refused file ends here alike: the maps are made anew and
        // replace it. A failed write is only logged, and the maps are used all the same.
        if (!set) {
            set = std::make_shared<PlanetMapSet>(generate(look));
            zelvar::Files::createFolder(cacheFolder);
            if (auto r = zelvar::Files::writeBytesAtomic(file, encode(look, *set)); !r.ok)
                zelvar::Log::warning("PlanetMaps: cannot keep the maps in ", file.string(), ": ", r.error);
        }
    } else {
        set = std::make_shared<PlanetMapSet>(generate(look));
    }
    set->heightTexture = std::make_shared<zelvar::Texture>(set->height);
    set->colourTexture = std::make_shared<zelvar::Texture>(set->colour);
    set->heightTexture->name = "height map";
    set->colourTexture->name = "colour map";
    // The first and last columns are neighbours on the sphere, so sampling must wrap to hide the
    // seam.
    set->heightTexture->setWrapMode(zelvar::WrapMode::Repeat);
    set->colourTexture->setWrapMode(zelvar::WrapMode::Repeat);
    c.emplace(key, set);
    return set;
}

// Sets that others still hold live on. Without a folder the disk is left alone until one is set
// again.
void PlanetMaps::resetStatics() {
    cache().clear();
    cacheFolder.clear();
}

// A folder chosen earlier wins, and with an empty data path the disk cache stays off.
void PlanetMaps::useDataFolderCache() {
    if (!cacheFolder.empty()) return;
    const auto data = zelvar::DataFolder::path();
    if (!data.empty()) cacheFolder = data / "Cache" / "Planets";
}

} // namespace ZelvarG
