#include "world/WorldFixture.h"

#include "craft/SpaceCraftUtility.h"

using namespace zelvar;
using ZelvarG::SpaceCrafts;

class HiddenSpacecraftsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        focused = craftAt("Focus", {0, 0, 0}, earth);
        ZelvarG::RocketManagement::RocketFocused = focused;
    }
    /// A live craft of one tank around `planet`, `at` in world coordinates.
    SceneObject* craftAt(const std::string& name, Vec3 at, SceneObject* planet) {
        SceneObject* c = loader->InstantiateSpaceCraft(name, at, {}, {});
        loader->InstantiatePart(tank(1, {}, {}, 1.0f), c);
        body(c)->NearestPlanet = planet;
        return c;
    }
    /// A parked record `offset` from the focused craft around `planet`, with its build data.
    SpaceCrafts parked(const std::string& name, Vec3 offset, SceneObject* planet) {
        SceneObject* c = craftAt(name, focused->position() + offset, planet);
        SpaceCrafts r = ZelvarG::Utility::SpaceCraftUtility::SpaceCraftToData(*c);
        EXPECT_TRUE(loader->SaveSpaceCraftBuildData(*c));
        c->setActive(false);
        scene->destroy(c);
        scene->flushDestroyed();
        return r;
    }
    std::vector<std::string> liveNames() const {
        std::vector<std::string> out;
        for (SceneObject* c : liveCrafts()) out.push_back(c->name);
        return out;
    }
    SceneObject* focused = nullptr;
};

TEST_F(HiddenSpacecraftsTest, NothingHappensUntilItIsSafeToLoad) {
    craftAt("Far", {5000, 0, 0}, earth);
    manager->AllSpacecrafts = {parked("Near", {10, 0, 0}, earth)};
    manager->update();
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Focus(1)", "Far(2)"}));
    manager->BecomeSafeToLoad();
    EXPECT_EQ(manager->isActive, (std::vector<bool>{false}));
    manager->update();
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Focus(1)", "Near(3)(4)"}));
}

