// The interface demo driven by scripted input at a fixed frame time, as a player would use it.
#include "engine/ui/UiFixture.h"

#include "engine/input/ScriptedInputBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "scenes/Scenes.h"
#include "shell/UITouched.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

using namespace zelvar;
using ZelvarG::UITouched;
namespace fs = std::filesystem;

namespace {

// Loads the demo scene anew for each test and feeds it scripted input. A test calls play(), then
// playTo() with rising frame numbers, and checks in between. `played` counts frames since the
// latest play(), so the numbers given to playTo() match those in the script.
class UIDemoScene : public CoreTest {
protected:
    // The touch flags are static and outlive a test, so they are cleared before the scene loads.
    // The input hook is passed by address and belongs to the fixture. A failed load is fatal here,
    // and gtest then skips the test body, which relies on `scene`.
    void SetUp() override {
        CoreTest::SetUp();
        resetInterfaceState();
        UITouched::resetStatics();
        FrameLoop::addHook(&input);
        ZelvarG::registerScenes();
        ASSERT_TRUE(SceneManager::loadScene("UIDemo"));
        scene = SceneManager::activeScene();
    }
    void TearDown() override {
        CoreTest::TearDown();
        resetInterfaceState();
        UITouched::resetStatics();
    }
    // ASSERT_TRUE leaves this helper, not the calling test, so after a bad script the test goes on
    // without the new backend; the parser's message says why.
    void play(const std::string& json) {
        std::string error;
        auto script = ScriptedInputBackend::parse(json, "test script", error);
        ASSERT_TRUE(script) << error;
        Input::setBackend(std::move(script));
        played = 0;
    }
    /// Runs frames until `frame` frames of the script have been played.
    void playTo(int frame) {
        // The target is absolute: playTo(3) plays script frames 0, 1 and 2, and a target already
        // reached runs nothing.
        while (played < frame) {
            frames(1);
            ++played;
        }
    }
    template <class T> T* find(const std::string& name) {
        SceneObject* o = scene->find(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->getComponent<T>() : nullptr;
    }
    // The "?" turns a missing label into a readable mismatch instead of a null dereference.
    std::string text(const std::string& name) {
        auto* t = find<ui::Text>(name);
        return t ? t->text : "?";
    }
    struct Flags {
        bool uit, uitd;
        bool operator==(const Flags&) const = default;
    };
    static Flags flags() { return {UITouched::UIT, UITouched::UITD}; }

    InputSystem input;
    int played = 0;
};

// Screen points of the demo's controls at 1280 x 720 (y up).
constexpr float kButton[2] = {134, 554};
constexpr float kHandle[2] = {244, 463}; // the volume handle at 0.5; the slide area runs x 59..429
constexpr float kSoundBox[2] = {61, 408};
constexpr float kSwitch[2] = {86, 354};
constexpr float kField[2] = {244, 291};
constexpr float kStick[2] = {124, 120};
constexpr float kStage[2] = {640, 300}; // the 3D stage between the panels

// Gives the two coordinates without braces, to be spliced into an event object. at(kHandle, 92.5f)
// yields x 336.500000 and y 463.000000.
std::string at(const float p[2], float dx = 0, float dy = 0) {
    return "\"x\": " + std::to_string(p[0] + dx) + ", \"y\": " + std::to_string(p[1] + dy);
}

} // namespace

// Plays one script from start to end and stops at chosen frames to check. Later checks build on
// earlier ones, since the scene runs on in between.
TEST_F(UIDemoScene, EachControlReportsWhatThePlayerDid) {
    play(R"({"events": [
        {"frame": 0, "type": "mouseMove", )" + at(kButton) + R"(},
        {"frame": 1, "type": "mouseDown", )" + at(kButton) + R"(},
        {"frame": 2, "type": "mouseUp", )" + at(kButton) + R"(},
        {"frame": 4, "type": "mouseMove", )" + at(kHandle) + R"(},
        {"frame": 5, "type": "mouseDown", )" + at(kHandle) + R"(},
        {"frame": 6, "type": "mouseMove", )" + at(kHandle, 92.5f) + R"(},
        {"frame": 7, "type": "mouseUp", )" + at(kHandle, 92.5f) + R"(},
        {"frame": 9, "type": "mouseMove", )" + at(kSoundBox) + R"(},
        {"frame": 10, "type": "mouseDown", )" + at(kSoundBox) + R"(},
        {"frame": 11, "type": "mouseUp", )" + at(kSoundBox) + R"(},
        {"frame": 13, "type": "mouseMove", )" + at(kField) + R"(},
        {"frame": 14, "type": "mouseDown", )" + at(kField) + R"(},
        {"frame": 15, "type": "mouseUp", )" + at(kField) + R"(},
        {"frame": 16, "type": "text", "text": "Mk2"},
        {"frame": 17, "type": "text", "text": "\n"},
        {"frame": 19, "type": "touchDown", "finger": 0, )" + at(kStick) + R"(},
        {"frame": 20, "type": "touchMove", "finger": 0, )" + at(kStick, 60) + R"(},
        {"frame": 21, "type": "touchMove", "finger": 0, )" + at(kStick, 0, -22.5f) + R"(},
        {"frame": 22, "type": "touchUp", "finger": 0, )" + at(kStick, 0, -22.5f) + R"(},
        {"frame": 24, "type": "mouseMove", )" + at(kSwitch) + R"(},
        {"frame": 25, "type": "mouseDown", )" + at(kSwitch) + R"(},
        {"frame": 26, "type": "mouseUp", )" + at(kSwitch) + R"(},
        {"frame": 27, "type": "mouseMove", )" + at(kStage) + R"(}
    ]})");
    playTo(3);
    EXPECT_EQ(text("ClickCount"), "Clicks: 1");

    playTo(8);
    auto* slider = find<ui::Slider>("VolumeSlider");
    ASSERT_NE(slider, nullptr);
    // The slide is 429 - 59 = 370 pixels long, so the drag of 92.5 is a quarter of it, and 0.5 +
    // 0.25 = 0.75.
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
    EXPECT_EQ(text("VolumeLabel"), "Volume 0.75");

    playTo(12);
    EXPECT_FALSE(find<ui::Toggle>("SoundToggle")->isOn());
    EXPECT_EQ(text("SoundState"), "Sound off");

    // Seventeen frames include the typed text of frame 16 but not the newline of frame 17. That
    // catches the field while it is still being edited: the typed text shows, but the saved name
    // has not changed yet.
    playTo(17);
    auto* field = find<ui::InputField>("NameField");
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->text(), "Mk2");
    EXPECT_EQ(text("NameState"), "Typing: Mk2");
    EXPECT_EQ(text("NameSaved"), "Saved name: (none)");
    playTo(18);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(text("NameSaved"), "Saved name: Mk2");

    // A drag of 22.5 pixels reads as 0.5 below, so full deflection comes at 45 and this drag of 60
    // is held at 1. The input axis reports the stick's value too.
    playTo(21);
    auto* stick = find<ui::Joystick>("Stick");
    EXPECT_NEAR(stick->horizontal(), 1.0f, 1e-5f);
    EXPECT_NEAR(Input::getAxisRaw("Horizontal"), 1.0f, 1e-5f);
    playTo(22);
    EXPECT_NEAR(stick->vertical(), -0.5f, 1e-5f);
    EXPECT_EQ(text("StickState"), "x 0.00   y -0.50");
    playTo(23);
    EXPECT_EQ(stick->value(), Vec2::zero());
    EXPECT_EQ(Input::getAxisRaw("Vertical"), 0.0f);

    // The switch sends the camera back; the pointer over the crate outlines it.
    playTo(27 + 50);
    EXPECT_TRUE(find<ui::Toggle>("CameraSwitch")->isOn());
    // The switch was released in frame 26, so the camera has had fifty frames to move back.
    EXPECT_NEAR(Camera::main()->object()->localPosition().z, -6.0f, 0.01f);
    auto* crate = find<MeshRenderer>("Crate");
    EXPECT_GT(crate->material()->getFloat("_Outline"), 0.0f);
    EXPECT_EQ(text("ClickCount"), "Clicks: 1") << "nothing clicked twice";
}

