// The assembly building as the game builds it, played with the mouse and touches through the
// real input queue and event system.
#include "assembly/PartCatalogue.h"
#include "assembly/RAUCore.h"
#include "assembly/TouchCamera.h"
#include "assembly/VABCameraFunctions.h"
#include "assembly/VABMode.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/TestFolder.h"
#include "engine/physics/RaycastHit.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "partbehaviours/pipeManager.h"
#include "scenes/Scenes.h"
#include "shell/ShellFixture.h"
#include "shell/TemplateWindow.h"

#include <algorithm>
#include <cmath>

using namespace zelvar;
using ZelvarG::RAUCore;
using T = InputEvent::Type;

namespace {

// Plays the assembly building end to end: SetUp loads the RocketAssembly scene over a data folder
// of its own, closes the greeting window and keeps pointers to the camera rig, its TouchCamera and
// the core. Tests queue input events through frame and click, let frames pass, then read the state
// the scene ended in. Settings, scene flags and the selection live in statics that outlast a test,
// so both SetUp and TearDown reset some of them. The kept pointers belong to the loaded scene and
// hold only while it stays loaded.
class RocketAssemblySceneTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The data folder has to be in place before the scene loads, because the loading building
        // writes the persistent rocket file under it.
        DataFolder::set(data.path());
        Screen::resetStatics();
        RAUCore::resetStatics();
        ui::EventSystem::resetStatics();
        ui::Canvas::resetStatics();
        ZelvarG::registerScenes();
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, so the
        // tests can use scene, tc and core without checking the set-up again.
        ASSERT_TRUE(ZelvarG::PartCatalogue::shared());
        ASSERT_TRUE(SceneManager::loadScene("RocketAssembly"));
        scene = SceneManager::activeScene();
        frames(60); // past the fade-in
        // The first start greets with a window about the example rocket; close it.
        for (auto* w : scene->findObjectsOfType<ZelvarG::TemplateWindow>()) click(w->object()->child(0)->child(3));
        frames(2);
        rig = scene->find("CameraRig");
        ASSERT_TRUE(rig);
        tc = rig->getComponent<ZelvarG::TouchCamera>();
        core = scene->find("RAUCore")->getComponent<RAUCore>();
    }
    // The scene goes before the data folder is taken away, and the base fixture comes last, the
    // reverse of SetUp. RenderSettings is reset because the sky button test changes the skybox,
    // which is static.
    void TearDown() override {
        SceneManager::resetStatics();
        RAUCore::resetStatics();
        ZelvarG::pipeManager::resetStatics();
        RenderSettings::resetStatics();
        DataFolder::reset();
        ShellTest::TearDown();
    }
    // Events passed in one call all arrive in the same frame, which is how two fingers can land
    // together; events that must follow one another need separate calls. An empty call just lets
    // one frame pass.
    void frame(std::initializer_list<InputEvent> events = {}) {
        for (const auto& e : events) Input::queueEvent(e);
        frames(1);
    }
    static InputEvent mouse(T t, Vec2 p, int button = 0) {
        InputEvent e;
        e.type = t;
        e.button = button;
        e.position = p;
        return e;
    }
    // Half the size is added to the corner, so a rect at x 100 that is 60 wide gives 130. The
    // object must have a RectTransform.
    static Vec2 centreOf(SceneObject* o) {
        Rect r = o->getComponent<ui::RectTransform>()->screenRect();
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    /// A left click in the middle of an interface element.
    void click(const char* name) {
        SceneObject* o = scene->find(name);
        // The assertion leaves only this helper, so the calling test carries on after a missing
        // name.
        ASSERT_TRUE(o) << name;
        click(o);
    }
    // Move, press and release take a frame each, so the event system sees the pointer arrive
    // before the button goes down. The point is worked out once, before the move, and a click
    // always costs three frames.
    void click(SceneObject* o) {
        const Vec2 p = centreOf(o);
        frame({mouse(T::MouseMove, p)});
        frame({mouse(T::MouseDown, p)});
        frame({mouse(T::MouseUp, p)});
    }
    // The name must be one the catalogue holds, since the index is cast to an unsigned one without
    // a check. The part becomes a child of Construction, which is where the indicators and the
    // launch tests look for the rocket.
    SceneObject* addPart(const std::string& name, Vec3 pos) {
        auto catalogue = ZelvarG::PartCatalogue::shared();
        const int k = catalogue->indexOf(name);
        SceneObject* p = scene->instantiate(*catalogue->part(std::size_t(k)), scene->find("Construction"));
        p->setPosition(pos);
        return p;
    }
    zelvar::test::TestFolder data;
    SceneObject* rig = nullptr;
    ZelvarG::TouchCamera* tc = nullptr;
    RAUCore* core = nullptr;
};

