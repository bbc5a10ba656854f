// The map view's orbit line: its points lie on the craft's conic around the planet's map copy,
// start at the craft on a closed orbit and stop at the sphere of influence otherwise.
#include "FlightUiFixture.h"

#include "engine/render/LineRenderer.h"
#include "flight/KeplerMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zelvar;
using ZelvarG::KeplerMath;
using ZelvarG::KeplerZelvarRenderer;
using ZelvarG::LoadRocket;

namespace {

class KeplerZelvarRendererTest : public FlightUiTest {
protected:
    void SetUp() override {
        FlightUiTest::SetUp();
        renderer = scene->find("Orbits_Renderer")->getComponent<KeplerZelvarRenderer>();
        craft = makeCraft({{"Capsule", 0}}, 100000.0f);
        lr->ChangeViewMode(); // the markers live in the map view
    }
    /// The craft at `rel` from the planet's centre with velocity `v`, its elements from them.
    void fly(Vec3 rel, Vec3 v) {
        craft->setPosition(earth->position() + rel);
        auto* g = flightBody(craft);
        g->totalVelocity = v;
        g->OE = KeplerMath::FindKeplarianOrbitalElements({rel.x, rel.z, rel.y}, {v.x, v.z, v.y}, kMass * KeplerMath::G, "Earth");
        frames(1);
    }
    float mu() const { return kMass * KeplerMath::G; }
    /// The line's points in map units around the planet's map copy, scaled back to metres.
    std::vector<Vec3> pointsAroundPlanet() const {
        std::vector<Vec3> out;
        for (int i = 0; i < renderer->Renderer->positionCount(); ++i)
            out.push_back((renderer->Renderer->worldPosition(i) - earthMap->position()) / renderer->scaleFactor);
        return out;
    }
    /// The conic's second focus, relative to the planet [m].
    Vec3 secondFocus(float p) const { return KeplerMath::OrbitToWorldPosition({p, 0, 0}, flightBody(craft)->OE); }
    SceneObject* marker(int i) const { return find("Markers")->child(size_t(i)); }

