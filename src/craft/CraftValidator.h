#pragma once
#include "craft/SavedRocket.h"
#include "craft/World.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ZelvarG {

/// Consistency checks of records read from build and world files, for players and modders.
class CraftValidator {
public:
    /// One fault, reported with the entry it concerns.
    struct Problem {
        /// "duplicate-id", "self-link", "dangling-link", "one-sided-link", "empty-build-name",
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

    /// Spacecraft entries whose build names are empty, unusable as file names or repeated.
    static std::vector<Problem> checkWorld(const World& world);
};

} // namespace ZelvarG
