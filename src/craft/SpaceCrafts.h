#pragma once
#include "craft/ManeuverNode.h"
#include "craft/OrbitalElements.h"
#include "engine/math/Vec3.h"
#include "engine/platform/JsonRecord.h"

#include <string>
#include <vector>

namespace ZelvarG {

// The elements stay a plain struct for the orbit code; their file form is declared here, with
// the one record that stores them.
ZELVAR_FIELDS_EXTERNAL(OrbitalElements, ReferencePlanet, Eccentricity, SemiMajorAxis, SemiMinorAxis, Periapsis,
                       Apoapsis, Inclination, LongitudeOfAscendingNode, ArgumentOfPeriapsis, TrueAnomaly,
                       EccentricAnomaly, OrbitalPeriod)

/// One spacecraft of the world (one record per craft despite the plural name).
struct SpaceCrafts {
    /// Reserved: always written as 0, never read.
    int id = 0;
    /// The craft's object name, also the base name of its build file.
    std::string buildName;
    /// Total mass when written [kg].
    float mass = 0;
    OrbitalElements trajectory_elements;
    /// Reserved: always written empty, never read.
    std::string state;
    /// Total velocity [m/s].
    zelvar::Vec3 velocity;
    /// World orientation as Euler angles [deg].
    zelvar::Vec3 rotation;
    /// World position relative to the nearest planet, world axes [m].
    zelvar::Vec3 position;
    /// World time at which position and velocity were taken [s]; negative (a file written before
    /// worlds kept time) means "now" when the world is opened.
    double parkedAt = -1.0;
    /// Planned burns, in time order; absent from older files.
    std::vector<ManeuverNode> maneuverNodes;

    ZELVAR_FIELDS(id, buildName, mass, trajectory_elements, state, velocity, rotation, position, parkedAt,
                  maneuverNodes)
};

} // namespace ZelvarG
