// The world across the game's real scenes: launched, written when the pause menu opens and when
// the scene is left, and picked up again from the menu without a second launch.
#include "scenes/GameScenesFixture.h"

#include "craft/CraftFiles.h"
#include "craft/GameFolders.h"
#include "flight/RocketManagement.h"
#include "world/SpaceCraftLoading.h"

#include <filesystem>
#include <fstream>

using namespace zelvar;
using ZelvarG::CallScene;
namespace fs = std::filesystem;

namespace {

// Each test starts with a copy of the example craft at Persistent.build in its data folder. The
// same file is loaded into design, so expected craft names are derived from its name, not
// hard-coded.
class WorldSceneFlowTest : public GameScenesTest {
protected:
    void SetUp() override {
        GameScenesTest::SetUp();
        // Statics outlive a single test in the same process, so a rocket focused by an earlier
        // test must not carry over into this one.
        ZelvarG::RocketManagement::resetStatics();
        ZelvarG::SpaceCraftLoading::resetStatics();
        // copy_file neither creates missing folders nor overwrites an existing target, so the
        // folder has to be made first.
        fs::create_directories(data / "Rockets" / "Persistent");
        fs::copy_file(ZelvarG::GameFolders::contentFolder / "example" / "Example.build", persistent());
        std::string error;
        ASSERT_TRUE(ZelvarG::CraftFiles::loadFile(persistent(), design, error)) << error;
    }
    void TearDown() override {
        GameScenesTest::TearDown();
        ZelvarG::RocketManagement::resetStatics();
        ZelvarG::SpaceCraftLoading::resetStatics();
    }
    fs::path persistent() const { return data / "Rockets" / "Persistent" / "Persistent.build"; }
    fs::path worldFile() const { return data / "Worlds" / "DefaultWorld" / "World.info"; }
    // Returns the names in file order. A failed load is recorded as a test failure but does not
    // stop the test, so the caller still gets a list, possibly empty.
    std::vector<std::string> craftsInWorld() const {
        ZelvarG::World w;
        std::string error;
        EXPECT_TRUE(ZelvarG::CraftFiles::loadFile(worldFile(), w, error)) << error;
        std::vector<std::string> out;
        for (const auto& c : w.SpaceCrafts) out.push_back(c.buildName);
        return out;
    }
    // Looks only at the active scene, so the result changes once another scene is entered.
    // Comparisons with craftsInWorld() depend on order as well as content.
    std::vector<std::string> liveCrafts() const {
        std::vector<std::string> out;
        for (SceneObject* c : SceneManager::activeScene()->findAllWithTag("SpaceCraft")) out.push_back(c->name);
        return out;
    }
    ZelvarG::SavedRocket design;
};

} // namespace

TEST_F(WorldSceneFlowTest, TheLaunchedCraftIsKeptInTheWorldAndResumedFromTheMenu) {
    // Straight from the building.
    frames(1);
    // Entering the scene must use up this request, as the check after it shows; left set, it would
    // still be there on the later return to Launch.
    CallScene::LoadVABRocket = true;
    enter("Launch");
    EXPECT_FALSE(CallScene::LoadVABRocket);
    const std::string launched = design.name + "(1)";
    ASSERT_FALSE(liveCrafts().empty());
    EXPECT_EQ(liveCrafts()[0], launched);
    ASSERT_TRUE(ZelvarG::RocketManagement::RocketFocused);
    EXPECT_EQ(ZelvarG::RocketManagement::RocketFocused->name, launched);

    // Opening the pause menu writes the world.
    EXPECT_FALSE(fs::exists(worldFile()));
    controller()->Pause();
    ASSERT_TRUE(fs::exists(worldFile()));
    EXPECT_EQ(craftsInWorld(), liveCrafts());
    EXPECT_TRUE(fs::exists(data / "Worlds" / "DefaultWorld" / "SpaceCrafts" / (launched + ".build")));

    // The pause menu leads back to the building; leaving writes the world once more.
    fs::remove(worldFile());
    // Counted before the button is pressed, because liveCrafts() would then search the building
    // scene. The world file was deleted first, so finding it again proves that leaving wrote it.
    const std::size_t flying = liveCrafts().size();
    SceneObject* building = controller()->Menu->find("Panel/AssemblyBuilding");
    ASSERT_TRUE(building);
    building->getComponent<ui::Button>()->press();
    run(1.2);
    EXPECT_EQ(activeName(), "RocketAssembly");
    ASSERT_TRUE(fs::exists(worldFile()));
    EXPECT_EQ(craftsInWorld().size(), flying);

    // The menu offers the crafts in flight; going there launches nothing new.
    enter("Menu");
    SceneObject* resume = scene->find("ContinueFlightButton");
    ASSERT_TRUE(resume);
    resume->getComponent<ui::Button>()->press();
    run(1.2);
    ASSERT_EQ(activeName(), "Launch");
    // Resuming adds another suffix: a design named X flies as X(1) and comes back as X(1)(1).
    // Comparing the whole list also proves that no second craft appeared.
    EXPECT_EQ(liveCrafts(), (std::vector<std::string>{launched + "(1)"}));
    ASSERT_TRUE(ZelvarG::RocketManagement::RocketFocused);
    EXPECT_EQ(ZelvarG::RocketManagement::RocketFocused->name, launched + "(1)");
}

TEST_F(WorldSceneFlowTest, TheMenuOffersNoWayBackWithoutCraftsInTheWorld) {
    enter("Menu");
    // Inactive objects are searched too, so a button that is merely hidden would fail the test.
    EXPECT_FALSE(ZelvarG::findObjectIncludingInactive(*scene, "ContinueFlightButton"));
    EXPECT_TRUE(scene->find("StartButton"));
}

TEST_F(WorldSceneFlowTest, ADamagedWorldFileIsKeptAsideAndTheSceneStillOpens) {
    // An output stream does not create folders. The temporary stream in the next statement closes
    // at its end, so the truncated JSON is on disk before the scene opens.
    fs::create_directories(worldFile().parent_path());
    { std::ofstream(worldFile()) << "{\"SpaceCrafts\": [ { \"buildName\": "; }
    frames(1);
    CallScene::LoadVABRocket = true;
    enter("Launch");
    EXPECT_EQ(activeName(), "Launch");
    EXPECT_EQ(liveCrafts().size(), 1u);
    // Each matching file name adds one, so exactly one damaged copy must exist.
    int aside = 0;
    for (const auto& e : fs::directory_iterator(worldFile().parent_path()))
        aside += e.path().filename().string().starts_with("World.damaged-");
    EXPECT_EQ(aside, 1);
    // Saving must work again at the original path, with content that loads and matches the scene.
    controller()->Pause();
    EXPECT_EQ(craftsInWorld(), liveCrafts());
}