TEST_F(RocketAssemblySceneTest, CarriesEveryObjectTheBuildingFindsByName) {
    for (const char* name : {"Construction", "RAUCore", "CameraRig", "Main Camera", "Canvas", "EventSystem", "UITouched",
                             "RocketName", "SaveButton", "LoadButton", "NewButton", "LaunchButton", "PauseButton",
                             "CameraUp", "CameraDown", "BlueVABButton", "MassIndicator", "VolumeIndicator", "SpaceCenter",
                             "LaunchPlatform", "Sun", "SettingsManager"})
        EXPECT_TRUE(scene->find(name)) << name;
    EXPECT_TRUE(ZelvarG::CallScene::VABMode);
    EXPECT_TRUE(std::filesystem::exists(data / "Rockets/Persistent/Persistent.build"))
        << "opened first in the run, the building prepares the data folder";

    // Windows wait, hidden, for the controls that open them.
    for (const char* name : {"SettingsWindow", "LoadCrafts"}) {
        // The full object list is searched because find passes over hidden objects, as the sky
        // button test shows, and these windows start hidden.
        const auto& all = scene->objects();
        auto it = std::find_if(all.begin(), all.end(), [&](const auto& o) { return o->name == name; });
        ASSERT_NE(it, all.end()) << name;
        EXPECT_FALSE((*it)->activeInHierarchy()) << name;
    }

    // The first start placed the example rocket, and the building loaded it: only parts hang
    // under the construction root.
    SceneObject* construction = scene->find("Construction");
    // Without parts the loop below would pass with nothing checked.
    EXPECT_GT(construction->childCount(), 3u);
    for (SceneObject* p : construction->children()) {
        EXPECT_EQ(p->tag, "RocketPart") << p->name;
        EXPECT_TRUE(p->getComponent<ZelvarG::VABMode>()) << p->name;
    }
    EXPECT_TRUE(scene->find("SceneController") && scene->find("Center") && scene->find("FileSystem") &&
                scene->find("DeleteRocket"));
    EXPECT_EQ(construction->layer(), 0);
    EXPECT_EQ(Camera::main()->object()->parent(), rig);
    ASSERT_TRUE(tc);
    EXPECT_EQ(tc->Camera.get(), Camera::main()->object());

    // The core's layout: the preview first, the catalogue, the arrows on the arrow layer.
    SceneObject* coreObject = scene->find("RAUCore");
    ASSERT_TRUE(coreObject->child(0));
    EXPECT_FALSE(coreObject->child(0)->activeSelf());
    EXPECT_TRUE(core->Parts);
    EXPECT_TRUE(core->InstantiateSound && core->ConnectSound && core->DeleteSound);
    EXPECT_TRUE(core->Highlight);
    EXPECT_TRUE(core->massIndicator && core->volumeIndicator && core->CenterOfMass && core->PipingSystem);
    // The mask has one bit per layer. Layer 0 must be in it because Construction, checked above to
    // be on layer 0, is the floor that pointer rays land on.
    EXPECT_TRUE(core->AllowedLayer & (1u << 0));
    EXPECT_TRUE(core->AllowedLayer & (1u << RAUCore::kPartLayer));
    EXPECT_FALSE(core->AllowedLayer & (1u << RAUCore::kIgnoredLayer));
    ASSERT_TRUE(core->XYZMoveArrows);
    for (const char* axis : {"X", "Y", "Z"}) {
        SceneObject* a = core->XYZMoveArrows->find(axis);
        ASSERT_TRUE(a) << axis;
        // Each arrow is tested by its own layer number: one on layer 9 would need bit 512 in
        // AxisLayer.
        EXPECT_TRUE(core->AxisLayer & (1u << a->layer())) << axis;
    }
    for (SceneObject* t : scene->findAllWithTag("TranslatableText", true)) EXPECT_TRUE(t->getComponent<ui::Text>()) << t->name;
}

