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
    void table(const std::string& language, std::vector<std::string> original, std::vector<std::string> translated) {
        Translation t;
        t.language = language;
        t.original_text = std::move(original);
        t.translated_text = std::move(translated);
        writeFile(data / "Translations" / (language + ".txt"), JsonRecord::write(t));
    }
    zelvar::test::TestFolder data;
};

const std::vector<std::string> kSpanishOriginal{"Confirm", "Close", "Confirm", "Build", "Construir"};
const std::vector<std::string> kSpanishTranslated{"Confirmar", "Cerrar", "Aceptar", "Construir", "Edificar"};

TEST_F(TranslationTest, TranslateLooksUpTheCurrentLanguage) {
    table("spanish", kSpanishOriginal, kSpanishTranslated);
    // A table for the base language that would change texts if it were ever read.
    table("english", {"Confirm"}, {"WRONG"});
    writeFile(data / "Translations" / "russian.txt", "{\"original_text\": [\"Confirm\", ");
    table("ukrainian", {"Close", "Confirm"}, {"Закрити"});
    writeFile(data / "Translations" / "typed.txt", "{\"original_text\": \"Confirm\", \"translated_text\": 3}");

    struct Case {
        const char* language;
        const char* text;
        const char* expected;
    };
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

} // namespace
