#pragma once
#include "craft/SavedRocket.h"
#include "craft/SpaceCrafts.h"
#include "engine/math/DVec3.h"

#include <optional>
#include <vector>

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG::Utility {

/// Turns live spacecraft into records: their parts into build data, their flight state into a
/// world entry; and finds the parts connected to a part within one spacecraft.
class SpaceCraftUtility {
public:
    /// The parts of spacecraft `Root` (every child, in child order) as build data; nothing when
    /// a child is not a part.
    static std::optional<SavedRocket> SceneObjectToBuildData(const zelvar::SceneObject& Root);
    /// The flight state of spacecraft `sc` (position relative to its nearest planet). Sets the
    /// craft's own OE.ReferencePlanet to that planet's name.
    static SpaceCrafts SpaceCraftToData(zelvar::SceneObject& sc);
    /// The other parts of the section of part `id` within spacecraft `spcid`, in enumeration order.
    static std::vector<zelvar::SceneObject*> FindConnectedTransforms(int id, int spcid);
    static std::vector<zelvar::SceneObject*> FindConnectedTransforms(int id, int spcid, const zelvar::Scene& scene);
    /// World position of a body's centre: in double through the universe when the body has one,
    /// else its float transform [m].
    static zelvar::DVec3 PlanetPosition(const zelvar::SceneObject& planet);
};

} // namespace ZelvarG::Utility
