/*
 * Swaps base-language texts for those of a table read from disk. Translate handles one string and
 * returns the result, while TranslateGame finds the active scene's manager, whose UpdateText
 * rewrites tagged texts and part descriptions in place. Tables are not cached: each translation
 * goes through readTable, which reads the file anew. GenerateBase goes the other way and writes a
 * table from the scene's texts.
 */
#include "shell/TranslationManager.h"

#include "assembly/PartsList.h"
#include "craft/GameFolders.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/platform/JsonRecord.h"
#include "engine/ui/Text.h"
#include "shell/SettingsManager.h"

#include <algorithm>
#include <vector>

namespace ZelvarG {

namespace {

/// Every text component of the scene whose object is tagged, active or not, in creation order.
std::vector<zelvar::ui::Text*> taggedTexts(const zelvar::Scene& scene) {
    std::vector<zelvar::ui::Text*> out;
    for (const auto& object : scene.objects()) {
        if (object->destroyPending() || !object->compareTag(TranslationManager::kTranslatableTag)) continue;
        for (auto* text : object->getComponents<zelvar::ui::Text>()) out.push_back(text);
    }
    return out;
}

} // namespace

// A file that does not exist is logged as debug only, one that fails to load as a warning; callers
// get nullopt for both.
std::optional<Translation> TranslationManager::readTable(const std::string& language) {
    std::string error;
    auto path = GameFolders::namedFile(GameFolders::kTranslationsFolder, language, ".txt", &error);
    if (!path) {
        zelvar::Log::debug("TranslationManager: no table for \"", language, "\": ", error);
        return std::nullopt;
    }
    if (!zelvar::Files::isFile(*path)) {
        zelvar::Log::debug("TranslationManager: no table at ", path->string());
        return std::nullopt;
    }
    Translation table;
    if (!zelvar::JsonRecord::loadFile(*path, table, error)) {
        zelvar::Log::warning("TranslationManager: ", error);
        return std::nullopt;
    }
    return table;
}

void TranslationManager::applyAll(const Translation& table, std::string& text) {
    // An original without its translation (a shorter second list) is as good as absent.
    const size_t n = std::min(table.original_text.size(), table.translated_text.size());
    // The loop goes on after a match: with entries A to B and then B to C, the text A ends as C.
    for (size_t i = 0; i < n; ++i)
        if (table.original_text[i] == text) text = table.translated_text[i];
}

std::string TranslationManager::Translate(const std::string& text) {
    const std::string& language = SettingsManager::language;
    if (language.empty() || language == "english") return text;
    const auto table = readTable(language);
    if (!table) return text;
    const size_t n = std::min(table->original_text.size(), table->translated_text.size());
    // Stops at the first match, unlike applyAll: entries A to B and B to C turn A into B here.
    for (size_t i = 0; i < n; ++i)
        if (table->original_text[i] == text) return table->translated_text[i];
    return text;
}

void TranslationManager::TranslateGame() {
    zelvar::Scene* scene = zelvar::SceneManager::activeScene();
    zelvar::SceneObject* controller = scene ? scene->find("SceneController") : nullptr;
    auto* manager = controller ? controller->getComponent<TranslationManager>() : nullptr;
    if (!manager) {
        zelvar::Log::debug("TranslationManager: no TranslationManager on \"SceneController\"; nothing translated");
        return;
    }
    manager->UpdateText();
}

// Matches the texts as they stand now, so an entry takes effect only while the text still equals
// its original.
void TranslationManager::UpdateText() {
    const auto table = readTable(SettingsManager::language);
    if (!table || !scene()) return;
    for (auto* text : taggedTexts(*scene())) applyAll(*table, text->text);
    // The catalogue is held by shared pointer, so its other holders see the translated
    // descriptions too.
    if (ZelvarParts)
        for (auto& description : ZelvarParts->PartsDescription) applyAll(*table, description);
}

void TranslationManager::GenerateBase() {
    Translation base;
    if (scene())
        for (auto* text : taggedTexts(*scene())) {
            // Both lists get the same text, so the new table has its indexes paired and changes
            // nothing until its second list is edited.
            base.original_text.push_back(text->text);
            base.translated_text.push_back(text->text);
        }
    std::string error;
    auto path = zelvar::DataFolder::resolve(GameFolders::kBaseTranslationFile, &error);
    if (path) zelvar::Files::createFolder(path->parent_path());
    // The save is tried only with a resolved path; both steps report through the same error
    // string.
    if (!path || !zelvar::JsonRecord::saveFile(*path, base, error))
        zelvar::Log::error("TranslationManager: could not write the base table: ", error);
}

} // namespace ZelvarG
