/*
 * Checks how propellant moves between the linked containers of a craft: which links carry it, how
 * much flows in a frame and when it stops. Most tests build parts under one craft, write part ids
 * into their link lists, run a single frame and read back moles and masses. Two tests call the
 * transfer and the flow formula directly, to tell their own effects from those of a whole frame.
 * The last test runs ten seconds at two frame rates to show that tanks of very different sizes
 * settle without swinging back and forth.
 */
#include "partbehaviours/FluidSystem.h"

#include "partbehaviours/PartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using ZelvarG::FluidSystem;
using ZelvarG::pipeManager;
using zelvar::SceneObject;

// Gives infinite pressures, whose difference is not a number.
constexpr float kInf = std::numeric_limits<float>::infinity();

/// "Spacecrafts" with the transfer component, and one craft under it.
class FluidSystemTest : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        crafts = scene->createObject("Spacecrafts");
        system = crafts->addComponent<FluidSystem>();
        craft = scene->createObject("Rocket", crafts);
    }
    SceneObject* crafts = nullptr;
    SceneObject* craft = nullptr;
    FluidSystem* system = nullptr;
};

// One container of a case. Volume and width default to 1, which makes the flow so large that such
// tanks reach equal pressure within one frame; rows that want to see the flow itself use a small
// width or scale.
struct Tank {
    int id;
    const char* formula;
    float moles;
    float volume = 1;
    float width = 1;
    bool engine = false;
};
enum Kind { Outlet, Attached, Inlet };
/// `from` lists `to` in its originPipeEnd_id (Outlet), connected_id (Attached) or endPipeOrigin_id (Inlet).
struct Link {
    int from, to;
    Kind kind;
};

