// The sun's turn and occlusion, the atmosphere's inputs, and the two small scenery components.
#include "PlanetFixture.h"

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "flight/gravity.h"
#include "planet/AFS.h"
#include "planet/ChooseRandomPlanet.h"
#include "planet/SimpleLOD.h"
#include "planet/SunLight.h"
#include "planet/SunVisibility.h"

#include <cmath>
#include <set>

using namespace ZelvarG;
using zelvar::SceneObject;
using zelvar::Vec3;

namespace {

// Builds small scenes of a camera, planets and a sun, steps them with frame(), and checks what the
// components wrote to nodes, camera and material. The helpers give nodes the names, tags and radii
// that the components work from. Time warp and the focused craft reach the components through
// RocketManagement's statics, so a test sets those before the frame that should see them.
class SunAndSkyTest : public ZelvarG::test::PlanetFixture {
protected:
    zelvar::Camera* camera(Vec3 at) {
        SceneObject* o = scene->createObject("Main Camera");
        o->tag = "MainCamera";
        o->setPosition(at);
        auto* c = o->addComponent<zelvar::Camera>();
        // The flare must be on from the start: the sun's turning depends on it, and the covering
        // test watches it being switched off and on.
        c->lensFlare = true;
        return c;
    }
    SceneObject* body(const char* name, Vec3 at, float radius) {
        SceneObject* o = scene->createObject(name);
        o->tag = "Planet";
        o->setPosition(at);
        o->addComponent<gravity>()->Radius = radius;
        return o;
    }
    /// The sun node shining along `dir`.
    SunVisibility* sun(Vec3 dir, float speed = 0.0f) {
        SceneObject* o = scene->createObject("Sun");
        o->setRotation(zelvar::Quat::lookRotation(dir));
        auto* s = o->addComponent<SunVisibility>();
        s->speed = speed;
        return s;
    }
};

} // namespace

TEST_F(SunAndSkyTest, TheSunTurnsWithFrameTimeAndWarp) {
    camera({0, 0, 0});
    SunVisibility* s = sun({0, 0, 1}, 1.0f);
    struct Case { float warp, dt, degrees; };
    // The expected angle is speed × dt × warp in degrees: 1 × 0.01 × 1000 = 10 for the second
    // case, and a warp of 0 stops the sun.
    for (const Case c : {Case{1, 0.5f, 0.5f}, Case{1000, 0.01f, 10.0f}, Case{0, 1.0f, 0.0f}}) {
        // Starting again from identity keeps the turns of successive cases from adding up.
        s->object()->setRotation(zelvar::Quat::identity());
        RocketManagement::SimulationTime = c.warp;
        frame(c.dt);
        // Turned about its own y axis: the forward axis swings toward +x.
        const Vec3 f = s->object()->forward();
        // With x first, atan2 gives 0 along +z and grows toward +x; the factor turns radians into
        // degrees.
        EXPECT_NEAR(std::atan2(f.x, f.z) * 57.29578f, c.degrees, 1e-3f) << c.warp;
    }
    // No main camera with a lens flare: the sun stands still.
    scene->find("Main Camera")->getComponent<zelvar::Camera>()->lensFlareBrightness = 0.0f;
    s->object()->setRotation(zelvar::Quat::identity());
    // The last case left the warp at 0, which would hold the sun still by itself; at 1 the missing
    // flare is the sole reason.
    RocketManagement::SimulationTime = 1;
    frame(1.0f);
    EXPECT_EQ(s->object()->forward(), (Vec3{0, 0, 1}));
}

