// The settings screen of the "Settings" scene, used with the mouse through the real event system.
#include "engine/ui/UiFixture.h"

#include "craft/CraftTestSupport.h"
#include "engine/audio/AudioMixer.h"
#include "engine/platform/App.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "scenes/Scenes.h"
#include "scenes/SettingsWindow.h"
#include "shell/CallScene.h"
#include "shell/Select.h"
#include "shell/SettingsManager.h"
#include "shell/UITouched.h"

using namespace zelvar;
using ZelvarG::Select;
using ZelvarG::SettingsManager;
using craft_test::readFile;
using craft_test::writeFile;

namespace {

// Screen points of the window's controls at 1280 x 720 (y up): the panel spans x 160..1120,
// y 50..670; option k of a row of n over width w starts at x 430 + k w / n.
Vec2 option(int row, int k, int n, float width = 650) { return {430 + width * (float(k) + 0.5f) / float(n), 542 - 84.0f * float(row)}; }
// Both toggles sit on the grid that option() uses, since row 3 gives 542 - 84 * 3 = 290 and row 4
// gives 206. Moving a row in the window means changing these heights and those of the slide areas
// together.
constexpr Vec2 kMusicToggle{447, 290};
constexpr Vec2 kEffectsToggle{447, 206};
/// The slide areas run x 575..1065.
Vec2 musicLevel(float t) { return {575 + 490 * t, 290}; }
// The level maps straight to a screen position: 0.25 is x 575 + 490 * 0.25 = 697.5, and 1 is the
// far end at 1065.
Vec2 effectsLevel(float t) { return {575 + 490 * t, 206}; }
constexpr Vec2 kApply{640, 110};
constexpr Vec2 kClose{1074, 624};
// Lies outside the panel, left of x 160 and above y 670, so it can be clicked while the window is
// closed.
constexpr Vec2 kOpen{81, 678};

// Drives the loaded scene with queued mouse events and then checks the manager's fields, the
// engine's state and the saved profile. Much of that state is static, so it is reset around each
// test to keep one test's choices out of the next.
class SettingsWindowTest : public CoreTest {
protected:
    using T = InputEvent::Type;
    void SetUp() override {
        CoreTest::SetUp();
        resetInterfaceState();
        ZelvarG::UITouched::resetStatics();
        ZelvarG::CallScene::resetStatics();
        SettingsManager::resetStatics();
        App::resetStatics();
        QualitySettings::resetStatics();
        DataFolder::set(data.path());
        // Fixes the system language, so the results don't depend on the machine that runs the
        // tests.
        Device::setSystemLanguageOverride("en");
        // The frame loop is given a pointer to this fixture's own input system, which therefore
        // has to outlive the frames that are run.
        FrameLoop::addHook(&input);
        ZelvarG::registerScenes();
    }
    void TearDown() override {
        CoreTest::TearDown();
        resetInterfaceState();
        DataFolder::reset();
        App::resetStatics();
        QualitySettings::resetStatics();
        SettingsManager::resetStatics();
    }
    // Files that the scene should start from must be written before this call. One frame runs
    // before the manager and window are looked up.
    void open() {
        ASSERT_TRUE(SceneManager::loadScene("Settings"));
        scene = SceneManager::activeScene();
        frames(1);
        manager = scene->find("SettingsManager")->getComponent<SettingsManager>();
        window = scene->find("SettingsWindow");
        ASSERT_NE(window, nullptr);
    }
    static InputEvent mouse(T type, Vec2 p) {
        InputEvent e;
        e.type = type;
        e.position = p;
        return e;
    }
    // Queues the events first and then runs a single frame, so all of them are handled in that
    // frame.
    void frame(std::initializer_list<InputEvent> events) {
        for (const auto& e : events) Input::queueEvent(e);
        frames(1);
    }
    // Takes two frames: the pointer moves and presses in the first and releases in the second, so
    // the interface sees the press and the release separately.
    void click(Vec2 p) {
        frame({mouse(T::MouseMove, p), mouse(T::MouseDown, p)});
        frame({mouse(T::MouseUp, p)});
    }
    std::string profile() const { return readFile(data / "GameSettings" / "SettingsProfile.txt"); }
    float effectsDb() const {
        // Starts at 99, a level that no test expects, so an unread volume can't pass for a real
        // one.
        float db = 99;
        EXPECT_TRUE(SettingsManager::sharedEffectsMixer()->getFloat("volume", db));
        return db;
    }