TEST_F(RocketAssemblySceneTest, PointerRaysSeeOnlyTheFloorAndPartsWhileTheCameraStopsAtWalls) {
    // Straight at the back wall from the middle of the hall, at head height.
    RaycastHit hit;
    EXPECT_FALSE(Physics::raycast(*scene, {0, 5, 0}, {0, 0, -1}, hit, 100.0f, core->AllowedLayer))
        << "scenery is hit by the selection rays: " << (hit.object ? hit.object->name : "");
    // The ray starts six units off the middle on both axes and points straight down, so what it
    // meets is the floor, which is the Construction object itself.
    ASSERT_TRUE(Physics::raycast(*scene, {6, 5, 6}, {0, -1, 0}, hit, 100.0f, core->AllowedLayer));
    EXPECT_EQ(hit.object->name, "Construction");

    // Face the back wall (yaw 180 puts the camera toward +z, the open door; yaw 0 toward the wall).
    tc->rotInput = {0, 0};
    // Distances are negative, and a greater value is closer. The camera is asked to stand 40 units
    // back, further than the wall allows.
    tc->cameraDistance = -40.0f;
    frames(80);
    const float z = Camera::main()->object()->localPosition().z;
    // Of the 40 units asked for, the camera may take only 17 to 22, so it has to stop near the
    // wall and not far short of it.
    EXPECT_GT(z, -22.0f) << "the camera went through the back wall";
    EXPECT_LT(z, -17.0f);
    tc->rotInput = {0, 180};
    frames(120);
    // The distance asked for is still 40; only the yaw changed. Passing -38 shows that nothing
    // holds the camera back on this side.
    EXPECT_LT(Camera::main()->object()->localPosition().z, -38.0f) << "the door is open";
}

TEST_F(RocketAssemblySceneTest, MousePlaysTheCamera) {
    const Vec2 centre{640, 360};
    const Vec2 before = tc->rotInput;
    // Button 1 is the right one; the helper uses the left one, 0, when no button is named.
    frame({mouse(T::MouseDown, centre, 1)});
    InputEvent m;
    m.type = T::MouseMove;
    m.position = centre + Vec2{80, 0};
    frame({m});
    frame({mouse(T::MouseUp, centre + Vec2{80, 0}, 1)});
    EXPECT_GT(tc->rotInput.y, before.y + 10.0f) << "a right drag turns the rig";

    const float d = tc->cameraDistance;
    InputEvent w;
    w.type = T::Wheel;
    w.scroll = {0, 1};
    frame({w});
    // Closer means a greater value, since the distance is negative.
    EXPECT_GT(tc->cameraDistance, d) << "wheel up comes closer";

    // The height buttons raise the rig while held and stop when let go.
    const float y = rig->localPosition().y;
    const Vec2 up = centreOf(scene->find("CameraUp"));
    frame({mouse(T::MouseMove, up)});
    frame({mouse(T::MouseDown, up)});
    frames(10);
    frame({mouse(T::MouseUp, up)});
    // The rig may still glide after the release, so it gets 60 frames to come to rest before its
    // height is taken as final. The 20 frames after that must not move it by more than a
    // thousandth.
    frames(60);
    const float raised = rig->localPosition().y;
    EXPECT_GT(raised, y + 1.0f);
    frames(20);
    EXPECT_NEAR(rig->localPosition().y, raised, 1e-3f);

    // A left drag that begins on the interface never turns the camera.
    const Vec2 r = tc->rotInput;
    // The press lands on the CameraUp button and the pointer then leaves for the middle of the
    // screen. Where the press began decides who owns the drag, so the rotation must stay exactly
    // the same.
    frame({mouse(T::MouseMove, up)});
    frame({mouse(T::MouseDown, up)});
    InputEvent off;
    off.type = T::MouseMove;
    off.position = {640, 360};
    frame({off});
    frame({mouse(T::MouseUp, {640, 360})});
    EXPECT_EQ(tc->rotInput, r);
}

