#include "world/WorldFixture.h"

#include "engine/physics/MeshCollider.h"
#include "shell/CallScene.h"

#include <cmath>

using namespace zelvar;
using ZelvarG::CraftFiles;
using ZelvarG::Parts;
using ZelvarG::SavedRocket;
using ZelvarG::SpaceCrafts;
using ZelvarG::World;
namespace fs = std::filesystem;

namespace {

bool near(Vec3 a, Vec3 b, float tolerance = 1e-3f) { return (a - b).magnitude() < tolerance; }

ZelvarG::pipeManager* pm(const SceneObject* o) { return o->getComponent<ZelvarG::pipeManager>(); }

} // namespace

// Two unconnected groups: an engine under a tank, and a tank standing apart.
TEST_F(WorldTest, LaunchMakesOneUprightCraftPerSectionAndFocusesTheFirstPartsCraft) {
    SavedRocket build;
    build.name = "A";
    build.Parts = {entry("Lifter Engine", 1, {2}, {0, 1, 0}), tank(2, {1}, {0, 3, 0}, 500.0f),
                   tank(3, {}, {6, 3, 0}, 42.0f)};
    writePersistent(build);
    ASSERT_TRUE(loader->LoadVABRocket());

    const auto live = liveCrafts();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0]->name, "A(1)");
    EXPECT_EQ(live[1]->name, "A(2)");
    EXPECT_EQ(ZelvarG::RocketManagement::RocketFocused.get(), live[0]);
    for (int k = 0; k < 2; ++k) {
        SceneObject* c = live[std::size_t(k)];
        EXPECT_EQ(c->tag, "SpaceCraft");
        auto* rb = c->getComponent<RigidBody>();
        ASSERT_TRUE(rb);
        EXPECT_TRUE(rb->isKinematic());
        EXPECT_FALSE(rb->useGravity());
        EXPECT_EQ(rb->drag(), 0.0f);
        EXPECT_EQ(rb->angularDrag(), 3.0f);
        ASSERT_TRUE(body(c));
        EXPECT_EQ(body(c)->id, k + 1);
        EXPECT_EQ(body(c)->rb.get(), rb);
        // Upright on the base: the craft's up axis points away from Earth's centre.
        EXPECT_TRUE(near(c->up(), {0, 1, 0})) << c->up().x << " " << c->up().y << " " << c->up().z;
    }
    ASSERT_EQ(live[0]->childCount(), 2u);
    ASSERT_EQ(live[1]->childCount(), 1u);

    // The lowest bottom (the engine's) stands on the base; each craft sits at its parts' centre.
    const float lift = -(1.0f - heightOf("Lifter Engine"));
    EXPECT_TRUE(near(live[0]->position(), base->transformPoint({0, 2 + lift, 0})));
    EXPECT_TRUE(near(live[1]->position(), base->transformPoint({6, 3 + lift, 0})));
    SceneObject* engine = live[0]->child(0);
    SceneObject* lone = live[1]->child(0);
    EXPECT_TRUE(near(engine->localPosition(), {0, -1, 0}));
    EXPECT_TRUE(near(lone->localPosition(), {0, 0, 0}));

    // Each part is the catalogue part it names, with what the record stores.
    EXPECT_EQ(engine->name, "Lifter Engine");
    EXPECT_EQ(vab(engine)->type, catalogue->indexOf("Lifter Engine"));
    EXPECT_EQ(vab(engine)->id_connected, (std::vector<int>{2}));
    EXPECT_EQ(engine->layer(), 13);
    SceneObject* first = engine->child(0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->activeSelf());
    if (auto* mc = first->getComponent<MeshCollider>()) {
        EXPECT_TRUE(mc->convex());
    }
    EXPECT_EQ(vab(lone)->id, 3);
    EXPECT_EQ(vab(lone)->TankPaint, 1);
    EXPECT_FLOAT_EQ(vab(lone)->Width, 0.75f);
    EXPECT_FLOAT_EQ(vab(lone)->Height, 1.25f);
    EXPECT_EQ(pm(lone)->fluidContent.moles, (std::vector<float>{42.0f}));
    EXPECT_GT(vab(lone)->actualMass, vab(lone)->Mass);
}

