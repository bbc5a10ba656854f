// The map view's craft list in the real flight scene: listing, flying another craft, renaming
// (hostile names refused with the error window) and ending a craft after a confirmation.
#include "scenes/GameScenesFixture.h"

#include "craft/CraftFiles.h"
#include "craft/GameFolders.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "flight/RocketManagement.h"
#include "flightui/CraftList.h"
#include "flightui/LoadRocket.h"
#include "shell/TemplateWindow.h"
#include "world/HiddenSpacecraftsManager.h"
#include "world/SpaceCraftLoading.h"

#include <filesystem>

using namespace zelvar;
using ZelvarG::CallScene;
using ZelvarG::CraftList;
using ZelvarG::LoadRocket;
using ZelvarG::RocketManagement;
namespace fs = std::filesystem;

namespace {

// Drives the craft list against one launched craft and two parked ones, each with a build file in
// the world's folder. SetUp launches the example, saves the world, then adds the parked crafts
// straight to the manager's arrays. The tests pick a row by craft name, press a control of the
// panel, and compare what must agree: the list's entries, the manager's AllSpacecrafts and the
// files on disk. Questions and refusals are read from the message windows under the centre object.
// The view mode is static and outlives a scene, so SetUp and TearDown both set it back.
class CraftListSceneTest : public GameScenesTest {
protected:
    void SetUp() override {
        GameScenesTest::SetUp();
        RocketManagement::resetStatics();
        ZelvarG::SpaceCraftLoading::resetStatics();
        LoadRocket::ViewMode = LoadRocket::ViewModes::Rocket;
        fs::create_directories(data.path() / "Rockets" / "Persistent");
        // The data folder is new for each test, so the example is put in place as the persistent
        // build before the flight scene is entered.
        fs::copy_file(ZelvarG::GameFolders::contentFolder / "example" / "Example.build",
                      data.path() / "Rockets" / "Persistent" / "Persistent.build");
        frames(1);
        CallScene::LoadVABRocket = true;
        enter("Launch");
        ASSERT_TRUE(RocketManagement::RocketFocused);
        launched = RocketManagement::RocketFocused->name;
        list = scene->find("CraftList")->getComponent<CraftList>();
        manager = scene->find("Spacecrafts")->getComponent<ZelvarG::HiddenSpacecraftsManager>();
        // Saved before the copies below, which take the launched craft's build file as their
        // source; copy_file throws when the source is absent.
        ASSERT_TRUE(scene->find("SpaceCraftLoadingSystem")->getComponent<ZelvarG::SpaceCraftLoading>()->SaveWorld());
        // Two more crafts of the world, parked on the far side of Earth, built like the launched one.
        for (const char* name : {"Relay(1)", "Rover(1)"}) {
            fs::copy_file(buildData(launched), buildData(name));
            ZelvarG::SpaceCrafts r;
            r.buildName = name;
            r.trajectory_elements.ReferencePlanet = "Earth";
            // Five units outside a radius of 637100 on the negative y axis, so y is -637105. The
            // half turn about x points the craft's own up along negative y, away from the planet.
            r.position = {0, -(637100.0f + 5.0f), 0};
            r.rotation = {180, 0, 0};
            r.parkedAt = manager->worldTime;
            manager->AllSpacecrafts.push_back(r);
            // isActive runs parallel to AllSpacecrafts, so a push to one needs a push to the other
            // to keep the indices matching.
            manager->isActive.push_back(false);
        }
    }
    void TearDown() override {
        LoadRocket::ViewMode = LoadRocket::ViewModes::Rocket;
        GameScenesTest::TearDown();
        RocketManagement::resetStatics();
        ZelvarG::SpaceCraftLoading::resetStatics();
    }
    fs::path buildData(const std::string& craft) const {
        return data.path() / "Worlds" / "DefaultWorld" / "SpaceCrafts" / (craft + ".build");
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        // Empty and switched-off rows are skipped, which leaves what the player can read, from the
        // first row to the last.
        for (const auto& r : list->Rows)
            if (r && r->object()->activeSelf()) out.push_back(r->object()->getComponentInChildren<ui::Text>()->text);
        return out;
    }
    /// The message windows open now, newest last.
    std::vector<SceneObject*> windows() const {
        std::vector<SceneObject*> out;
        // A closed window can still be a child while its destruction is pending, so those are not
        // counted as open.
        for (SceneObject* c : center()->children())
            if (c->getComponent<ZelvarG::TemplateWindow>() && !c->destroyPending()) out.push_back(c);
        return out;
    }
    // Matches the entry's name, since the row's text also carries the body and the state, then
    // presses the row at the same index. A name that is not listed records a failure but does not
    // stop the test.
    void selectRow(const std::string& name) {
        for (std::size_t k = 0; k < list->entries.size(); ++k)
            if (list->entries[k].name == name) {
                list->Rows[k]->press();
                return;
            }
        ADD_FAILURE() << name << " is not listed";
    }
    ui::Button* control(const std::string& name) const {
        return list->Panel->find(name)->getComponent<ui::Button>();
    }

    std::string launched;
    CraftList* list = nullptr;
    ZelvarG::HiddenSpacecraftsManager* manager = nullptr;
};

} // namespace

