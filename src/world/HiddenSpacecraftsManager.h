#pragma once
#include "craft/SpaceCrafts.h"
#include "engine/core/Component.h"
#include "world/ParkedCraft.h"
#include "engine/core/Ref.h"

#include <optional>
#include <set>
#include <string>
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
    /// Simulated time the world has run: frame time × the simulation speed, summed; kept in the
    /// world file [s].
    double worldTime = 0.0;

    /// Re-creates the craft of record `number` unless it already was; returns the craft, or
    /// nullptr when none was created.
    zelvar::SceneObject* ActivateSpacecraft(int number);
    /// Parks live craft `sc`: its record is refreshed or appended, its build data written, and
    /// the object destroyed.
    void DeactivateSpacecraft(zelvar::SceneObject& sc);
    void BecomeSafeToLoad();

    /// One frame of management (what update runs once safeToLoad is set).
    void Manage();

    /// Where the craft of record `number` is now, relative to its planet; nothing when the
    /// record's planet is not in the scene.
    std::optional<ParkedCraft::Place> PlaceOf(int number);
    /// Flies the craft of record `number` (re-created where it is now) or live craft `craft`:
    /// it becomes the focused craft, and the one flown before is parked when it is farther than
    /// kDistance or around another planet. Returns the craft now flown, or nullptr.
    zelvar::SceneObject* SwitchTo(int number);
    zelvar::SceneObject* SwitchTo(zelvar::SceneObject& craft);
    /// Renames a parked record (and its build data) or a live craft. False, with the reason in
    /// `error`, when `name` is not a safe file name or another craft of the world carries it.
    bool RenameRecord(int number, const std::string& name, std::string& error);
    bool RenameCraft(zelvar::SceneObject& craft, const std::string& name, std::string& error);
    /// Removes a parked record, or a live craft that is not the focused one, from the world
    /// together with its build data. False when there was nothing to end.
    bool EndRecord(int number);
    bool EndCraft(zelvar::SceneObject& craft);
    /// Another craft or record of the world already carries `name`.
    bool NameTaken(const std::string& name) const;

    void awake() override;
    void start() override;
    void update() override;

private:
    /// The record made ready to be re-created: moved on to now.
    SpaceCrafts current(int number, const ParkedCraft::Place& place) const;
    void stampParkTimes();
    ParkedCraft* motionOf(int number, const zelvar::SceneObject& planet);
    std::set<int> unloadable_;
    /// Index-aligned with AllSpacecrafts, each checked against its record before use.
    std::vector<ParkedCraft> motion_;
};

} // namespace ZelvarG
