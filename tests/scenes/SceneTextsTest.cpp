// Every text a player-facing scene marks for translation is one the shipped tables know, so a
// language change never leaves a label behind in the base language.
#include "scenes/GameScenesFixture.h"

#include "craft/GameFolders.h"
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>

using namespace zelvar;

namespace {

std::set<std::string> knownTexts() {
    auto parse = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return nlohmann::json::parse(s.str());
    };
    std::set<std::string> known;
    const auto base = parse(ZelvarG::GameFolders::contentFolder / "translations" / "base-texts.json");
    for (const char* group : {"windows", "scenes"})
        for (const auto& t : base.at(group)) known.insert(t.get<std::string>());
    const auto catalogue = parse(ZelvarG::GameFolders::contentFolder / "parts" / "catalogue.json");
    for (const auto& p : catalogue.at("parts")) known.insert(p.at("description").get<std::string>());
    return known;
}

/// Texts that read the same in every language: numbers, symbols, single letters and the game's name.
bool languageFree(const std::string& s) {
    if (s == "Zelvar" || s == "ZELVAR") return true;
    int codePoints = 0;
    for (unsigned char c : s) codePoints += (c & 0xC0) != 0x80;
    if (codePoints == 1) return true;
    for (unsigned char c : s)
        if (std::isalpha(c) || c >= 0x80) return false;
    return true;
}

class SceneTextsTest : public GameScenesTest {};

} // namespace

TEST_F(SceneTextsTest, EveryMarkedTextOfThePlayersScenesIsInTheBaseList) {
    const std::set<std::string> known = knownTexts();
    for (const char* name : {"Menu", "RocketAssembly", "Settings", "MessageWindows"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(SceneManager::hasScene(name));
        enter(name);
        frames(2);
        std::string missing;
        for (SceneObject* o : SceneManager::activeScene()->findAllWithTag("TranslatableText", true)) {
            auto* text = o->getComponent<ui::Text>();
            if (!text || text->text.empty() || languageFree(text->text)) continue;
            if (!known.count(text->text)) missing += "\n  \"" + text->text + "\" (" + o->name + ")";
        }
        EXPECT_TRUE(missing.empty()) << name << " marks texts the tables do not know:" << missing;
    }
}
