#pragma once

#include <string>

namespace ZelvarG {

/// Keplerian elements of one trajectory around ReferencePlanet; KeplerMath fills and reads them.
struct OrbitalElements {
    std::string ReferencePlanet;        ///< object name of the body at the focus
    float Eccentricity = 0;             ///< below 1 closed, from 1 upward open
    float SemiMajorAxis = 0;            ///< [m], never negative (|a| for a hyperbola)
    float SemiMinorAxis = 0;            ///< [m]
    float Periapsis = 0;                ///< nearest distance from the body's centre [m]
    float Apoapsis = 0;                 ///< farthest distance from the body's centre [m], negative when open
    float Inclination = 0;              ///< [deg], 0 to 180
    float LongitudeOfAscendingNode = 0; ///< from the world x axis [deg], 0 to 360
    float ArgumentOfPeriapsis = 0;      ///< [deg], 0 to 360
    float TrueAnomaly = 0;              ///< [rad]
    float EccentricAnomaly = 0;         ///< [rad], positive while approaching periapsis, falls with time
    float OrbitalPeriod = 0;            ///< [s], not a number when open
};

} // namespace ZelvarG
