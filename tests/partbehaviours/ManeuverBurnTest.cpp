// A maneuver planned with the prediction and flown in the flight's physics: the burn time from
// the craft's engines and mass, and the apoapsis the burn leaves.
#include "PartFlightFixture.h"

#include "flight/TrajectoryPrediction.h"
#include "partbehaviours/RocketEngine.h"
#include "partbehaviours/StageAnalysis.h"

#include <cmath>
#include <cstdio>

using namespace zelvar;
using namespace ZelvarG;

namespace {
class ManeuverBurnTest : public PartFlightTest {};
}

TEST_F(ManeuverBurnTest, APlannedProgradeBurnGivesThePredictedApoapsis) {
    const float altitude = 100000.0f;
    buildWorld(altitude);
    const double mu = double(planet->M) * double(PartGravity::G);
    const double r1 = double(kRadius) + altitude;
    const float vc = float(std::sqrt(mu / r1));
    // A compact engine under a tank, laid on its side so that it pushes along +x, the orbit's
    // direction of motion at the top of Earth.
    CallScene::VABMode = true;
    SceneObject* construction = scene->createObject("Construction");
    for (const PartSpec& s : std::vector<PartSpec>{{"C Fuel Tank", 1, {2}, {0, 0, 0}}, {"Compact Engine", 2, {1}, {0, -1.25f, 0}}}) {
        SceneObject* p = scene->instantiate(*catalogue->part(std::size_t(catalogue->indexOf(s.name))), construction);
        vab(p)->id = s.id;
        vab(p)->id_connected = s.links;
        p->setLocalPosition(s.pos);
        if (auto* pm = p->getComponent<pipeManager>(); pm && pm->typeOfTank) pm->fluidContent.moles.assign(1, vab(p)->actualVolume * 100.0f);
    }
    SavedRocket build = ExampleRocket::record(*construction, "Orbiter");
    scene->destroy(construction);
    scene->flushDestroyed();
    CallScene::VABMode = false;
    SceneObject* craft = loader->InstantiateSpaceCraft(build.name, {}, {0, 0, -90}, {vc, 0, 0});
    for (auto& p : build.Parts) ASSERT_NE(loader->InstantiatePart(p, craft), nullptr);
    Utility::Utility::connectPipes(*scene);
    RocketManagement::RocketFocused = craft;
    ASSERT_LT((craft->rotation() * Vec3::up() - Vec3(1, 0, 0)).magnitude(), 1e-4f) << "engine pushes along +x";
    frames(2);

    PartGravity* g = body(craft);
    auto state = [&](DVec3& r, DVec3& v) {
        const Vec3 rel = craft->getComponent<RigidBody>()->worldCenterOfMass() - earth->position();
        r = DVec3(rel.x, rel.y, rel.z);
        v = DVec3(g->totalVelocity.x, g->totalVelocity.y, g->totalVelocity.z);
    };
    // The plan: 120 m/s prograde, centred on the burn, which starts now.
    const double dv = 120.0;
    const auto propulsion = StageAnalysis::CurrentPropulsion(StageAnalysis::FromCraft(*craft));
    EXPECT_NEAR(propulsion.thrust, 20000.0f, 1.0f) << "the compact engine at full throttle";
    EXPECT_NEAR(propulsion.massFlow, 7.2f, 0.01f);
    const float burn = StageAnalysis::BurnTime(float(dv), g->totalMass, propulsion);
    // Rocket equation by hand: m (1 - e^(-dv/ve)) / mdot.
    EXPECT_NEAR(burn, g->totalMass * (1 - std::exp(-dv / (20000.0 / 7.2))) / 7.2, 0.01);
    ASSERT_LT(burn, 30.0f);

    DVec3 r0, v0, rn, vn;
    state(r0, v0);
    TrajectoryPrediction::propagate(mu, r0, v0, burn / 2, rn, vn);
    double pe, ap;
    TrajectoryPrediction::apsides(mu, rn, vn + TrajectoryPrediction::burnVector(rn, vn, dv, 0, 0), pe, ap);

    LoadRocket::ThrottlePower = 0.1f;
    vab(part(craft, "Compact Engine"))->ActivationClick = true;
    frames(int(std::lround(burn / 0.02f)));
    LoadRocket::ThrottlePower = 0.0f;
    frames(2);
    DVec3 r, v;
    state(r, v);
    double flownPe, flownAp;
    TrajectoryPrediction::apsides(mu, r, v, flownPe, flownAp);
    EXPECT_NEAR(flownAp, ap, 0.01 * ap) << "predicted " << ap << ", flown " << flownAp;
    EXPECT_NEAR(g->OE.Apoapsis, ap, 0.01 * ap) << "as the telemetry reads it";
    EXPECT_GT(ap, r1 + 150000) << "the burn raised it by some 170 km";
    std::printf("apoapsis predicted %.0f m, flown %.0f m (telemetry %.0f m), burn %.2f s\n", ap, flownAp, double(g->OE.Apoapsis), double(burn));
}