TEST_F(WorldTest, TheLowestPartBottomEndsOnTheBase) {
    const float h = heightOf("C Fuel Tank");
    struct Case {
        float bottom;  // of the lowest tank before the shift
        float shift;   // expected change of every part's height
    };
    const Case cases[] = {{-3.0f, 3.0f}, {150.0f, -100.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        SavedRocket sr;
        sr.Parts = {entry("C Fuel Tank", 1, {}, {0, c.bottom + h, 0}), entry("C Fuel Tank", 2, {}, {0, c.bottom + 9, 0}),
                    entry("No Such Part", 3, {}, {0, -500, 0})};
        SavedRocket& out = loader->adjustToBaseHeight(sr);
        EXPECT_EQ(&out, &sr);
        EXPECT_NEAR(sr.Parts[0].pos.y, c.bottom + h + c.shift, 1e-3f) << "bottom " << c.bottom;
        EXPECT_NEAR(sr.Parts[1].pos.y, c.bottom + 9 + c.shift, 1e-3f) << "bottom " << c.bottom;
        // A part the catalogue does not know does not count, but moves with the rest.
        EXPECT_NEAR(sr.Parts[2].pos.y, -500 + c.shift, 1e-3f) << "bottom " << c.bottom;
    }
}

TEST_F(WorldTest, CraftIdsCountUpAcrossLaunchesAndDebrisAndSkipNamesTheWorldHolds) {
    SavedRocket build;
    build.name = "A";
    build.Parts = {tank(1, {}, {0, 3, 0}, 1.0f)};
    writePersistent(build);
    ASSERT_TRUE(loader->LoadVABRocket());
    SceneObject* debris = loader->InstantiateSpaceCraft("Debris", {1, 2, 3}, {0, 90, 0}, {4, 5, 6});
    SceneObject* third = loader->InstantiateSpaceCraft("Debris", {}, {}, {});
    EXPECT_EQ(debris->name, "Debris(2)");
    EXPECT_EQ(third->name, "Debris(3)");
    EXPECT_EQ(body(third)->id, 3);
    EXPECT_EQ(loader->rbd.get(), third->getComponent<RigidBody>());
    EXPECT_EQ(debris->parent(), crafts);
    EXPECT_TRUE(near(debris->position(), {1, 2, 3}));
    EXPECT_TRUE(near(debris->eulerAngles(), {0, 90, 0}, 1e-2f));
    EXPECT_EQ(body(debris)->fixVelocity, (Vec3{4, 5, 6}));
    EXPECT_EQ(body(debris)->lastVelocity, (Vec3{4, 5, 6}));

    // Ids restart with the scene; a name a world record still carries is passed over, so two
    // crafts never share one build-data file.
    reopenScene();
    SpaceCrafts parked;
    parked.buildName = "A(1)";
    manager->AllSpacecrafts = {parked};
    ASSERT_TRUE(loader->LoadVABRocket());
    ASSERT_EQ(liveCrafts().size(), 1u);
    EXPECT_EQ(liveCrafts()[0]->name, "A(2)");
    EXPECT_EQ(body(liveCrafts()[0])->id, 2);
}

TEST_F(WorldTest, ARecordWhosePlanetIsGoneComesBackAroundTheFirstPlanet) {
    SceneObject* craft = loader->InstantiateSpaceCraft("B", {}, {}, {});
    ASSERT_TRUE(loader->InstantiatePart(tank(1, {}, {}, 7.0f), craft));
    ASSERT_TRUE(loader->SaveSpaceCraftBuildData(*craft));

    SpaceCrafts sc;
    sc.buildName = "B(1)";
    sc.position = {0, kEarthRadius + 10, 0};
    sc.velocity = {1, 0, 0};
    sc.trajectory_elements.ReferencePlanet = "Vulcan";
    SceneObject* back = loader->LoadFullSpacecraft(sc);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "B(1)(2)");
    EXPECT_TRUE(near(back->position(), earth->position() + sc.position, 0.1f));
    EXPECT_EQ(body(back)->fixVelocity, (Vec3{1, 0, 0}));
    ASSERT_EQ(back->childCount(), 1u);
    EXPECT_EQ(pm(back->child(0))->fluidContent.moles, (std::vector<float>{7.0f}));

    // Build data that cannot be read: nothing is made, and the log says which craft.
    craft_test::writeFile(buildData("C(1)"), "{ not json");
    LogCapture log;
    sc.buildName = "C(1)";
    const std::size_t before = liveCrafts().size();
    EXPECT_FALSE(loader->LoadFullSpacecraft(sc));
    EXPECT_EQ(liveCrafts().size(), before);
    EXPECT_EQ(log.count("\"C(1)\" not re-created"), 1);
}