// Each row builds its tanks, runs exactly one frame and compares every tank's moles. Where the
// flow would overshoot, it is cut to the amount that makes the pressures equal: with 100 mol in a
// volume of 1 and none in a volume of 3, 75 mol move and both hold 25 per unit of volume.
TEST_F(FluidSystemTest, OneFrameOfTransfer) {
    struct Case {
        const char* what;
        std::vector<Tank> tanks;
        std::vector<Link> links;
        float frame;
        std::vector<float> want;
        float scale = 1;
    };
    // Flow n = scale × dt × (R·T·(q1/V1 − q2/V2)) × π·w², R = 8.314, T = 300.
    const Case cases[] = {
        {"equal volumes: the flow (about 3918 mol) stops at the equal-pressure point",
         {{1, "C", 100}, {2, "C", 50}}, {{1, 2, Attached}}, 0.01f, {75, 75}},
        {"unequal volumes: it stops where the pressures are equal",
         {{1, "C", 100, 1}, {2, "C", 0, 3}}, {{1, 2, Attached}}, 0.01f, {25, 75}},
        {"flow runs back when the destination presses harder (0.70522 mol)",
         {{1, "C", 10, 1, 0.01f}, {2, "C", 100, 1, 0.01f}}, {{1, 2, Attached}}, 0.01f, {10.70522f, 99.29478f}},
        {"different volumes: pressure, not moles, decides (0.31343 mol); destination narrower",
         {{1, "C", 100, 2, 0.02f}, {2, "C", 10, 1, 0.01f}}, {{1, 2, Outlet}}, 0.01f, {99.68657f, 10.31343f}},
        {"the same with the source narrower",
         {{1, "C", 100, 2, 0.01f}, {2, "C", 10, 1, 0.02f}}, {{1, 2, Outlet}}, 0.01f, {99.68657f, 10.31343f}},
        {"transferScale scales the flow",
         {{1, "C", 100, 2, 0.01f}, {2, "C", 10, 1, 0.02f}}, {{1, 2, Outlet}}, 0.01f, {99.843285f, 10.156715f}, 0.5f},
        {"equal pressures exchange nothing",
         {{1, "C", 100, 2}, {2, "C", 50, 1}}, {{1, 2, Attached}}, 0.01f, {100, 50}},
        {"different compounds exchange nothing",
         {{1, "C", 100}, {2, "O", 0}}, {{1, 2, Outlet}}, 0.01f, {100, 0}},
        {"empty containers exchange nothing",
         {{1, "C", 0}, {2, "C", 0}}, {{1, 2, Outlet}}, 0.01f, {0, 0}},
        {"a pipe into an engine carries nothing",
         {{1, "C", 100}, {2, "C", 0, 1, 1, true}}, {{1, 2, Outlet}}, 0.01f, {100, 0}},
        {"an engine's own links carry nothing",
         {{1, "C", 100, 1, 1, true}, {2, "C", 0}}, {{1, 2, Outlet}, {1, 2, Attached}}, 0.01f, {100, 0}},
        {"the outlet side visits the pipe; pressure decides the direction",
         {{1, "C", 100}, {2, "C", 0}}, {{2, 1, Outlet}}, 0.01f, {50, 50}},
        {"an inlet's record alone carries nothing",
         {{1, "C", 100}, {2, "C", 0}}, {{2, 1, Inlet}}, 0.01f, {100, 0}},
        {"an attachment listed on both sides runs twice, once each way",
         {{1, "C", 100}, {2, "C", 50}}, {{1, 2, Attached}, {2, 1, Attached}}, 0.01f, {99.22257f, 50.77743f}, 1e-4f},
        {"links run in order: pipes first, then attachments",
         {{1, "C", 100}, {2, "C", 0}, {3, "C", 0}}, {{1, 3, Attached}, {1, 2, Outlet}}, 0.01f, {25, 50, 25}},
        {"a repeated id names the last part with it",
         {{1, "C", 100}, {2, "C", 0}, {2, "C", 0}}, {{1, 2, Attached}}, 0.01f, {50, 0, 50}},
        {"id 0 and unknown ids match nothing",
         {{1, "C", 100}, {2, "C", 0}}, {{1, 0, Outlet}, {1, 99, Attached}}, 0.01f, {100, 0}},
        {"sparse ids are found all the same",
         {{1000000, "C", 100}, {-7, "C", 50}, {5, "C", 0}}, {{1000000, -7, Attached}, {-7, 5, Outlet}}, 0.01f, {75, 37.5f, 37.5f}},
        {"a repeated sparse id names the last part with it",
         {{1000000, "C", 100}, {-7, "C", 0}, {-7, "C", 0}}, {{1000000, -7, Attached}}, 0.01f, {50, 0, 50}},
        {"a paused frame moves nothing", {{1, "C", 100}, {2, "C", 50}}, {{1, 2, Attached}}, 0.0f, {100, 50}},
        {"pressures that are not finite move nothing",
         {{1, "C", kInf}, {2, "C", kInf}}, {{1, 2, Attached}}, 0.01f, {kInf, kInf}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row gets a new scene, so ids and links from the row before cannot be matched.
        CoreTest::TearDown();
        SetUp();
        system->transferScale = c.scale;
        std::vector<pipeManager*> pms;
        for (const Tank& t : c.tanks) {
            PartSetup setup;
            setup.id = t.id;
            setup.formulas = {t.formula};
            setup.moles = {t.moles};
            setup.volume = t.volume;
            setup.width = t.width;
            setup.dryMass = 5;
            setup.engine = t.engine;
            pms.push_back(makePart(setup, craft));
            // No real update can give -1, so a mass that still reads -1 after the frame was never
            // written.
            part(pms.back()).actualMass = -1;
        }
        // Finds only the part that holds a link, and takes the first with that id, while the
        // system takes the last one. The rows with a repeated id use it only as a target, so the
        // two rules do not clash here.
        auto byId = [&](int id) {
            for (pipeManager* pm : pms)
                if (part(pm).id == id) return pm;
            return pms.front();
        };
        // The target id is stored as it stands, so 0 and 99 reach the system without a part behind
        // them. Parts are served in child order, each with its pipes before its attachments. The
        // sparse row shows it: the first tank evens out with the second at 75 before the second
        // shares with the third, giving 37.5 each. Had all pipes run first, the first tank would
        // end at 62.5.
        for (const Link& l : c.links) {
            pipeManager* from = byId(l.from);
            (l.kind == Outlet ? from->originPipeEnd_id
                              : l.kind == Attached ? from->connected_id : from->endPipeOrigin_id)
                .push_back(l.to);
        }
        // The pause is made with timeScale, while the forced frame time stays at 0.01, so the
        // frame does run but with no game time passing.
        if (c.frame == 0.0f) zelvar::Time::timeScale = 0.0f;
        zelvar::Time::forcedFrameTime = c.frame == 0.0f ? 0.01f : c.frame;

        frames(1);

        for (std::size_t i = 0; i < pms.size(); ++i) {
            const float q = pms[i]->fluidContent.moles[0];
            // Infinite amounts are compared for equality, because a tolerance check would subtract
            // infinity from infinity and fail on the result.
            if (std::isinf(c.want[i]))
                EXPECT_EQ(q, c.want[i]) << "tank " << i;
            else
                EXPECT_NEAR(q, c.want[i], 2e-5f * (1.0f + c.want[i])) << "tank " << i;
            // Every container that is not an engine has its mass brought up to date.
            const float mass = part(pms[i]).actualMass;
            // Engines are passed over and keep the marker of -1. The others get their dry mass
            // plus moles times molar mass, even in rows where nothing flows: 75 mol of C give 5 +
            // 75 x 12 = 905.
            if (pms[i]->typeOfEngine) {
                EXPECT_EQ(mass, -1.0f) << "tank " << i;
            } else if (!std::isinf(q)) {
                EXPECT_NEAR(mass, 5 + q * pipeManager::MolarMass(pms[i]->fluidContent.chemical_formula[0]),
                            1e-3f * (1.0f + mass))
                    << "tank " << i;
            }
        }
    }
}

// Ids are unique only within a craft, so the lookup must start afresh for each one. If it ran over
// all crafts, the id 2 would name a single part and one of the two empty tanks would get nothing.
TEST_F(FluidSystemTest, EveryCraftTradesWithinItselfOnly) {
    SceneObject* other = scene->createObject("Debris", crafts);
    // A craft with no parts and a child with no container are both put in the way; the transfer
    // has to pass over them and still serve the rest.
    scene->createObject("Empty craft", crafts);
    scene->createObject("a loose object without a container", craft);
    PartSetup a;
    a.id = 1;
    a.moles = {100};
    PartSetup b;
    b.id = 2;
    b.moles = {0};
    pipeManager* a1 = makePart(a, craft);
    pipeManager* b1 = makePart(b, craft);
    pipeManager* a2 = makePart(a, other);
    pipeManager* b2 = makePart(b, other);
    // Both crafts carry parts 1 and 2; each craft's 1 feeds only its own 2.
    a1->connected_id = {2};
    a2->connected_id = {2};
    frames(1);
    EXPECT_FLOAT_EQ(a1->fluidContent.moles[0], 50);
    EXPECT_FLOAT_EQ(b1->fluidContent.moles[0], 50);
    EXPECT_FLOAT_EQ(a2->fluidContent.moles[0], 50);
    EXPECT_FLOAT_EQ(b2->fluidContent.moles[0], 50);
}

TEST_F(FluidSystemTest, AmongManyPartsARepeatedIdNamesTheLastOne) {
    // Sparse ids, and many parts sharing each: the source part k (id 1000000 + k) feeds id
    // -(k % 5), which five empty parts each carry; only the last of them in child order fills.
    std::vector<pipeManager*> sources, sinks;
    for (int k = 0; k < 5; ++k) {
        PartSetup setup;
        setup.id = 1000000 + k;
        setup.moles = {100};
        sources.push_back(makePart(setup, craft));
        // For k = 0 this is id 0, which is matched like any other here because there are parts
        // that carry it.
        sources.back()->connected_id = {-k};
    }
    // Eight rounds over the ids 0 to -4 make 40 sinks, so each id is carried eight times.
    for (int copy = 0; copy < 8; ++copy)
        for (int k = 0; k < 5; ++k) {
            PartSetup setup;
            setup.id = -k;
            sinks.push_back(makePart(setup, craft));
        }
    frames(1);
    for (std::size_t i = 0; i < sinks.size(); ++i) {
        // The final round holds the last carrier of each id, at indices 35 to 39. Each takes half
        // of its source's 100 mol, and the 35 before it stay empty.
        const bool last = i >= sinks.size() - 5;
        EXPECT_FLOAT_EQ(sinks[i]->fluidContent.moles[0], last ? 50.0f : 0.0f) << "sink " << i;
    }
}

/// fluidTransfer called directly, to see which side's mass it updates.
TEST_F(FluidSystemTest, TransferUpdatesOnlyTheDestinationsMass) {
    // In a whole frame every container that is not an engine gets its mass updated, whatever
    // flows. Called by itself, fluidTransfer writes only the second part's mass, and only when the
    // compounds match and the flow is a number.
    struct Case {
        const char* what;
        Tank from, to;
        bool destinationUpdated;
    };
    const Case cases[] = {
        {"same compound", {1, "C", 100}, {2, "C", 50}, true},
        {"empty containers still update the destination", {1, "C", 0}, {2, "C", 0}, true},
        {"different compounds leave it alone", {1, "C", 100}, {2, "O", 50}, false},
        {"a flow that is not a number leaves it alone", {1, "C", kInf}, {2, "C", kInf}, false},
    };
    // No frame runs in this test, so the time step that the flow depends on has to be set by hand.
    zelvar::Time::deltaTime = 0.01f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto make = [&](const Tank& t) {
            PartSetup setup;
            setup.id = t.id;
            setup.formulas = {t.formula};
            setup.moles = {t.moles};
            setup.dryMass = 5;
            pipeManager* pm = makePart(setup, craft);
            part(pm).actualMass = -1;
            return pm;
        };
        pipeManager* pm1 = make(c.from);
        pipeManager* pm2 = make(c.to);
        system->fluidTransfer(*pm1, *pm2);
        // The source keeps its marker in every row, even in the first, where its moles change. A
        // caller that needs the source's mass must update it separately.
        EXPECT_EQ(part(pm1).actualMass, -1.0f);
        // Both rows that update the destination hold C, hence the 12. For the empty containers
        // this comes to the dry mass of 5 alone.
        if (c.destinationUpdated)
            EXPECT_FLOAT_EQ(part(pm2).actualMass, 5 + pm2->fluidContent.moles[0] * 12);
        else
            EXPECT_EQ(part(pm2).actualMass, -1.0f);
    }
}

