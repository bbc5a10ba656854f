#pragma once
#include "craft/SavedRocket.h"
#include "craft/World.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ZelvarG {

class PartsList;

/// Consistency checks of records read from build and world files, for players and modders.
class CraftValidator {
public:
    /// One fault, reported with the entry it concerns.
    struct Problem {
        /// "duplicate-id", "self-link", "dangling-link", "one-sided-link", "missing-size-and-paint",
        /// "unknown-paint", "size-not-positive", "empty-build-name",
        /// "unsafe-build-name", "duplicate-build-name", "missing-build-file", "unreadable-build-file"
        std::string kind;
        /// Name of the spacecraft whose build file holds the part, for parts of a world.
        std::string spacecraft;
        /// Position of the part in Parts (or of the spacecraft in SpaceCrafts).
        std::size_t index = 0;
        /// The part's name; empty for problems of a spacecraft entry.
        std::string part;
        /// The part's id.
        int id = 0;
        /// The linked id, for link problems.
        std::optional<int> link;
        std::string message;
    };

    /// Duplicate ids, self links, links to ids no part carries and links not returned by the
    /// other side, in entry order; each link is reported once per part.
    static std::vector<Problem> checkBuild(const SavedRocket& rocket);

    /// What loading a build in the assembly building refuses, part by part: a paintable or
    /// resizable part without its size and paint ("missing-size-and-paint"), a paint style the
    /// catalogue lacks ("unknown-paint"), a resizable part whose size is not above 0
    /// ("size-not-positive"). Parts are looked up as the game does (unknown names as entry 0).
    static std::vector<Problem> checkAgainstCatalogue(const SavedRocket& rocket, const PartsList& catalogue);

    /// Spacecraft entries whose build names are empty, unusable as file names or repeated.
    static std::vector<Problem> checkWorld(const World& world);

    /// Limits of the values that make physical sense; the build and world readers refuse a file
    /// with a value beyond them, so nothing later overflows on it.
    static constexpr float kMaxPartOffset = 1e5f;   ///< |pos| component in a build [m]
    static constexpr float kMaxAngle = 1e5f;        ///< |Euler angle| [deg]
    static constexpr float kMaxPartSize = 1000.0f;  ///< Width and Height, at least 0 [m]
    static constexpr float kMaxMoles = 1e12f;       ///< of one compound, at least 0 [mol]
    static constexpr float kMaxTemperature = 1e6f;  ///< at least 0 [K]
    static constexpr float kMaxCraftMass = 1e15f;   ///< at least 0 [kg]
    static constexpr float kMaxPosition = 1e15f;    ///< |position| component in a world [m]
    static constexpr float kMaxSpeed = 299792458.0f; ///< |velocity| component [m/s]
    static constexpr float kMaxOrbitLength = 1e18f; ///< |axes, apsides| [m], |period| [s]
    static constexpr float kMaxEccentricity = 1e6f;

    /// The first value beyond those limits, as "Parts[1].fluid[0].moles[0]: 3.4e+38 is out of
    /// range (0 to 1e+12 mol)"; false when there is none.
    static bool outOfRange(const SavedRocket& rocket, std::string& message);
    static bool outOfRange(const World& world, std::string& message);
};

} // namespace ZelvarG