TEST_F(WorldTest, SaveWorldWritesParkedRecordsThenLiveCraftsAndNoBuildDataForAnEmptyCraft) {
    SpaceCrafts p1, p2, p3;
    p1.buildName = "P(1)";
    p2.buildName = "P(2)";
    p3.buildName = "P(3)";
    manager->AllSpacecrafts = {p1, p2, p3};
    manager->isActive = {false, true};  // P(3) has no mark yet: it counts as parked
    SceneObject* full = loader->InstantiateSpaceCraft("L", {}, {}, {});
    loader->InstantiatePart(tank(1, {}, {}, 3.0f), full);
    SceneObject* empty = loader->InstantiateSpaceCraft("E", {}, {}, {});
    ZelvarG::RocketManagement::RocketFocused = full;

    ASSERT_TRUE(loader->SaveWorld());
    const World w = readWorld();
    EXPECT_EQ(w.worldName, "DefaultWorld");
    EXPECT_EQ(w.rocketFocused, "L(1)");
    std::vector<std::string> names;
    for (const SpaceCrafts& s : w.SpaceCrafts) names.push_back(s.buildName);
    EXPECT_EQ(names, (std::vector<std::string>{"P(1)", "P(3)", "L(1)", "E(2)"}));
    EXPECT_TRUE(fs::exists(buildData("L(1)")));
    EXPECT_FALSE(fs::exists(buildData(empty->name)));
}

TEST_F(WorldTest, HostileNamesWriteNothingOutsideTheCraftFolder) {
    SavedRocket build;
    build.name = "../../x";
    build.Parts = {tank(1, {}, {0, 3, 0}, 1.0f)};
    writePersistent(build);
    const auto before = files();
    LogCapture log;
    ASSERT_TRUE(loader->LoadVABRocket());
    SceneObject* craft = liveCrafts().at(0);
    EXPECT_FALSE(loader->SaveSpaceCraftBuildData(*craft));
    EXPECT_TRUE(loader->SaveWorld());
    EXPECT_GE(log.count("is not usable as a file name"), 2);

    auto after = files();
    std::erase(after, "Worlds/DefaultWorld/World.info");
    EXPECT_EQ(after, before);
    // The craft that can never be read back is not listed either.
    EXPECT_TRUE(readWorld().SpaceCrafts.empty());

    // A world name is a folder name too.
    ZelvarG::SpaceCraftLoading::worldName = "../Rockets";
    EXPECT_FALSE(loader->SaveWorld());
    EXPECT_FALSE(loader->LoadWorld("../../etc"));
    EXPECT_EQ(files().size(), before.size() + 1);
}

