/*
 * Runs the settings manager against real files in a test folder: it reads the profile on its first
 * frame, passes the values on to the application, the mixer, the controls and the scene texts, and
 * writes the profile back when something is changed. The settings themselves are class state and
 * outlast a scene, whereas controls and selectors belong to the scene that build() makes. A test
 * therefore writes the profile first, then builds, then runs a frame; startWith() does this in
 * order. To imitate a new run of the game, a test resets the class state as well as the scene.
 */
#include "ShellFixture.h"
#include "craft/CraftTestSupport.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/App.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Device.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "shell/ClosePopUp.h"
#include "shell/Select.h"
#include "shell/TranslationManager.h"

#include <memory>
#include <string>

using namespace zelvar;
using ZelvarG::CallScene;
using ZelvarG::ClosePopUp;
using ZelvarG::Select;
using ZelvarG::SettingsManager;
using ZelvarG::TranslationManager;
using craft_test::readFile;
using craft_test::writeFile;
namespace fs = std::filesystem;

namespace {

// Of the four tables this one alone has a language field. The others do without it and work too,
// since a table is found by its file name.
const char* kSpanishTable = R"({"language": "spanish", "original_text": ["Settings"], "translated_text": ["Ajustes"]})";
const char* kPortugueseTable = R"({"original_text": ["Settings"], "translated_text": ["Definições"]})";
const char* kRussianTable = R"({"original_text": ["Settings"], "translated_text": ["Настройки"]})";
// A language that the selector does not offer. "Close" appears in no text of the scene, so it
// tests a direct lookup apart from the translation of the scene.
const char* kKlingonTable = R"({"original_text": ["Settings", "Close"], "translated_text": ["Tlhegh", "Qagh"]})";

// The exact text the manager is expected to save, down to spaces and line breaks. The sound levels
// are passed as text because std::to_string would turn 0.7 into "0.700000".
std::string profileText(const std::string& language, int quality, int fps, const char* music, const char* sfx) {
    return "{\n  \"language\": \"" + language + "\",\n  \"graphics_qualitylevel\": " + std::to_string(quality) +
           ",\n  \"runtime_fps\": " + std::to_string(fps) + ",\n  \"sound_musiclevel\": " + music +
           ",\n  \"sound_soundeffectslevel\": " + sfx + ",\n  \"camera_joystick\": false\n}\n";
}

/// A scene as the game builds one: the controller with its translator and a marked text, and
/// the settings manager with its controls and selectors.
class SettingsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        DataFolder::set(data.path());
        App::resetStatics();
        QualitySettings::resetStatics();
        // Fixes the device language, so the results do not depend on the machine the tests run on.
        Device::setSystemLanguageOverride("en");
        writeFile(data / "Translations" / "spanish.txt", kSpanishTable);
        writeFile(data / "Translations" / "portuguese.txt", kPortugueseTable);
        writeFile(data / "Translations" / "russian.txt", kRussianTable);
        writeFile(data / "Translations" / "klingon.txt", kKlingonTable);
    }
    void TearDown() override {
        ShellTest::TearDown();
        DataFolder::reset();
        Device::resetStatics();
        App::resetStatics();
        QualitySettings::resetStatics();
    }

    // `graphics` decides where the choice goes: 0 is quality, 2 the frame rate and 3 the language,
    // while 1 reaches none of them. `options` is the number of entries that can be marked; a value
    // beyond it can still be set.
    Select* selector(SceneObject* parent, const std::string& name, int graphics, int options) {
        auto* o = scene->createObject(name, parent);
        auto* s = o->addComponent<Select>();
        s->graphics = graphics;
        auto* opts = scene->createObject("Options", o);
        for (int i = 0; i < options; ++i) scene->createObject("Option" + std::to_string(i), opts);
        s->Options = opts;
        s->Selector = scene->createObject("Selector", o);
        return s;
    }
    /// Builds the scene; its components start with the next frame.
    void build() {
        SceneObject* controller = scene->createObject("SceneController");
        controller->addComponent<TranslationManager>();
        SceneObject* canvas = ui::DefaultControls::canvas(*scene);
        title = ui::DefaultControls::text(canvas, "Title", "Settings");
        // The tag is what marks the text for translation when the scene starts.
        title->object()->tag = "TranslatableText";

        SceneObject* holder = scene->createObject("SettingsManager");
        manager = holder->addComponent<SettingsManager>();
        manager->SoundEffectsMixer = mixer;
        manager->MusicVolumeSlider = ui::DefaultControls::slider(canvas, "MusicSlider");
        manager->SFXVolumeSlider = ui::DefaultControls::slider(canvas, "SFXSlider");
        manager->MusicToggle = ui::DefaultControls::toggle(canvas, "MusicToggle", "Music");
        manager->SFXToggle = ui::DefaultControls::toggle(canvas, "SFXToggle", "Effects");
        manager->Quality = selector(holder, "Quality", 0, 6);
        // Two options, 0 for 30 frames per second and 1 for 60. Quality has six, levels 0 to 5,
        // and the language selector five, positions 0 to 4.
        manager->FramesPerSecond = selector(holder, "FramesPerSecond", 2, 2);
        manager->LanguageSelector = selector(holder, "LanguageSelector", 3, 5);
    }
    void startWith(const std::string& profile) {
        // The file has to exist before the first frame, since that is when the manager reads it.
        writeFile(data / "GameSettings" / "SettingsProfile.txt", profile);
        build();
        frames(1);
    }
    fs::path profilePath() const { return data / "GameSettings" / "SettingsProfile.txt"; }
    std::string profile() const { return readFile(profilePath()); }
    float mixerDb() const {
        // No test expects 99, so a failed read cannot pass for a real level.
        float db = 99.0f;
        EXPECT_TRUE(mixer->getFloat("volume", db));
        return db;
    }

    zelvar::test::TestFolder data;
    std::shared_ptr<AudioMixer> mixer = [] {
        auto m = std::make_shared<AudioMixer>();
        // The manager sets the volume through this exposed name; mixerDb() reads the same one
        // back.
        m->exposeParameter("volume", "Master");
        return m;
    }();
    SettingsManager* manager = nullptr;
    ui::Text* title = nullptr;
};