    zelvar::test::TestFolder data;
    InputSystem input;
    // Both point into the scene and stay null until open() fills them in; a test that builds its
    // own objects doesn't use them.
    SettingsManager* manager = nullptr;
    SceneObject* window = nullptr;
};

TEST_F(SettingsWindowTest, EveryControlChangesItsSetting) {
    open();
    ASSERT_TRUE(window->activeSelf());
    ASSERT_TRUE(manager->Quality && manager->FramesPerSecond && manager->LanguageSelector);
    ASSERT_TRUE(manager->MusicVolumeSlider && manager->SFXVolumeSlider && manager->MusicToggle && manager->SFXToggle);
    EXPECT_EQ(manager->Quality->SelectedOption.get(), manager->Quality->Options->child(3)) << "the start level marked";

    // Second of six options in the top row: x = 430 + 650 * 1.5 / 6 = 592.5, y = 542. The six must
    // match the number of quality levels, or the click lands on another option.
    click(option(0, 1, 6));
    EXPECT_EQ(SettingsManager::QualityLevel, 1);
    EXPECT_EQ(App::qualityLevel(), 3) << "waits for Apply";
    EXPECT_EQ(manager->Quality->SelectedOption.get(), manager->Quality->Options->child(1));
    // This row is only 280 wide, so its second option is centred at 430 + 280 * 0.75 = 640.
    click(option(1, 1, 2, 280));
    EXPECT_EQ(manager->fps, 1);
    click(option(2, 2, 5));
    EXPECT_EQ(SettingsManager::language, "spanish");
    EXPECT_EQ(manager->LanguageSelector->SelectedOption.get(), manager->LanguageSelector->Options->child(2));

    // Apply passes the chosen level and frame rate to the engine, where option 1 means 60 frames
    // per second, and writes the profile that is read back below.
    click(kApply);
    EXPECT_EQ(App::qualityLevel(), 1);
    EXPECT_EQ(App::targetFrameRate(), 60);
    ZelvarG::SettingsProfile saved;
    std::string error;
    ASSERT_TRUE(JsonRecord::read(profile(), saved, error)) << error;
    EXPECT_EQ(saved.language, "spanish");
    EXPECT_EQ(saved.graphics_qualitylevel, 1);
    EXPECT_EQ(saved.runtime_fps, 1);

    click(kMusicToggle);
    EXPECT_FALSE(SettingsManager::Music);
    // The slider still takes a level while its toggle is off.
    click(musicLevel(0.25f));
    EXPECT_NEAR(SettingsManager::MusicVolume, 0.25f, 0.01f);
    click(kEffectsToggle);
    EXPECT_FALSE(SettingsManager::SFX);
    EXPECT_EQ(effectsDb(), -80.0f);
    // The level is stored, but the mixer stays at -80 dB until the toggle is on again; full level
    // then gives 20 dB.
    click(effectsLevel(1.0f));
    EXPECT_NEAR(SettingsManager::SFXVolume, 1.0f, 1e-4f);
    EXPECT_EQ(effectsDb(), -80.0f) << "still off";
    click(kEffectsToggle);
    EXPECT_TRUE(SettingsManager::SFX);
    EXPECT_NEAR(effectsDb(), 20.0f, 1e-3f);
    // Apply hasn't been clicked since the levels changed, so finding them in the file shows that
    // sound settings are saved without it.
    ASSERT_TRUE(JsonRecord::read(profile(), saved, error)) << error;
    EXPECT_NEAR(saved.sound_musiclevel, 0.25f, 0.01f);
    EXPECT_NEAR(saved.sound_soundeffectslevel, 1.0f, 1e-4f);

    click(kClose);
    EXPECT_FALSE(window->activeSelf());
    // Would set the level to 5 if the hidden row still reacted.
    click(option(0, 5, 6));
    EXPECT_EQ(SettingsManager::QualityLevel, 1) << "a closed window takes no clicks";
    click(kOpen);
    EXPECT_TRUE(window->activeSelf());
}

TEST_F(SettingsWindowTest, ItsTextsAreMarkedAndTranslatedWithTheScene) {
    writeFile(data / "Translations" / "portuguese.txt",
              R"({"original_text": ["Settings", "Quality", "Sound effects"],
                  "translated_text": ["Definições", "Qualidade", "Efeitos sonoros"]})");
    // Written before open(), because the scene takes its language, levels and selected options
    // from these files as it starts.
    writeFile(data / "GameSettings" / "SettingsProfile.txt",
              R"({"language": "portuguese", "graphics_qualitylevel": 5, "runtime_fps": 0,
                  "sound_musiclevel": 0.4, "sound_soundeffectslevel": 0.6})");
    open();
    EXPECT_EQ(window->find("Panel/Title")->getComponent<ui::Text>()->text, "Definições");
    EXPECT_EQ(window->find("Panel/QualityRow/Label")->getComponent<ui::Text>()->text, "Qualidade");
    EXPECT_EQ(window->find("Panel/EffectsRow/Label")->getComponent<ui::Text>()->text, "Efeitos sonoros");
    EXPECT_EQ(window->find("Panel/MusicRow/Label")->getComponent<ui::Text>()->text, "Music") << "not in the table";
    EXPECT_EQ(manager->LanguageSelector->value, 1);
    EXPECT_EQ(manager->Quality->value, 5);
    EXPECT_FLOAT_EQ(manager->MusicVolumeSlider->value(), 0.4f);
    SceneObject* languages = window->find("Panel/LanguageRow/LanguageSelector");
    ASSERT_TRUE(languages);
    // Passing true includes texts on inactive objects, so hidden ones are checked too.
    for (auto* text : window->getComponentsInChildren<ui::Text>(true)) {
        bool languageName = false;
        // Walks up through the parents, so a text at any depth below the selector counts as a
        // language name.
        for (SceneObject* o = text->object(); o; o = o->parent()) languageName |= o == languages;
        // Each language keeps its own name, so a player who picked the wrong one can find theirs.
        EXPECT_EQ(text->object()->tag == "TranslatableText", !languageName) << text->object()->name << ": " << text->text;
    }
}

