#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

/// Prepares the data folder when the application starts: the folder layout, the shipped
/// translation tables (written afresh every start), the example rocket as the construction in
/// progress when there is none, and the first-start test. Failures are logged with the path and
/// never stop the game.
class GameFolders : public zelvar::Component {
public:
    static constexpr const char* kSavesFolder = "/Rockets/Saves/";
    static constexpr const char* kThumbsFolder = "/Rockets/Thumbs/";
    static constexpr const char* kPersistentBuild = "/Rockets/Persistent/Persistent.build";
    static constexpr const char* kWorldsFolder = "/Worlds/";
    static constexpr const char* kWorldFileName = "World.info";
    static constexpr const char* kSpaceCraftsFolder = "/Worlds/DefaultWorld/SpaceCrafts/";
    static constexpr const char* kSettingsProfile = "/GameSettings/SettingsProfile.txt";
    static constexpr const char* kTranslationsFolder = "/Translations/";
    static constexpr const char* kBaseTranslationFile = "/Translations/basetranslationfile.txt";

    /// Top folders to prepare, in order; Rockets, Worlds and Translations get extra work.
    std::vector<std::string> Folders{"Rockets", "Worlds", "Translations", "GameSettings"};
    /// Whole text of the example rocket's build file.
    std::string ExampleRocket;
    /// Starts inactive; shown on the first start.
    zelvar::Ref<zelvar::SceneObject> Welcome;
    /// Whole text of each shipped translation table.
    std::vector<std::string> Translations;
    /// Base file name (language key) of each entry of Translations.
    std::vector<std::string> TranslationsNames;

    /// Set by the first start; stays set while the application runs.
    static inline bool firstTimeInGame = false;

    /// Where the shipped data lives (parts/catalogue.json, translations/*.txt,
    /// example/Example.build): $ZELVAR_CONTENT_DIR when set, as for the shaders, else the build's.
    static std::filesystem::path defaultContentFolder();
    static inline std::filesystem::path contentFolder = defaultContentFolder();

    ~GameFolders() override;

    void awake() override;

    /// Fills ExampleRocket, Translations and TranslationsNames from the content folder; what is
    /// not there is left out.
    void loadShippedContent();

    /// The preparation run at creation. False if any folder or file could not be made.
    bool prepare();

    /// The real path of `folder` + `name` + `extension` below the data folder (`folder` a game
    /// path such as kSavesFolder), or nothing when `name` is not a safe file name.
    static std::optional<std::filesystem::path> namedFile(std::string_view folder, std::string_view name,
                                                         std::string_view extension,
                                                         std::string* error = nullptr);

    /// The application-start preparation, once per run: the shipped content loaded and the
    /// data folder prepared. Later calls do nothing (the Menu and the building call it, for runs
    /// that start without the program's main).
    static void setUpOncePerRun();
    static inline bool setUpThisRun = false;
    /// A first start found no Welcome window to show; the menu shows its own once, then clears it.
    static inline bool welcomePending = false;

    static void resetStatics();

private:
    bool prepareFolder(const std::string& name);
    bool writeTranslations();
};

} // namespace ZelvarG