// Three crafts, one of them around the moon; the planets have moved by the next scene.
TEST_F(WorldTest, TheWorldRoundTripKeepsPartsContentsPlacesAndVelocities) {
    struct Setup {
        std::string name;
        SceneObject* planet;
        Vec3 offset;   // from the planet's centre [m]
        Vec3 velocity; // [m/s]
        float moles;
    };
    const Setup setups[] = {{"Low", earth, {0, kEarthRadius + 100000, 0}, {7800, 0, 0}, 100.0f},
                            {"Lander", earth, {0, kEarthRadius + 2, 0}, {0, 0, 0}, 5.0f},
                            {"Lunar", moon, {203700, 0, 0}, {0, 0, 1600}, 0.5f}};
    std::map<std::string, Vec3> rotations;
    for (const Setup& s : setups) {
        SceneObject* c = loader->InstantiateSpaceCraft(s.name, s.planet->position() + s.offset, {0, 30, 0}, {});
        ASSERT_TRUE(loader->InstantiatePart(entry("Lifter Engine", 1, {2}, {0, -1, 0}), c));
        ASSERT_TRUE(loader->InstantiatePart(tank(2, {1}, {0, 1, 0}, s.moles), c));
        body(c)->NearestPlanet = s.planet;
        body(c)->totalVelocity = s.velocity;
        body(c)->M2 = 1234.0f;
        // Burn some: the current contents are what must come back.
        pm(c->child(1))->fluidContent.moles[0] *= 0.5f;
        rotations[c->name] = c->eulerAngles();
    }
    ASSERT_TRUE(loader->SaveWorld());

    reopenScene();
    earth->setPosition(earth->position() + Vec3{500, 0, 0});
    moon->setPosition(moon->position() + Vec3{0, 3000, -20000});
    ASSERT_TRUE(loader->LoadWorld("DefaultWorld"));
    ASSERT_EQ(manager->AllSpacecrafts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const Setup& s = setups[i];
        const SpaceCrafts& r = manager->AllSpacecrafts[i];
        EXPECT_EQ(r.buildName, s.name + "(" + std::to_string(i + 1) + ")");
        EXPECT_EQ(r.trajectory_elements.ReferencePlanet, s.planet->name);
        EXPECT_FLOAT_EQ(r.mass, 1234.0f);
        SceneObject* c = manager->ActivateSpacecraft(int(i));
        ASSERT_TRUE(c) << r.buildName;
        EXPECT_TRUE(near(c->position() - s.planet->position(), s.offset, 2.0f)) << r.buildName;
        EXPECT_EQ(body(c)->fixVelocity, s.velocity) << r.buildName;
        EXPECT_TRUE(near(c->eulerAngles(), rotations[r.buildName], 1e-2f)) << r.buildName;
        ASSERT_EQ(c->childCount(), 2u);
        EXPECT_EQ(c->child(0)->name, "Lifter Engine");
        EXPECT_EQ(vab(c->child(0))->id_connected, (std::vector<int>{2}));
        EXPECT_TRUE(near(c->child(1)->localPosition(), {0, 1, 0}));
        EXPECT_EQ(pm(c->child(1))->fluidContent.moles, (std::vector<float>{s.moles * 0.5f})) << r.buildName;
        EXPECT_EQ(vab(c->child(1))->TankPaint, 1);
    }
}

TEST_F(WorldTest, ADamagedWorldFileIsKeptAsideAndTheWorldStartsEmpty) {
    const std::string damaged = "{ \"worldName\": \"DefaultWorld\", \"SpaceCrafts\": [ {";
    craft_test::writeFile(worldFile(), damaged);
    manager->AllSpacecrafts = {SpaceCrafts{}};
    LogCapture log;
    EXPECT_FALSE(loader->LoadWorld("DefaultWorld"));
    EXPECT_TRUE(manager->AllSpacecrafts.empty());
    EXPECT_FALSE(fs::exists(worldFile()));
    fs::path aside;
    for (const auto& e : fs::directory_iterator(worldFolder()))
        if (e.path().filename().string().starts_with("World.damaged-")) aside = e.path();
    ASSERT_FALSE(aside.empty());
    // World.damaged-yyyy-mm-dd-hhmmss.info, the pattern of every file the game keeps aside
    EXPECT_EQ(aside.filename().string().size(), std::string("World.damaged-2026-01-01-000000.info").size());
    EXPECT_EQ(aside.extension(), ".info");
    EXPECT_EQ(craft_test::readFile(aside), damaged);
    EXPECT_EQ(log.count(worldFile().string()), 1);
    EXPECT_EQ(log.count(aside.string()), 1);

    // The next save starts a new file and leaves the damaged one alone.
    ASSERT_TRUE(loader->SaveWorld());
    EXPECT_TRUE(fs::exists(worldFile()));
    EXPECT_EQ(craft_test::readFile(aside), damaged);
}

