#pragma once
#include "craft/SpaceCrafts.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <set>
#include <vector>

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

class SpaceCraftLoading;

/// Keeps only the crafts near the controlled one alive, on "Spacecrafts" (whose children are the
/// live crafts): re-creates parked crafts that come within kDistance of it around the same
/// planet, and parks live crafts that are farther away or near another planet.
class HiddenSpacecraftsManager : public zelvar::Component {
public:
    /// Re-create below, park above this distance from the controlled craft [m].
    static constexpr float kDistance = 1000.0f;
    /// Nothing is re-created or parked this long after the scene starts [s].
    static constexpr double kStartDelay = 5.0;

    /// The world's craft records, parked or re-created.
    std::vector<SpaceCrafts> AllSpacecrafts;
    /// Index-aligned with AllSpacecrafts: the craft was re-created from that record, which is
    /// therefore no longer current.
    std::vector<bool> isActive;
    /// "SpaceCraftLoadingSystem"'s loader, found at creation.
    zelvar::Ref<SpaceCraftLoading> scl;
    /// The controlled craft's nearest planet, renewed each frame.
    zelvar::Ref<zelvar::SceneObject> referencePlanet;
    bool safeToLoad = false;

    /// Re-creates the craft of record `number` unless it already was; returns the craft, or
    /// nullptr when none was created.
    zelvar::SceneObject* ActivateSpacecraft(int number);
    /// Parks live craft `sc`: its record is refreshed or appended, its build data written, and
    /// the object destroyed.
    void DeactivateSpacecraft(zelvar::SceneObject& sc);
    void BecomeSafeToLoad();

    /// One frame of management (what update runs once safeToLoad is set).
    void Manage();

    void awake() override;
    void start() override;
    void update() override;

private:
    std::set<int> unloadable_;
};

} // namespace ZelvarG
