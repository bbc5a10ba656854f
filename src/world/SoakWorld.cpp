#include "world/SoakWorld.h"

#include "craft/CraftFiles.h"
#include "craft/GameFolders.h"
#include "engine/math/DVec3.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "flight/SolarSystem.h"
#include "world/SpaceCraftLoading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace ZelvarG {

using zelvar::DVec3;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Shell {
    const char* body;
    double lowest;    ///< altitude of the first orbit [m]
    double spacing;   ///< between neighbouring orbits [m]; far more than the live distance
    double share;     ///< of the crafts not near the focused one
};
// Earth's shell skips the focused craft's altitude by half a spacing either side.
constexpr double kFocusedAltitude = 200000.0;
const Shell kShells[] = {
    {"Earth", SoakWorld::kLowestAltitude + 5000.0, 10000.0, 0.5},
    {"Moon", 20000.0, 6000.0, 0.25},
    {"Mars", 30000.0, 8000.0, 0.25},
};

std::string craftName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "Soak-%03d", i);
    return name;
}

/// A circular orbit of radius `r` around a body of parameter `mu`, in the plane of inclination
/// `incl` [rad] whose ascending node lies at `node` [rad], at phase `phase` [rad].
void circular(double mu, double r, double incl, double node, double phase, SpaceCrafts& out) {
    const DVec3 nodeDir(std::cos(node), 0.0, std::sin(node));
    const DVec3 across = DVec3::cross(DVec3(0, 1, 0), nodeDir); // in the reference plane
    const DVec3 inPlane = across * std::cos(incl) + DVec3(0, 1, 0) * std::sin(incl);
    const DVec3 p = nodeDir * std::cos(phase) + inPlane * std::sin(phase);
    const DVec3 v = (nodeDir * -std::sin(phase) + inPlane * std::cos(phase)) * std::sqrt(mu / r);
    out.position = (p * r).toVec3();
    out.velocity = v.toVec3();
}

} // namespace

bool SoakWorld::Make(int crafts, World& out, std::string& error) {
    SolarSystemDef system;
    if (!SolarSystem::load(SolarSystem::defaultFile(), system, error)) return false;
    auto body = [&](const char* name) -> const BodyDef* {
        for (const BodyDef& b : system.bodies)
            if (b.name == name) return &b;
        return nullptr;
    };
    for (const Shell& s : kShells)
        if (!body(s.body)) {
            error = std::string("the solar system has no ") + s.body;
            return false;
        }
    crafts = std::max(1, crafts);
    out = World{};
    out.rocketFocused = craftName(0);

    const BodyDef& earth = *body("Earth");
    const double earthMu = earth.surfaceGravity * earth.radius * earth.radius;
    const double focusedR = earth.radius + kFocusedAltitude;
    // The focused craft over the pad's side of Earth, flying east in the plane of the bodies'
    // orbits; its companions follow it on the same orbit.
    const int companions = std::min(2, crafts - 1);
    for (int i = 0; i <= companions; ++i) {
        SpaceCrafts sc;
        sc.buildName = craftName(i);
        sc.trajectory_elements.ReferencePlanet = earth.name;
        circular(earthMu, focusedR, kPi / 2.0, 0.0, kPi / 2.0 - i * kCompanionSpacing / focusedR, sc);
        sc.parkedAt = 0.0;
        out.SpaceCrafts.push_back(sc);
    }
    const int rest = crafts - 1 - companions;
    int placed = 0;
    for (std::size_t s = 0; s < std::size(kShells); ++s) {
        const Shell& shell = kShells[s];
        const BodyDef& b = *body(shell.body);
        const double mu = b.surfaceGravity * b.radius * b.radius;
        const int count = s + 1 == std::size(kShells) ? rest - placed : int(std::lround(rest * shell.share));
        double altitude = shell.lowest;
        for (int k = 0; k < count; ++k, altitude += shell.spacing) {
            if (s == 0 && std::fabs(altitude - kFocusedAltitude) < shell.spacing / 2) altitude += shell.spacing;
            SpaceCrafts sc;
            sc.buildName = craftName(1 + companions + placed + k);
            sc.trajectory_elements.ReferencePlanet = b.name;
            // Spread over planes and phases; circular orbits of different radii never meet.
            circular(mu, b.radius + altitude, std::fmod(k * 0.61, kPi), std::fmod(k * 0.93, 2 * kPi),
                     std::fmod(k * 2.4, 2 * kPi), sc);
            sc.parkedAt = 0.0;
            out.SpaceCrafts.push_back(sc);
        }
        placed += count;
    }
    return true;
}

bool SoakWorld::Write(int crafts, std::string& error) {
    const auto worldPath = SpaceCraftLoading::worldFile(SpaceCraftLoading::worldName, &error);
    if (!worldPath) return false;
    if (zelvar::Files::exists(*worldPath)) {
        error = worldPath->string() + " exists: the soak makes its own world and needs a data folder without one";
        return false;
    }
    World world;
    if (!Make(crafts, world, error)) return false;

    SavedRocket example;
    const auto examplePath = GameFolders::contentFolder / "example" / "Example.build";
    if (!CraftFiles::loadFile(examplePath, example, error)) return false;
    // The upper stage: what is left in orbit once the lifter is dropped.
    const std::set<int> upper{4, 5, 6, 7};
    SavedRocket stage;
    stage.name = "Soak Stage";
    for (Parts p : example.Parts) {
        if (!upper.count(p.id)) continue;
        std::erase_if(p.id_connected, [&](int id) { return !upper.count(id); });
        for (Piping& pipe : p.piping) std::erase_if(pipe.id_connected, [&](int id) { return !upper.count(id); });
        stage.Parts.push_back(std::move(p));
    }
    if (stage.Parts.empty()) {
        error = examplePath.string() + " has no upper stage (parts 4 to 7)";
        return false;
    }
    for (const SpaceCrafts& sc : world.SpaceCrafts) {
        const auto path = SpaceCraftLoading::buildDataFile(sc.buildName, &error);
        if (!path) return false;
        if (auto r = zelvar::Files::createFolder(path->parent_path()); !r) {
            error = r.error;
            return false;
        }
        stage.name = sc.buildName;
        if (!CraftFiles::saveFile(*path, stage, error)) return false;
    }
    return CraftFiles::saveFile(*worldPath, world, error);
}

} // namespace ZelvarG