TEST_F(WorldTest, ADamagedCraftEntryIsSkippedAndTheOthersLoad) {
    craft_test::writeFile(worldFile(), R"js({"worldName": "DefaultWorld", "rocketFocused": "B(1)",
        "SpaceCrafts": [ {"buildName": "A(1)"}, {"buildName": "X(1)", "position": "up"},
                         {"buildName": "B(1)", "velocity": {"x": 1, "y": 2, "z": 3}},
                         {"buildName": "A(1)", "mass": 5} ]})js");
    LogCapture log;
    EXPECT_TRUE(loader->LoadWorld("DefaultWorld"));
    ASSERT_EQ(manager->AllSpacecrafts.size(), 2u);
    EXPECT_EQ(manager->AllSpacecrafts[0].buildName, "A(1)");
    EXPECT_EQ(manager->AllSpacecrafts[0].mass, 0.0f);
    EXPECT_EQ(manager->AllSpacecrafts[1].velocity, (Vec3{1, 2, 3}));
    EXPECT_EQ(log.count("craft 1 of"), 1);
    // A second record of one name would share the first one's build data.
    EXPECT_EQ(log.count("craft 3 (\"A(1)\")"), 1);
    EXPECT_EQ(log.count("Loaded World: DefaultWorld"), 1);

    // Saving keeps the entry it could not read, as it was, after the others.
    ASSERT_TRUE(loader->SaveWorld());
    CraftFiles::Json saved = CraftFiles::Json::parse(craft_test::readFile(worldFile()));
    ASSERT_EQ(saved["SpaceCrafts"].size(), 4u);
    EXPECT_EQ(saved["SpaceCrafts"][2]["buildName"], "X(1)");
    EXPECT_EQ(saved["SpaceCrafts"][2]["position"], "up");
    EXPECT_EQ(saved["SpaceCrafts"][3]["mass"], 5);
}

// The world's clock is kept in the file; a file from before it was kept starts at 0, and a
// record without its own time counts as taken when the world opens.
TEST_F(WorldTest, TheWorldKeepsItsTimeAndOlderFilesStillLoad) {
    struct Case {
        const char* what;
        const char* text;
        double worldTime;
        std::vector<double> parkedAt;
    } cases[] = {
        {"older file", R"js({"worldName": "DefaultWorld", "SpaceCrafts": [{"buildName": "A(1)"}]})js", 0.0, {0.0}},
        {"with time", R"js({"worldName": "DefaultWorld", "worldTime": 5000.5,
            "SpaceCrafts": [{"buildName": "A(1)", "parkedAt": 1200.25}, {"buildName": "B(1)"}]})js",
         5000.5, {1200.25, 5000.5}},
        {"damaged times", R"js({"worldName": "DefaultWorld", "worldTime": -3,
            "SpaceCrafts": [{"buildName": "A(1)", "parkedAt": 99}]})js", 0.0, {0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        craft_test::writeFile(worldFile(), c.text);
        ASSERT_TRUE(loader->LoadWorld("DefaultWorld"));
        EXPECT_EQ(manager->worldTime, c.worldTime);
        ASSERT_EQ(manager->AllSpacecrafts.size(), c.parkedAt.size());
        for (std::size_t i = 0; i < c.parkedAt.size(); ++i) EXPECT_EQ(manager->AllSpacecrafts[i].parkedAt, c.parkedAt[i]);
        manager->worldTime += 10.0;
        ASSERT_TRUE(loader->SaveWorld());
        const World back = readWorld();
        EXPECT_EQ(back.worldTime, c.worldTime + 10.0);
        EXPECT_EQ(back.SpaceCrafts.at(0).parkedAt, c.parkedAt[0]);
    }
}

