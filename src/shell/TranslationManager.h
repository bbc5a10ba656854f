#pragma once
#include "engine/core/Component.h"
#include "shell/Translation.h"

#include <memory>
#include <optional>
#include <string>

namespace ZelvarG {

class PartsList;

/// Translates the game's texts into the current language (SettingsManager::language) from the
/// tables under "/Translations/". Lives on "SceneController".
class TranslationManager : public zelvar::Component {
public:
    /// The tag of every scene text that takes part in translation.
    static constexpr const char* kTranslatableTag = "TranslatableText";

    /// The part catalogue whose descriptions UpdateText translates; may be unset.
    std::shared_ptr<PartsList> ZelvarParts;

    /// `text` in the current language; unchanged for "english", "", a missing or damaged table,
    /// or a text the table does not list. Reads the table on every call.
    static std::string Translate(const std::string& text);
    /// Translates the active scene through the TranslationManager on its "SceneController".
    static void TranslateGame();

    /// Translates every text tagged "TranslatableText" (active or not) and the catalogue
    /// descriptions, in place.
    void UpdateText();
    /// Writes "/Translations/basetranslationfile.txt" listing every tagged text, as the start of
    /// a new table.
    void GenerateBase();

    /// The table of `language`, or nothing when it is missing, damaged or the key is not a
    /// usable file name.
    static std::optional<Translation> readTable(const std::string& language);
    /// Applies the table's entries in order to `text`; each match replaces the text and later
    /// entries compare with the replaced text.
    static void applyAll(const Translation& table, std::string& text);
};

} // namespace ZelvarG
