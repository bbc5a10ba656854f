/*
 * Checks how the manager swaps crafts between live scene objects and parked records, by their
 * distance and planet relative to the focused craft. AllSpacecrafts and isActive run in parallel:
 * an entry of isActive is false while its record is parked and true once a live craft has been
 * made from it. The loader re-creates a craft from its record plus a build data file, and each
 * creation appends the next number to the name, so names like "Near(3)(4)" show how often a craft
 * has been made. BecomeSafeToLoad has to come before the manager acts on its records.
 */
#include "world/WorldFixture.h"

#include "craft/SpaceCraftUtility.h"

using namespace zelvar;
using ZelvarG::SpaceCrafts;

class HiddenSpacecraftsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Created first, so it takes number 1; the numbers expected in the tests count on from
        // there.
        focused = craftAt("Focus", {0, 0, 0}, earth);
        ZelvarG::RocketManagement::RocketFocused = focused;
    }
    /// A live craft of one tank around `planet`, `at` in world coordinates.
    SceneObject* craftAt(const std::string& name, Vec3 at, SceneObject* planet) {
        SceneObject* c = loader->InstantiateSpaceCraft(name, at, {}, {});
        loader->InstantiatePart(tank(1, {}, {}, 1.0f), c);
        // Set by hand because no frame runs here in which the flight body could find its planet.
        body(c)->NearestPlanet = planet;
        return c;
    }
    /// A parked record `offset` from the focused craft around `planet`, with its build data.
    SpaceCrafts parked(const std::string& name, Vec3 offset, SceneObject* planet) {
        SceneObject* c = craftAt(name, focused->position() + offset, planet);
        SpaceCrafts r = ZelvarG::Utility::SpaceCraftUtility::SpaceCraftToData(*c);
        // Must happen while the craft still exists: the record alone is not enough to re-create
        // it, as the parts come from this file.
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
    // One entry was made for the one record, still parked: becoming safe does not load anything by
    // itself.
    EXPECT_EQ(manager->isActive, (std::vector<bool>{false}));
    // One update does both: "Far(2)" at 5000 is parked and "Near(3)", 10 away, comes back as the
    // fourth craft made.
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
    // At exactly 1000 both flags are false, so a craft there stays in whichever state it is in.
    // The last case is only 1 away, which shows that another planet outweighs distance.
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
        // Removes the re-created craft, so that the second half starts with the focused craft
        // alone.
        for (SceneObject* o : liveCrafts())
            if (o != focused) {
                o->setActive(false);
                scene->destroy(o);
            }
        scene->flushDestroyed();

        // Both lists are emptied together, since they are matched by index.
        manager->AllSpacecrafts.clear();
        manager->isActive.clear();
        SceneObject* live = craftAt("L", focused->position() + c.offset, planet);
        manager->Manage();
        // Parking only marks the craft for destruction. It is really gone after flushDestroyed at
        // the end of the pass, so its name can still be read below.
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
        // Back at the origin the newest record is 100 away and comes back; at y = 5000 its craft
        // is out of reach again.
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
    // Records 0 and 1 stay true after their crafts have left, because those crafts were parked
    // under new names as new records. That keeps round two from making "W(2)" a second time.
    EXPECT_EQ(manager->isActive, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(manager->AllSpacecrafts[0].buildName, "W(2)");
    EXPECT_EQ(manager->AllSpacecrafts[1].buildName, "W(2)(3)");
    EXPECT_EQ(manager->AllSpacecrafts[2].buildName, "W(2)(3)(4)");
    // Only the last one is written to the world.
    ASSERT_TRUE(loader->SaveWorld());
    const ZelvarG::World w = readWorld();
    // Parked records are written first, then live crafts; records marked active are left out, or
    // the same craft would be saved more than once.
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
    // The record is near and still marked parked, so only a remembered failure can stop a second
    // attempt; the log count of 1 after two passes proves it.
    manager->Manage();
    EXPECT_EQ(liveCrafts().size(), 1u);
    EXPECT_EQ(manager->isActive, (std::vector<bool>{false}));
    EXPECT_EQ(log.count("not re-created"), 1);
    ASSERT_TRUE(loader->SaveWorld());
    // The failed record is not lost: it is saved like other parked ones.
    EXPECT_EQ(readWorld().SpaceCrafts.at(0).buildName, "Gone(2)");
}
