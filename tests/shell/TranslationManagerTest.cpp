/*
 * Checks translation from JSON tables, one per language, both for single strings and for whole
 * passes over a scene's marked texts and the parts catalogue. Each test writes its tables into a
 * test data folder, sets the static SettingsManager::language and then calls the translator. A
 * single lookup maps a text once, while a pass applies the entries in order to what is currently
 * shown, so one entry can act on another's result. The scene fixture keeps its labels in creation
 * order, and the expected lists depend on that order.
 */
#include "ShellFixture.h"
#include "assembly/PartsList.h"
#include "craft/CraftTestSupport.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/JsonRecord.h"
#include "engine/ui/Text.h"
#include "shell/TranslationManager.h"

#include <memory>

using namespace zelvar;
using ZelvarG::SettingsManager;
using ZelvarG::Translation;
using ZelvarG::TranslationManager;
using craft_test::readFile;
using craft_test::writeFile;

namespace {

// Adds a data folder of its own to the shell fixture, so the tables a test writes are the ones the
// translator reads.
class TranslationTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        DataFolder::set(data.path());
    }
    void TearDown() override {
        ShellTest::TearDown();
        DataFolder::reset();
    }
    // Writes or replaces the file named after the language. The two lists are paired by index and
    // may differ in length, which some tests use on purpose.
    void table(const std::string& language, std::vector<std::string> original, std::vector<std::string> translated) {
        Translation t;
        t.language = language;
        t.original_text = std::move(original);
        t.translated_text = std::move(translated);
        writeFile(data / "Translations" / (language + ".txt"), JsonRecord::write(t));
    }
    zelvar::test::TestFolder data;
};

// The order matters: "Confirm" appears twice with different translations, and "Construir" is both
// the translation of "Build" and a later original. Together they tell a single lookup from a pass
// over the entries.
const std::vector<std::string> kSpanishOriginal{"Confirm", "Close", "Confirm", "Build", "Construir"};
const std::vector<std::string> kSpanishTranslated{"Confirmar", "Cerrar", "Aceptar", "Construir", "Edificar"};

TEST_F(TranslationTest, TranslateLooksUpTheCurrentLanguage) {
    table("spanish", kSpanishOriginal, kSpanishTranslated);
    // A table for the base language that would change texts if it were ever read.
    table("english", {"Confirm"}, {"WRONG"});
    // The JSON breaks off inside the list, so it can't be parsed.
    writeFile(data / "Translations" / "russian.txt", "{\"original_text\": [\"Confirm\", ");
    // Two originals but one translation: "Close" at index 0 has a partner, "Confirm" at index 1
    // has none and must come back unchanged.
    table("ukrainian", {"Close", "Confirm"}, {"Закрити"});
    writeFile(data / "Translations" / "typed.txt", "{\"original_text\": \"Confirm\", \"translated_text\": 3}");

    struct Case {
        const char* language;
        const char* text;
        const char* expected;
    };
    // The path "../Translations/spanish" would lead to the existing Spanish table, so getting
    // "Confirm" back rather than "Confirmar" shows that such a name is refused.
    const Case cases[] = {
        {"english", "Confirm", "Confirm"},
        {"", "Confirm", "Confirm"},
        {"spanish", "Confirm", "Confirmar"},       // the first of two equal entries
        {"spanish", "Close", "Cerrar"},
        {"spanish", "Build", "Construir"},         // one lookup, not a chain
        {"spanish", "close", "close"},             // case-sensitive
        {"spanish", "Launch", "Launch"},           // not listed
        {"spanish", "", ""},
        {"portuguese", "Confirm", "Confirm"},      // no table
        {"russian", "Confirm", "Confirm"},         // truncated table
        {"typed", "Confirm", "Confirm"},           // wrong types
        {"ukrainian", "Close", "Закрити"},
        {"ukrainian", "Confirm", "Confirm"},       // its translation is missing
        {"../Translations/spanish", "Confirm", "Confirm"}, // not a file name
        {"spanish/..", "Confirm", "Confirm"},
    };
    for (const auto& c : cases) {
        SettingsManager::language = c.language;
        EXPECT_EQ(TranslationManager::Translate(c.text), c.expected) << c.language << " / " << c.text;
    }
}

