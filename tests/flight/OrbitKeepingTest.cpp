// Long flights without drawing: circular orbits around Earth and around the farthest moon kept
// over many orbits, analytically at 1000x and integrated at 10x.
#include "FlightFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ZelvarG::PartGravity;
using ZelvarG::RocketManagement;
using zelvar::SceneObject;

class OrbitKeepingTest : public FlightTest {};

TEST_F(OrbitKeepingTest, CircularOrbitsKeepTheirShapeUnderWarp) {
    struct Case {
        const char* body;
        double altitude;
        float warp;
        double orbits;
        // Analytic motion is exact on a circle up to the float rounding of the restored state
        // (measured 1e-7 of a); the integration (semi-implicit Euler, 0.2 s steps against
        // periods of 2000 and 4000 s) drifts by about 1.5e-6 of a and 4e-6 in e per orbit. The
        // tolerances leave ten times that: a drift of a metre a minute would break them.
        double aTolerance, eTolerance;
    } cases[] = {
        {"Earth", 100000, 1000, 10, 2e-5, 1e-4},
        {"Earth", 100000, 10, 1, 2e-5, 1e-4},
        {"Earth", 100000, 1, 1, 2e-5, 1e-4},
        {"Phobos", 30000, 1000, 10, 2e-5, 1e-4},
        {"Phobos", 30000, 10, 1, 2e-5, 1e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.body << " at " << c.warp << "x");
        SetUp();
        SceneObject* craft = orbitingCraft(c.body, c.altitude);
        auto* g = craft->getComponent<PartGravity>();
        frames(2);
        const double mu = this->mu(c.body);
        const auto [a0, e0] = conic(stateAround(craft, c.body), mu);
        const double period = 2.0 * 3.14159265358979 * std::sqrt(a0 * a0 * a0 / mu);
        RocketManagement::actualSimulationTime = c.warp;
        const int n = int(c.orbits * period / (0.02 * c.warp));
        double worst = 0;
        for (int i = 0; i < n; ++i) {
            frames(1);
            ASSERT_FALSE(craft->destroyPending());
            const zelvar::Vec3 p = craft->position();
            worst = std::max({worst, double(std::fabs(p.x)), double(std::fabs(p.y)), double(std::fabs(p.z))});
        }
        RocketManagement::actualSimulationTime = 1;
        frames(2); // back to normal speed: the state comes back from the elements
        const auto [a1, e1] = conic(stateAround(craft, c.body), mu);
        EXPECT_EQ(g->NearestPlanet->name, c.body);
        EXPECT_NEAR(a1 / a0, 1.0, c.aTolerance) << a0 << " -> " << a1;
        EXPECT_LT(std::fabs(e1 - e0), c.eTolerance) << e0 << " -> " << e1;
        // The rigid body carries at most 500 m/s per axis: one step past the threshold at most.
        EXPECT_LE(worst, double(clock->Threshold) + 0.02 * 500.0);
        TearDown();
    }
    SetUp();
}

} // namespace
