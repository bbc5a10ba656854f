/*
 * Checks the fluid bookkeeping and the pipe building of pipeManager, on parts made from a
 * PartSetup or assembled by hand. Contents are parallel lists of formulas and moles: updateMass
 * turns them into actualMass, Use draws from the moles, and the first frame fills initialMass.
 * Hand-assembled parts stay inactive until their fields are set, because activation builds the
 * tubes under the third child and sizes the id lists. Table-driven tests make one part per row
 * with its own id, so rows do not share contents. The last test turns to FuelTank and its display.
 */
#include "partbehaviours/pipeManager.h"

#include "assembly/Pipe.h"
#include "engine/core/PrefabLibrary.h"
#include "partbehaviours/FluidChamber.h"
#include "partbehaviours/FuelTank.h"
#include "partbehaviours/PartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using ZelvarG::pipeManager;
using zelvar::SceneObject;
using zelvar::Vec3;

class PipeManagerTest : public PartTest {};

TEST_F(PipeManagerTest, UpdateMassAddsTheContentsToTheDryMass) {
    struct Case {
        const char* what;
        std::vector<std::string> formulas;
        std::vector<float> moles;
        float dry, want;
    };
    // Expected mass is the dry mass plus moles times molar mass, with C 12, O 16 and N 14. For the
    // carbon tank that is 50 + 100 * 12 = 1250; in the mixed row 3 + 12 + 16 = 31, and the 5 moles
    // of Xe add nothing.
    const Case cases[] = {
        {"carbon tank", {"C"}, {100}, 50, 1250},
        {"oxygen", {"O"}, {10}, 0, 160},
        {"nitrogen", {"N"}, {1}, 2, 16},
        {"a formula outside the table weighs nothing", {"H2"}, {100}, 7, 7},
        {"every entry counts, unknown ones skipped", {"C", "Xe", "O"}, {1, 5, 1}, 3, 31},
        {"a formula without an amount is skipped", {"C", "O"}, {2}, 0, 24},
        {"empty", {}, {}, 4, 4},
    };
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartSetup setup;
        setup.id = id++;
        setup.formulas = c.formulas;
        setup.moles = c.moles;
        setup.dryMass = c.dry;
        auto* pm = makePart(setup);
        // A stale value put in beforehand shows that updateMass replaces actualMass and does not
        // add to it.
        part(pm).actualMass = -1;
        pm->updateMass();
        EXPECT_FLOAT_EQ(part(pm).actualMass, c.want);
    }
}

TEST_F(PipeManagerTest, UseDrawsOneFixedStepAndReturnsTheSuppliedFraction) {
    // A NaN rate has to supply nothing. If it reached the subtraction, the moles would turn NaN
    // and stay so for every later draw.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<std::string> formulas;
        std::vector<float> moles;
        const char* cm;
        float rate, wantFraction;
        std::vector<float> wantMoles;
    };
    // The fraction is moles / rate, capped at 1, and the draw is rate * fraction * 0.02. With 1000
    // moles at rate 250 the fraction is 1 and 5 moles go, leaving 995. With 100 moles it is 0.4,
    // so 2 moles go and 98 remain.
    const Case cases[] = {
        {"full rate", {"C"}, {1000}, "C", 250, 1, {995}},
        {"exactly the rate left", {"C"}, {250}, "C", 250, 1, {245}},
        {"below the rate the thrust tapers", {"C"}, {100}, "C", 250, 0.4f, {98}},
        {"last moles", {"C"}, {0.001f}, "C", 250, 0.001f / 250, {0.001f - 0.001f * 0.02f}},
        {"empty tank", {"C"}, {0}, "C", 250, 0, {0}},
        {"wrong compound", {"C"}, {100}, "O", 250, 0, {100}},
        {"case matters", {"C"}, {100}, "c", 250, 0, {100}},
        {"the last of a repeated formula is drawn", {"C", "O", "C"}, {10, 5, 1000}, "C", 250, 1, {10, 5, 995}},
        {"negative contents supply nothing", {"C"}, {-5}, "C", 250, 0, {-5}},
        {"a formula without an amount", {"C"}, {}, "C", 250, 0, {}},
        {"no rate asked", {"C"}, {100}, "C", 0, 0, {100}},
        {"a rate that is not a number", {"C"}, {100}, "C", nan, 0, {100}},
    };
    // The expected moles are worked out for a step of 0.02, so another step length would make the
    // whole table meaningless.
    ASSERT_EQ(zelvar::Time::fixedDeltaTime, 0.02f);
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartSetup setup;
        setup.id = id++;
        setup.formulas = c.formulas;
        setup.moles = c.moles;
        auto* pm = makePart(setup);
        const float got = pm->Use(c.cm, c.rate);
        EXPECT_FLOAT_EQ(got, c.wantFraction);
        // The sizes must agree before the loop indexes both lists. This also shows that Use does
        // not add an amount for a formula that has none.
        ASSERT_EQ(pm->fluidContent.moles.size(), c.wantMoles.size());
        for (std::size_t i = 0; i < c.wantMoles.size(); ++i) EXPECT_FLOAT_EQ(pm->fluidContent.moles[i], c.wantMoles[i]);
    }
}

