#pragma once
#include "craft/SavedRocket.h"

#include <string>

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

class PartsList;

/// The example rocket the game places as the first construction (content/example/Example.build):
/// a two-stage orbital rocket put together from catalogue templates as a player would, then
/// written by the game's own build-file writer.
///
/// Lower stage: Lifter Engine under a 3.5 m C Fuel Tank with four fins. Upper stage above a Stage Separator:
/// Vacuum Engine, a 1.5 m N Fuel Tank, the Command Pod and a Parachute.
class ExampleRocket {
public:
    static constexpr const char* kName = "Example Rocket";

    /// Builds the rocket under `construction` (ids, symmetric links, sizes, paint, full tanks).
    /// False with `error` when the catalogue lacks a part it needs.
    static bool assemble(const PartsList& catalogue, zelvar::SceneObject& construction, std::string& error);

    /// The build record of the parts under `construction`, as the build file stores them: place
    /// and turn relative to the root, size and paint of paintable parts, pipe ends and flow
    /// neighbours of container parts and the contents of tanks.
    static SavedRocket record(const zelvar::SceneObject& construction, const std::string& name);

    /// The text of the example build file.
    static bool text(const PartsList& catalogue, std::string& out, std::string& error);
};

} // namespace ZelvarG