TEST_F(SunAndSkyTest, APlanetCoversTheSunWithinItsAngularRadius) {
    zelvar::Camera* cam = camera({0, 0, 0});
    // Radius 100 at distance 200: 30 degrees. The planet is at +z; the sun shines toward the
    // camera from behind it at an angle from the planet's centre.
    body("Rock", {0, 0, 200}, 100.0f);
    struct Case { float degrees; bool covered; };
    // 29.5 and 30.5 lie on either side of asin(100 / 200) = 30 degrees. At 180 the sun is directly
    // behind the camera, opposite the planet.
    for (const Case c : {Case{0, true}, Case{29.5f, true}, Case{30.5f, false}, Case{90, false}, Case{180, false}}) {
        const float a = c.degrees * 0.017453292f;
        // The vector in brackets points from the camera to the sun; the light travels the other
        // way, hence the minus.
        SunVisibility* s = sun(-Vec3{std::sin(a), 0, std::cos(a)});
        EXPECT_EQ(s->SunCovered(), c.covered) << c.degrees;
        frame();
        // The camera is shared by all cases, so the flare must also come back: 29.5 degrees leaves
        // it off and 30.5 has to switch it on again.
        EXPECT_EQ(cam->lensFlare, !c.covered) << c.degrees;
        // Removed at once, so that the next case's sun is the only one writing to the flare.
        scene->destroy(s->object());
        scene->flushDestroyed();
    }
}

TEST_F(SunAndSkyTest, AnyPlanetInFrontCoversButACameraInsideOneIsNotCoveredByIt) {
    camera({0, 0, 0});
    body("Far", {0, 0, 5000}, 10.0f);     // 0.11 degrees: misses a sun 5 degrees off
    body("Around", {0, 0, 50}, 100.0f);   // the camera is inside this one
    // 0.0873 rad is 5 degrees. For the body around the camera, radius over distance is 100 / 50 =
    // 2, which has no arcsine, so that case needs its own handling.
    SunVisibility* s = sun(-Vec3{std::sin(0.0873f), 0, std::cos(0.0873f)});
    EXPECT_FALSE(s->SunCovered());
    // asin(100 / 300) is about 19.5 degrees, well over 5. The two bodies that do not cover the sun
    // must not end the search before this one.
    body("Near", {0, 0, 300}, 100.0f);
    EXPECT_TRUE(s->SunCovered());
}

TEST_F(SunAndSkyTest, SunLightAimsItsLightAtThePlayer) {
    SceneObject* player = scene->createObject("Player");
    player->setPosition({10, 0, 0});
    SceneObject* holder = scene->createObject("holder");
    SceneObject* light = scene->createObject("light");
    light->setPosition({0, 10, 0});
    auto* s = holder->addComponent<SunLight>();
    s->Light = light;
    frame();
    // Player was never assigned, so the component has to find the node itself.
    EXPECT_EQ(s->Player.get(), player);
    // From (0, 10, 0) to (10, 0, 0) the way is (10, −10, 0), which normalizes to the direction
    // expected here.
    EXPECT_LT((light->forward() - Vec3{1, -1, 0}.normalized()).magnitude(), 1e-5f);
}

