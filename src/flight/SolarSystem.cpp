/*
 * Turns a solar system description into scene objects: it reads and checks the definition, then
 * creates a planet with gravity data, a noise-coloured sphere and, on request, a small copy for
 * the map. Loading hands over a definition only after validation, and building relies on what
 * validation ensures, above all that a body is listed after the one it orbits. That order lets a
 * single pass place each body from its parent's finished position. Masses are not given but
 * derived from surface gravity and radius, and orbital periods and spheres of influence follow
 * from them.
 */
#include "flight/SolarSystem.h"

#include "craft/GameFolders.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Files.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "flight/KeplerMath.h"
#include "flight/gravity.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <set>

namespace ZelvarG {

using namespace zelvar;

namespace {

// RocketManagement multiplies the stored M by KeplerMath::G, so the two constants must agree or
// the surface gravity in the definition is not what a craft feels.
constexpr double kG = 6.67408e-11;

// Hashes a grid point to a fixed value from 0 to 1. The unsigned arithmetic wraps by definition,
// so negative coordinates work, and the 24 bits kept fit a float exactly.
float lattice(int x, int y, int z, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(z) * 2147483647u + uint32_t(seed) * 974634147u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xffffff) / float(0xffffff);
}

// Its slope is 0 at both ends, so neighbouring noise cells join without a crease.
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

float valueNoise(Vec3 p, int seed) {
    // Rounding down, not toward zero, keeps negative coordinates in the right cell: -0.3 lies in
    // cell -1 at fraction 0.7.
    const int x = int(std::floor(p.x)), y = int(std::floor(p.y)), z = int(std::floor(p.z));
    const float fx = smooth(p.x - float(x)), fy = smooth(p.y - float(y)), fz = smooth(p.z - float(z));
    auto l = [&](int dx, int dy, int dz) { return lattice(x + dx, y + dy, z + dz, seed); };
    // Blends the eight cell corners along x, then y, then z; the two digits in a name are the y
    // and z corner.
    const float x00 = l(0, 0, 0) + (l(1, 0, 0) - l(0, 0, 0)) * fx, x10 = l(0, 1, 0) + (l(1, 1, 0) - l(0, 1, 0)) * fx;
    const float x01 = l(0, 0, 1) + (l(1, 0, 1) - l(0, 0, 1)) * fx, x11 = l(0, 1, 1) + (l(1, 1, 1) - l(0, 1, 1)) * fx;
    const float y0 = x00 + (x10 - x00) * fy, y1 = x01 + (x11 - x01) * fy;
    return y0 + (y1 - y0) * fz;
}

float fbm(Vec3 d, int seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    Vec3 p = d * 2.5f;
    for (int i = 0; i < 5; ++i) {
        sum += valueNoise(p, seed + i) * amp;
        norm += amp;
        amp *= 0.5f;
        p = p * 2.03f;
    }
    return sum / norm;
}

Rgba rgb(Vec3 c) { return {c.x, c.y, c.z, 1}; }

// A list with fewer than three numbers gives mid grey.
Vec3 colour(const std::vector<float>& c) { return c.size() >= 3 ? Vec3(c[0], c[1], c[2]) : Vec3(0.5f, 0.5f, 0.5f); }

Vec3 mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

/// A lit sphere coloured from noise: sea, land from low to high, ice toward the poles (±z, so
/// that the launch site at the top of the body lies on the equator of the orbital plane).
std::shared_ptr<Mesh> bodySphere(const BodyDef& b, float radius, int segments, int rings) {
    auto mesh = MeshBuilder::sphere(radius, segments, rings);
    std::vector<Rgba> colors;
    colors.reserve(mesh->vertices().size());
    // The noise is sampled by direction and not by position, so a planet and its small map copy
    // show the same continents.
    for (const Vec3& n : mesh->normals()) {
        float h = fbm(n, b.seed);
        // Land under the launch site, whatever the seed.
        const float padNear = std::max(0.0f, Vec3::dot(n, Vec3::up()));
        // Raises the ground by 0.5 at the very top, about 0.2 at 10 degrees away and next to
        // nothing at 30.
        h += 0.5f * std::pow(padNear, 60.0f);
        Vec3 c;
        const float sea = float(b.seaLevel);
        // Sea brightens toward the shore. Land height is stretched to -0.2 to 1.4 and clamped in
        // mix, which leaves plain lowland and plain peaks: with sea at 0.4, a height of 0.7 gives
        // 0.6. The small minimum divisors guard against a sea level of 0 or 1.
        if (h < sea)
            c = mix(colour(b.ocean) * 0.7f, colour(b.ocean), h / std::max(sea, 1e-3f));
        else
            c = mix(colour(b.low), colour(b.high), (h - sea) / std::max(1.0f - sea, 1e-3f) * 1.6f - 0.2f);
        // iceLatitude is compared with the z of a unit normal, so it is the sine of a latitude:
        // 0.9 starts the ice near 64 degrees. The noise term frays the edge.
        if (std::fabs(n.z) + 0.05f * (h - 0.5f) > float(b.iceLatitude)) c = colour(b.ice);
        colors.push_back(rgb(c));
    }
    mesh->setColors(std::move(colors));
    return mesh;
}

// Makes a new material on each call, so build can change the map copy's emission without touching
// the planet's.
std::shared_ptr<Material> bodyMaterial(const BodyDef& b) {
    auto m = std::make_shared<Material>("lit");
    m->setColor({1, 1, 1, 1});
    m->setFloat("_Glossiness", b.seaLevel > 0 ? 0.2f : 0.02f);
    if (b.emissive) m->setColor("_EmissionColor", rgb(colour(b.high)));
    return m;
}

// Derives the ellipse in double and rounds last: an axis of 1000 with eccentricity 0.6 gives a
// minor axis of 800, periapsis 400 and apoapsis 1600. The reference planet and period are left for
// build to fill in.
OrbitalElements elements(const OrbitDef& o) {
    OrbitalElements OE;
    const double a = o.semiMajorAxis, e = o.eccentricity;
    OE.Eccentricity = float(e);
    OE.SemiMajorAxis = float(a);
    OE.SemiMinorAxis = float(a * std::sqrt(std::max(0.0, 1.0 - e * e)));
    OE.Periapsis = float(a * (1.0 - e));
    OE.Apoapsis = float(a * (1.0 + e));
    OE.Inclination = float(o.inclination);
    OE.LongitudeOfAscendingNode = float(o.longitudeOfAscendingNode);
    OE.ArgumentOfPeriapsis = float(o.argumentOfPeriapsis);
    OE.EccentricAnomaly = float(o.eccentricAnomaly);
    return OE;
}

} // namespace