// Whichever of the two is built second has to complete the links, so both orders must end with the
// same references.
TEST_F(SettingsWindowTest, ManagerAndWindowConnectInEitherOrder) {
    for (bool managerFirst : {true, false}) {
        SCOPED_TRACE(managerFirst);
        // Empties the scene so that the second round can't find the first round's manager or
        // window.
        scene->clear();
        SceneObject* canvas = ui::DefaultControls::canvas(*scene);
        SceneObject* holder = managerFirst ? ZelvarG::buildSettingsManager(*scene) : nullptr;
        SceneObject* built = ZelvarG::buildSettingsWindow(*scene, canvas);
        if (!managerFirst) holder = ZelvarG::buildSettingsManager(*scene);
        EXPECT_FALSE(built->activeSelf());
        EXPECT_EQ(built->name, "SettingsWindow");
        auto* m = holder->getComponent<SettingsManager>();
        EXPECT_EQ(m->Quality->object()->name, "Quality");
        EXPECT_EQ(m->FramesPerSecond->graphics, 2);
        EXPECT_EQ(m->LanguageSelector->graphics, 3);
        EXPECT_EQ(m->LanguageSelector->Options->childCount(), SettingsManager::kLanguages.size());
        EXPECT_EQ(m->Quality->Options->childCount(), size_t(QualitySettings::kLevelCount));
        EXPECT_EQ(m->MusicVolumeSlider->object()->name, "MusicSlider");
        EXPECT_EQ(m->SFXToggle->object()->name, "SFXToggle");
        EXPECT_EQ(m->SoundEffectsMixer, SettingsManager::sharedEffectsMixer());
    }
}

} // namespace
