/*
 * Builds the folder layout in the data folder and fills it with what the game ships.
 * loadShippedContent reads the translation tables and the example rocket into the public fields,
 * and prepare then makes the folders and writes those fields out, so the loading has to come
 * first. setUpOncePerRun does both on a temporary instance, while awake only runs prepare with
 * what the component already holds. The statics firstTimeInGame and welcomePending carry the
 * outcome of the first-start test to the rest of the game.
 */
#include "craft/GameFolders.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/platform/SafeFileName.h"

#include <algorithm>
#include <cstdlib>

namespace ZelvarG {

namespace fs = std::filesystem;
using zelvar::DataFolder;
using zelvar::Files;
using zelvar::Log;

namespace {

std::optional<fs::path> realPath(const std::string& gamePath) {
    return DataFolder::resolve(gamePath); // logs the path when it refuses
}

bool createFolder(const std::string& gamePath) {
    auto path = realPath(gamePath);
    if (!path) return false;
    if (auto made = Files::createFolder(*path); !made) {
        Log::error("GameFolders: ", made.error);
        return false;
    }
    return true;
}

bool writeWhole(const fs::path& path, std::string_view text) {
    if (auto written = Files::writeTextAtomic(path, text); !written) {
        Log::error("GameFolders: ", written.error);
        return false;
    }
    return true;
}

} // namespace

GameFolders::~GameFolders() = default;

void GameFolders::awake() { prepare(); }

// Folders come before files because the files are written into them. The first-start test needs
// both paths to resolve; if either is refused, the function returns before it and the flags keep
// their values.
bool GameFolders::prepare() {
    bool ok = true;
    // The call stands left of && so that a failed folder does not keep the later ones from being
    // tried.
    for (const std::string& name : Folders) ok = prepareFolder(name) && ok;

    auto settings = realPath(kSettingsProfile);
    auto persistent = realPath(kPersistentBuild);
    if (!settings || !persistent) return false;

    // A missing settings file is what counts as a first start. It is only looked for here and not
    // created.
    if (!Files::exists(*settings)) {
        if (zelvar::SceneObject* welcome = Welcome.get())
            welcome->setActive(true);
        else
            welcomePending = true;
        firstTimeInGame = true;
    }

    // Written only when absent, so a construction in progress is kept. RocketSave::SaveFile
    // removes this file for an emptied construction, which brings the example back here on the
    // next start.
    if (!Files::exists(*persistent)) {
        if (ExampleRocket.empty()) {
            Log::warning("GameFolders: no example rocket to place at ", persistent->string());
            ok = false;
        } else {
            ok = writeWhole(*persistent, ExampleRocket) && ok;
        }
    }
    return ok;
}

// Folders is a public list, so each name is checked before it becomes part of a path.
bool GameFolders::prepareFolder(const std::string& name) {
    std::string reason;
    if (!zelvar::SafeFileName::check(name, &reason)) {
        Log::error("GameFolders: folder name \"", name, "\" refused: ", reason);
        return false;
    }
    const std::string top = "/" + name;
    if (!createFolder(top)) return false;
    if (name == "Rockets") {
        bool ok = true;
        for (const char* sub : {"/Saves", "/Templates", "/Persistent", "/Thumbs"}) ok = createFolder(top + sub) && ok;
        return ok;
    }
    if (name == "Worlds") return createFolder(top + "/DefaultWorld") && createFolder(top + "/DefaultWorld/SpaceCrafts");
    if (name == "Translations") return writeTranslations();
    return true;
}

// Tables and names are paired by index. With three tables and two names, the first two are written
// and the result is still false.
bool GameFolders::writeTranslations() {
    if (Translations.size() != TranslationsNames.size())
        Log::error("GameFolders: ", Translations.size(), " translation tables but ", TranslationsNames.size(),
                   " names; the unmatched ones are not written");
    bool ok = Translations.size() == TranslationsNames.size();
    const std::size_t count = std::min(Translations.size(), TranslationsNames.size());
    for (std::size_t i = 0; i < count; ++i) {
        std::string error;
        auto path = namedFile(kTranslationsFolder, TranslationsNames[i], ".txt", &error);
        if (!path) {
            Log::error("GameFolders: ", error);
            ok = false;
            continue;
        }
        ok = writeWhole(*path, Translations[i]) && ok;
    }
    return ok;
}

// Both lists are emptied first, so a second call replaces the tables instead of appending to them.
void GameFolders::loadShippedContent() {
    Translations.clear();
    TranslationsNames.clear();
    const fs::path tables = contentFolder / "translations";
    std::string error;
    if (Files::isDirectory(tables)) {
        if (auto names = Files::listFolder(tables, ".txt", &error)) {
            for (const std::string& file : *names) {
                auto text = Files::readText(tables / file, &error);
                if (!text) {
                    Log::error("GameFolders: ", error);
                    continue;
                }
                // Text and name are added together, and only after a successful read, which keeps
                // the two lists in step when a file is skipped.
                Translations.push_back(std::move(*text));
                // Four is the length of ".txt", so "english.txt" becomes "english".
                TranslationsNames.push_back(file.substr(0, file.size() - 4));
            }
        } else {
            Log::error("GameFolders: ", error);
        }
    } else {
        Log::debug("GameFolders: no shipped translations in ", tables.string());
    }

    const fs::path example = contentFolder / "example" / "Example.build";
    if (Files::exists(example)) {
        if (auto text = Files::readText(example, &error))
            ExampleRocket = std::move(*text);
        else
            Log::error("GameFolders: ", error);
    } else {
        Log::debug("GameFolders: no shipped example rocket at ", example.string());
    }
}

// Only the name is checked; folder and extension are joined to it as the caller gives them.
// "/Rockets/Saves/", "Moon" and ".build" give "/Rockets/Saves/Moon.build".
std::optional<fs::path> GameFolders::namedFile(std::string_view folder, std::string_view name,
                                               std::string_view extension, std::string* error) {
    std::string reason;
    if (!zelvar::SafeFileName::check(name, &reason)) {
        if (error) *error = "\"" + std::string(name) + "\" is not usable as a file name: " + reason;
        return std::nullopt;
    }
    std::string gamePath(folder);
    if (gamePath.empty() || gamePath.back() != '/') gamePath += '/';
    gamePath += name;
    gamePath += extension;
    return DataFolder::resolve(gamePath, error);
}

fs::path GameFolders::defaultContentFolder() {
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("ZELVAR_CONTENT_DIR"); env && *env) return env;
    return ZELVAR_CONTENT_DIR;
}

void GameFolders::setUpOncePerRun() {
    if (setUpThisRun) return;
    // Set before the work, so a failed preparation is not tried again in the same run.
    setUpThisRun = true;
    // This instance has no Welcome object, so a first start found here ends in welcomePending.
    GameFolders folders;
    folders.loadShippedContent();
    folders.prepare();
}

void GameFolders::resetStatics() {
    firstTimeInGame = false;
    setUpThisRun = false;
    welcomePending = false;
    contentFolder = defaultContentFolder();
}

} // namespace ZelvarG