TEST_F(PipeManagerTest, RepeatedUseDrainsToZeroAndNeverBelow) {
    PartSetup setup;
    setup.moles = {3};
    auto* pm = makePart(setup);
    float fraction = 1;
    // Since 3 moles are already below the rate of 10, each step takes 2 % of what is left: 3,
    // 2.94, 2.8812 and so on. The contents shrink towards zero without a step that could overshoot
    // it, and the fraction falls with them.
    for (int step = 0; step < 2000; ++step) fraction = pm->Use("C", 10);
    EXPECT_GE(pm->fluidContent.moles[0], 0.0f);
    EXPECT_LT(pm->fluidContent.moles[0], 1e-3f);
    EXPECT_LT(fraction, 1e-4f);
}

TEST_F(PipeManagerTest, InitialMassIsTheFirstCompoundWhenTheFlightStarts) {
    struct Case {
        const char* what;
        std::vector<std::string> formulas;
        std::vector<float> moles;
        float want;
    };
    // Only entry 0 counts: 100 moles of C give 1200, while {O, C} with {1, 100} gives 16 and
    // ignores the carbon. An unknown first formula or a missing amount gives 0.
    const Case cases[] = {
        {"carbon", {"C"}, {100}, 1200},
        {"oxygen", {"O"}, {10}, 160},
        {"nitrogen", {"N"}, {2}, 28},
        {"only the first compound counts", {"O", "C"}, {1, 100}, 16},
        {"a formula outside the table", {"CH4"}, {100}, 0},
        {"no contents", {"C"}, {}, 0},
    };
    // All parts are created first and kept in the order of the cases, so one shared frame starts
    // them together and index i fits both lists.
    std::vector<pipeManager*> parts;
    int id = 1;
    for (const Case& c : cases) {
        PartSetup setup;
        setup.id = id++;
        setup.formulas = c.formulas;
        setup.moles = c.moles;
        parts.push_back(makePart(setup));
        EXPECT_EQ(parts.back()->initialMass, 0.0f) << "set before the first frame, not at creation";
    }
    frames(1);
    for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_FLOAT_EQ(parts[i]->initialMass, cases[i].want) << cases[i].what;
}

