/*
 * Chooses a body's terrain by its name first and its air second, so "Moon" is cratered even with
 * an atmosphere. Fields that a branch leaves alone keep their defaults, such as the iceLatitude of
 * 2 that gives cratered bodies no ice.
 */
#include "planet/PlanetLook.h"

#include "flight/gravity.h"

#include <algorithm>
#include <functional>

namespace ZelvarG {

PlanetLook PlanetLook::forBody(const std::string& name, const gravity& body) {
    PlanetLook l;
    l.radius = body.Radius;
    l.oceanRadius = body.OceanRadius;
    l.hasAtmosphere = body.HasAtmosphere;
    // Gives 1 to 100000. std::hash may differ between standard libraries, so only the bodies with
    // a fixed seed below look alike everywhere.
    l.seed = int(std::hash<std::string>{}(name) % 100000u) + 1;
    // Relief in proportion to the body, within what an 8-bit map resolves well.
    const float scale = std::clamp(body.Radius / 637100.0f, 0.1f, 2.0f);
    if (name == "Earth") {
        l.kind = Kind::Terran;
        l.seed = 3;
        l.lowest = -3200.0f;
        l.highest = 5000.0f;
        l.oceanColor = {0.05f, 0.16f, 0.40f};
        l.lowColor = {0.22f, 0.40f, 0.15f};
        l.highColor = {0.48f, 0.41f, 0.31f};
        l.iceLatitude = 0.86f;
    } else if (name == "Mars" || (body.HasAtmosphere && name != "Moon")) {
        l.kind = Kind::Desert;
        if (name == "Mars") l.seed = 29;
        // A radius of 318,550 m gives scale 0.5, so the range is -4500 to 7500 m.
        l.lowest = -6000.0f * scale * 1.5f;
        l.highest = 10000.0f * scale * 1.5f;
        l.lowColor = {0.55f, 0.25f, 0.12f};
        l.highColor = {0.80f, 0.52f, 0.32f};
        l.iceColor = {0.95f, 0.92f, 0.90f};
        l.iceLatitude = 0.9f;
    } else {
        l.kind = Kind::Cratered;
        if (name == "Moon") l.seed = 11;
        // The floor of 0.3 keeps at least 900 m of relief either way on the smallest bodies.
        l.lowest = -3000.0f * std::max(scale, 0.3f);
        l.highest = 3000.0f * std::max(scale, 0.3f);
        l.lowColor = {0.36f, 0.36f, 0.37f};
        l.highColor = {0.68f, 0.68f, 0.66f};
        if (body.Radius < 100000.0f) {
            l.mapWidth = 512;
            l.mapHeight = 256;
        }
    }
    return l;
}

} // namespace ZelvarG