// Tells the two touch flags apart. The first is true while the pointer is over the button with a
// press held; the second follows where the press began and lasts through the frame of the release,
// wherever the pointer goes meanwhile.
TEST_F(UIDemoScene, APressDraggedFromAButtonOntoTheSceneAndBackStaysTheButtons) {
    std::vector<std::string> events;
    SceneObject* button = find<ui::Button>("LaunchButton")->object();
    // The log takes enter and exit events, so presses and clicks leave no entries in it. The -1 in
    // its entries below is the mouse's pointer id.
    button->addComponent<PointerLog>("button", &events, kPointerEnter | kPointerExit);
    play(R"({"events": [
        {"frame": 0, "type": "mouseMove", )" + at(kButton) + R"(},
        {"frame": 1, "type": "mouseDown", )" + at(kButton) + R"(},
        {"frame": 2, "type": "mouseMove", )" + at(kStage) + R"(},
        {"frame": 3, "type": "mouseMove", )" + at(kStage, 30) + R"(},
        {"frame": 4, "type": "mouseMove", )" + at(kButton, 10) + R"(},
        {"frame": 5, "type": "mouseUp", )" + at(kButton, 10) + R"(},
        {"frame": 7, "type": "mouseMove", )" + at(kStage) + R"(},
        {"frame": 8, "type": "mouseDown", )" + at(kStage) + R"(},
        {"frame": 9, "type": "mouseMove", )" + at(kButton) + R"(},
        {"frame": 10, "type": "mouseUp", )" + at(kButton) + R"(}
    ]})");
    using Log = std::vector<std::string>;
    // Row i is the state after script frame i. Frame 6 has no event: it shows the second flag
    // dropping one frame after the release.
    const struct Step {
        Flags flags;
        Log events;
    } steps[] = {
        {{false, false}, {"button.enter(-1)"}}, // hovering is not touching
        {{true, true}, {}},                     // pressed on the button
        {{false, true}, {"button.exit(-1)"}},   // dragged onto the scene: still the button's press
        {{false, true}, {}},
        {{true, true}, {"button.enter(-1)"}},   // back over the button
        {{false, true}, {}},                    // released: a click, still the button's press
        {{false, false}, {}},
        {{false, false}, {"button.exit(-1)"}},
        {{false, false}, {}},                   // pressed on the scene
        {{true, false}, {"button.enter(-1)"}},  // slid over the button: over it, but not its press
        {{false, false}, {}},                   // released on the button: no click
    };
    for (int i = 0; i < int(std::size(steps)); ++i) {
        SCOPED_TRACE(i);
        playTo(i + 1);
        EXPECT_EQ(flags(), steps[i].flags);
        EXPECT_EQ(events, steps[i].events);
        events.clear();
        // Frame 5 is the release, and the click counts in that same frame. The total after the
        // loop is still 1, so the release in frame 10 added none.
        if (i == 5) {
            EXPECT_EQ(text("ClickCount"), "Clicks: 1");
        }
    }
    EXPECT_EQ(text("ClickCount"), "Clicks: 1");
}