// What the scene does when it opens, by how it was reached.
TEST_F(WorldTest, OpeningTheSceneLaunchesOnlyWhenAskedAndOtherwiseResumesTheFocusedCraft) {
    // A world with two parked crafts, the second of them focused when it was written.
    for (const char* n : {"Old", "Sat"}) {
        SceneObject* c = loader->InstantiateSpaceCraft(n, {0, 0, float(n[0]) * 10}, {}, {});
        loader->InstantiatePart(tank(1, {}, {}, 2.0f), c);
        body(c)->NearestPlanet = earth;
    }
    ZelvarG::RocketManagement::RocketFocused = liveCrafts()[1];
    ASSERT_TRUE(loader->SaveWorld());
    SavedRocket build;
    build.name = "New";
    build.Parts = {tank(1, {}, {0, 3, 0}, 1.0f)};
    writePersistent(build);

    // Back from the menu: no launch, the focused craft comes back at once.
    reopenScene();
    loader->OpenWorld();
    ASSERT_EQ(liveCrafts().size(), 1u);
    EXPECT_EQ(liveCrafts()[0]->name, "Sat(2)(1)");
    EXPECT_EQ(ZelvarG::RocketManagement::RocketFocused.get(), liveCrafts()[0]);
    EXPECT_EQ(manager->isActive, (std::vector<bool>{false, true}));

    // The focused craft's parts are gone: the other one is flown instead.
    reopenScene();
    std::filesystem::remove(buildData("Sat(2)"));
    loader->OpenWorld();
    ASSERT_EQ(liveCrafts().size(), 1u);
    EXPECT_EQ(liveCrafts()[0]->name, "Old(1)(1)");
    EXPECT_EQ(ZelvarG::RocketManagement::RocketFocused.get(), liveCrafts()[0]);

    // A launch: the world's crafts stay parked, the new vehicle joins them.
    reopenScene();
    ZelvarG::CallScene::LoadVABRocket = true;
    loader->OpenWorld();
    EXPECT_FALSE(ZelvarG::CallScene::LoadVABRocket);
    ASSERT_EQ(liveCrafts().size(), 1u);
    EXPECT_EQ(liveCrafts()[0]->name, "New(1)");
    EXPECT_EQ(manager->AllSpacecrafts.size(), 2u);
    ASSERT_TRUE(loader->SaveWorld());
    EXPECT_EQ(readWorld().SpaceCrafts.size(), 3u);
}

// The platform tells the program, not the scene, that it goes to the background or ends.
TEST_F(WorldTest, TheWorldIsWrittenWhenTheApplicationGoesAwayOrEnds) {
    SceneObject* craft = loader->InstantiateSpaceCraft("Q", {}, {}, {});
    loader->InstantiatePart(tank(1, {}, {}, 1.0f), craft);
    struct Case {
        App::Lifecycle event;
        bool writes;
    };
    for (const Case& c : {Case{App::Lifecycle::EnterForeground, false}, Case{App::Lifecycle::EnterBackground, true},
                          Case{App::Lifecycle::Quit, true}}) {
        fs::remove(worldFile());
        App::notifyLifecycle(c.event);
        EXPECT_EQ(fs::exists(worldFile()), c.writes) << int(c.event);
    }
    EXPECT_EQ(readWorld().SpaceCrafts.at(0).buildName, "Q(1)");
    // A loader that is gone no longer answers.
    scene->destroy(loader->object());
    scene->flushDestroyed();
    fs::remove(worldFile());
    App::notifyLifecycle(App::Lifecycle::Quit);
    EXPECT_FALSE(fs::exists(worldFile()));
}
