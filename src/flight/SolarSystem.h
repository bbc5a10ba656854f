#pragma once
#include "engine/math/Vec3.h"
#include "engine/platform/JsonRecord.h"
#include "planet/AtmosphereScattering.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

/// A body's orbit as the solar-system file gives it.
struct OrbitDef {
    double semiMajorAxis = 0;            ///< [m]
    double eccentricity = 0;
    double inclination = 0;              ///< [deg]
    double longitudeOfAscendingNode = 0; ///< [deg]
    double argumentOfPeriapsis = 0;      ///< [deg]
    double eccentricAnomaly = 0;         ///< where the body starts [rad]
    ZELVAR_FIELDS(semiMajorAxis, eccentricity, inclination, longitudeOfAscendingNode, argumentOfPeriapsis,
                  eccentricAnomaly)
};

/// One planet, moon or star of content/solar/system.json.
struct BodyDef {
    std::string name;
    /// The body it orbits; empty for the central body.
    std::string orbits;
    double radius = 0;        ///< [m]
    double oceanRadius = 0;   ///< [m]
    double surfaceGravity = 0; ///< [m/s²], gives the mass
    /// [m]; 0 means from the orbit (a·(m/M)^0.4).
    double influenceDistance = 0;
    bool hasAtmosphere = false;
    double atmosphereHeight = 0; ///< [m]
    double groundLevelAirDensity = 1.2; ///< [kg/m³]
    double oceanFluidDensity = 997;     ///< [kg/m³]
    OrbitDef orbit;
    bool emissive = false;
    /// Colours (r, g, b) of the sphere drawn until a surface is built: sea, lowland, highland, ice.
    std::vector<float> ocean{0, 0, 0}, low{0.5f, 0.5f, 0.5f}, high{0.7f, 0.7f, 0.7f}, ice{1, 1, 1};
    /// Fraction of the noise range under water (0: none).
    double seaLevel = 0;
    /// |sin latitude| above which there is ice (above 1: none).
    double iceLatitude = 2;
    int seed = 1;
    /// How its air scatters light (only read with hasAtmosphere).
    AtmosphereScattering sky;
    ZELVAR_FIELDS(name, orbits, radius, oceanRadius, surfaceGravity, influenceDistance, hasAtmosphere,
                  atmosphereHeight, groundLevelAirDensity, oceanFluidDensity, orbit, emissive, ocean, low, high, ice,
                  seaLevel, iceLatitude, seed, sky)
};

/// The solar system: bodies in file order, every orbited body before the bodies that orbit it.
struct SolarSystemDef {
    /// Map units per metre of the map view.
    double mapScale = 0.0001;
    std::vector<BodyDef> bodies;
    ZELVAR_FIELDS(mapScale, bodies)
};

/// Reads the solar-system file and builds its bodies in a scene.
class SolarSystem {
public:
    /// content/solar/system.json of the shipped content.
    static std::filesystem::path defaultFile();
    /// False with `error` for a file that cannot be read, or bodies that make no sense (no
    /// positive radius or gravity, an orbited body that is not listed before, a name twice).
    static bool load(const std::filesystem::path& file, SolarSystemDef& out, std::string& error);
    static bool validate(const SolarSystemDef& def, std::string& error);
    /// Mass from surface gravity [kg].
    static double mass(const BodyDef& b);
    /// The bodies (tagged "Planet", with `gravity` and a lit "Sphere" child) under `universe`,
    /// their map copies (name + "_Map") under `mapRoot`. Returns the body objects in file order.
    static std::vector<zelvar::SceneObject*> build(zelvar::Scene& scene, const SolarSystemDef& def,
                                                   zelvar::SceneObject& universe, zelvar::SceneObject* mapRoot,
                                                   int mapLayer);
};

} // namespace ZelvarG