TEST_F(PipeManagerTest, OutletsGetTubesAndInletsGetMarkersUnderTheThirdChild) {
    PartSetup setup;
    setup.tank = false;
    setup.outlets = {{0.5f, 1, 0}, {-0.5f, 1, 0}};
    setup.inlets = {{0, -1, 0.5f}};
    auto* pm = makePart(setup);
    // The holder is found by position, not by name: it must be the third child of the part.
    SceneObject* holder = pm->object()->child(2);

    // Two outlets and one inlet make three children. Tubes come first in outlet order and the
    // inlet markers after them, which is why child i is also the tube of outlet i.
    ASSERT_EQ(holder->childCount(), 3u);
    EXPECT_EQ(holder->child(0)->name, "pipeRenderer");
    EXPECT_EQ(holder->child(1)->name, "pipeRenderer");
    EXPECT_EQ(holder->child(2)->name, "Pivot");
    EXPECT_EQ(holder->child(2)->localPosition(), Vec3(0, -1, 0.5f));
    EXPECT_EQ(holder->child(2)->localScale(), Vec3(0.3f, 0.3f, 0.3f));
    ASSERT_EQ(pm->pipeConstructor.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // The slot is a reference that can be empty, so it is tested before it is followed.
        ASSERT_TRUE(pm->pipeConstructor[i]);
        EXPECT_EQ(pm->pipeConstructor[i]->object(), holder->child(i));
        EXPECT_EQ(pm->pipeConstructor[i]->PointA, setup.outlets[i]);
    }
    // The id lists run parallel to the pipe ends: the originPipeEnd lists have one entry per
    // outlet, the endPipeOrigin lists one per inlet, and all start at 0.
    EXPECT_EQ(pm->originPipeEnd_id, std::vector<int>({0, 0}));
    EXPECT_EQ(pm->originPipeEnd_pipemanager_id, std::vector<int>({0, 0}));
    EXPECT_EQ(pm->endPipeOrigin_id, std::vector<int>({0}));
    EXPECT_EQ(pm->endPipeOrigin_pipemanager_id, std::vector<int>({0}));
    // Nothing else hangs anywhere else.
    EXPECT_EQ(pm->object()->child(0)->childCount(), 0u);
    EXPECT_EQ(pm->object()->child(1)->childCount(), 0u);
}