// One part has no compound at all and the other has a compound but no amount. Each is linked with
// the full tank from both sides, so it is met both as source and as destination.
TEST_F(FluidSystemTest, ContainersWithoutAFirstCompoundAreLeftAlone) {
    PartSetup full;
    full.id = 1;
    full.moles = {100};
    PartSetup bare;
    bare.id = 2;
    bare.formulas = {};
    bare.moles = {};
    PartSetup noAmount;
    noAmount.id = 3;
    noAmount.moles = {};
    pipeManager* a = makePart(full, craft);
    pipeManager* b = makePart(bare, craft);
    pipeManager* c = makePart(noAmount, craft);
    a->connected_id = {2, 3};
    b->connected_id = {1};
    c->connected_id = {1};
    frames(1);
    // The whole vectors are compared, so the test also fails if an entry is added to a container
    // that had none.
    EXPECT_EQ(a->fluidContent.moles, std::vector<float>({100}));
    EXPECT_TRUE(b->fluidContent.moles.empty());
    EXPECT_TRUE(c->fluidContent.moles.empty());
}

// The flow is scale x dt x (p1 - p2) x pi x the smaller radius squared. The first row gives 0.01 x
// 100 x pi = 3.14159, and the fourth gives the same from 2 x 0.02 x 100 x pi x 0.25. The function
// sees pressures but no volumes, so it cannot stop at the balance point; fluidTransfer has to
// limit what it returns.
TEST_F(FluidSystemTest, MolesTransferredFormula) {
    struct Case {
        float p1, p2, r1, r2, dt, scale, want;
    };
    const Case cases[] = {
        {200, 100, 1, 2, 0.01f, 1, 3.1415927f},     // the smaller radius counts
        {200, 100, 2, 1, 0.01f, 1, 3.1415927f},
        {100, 200, 1, 1, 0.01f, 1, -3.1415927f},    // negative flows back
        {200, 100, 0.5f, 0.5f, 0.02f, 2, 3.1415927f},
        {200, 100, 1, 1, 0, 1, 0},                  // paused
    };
    for (const Case& c : cases) {
        zelvar::Time::deltaTime = c.dt;
        system->transferScale = c.scale;
        EXPECT_NEAR(system->molesTransferred(c.p1, c.p2, c.r1, c.r2), c.want, 1e-5f);
    }
}