// No table is kept between calls: adding, replacing and removing the file each show in the very
// next lookup.
TEST_F(TranslationTest, TranslateReadsTheTableOnEveryCall) {
    SettingsManager::language = "spanish";
    EXPECT_EQ(TranslationManager::Translate("Close"), "Close");
    table("spanish", {"Close"}, {"Cerrar"});
    EXPECT_EQ(TranslationManager::Translate("Close"), "Cerrar");
    table("spanish", {"Close"}, {"Cierra"});
    EXPECT_EQ(TranslationManager::Translate("Close"), "Cierra");
    std::filesystem::remove(data / "Translations" / "spanish.txt");
    EXPECT_EQ(TranslationManager::Translate("Close"), "Close");
}

/// A scene with the translator on "SceneController" and marked texts, some inactive.
class SceneTranslationTest : public TranslationTest {
protected:
    // Creates the labels in the order Confirm, Close, Build, Confirm, Launch, so texts[0] to
    // texts[4] can be used by index. The second and fourth sit under an inactive parent. The plain
    // text repeats a listed word but lacks the tag, so it shows whether the tag decides.
    void SetUp() override {
        TranslationTest::SetUp();
        SceneObject* controller = scene->createObject("SceneController");
        manager = controller->addComponent<TranslationManager>();
        SceneObject* window = scene->createObject("Window");
        SceneObject* hidden = scene->createObject("Hidden", window);
        hidden->setActive(false);
        marked(window, "Confirm");
        marked(hidden, "Close");
        marked(window, "Build");
        marked(hidden, "Confirm");
        marked(window, "Launch");
        plain = scene->createObject("Plain", window)->addComponent<ui::Text>();
        plain->text = "Confirm";
    }
    // The tag is what makes the translator pick up a label; the object's name plays no part in
    // these tests.
    ui::Text* marked(SceneObject* parent, const std::string& s) {
        SceneObject* o = scene->createObject("Label", parent);
        o->tag = "TranslatableText";
        auto* t = o->addComponent<ui::Text>();
        t->text = s;
        texts.push_back(t);
        return t;
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (auto* t : texts) out.push_back(t->text);
        return out;
    }
    TranslationManager* manager = nullptr;
    std::vector<ui::Text*> texts;
    ui::Text* plain = nullptr;
};

TEST_F(SceneTranslationTest, UpdateTextTranslatesMarkedTextsActiveOrNot) {
    // "Build" -> "Construir" -> "Edificar": a later entry applies on top of an earlier one.
    table("spanish", kSpanishOriginal, kSpanishTranslated);
    SettingsManager::language = "spanish";
    // "Confirm" becomes "Confirmar" at the first entry, so the later "Confirm" entry no longer
    // matches and "Aceptar" never appears.
    manager->UpdateText();
    EXPECT_EQ(shown(), (std::vector<std::string>{"Confirmar", "Cerrar", "Edificar", "Confirmar", "Launch"}));
    EXPECT_EQ(plain->text, "Confirm") << "not marked";

    // None of the texts now shown is an original in the table, so there is nothing left to
    // replace.
    manager->UpdateText();
    EXPECT_EQ(shown(), (std::vector<std::string>{"Confirmar", "Cerrar", "Edificar", "Confirmar", "Launch"}))
        << "a second pass changes nothing";
}

TEST_F(SceneTranslationTest, ASecondPassAppliesATranslationThatIsAnotherEntrysOriginal) {
    // "Close" -> "Cerrar" comes after "Cerrar" -> "Cerrado", so only the next pass reaches it.
    table("spanish", {"Cerrar", "Close"}, {"Cerrado", "Cerrar"});
    SettingsManager::language = "spanish";
    // For "Close" the first entry doesn't match and the second gives "Cerrar". Only on the next
    // pass does the first entry match and give "Cerrado".
    manager->UpdateText();
    EXPECT_EQ(texts[1]->text, "Cerrar");
    manager->UpdateText();
    EXPECT_EQ(texts[1]->text, "Cerrado");
}