// Strict on both sides: below 1000 comes back, above 1000 is parked, exactly 1000 neither.
TEST_F(HiddenSpacecraftsTest, DistancesAndPlanetsDecideWhatIsLiveAndWhatIsParked) {
    struct Case {
        const char* what;
        Vec3 offset;
        bool otherPlanet;
        bool recordComesBack;  // as a parked record
        bool craftIsParked;    // as a live craft
    };
    const Case cases[] = {
        {"close", {999, 0, 0}, false, true, false},
        {"exactly the threshold", {0, 1000, 0}, false, false, false},
        {"just beyond", {0, 0, 1000.5f}, false, false, true},
        {"close, other planet", {1, 0, 0}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* planet = c.otherPlanet ? moon : earth;
        manager->AllSpacecrafts = {parked("R", c.offset, planet)};
        manager->isActive.clear();
        manager->BecomeSafeToLoad();
        manager->Manage();
        EXPECT_EQ(manager->isActive[0], c.recordComesBack);
        EXPECT_EQ(liveCrafts().size(), c.recordComesBack ? 2u : 1u);
        for (SceneObject* o : liveCrafts())
            if (o != focused) {
                o->setActive(false);
                scene->destroy(o);
            }
        scene->flushDestroyed();

        manager->AllSpacecrafts.clear();
        manager->isActive.clear();
        SceneObject* live = craftAt("L", focused->position() + c.offset, planet);
        manager->Manage();
        EXPECT_EQ(live->destroyPending(), c.craftIsParked);
        // The focused craft is at distance 0 from itself and around the reference planet.
        EXPECT_FALSE(focused->destroyPending());
        EXPECT_EQ(manager->AllSpacecrafts.size(), c.craftIsParked ? 1u : 0u);
        if (c.craftIsParked) {
            // Debris-like: no record carried its name, so it is appended, parked, build data written.
            EXPECT_EQ(manager->AllSpacecrafts[0].buildName, live->name);
            EXPECT_EQ(manager->isActive, (std::vector<bool>{false}));
            EXPECT_TRUE(std::filesystem::exists(buildData(live->name)));
        } else {
            live->setActive(false);
            scene->destroy(live);
        }
        scene->flushDestroyed();
    }
}

TEST_F(HiddenSpacecraftsTest, ACraftComingBackAndLeavingTwiceLeavesThreeRecords) {
    manager->AllSpacecrafts = {parked("W", {100, 0, 0}, earth)};
    manager->BecomeSafeToLoad();
    for (int round = 0; round < 2; ++round) {
        focused->setPosition({0, 0, 0});
        manager->Manage();
        ASSERT_EQ(liveCrafts().size(), 2u) << round;
        // Its flight body's first frame finds the planet.
        body(liveCrafts()[1])->NearestPlanet = earth;
        // The player flies away: the re-created craft is parked again under its new name.
        focused->setPosition({0, 5000, 0});
        manager->Manage();
        scene->flushDestroyed();
        ASSERT_EQ(liveCrafts().size(), 1u) << round;
    }
    ASSERT_EQ(manager->AllSpacecrafts.size(), 3u);
    EXPECT_EQ(manager->isActive, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(manager->AllSpacecrafts[0].buildName, "W(2)");
    EXPECT_EQ(manager->AllSpacecrafts[1].buildName, "W(2)(3)");
    EXPECT_EQ(manager->AllSpacecrafts[2].buildName, "W(2)(3)(4)");
    // Only the last one is written to the world.
    ASSERT_TRUE(loader->SaveWorld());
    const ZelvarG::World w = readWorld();
    ASSERT_EQ(w.SpaceCrafts.size(), 2u);
    EXPECT_EQ(w.SpaceCrafts[0].buildName, "W(2)(3)(4)");
    EXPECT_EQ(w.SpaceCrafts[1].buildName, "Focus(1)");
}

TEST_F(HiddenSpacecraftsTest, ARecordWhoseBuildDataIsGoneStaysParkedAndIsNotRetried) {
    SpaceCrafts r = parked("Gone", {10, 0, 0}, earth);
    std::filesystem::remove(buildData(r.buildName));
    manager->AllSpacecrafts = {r};
    manager->BecomeSafeToLoad();
    LogCapture log;
    manager->Manage();
    manager->Manage();
    EXPECT_EQ(liveCrafts().size(), 1u);
    EXPECT_EQ(manager->isActive, (std::vector<bool>{false}));
    EXPECT_EQ(log.count("not re-created"), 1);
    ASSERT_TRUE(loader->SaveWorld());
    EXPECT_EQ(readWorld().SpaceCrafts.at(0).buildName, "Gone(2)");
}

TEST_F(HiddenSpacecraftsTest, SwitchingFliesTheChosenCraftAndParksTheOldOneWhenItIsFar) {
    SceneObject* near = craftAt("Near", {200, 0, 0}, earth);
    // A live craft close by: the one flown before stays live beside it.
    EXPECT_EQ(manager->SwitchTo(*near), near);
    EXPECT_EQ(ZelvarG::RocketManagement::RocketFocused.get(), near);
    EXPECT_FALSE(focused->destroyPending());
    // A parked craft far away: it comes back where it is and is flown; both old ones are parked.
    manager->AllSpacecrafts = {parked("Far", {0, 0, 50000}, earth)};
    manager->isActive = {false};
    SceneObject* far = manager->SwitchTo(0);
    ASSERT_TRUE(far);
    EXPECT_EQ(ZelvarG::RocketManagement::RocketFocused.get(), far);
    EXPECT_TRUE(near->destroyPending());
    EXPECT_TRUE(focused->destroyPending());
    EXPECT_NEAR((far->position() - (earth->position() + manager->AllSpacecrafts[0].position)).magnitude(), 0.0f, 0.1f);
    EXPECT_EQ(manager->isActive, (std::vector<bool>{true, false, false}));
    // A record already re-created, or one that is not there, cannot be switched to.
    EXPECT_EQ(manager->SwitchTo(0), nullptr);
    EXPECT_EQ(manager->SwitchTo(7), nullptr);
    EXPECT_EQ(manager->SwitchTo(-1), nullptr);
}

// The name is a file name: what is no safe file name, or is another craft's, is refused and
// changes nothing.
TEST_F(HiddenSpacecraftsTest, RenamingKeepsTheBuildDataAndRefusesHostileOrTakenNames) {
    manager->AllSpacecrafts = {parked("Sat", {50000, 0, 0}, earth)};
    manager->isActive = {false};
    SceneObject* live = craftAt("Live", {100, 0, 0}, earth);
    const std::string sat = manager->AllSpacecrafts[0].buildName, liveName = live->name;
    const auto before = files();
    for (const std::string& bad : {std::string(""), std::string(".."), std::string("../../x"), std::string("a/b"),
                                   std::string("a\\b"), std::string("tab\there"), std::string("   "),
                                   std::string("nul\0x", 5), live->name, focused->name}) {
        SCOPED_TRACE(bad);
        std::string error;
        EXPECT_FALSE(manager->RenameRecord(0, bad, error));
        EXPECT_FALSE(error.empty());
        error.clear();
        EXPECT_FALSE(manager->RenameCraft(*live, bad == live->name ? sat : bad, error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(manager->AllSpacecrafts[0].buildName, sat);
    EXPECT_EQ(live->name, liveName);
    EXPECT_EQ(files(), before);

    std::string error;
    ASSERT_TRUE(manager->RenameRecord(0, "Relay One", error)) << error;
    EXPECT_EQ(manager->AllSpacecrafts[0].buildName, "Relay One");
    EXPECT_TRUE(std::filesystem::exists(buildData("Relay One")));
    EXPECT_FALSE(std::filesystem::exists(buildData(sat)));
    ASSERT_TRUE(manager->RenameCraft(*live, "Tug", error)) << error;
    EXPECT_EQ(live->name, "Tug");
    // Written at once, and the renamed record still comes back.
    const ZelvarG::World w = readWorld();
    std::vector<std::string> names;
    for (const SpaceCrafts& s : w.SpaceCrafts) names.push_back(s.buildName);
    EXPECT_EQ(names, (std::vector<std::string>{"Relay One", "Focus(1)", "Tug"}));
    EXPECT_TRUE(std::filesystem::exists(buildData("Tug")));
    ASSERT_TRUE(manager->SwitchTo(0));
    EXPECT_EQ(ZelvarG::RocketManagement::RocketFocused->childCount(), 1u);
}

TEST_F(HiddenSpacecraftsTest, EndingACraftRemovesItFromTheWorldButNeverTheOneFlown) {
    manager->AllSpacecrafts = {parked("A", {50000, 0, 0}, earth), parked("B", {60000, 0, 0}, earth)};
    manager->isActive = {false, false};
    SceneObject* live = craftAt("L", {100, 0, 0}, earth);
    ASSERT_TRUE(loader->SaveSpaceCraftBuildData(*live));
    const std::string a = manager->AllSpacecrafts[0].buildName, b = manager->AllSpacecrafts[1].buildName;

    EXPECT_FALSE(manager->EndCraft(*focused));
    EXPECT_FALSE(focused->destroyPending());
    EXPECT_TRUE(manager->EndRecord(0));
    EXPECT_FALSE(std::filesystem::exists(buildData(a)));
    ASSERT_EQ(manager->AllSpacecrafts.size(), 1u);
    EXPECT_EQ(manager->AllSpacecrafts[0].buildName, b);
    EXPECT_EQ(manager->isActive, (std::vector<bool>{false}));
    EXPECT_TRUE(manager->EndCraft(*live));
    EXPECT_TRUE(live->destroyPending());
    EXPECT_FALSE(std::filesystem::exists(buildData("L(4)")));
    EXPECT_FALSE(manager->EndRecord(5));

    const ZelvarG::World w = readWorld();
    std::vector<std::string> names;
    for (const SpaceCrafts& s : w.SpaceCrafts) names.push_back(s.buildName);
    EXPECT_EQ(names, (std::vector<std::string>{b, "Focus(1)"}));
}