// The field is read from JSON by its own name, so renaming it would break this test. The value
// 0.25 is exact in binary, which allows an exact comparison.
TEST_F(FluidSystemTest, TransferScaleIsATemplateValue) {
    std::string error;
    ASSERT_TRUE(zelvar::JsonRecord::readInto(zelvar::JsonRecord::Json::parse(R"({"transferScale": 0.25})"), *system, error))
        << error;
    EXPECT_EQ(system->transferScale, 0.25f);
}

} // namespace

// Starts with one full and one empty tank, linked at flight scale, and checks every frame of ten
// seconds. A small tank can lose more than its whole surplus in one step if the flow is not
// limited, and the propellant would then swing back and forth; the frame rates matter because a
// longer step moves more.
TEST_F(FluidSystemTest, StackedTanksEvenOutWithoutFlippingAtThirtyToSixtyFrames) {
    struct Size {
        float width, height;
    };
    struct Case {
        const char* what;
        Size a, b;
    };
    // Sizes from a typed-in sliver to the size bars' ends; the building accepts any positive size.
    const Case cases[] = {
        {"typed-in slivers", {0.05f, 0.05f}, {0.05f, 0.05f}},
        {"the size bars' smallest", {0.5f, 0.5f}, {0.5f, 0.5f}},
        {"the default tank", {0.625f, 1}, {0.625f, 1}},
        {"large", {5, 5}, {5, 5}},
        {"a sliver under a large tank", {0.05f, 0.05f}, {5, 5}},
        {"small and large", {0.5f, 0.5f}, {5, 5}},
    };
    constexpr float kPi = 3.1415927f;
    // When both tanks list each other the transfer runs twice in a frame, once from each side, so
    // the limit has to hold for the second pass as well.
    for (bool bothSides : {false, true})
    for (float fps : {30.0f, 60.0f})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(int(fps)) + " fps" +
                         (bothSides ? ", stacked (both list each other)" : ", piped (one side lists it)"));
            CoreTest::TearDown();
            SetUp();
            system->transferScale = FluidSystem::kFlightTransferScale;
            zelvar::Time::forcedFrameTime = 1.0f / fps;
            auto tank = [&](int id, Size s, float fill) {
                PartSetup setup;
                setup.id = id;
                setup.width = s.width;
                // The height is a half height, hence the factor 2: the default tank has 2 x pi x
                // 0.625 x 0.625 x 1, about 2.45.
                setup.volume = 2 * kPi * s.width * s.width * s.height;
                // The fill is in moles per unit of volume, so the full tank starts at the same
                // pressure whatever its size. The default tank gets about 245 mol.
                setup.moles = {fill * setup.volume};
                return makePart(setup, craft);
            };
            pipeManager* full = tank(1, c.a, 100);
            pipeManager* empty = tank(2, c.b, 0);
            full->connected_id = {2};
            if (bothSides) empty->connected_id = {1};
            const float V1 = part(full).actualVolume, V2 = part(empty).actualVolume;
            const float total = full->fluidContent.moles[0];
            float last = total;
            // Ten seconds of frames, 300 or 600 of them, so both rates cover the same time.
            for (int f = 0; f < int(fps) * 10; ++f) {
                frames(1);
                const float q1 = full->fluidContent.moles[0];
                const float q2 = empty->fluidContent.moles[0];
                // The source only ever drains and never drops below its balanced share: no
                // propellant flipping between the tanks, so no centre-of-mass jitter.
                ASSERT_LE(q1, last * (1 + 1e-6f)) << "frame " << f;
                // Moles over volume stands for pressure here, as both tanks share one compound and
                // temperature. The source may fall below the other tank by no more than a
                // thousandth of its starting value, which leaves room for rounding but not for a
                // reversal.
                ASSERT_GE(q1 / V1 - q2 / V2, -1e-3f * total / V1) << "frame " << f;
                // Nothing may be lost or created on the way, and without this check a tank that
                // merely leaked would pass the two above.
                ASSERT_NEAR(q1 + q2, total, 1e-4f * total);
                last = q1;
            }
            // At equal pressure the moles divide in proportion to the volumes. Two equal tanks
            // keep half each, while a sliver under a large tank keeps about a millionth and drains
            // almost completely.
            const float balanced = total * V1 / (V1 + V2);
            EXPECT_NEAR(full->fluidContent.moles[0], balanced, 0.01f * total) << "even after 10 s";
        }
}
