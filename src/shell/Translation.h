#pragma once
#include "engine/platform/JsonRecord.h"

#include <string>
#include <vector>

namespace ZelvarG {

/// One translation table: "/Translations/" + language + ".txt".
struct Translation {
    /// The table's language key; informational, no reader uses it.
    std::string language;
    /// Texts in the base language, exactly as the game shows them.
    std::vector<std::string> original_text;
    /// Entry i translates original_text entry i.
    std::vector<std::string> translated_text;

    ZELVAR_FIELDS(language, original_text, translated_text)
};

} // namespace ZelvarG