TEST_F(SunAndSkyTest, AtmosphereInputsFollowTheCameraAndTheSun) {
    SceneObject* camObj = camera({0, 0, 7000})->object();
    SceneObject* sunObj = sun({0, 0, 1})->object();
    SceneObject* shell = scene->createObject("Atmosphere");
    auto* afs = shell->addComponent<AFS>();
    afs->material = std::make_shared<zelvar::Material>("atmosphere-sky");
    afs->drawSky = false;
    frame();
    auto& m = *afs->material;
    EXPECT_EQ(afs->mainCamera.get(), camObj);
    EXPECT_EQ(afs->sunLight.get(), sunObj);
    // No planet is set yet, so the position is taken as it stands: 7000, and 7000² = 49000000 for
    // the square.
    EXPECT_FLOAT_EQ(m.getFloat("_fCameraHeight"), 7000.0f);
    EXPECT_FLOAT_EQ(m.getFloat("_fCameraHeight2"), 49000000.0f);
    // The material wants the direction toward the sun, the reverse of the sun node's forward axis.
    EXPECT_EQ(m.getVector("_v4LightDir"), (zelvar::Vec4{0, 0, -1, 0}));
    EXPECT_EQ(m.getVector("_v4CameraPos"), (zelvar::Vec4{0, 0, 7000, 0}));
    struct Constant { const char* name; float value; };
    // Several values follow from others: _G2 is (−0.95)², _fScale is 1 / (6530.28 − 6371), and
    // _fScaleOverScaleDepth is four times _fScale. 6371² is 40589641, which a float can hold only
    // as 40589640.
    for (const Constant c : {Constant{"_fOuterRadius", 6530.28f}, {"_fInnerRadius2", 40589640.0f}, {"_fKrESun", 0.0375f},
                             {"_fKm4PI", 0.018849557f}, {"_fScale", 0.0062782606f}, {"_Samples", 4.0f}, {"_G", -0.95f},
                             {"_G2", 0.9025f}, {"_fScaleOverScaleDepth", 0.025113042f}})
        EXPECT_FLOAT_EQ(m.getFloat(c.name), c.value) << c.name;
    // This pow returns the reciprocal of the power: 0.65⁴ = 0.17850625, and 1 / 0.17850625 ≈
    // 5.602.
    EXPECT_NEAR(AFS::pow(0.65f, 4), 5.6020455f, 1e-5f);
    EXPECT_NEAR(AFS::pow(0.475f, 4), 19.643803f, 1e-4f);

    // With a planet the camera is taken from its centre, in units of an inner radius of 6371.
    SceneObject* earth = scene->createObject("Earth");
    earth->setPosition({0, -637100, 0});
    afs->planet = earth;
    afs->planetRadius = 637100.0f;
    camObj->setPosition({0, 10000, 0});
    frame();
    // The camera is 10000 + 637100 = 647100 from the centre; times 6371 / 637100 that makes 6471.
    EXPECT_NEAR(m.getFloat("_fCameraHeight"), 6471.0f, 0.01f);
    EXPECT_NEAR(m.getVector("_v4CameraPos").y, 6471.0f, 0.01f);
}

TEST_F(SunAndSkyTest, SimpleLODShowsItsFirstChildOnlyWhileTheCraftIsNear) {
    SceneObject* o = scene->createObject("far scenery");
    SceneObject* first = scene->createObject("detail", o);
    SceneObject* second = scene->createObject("other", o);
    o->addComponent<SimpleLOD>()->LODDistance = 100.0f;
    frame();
    EXPECT_TRUE(first->activeSelf()) << "no craft: unchanged";
    SceneObject* craft = scene->createObject("craft");
    RocketManagement::RocketFocused = craft;
    struct Case { float distance; bool shown; };
    // The limit itself counts as far, so 100.0 hides the child. The final 0 checks that a hidden
    // child is shown again.
    for (const Case c : {Case{99.9f, true}, Case{100.0f, false}, Case{250, false}, Case{0, true}}) {
        craft->setPosition({c.distance, 0, 0});
        frame();
        EXPECT_EQ(first->activeSelf(), c.shown) << c.distance;
        EXPECT_TRUE(second->activeSelf());
    }
}

TEST_F(SunAndSkyTest, ChooseRandomPlanetActivatesOneChildUniformly) {
    std::set<std::string> seen;
    // With three equally likely options, the chance that 60 draws miss one of them is about 3 ×
    // (2/3)^60, below one in a billion.
    for (int k = 0; k < 60; ++k) {
        SceneObject* holder = scene->createObject("choice");
        // All options start inactive, so whatever is active afterwards was switched on by the
        // component.
        for (int i = 0; i < 3; ++i) scene->createObject("option " + std::to_string(i), holder)->setActive(false);
        // No frame is run before the count, so the choice has to be made while the component is
        // being added.
        holder->addComponent<ChooseRandomPlanet>();
        int active = 0;
        for (size_t i = 0; i < 3; ++i)
            if (holder->child(i)->activeSelf()) {
                ++active;
                seen.insert(holder->child(i)->name);
            }
        EXPECT_EQ(active, 1);
    }
    EXPECT_EQ(seen.size(), 3u);
}