std::filesystem::path SolarSystem::defaultFile() { return GameFolders::contentFolder / "solar" / "system.json"; }

// Newton's g = GM/r² solved for M: 9.81 at a radius of 6371000 gives about 5.97e24.
double SolarSystem::mass(const BodyDef& b) { return b.surfaceGravity * b.radius * b.radius / kG; }

// Stops at the first problem. The string must come in empty, because the loop takes any text in it
// as a failure.
bool SolarSystem::validate(const SolarSystemDef& def, std::string& error) {
    std::set<std::string> seen;
    if (def.bodies.empty()) {
        error = "no bodies";
        return false;
    }
    // Written as a negated comparison so that NaN is refused as well.
    if (!(def.mapScale > 0) || !std::isfinite(def.mapScale)) {
        error = "mapScale must be positive";
        return false;
    }
    for (const BodyDef& b : def.bodies) {
        const std::string where = "body \"" + b.name + "\": ";
        if (b.name.empty()) error = "a body without a name";
        else if (seen.count(b.name)) error = where + "listed twice";
        else if (!(b.radius > 0) || !std::isfinite(b.radius)) error = where + "radius must be positive";
        else if (!(b.surfaceGravity > 0) || !std::isfinite(b.surfaceGravity)) error = where + "surfaceGravity must be positive";
        else if (!std::isfinite(b.influenceDistance) || b.influenceDistance < 0) error = where + "bad influenceDistance";
        else if (b.hasAtmosphere && !(b.atmosphereHeight > 0)) error = where + "an atmosphere needs a height";
        else if (!b.orbits.empty() && !seen.count(b.orbits)) error = where + "orbits \"" + b.orbits + "\", which is not listed before it";
        else if (!b.orbits.empty() && (!(b.orbit.semiMajorAxis > b.radius) || !(b.orbit.eccentricity >= 0) || !(b.orbit.eccentricity < 1)))
            error = where + "its orbit needs a semi-major axis above its radius and an eccentricity from 0 to below 1";
        if (!error.empty()) return false;
        // Added only after its own checks, so a body can neither orbit itself nor form a loop with
        // others.
        seen.insert(b.name);
    }
    return true;
}

