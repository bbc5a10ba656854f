#pragma once
#include "craft/SavedRocket.h"
#include "engine/math/Vec3.h"

#include <array>
#include <unordered_map>
#include <vector>

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG::Utility {

/// The part-identity graph: ids, lookups, sections and connected groups.
///
/// A part is an active scene object tagged "RocketPart" that carries VABMode; the scene searches
/// see the parts in the scene's enumeration order (creation order). Each search has a form
/// without a scene, which searches the active scene, and a form for an explicit one.
class Utility {
public:
    static constexpr const char* kPartTag = "RocketPart";

    /// A new part id: the smallest id of 1 or more that no part carries; 1 when the part being
    /// created is the only one, whatever its own id.
    static int generateID();
    static int generateID(const zelvar::Scene& scene);

    /// The first part whose id is `id`, or nullptr.
    static zelvar::SceneObject* idFind(int id);
    static zelvar::SceneObject* idFind(int id, const zelvar::Scene& scene);
    /// Every part's id to the part idFind gives for it, in one pass: for callers that look up
    /// many ids (a record of the whole construction), where idFind each time is quadratic.
    static std::unordered_map<int, zelvar::SceneObject*> idIndex(const zelvar::Scene& scene);

    /// The first part with id `id` whose parent's flight body has id `idsc`, or nullptr.
    /// One pass over the parts and no allocation: it runs every physics step.
    static zelvar::SceneObject* idFindComplex(int id, int idsc);
    static zelvar::SceneObject* idFindComplex(int id, int idsc, const zelvar::Scene& scene);

    /// The section number (from 0) of each entry of `sr.Parts`, index-aligned. An entry joins a
    /// section only through its own id_connected; an entry repeating an earlier id keeps 0.
    static std::vector<int> findSections(const SavedRocket& sr);

    /// The other parts of the section of the last part with id `id`, in enumeration order; each
    /// is the part idFind gives for its id. Empty when no part carries `id`.
    static std::vector<zelvar::SceneObject*> FindConnectedTransforms(int id);
    static std::vector<zelvar::SceneObject*> FindConnectedTransforms(int id, const zelvar::Scene& scene);

    /// `array` without any element equal to `toberemoved`.
    static std::vector<int> RemoveFromArray(const std::vector<int>& array, int toberemoved);

    /// Redraws every tube that leaves or reaches the part with this id (after the part moved).
    static void updatePipe(int id);
    static void updatePipe(int id, const zelvar::Scene& scene);
    /// Redraws every connected tube from its outlet side (after loading).
    static void connectPipes();
    static void connectPipes(const zelvar::Scene& scene);

    /// Side, up and forward vectors of a frame around `inputAxis` (forward is its direction,
    /// the zero vector for a length of 1e-5 or less).
    static std::array<zelvar::Vec3, 3> DirectionVectors(zelvar::Vec3 inputAxis);
};

} // namespace ZelvarG::Utility
