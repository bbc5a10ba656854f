#pragma once
#include "craft/SavedRocket.h"
#include "craft/SpaceCrafts.h"
#include "engine/platform/JsonRecord.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec3.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelvar {
class Material;
class RigidBody;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

class HiddenSpacecraftsManager;
class PartsList;

/// Creates spacecraft in the flight scene, on "SpaceCraftLoadingSystem": the launched design
/// (one craft per section, standing on the launch base), crafts of the world from their build
/// data and the empty crafts stage separation fills; writes and reads the world file and each
/// craft's build data.
class SpaceCraftLoading : public zelvar::Component {
public:
    std::shared_ptr<PartsList> PartsPrefab;
    /// Rigid body of the craft created last.
    zelvar::Ref<zelvar::RigidBody> rbd;
    /// The current world's name.
    static inline std::string worldName = "DefaultWorld";
    /// Shown when there is nothing to launch.
    zelvar::Ref<zelvar::SceneObject> Error;
    /// Every craft's flight body gets its own copy.
    std::shared_ptr<zelvar::Material> ReentryMaterial;
    /// Crafts created in this scene so far; ids are 1, 2, 3 … and never reused.
    int idCounter = 0;
    /// "Zelvar_DefaultConstructionBase".
    zelvar::Ref<zelvar::SceneObject> cbase;
    /// Carries the distant-spacecraft manager (may be absent).
    zelvar::Ref<zelvar::SceneObject> SpacecraftManager;

    /// Creates the launched vehicle from the persistent build. False when it cannot be read.
    bool LoadVABRocket();
    /// Lowers (or raises) a build so that its lowest part bottom stands at height 0.
    SavedRocket& adjustToBaseHeight(SavedRocket& sr) const;
    /// An empty spacecraft named `name`(id) [m, deg, m/s].
    zelvar::SceneObject* InstantiateSpaceCraft(const std::string& name, zelvar::Vec3 position, zelvar::Vec3 rotation,
                                               zelvar::Vec3 totalVelocity);
    /// One part inside spacecraft `section`, from the catalogue entry named part.name.
    zelvar::SceneObject* InstantiatePart(const Parts& part, zelvar::SceneObject* section);
    /// Re-creates a craft of the world with its parts from its build data.
    zelvar::SceneObject* LoadFullSpacecraft(const SpaceCrafts& sc);
    /// Writes the build data of one craft. False when nothing was written.
    bool SaveSpaceCraftBuildData(zelvar::SceneObject& Root);
    /// Writes the world file (parked crafts, then the live ones). False when it was not written.
    bool SaveWorld();
    /// Reads the world file of world `name`. False when it could not be read (it is then kept
    /// aside and the world starts empty).
    bool LoadWorld(const std::string& name);

    /// What the scene does when it opens: reads the world, then launches the persistent build
    /// when a launch was asked for (or flight is the run's first scene), else re-creates the
    /// world's focused craft (ResumeFocused).
    void OpenWorld();
    /// Re-creates the craft the world names as focused (else its first record; when that one
    /// cannot be re-created, the next that can) and focuses it; nullptr when none can be.
    zelvar::SceneObject* ResumeFocused();
    /// The distant-spacecraft manager on SpacecraftManager, or nullptr.
    HiddenSpacecraftsManager* manager() const;

    /// The world file of world `name`; nothing when `name` is not a safe file name.
    static std::optional<std::filesystem::path> worldFile(const std::string& name, std::string* error = nullptr);
    /// The build-data file of the craft named `craftName`; nothing when it is not a safe file name.
    static std::optional<std::filesystem::path> buildDataFile(const std::string& craftName,
                                                              std::string* error = nullptr);
    /// The world file of world `name` lists at least one craft that can be read.
    static bool WorldHasCrafts(const std::string& name);

    void awake() override;
    void start() override;
    void onDestroy() override;

    static void resetStatics() { worldName = "DefaultWorld"; }

private:
    bool nameTaken(const std::string& name) const;
    int appEvents_ = 0;
    bool firstScene_ = false;
    /// The world file could not be read and could not be moved aside: it must not be replaced.
    bool damagedWorld_ = false;
    std::string lastFocused_;
    /// World entries that could not be read, written back as they were.
    std::vector<zelvar::JsonRecord::Json> unreadCrafts_;
};

} // namespace ZelvarG