// Without a profile the language comes from the device code, and an unsupported or empty code
// gives English. "uk" shows that choosing a language does not depend on its table: the key and the
// selector are set, and just the text stays as it was.
TEST_F(SettingsTest, FirstStartTakesTheLanguageOfTheDevice) {
    const struct {
        const char* device;
        const char* language;
        int position;
        const char* title;
    } cases[] = {
        {"es", "spanish", 2, "Ajustes"},    {"pt", "portuguese", 1, "Definições"}, {"ru", "russian", 3, "Настройки"},
        {"uk", "ukrainian", 4, "Settings"}, // no table installed: nothing to translate with
        {"fr", "english", 0, "Settings"},   {"", "english", 0, "Settings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // Three things carry over from the case before and would hide a first start: the class
        // state, the saved profile and the scene.
        SettingsManager::resetStatics();
        fs::remove(profilePath());
        scene->clear();
        Device::setSystemLanguageOverride(c.device);
        build();
        frames(1);
        EXPECT_EQ(SettingsManager::language, c.language);
        EXPECT_EQ(manager->LanguageSelector->value, c.position);
        EXPECT_EQ(title->text, c.title) << "translated at once";
        // The first start writes a profile at once, with quality 3, frame rate choice 0 and both
        // levels at 0.7.
        EXPECT_EQ(profile(), profileText(c.language, 3, 0, "0.7", "0.7"));
        EXPECT_EQ(App::targetFrameRate(), 30);
        EXPECT_EQ(App::qualityLevel(), 3);
    }
}

// The values all differ from those of a first start (quality 3, choice 0, levels 0.7), so a field
// that was not read would show.
TEST_F(SettingsTest, AProfileSetsEverySettingAndControl) {
    startWith(profileText("russian", 1, 1, "0.25", "0.5"));
    EXPECT_EQ(SettingsManager::language, "russian");
    EXPECT_EQ(SettingsManager::QualityLevel, 1);
    EXPECT_FLOAT_EQ(SettingsManager::MusicVolume, 0.25f);
    EXPECT_FLOAT_EQ(SettingsManager::SFXVolume, 0.5f);
    EXPECT_EQ(manager->fps, 1);
    EXPECT_FLOAT_EQ(manager->MusicVolumeSlider->value(), 0.25f);
    EXPECT_FLOAT_EQ(manager->SFXVolumeSlider->value(), 0.5f);
    EXPECT_EQ(manager->Quality->value, 1);
    EXPECT_EQ(manager->FramesPerSecond->value, 1);
    EXPECT_EQ(manager->LanguageSelector->value, 3);
    EXPECT_EQ(title->text, "Настройки");
    EXPECT_EQ(App::qualityLevel(), 1);
    EXPECT_EQ(App::targetFrameRate(), 60);
    EXPECT_EQ(profile(), profileText("russian", 1, 1, "0.25", "0.5")) << "saved as read";
}

TEST_F(SettingsTest, AnUnknownLanguageKeyTranslatesNothingButIsStillLookedUp) {
    startWith(profileText("klingon", 3, 0, "0.7", "0.7"));
    EXPECT_EQ(SettingsManager::language, "klingon");
    // With no position for this language the selector falls back to 0, the place of English,
    // without changing the language itself.
    EXPECT_EQ(manager->LanguageSelector->value, 0);
    EXPECT_EQ(title->text, "Settings") << "the scene is not translated";
    EXPECT_EQ(TranslationManager::Translate("Close"), "Qagh");
    EXPECT_EQ(profile(), profileText("klingon", 3, 0, "0.7", "0.7")) << "the key is kept";
}

TEST_F(SettingsTest, OnlyAFrameRateChoiceOfOneGivesSixty) {
    const struct {
        int fps;
        int target;
    } cases[] = {{0, 30}, {1, 60}, {7, 30}, {-1, 30}, {2, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        scene->clear();
        // 45 is neither of the two rates the manager sets, so a rate that was left alone would not
        // pass for 30 or 60.
        App::setTargetFrameRate(45);
        startWith(profileText("english", 3, c.fps, "0.7", "0.7"));
        EXPECT_EQ(manager->fps, c.fps);
        // The selector takes the number as it is, even 7 or -1, for which it has no option, and
        // the profile keeps it too. Just the resulting rate falls back to 30.
        EXPECT_EQ(manager->FramesPerSecond->value, c.fps);
        EXPECT_EQ(App::targetFrameRate(), c.target);
        EXPECT_EQ(profile(), profileText("english", 3, c.fps, "0.7", "0.7"));
        frames(2); // a choice with no option to mark is harmless
    }
}

// While the game runs and effects are on, the level in decibels is level x 60 - 40: 0 gives -40,
// 0.7 gives 2 and 1 gives 20. A pause or effects switched off gives -80 whatever the level. The
// values are set directly, so it is the per-frame update that carries them to the mixer.
TEST_F(SettingsTest, EffectsMixerFollowsPauseSwitchAndLevel) {
    startWith(profileText("english", 3, 0, "0.7", "0.7"));
    const struct {
        bool paused;
        bool sfx;
        float level;
        float db;
    } cases[] = {
        {false, true, 0.0f, -40.0f}, {false, true, 0.7f, 2.0f},    {false, true, 1.0f, 20.0f},
        {true, true, 1.0f, -80.0f},  {false, false, 1.0f, -80.0f}, {true, false, 0.5f, -80.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.paused << c.sfx << c.level);
        CallScene::GamePaused = c.paused;
        SettingsManager::SFX = c.sfx;
        SettingsManager::SFXVolume = c.level;
        frames(1);
        EXPECT_NEAR(mixerDb(), c.db, 1e-4f);
    }
}

// Two formulas take turns. The setter writes level x 80 - 80 at once, so 0.5 gives -40; the next
// frame replaces it with level x 60 - 40, which gives -10. A test that reads the mixer has to know
// on which side of a frame it stands.
TEST_F(SettingsTest, EffectsSettersActAtOnceAndAreSaved) {
    startWith(profileText("english", 3, 0, "0.7", "0.7"));
    manager->SetSFXLevel(0.5f);
    EXPECT_FLOAT_EQ(mixerDb(), -40.0f) << "0.5 x 80 - 80 at once";
    EXPECT_EQ(profile(), profileText("english", 3, 0, "0.7", "0.5"));
    frames(1);
    EXPECT_FLOAT_EQ(mixerDb(), -10.0f) << "the per-frame rule takes over";

    manager->SetSFXActive(false);
    EXPECT_FLOAT_EQ(mixerDb(), -80.0f);
    frames(3);
    EXPECT_FLOAT_EQ(mixerDb(), -80.0f) << "silent until turned on";
    // The level is stored while effects are off and comes into force once they are switched on: 1
    // x 60 - 40 = 20.
    manager->SetSFXLevel(1.0f);
    frames(1);
    EXPECT_FLOAT_EQ(mixerDb(), -80.0f) << "a new level does not turn them on";
    manager->SetSFXActive(true);
    frames(1);
    EXPECT_FLOAT_EQ(mixerDb(), 20.0f);
}

// The profile has fields for the two levels but none for the two switches. The switches live in
// class state alone, so they survive a change of scene and return to on in a new run.
TEST_F(SettingsTest, SwitchesAreOnAfterARestartWhileLevelsStayAsSaved) {
    startWith(profileText("english", 3, 0, "0.7", "0.7"));
    manager->SetMusicActive(false);
    manager->SetSFXActive(false);
    manager->SetMusicLevel(0.3f);
    manager->SetSFXLevel(0.4f);
    // Both switches are off at this point and the saved text shows no trace of it.
    EXPECT_EQ(profile(), profileText("english", 3, 0, "0.3", "0.4"));

    // The next scene of the same run shows the switches as they are.
    scene->clear();
    build();
    frames(1);
    EXPECT_FALSE(SettingsManager::Music);
    EXPECT_FALSE(manager->MusicToggle->isOn());
    EXPECT_FALSE(manager->SFXToggle->isOn());

    // A new run: class state back to its start values.
    SettingsManager::resetStatics();
    scene->clear();
    build();
    frames(1);
    EXPECT_TRUE(SettingsManager::Music);
    EXPECT_TRUE(SettingsManager::SFX);
    EXPECT_TRUE(manager->MusicToggle->isOn());
    EXPECT_FLOAT_EQ(SettingsManager::MusicVolume, 0.3f);
    EXPECT_FLOAT_EQ(SettingsManager::SFXVolume, 0.4f);
    EXPECT_FLOAT_EQ(manager->MusicVolumeSlider->value(), 0.3f);
}

TEST_F(SettingsTest, SettersChangeOnlyWhatTheyName) {
    startWith(profileText("english", 3, 0, "0.7", "0.7"));
    const std::string before = profile();

    // These two setters only store the choice. The running application and the file stay as they
    // are until Apply() puts both into force and saves them.
    manager->SetQuality(5);
    manager->SetFPS(1);
    EXPECT_EQ(SettingsManager::QualityLevel, 5);
    EXPECT_EQ(App::qualityLevel(), 3) << "applied by Apply only";
    EXPECT_EQ(App::targetFrameRate(), 30);
    EXPECT_EQ(profile(), before) << "not saved yet";

    manager->Quality->SetValue(5);
    manager->Apply();
    EXPECT_EQ(App::qualityLevel(), 5);
    EXPECT_EQ(App::targetFrameRate(), 60);
    EXPECT_EQ(profile(), profileText("english", 5, 1, "0.7", "0.7"));

    // Unlike SetQuality(), this one applies the level, moves the selector and saves, all without
    // Apply(). The frame rate choice saved before stays 1.
    manager->SetQualityInt(2);
    EXPECT_EQ(App::qualityLevel(), 2) << "at once";
    EXPECT_EQ(manager->Quality->value, 2);
    EXPECT_EQ(profile(), profileText("english", 2, 1, "0.7", "0.7"));

    const struct {
        // The order of the cases matters: 5 and -1 name no language and must leave the one before
        // them, spanish, in place. Each of the others names a language different from its
        // predecessor.
        int position;
        const char* language;
    } languages[] = {{2, "spanish"}, {5, "spanish"}, {-1, "spanish"}, {4, "ukrainian"},
                     {1, "portuguese"}, {3, "russian"}, {0, "english"}};
    for (const auto& c : languages) {
        manager->SetLanguage(c.position);
        EXPECT_EQ(SettingsManager::language, c.language) << c.position;
    }
    EXPECT_EQ(title->text, "Settings") << "scene texts wait for the next scene";
}

// A profile is taken as a whole or not at all. One field of the wrong type, such as a frame rate
// of 1.5, is enough to turn it down, and then nothing is applied, saved or translated.
TEST_F(SettingsTest, ADamagedProfileLeavesTheSettingsAsTheyWere) {
    // The cut profile ends after 60 characters, just inside its third key. Its language and
    // quality lines are complete, so a reader that kept what it had parsed so far would switch to
    // spanish and level 1. The hundred thousand brackets test very deep nesting. The last entry
    // gives its length, 7, because its leading zero bytes would otherwise end the string at once.
    const std::string hostile[] = {
        "",
        "{",
        "null",
        "[]",
        "\"english\"",
        "{\"language\": 5}",
        "{\"language\": null, \"graphics_qualitylevel\": \"high\"}",
        "{\"runtime_fps\": 1.5}",
        "{\"runtime_fps\": 99999999999999999999}",
        "{\"sound_musiclevel\": true}",
        "{\"sound_soundeffectslevel\": \"loud\"}",
        "{\"language\": [\"spanish\"]}",
        profileText("spanish", 1, 1, "0.2", "0.2").substr(0, 60),
        std::string("{\"language\": \"sp\xff\xfe\"}"),
        std::string(100000, '['),
        std::string("\0\0\0\x7f" "ELF", 7),
    };
    for (const auto& text : hostile) {
        SCOPED_TRACE(testing::Message() << "profile: " << text.substr(0, 40));
        scene->clear();
        // These differ both from the start values and from anything the damaged texts contain, so
        // a reset to defaults would be noticed as well as a partial read.
        SettingsManager::language = "portuguese";
        SettingsManager::QualityLevel = 4;
        SettingsManager::MusicVolume = 0.1f;
        SettingsManager::SFXVolume = 0.9f;
        App::setTargetFrameRate(45);
        App::setQualityLevel(4);
        startWith(text);
        EXPECT_EQ(SettingsManager::language, "portuguese");
        EXPECT_EQ(SettingsManager::QualityLevel, 4);
        EXPECT_FLOAT_EQ(SettingsManager::MusicVolume, 0.1f);
        EXPECT_FLOAT_EQ(SettingsManager::SFXVolume, 0.9f);
        EXPECT_EQ(App::targetFrameRate(), 45) << "nothing applied";
        EXPECT_EQ(App::qualityLevel(), 4);
        // The damaged file stays byte for byte as it was; starting the game does not overwrite it.
        EXPECT_EQ(profile(), text) << "nothing saved";
        EXPECT_EQ(title->text, "Settings");
    }

    // The next save keeps the damaged profile aside instead of replacing it.
    scene->clear();
    startWith("{\"language\": 5}");
    // A setter that saves is what triggers the move: the old text goes into a file with "damaged-"
    // in its name, and a new, valid profile takes its place.
    manager->SetMusicLevel(0.3f);
    std::vector<std::string> aside;
    for (const auto& e : fs::directory_iterator(profilePath().parent_path()))
        if (e.path().filename().string().starts_with("SettingsProfile.damaged-")) aside.push_back(e.path().string());
    // Exactly one copy is expected, as the starts in the loop above saved nothing and so had no
    // reason to set a file aside.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), "{\"language\": 5}");
    EXPECT_NE(profile().find("\"sound_musiclevel\": 0.3"), std::string::npos) << profile();
    fs::remove(aside[0]);

    // A folder where the file should be.
    scene->clear();
    fs::remove(profilePath());
    // The inner folder makes the one in the file's place non-empty, so it cannot be removed by a
    // plain file removal. It must still be there afterwards.
    fs::create_directories(profilePath() / "inner");
    build();
    frames(1);
    // Still the values set in the loop above, because none of the profiles read since then was
    // accepted.
    EXPECT_EQ(SettingsManager::language, "portuguese");
    EXPECT_EQ(App::targetFrameRate(), 45);
    EXPECT_TRUE(fs::is_directory(profilePath() / "inner"));
}

// Numbers of the right type but out of range are accepted and moved to the nearest limit: quality
// 40 becomes 5, music 7.5 becomes 1 and effects -3 become 0. An unknown field is no reason to turn
// the profile down.
TEST_F(SettingsTest, OutOfRangeValuesAreHeldToTheirRanges) {
    startWith(R"({"language": "../Translations/spanish", "graphics_qualitylevel": 40, "runtime_fps": 1,
                 "sound_musiclevel": 7.5, "sound_soundeffectslevel": -3, "extra": {"x": 1}})");
    // The language is kept as written, but a text with a path in it is not used to find a table,
    // although this path would lead to the Spanish one.
    EXPECT_EQ(SettingsManager::language, "../Translations/spanish");
    EXPECT_EQ(TranslationManager::Translate("Settings"), "Settings") << "a path is not a table name";
    EXPECT_EQ(SettingsManager::QualityLevel, 5);
    EXPECT_EQ(App::qualityLevel(), 5);
    EXPECT_FLOAT_EQ(SettingsManager::MusicVolume, 1.0f);
    EXPECT_FLOAT_EQ(SettingsManager::SFXVolume, 0.0f);
    frames(1);
    // Effects level 0 after limiting: 0 x 60 - 40 = -40, and not the -80 of effects switched off.
    EXPECT_FLOAT_EQ(mixerDb(), -40.0f);
}

TEST_F(SettingsTest, SelectorsPassTheirChoiceOnAndMarkIt) {
    startWith(profileText("english", 3, 0, "0.7", "0.7"));
    Select* quality = manager->Quality.get();
    // Option 4 and the marker get rectangles here, since selector() creates plain objects. The
    // position and size are unusual ones, so they can only match if the marker took them over.
    auto* optionRect = quality->Options->child(4)->addComponent<ui::RectTransform>();
    optionRect->place({0, 1}, {250, -10}, {80, 40});
    auto* selectorRect = quality->Selector->addComponent<ui::RectTransform>();

    quality->SetValue(4);
    EXPECT_EQ(SettingsManager::QualityLevel, 4);
    // SetValue() passes the choice on at once, but the marker is moved in the selector's own
    // update, so the checks on it need a frame.
    frames(1);
    EXPECT_EQ(quality->SelectedOption.get(), quality->Options->child(4));
    EXPECT_EQ(selectorRect->anchoredPosition(), optionRect->anchoredPosition());
    EXPECT_EQ(selectorRect->sizeDelta, optionRect->sizeDelta);
    EXPECT_EQ(selectorRect->anchorMin, optionRect->anchorMin);

    manager->FramesPerSecond->SetValue(1);
    EXPECT_EQ(manager->fps, 1);
    manager->LanguageSelector->SetValue(2);
    EXPECT_EQ(SettingsManager::language, "spanish");
    // The language selector has five options. Position 9 is kept as its value but names no
    // language, so the setting stays spanish.
    manager->LanguageSelector->SetValue(9);
    EXPECT_EQ(SettingsManager::language, "spanish");
    EXPECT_EQ(manager->LanguageSelector->value, 9);

    // With `graphics` at 1 the choice is passed on to none of the three settings; the selector
    // still marks its own option.
    Select* other = selector(scene->find("SettingsManager"), "Other", 1, 3);
    other->SetValue(2);
    EXPECT_EQ(SettingsManager::QualityLevel, 4);
    EXPECT_EQ(manager->fps, 1);
    EXPECT_EQ(SettingsManager::language, "spanish");
    frames(2);
    EXPECT_EQ(other->SelectedOption.get(), other->Options->child(2));
}

// The level is the slider value times 5, rounded, with halves going to the even number: 0.1 gives
// 0.5 and so 0, 0.3 gives 1.5 and so 2, 0.5 gives 2.5 and so 2. 0.62 gives 3.1 and so 3.
TEST_F(SettingsTest, QualityPopUpRoundsTheSliderToALevel) {
    const struct {
        float value;
        int level;
    } cases[] = {{0.0f, 0}, {0.1f, 0}, {0.3f, 2}, {0.5f, 2}, {0.62f, 3}, {1.0f, 5}};
    for (const auto& c : cases) EXPECT_EQ(ClosePopUp::levelFor(c.value), c.level) << c.value;

    startWith(profileText("english", 3, 0, "0.7", "0.7"));
    auto* popupObject = scene->createObject("PopUp");
    auto* popup = popupObject->addComponent<ClosePopUp>();
    popup->PSC = scene->createObject("PSC", popupObject);
    popup->quality = ui::DefaultControls::slider(popupObject, "QualitySlider");
    frames(1);
    // PSC is created active; the pop-up's first frame hides it, and it stays so until EnablePSC()
    // is called.
    EXPECT_FALSE(popup->PSC->activeSelf()) << "hidden at the start";
    popup->EnablePSC();
    EXPECT_TRUE(popup->PSC->activeSelf());

    popup->quality->setValue(0.62f);
    popup->SetQuality();
    EXPECT_EQ(SettingsManager::QualityLevel, 3);
    // 0.2 x 5 = 1. The pop-up's SetQuality() takes effect at once, unlike the manager's method of
    // the same name: the application, the selector and the saved profile all show level 1 without
    // Apply().
    popup->quality->setValue(0.2f);
    popup->SetQuality();
    EXPECT_EQ(SettingsManager::QualityLevel, 1);
    EXPECT_EQ(App::qualityLevel(), 1);
    EXPECT_EQ(manager->Quality->value, 1);
    EXPECT_EQ(profile(), profileText("english", 1, 0, "0.7", "0.7"));
}

} // namespace