TEST_F(PipeManagerTest, TubeNodesShareThePartsFrameWhereverTheHolderSits) {
    PartSetup setup;
    setup.tank = false;
    setup.outlets = {{0.5f, 1, 0}};
    SceneObject* craft = scene->createObject("craft");
    craft->setPosition({3, 4, 5});
    craft->setRotation(zelvar::Quat::euler(0, 30, 0));
    // The holder of this model is offset, turned and scaled against the part.
    SceneObject* o = scene->createObject("Part", craft);
    // The part is held inactive while it is put together. Activated earlier, it would build its
    // tubes before the holder existed and before originPipe was filled.
    o->setActive(false);
    o->setLocalPosition({1, 2, 3});
    o->setLocalRotation(zelvar::Quat::euler(10, 20, 30));
    // Creation order matters: these two take places 0 and 1, so that the holder becomes the third
    // child.
    scene->createObject("collision", o);
    scene->createObject("model", o);
    SceneObject* holder = scene->createObject("pipes", o);
    holder->setLocalPosition({0.2f, -0.4f, 0.1f});
    holder->setLocalRotation(zelvar::Quat::euler(0, 0, 90));
    holder->setLocalScale({2, 2, 2});
    o->addComponent<ZelvarG::VABMode>();
    auto* pm = o->addComponent<pipeManager>();
    pm->originPipe = setup.outlets;
    o->setActive(true);

    SceneObject* node = pm->pipeConstructor[0]->object();
    // The same local point must land on the same world point through the tube and through the
    // part. The origin shows a leftover offset, the other two points a leftover rotation or scale
    // from the holder.
    for (const Vec3 p : {Vec3(0, 0, 0), Vec3(0.5f, 1, 0), Vec3(-2, 3, 1)}) {
        const Vec3 a = node->transformPoint(p), b = o->transformPoint(p);
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
}

TEST_F(PipeManagerTest, TanksAndPartsWithoutAHolderDrawNoPipes) {
    PartSetup tank;
    tank.id = 1;
    tank.tank = true;
    tank.outlets = {{0, 1, 0}};
    tank.inlets = {{0, -1, 0}};
    auto* t = makePart(tank);
    EXPECT_EQ(t->object()->child(2)->childCount(), 0u);
    // A tank skips the whole set-up: besides drawing no tubes it leaves its id lists empty,
    // although it has an outlet and an inlet.
    EXPECT_TRUE(t->pipeConstructor.empty());
    EXPECT_TRUE(t->originPipeEnd_id.empty());
    EXPECT_TRUE(t->endPipeOrigin_id.empty());

    PartSetup pipeless = tank;
    pipeless.id = 2;
    pipeless.tank = false;
    auto* p = makePart(pipeless, nullptr, /*pipeHolder=*/false);
    EXPECT_EQ(p->object()->childCount(), 2u);
    // Without a holder only the visuals are missing. The id lists still get their entries, and
    // pipeConstructor still gets a slot per outlet, but the slot stays empty and must be tested
    // before use.
    EXPECT_EQ(p->originPipeEnd_id, std::vector<int>({0}));
    EXPECT_EQ(p->endPipeOrigin_id, std::vector<int>({0}));
    ASSERT_EQ(p->pipeConstructor.size(), 1u);
    EXPECT_FALSE(p->pipeConstructor[0]);
}

TEST_F(PipeManagerTest, TemplateValuesFromJsonAndInstancesBuildTheirOwnVisuals) {
    SceneObject* tmpl = zelvar::PrefabLibrary::createTemplate("Pipe Junction");
    tmpl->tag = "RocketPart";
    auto& lib = zelvar::PrefabLibrary::scene();
    lib.createObject("collision", tmpl);
    lib.createObject("model", tmpl);
    lib.createObject("pipes", tmpl);
    tmpl->addComponent<ZelvarG::VABMode>();
    auto* pm = tmpl->addComponent<pipeManager>();
    std::string error;
    const auto json = zelvar::JsonRecord::Json::parse(R"({
        "typeOfTank": false, "attachedToTank": true, "connectTankAbove": true,
        "originPipe": [{"x": 0, "y": 1, "z": 0}],
        "endPipe": [{"x": 0, "y": -1, "z": 0}, {"x": 1, "y": 0, "z": 0}],
        "fluidContent": {"chemical_formula": ["O"], "moles": [0], "temperature": 90}})");
    ASSERT_TRUE(zelvar::JsonRecord::readInto(json, *pm, error)) << error;
    EXPECT_TRUE(pm->attachedToTank);
    EXPECT_TRUE(pm->connectTankAbove);
    // The JSON does not mention typeOfEngine, so the field keeps its default.
    EXPECT_FALSE(pm->typeOfEngine);
    EXPECT_EQ(pm->fluidContent.temperature, 90.0f);
    EXPECT_TRUE(pm->pipeConstructor.empty()) << "templates never awake";

    SceneObject* a = scene->instantiate(*tmpl);
    SceneObject* b = scene->instantiate(*tmpl);
    for (SceneObject* o : {a, b}) {
        auto* live = o->getComponent<pipeManager>();
        // One tube for the single outlet plus two markers for the two inlets.
        ASSERT_EQ(o->child(2)->childCount(), 3u);
        ASSERT_EQ(live->pipeConstructor.size(), 1u);
        // Each copy's tube must hang under its own holder; a reference shared between instances
        // would fail here for at least one of them.
        EXPECT_EQ(live->pipeConstructor[0]->object()->parent(), o->child(2));
        EXPECT_EQ(live->endPipeOrigin_id.size(), 2u);
        EXPECT_EQ(live->fluidContent.chemical_formula, std::vector<std::string>({"O"}));
    }
    // Building visuals on the instances leaves the template bare. Pipes added to it would be
    // copied into later instances on top of their own.
    EXPECT_EQ(tmpl->child(2)->childCount(), 0u);
}

TEST_F(PipeManagerTest, FuelTankShowsItsMeasuresOnlyWhenActivated) {
    SceneObject* o = scene->createObject("tank");
    o->setActive(false);
    SceneObject* display = scene->createObject("measures", o);
    auto* tank = o->addComponent<ZelvarG::FuelTank>();
    // The display is assigned before activation, because activating the tank is what hides it.
    tank->TankMeasures = display->ref();
    o->addComponent<ZelvarG::FluidChamber>();
    o->setActive(true);
    EXPECT_FALSE(display->activeSelf());
    frames(1);
    EXPECT_FALSE(display->activeSelf());
    tank->Activate();
    EXPECT_TRUE(display->activeSelf());
    EXPECT_TRUE(display->activeInHierarchy());

    // Without a display there is nothing to show.
    auto* bare = scene->createObject("bare")->addComponent<ZelvarG::FuelTank>();
    // Activate has to cope with an empty TankMeasures reference, and it must not create a display
    // to fill it.
    bare->Activate();
    EXPECT_FALSE(bare->TankMeasures);
}

} // namespace