// Runs the game as a child process without a display and counts matching pixels where controls are
// expected. The counts are lower bounds well under the full areas, so edges and labels do not
// upset them.
TEST(UIDemoScreenshot, HeadlessRunShowsTheControls) {
    const fs::path dir = fs::temp_directory_path() / ("zelvar_uidemo_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string shot = (dir / "ui.png").string();
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                            std::string(ZELVAR_GAME_BINARY) +
                            "' --headless --scene UIDemo --frames 60 --fixed-dt 0.02 --data-dir '" + dir.string() +
                            "' --screenshot '" + shot + "' >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED comes first; a child killed
    // by a signal fails too.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto img = Image::loadPng(shot);
    // Removed before the image is checked, so an unreadable screenshot leaves nothing behind.
    fs::remove_all(dir);
    ASSERT_TRUE(img);
    // The area is half open, so adjoining areas share no pixels. Its points use the same y-up
    // screen as the controls: 528 + 52 / 2 = 554 is the y of kButton.
    auto count = [&](Rect area, bool (*match)(const uint8_t*)) {
        int n = 0;
        for (int y = int(area.y); y < int(area.yMax()); ++y)
            for (int x = int(area.x); x < int(area.xMax()); ++x) n += match(img->pixel(x, y));
        return n;
    };
    auto accent = [](const uint8_t* p) { return p[2] > 170 && p[0] < 40 && p[1] > 90 && p[1] < 150; };
    auto white = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    // The Launch button (accent blue with a white label), the light input field, the crate.
    EXPECT_GT(count({44, 528, 180, 52}, accent), 6000);
    EXPECT_GT(count({90, 540, 90, 28}, white), 150);
    EXPECT_GT(count({44, 268, 400, 46}, white), 14000);
    EXPECT_GT(count({540, 250, 200, 200}, [](const uint8_t* p) { return p[0] > 150 && p[2] < 110; }), 5000);
    // Both panels are dark and cover their sides.
    EXPECT_GT(count({24, 24, 440, 616}, [](const uint8_t* p) { return p[0] < 40 && p[2] < 60; }), 100000);
    // The right panel mirrors the left: 1280 - 464 = 816. The area has 271040 pixels, of which
    // more than 100000 must be dark; the rest is left to the controls.
    EXPECT_GT(count({816, 24, 440, 616}, [](const uint8_t* p) { return p[0] < 40 && p[2] < 60; }), 100000);
}