TEST_F(CraftListSceneTest, TheListIsOnlyInTheMapViewAndShowsEveryCraft) {
    SceneObject* open = list->OpenButton.get();
    frames(1);
    EXPECT_FALSE(open->activeSelf());
    LoadRocket::ViewMode = LoadRocket::ViewModes::Map;
    frames(1);
    ASSERT_TRUE(open->activeSelf());
    open->getComponent<ui::Button>()->press();
    EXPECT_TRUE(list->Panel->activeSelf());
    // The flown craft comes first and has the extra word Flying; the parked ones follow in the
    // order SetUp added them.
    EXPECT_EQ(rows(), (std::vector<std::string>{launched + "    Earth    Landed    Flying", "Relay(1)    Earth    Landed",
                                                "Rover(1)    Earth    Landed"}));
    LoadRocket::ViewMode = LoadRocket::ViewModes::Rocket;
    // The button and panel follow the view mode when a frame runs, so a change of mode needs one
    // before it can be checked.
    frames(1);
    EXPECT_FALSE(open->activeSelf());
    EXPECT_FALSE(list->Panel->activeSelf());
}

TEST_F(CraftListSceneTest, FlyingAParkedCraftBringsItBackAndParksTheOneFlownBefore) {
    LoadRocket::ViewMode = LoadRocket::ViewModes::Map;
    frames(1);
    list->Open();
    selectRow("Relay(1)");
    control("Fly")->press();
    ASSERT_TRUE(RocketManagement::RocketFocused);
    // Searching backwards from position 0 makes this a starts-with test: the flown craft keeps the
    // saved name and gains a further bracket, whose content is left open.
    EXPECT_EQ(RocketManagement::RocketFocused->name.rfind("Relay(1)(", 0), 0u) << RocketManagement::RocketFocused->name;
    EXPECT_FALSE(list->Panel->activeSelf());
    frames(5);
    // The launched craft stands on the other side of Earth: it is parked, and listed as such.
    list->Open();
    std::vector<std::string> names;
    for (const auto& e : list->entries) names.push_back(e.name);
    // Relay(1) is no longer among the parked crafts, having become the flown one, and the launched
    // craft now stands behind Rover(1).
    EXPECT_EQ(names, (std::vector<std::string>{RocketManagement::RocketFocused->name, "Rover(1)", launched}));
    EXPECT_TRUE(list->entries[0].focused);
    EXPECT_EQ(list->entries[0].state, ZelvarG::ParkedCraft::State::Landed);
    EXPECT_TRUE(fs::exists(buildData(launched)));
}

TEST_F(CraftListSceneTest, RenamingRefusesHostileAndTakenNamesWithTheErrorWindow) {
    LoadRocket::ViewMode = LoadRocket::ViewModes::Map;
    list->Open();
    selectRow("Relay(1)");
    EXPECT_EQ(list->NameField->text(), "Relay(1)");
    // Two names with path separators, an empty one, the parent folder, and one that another craft
    // already holds.
    for (const std::string& bad : {std::string("../../evil"), std::string("a/b"), std::string(""), std::string(".."), std::string("Rover(1)")}) {
        SCOPED_TRACE(bad);
        list->NameField->setText(bad);
        control("Rename")->press();
        ASSERT_EQ(windows().size(), 1u);
        EXPECT_EQ(textAt(windows()[0], {0, 1}), "Cannot rename");
        // Closed and given a frame to go, so that the next name again finds exactly one window.
        windows()[0]->getComponent<ZelvarG::TemplateWindow>()->Deactivate();
        frames(1);
    }
    EXPECT_TRUE(fs::exists(buildData("Relay(1)")));
    EXPECT_FALSE(fs::exists(data.path() / "evil.build"));
    // Index 0 is the first craft SetUp pushed; its record kept its name through all five refusals.
    EXPECT_EQ(manager->AllSpacecrafts[0].buildName, "Relay(1)");

    // A space inside a name is accepted. Record, file and list are all checked without running a
    // frame, so the rename has to be complete when the press returns.
    list->NameField->setText("Relay Two");
    control("Rename")->press();
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(manager->AllSpacecrafts[0].buildName, "Relay Two");
    EXPECT_TRUE(fs::exists(buildData("Relay Two")));
    EXPECT_FALSE(fs::exists(buildData("Relay(1)")));
    EXPECT_EQ(list->entries[std::size_t(list->selected)].name, "Relay Two");
}

TEST_F(CraftListSceneTest, EndingACraftAsksFirstAndNeverEndsTheOneFlown) {
    LoadRocket::ViewMode = LoadRocket::ViewModes::Map;
    list->Open();
    selectRow("Rover(1)");
    control("End")->press();
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(textAt(windows()[0], {0, 1}), "End craft?");
    // Closed without confirming: nothing happens.
    windows()[0]->getComponent<ZelvarG::TemplateWindow>()->Deactivate();
    frames(1);
    // Two is both parked crafts; the flown one is not counted in this array.
    EXPECT_EQ(manager->AllSpacecrafts.size(), 2u);

    control("End")->press();
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(textAt(windows()[0], {0, 3, 0}), "Confirm");
    // The fourth child of the window's first child, the same button whose label was just read
    // through {0, 3, 0}.
    windows()[0]->child(0)->child(3)->getComponent<ui::Button>()->press();
    frames(1);
    EXPECT_TRUE(windows().empty());
    ASSERT_EQ(manager->AllSpacecrafts.size(), 1u);
    EXPECT_EQ(manager->AllSpacecrafts[0].buildName, "Relay(1)");
    EXPECT_FALSE(fs::exists(buildData("Rover(1)")));

    // For the flown craft the press brings a refusal in place of the question, and its build file
    // stays.
    selectRow(launched);
    control("End")->press();
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(textAt(windows()[0], {0, 1}), "Cannot end this craft");
    EXPECT_TRUE(RocketManagement::RocketFocused);
    EXPECT_TRUE(fs::exists(buildData(launched)));
}
