#pragma once
#include "craft/World.h"

#include <string>

namespace ZelvarG {

/// A world for long unattended runs: crafts on stable, well separated circular orbits around
/// Earth, the Moon and Mars, the focused one above Earth's air with two companions close enough
/// to stay live, so the highest warp is allowed from the first frame.
class SoakWorld {
public:
    /// Above the air and ground of every body [m].
    static constexpr double kLowestAltitude = 100000.0;
    /// Along the focused craft's orbit, behind it [m]; inside the distance at which crafts stay live.
    static constexpr double kCompanionSpacing = 300.0;

    /// The world of `crafts` crafts (at least 1): records only, parked at world time 0.
    /// False with `error` when the solar system cannot be read.
    static bool Make(int crafts, World& out, std::string& error);
    /// Writes Make's world and a build file per craft (the example rocket's upper stage) into the
    /// data folder's default world. Refuses, with `error`, to replace a world that exists.
    static bool Write(int crafts, std::string& error);
};

} // namespace ZelvarG
