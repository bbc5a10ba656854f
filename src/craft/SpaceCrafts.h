#pragma once
#include "craft/OrbitalElements.h"
#include "engine/math/Vec3.h"
#include "engine/platform/JsonRecord.h"

#include <string>

namespace ZelvarG {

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

    ZELVAR_FIELDS(id, buildName, mass, trajectory_elements, state, velocity, rotation, position)
};

} // namespace ZelvarG
