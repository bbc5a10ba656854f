// The shipped translation tables: well-formed records that cover every text the game shows.
#include "craft/GameFolders.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/JsonRecord.h"
#include "engine/platform/TestFolder.h"
#include "shell/Translation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

using namespace zelvar;
using ZelvarG::GameFolders;
using ZelvarG::Translation;
using Json = JsonRecord::Json;

namespace {

// Checks the translation tables from three sides: their form on disk, their cover of the base
// texts, and the copies that a start puts into the data folder. The first two tests parse the
// tables straight from the content folder, and baseTexts gathers what they must cover from two
// JSON files there. The third lets GameFolders install the tables into a temporary data folder and
// compares the copies byte for byte. The language names below drive the loops and double as file
// names, so a new table needs its name here and in the sorted list of the last test.
const char* kLanguages[] = {"portuguese", "spanish", "russian", "ukrainian"};

// Reads in binary mode so that comparisons see the exact bytes. A file that cannot be opened gives
// an empty string, not an error.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Every base-language text: the window and scene texts listed beside the tables, then each
/// part description of the catalogue.
std::vector<std::string> baseTexts() {
    const Json base = Json::parse(readFile(GameFolders::contentFolder / "translations" / "base-texts.json"));
    std::vector<std::string> texts;
    for (const char* group : {"windows", "scenes"})
        for (const Json& t : base.at(group)) texts.push_back(t.get<std::string>());
    const Json catalogue = Json::parse(readFile(GameFolders::contentFolder / "parts" / "catalogue.json"));
    for (const Json& p : catalogue.at("parts")) texts.push_back(p.at("description").get<std::string>());
    return texts;
}

} // namespace

TEST(ShippedTranslations, EveryTableIsAWellFormedRecordAsTheGameWritesIt) {
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        const std::string text = readFile(GameFolders::contentFolder / "translations" / (std::string(language) + ".txt"));
        Translation t;
        std::string error;
        ASSERT_TRUE(JsonRecord::read(text, t, error)) << error;
        EXPECT_EQ(t.language, language);
        // Stops the test here on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(t.original_text.size(), t.translated_text.size());
        std::set<std::string> seen;
        for (std::size_t i = 0; i < t.original_text.size(); ++i) {
            EXPECT_TRUE(seen.insert(t.original_text[i]).second) << "listed twice: " << t.original_text[i];
            EXPECT_FALSE(t.translated_text[i].empty()) << t.original_text[i];
        }
        // Writing the parsed record must give back the same bytes, so a hand edit that changes
        // only spacing or key order fails too.
        EXPECT_EQ(JsonRecord::write(t), text);
    }
}

TEST(ShippedTranslations, EveryTableTranslatesEveryBaseText) {
    const std::vector<std::string> base = baseTexts();
    // Guards against a base list that has shrunk or come out empty, with which the search for gaps
    // would pass without checking much.
    ASSERT_GT(base.size(), 30u);
    for (const char* language : kLanguages) {
        Translation t;
        std::string error;
        ASSERT_TRUE(JsonRecord::read(readFile(GameFolders::contentFolder / "translations" / (std::string(language) + ".txt")), t,
                                     error))
            << error;
        // Gaps are gathered into one message, so a single run names all the texts a table lacks.
        std::string missing;
        for (const std::string& text : base)
            if (std::find(t.original_text.begin(), t.original_text.end(), text) == t.original_text.end())
                missing += "\n  \"" + text + "\"";
        EXPECT_TRUE(missing.empty()) << language << " lacks a translation of:" << missing;
        // The Chinese texts of the message windows always get one: left as they are, nobody could read them.
        for (std::size_t i = 0; i < t.original_text.size(); ++i)
            if (static_cast<unsigned char>(t.original_text[i][0]) >= 0xE0) {
                // UTF-8 starts characters from U+0800 upwards with a byte of 0xE0 or more, while
                // Latin and Cyrillic letters start lower. The cast matters where char is signed,
                // since such bytes would otherwise compare as negative.
                EXPECT_NE(t.translated_text[i], t.original_text[i]) << language;
            }
    }
}

TEST(ShippedTranslations, InstalledUnderTheirLanguageKeysAtEveryStart) {
    zelvar::test::TestFolder data;
    DataFolder::set(data.path());
    GameFolders::resetStatics();
    {
        Scene scene("start");
        SceneObject* o = scene.createObject("FileSystem");
        o->setActive(false);
        auto* folders = o->addComponent<GameFolders>();
        folders->loadShippedContent();
        std::vector<std::string> names = folders->TranslationsNames;
        // Sorted first, so the test does not depend on the order in which the tables were found.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"portuguese", "russian", "spanish", "ukrainian"}));
        o->setActive(true);
    }
    for (const char* language : kLanguages)
        EXPECT_EQ(readFile(data.path() / "Translations" / (std::string(language) + ".txt")),
                  readFile(GameFolders::contentFolder / "translations" / (std::string(language) + ".txt")));
    // Both settings are static and would otherwise carry this test's temporary folder into the
    // next one.
    GameFolders::resetStatics();
    DataFolder::reset();
}
