#pragma once
#include "engine/platform/JsonRecord.h"

#include <string>

namespace ZelvarG {

/// Keplerian elements of one trajectory, as stored in world files.
struct OrbitalElements {
    std::string ReferencePlanet;
    float Eccentricity = 0;
    float SemiMajorAxis = 0;
    float SemiMinorAxis = 0;
    float Periapsis = 0;
    float Apoapsis = 0;
    float Inclination = 0;
    float LongitudeOfAscendingNode = 0;
    float ArgumentOfPeriapsis = 0;
    float TrueAnomaly = 0;
    float EccentricAnomaly = 0;
    float OrbitalPeriod = 0;

    ZELVAR_FIELDS(ReferencePlanet, Eccentricity, SemiMajorAxis, SemiMinorAxis, Periapsis, Apoapsis, Inclination,
                  LongitudeOfAscendingNode, ArgumentOfPeriapsis, TrueAnomaly, EccentricAnomaly, OrbitalPeriod)
};

} // namespace ZelvarG
