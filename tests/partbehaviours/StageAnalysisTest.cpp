// The stage figures a design shows in the building: checked against the rocket equation worked
// by hand from the parts' masses and the engines' figures, and against the example rocket flown
// in the flight's own physics.
#include "PartFlightFixture.h"

#include "partbehaviours/RocketEngine.h"
#include "partbehaviours/StageAnalysis.h"
#include "partbehaviours/StageRule.h"

#include <chrono>
#include <cmath>

using namespace zelvar;
using namespace ZelvarG;

namespace {

// Fixture for the stage figures. The expected values are worked from the same built parts and
// engine templates that the analysis reads, so a changed catalogue mass moves both sides together
// and only the arithmetic is under test.
class StageAnalysisTest : public PartFlightTest {
protected:
    /// A construction as the building holds it: catalogue parts, full tanks, pipes drawn.
    SceneObject* construct(const std::vector<PartSpec>& specs) {
        // Building mode is left on when this returns; the caller switches it off and destroys the
        // returned construction.
        CallScene::VABMode = true;
        SceneObject* construction = scene->createObject("Construction");
        for (const PartSpec& s : specs) {
            const int k = catalogue->indexOf(s.name);
            EXPECT_EQ(catalogue->part(std::size_t(k))->name, s.name);
            SceneObject* p = scene->instantiate(*catalogue->part(std::size_t(k)), construction);
            auto* v = p->getComponent<VABMode>();
            v->id = s.id;
            v->id_connected = s.links;
            p->setLocalPosition(s.pos);
            p->setLocalEulerAngles(s.rot);
            if (auto* pm = p->getComponent<pipeManager>()) {
                // Exactly one mole entry at 100 moles per unit of volume, so a volume of 2 gives
                // 200 moles. The mass update has to follow the filling, because massOf reads
                // actualMass and no frame runs in between.
                if (pm->typeOfTank) pm->fluidContent.moles.assign(1, v->actualVolume * 100.0f);
                pm->updateMass(*v);
            }
        }
        // Pipes need a second pass because a part may feed one listed after it, as pump 2 feeds
        // engine 3 below.
        for (const PartSpec& s : specs) {
            if (s.pipeTo == 0) continue;
            pipeManager* from = byId(construction, s.id)->getComponent<pipeManager>();
            pipeManager* to = byId(construction, s.pipeTo)->getComponent<pipeManager>();
            // Both ends record the link, with 0 meaning no pipe. Entry 0 is written on each side,
            // so the source needs an outlet and the target an inlet.
            from->originPipeEnd_id.assign(from->originPipe.size(), 0);
            to->endPipeOrigin_id.assign(to->endPipe.size(), 0);
            from->originPipeEnd_id[0] = s.pipeTo;
            to->endPipeOrigin_id[0] = s.id;
        }
        return construction;
    }
    // Looks at direct children only, each of which must carry VABMode. The helpers below use the
    // result at once, so their ids must exist in the construction.
    static SceneObject* byId(SceneObject* root, int id) {
        for (auto* c : root->children())
            if (c->getComponent<VABMode>()->id == id) return c;
        return nullptr;
    }
    /// Mass of the parts with these ids, as built [kg].
    static double massOf(SceneObject* root, std::initializer_list<int> ids) {
        double m = 0;
        for (int id : ids) m += byId(root, id)->getComponent<VABMode>()->actualMass;
        return m;
    }
    /// Propellant in a container [kg].
    static double propellant(SceneObject* root, int id) {
        const auto& f = byId(root, id)->getComponent<pipeManager>()->fluidContent;
        // Counts the first fluid only, which is enough because construct leaves tanks with a
        // single entry.
        return f.moles[0] * pipeManager::MolarMass(f.chemical_formula[0]);
    }
    /// Full-throttle thrust [N] and exhaust speed [m/s] of an engine template.
    void engine(const std::string& name, double& thrust, double& ve) const {
        const auto* e = catalogue->part(std::size_t(catalogue->indexOf(name)))->getComponent<RocketEngine>();
        // A liquid engine's full throttle is a command of 0.1, while a solid booster ignores the
        // throttle and runs at 1.
        const double power = e->SRB ? 1.0 : 0.1;
        thrust = power * e->Thrust;
        // Thrust over mass flow. The power scales both and cancels, so it is left out: Thrust
        // 200000, FlowRate 6 and 12 kg per mole give 200000 / 72, about 2778 m/s at any throttle.
        ve = e->Thrust / (double(e->FlowRate) * pipeManager::MolarMass(e->FuelType));
    }
};

// One stage worked by hand; parts is how many parts fire together in it.
struct Expected {
    std::string name;
    std::size_t parts;
    double massBefore, massAfter, deltaV, thrustToWeight;
};

} // namespace

