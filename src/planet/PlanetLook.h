#pragma once
#include "engine/math/Vec3.h"
#include "planet/AtmosphereScattering.h"

#include <string>

namespace ZelvarG {

class gravity;

/// How a body's surface is made and drawn: the kind of terrain its maps get, its colours and
/// the height range the 8-bit height map spans.
struct PlanetLook {
    enum class Kind {
        Terran,   ///< continents, mountains, oceans and ice caps
        Cratered, ///< grey highlands and maria pocked with craters
        Desert,   ///< rust plains, a long canyon system, volcanoes, dunes and a cap of ice
    };
    Kind kind = Kind::Cratered;
    /// Seeds the generator; the same seed gives the same maps byte for byte.
    int seed = 1;
    /// Solid surface and ocean surface [m] (ocean 0: none).
    float radius = 0.0f;
    float oceanRadius = 0.0f;
    bool hasAtmosphere = false;
    /// Lowest and highest surface the height map reaches, relative to `radius` [m]. The pad
    /// region at the top of the body (+y) is flat at `radius` exactly.
    float lowest = -2000.0f;
    float highest = 4000.0f;
    zelvar::Vec3 oceanColor{0.06f, 0.18f, 0.42f};
    zelvar::Vec3 lowColor{0.5f, 0.5f, 0.5f};
    zelvar::Vec3 highColor{0.7f, 0.7f, 0.7f};
    zelvar::Vec3 iceColor{0.95f, 0.96f, 0.98f};
    /// |sin| of the climate latitude above which there is ice (above 1: none). The climate's
    /// poles lie on the body's x axis, so the pad at +y stays in temperate land.
    float iceLatitude = 2.0f;
    /// Map size [px], longitude by latitude.
    int mapWidth = 1024;
    int mapHeight = 512;
    /// How its air scatters light (with hasAtmosphere).
    AtmosphereScattering sky;

    /// The look of a body by its name ("Earth", "Moon", "Mars", ...) and its constants; an
    /// unknown body is cratered without air and a desert with it.
    static PlanetLook forBody(const std::string& name, const gravity& body);
};

} // namespace ZelvarG