TEST_F(RocketAssemblySceneTest, SkyButtonSwitchesToTheBlueBackdropAndBack) {
    const auto sky = RenderSettings::skybox;
    // The skybox must be set at the start, or the later comparisons would say nothing about
    // switching.
    ASSERT_TRUE(sky);
    click("BlueVABButton");
    EXPECT_NE(RenderSettings::skybox, sky);
    EXPECT_FALSE(scene->find("SpaceCenter")) << "the surroundings hide";
    EXPECT_TRUE(scene->find("LaunchPlatform")) << "the rocket keeps its pad";
    EXPECT_TRUE(scene->find("Construction"));
    click("BlueVABButton");
    EXPECT_EQ(RenderSettings::skybox, sky);
    EXPECT_TRUE(scene->find("SpaceCenter"));
}

TEST_F(RocketAssemblySceneTest, IndicatorsAndCentreOfMassFollowTheRocket) {
    for (SceneObject* p : scene->find("Construction")->children()) scene->destroy(p);
    // The frames let the destroyed parts go and the indicators catch up before the texts are read.
    frames(2);
    auto* mass = scene->find("MassIndicator")->getComponent<ui::Text>();
    EXPECT_EQ(mass->text, "Mass: 0 kg");
    SceneObject* marker = core->CenterOfMass.get();
    auto* markerImage = marker->getComponent<ui::Graphic>();
    ASSERT_TRUE(markerImage);
    EXPECT_FALSE(markerImage->isActiveAndEnabled());
    SceneObject* tank = addPart("C Fuel Tank", {0, 1, 0});
    frames(2);
    EXPECT_NE(mass->text, "Mass: 0 kg");
    EXPECT_TRUE(markerImage->isActiveAndEnabled());
    // The marker stands where the camera sees the part.
    const Vec3 s = Camera::main()->worldToScreenPoint(tank->position());
    const Rect r = marker->getComponent<ui::RectTransform>()->screenRect();
    // The expected point is the tank's own origin projected to the screen, while the marker shows
    // the centre of mass, hence the loose margins of 40 and 80 pixels.
    EXPECT_NEAR(r.x + r.width * 0.5f, s.x, 40.0f);
    EXPECT_NEAR(r.y + r.height * 0.5f, s.y, 80.0f);
}

TEST_F(RocketAssemblySceneTest, TypingTheDesignNameDoesNotMoveTheCamera) {
    click("RocketName");
    auto* field = scene->find("RocketName")->getComponent<ui::InputField>();
    ASSERT_TRUE(field->isFocused());
    EXPECT_EQ(field->text(), "Example Rocket") << "the loaded design names the field";
    const std::string before = field->text();
    const float y = rig->localPosition().y;
    InputEvent text;
    // Key presses and typed text are separate events. The field takes the text, and the presses of
    // Q and E in the same frame must leave the height of the rig alone.
    text.type = T::Text;
    text.text = "Queen";
    InputEvent q, e;
    q.type = e.type = T::KeyDown;
    q.key = KeyCode::Q;
    e.key = KeyCode::E;
    frame({q, e, text});
    frames(10);
    // Typing adds to the end of the loaded name, giving "Example RocketQueen".
    EXPECT_EQ(field->text(), before + "Queen");
    EXPECT_FLOAT_EQ(rig->localPosition().y, y);
}

} // namespace