bool SolarSystem::load(const std::filesystem::path& file, SolarSystemDef& out, std::string& error) {
    auto text = Files::readText(file, &error);
    if (!text) return false;
    // Read into a local, so a failed load leaves the caller's definition as it was.
    SolarSystemDef def;
    if (!JsonRecord::read(*text, def, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    if (!validate(def, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    out = std::move(def);
    return true;
}

// Expects a definition that passed validate: the lookups of a parent throw if it has not been
// built yet. Returns the planets in listed order.
std::vector<SceneObject*> SolarSystem::build(Scene& scene, const SolarSystemDef& def, SceneObject& universe,
                                             SceneObject* mapRoot, int mapLayer) {
    std::vector<SceneObject*> out;
    std::map<std::string, SceneObject*> byName;
    std::map<std::string, const BodyDef*> defs;
    std::map<std::string, SceneObject*> copies;
    for (const BodyDef& b : def.bodies) {
        SceneObject* o = scene.createObject(b.name, &universe);
        o->tag = "Planet";
        auto* g = o->addComponent<gravity>();
        g->Radius = float(b.radius);
        g->OceanRadius = float(b.oceanRadius);
        g->M = float(mass(b));
        g->HasAtmosphere = b.hasAtmosphere;
        g->AtmosphereHeight = float(b.atmosphereHeight);
        g->groundLevelAirDensity = float(b.groundLevelAirDensity);
        g->oceanFluidDensity = float(b.oceanFluidDensity);
        double influence = b.influenceDistance;
        if (!b.orbits.empty()) {
            SceneObject* parent = byName.at(b.orbits);
            const auto* pg = parent->getComponent<gravity>();
            g->OrbitingPlanet = parent->ref();
            g->OE = elements(b.orbit);
            g->OE.ReferencePlanet = b.orbits;
            g->OE.OrbitalPeriod = float(2.0 * 3.14159265358979 *
                                        std::sqrt(std::pow(b.orbit.semiMajorAxis, 3) / (mass(*defs.at(b.orbits)) * kG)));
            // c is the distance from the ellipse's centre to its focus, where the parent sits.
            // With axis 1000 and eccentricity 0.6 it is 600, so E = 0 puts the body at x = -400,
            // its periapsis.
            const float a = g->OE.SemiMajorAxis, bb = g->OE.SemiMinorAxis, c = std::fabs(a - g->OE.Periapsis);
            const float E = g->OE.EccentricAnomaly;
            const Vec3 offset = KeplerMath::OrbitToWorldPosition(Vec3(c - a * std::cos(E), 0, bb * std::sin(E)), g->OE);
            // Only positionD receives the place; the scene object itself is not moved here. The
            // parent's value is already final, so a moon's offset adds to its planet's.
            g->positionD = pg->positionD + DVec3(offset);
            // An influence of 0 asks for the usual sphere of influence, a(m/M)^0.4: a mass ratio
            // of 1e-5 gives a hundredth of the orbit's axis.
            if (influence == 0) influence = b.orbit.semiMajorAxis * std::pow(mass(b) / mass(*defs.at(b.orbits)), 0.4);
        }
        // A body that orbits nothing and names no distance gets a reach meant to cover the whole
        // system.
        if (influence == 0) influence = 1e13;
        g->GravityInfluenceDistance = float(influence);

        const bool big = b.radius > 300000;
        SceneObject* sphere = scene.createObject("Sphere", o);
        sphere->setLayer(12);
        sphere->addComponent<MeshFilter>()->mesh = bodySphere(b, float(b.radius), big ? 160 : 96, big ? 120 : 72);
        auto* r = sphere->addComponent<MeshRenderer>();
        r->setMaterial(bodyMaterial(b));
        r->castShadows = false;
        r->receiveShadows = false;

        if (mapRoot) {
            SceneObject* copy = scene.createObject(b.name + "_Map", mapRoot);
            copy->setLayer(mapLayer);
            const float mapRadius = float(b.radius * def.mapScale);
            copy->addComponent<MeshFilter>()->mesh = bodySphere(b, mapRadius, 48, 32);
            auto* mr = copy->addComponent<MeshRenderer>();
            auto mm = bodyMaterial(b);
            // A faint glow of its own keeps the unlit side of a map copy visible.
            if (!b.emissive) mm->setColor("_EmissionColor", {0.25f, 0.25f, 0.25f, 1});
            mr->setMaterial(mm);
            mr->castShadows = false;
            copies[b.name] = copy;
            // The difference is taken and scaled in double before rounding, which keeps a moon's
            // small offset from being lost in large coordinates.
            if (!b.orbits.empty())
                copy->setPosition(copies.at(b.orbits)->position() +
                                  ((g->positionD - byName.at(b.orbits)->getComponent<gravity>()->positionD) * def.mapScale).toVec3());
        }
        byName[b.name] = o;
        // Points into def, which outlives these maps.
        defs[b.name] = &b;
        out.push_back(o);
    }
    return out;
}

} // namespace ZelvarG
