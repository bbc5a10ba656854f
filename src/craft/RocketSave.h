#pragma once
#include "craft/SavedRocket.h"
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
class Scene;
class SceneObject;
namespace ui {
class InputField;
}
} // namespace zelvar

namespace ZelvarG {

class PartsList;
class VABMode;

/// Turns the parts under "Construction" into a build file and back: the persistent build (the
/// construction in progress, kept across scenes, pauses and restarts) and named designs with a
/// thumbnail. Lives on the object "FileSystem" of the assembly building.
///
/// Design names become file names, so each is checked before any path is formed from it; a name
/// that is not a safe file name is refused with the save-error window and nothing is written.
/// Writes are atomic: a failed save leaves the earlier file as it was.
class RocketSave : public zelvar::Component {
public:
    static constexpr const char* kErrorWindow = "Error";
    static constexpr const char* kErrorColor = "Red";
    static constexpr const char* kSaveErrorTitle = "Could not save file";
    static constexpr const char* kSaveErrorText =
        "This is very uncommon. Contact the developer about the issue if it persists";
    static constexpr const char* kReadErrorTitle = "Could not read file";
    static constexpr const char* kReadErrorText = "The build file cannot be read and may be corrupted.";

    /// The design-name field's text, copied every frame; the thumbnail is named after it.
    static inline std::string CurrentCraftName;

    zelvar::Ref<zelvar::ui::InputField> RocketName;
    /// The part catalogue and its paint materials.
    std::shared_ptr<PartsList> PartsPrefab;
    /// One entry of the saved-build list: child 1 shows the thumbnail, child 2 is the name text.
    /// An inactive object (copies are activated).
    zelvar::Ref<zelvar::SceneObject> ButtonPrefab;
    /// Shown when a save or a load begins; they hide themselves.
    zelvar::Ref<zelvar::SceneObject> SavingText;
    zelvar::Ref<zelvar::SceneObject> LoadingText;
    /// Carries ThumbTaker and its camera; inactive while no thumbnail is taken.
    zelvar::Ref<zelvar::SceneObject> ThumbCamera;
    /// Shown when the player asks to save an empty construction.
    zelvar::Ref<zelvar::SceneObject> BuildARocket;
    /// Every loaded part gets its own copy for its selection highlight.
    std::shared_ptr<zelvar::Material> Highlight;

    /// Saves the construction: to the persistent build when `Current`, otherwise as the design
    /// named in the design-name field, with a thumbnail. False when nothing was written (an
    /// empty construction included).
    bool SaveFile(bool Current);
    /// Loads a build into the construction (without clearing it): the persistent build when
    /// `Current`, otherwise `Name` (a file name with its extension) from the saves folder. On a
    /// failure the parts made so far stay and false is returned.
    bool LoadFile(std::string Name, bool Current);
    /// Puts the parts of `record` into the construction (without clearing it) and its name into
    /// the design field; with `frameCamera` the camera rig moves to look at them. False, with
    /// the read-error window, on a record that cannot be built.
    bool LoadRecord(const SavedRocket& record, bool frameCamera);
    /// One part under the construction root, made from the last catalogue entry named `name`
    /// (entry 0 when none is) and keeping `name`; nullptr without a root or a catalogue.
    /// `pos` [m] and `rot` [deg] are relative to the root.
    zelvar::SceneObject* InstantiatePart(const std::string& name, int id, const std::vector<int>& id_connected,
                                         zelvar::Vec3 pos, zelvar::Vec3 rot);
    /// The record of one part: identity, links, `pos` [m] and `rot` [deg] as given, paint and size
    /// when paintable, and for a container its pipe ends (flow neighbours left empty) and, for a
    /// tank, its current contents.
    static Parts PartRecord(const zelvar::SceneObject& part, const VABMode& v, zelvar::Vec3 pos, zelvar::Vec3 rot);
    /// A copy of the last catalogue template named `name` (entry 0 when none is) under `parent`,
    /// keeping `name`, on the part layer, its part component's ids set and `type` its catalogue
    /// index. nullptr without a usable catalogue. `pos` [m] and `rot` [deg] are relative to `parent`.
    static zelvar::SceneObject* CopyFromCatalogue(zelvar::Scene& scene, const PartsList& catalogue,
                                                  const std::string& name, zelvar::SceneObject* parent, int id,
                                                  const std::vector<int>& id_connected, zelvar::Vec3 pos,
                                                  zelvar::Vec3 rot);
    /// Gives a part made from the catalogue what its record stores: paint, size, pipe ends and
    /// contents. False with `error` (the first fault) when the record does not fit the part
    /// (paint missing or unknown, a size that is not positive); what fits is restored all the same.
    static bool RestorePart(zelvar::SceneObject& part, const Parts& entry, const PartsList& catalogue,
                            std::string& error);
    /// Deletes the design (a name without extension) and its thumbnail; failures are ignored.
    void DeleteCraftFile(const std::string& name);
    /// Renames a design, its file's `name` and its thumbnail. Nothing moves when `newname` is
    /// taken or either name is not a safe file name. False when the design was not renamed.
    bool RenameCraftFile(const std::string& oldname, const std::string& newname);
    /// Refills "LoadCraftsButtons" with one entry per saved design.
    void SearchFiles();

    /// The application goes to the background (`paused`) or comes back: the persistent build
    /// is written either way.
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();

    /// Record of the parts under `construction` as SaveFile writes it, or false with `error`
    /// (a link to an id that no part carries). `height` gets the top of the highest part [m].
    static bool BuildRecord(const zelvar::SceneObject& construction, const std::string& name, SavedRocket& out,
                            float& height, std::string& error);

    void awake() override;
    void update() override;
    void onDestroy() override;

    /// The information window of a file error ("Error" in red, function 0).
    static void OpenErrorWindow(const char* title, const char* text);

    /// Build files this component moved aside because they could not be read, so that no save
    /// replaced or deleted them (newest last).
    std::vector<std::filesystem::path> KeptAside;
    /// Moves the file to "<name>.damaged-<date>.build" beside it and logs both names.
    void KeepAside(const std::filesystem::path& path, const std::string& reason);

    static void resetStatics() { CurrentCraftName.clear(); }

private:
    void reportSaveError(const std::string& detail) const;
    void reportReadError(const std::string& detail) const;
    zelvar::SceneObject* construction() const;
    /// Keeps `path` aside when it cannot be read, or when it is the design whose load stopped
    /// half way, before a save replaces or deletes it.
    void protectBeforeReplacing(const std::filesystem::path& path);
    int appEvents_ = 0;
    /// The design file whose last load stopped half way.
    std::optional<std::filesystem::path> damagedLoad_;
};

} // namespace ZelvarG