TEST_F(StageAnalysisTest, StageFiguresMatchTheRocketEquationByHand) {
    constexpr double g = 9.81;
    double lifterF, lifterVe, vacF, vacVe, srbF, srbVe;
    engine("Lifter Engine", lifterF, lifterVe);
    engine("Vacuum Engine", vacF, vacVe);
    engine("Solid Booster Motor", srbF, srbVe);

    // The expectation is a function because the masses exist only once the construction is built.
    // It captures the engine figures above by reference, so the cases must not outlive this test.
    struct Case {
        const char* what;
        std::vector<PartSpec> specs;
        // Works the expected stages out of the built construction.
        std::function<std::vector<Expected>(SceneObject*)> expect;
    };
    const std::vector<Case> cases = {
        {"single stage: pod, tank, engine under it",
         {{"Command Pod", 1, {2}, {0, 1.55f, 0}}, {"C Fuel Tank", 2, {1, 3}, {0, 0, 0}}, {"Lifter Engine", 3, {2}, {0, -1.6f, 0}}},
         [&](SceneObject* c) {
             // Only the tank's propellant leaves, so the burnout mass still includes the pod, the
             // dry tank and the engine.
             const double m0 = massOf(c, {1, 2, 3}), m1 = m0 - propellant(c, 2);
             return std::vector<Expected>{{"Lifter Engine", 1, m0, m1, lifterVe * std::log(m0 / m1), lifterF / (m0 * g)}};
         }},
        {"two stages through a separator",
         {{"Command Pod", 1, {2}, {0, 4.0f, 0}},
          {"N Fuel Tank", 2, {1, 3}, {0, 2.7f, 0}},
          {"Vacuum Engine", 3, {2, 4}, {0, 1.5f, 0}},
          {"Stage Separator", 4, {3, 5}, {0, 1.0f, 0}},
          {"C Fuel Tank", 5, {4, 6}, {0, 0, 0}},
          {"Lifter Engine", 6, {5}, {0, -1.6f, 0}}},
         [&](SceneObject* c) {
             // The lifter burns tank 5 only; the tank above the separator stays full. Separation
             // then drops parts 4, 5 and 6, taking the mass from burnt to upper with no speed
             // gained.
             const double all = massOf(c, {1, 2, 3, 4, 5, 6}), burnt = all - propellant(c, 5);
             const double upper = massOf(c, {1, 2, 3}), upperDry = upper - propellant(c, 2);
             return std::vector<Expected>{
                 {"Lifter Engine", 1, all, burnt, lifterVe * std::log(all / burnt), lifterF / (all * g)},
                 {"Stage Separator", 1, burnt, upper, 0, 0},
                 {"Vacuum Engine", 1, upper, upperDry, vacVe * std::log(upper / upperDry), vacF / (upper * g)}};
         }},
        {"two side boosters fire together, then the core",
         {{"Command Pod", 1, {2}, {0, 1.55f, 0}},
          {"C Fuel Tank", 2, {1, 3, 4, 6}, {0, 0, 0}},
          {"Lifter Engine", 3, {2}, {0, -1.6f, 0}},
          {"Solid Booster Casing", 4, {2, 5}, {1.1f, -0.3f, 0}},
          {"Solid Booster Motor", 5, {4}, {1.1f, -1.85f, 0}},
          {"Solid Booster Casing", 6, {2, 7}, {-1.1f, -0.3f, 0}},
          {"Solid Booster Motor", 7, {6}, {-1.1f, -1.85f, 0}}},
         [&](SceneObject* c) {
             const double m0 = massOf(c, {1, 2, 3, 4, 5, 6, 7});
             // Two equal boosters double the thrust but not the exhaust speed, so srbVe enters
             // once. Nothing is jettisoned: the empty casings and motors still weigh on the core's
             // burn.
             const double m1 = m0 - propellant(c, 4) - propellant(c, 6), m2 = m1 - propellant(c, 2);
             return std::vector<Expected>{
                 {"Solid Booster Motor", 2, m0, m1, srbVe * std::log(m0 / m1), 2 * srbF / (m0 * g)},
                 {"Lifter Engine", 1, m1, m2, lifterVe * std::log(m1 / m2), lifterF / (m1 * g)}};
         }},
        {"an engine beside its tank reaches no propellant",
         {{"C Fuel Tank", 1, {2}, {0, 0, 0}}, {"Lifter Engine", 2, {1}, {0.6f, -1.6f, 0}}},
         [&](SceneObject* c) {
             // The engine still makes a stage, but with unchanged mass and no thrust.
             const double m0 = massOf(c, {1, 2});
             return std::vector<Expected>{{"Lifter Engine", 1, m0, m0, 0, 0}};
         }},
        {"a pipe from a fuel pump feeds an engine off the stack",
         {{"C Fuel Tank", 1, {2, 3}, {0, 0, 0}},
          {"Fuel Pump", 2, {1}, {0, 1.1f, 0}, {}, 3},
          {"Lifter Engine", 3, {1}, {0.9f, -1.6f, 0}}},
         [&](SceneObject* c) {
             const double m0 = massOf(c, {1, 2, 3}), m1 = m0 - propellant(c, 1);
             return std::vector<Expected>{{"Lifter Engine", 1, m0, m1, lifterVe * std::log(m0 / m1), lifterF / (m0 * g)}};
         }},
        {"an engine joined twice draws twice but pushes once",
         {{"C Fuel Tank", 1, {2, 3}, {0, 0, 0}},
          {"Fuel Pump", 2, {1}, {0, 1.1f, 0}, {}, 3},
          {"Lifter Engine", 3, {1}, {0, -1.6f, 0}}},
         [&](SceneObject* c) {
             const double m0 = massOf(c, {1, 2, 3}), m1 = m0 - propellant(c, 1);
             // Drawing from the tank above and through the pipe doubles the flow at the same
             // thrust, which halves the exhaust speed. With m0/m1 = 2 and 3000 m/s, the gain is
             // 1040 m/s instead of 2079, while thrust to weight is unchanged.
             return std::vector<Expected>{{"Lifter Engine", 1, m0, m1, lifterVe / 2 * std::log(m0 / m1), lifterF / (m0 * g)}};
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SceneObject* c = construct(k.specs);
        const std::vector<Expected> want = k.expect(c);
        const StageAnalysis::Result r = StageAnalysis::Analyse(StageAnalysis::FromCraft(*c));
        // Must stop the test on a mismatch, since the loop indexes both lists by the same i.
        ASSERT_EQ(r.stages.size(), want.size());
        double total = 0;
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(want[i].name);
            const StageAnalysis::Stage& s = r.stages[i];
            EXPECT_EQ(s.name, want[i].name);
            EXPECT_EQ(s.parts.size(), want[i].parts);
            EXPECT_NEAR(s.massBefore, want[i].massBefore, 0.01 * want[i].massBefore);
            EXPECT_NEAR(s.massAfter, want[i].massAfter, 0.01 * want[i].massAfter);
            // The small absolute term keeps a usable tolerance where the expected value is zero,
            // as for the separator.
            EXPECT_NEAR(s.deltaV, want[i].deltaV, 0.01 * want[i].deltaV + 1e-3);
            EXPECT_NEAR(s.thrustToWeight, want[i].thrustToWeight, 0.01 * want[i].thrustToWeight + 1e-4);
            total += want[i].deltaV;
        }
        EXPECT_NEAR(r.totalDeltaV, total, 0.01 * total + 1e-3);
        // Cases reuse the same part ids, so each construction goes before the next is built.
        scene->destroy(c);
        scene->flushDestroyed();
    }
    CallScene::VABMode = false;
}

// Compares the prediction made from the design with the same rocket flown stage by stage, each
// stage starting from the state the last one left.
TEST_F(StageAnalysisTest, TheExampleRocketFlownInSpaceGainsTheSpeedThePanelShows) {
    CallScene::VABMode = true;
    SceneObject* construction = scene->createObject("Construction");
    std::string error;
    ASSERT_TRUE(ExampleRocket::assemble(*catalogue, *construction, error)) << error;
    // Taken while the construction exists; afterwards only names, figures and part counts are read
    // from it.
    const StageAnalysis::Result predicted = StageAnalysis::Analyse(StageAnalysis::FromCraft(*construction));
    scene->destroy(construction);
    scene->flushDestroyed();
    CallScene::VABMode = false;
    ASSERT_EQ(predicted.stages.size(), 4u); // lifter, separator, vacuum engine, parachute
    // Fixed figures for the two burns catch a catalogue change that would shift prediction and
    // flight alike.
    EXPECT_NEAR(predicted.stages[0].deltaV, 1999, 10);
    EXPECT_NEAR(predicted.stages[2].deltaV, 3394, 10);

    // Far out, where Earth's pull is a few hundred-thousandths of a metre per second squared.
    buildWorld(4.0e8f);
    SceneObject* rocket = makeExample();
    // Lets the craft's total mass become current before the first comparison.
    frames(3);
    LoadRocket::ThrottlePower = 0.1f;
    const PartGravity* g = body(rocket);
    for (std::size_t k = 0; k < predicted.stages.size(); ++k) {
        const StageAnalysis::Stage& want = predicted.stages[k];
        SCOPED_TRACE(want.name);
        // The staging rule, asked on the flying craft, must choose the same stage as the analysis
        // did from the design.
        const StageRule::Stage stage = StageRule::NextStage(*rocket);
        ASSERT_EQ(stage.name, want.name);
        ASSERT_EQ(stage.parts.size(), want.parts.size());
        EXPECT_NEAR(g->totalMass, want.massBefore, 0.005f * want.massBefore);
        for (SceneObject* p : stage.parts) {
            // A click is only a request; the part takes it up in its own update, once frames run.
            vab(p)->ActivationClick = true;
            vab(p)->neverActivated = false;
        }
        // Read before any frame runs, so the gain covers the whole burn.
        const Vec3 v0 = g->totalVelocity;
        // Past the full-rate burn the last moles taper off within a few seconds.
        const int steps = int((want.burnTime + 8.0f) / 0.02f) + 2;
        frames(steps);
        const float gained = (g->totalVelocity - v0).magnitude();
        // The 0.5 m/s allowance matters for stages predicted to gain nothing, where the relative
        // part vanishes.
        EXPECT_NEAR(gained, want.deltaV, 0.01f * want.deltaV + 0.5f);
        EXPECT_NEAR(g->totalMass, want.massAfter, 0.005f * want.massAfter);
    }
}