TEST_F(SceneTranslationTest, UpdateTextTranslatesTheCatalogueDescriptions) {
    table("russian", {"A fuel tank.", "Confirm"}, {"Топливный бак.", "Подтвердить"});
    SettingsManager::language = "russian";
    auto catalogue = std::make_shared<ZelvarG::PartsList>();
    // The repeated description checks that an entry is applied to every equal element, and the
    // engine's that an unlisted one stays as it is.
    catalogue->PartsDescription = {"A fuel tank.", "An engine.", "A fuel tank."};
    manager->ZelvarParts = catalogue;
    // The static call has to find the manager through the scene, and it covers both the catalogue
    // and the labels.
    TranslationManager::TranslateGame();
    EXPECT_EQ(catalogue->PartsDescription,
              (std::vector<std::string>{"Топливный бак.", "An engine.", "Топливный бак."}));
    EXPECT_EQ(texts[0]->text, "Подтвердить") << "through the scene's controller";
}

TEST_F(SceneTranslationTest, AMissingOrDamagedTableChangesNothing) {
    auto catalogue = std::make_shared<ZelvarG::PartsList>();
    catalogue->PartsDescription = {"Confirm"};
    manager->ZelvarParts = catalogue;
    const std::vector<std::string> before = shown();
    // In turn: an empty file, an unclosed object, an array at the top level, a number among the
    // translations, and an object where a list belongs.
    const char* damaged[] = {"", "{", "[1, 2]", "{\"original_text\": [\"Confirm\"], \"translated_text\": [7]}",
                             "{\"original_text\": {\"Confirm\": \"Confirmar\"}}"};
    // The first pass runs with no table on disk; the damaged ones follow.
    SettingsManager::language = "portuguese";
    manager->UpdateText();
    for (const char* text : damaged) {
        writeFile(data / "Translations" / "portuguese.txt", text);
        manager->UpdateText();
        EXPECT_EQ(shown(), before) << text;
    }
    EXPECT_EQ(catalogue->PartsDescription, (std::vector<std::string>{"Confirm"}));

    // Unequal lists: only the entries with a translation count.
    table("portuguese", {"Close", "Confirm", "Launch"}, {"Fechar"});
    manager->UpdateText();
    EXPECT_EQ(shown(), (std::vector<std::string>{"Confirm", "Fechar", "Build", "Confirm", "Launch"}));
    // The pass works on the shown texts, not on the first originals, so "Fechar" stays although
    // this table no longer lists "Close". The two surplus translations have no original and are
    // ignored.
    table("portuguese", {"Build"}, {"Construir", "Confirmar", "Lançar"});
    manager->UpdateText();
    EXPECT_EQ(shown(), (std::vector<std::string>{"Confirm", "Fechar", "Construir", "Confirm", "Launch"}));
}

TEST_F(SceneTranslationTest, WithoutAControllerTranslateGameDoesNothing) {
    table("spanish", kSpanishOriginal, kSpanishTranslated);
    SettingsManager::language = "spanish";
    // The translator component still exists, but TranslateGame looks for the object by name and so
    // no longer finds it.
    scene->find("SceneController")->name = "Elsewhere";
    TranslationManager::TranslateGame();
    EXPECT_EQ(texts[0]->text, "Confirm");
}

TEST_F(SceneTranslationTest, GenerateBaseListsEveryMarkedTextOnce) {
    table("spanish", kSpanishOriginal, kSpanishTranslated);
    // An existing base file must be replaced as a whole, since leftover text would make the read
    // below fail.
    writeFile(data / "Translations" / "basetranslationfile.txt", "an older base");
    manager->GenerateBase();
    Translation base;
    std::string error;
    ASSERT_TRUE(JsonRecord::read(readFile(data / "Translations" / "basetranslationfile.txt"), base, error)) << error;
    // One entry for each marked label, in creation order, so "Confirm" is listed twice. The
    // translations start as copies of the originals.
    const std::vector<std::string> expected{"Confirm", "Close", "Build", "Confirm", "Launch"};
    EXPECT_EQ(base.original_text, expected) << "inactive ones and duplicates included, unmarked left out";
    EXPECT_EQ(base.translated_text, expected);
    EXPECT_EQ(base.language, "");
    EXPECT_EQ(shown(), expected) << "the scene is not changed";
}

TEST_F(SceneTranslationTest, GenerateBaseMakesTheFolder) {
    // Without the folder the base file can be written only if GenerateBase creates it first.
    std::filesystem::remove_all(data / "Translations");
    manager->GenerateBase();
    Translation base;
    std::string error;
    ASSERT_TRUE(JsonRecord::read(readFile(data / "Translations" / "basetranslationfile.txt"), base, error)) << error;
    EXPECT_EQ(base.original_text.size(), 5u);
}

} // namespace
