// The building as a newcomer meets it, by touch and by mouse: what a first player tried and what
// got in the way, each played through to the outcome the player meant.
#include "assembly/ConstructionHistory.h"
#include "assembly/PartAxisReadout.h"
#include "engine/ui/Text.h"
#include "craft/CraftFiles.h"
#include "craft/SavedRocket.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "craft/GameFolders.h"
#include "scenarios/BuildingScenario.h"
#include "shell/SettingsManager.h"

#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>

using namespace zelvar;
using ZelvarG::CallScene;
using ZelvarG::RAUCore;

namespace {

class Newcomer : public BuildingPlayer {
protected:
    /// Opens the building, closes the first-start window and empties the construction.
    void openEmptyBuilding() {
        if (std::getenv("ZELVAR_SCENARIO_SHOTS")) startDrawing();
        speakScenarioLanguage();
        openBuilding();
        ASSERT_TRUE(core);
        closeWindows();
        newDesign();
        ASSERT_TRUE(parts().empty());
        holdCameraButton("CameraDown", 0.2f); // from the example rocket's height to the floor
    }
    /// With ZELVAR_SCENARIO_LANGUAGE set (for pictures of a run), the building opens in that
    /// language, as a player who chose it in the settings sees it.
    static void speakScenarioLanguage() {
        const char* language = std::getenv("ZELVAR_SCENARIO_LANGUAGE");
        if (!language) return;
        ZelvarG::GameFolders::setUpOncePerRun();
        ZelvarG::SettingsManager::language = language;
        ZelvarG::SettingsManager().SaveSettings();
    }
    /// Plays frames until the active scene is `name` (a scene change fades and loads).
    bool waitForScene(const std::string& name, float seconds = 6.0f) {
        for (int i = 0; i < int(seconds / kFrame); ++i) {
            frames(1);
            zelvar::Scene* s = SceneManager::activeScene();
            if (s && s->name() == name && s != scene) {
                scene = s;
                frames(40);
                if (SceneObject* c = scene->find("RAUCore")) core = c->getComponent<RAUCore>();
                return true;
            }
        }
        return false;
    }
    std::string badge(const std::string& name) const {
        SceneObject* o = scene->find("Canvas/RotatePart/" + name);
        return o ? o->getComponentInChildren<ui::Text>()->text : std::string("(hidden)");
    }
    /// The part's extent in the world along x and y [m], from its collision mesh.
    static Vec2 extent(SceneObject* p) {
        SceneObject* col = vab(p)->collisionChild();
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        for (const Vec3& v : col->getComponent<MeshCollider>()->sharedMesh()->vertices()) {
            const Vec3 w = col->transformPoint(v);
            lo[0] = std::min(lo[0], w.x), hi[0] = std::max(hi[0], w.x);
            lo[1] = std::min(lo[1], w.y), hi[1] = std::max(hi[1], w.y);
        }
        return {hi[0] - lo[0], hi[1] - lo[1]};
    }
    std::string fieldText(const std::string& row) const {
        return scene->find("Canvas/PartSettings/AdaptableSettingsBar/" + row + "/" + row + "Field")
            ->getComponent<ui::InputField>()
            ->text();
    }
    Rect rectOf(const std::string& element) const {
        SceneObject* o = scene->find(element);
        EXPECT_TRUE(o) << element;
        return o ? o->getComponent<ui::RectTransform>()->screenRect() : Rect{};
    }
    static bool overlap(const Rect& a, const Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }
    static float lowest(SceneObject* p) { return -RAUCore::floorPenetration(*p); }
    std::string shotName(const std::string& what) const { return what + "-" + (fingers() ? "touch" : "mouse"); }
};

TEST_P(Newcomer, APaletteDragWhileAPartIsSelectedBringsTheNewPart) {
    openEmptyBuilding();
    dragFromPalette("Lifter Engine", {0, 0, 0});
    SceneObject* engine = part("Lifter Engine");
    ASSERT_TRUE(engine);
    tap(onScreen(engine->position()));
    ASSERT_EQ(RAUCore::SelectedObject.get(), engine) << "tapped, the engine is selected in place";
    const Vec3 enginePlace = engine->position();

    dragFromPalette("C Fuel Tank", top(engine));
    SceneObject* tank = part("C Fuel Tank");
    ASSERT_TRUE(tank) << "the palette drag made nothing while a part was selected";
    EXPECT_FALSE(RAUCore::SelectedObject) << "the new part was put down";
    EXPECT_TRUE(linked(tank, engine));
    EXPECT_NEAR(tank->position().y, top(engine).y + vab(tank)->Height, 0.02f);
    EXPECT_EQ(engine->position(), enginePlace) << "the selected engine stayed where it was";
}

TEST_P(Newcomer, PressesAndReleasesOnWindowsNeverReachTheScene) {
    openEmptyBuilding();
    dragFromPalette("C Fuel Tank", {0, 0, 0});
    SceneObject* tank = part("C Fuel Tank");
    ASSERT_TRUE(tank);
    tap(onScreen(tank->position()));
    ASSERT_EQ(RAUCore::SelectedObject.get(), tank);

    // Each of these closes the window it is on with the release: the scene must not take that
    // release for a tap (which would drop the selection, or pick what lies behind).
    tap("PauseButton");
    hold(0.6f); // the menu opens with a short animation
    ASSERT_TRUE(CallScene::GamePaused);
    tap("SceneController/PauseMenu/Panel/Resume");
    EXPECT_FALSE(CallScene::GamePaused);
    EXPECT_EQ(RAUCore::SelectedObject.get(), tank) << "Resume reached the scene";

    tap("PauseButton");
    hold(0.6f); // the menu opens with a short animation
    tap("SceneController/PauseMenu/Panel/Settings");
    ASSERT_TRUE(object("SettingsWindow"));
    snapshot(shotName("settings-over-building"));
    tap("Canvas/SettingsWindow/Panel/CloseButton");
    EXPECT_FALSE(scene->find("SettingsWindow"));
    EXPECT_EQ(RAUCore::SelectedObject.get(), tank) << "the close button reached the scene";

    tap("LoadButton");
    ASSERT_TRUE(object("LoadCrafts"));
    tap("Canvas/LoadCrafts/Close");
    EXPECT_EQ(RAUCore::SelectedObject.get(), tank) << "the browser's close button reached the scene";

    // And a press on a panel, dragged onto the scene, neither selects nor moves anything.
    const Vec3 before = tank->position();
    down(onScreen("DesignPanel"));
    moveTo(onScreen(tank->position() + Vec3{2, 0, 0}), 10);
    hold(0.5f);
    up();
    EXPECT_EQ(RAUCore::SelectedObject.get(), tank);
    EXPECT_EQ(tank->position(), before);
}

TEST_P(Newcomer, TheExampleRocketComesOnlyWithTheFirstStartNotWithEveryMenuVisit) {
    openEmptyBuilding();
    tap("PauseButton");
    hold(0.6f); // the menu opens with a short animation
    tap("SceneController/PauseMenu/Panel/MainMenu");
    ASSERT_TRUE(waitForScene("Menu"));
    hold(3.5f); // the splash, once per run
    // The run's first menu greets in front of the example-rocket notice, and goes on; a later
    // menu only has the notice (shown in every scene of a first run) before its Start button.
    if (scene->find("SceneController/Welcome")) {
        tap("SceneController/Welcome/Window/Button");
    } else {
        closeWindows();
        tap("StartButton");
    }
    ASSERT_TRUE(waitForScene("RocketAssembly"));
    EXPECT_TRUE(parts().empty()) << "the emptied construction came back as the example rocket";
}

TEST_P(Newcomer, OrientationButtonsShowTheArmedAxisAndTurnTheSelectedPart) {
    openEmptyBuilding();
    dragFromPalette("Lifter Engine", {0, 0, 0});
    SceneObject* engine = part("Lifter Engine");
    ASSERT_TRUE(engine);
    dragFromPalette("C Fuel Tank", top(engine));
    SceneObject* tank = part("C Fuel Tank");
    ASSERT_TRUE(tank);
    ASSERT_TRUE(linked(tank, engine));
    const Vec3 tankPlace = tank->position();

    tap(onScreen(tank->position()));
    ASSERT_EQ(RAUCore::SelectedObject.get(), tank);
    EXPECT_EQ(badge("PartAxis/AxisBadge"), "\u2212Y");
    EXPECT_EQ(badge("PartDirection/SenseBadge"), "\u2191") << "upright";

    // Flip: the selected tank turns over where it stands, still on the engine, still linked.
    tap("Canvas/RotatePart/PartDirection");
    EXPECT_EQ(badge("PartDirection/SenseBadge"), "\u2193");
    EXPECT_NEAR(tank->up().y, -1.0f, 1e-3f) << "the tap on Flip turned the selected part over";
    EXPECT_NEAR(tank->position().x, tankPlace.x, 1e-3f);
    EXPECT_NEAR(tank->position().y, tankPlace.y, 1e-3f) << "a symmetric tank keeps its centre";
    EXPECT_TRUE(linked(tank, engine));
    snapshot(shotName("flipped-tank"));
    tap("Canvas/RotatePart/PartDirection");
    EXPECT_NEAR(tank->up().y, 1.0f, 1e-3f);
    EXPECT_TRUE(linked(tank, engine));

    // On the engine, the engine: Axis lays it on its side, on the floor and not in it.
    tap(onScreen(Vec3{3, 0, -3}));
    tap(onScreen(engine->position()));
    ASSERT_EQ(RAUCore::SelectedObject.get(), engine);
    tap("Canvas/RotatePart/PartAxis");
    EXPECT_EQ(badge("PartAxis/AxisBadge"), "\u2212Z");
    EXPECT_NEAR(engine->up().y, 0.0f, 1e-3f) << "on its side";
    EXPECT_GT(lowest(engine), -1e-3f) << "not inside the floor";
    EXPECT_LT(lowest(engine), 0.05f) << "on it";
    tap(onScreen(Vec3{3, 0, -3}));
    EXPECT_FALSE(RAUCore::SelectedObject);

    // The armed axis stays for the next part, which shows it while it is dragged.
    tap("Canvas/Palette/Tab0");
    down(onScreen("Canvas/Palette/ItemsGrid/Grid0/Command Pod"));
    moveTo(onScreen(Vec3{-3, 0, 2}) - Vec2{0, kAbove}, 10);
    hold(0.3f);
    SceneObject* pod = part("Command Pod");
    ASSERT_TRUE(pod);
    EXPECT_NEAR(pod->up().y, 0.0f, 1e-3f) << "the dragged pod previews the armed axis";
    up();
    EXPECT_NEAR(pod->up().y, 0.0f, 1e-3f);
    EXPECT_GT(lowest(pod), -1e-3f) << "a part set down on the floor never ends inside it";
}

TEST_P(Newcomer, SizesAreTypedAndReadAsRealDiameterAndHeightInMetres) {
    if (std::getenv("ZELVAR_SCENARIO_SHOTS")) startDrawing();
    speakScenarioLanguage();
    openBuilding();
    closeWindows();
    // The example rocket is a stored design: its lower tank keeps the size it was saved with,
    // half extents 0.625 and 1.75 in the file, and the bar reads it in metres.
    SceneObject* tank = part("C Fuel Tank");
    ASSERT_TRUE(tank);
    EXPECT_FLOAT_EQ(vab(tank)->Width, 0.625f);
    EXPECT_NEAR(extent(tank).x, 1.25f, 0.02f);
    EXPECT_NEAR(extent(tank).y, 3.5f, 0.02f);
    tap(onScreen(tank->position()));
    ASSERT_EQ(RAUCore::SelectedObject.get(), tank);
    EXPECT_EQ(fieldText("Width"), "1.25");
    EXPECT_EQ(fieldText("Height"), "3.5");
    EXPECT_NEAR(extent(tank).x, 1.25f, 0.02f) << "selecting it kept its size";

    typeInto("Canvas/PartSettings/AdaptableSettingsBar/Width/WidthField", "2.5");
    typeInto("Canvas/PartSettings/AdaptableSettingsBar/Height/HeightField", "3");
    EXPECT_NEAR(extent(tank).x, 2.5f, 0.02f) << "2.5 typed is 2.5 m across";
    EXPECT_NEAR(extent(tank).y, 3.0f, 0.02f) << "3 typed is 3 m tall";
    snapshot(shotName("sizes-in-metres"));

    // The file keeps its half extents.
    tap(onScreen(Vec3{4, 0, -4}));
    typeInto("RocketName", "Sized");
    tap("SaveButton");
    hold(1.0f);
    std::ifstream in(data / "Rockets" / "Saves" / "Sized.build");
    std::stringstream text;
    text << in.rdbuf();
    ZelvarG::SavedRocket saved;
    std::string error;
    ASSERT_TRUE(ZelvarG::CraftFiles::read(text.str(), saved, error)) << error;
    bool found = false;
    for (const auto& r : saved.Parts)
        if (r.name == "C Fuel Tank" && r.pctm.size() == 1) {
            found = true;
            EXPECT_FLOAT_EQ(r.pctm[0].Width, 1.25f);
            EXPECT_FLOAT_EQ(r.pctm[0].Height, 1.5f);
        }
    EXPECT_TRUE(found);
}

TEST_P(Newcomer, EveryKeyTypedInAFrameShowsInThatFrame) {
    openEmptyBuilding();
    tap("RocketName");
    auto* field = scene->find("RocketName")->getComponent<ui::InputField>();
    ASSERT_TRUE(field->isFocused());
    auto queue = [](InputEvent::Type t, KeyCode k, const std::string& text = {}) {
        InputEvent e;
        e.type = t;
        e.key = k;
        e.text = text;
        Input::queueEvent(e);
    };
    // A slow frame: ten keys, each down, its text and up, all before the next frame begins.
    queue(InputEvent::Type::Text, KeyCode::None, std::string(40, '\b'));
    frames(1);
    const std::string word = "Moonhopper";
    for (char c : word) {
        const KeyCode k = KeyCode(int(KeyCode::A) + (std::tolower(c) - 'a'));
        queue(InputEvent::Type::KeyDown, k);
        queue(InputEvent::Type::Text, KeyCode::None, std::string(1, c));
        queue(InputEvent::Type::KeyUp, k);
    }
    frames(1);
    EXPECT_EQ(field->text(), word) << "every key typed in the frame shows in that frame";
}

TEST_P(Newcomer, PanelsShowWhatTheyShouldWhereTheyCanBeRead) {
    openEmptyBuilding();
    // Holding a tank's palette button: the information panel opens clear of the tool bar, and
    // the size bar shows the tank's own size, not an empty bar.
    tap("Canvas/Palette/Tab2");
    down(onScreen("Canvas/Palette/ItemsGrid/Grid2/C Fuel Tank"));
    hold(0.7f);
    ASSERT_TRUE(object("ViewItem"));
    const Rect info = rectOf("ViewItem");
    EXPECT_FALSE(overlap(info, rectOf("Canvas/ToolBar"))) << "the panel's title is under the tool bar";
    EXPECT_FALSE(overlap(info, rectOf("Canvas/SelectType")));
    EXPECT_GE(info.y, 0.0f);
    EXPECT_LE(info.y + info.height, float(Screen::height) + 0.5f);
    ASSERT_TRUE(object("AdaptableSettingsBar"));
    EXPECT_NE(fieldText("Width"), "") << "the bar showed nothing for the chosen tank";
    EXPECT_NE(fieldText("Height"), "");
    snapshot(shotName("info-panel"));
    up();

    // "Attached" while a part is dragged onto another: clear of the orientation buttons.
    dragFromPalette("C Fuel Tank", {0, 0, 0}, 2);
    SceneObject* tank = part("C Fuel Tank");
    ASSERT_TRUE(tank);
    tap("Canvas/Palette/Tab0");
    down(onScreen("Canvas/Palette/ItemsGrid/Grid0/Command Pod"));
    moveTo(onScreen(top(tank)) - Vec2{0, kAbove}, 10);
    hold(0.2f);
    ASSERT_TRUE(object("ConnectionIcon")) << "attached to the tank";
    snapshot(shotName("attached"));
    ASSERT_TRUE(object("Canvas/RotatePart"));
    for (const char* control : {"Canvas/RotatePart", "Canvas/ToolBar", "Canvas/DesignPanel", "Canvas/TrashCanRoot/TrashCan"})
        EXPECT_FALSE(overlap(rectOf("ConnectionIcon"), rectOf(control))) << "\"Attached\" over " << control;
    up();

    tap("Canvas/ToolBar/Tools/ToolPipes");
    snapshot(shotName("piping-hint"));
    tap("Canvas/ToolBar/Tools/ToolBuild");

    // The settings window is opaque: nothing of the screen behind shows through it.
    tap("PauseButton");
    hold(0.6f);
    tap("SceneController/PauseMenu/Panel/Settings");
    ASSERT_TRUE(object("Canvas/SettingsWindow/Panel"));
    EXPECT_FLOAT_EQ(scene->find("Canvas/SettingsWindow/Panel")->getComponent<ui::Image>()->color.a, 1.0f);
    tap("Canvas/SettingsWindow/Panel/CloseButton");

    // A rename in the browser: the card keeps showing its name, and the design in the building
    // goes by the new one.
    typeInto("RocketName", "Alpha");
    tap("SaveButton");
    hold(1.0f);
    tap("LoadButton");
    hold(0.6f);
    SceneObject* card = scene->find("LoadCraftsButtons")->find("Alpha.build");
    ASSERT_TRUE(card);
    tap(card->getComponent<ui::RectTransform>()->screenRect().center());
    typeInto("InputName", "Beta");
    tap("Rename");
    EXPECT_EQ(card->name, "Beta.build");
    ASSERT_TRUE(card->child(2)->activeInHierarchy()) << "the selected card lost its label";
    EXPECT_EQ(card->child(2)->getComponent<ui::Text>()->text, "Beta");
    EXPECT_TRUE(std::filesystem::exists(data / "Rockets" / "Saves" / "Beta.build"));
    snapshot(shotName("renamed-card"));
    tap("Canvas/LoadCrafts/Close");
    EXPECT_EQ(scene->find("RocketName")->getComponent<ui::InputField>()->text(), "Beta")
        << "the design field kept the old name";
}

TEST_P(Newcomer, TheCameraTurnsFromPointerPositionsAlone) {
    openEmptyBuilding();
    SceneObject* rig = object("CameraRig");
    const float yaw = rig->localEulerAngles().y;
    const Vec2 from = onScreen(Vec3{4, 0, -4});
    using T = InputEvent::Type;
    if (fingers()) {
        down(from);
        moveTo(from + Vec2{300, 0}, 15);
        up();
    } else {
        // A pointer that reports where it is but no motion of its own: a tablet, a remote
        // desktop, a touchpad in absolute mode. The right button turns the camera.
        auto move = [&](Vec2 p) {
            InputEvent e;
            e.type = T::MouseMove;
            e.position = p;
            e.hasDelta = true; // and the motion it reports is none
            Input::queueEvent(e);
        };
        move(from);
        frames(1);
        InputEvent press;
        press.type = T::MouseDown;
        press.button = 1;
        press.position = from;
        Input::queueEvent(press);
        frames(1);
        for (int i = 1; i <= 15; ++i) {
            move(from + Vec2{20.0f * float(i), 0});
            frames(1);
        }
        InputEvent release = press;
        release.type = T::MouseUp;
        release.position = from + Vec2{300, 0};
        Input::queueEvent(release);
        frames(2);
    }
    hold(1.0f); // the rig follows its target smoothly
    float turned = rig->localEulerAngles().y - yaw;
    if (turned > 180.0f) turned -= 360.0f;
    if (turned < -180.0f) turned += 360.0f;
    EXPECT_GT(turned, 5.0f) << "dragging right turned the camera " << turned << " degrees";
}

TEST_P(Newcomer, EveryChangeToTheConstructionCanBeUndoneAndRedone) {
    openEmptyBuilding();
    auto* history = object("ConstructionHistory")->getComponent<ZelvarG::ConstructionHistory>();
    const std::size_t before = history->undoSteps();
    auto key = [&](std::initializer_list<KeyCode> held, KeyCode k) {
        for (KeyCode h : held) {
            InputEvent e;
            e.type = InputEvent::Type::KeyDown;
            e.key = h;
            Input::queueEvent(e);
        }
        InputEvent d;
        d.type = InputEvent::Type::KeyDown;
        d.key = k;
        Input::queueEvent(d);
        frames(1);
        d.type = InputEvent::Type::KeyUp;
        Input::queueEvent(d);
        for (KeyCode h : held) {
            InputEvent e;
            e.type = InputEvent::Type::KeyUp;
            e.key = h;
            Input::queueEvent(e);
        }
        frames(3);
    };

    dragFromPalette("Lifter Engine", {0, 0, 0});
    SceneObject* engine = part("Lifter Engine");
    ASSERT_TRUE(engine);
    const Vec3 enginePlace = engine->position();
    dragFromPalette("C Fuel Tank", top(engine));
    ASSERT_TRUE(part("C Fuel Tank"));
    tap(onScreen(part("C Fuel Tank")->position()));
    typeInto("Canvas/PartSettings/AdaptableSettingsBar/Width/WidthField", "2");
    tap("Canvas/PartSettings/AdaptableSettingsBar/PaintRow/Paint3");
    tap(onScreen(Vec3{4, 0, -4}));
    EXPECT_EQ(history->undoSteps(), before + 4) << "place, place, resize, paint: one step each";

    // Back, one step at a time, with the button and with the keys.
    tap("Canvas/History/UndoButton");
    EXPECT_NE(vab(part("C Fuel Tank"))->TankPaint, 3) << "the paint went";
    EXPECT_FLOAT_EQ(vab(part("C Fuel Tank"))->Width, 1.0f) << "the size stayed";
    key({KeyCode::LeftControl}, KeyCode::Z);
    EXPECT_NE(vab(part("C Fuel Tank"))->Width, 1.0f) << "the size went back";
    tap("Canvas/History/UndoButton");
    EXPECT_FALSE(part("C Fuel Tank"));
    ASSERT_TRUE(part("Lifter Engine"));
    EXPECT_EQ(part("Lifter Engine")->position(), enginePlace);
    // And forward again.
    key({KeyCode::LeftControl}, KeyCode::Y);
    ASSERT_TRUE(part("C Fuel Tank"));
    EXPECT_TRUE(linked(part("C Fuel Tank"), part("Lifter Engine"))) << "links come back with the parts";
    key({KeyCode::LeftControl, KeyCode::LeftShift}, KeyCode::Z);
    tap("Canvas/History/RedoButton");
    EXPECT_FLOAT_EQ(vab(part("C Fuel Tank"))->Width, 1.0f);
    EXPECT_EQ(vab(part("C Fuel Tank"))->TankPaint, 3);
    EXPECT_EQ(history->redoSteps(), 0u);

    // Erasing and the trash can are steps too, and so is New.
    tap("Canvas/Palette/Eraser");
    tap(onScreen(part("C Fuel Tank")->position()));
    tap("Canvas/Palette/Eraser");
    EXPECT_FALSE(part("C Fuel Tank"));
    tap("Canvas/History/UndoButton");
    EXPECT_TRUE(part("C Fuel Tank")) << "the erased tank came back";
    newDesign();
    EXPECT_TRUE(parts().empty());
    tap("Canvas/History/UndoButton");
    EXPECT_EQ(parts().size(), 2u) << "New undone";

    // A hundred steps and more are kept.
    tap(onScreen(part("C Fuel Tank")->position()));
    for (int i = 0; i < 104; ++i) tap("Canvas/PartSettings/AdaptableSettingsBar/PaintRow/Paint" + std::to_string(1 + i % 2));
    tap(onScreen(Vec3{4, 0, -4}));
    EXPECT_GE(history->undoSteps(), 100u);
    for (int i = 0; i < 104; ++i) ASSERT_TRUE(history->Undo()) << i;
    frames(2);
    EXPECT_EQ(vab(part("C Fuel Tank"))->TankPaint, 3) << "back before the hundred repaints";
}

TEST_P(Newcomer, RadialSymmetryPlacesLinkedCopiesRoundThePartTheyAttachTo) {
    openEmptyBuilding();
    dragFromPalette("Lifter Engine", {0, 0, 0});
    SceneObject* engine = part("Lifter Engine");
    ASSERT_TRUE(engine);
    dragFromPalette("C Fuel Tank", top(engine));
    SceneObject* tank = part("C Fuel Tank");
    ASSERT_TRUE(tank);
    for (int i = 0; i < 3; ++i) tap("Canvas/History/SymmetryButton");
    EXPECT_EQ(scene->find("Canvas/History/SymmetryButton")->getComponentInChildren<ui::Text>()->text, "\u00D74");

    // A fin onto the tank's side that faces the camera.
    auto fins = [&] {
        std::vector<SceneObject*> out;
        for (SceneObject* p : parts())
            if (p->name == "Fin") out.push_back(p);
        return out;
    };
    auto sidePoint = [&] {
        Vec3 toCamera = Camera::main()->object()->position() - tank->position();
        toCamera.y = 0;
        return tank->position() + toCamera.normalized() * vab(tank)->Width;
    };
    dragFromPalette("Fin", sidePoint());
    std::vector<SceneObject*> set = fins();
    ASSERT_EQ(set.size(), 4u) << "one fin and three copies round the tank";
    const Vec3 axis = tank->position();
    auto flat = [&](SceneObject* f) {
        Vec3 d = f->position() - axis;
        d.y = 0;
        return d;
    };
    for (SceneObject* f : set) {
        EXPECT_TRUE(linked(f, tank)) << "each copy is linked like a single part";
        EXPECT_NEAR(flat(f).magnitude(), flat(set[0]).magnitude(), 0.01f) << "all at one distance from the axis";
        EXPECT_NEAR(f->position().y, set[0]->position().y, 0.01f);
    }
    std::set<int> ids;
    for (SceneObject* f : set) ids.insert(vab(f)->id);
    EXPECT_EQ(ids.size(), 4u) << "every copy has its own id";
    float smallest = 360.0f;
    for (std::size_t i = 1; i < set.size(); ++i) {
        const float a = std::acos(std::clamp(Vec3::dot(flat(set[0]).normalized(), flat(set[i]).normalized()), -1.0f, 1.0f));
        smallest = std::min(smallest, a * 57.29578f);
    }
    EXPECT_NEAR(smallest, 90.0f, 0.5f) << "a quarter turn apart";
    snapshot(shotName("radial-fins"));

    // Picked up and put back, the set moves as one: four fins again, not seven.
    const Vec3 grab = set[1]->position();
    pickUpAndDrop(grab, onScreen(sidePoint()));
    EXPECT_EQ(fins().size(), 4u);
    for (SceneObject* f : fins()) EXPECT_TRUE(linked(f, tank));

    // Erasing one erases the set; undo brings the set back.
    tap("Canvas/Palette/Eraser");
    tap(onScreen(fins().front()->position()));
    tap("Canvas/Palette/Eraser");
    EXPECT_TRUE(fins().empty()) << "the eraser took the whole set";
    EXPECT_TRUE(vab(tank)->id_connected.size() == 1u) << "only the engine is left linked to the tank";
    tap("Canvas/History/UndoButton");
    EXPECT_EQ(fins().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Pointers, Newcomer, ::testing::Values(PointerKind::Finger, PointerKind::Mouse), pointerName);

} // namespace