    KeplerZelvarRenderer* renderer = nullptr;
    SceneObject* craft = nullptr;
};

TEST_F(KeplerZelvarRendererTest, AClosedOrbitIsDrawnFromTheCraftRoundAndBackOnTheEllipse) {
    const float r = kRadius + 100000.0f;
    // Faster than circular: an ellipse with the craft at periapsis, tilted out of every plane.
    const Vec3 rel = Vec3(0.3f, 1.0f, 0.2f).normalized() * r;
    const Vec3 v = Vec3::cross(rel, Vec3(0.1f, 0.2f, 1.0f)).normalized() * std::sqrt(mu() / r) * 1.1f;
    fly(rel, v);
    const auto& oe = flightBody(craft)->OE;
    ASSERT_LT(oe.Eccentricity, 1.0f);
    const auto pts = pointsAroundPlanet();
    ASSERT_EQ(int(pts.size()), renderer->segments + 1);
    const Vec3 F2 = secondFocus(2.0f * std::fabs(oe.SemiMajorAxis - oe.Periapsis));
    for (size_t i = 0; i < pts.size(); ++i) {
        SCOPED_TRACE(i);
        // On the ellipse: the distances to both foci add up to the major axis.
        EXPECT_NEAR((pts[i].magnitude() + (pts[i] - F2).magnitude()) / (2.0f * oe.SemiMajorAxis), 1.0f, 2e-4f);
    }
    EXPECT_NEAR(Vec3::distance(pts.front(), rel) / r, 0.0f, 2e-4f); // starts at the craft
    EXPECT_NEAR(Vec3::distance(pts.front(), pts.back()), 0.0f, 1e-3f);
    // The craft marker and the map camera's pivot sit on the craft's map position.
    const Vec3 m = rel * renderer->scaleFactor + earthMap->position();
    EXPECT_NEAR(Vec3::distance(find("CraftMarker")->position(), m), 0.0f, 1e-3f);
    EXPECT_NEAR(Vec3::distance(renderer->MapCamera->object()->parent()->position(), m), 0.0f, 1e-3f);
    // Both apsides are above ground: both markers may show (when in front of the map camera).
    EXPECT_EQ(marker(0)->activeSelf(), renderer->MapCamera->worldToScreenPoint(earthMap->position() + secondFocus(-oe.Periapsis) * renderer->scaleFactor).z > 0);
}

TEST_F(KeplerZelvarRendererTest, AnOrbitReachingPastTheSphereOfInfluenceIsCutAtItsEdge) {
    planet->GravityInfluenceDistance = 3.0e6f;
    const float r = kRadius + 100000.0f;
    const Vec3 rel(0, r, 0);
    fly(rel, {std::sqrt(mu() / r) * 1.3f, 0, 0}); // apoapsis far beyond 3000 km
    const auto& oe = flightBody(craft)->OE;
    ASSERT_LT(oe.Eccentricity, 1.0f);
    ASSERT_GT(oe.Apoapsis, planet->GravityInfluenceDistance);
    const auto pts = pointsAroundPlanet();
    ASSERT_EQ(int(pts.size()), renderer->segments);
    EXPECT_NEAR(pts.front().magnitude() / planet->GravityInfluenceDistance, 1.0f, 1e-3f);
    EXPECT_NEAR(pts.back().magnitude() / planet->GravityInfluenceDistance, 1.0f, 1e-3f);
    const Vec3 F2 = secondFocus(2.0f * std::fabs(oe.SemiMajorAxis - oe.Periapsis));
    float nearest = 1e30f;
    for (const Vec3& p : pts) {
        EXPECT_NEAR((p.magnitude() + (p - F2).magnitude()) / (2.0f * oe.SemiMajorAxis), 1.0f, 5e-4f);
        EXPECT_LE(p.magnitude(), planet->GravityInfluenceDistance * 1.001f);
        nearest = std::min(nearest, p.magnitude());
    }
    EXPECT_NEAR(nearest / oe.Periapsis, 1.0f, 1e-3f); // the arc passes through periapsis
    EXPECT_FALSE(marker(1)->activeSelf());            // no apoapsis on a cut orbit
}

TEST_F(KeplerZelvarRendererTest, AnEscapeTrajectoryIsAnArcThroughPeriapsisUpToTheSphere) {
    planet->GravityInfluenceDistance = 5.0e6f;
    const float r = kRadius + 150000.0f;
    fly({0, r, 0}, {std::sqrt(2.0f * mu() / r) * 1.2f, 0, 0});
    const auto& oe = flightBody(craft)->OE;
    ASSERT_GT(oe.Eccentricity, 1.0f);
    const auto pts = pointsAroundPlanet();
    ASSERT_EQ(int(pts.size()), renderer->segments);
    EXPECT_NEAR(pts.front().magnitude() / planet->GravityInfluenceDistance, 1.0f, 1e-3f);
    EXPECT_NEAR(pts.back().magnitude() / planet->GravityInfluenceDistance, 1.0f, 1e-3f);
    // On the hyperbola: the difference of the distances to the foci is the major axis.
    const Vec3 F2 = secondFocus(-2.0f * (oe.SemiMajorAxis + oe.Periapsis));
    for (const Vec3& p : pts) EXPECT_NEAR(std::fabs(p.magnitude() - (p - F2).magnitude()) / (2.0f * oe.SemiMajorAxis), 1.0f, 1e-3f);
    // The middle is periapsis, where the craft is now.
    const Vec3 mid = (pts[pts.size() / 2 - 1] + pts[pts.size() / 2]) * 0.5f;
    EXPECT_NEAR(mid.magnitude() / oe.Periapsis, 1.0f, 2e-3f);
    EXPECT_FALSE(marker(1)->activeSelf());
}

TEST_F(KeplerZelvarRendererTest, TheApsisAltitudesAreWrittenOnlyWhenTheirMarkersAreApart) {
    const float r = kRadius + 100000.0f;
    const Vec3 rel = Vec3(0.3f, 1.0f, 0.2f).normalized() * r;
    const Vec3 v = Vec3::cross(rel, Vec3(0.1f, 0.2f, 1.0f)).normalized() * std::sqrt(mu() / r) * 1.1f;
    fly(rel, v);
    auto label = [&](int i) { return marker(i)->getComponentInChildren<ui::Text>(true); };
    SceneObject* cam = renderer->MapCamera->object();
    const Vec3 near = cam->localPosition();
    struct Case {
        const char* what;
        float distanceFactor;
        bool written;
    };
    for (const Case c : {Case{"near: the orbit fills the view", 1.0f, true},
                         Case{"far: the orbit is a few pixels across", 2000.0f, false},
                         Case{"near again", 1.0f, true}}) {
        SCOPED_TRACE(c.what);
        cam->setLocalPosition(near * c.distanceFactor);
        frames(1);
        ASSERT_TRUE(marker(0)->activeSelf() && marker(1)->activeSelf()) << "both apsides in front of the camera";
        EXPECT_EQ(label(0)->enabled(), c.written);
        EXPECT_EQ(label(1)->enabled(), c.written);
    }
}

TEST_F(KeplerZelvarRendererTest, ASlowCraftHasNoLineNorMarkersButItsMarkerFollows) {
    fly({0, kRadius + 20.0f, 0}, {5, 0, 0});
    EXPECT_EQ(renderer->Renderer->positionCount(), 0);
    EXPECT_FALSE(marker(0)->activeSelf());
    EXPECT_FALSE(marker(1)->activeSelf());
    EXPECT_NEAR(Vec3::distance(find("CraftMarker")->position(), Vec3(0, kRadius + 20.0f, 0) * renderer->scaleFactor + earthMap->position()),
                0.0f, 1e-3f);
}

TEST_F(KeplerZelvarRendererTest, APeriapsisBelowTheSurfaceHidesItsMarker) {
    const float r = kRadius + 50000.0f;
    fly({0, r, 0}, {800, 300, 0});
    ASSERT_LT(flightBody(craft)->OE.Periapsis, kRadius);
    EXPECT_FALSE(marker(0)->activeSelf());
}

TEST_F(KeplerZelvarRendererTest, OrbitPointsOfDegenerateElementsAreNone) {
    KeplerZelvarRenderer::PathForm form;
    ZelvarG::OrbitalElements oe;
    oe.SemiMajorAxis = std::nanf("");
    EXPECT_TRUE(KeplerZelvarRenderer::OrbitPoints(oe, 1e6f, 1e-4f, 64, form).empty());
    EXPECT_EQ(form, KeplerZelvarRenderer::PathForm::None);
    oe = {};
    EXPECT_TRUE(KeplerZelvarRenderer::OrbitPoints(oe, 1e6f, 1e-4f, 64, form).empty());
}

} // namespace
