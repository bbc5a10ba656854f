#pragma once
#include <vector>

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

/// Radial symmetry in the assembly building: a part attached to the side of another comes with
/// copies spaced evenly round that part's vertical axis (side boosters, fins, legs), each linked
/// to it like a single part. The copies form a set: picking one up lifts the set (it comes back
/// round its new place), erasing one erases the set, resizing or painting one does the set.
class RadialSymmetry {
public:
    /// The counts the control steps through.
    static constexpr int kChoices[] = {1, 2, 3, 4, 6, 8};
    /// Copies placed round the axis, the part itself included.
    static inline int Count = 1;

    /// Steps Count to the next choice (after 8 back to 1).
    static void Next();
    /// After `part` was put down on the side of `target`: makes the copies of a set of
    /// `count` (the part's own set size when it had one, else Count) and links them to `target`.
    static void PlaceSet(zelvar::Scene& scene, zelvar::SceneObject& part, zelvar::SceneObject& target);
    /// The other parts of `part`'s set.
    static std::vector<zelvar::SceneObject*> Others(const zelvar::Scene& scene, const zelvar::SceneObject& part);
    /// Unlinks and destroys the other parts of `part`'s set.
    static void RemoveOthers(zelvar::Scene& scene, zelvar::SceneObject& part);

    static void resetStatics() { Count = 1; }
};

} // namespace ZelvarG