namespace {

// Covers the launch with a rocket built; the empty building has its own test below.
TEST_F(RocketAssemblySceneTest, LaunchSavesTheConstructionAndAnEmptyOneShowsTheNotice) {
    const auto persistent = data / "Rockets/Persistent/Persistent.build";
    // Loading the building already wrote this file, so it is removed first; finding it again later
    // proves that the launch saved it.
    std::filesystem::remove(persistent);
    // An empty scene under this name gives the launch somewhere to go without building the real
    // flight.
    SceneManager::registerScene("Launch", [](Scene&) {});
    click("LaunchButton");
    EXPECT_TRUE(ZelvarG::CallScene::LoadVABRocket);
    EXPECT_TRUE(ZelvarG::CallScene::loadScene) << "on the way to the flight";
    EXPECT_TRUE(std::filesystem::exists(persistent)) << "the rocket goes to flight through the persistent build";
}

TEST_F(RocketAssemblySceneTest, WithNothingBuiltLaunchShowsTheNoticeAndStays) {
    for (SceneObject* p : scene->find("Construction")->children()) scene->destroy(p);
    frames(2);
    SceneManager::registerScene("Launch", [](Scene&) {});
    click("LaunchButton");
    EXPECT_FALSE(ZelvarG::CallScene::LoadVABRocket);
    EXPECT_FALSE(ZelvarG::CallScene::loadScene);
    SceneObject* notice = scene->find("BuildARocket");
    ASSERT_TRUE(notice) << "the notice shows";
    // The 160 frames must add up to more than the notice's 3 s, which takes at least 0.01875 s a
    // frame. A shorter frame step would need more of them.
    frames(160);
    EXPECT_FALSE(scene->find("BuildARocket")) << "and goes after 3 s";
}

TEST_F(RocketAssemblySceneTest, PauseButtonOpensThePauseMenuAndTheCameraRests) {
    click("PauseButton");
    EXPECT_TRUE(ZelvarG::CallScene::GamePaused);
    const Vec2 before = tc->rotInput;
    InputEvent down;
    down.type = T::TouchDown;
    down.position = {900, 300};
    // Copying the earlier event keeps the finger the same, so the three events form one drag of
    // 100 pixels to the right.
    InputEvent move = down;
    move.type = T::TouchMove;
    move.position = {1000, 300};
    InputEvent up = move;
    up.type = T::TouchUp;
    frame({down});
    frame({move});
    frame({up});
    EXPECT_EQ(tc->rotInput, before) << "no turning behind the pause menu";
}

} // namespace

namespace {

TEST_F(RocketAssemblySceneTest, TwoFingersOverTheRocketZoomTheCameraAndTouchNoPart) {
    // Counted before the gesture, so a part created or removed by the touches shows up at the end.
    const size_t parts = scene->findAllWithTag("RocketPart").size();
    const float d = tc->cameraDistance;
    // Both fingers on the rocket in the middle of the screen, spreading apart.
    auto finger = [](T t, int id, Vec2 p) {
        InputEvent e;
        e.type = t;
        e.fingerId = id;
        e.position = p;
        return e;
    };
    // Both fingers go down in the same frame, so neither is ever alone on the rocket, where it
    // could pick up a part.
    frame({finger(T::TouchDown, 0, {600, 360}), finger(T::TouchDown, 1, {680, 360})});
    // Each step moves both fingers 8 pixels outward. After ten steps they stand at 520 and 760, so
    // the gap has grown from 80 to 240 pixels, and the release below uses those same points.
    for (int i = 1; i <= 10; ++i)
        frame({finger(T::TouchMove, 0, {600.0f - 8 * i, 360}), finger(T::TouchMove, 1, {680.0f + 8 * i, 360})});
    frame({finger(T::TouchUp, 0, {520, 360}), finger(T::TouchUp, 1, {760, 360})});
    frames(5);
    EXPECT_GT(tc->cameraDistance, d + 1.0f) << "spreading the fingers came closer";
    EXPECT_FALSE(RAUCore::SelectedObject) << "two fingers belong to the camera";
    EXPECT_EQ(scene->findAllWithTag("RocketPart").size(), parts);
}

} // namespace
