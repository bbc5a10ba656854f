/*
 * Exercises RocketSave from end to end: a construction is turned into a build file, cleared,
 * loaded back and compared, for named designs and for the persistent build. The fixture supplies
 * the three-part rocket, the temporary data folder and the live component; the tests read files
 * back through CraftFiles, so they see what is on disk and not what is in memory. Failure cases
 * check three things together: the return value, one logged error title and an unchanged data
 * folder. Constructions are cleared between rounds because loaded parts are added under the same
 * object and reuse the same ids.
 */
#include "craft/RocketSaveFixture.h"

#include "craft/BigDesign.h"

#include "assembly/Pipe.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>

using namespace zelvar;
using ZelvarG::CraftFiles;
using ZelvarG::RocketSave;
using ZelvarG::SavedRocket;
namespace fs = std::filesystem;

namespace {

// Compares each axis on its own, with a strict limit. Callers pass a wider tolerance for points
// that went through the transforms of two parts.
bool near(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
    // A NaN in any axis makes its comparison false, so it never counts as near.
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

// The lines RocketSave logs with each error window (the window itself needs a scene controller).
const std::string saveError = std::string("RocketSave: ") + RocketSave::kSaveErrorTitle;
const std::string readError = std::string("RocketSave: ") + RocketSave::kReadErrorTitle;

} // namespace

// The full round trip: the record on disk is checked first, then the recreated parts, then a
// second save against the first.
TEST_F(RocketSaveTest, SaveWritesTheConstructionAndLoadRecreatesIt) {
    Rocket r = buildRocket();
    name->setText("Mk1");
    ASSERT_TRUE(save->SaveFile(false));

    const SavedRocket saved = readBuild(saves() / "Mk1.build");
    EXPECT_EQ(saved.name, "Mk1");
    ASSERT_EQ(saved.Parts.size(), 3u);
    const auto& engine = saved.Parts[0];
    const auto& tank = saved.Parts[1];
    const auto& pump = saved.Parts[2];
    EXPECT_EQ(engine.name, "Lifter Engine");
    EXPECT_EQ(tank.name, "C Fuel Tank");
    EXPECT_EQ(pump.name, "Fuel Pump");
    EXPECT_EQ(tank.id, 2);
    EXPECT_EQ(tank.id_connected, (std::vector<int>{1, 3}));
    EXPECT_TRUE(near(tank.pos, {0, 2.7f, 0}));
    EXPECT_TRUE(near(pump.rot, {0, 90, 0}));
    ASSERT_EQ(tank.pctm.size(), 1u);
    EXPECT_FLOAT_EQ(tank.pctm[0].Width, 0.625f);
    EXPECT_FLOAT_EQ(tank.pctm[0].Height, 1.5f);
    EXPECT_EQ(tank.pctm[0].PaintStyle, 2);
    // Paint and size are stored only for parts that have a TankColor, so the list's presence has
    // to match the live part.
    EXPECT_EQ(engine.pctm.empty(), !vab(r.engine)->TankColor);
    // Pipe ends on both sides, and the flow neighbours: the engine takes from the tank above it,
    // the pump joins the tank beside it, and the tank joins the pump (not the engine below).
    ASSERT_EQ(pump.piping.size(), 1u);
    // The pump has four outlets and 0 marks a free one, which works because part ids in these
    // designs start at 1.
    EXPECT_EQ(pump.piping[0].originPipeEnd_id, (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(engine.piping[0].endPipeOrigin_id, (std::vector<int>{3}));
    EXPECT_EQ(engine.piping[0].id_connected, (std::vector<int>{2}));
    EXPECT_EQ(tank.piping[0].id_connected, (std::vector<int>{3}));
    EXPECT_EQ(pump.piping[0].id_connected, (std::vector<int>{2}));
    ASSERT_EQ(tank.fluid.size(), 1u);
    EXPECT_EQ(tank.fluid[0].moles, (std::vector<float>{1234.5f}));
    // The rocket sets only the moles, so the formula comes from the tank as the catalogue makes
    // it.
    EXPECT_EQ(tank.fluid[0].chemical_formula, (std::vector<std::string>{"C"}));
    EXPECT_TRUE(engine.fluid.empty());
    EXPECT_TRUE(pump.fluid.empty());

    clearConstruction();
    // Emptied so that the name seen after the load can only have come from the file.
    name->setText("");
    // Loading takes the file name with its extension, while saving adds .build to the text of the
    // name field.
    ASSERT_TRUE(save->LoadFile("Mk1.build", false));
    EXPECT_EQ(name->text(), "Mk1");
    ASSERT_EQ(construction->childCount(), 3u);
    SceneObject* tankAgain = part(2);
    SceneObject* pumpAgain = part(3);
    SceneObject* engineAgain = part(1);
    ASSERT_TRUE(tankAgain && pumpAgain && engineAgain);
    EXPECT_EQ(tankAgain->name, "C Fuel Tank");
    EXPECT_EQ(vab(tankAgain)->type, catalogue->indexOf("C Fuel Tank"));
    EXPECT_TRUE(near(tankAgain->localPosition(), {0, 2.7f, 0}));
    EXPECT_FLOAT_EQ(vab(tankAgain)->Width, 0.625f);
    EXPECT_FLOAT_EQ(vab(tankAgain)->Height, 1.5f);
    EXPECT_EQ(vab(tankAgain)->TankPaint, 2);
    EXPECT_EQ(vab(tankAgain)->TankColor->material(), catalogue->paint(2));
    EXPECT_EQ(pm(tankAgain)->fluidContent.moles, (std::vector<float>{1234.5f}));
    EXPECT_EQ(pm(pumpAgain)->originPipeEnd_id, (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(pm(engineAgain)->endPipeOrigin_id, (std::vector<int>{3}));
    // The loaded tube runs from the pump's outlet to the engine's inlet.
    auto* tube = pm(pumpAgain)->pipeConstructor[0].get();
    ASSERT_TRUE(tube);
    // PointB is in the pump's frame and the inlet in the engine's, so both are brought into world
    // space before they are compared.
    EXPECT_TRUE(near(pumpAgain->transformPoint(tube->PointB), engineAgain->transformPoint(pm(engineAgain)->endPipe[0]),
                     1e-3f));
    // Each loaded part has its own highlight, drawn over its collision child on layer 13.
    for (SceneObject* p : {engineAgain, tankAgain, pumpAgain}) {
        SCOPED_TRACE(p->name);
        EXPECT_EQ(p->layer(), 13);
        ASSERT_TRUE(vab(p)->IndividualHighlight);
        // Must be a material of the part's own. If parts shared the template, highlighting one
        // would light up all of them.
        EXPECT_NE(vab(p)->IndividualHighlight, save->Highlight);
        // Not every part has a mesh collider on its first child, so the renderer is checked only
        // where there is one.
        if (p->child(0)->getComponent<MeshCollider>()) {
            EXPECT_EQ(p->child(0)->getComponent<MeshRenderer>()->material(), vab(p)->IndividualHighlight);
        }
    }
    EXPECT_NE(vab(tankAgain)->IndividualHighlight, vab(pumpAgain)->IndividualHighlight);

    // Saving the loaded design straight away writes the same records to the same file.
    ASSERT_TRUE(save->SaveFile(false));
    // Floats are compared bit for bit here, so a position or angle that drifts even slightly
    // through load and save fails the test.
    EXPECT_TRUE(craft_test::sameRecord(readBuild(saves() / "Mk1.build"), saved));
}

// Compares the raw text of both files, which is stricter than comparing records: the order of
// parts and the formatting of numbers must also survive.
TEST_F(RocketSaveTest, ALoadedThousandPartDesignSavesBackTheSameFileWithEveryTubeDrawn) {
    ASSERT_TRUE(craft_test::buildBigDesign(*scene, *construction, *catalogue, 1000));
    name->setText("Big");
    ASSERT_TRUE(save->SaveFile(false));
    const std::string saved = craft_test::readFile(saves() / "Big.build");

    clearConstruction();
    ASSERT_TRUE(save->LoadFile("Big.build", false));
    ASSERT_EQ(construction->childCount(), 1000u);
    int tubes = 0;
    for (SceneObject* p : construction->children()) {
        const ZelvarG::pipeManager* k = pm(p);
        // Passes over parts without pipes, without outlets or with a free first outlet (id 0), so
        // only feeding pumps are counted.
        if (!k || k->originPipeEnd_id.empty() || k->originPipeEnd_id[0] == 0) continue;
        SCOPED_TRACE(vab(p)->id);
        // Found by id among the live parts, so this also proves that the loaded connection points
        // to a part that was really made.
        SceneObject* fed = part(k->originPipeEnd_id[0]);
        ASSERT_TRUE(fed && k->pipeConstructor[0]);
        EXPECT_TRUE(near(p->transformPoint(k->pipeConstructor[0]->PointB), fed->transformPoint(pm(fed)->endPipe[0]),
                         1e-3f));
        ++tubes;
    }
    EXPECT_EQ(tubes, 200); // one part in five is a pump

    ASSERT_TRUE(save->SaveFile(false));
    EXPECT_EQ(craft_test::readFile(saves() / "Big.build"), saved);
}

// The cases fit a limit of 0.1 on |x| + |z|, not on straight-line distance. An offset of 0.05 and
// 0.04 adds up to 0.09 and passes; 0.06 and -0.05 add up to 0.11 and fail, although that tank is
// only about 0.078 away while the accepted -0.09 is farther. Absolute values matter, since the
// signed sum would be 0.01.
TEST_F(RocketSaveTest, FlowNeighboursOfAStackNeedTheTwoInLine) {
    struct Case {
        Vec3 tankOffset;
        bool engineTakesFromTank;
    };
    for (const Case& c : {Case{{0, 0, 0}, true}, Case{{-0.09f, 0, 0}, true}, Case{{0.05f, 0, 0.04f}, true},
                          Case{{0.1f, 0, 0}, false}, Case{{0.06f, 0, -0.05f}, false}, Case{{0, 0, 0.5f}, false}}) {
        SCOPED_TRACE(testing::Message() << "tank moved by " << c.tankOffset.x << ", " << c.tankOffset.z);
        SceneObject* engine = make("Lifter Engine", construction);
        SceneObject* tank = make("C Fuel Tank", construction);
        engine->setLocalPosition({0, 0.6f, 0});
        tank->setLocalPosition(Vec3{0, 2.7f, 0} + c.tankOffset);
        vab(engine)->id = 1;
        vab(tank)->id = 2;
        // The engine also lists itself, which never makes it its own neighbour.
        vab(engine)->id_connected = {1, 2};
        vab(tank)->id_connected = {1};
        SavedRocket record;
        float height = 0;
        std::string error;
        // Builds the record directly from the construction, so the neighbour rule is tested
        // without any file.
        ASSERT_TRUE(save->BuildRecord(*construction, "stack", record, height, error)) << error;
        ASSERT_EQ(record.Parts.size(), 2u);
        EXPECT_EQ(record.Parts[0].piping[0].id_connected,
                  c.engineTakesFromTank ? std::vector<int>{2} : std::vector<int>{});
        // The engine has no connectTankAbove, so the tank never joins it.
        EXPECT_TRUE(record.Parts[1].piping[0].id_connected.empty());
        // The expected height is the tank's local y plus its Height; the lower engine at 0.6 does
        // not count.
        EXPECT_FLOAT_EQ(height, 2.7f + vab(tank)->Height);
        // Both ids are used again in the next case, and the record must then hold two parts and
        // not four.
        clearConstruction();
    }
}

// The name field is free text that becomes part of a path, so each of these must be refused before
// anything touches the disk.
TEST_F(RocketSaveTest, NamesThatAreNotSafeFileNamesAreRefusedAndNothingIsWritten) {
    buildRocket();
    const auto before = snapshot();
    // Covers blanks, separators, climbing out, a drive prefix, device names with and without
    // extension, control characters, trailing dots and spaces, and a name too long for common file
    // systems. The explicit length 9 keeps the NUL inside the string; built from the literal alone
    // it would end as "zero", a perfectly good name.
    const std::vector<std::string> hostile = {"",          "   ",       "a/b",          "../evil",   "../../evil",
                                              "..",        ".",         "a\\b",         "C:evil",    "CON",
                                              "con.build", "LPT1",      "line\nbreak",  "bell\x07",  std::string("zero\0byte", 9),
                                              "trailing.", "trailing ", std::string(300, 'x'), "what?"};
    for (const std::string& n : hostile) {
        SCOPED_TRACE("name \"" + n + "\"");
        LogCapture log;
        name->setText(n);
        EXPECT_FALSE(save->SaveFile(false));
        EXPECT_EQ(log.count(saveError), 1);
        // Covers everything below the data folder after each name, so a stray temporary file would
        // be noticed as well.
        EXPECT_EQ(snapshot(), before);
    }
    // These are the places the climbing names would reach: "../evil" leads from Saves to Rockets
    // and "../../evil" to the data folder. The last path lies above the data folder, where the
    // snapshot cannot see.
    for (const fs::path& outside : {data.path() / "Rockets" / "evil.build", data.path() / "evil.build",
                                    data.path().parent_path() / "evil.build"})
        EXPECT_FALSE(fs::exists(outside)) << outside;
}

TEST_F(RocketSaveTest, AFailedSaveLeavesTheEarlierFileAsItWas) {
    Rocket r = buildRocket();
    name->setText("Mk1");
    ASSERT_TRUE(save->SaveFile(false));
    const std::string earlier = craft_test::readFile(saves() / "Mk1.build");

    // A link to a part that is not there ends the save.
    r.tank->setLocalPosition({0, 5, 0});
    // No part has id 99. The tank was moved just before, so a save that went through would leave a
    // file different from the earlier one.
    vab(r.tank)->id_connected.push_back(99);
    {
        LogCapture log;
        EXPECT_FALSE(save->SaveFile(false));
        EXPECT_EQ(log.count(saveError), 1);
        // The message has to name the id, so the broken link can be found.
        EXPECT_EQ(log.count("99"), 1);
    }
    EXPECT_EQ(craft_test::readFile(saves() / "Mk1.build"), earlier);

    // So does a saves folder that cannot be written to; the persistent build is unaffected.
    vab(r.tank)->id_connected.pop_back();
    // Proves that the construction is valid again, so the failure below can only come from the
    // folder.
    ASSERT_TRUE(save->SaveFile(true));
    fs::remove_all(saves());
    // A regular file now has the folder's name, so no build can be created below it. It must also
    // survive the failed save unchanged.
    craft_test::writeFile(saves(), "in the way");
    {
        LogCapture log;
        EXPECT_FALSE(save->SaveFile(false));
        EXPECT_EQ(log.count(saveError), 1);
    }
    EXPECT_EQ(craft_test::readFile(saves()), "in the way");
    EXPECT_EQ(readBuild(persistent()).Parts.size(), 3u);
}

// Saving nothing is not an error but has two outcomes: a named save opens the notice and writes no
// file, while a persistent save deletes the old persistent build. Both return false.
TEST_F(RocketSaveTest, AnEmptyConstructionShowsTheNoticeOrGivesUpThePersistentBuild) {
    SceneObject* notice = scene->createObject("BuildARocket");
    notice->setActive(false);
    save->BuildARocket = notice;
    name->setText("Nothing");
    EXPECT_FALSE(save->SaveFile(false));
    EXPECT_TRUE(notice->activeSelf());
    EXPECT_TRUE(fs::is_empty(saves()));

    buildRocket();
    ASSERT_TRUE(save->SaveFile(true));
    ASSERT_TRUE(fs::exists(persistent()));
    // Emptied only after the persistent build exists, so there is something to give up.
    clearConstruction();
    EXPECT_FALSE(save->SaveFile(true));
    EXPECT_FALSE(fs::exists(persistent()));
}

// Going to the background, coming back and quitting each write the persistent build. The pump gets
// a new x before each event, so the value on disk tells which event wrote last.
TEST_F(RocketSaveTest, ThePersistentBuildFollowsTheApplicationAndOpensTheNextBuilding) {
    Rocket r = buildRocket();
    name->setText("Work in progress");
    // No save is called here; the component reacts to the notification itself.
    App::notifyLifecycle(App::Lifecycle::EnterBackground);
    ASSERT_TRUE(fs::exists(persistent()));
    EXPECT_EQ(readBuild(persistent()).name, "Work in progress");
    EXPECT_TRUE(fs::is_empty(saves())) << "the persistent build is no named design";

    r.pump->setLocalPosition({-1.3f, 2.7f, 0});
    App::notifyLifecycle(App::Lifecycle::EnterForeground);
    EXPECT_TRUE(near(readBuild(persistent()).Parts[2].pos, {-1.3f, 2.7f, 0}));
    r.pump->setLocalPosition({-1.5f, 2.7f, 0});
    App::quit(0);
    EXPECT_TRUE(near(readBuild(persistent()).Parts[2].pos, {-1.5f, 2.7f, 0}));
    // The quit is told once, however often it is asked for.
    r.pump->setLocalPosition({-1.7f, 2.7f, 0});
    // The pump is at -1.7 now, but the file must still say -1.5, because a second quit notifies
    // nobody.
    App::quit(0);
    EXPECT_TRUE(near(readBuild(persistent()).Parts[2].pos, {-1.5f, 2.7f, 0}));

    // The next assembly building starts with it.
    Scene next("next building");
    SceneObject* nextConstruction = next.createObject("Construction");
    auto* nextName = next.createObject("RocketName")->addComponent<ui::InputField>();
    SceneObject* fsObj = next.createObject("FileSystem");
    // Kept inactive while its fields are set. Activating it is what loads the persistent build,
    // and by then the catalogue, the name field and the construction must exist.
    fsObj->setActive(false);
    auto* nextSave = fsObj->addComponent<RocketSave>();
    nextSave->PartsPrefab = catalogue;
    nextSave->RocketName = nextName;
    fsObj->setActive(true);
    EXPECT_EQ(nextConstruction->childCount(), 3u);
    EXPECT_EQ(nextName->text(), "Work in progress");

    // Once the building is gone it no longer answers.
    scene->destroy(fileSystem);
    scene->flushDestroyed();
    next.destroy(fsObj);
    next.flushDestroyed();
    // An empty construction makes the check sharper: a component that still answered would delete
    // the persistent build, and the snapshot would show it.
    clearConstruction();
    const auto before = snapshot();
    App::notifyLifecycle(App::Lifecycle::EnterBackground);
    EXPECT_EQ(snapshot(), before);
}

// Text that cannot be parsed leaves no part behind, while a readable file with a bad entry keeps
// the parts made up to that point. Both end in one read error.
TEST_F(RocketSaveTest, ADamagedBuildFileOpensTheReadErrorAndKeepsThePartsMadeBeforeIt) {
    buildRocket();
    name->setText("Good");
    ASSERT_TRUE(save->SaveFile(false));
    const std::string good = craft_test::readFile(saves() / "Good.build");
    clearConstruction();
    // Starts from the good file each time and changes one thing, so each case has a single cause
    // of failure.
    auto edited = [&](auto change) {
        SavedRocket r = readBuild(saves() / "Good.build");
        change(r);
        return CraftFiles::write(r);
    };
    struct Case {
        const char* what;
        std::string text; // empty: no file at all
        std::size_t partsLeft;
    };
    // The good design lists the engine, the tank and the pump in that order. A fault in Parts[1]
    // therefore leaves two parts, and the pump is never made.
    const std::vector<Case> cases = {
        {"no file", "", 0},
        {"not JSON", "this is no build file", 0},
        {"cut short", good.substr(0, good.size() / 2), 0},
        {"wrong type", "{\"name\": \"x\", \"Parts\": 7}", 0},
        // The tank is second: the engine and the tank itself are made before its entry fails.
        {"paintable part without paint", edited([](SavedRocket& r) { r.Parts[1].pctm.clear(); }), 2},
        {"paint that does not exist", edited([](SavedRocket& r) { r.Parts[1].pctm[0].PaintStyle = 99; }), 2},
        {"negative paint", edited([](SavedRocket& r) { r.Parts[1].pctm[0].PaintStyle = -1; }), 2},
        {"zero size", edited([](SavedRocket& r) { r.Parts[1].pctm[0].Width = 0; }), 2},
    };
    SceneObject* browser = scene->createObject("LoadCrafts");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty text means that the file is absent, which is not the same as an empty file, so
        // any file of that name is removed.
        if (c.text.empty()) fs::remove(saves() / "Damaged.build");
        else craft_test::writeFile(saves() / "Damaged.build", c.text);
        name->setText("before");
        LogCapture log;
        EXPECT_FALSE(save->LoadFile("Damaged.build", false));
        EXPECT_EQ(log.count(readError), 1);
        EXPECT_EQ(construction->childCount(), c.partsLeft);
        EXPECT_TRUE(browser->activeSelf()) << "the browser stays open after a failed load";
        // Removes the parts that a failed load left behind; otherwise they would be counted in the
        // next case.
        clearConstruction();
    }
    // A file name that leads out of the saves folder is refused before anything is read.
    LogCapture log;
    EXPECT_FALSE(save->LoadFile("../Persistent/Persistent.build", false));
    // This path leads back to a build that loads without trouble, so it is refused for its form
    // and not for its content. The plain name of the same file is accepted below.
    EXPECT_FALSE(save->LoadFile("../../Rockets/Saves/Good.build", false));
    EXPECT_EQ(log.count(readError), 2);
    EXPECT_EQ(construction->childCount(), 0u);
    EXPECT_TRUE(save->LoadFile("Good.build", false));
    EXPECT_FALSE(browser->activeSelf());
}

TEST_F(RocketSaveTest, APartMissingFromTheCatalogueIsMadeFromTheFirstEntryUnderItsSavedName) {
    SavedRocket r;
    r.name = "Old design";
    ZelvarG::Parts p;
    p.name = "Retired Booster";
    p.id = 4;
    // No part 5 exists in this file; the load keeps the link as it was saved.
    p.id_connected = {5};
    p.pos = {1, 2, 3};
    r.Parts.push_back(p);
    craft_test::writeFile(saves() / "Old design.build", CraftFiles::write(r));
    ASSERT_TRUE(save->LoadFile("Old design.build", false));
    ASSERT_EQ(construction->childCount(), 1u);
    SceneObject* made = construction->child(0);
    EXPECT_EQ(made->name, "Retired Booster");
    EXPECT_EQ(vab(made)->type, 0);
    EXPECT_EQ(vab(made)->id, 4);
    EXPECT_EQ(vab(made)->id_connected, (std::vector<int>{5}));
    // The record holds no size, so the width has to be that of the catalogue entry.
    EXPECT_EQ(made->getComponent<ZelvarG::VABMode>()->Width, catalogue->part(0)->getComponent<ZelvarG::VABMode>()->Width);
    EXPECT_TRUE(near(made->localPosition(), {1, 2, 3}));
}

// A rename moves the build and its thumbnail together and also changes the name stored inside the
// build. A refused rename or delete must leave every file as it was.
TEST_F(RocketSaveTest, RenameAndDeleteCarryTheThumbnailAndRefuseUnsafeOrTakenNames) {
    Rocket r = buildRocket();
    name->setText("Mk1");
    ASSERT_TRUE(save->SaveFile(false));
    // Plain text is enough, since the picture is only moved or deleted here and never decoded.
    craft_test::writeFile(thumbs() / "Mk1.png", "picture of Mk1");
    r.pump->setLocalPosition({-1.3f, 2.7f, 0});
    name->setText("Mk2");
    ASSERT_TRUE(save->SaveFile(false));
    // Puts a real persistent build in place, so the cases that point at it would do visible damage
    // if they were let through.
    ASSERT_TRUE(save->SaveFile(true));

    EXPECT_TRUE(save->RenameCraftFile("Mk1", "Mk3"));
    EXPECT_FALSE(fs::exists(saves() / "Mk1.build"));
    EXPECT_EQ(readBuild(saves() / "Mk3.build").name, "Mk3");
    EXPECT_FALSE(fs::exists(thumbs() / "Mk1.png"));
    EXPECT_EQ(craft_test::readFile(thumbs() / "Mk3.png"), "picture of Mk1");

    const auto before = snapshot();
    struct Case {
        std::string from, to;
    };
    // The refusals cover a target that is taken, a target equal to the source, targets that are no
    // valid file name, a source that does not exist and a source outside the saves folder.
    for (const Case& c : {Case{"Mk3", "Mk2"}, Case{"Mk3", "Mk3"}, Case{"Mk3", "../Mk3"}, Case{"Mk3", "a/b"},
                          Case{"Mk3", "../Persistent/Persistent"}, Case{"Mk3", "CON"}, Case{"Mk3", ""},
                          Case{"Mk3", ".."}, Case{"Mk3", std::string(300, 'x')}, Case{"Missing", "Mk4"},
                          Case{"../Persistent/Persistent", "Stolen"}}) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        EXPECT_FALSE(save->RenameCraftFile(c.from, c.to));
        EXPECT_EQ(snapshot(), before);
    }

    // The result of a delete is not looked at here, so only the unchanged snapshot shows that
    // these three did nothing.
    save->DeleteCraftFile("../Persistent/Persistent");
    save->DeleteCraftFile("");
    save->DeleteCraftFile("Missing");
    EXPECT_EQ(snapshot(), before);
    save->DeleteCraftFile("Mk3");
    EXPECT_FALSE(fs::exists(saves() / "Mk3.build"));
    EXPECT_FALSE(fs::exists(thumbs() / "Mk3.png"));
    // Deleting one design must not touch its neighbours or the persistent build.
    EXPECT_TRUE(fs::exists(saves() / "Mk2.build"));
    EXPECT_TRUE(fs::exists(persistent()));
}

// The same saved fairing is loaded twice, and the view flag at the time of the load decides
// between the glass material and the saved paint.
TEST_F(RocketSaveTest, ALoadedFairingFollowsTheSeeThroughView) {
    SceneObject* coreObj = scene->createObject("RAUCore");
    // Inactive until its materials and catalogue are set, so the component does not come to life
    // half filled.
    coreObj->setActive(false);
    auto* core = coreObj->addComponent<ZelvarG::RAUCore>();
    auto glass = std::make_shared<Material>("lit");
    // Both slots hold the same material, so the check does not depend on which of them the fairing
    // uses.
    core->InvisibleMaterial = {glass, glass};
    core->Parts = catalogue;
    coreObj->setActive(true);
    core->setEnabled(false);

    SceneObject* fairing = make("Payload Fairing", construction);
    // The fairing needs both: BecomeInvisible to take part in the see-through view, and TankColor
    // as the renderer whose material is exchanged.
    ASSERT_TRUE(vab(fairing)->BecomeInvisible && vab(fairing)->TankColor);
    vab(fairing)->id = 1;
    vab(fairing)->SetColor(3, catalogue->paint(3));
    name->setText("Fairing");
    ASSERT_TRUE(save->SaveFile(false));
    for (bool seeThrough : {true, false}) {
        SCOPED_TRACE(seeThrough ? "see-through view" : "painted view");
        clearConstruction();
        // Set before the load, because the material is checked straight after it with no frame in
        // between. True selects the glass here, despite the name. The painted round comes last and
        // leaves this static false.
        ZelvarG::RAUCore::FairingVisible = seeThrough;
        ASSERT_TRUE(save->LoadFile("Fairing.build", false));
        ASSERT_EQ(construction->childCount(), 1u);
        EXPECT_EQ(vab(construction->child(0))->TankColor->material(), seeThrough ? glass : catalogue->paint(3));
    }
}
