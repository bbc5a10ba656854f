// Earth drawn by the real renderer from the pad and from orbit: a sky that is blue above the
// horizon, ground below it, and from space a planet against black.
#include "engine/render/GlFixture.h"

#include "engine/core/Time.h"
#include "flight/RocketManagement.h"
#include "flight/SolarSystem.h"
#include "flight/gravity.h"
#include "planet/PlanetMaps.h"
#include "planet/PlanetSurfaceFactory.h"
#include "planet/PlanetTest2.h"

using namespace zelvar;

namespace {

class PlanetRenderTest : public zelvar::test::GlFixture {
protected:
    void TearDown() override {
        ZelvarG::RocketManagement::resetStatics();
        GlFixture::TearDown();
    }

    /// Earth with its surface and sky, the camera `altitude` above the pad looking `pitch`
    /// degrees below the horizon.
    Camera* earthView(float altitude, float pitch, Vec3 sunDir = Vec3{-0.5f, -0.6f, -0.6f}.normalized(), float yaw = 20.0f) {
        return bodyView("Earth", altitude, pitch, sunDir, yaw);
    }
    /// A body of the solar-system file, with its constants and its air as the file gives them.
    Camera* bodyView(const std::string& name, float altitude, float pitch, Vec3 sunDir, float yaw) {
        ZelvarG::SolarSystemDef system;
        std::string error;
        EXPECT_TRUE(ZelvarG::SolarSystem::load(ZelvarG::SolarSystem::defaultFile(), system, error)) << error;
        ZelvarG::BodyDef def;
        for (const auto& b : system.bodies)
            if (b.name == name) def = b;
        SceneObject* universe = scene->createObject("Zelvar_Universe");
        SceneObject* earth = scene->createObject(name, universe);
        earth->tag = "Planet";
        earth->setPosition({0, -(float(def.radius) + altitude), 0});
        auto* g = earth->addComponent<ZelvarG::gravity>();
        g->Radius = float(def.radius);
        g->OceanRadius = float(def.oceanRadius);
        g->HasAtmosphere = def.hasAtmosphere;
        g->AtmosphereHeight = float(def.atmosphereHeight);
        ZelvarG::PlanetLook look = ZelvarG::PlanetLook::forBody(name, *g);
        look.mapWidth = 512;
        look.mapHeight = 256;
        look.sky = def.sky;
        ZelvarG::buildPlanetSurface(*scene, *earth, look);
        ZelvarG::RocketManagement::RocketFocused = scene->createObject("Player");
        SceneObject* camObj = scene->createObject("Main Camera");
        camObj->setRotation(Quat::euler(pitch, yaw, 0.0f));
        Camera* cam = camObj->addComponent<Camera>();
        cam->nearClipPlane = 0.5f;
        cam->farClipPlane = 5.0e7f;
        cam->clearFlags = CameraClear::SolidColor;
        cam->backgroundColor = {1, 0, 1, 1}; // magenta: shows if the sky is not drawn
        addSun(sunDir);
        scene->find("sun")->name = "Sun";
        for (int i = 0; i < 200; ++i) {
            ++Time::frameCount;
            Time::deltaTime = 1.0f / 60.0f;
            scene->runUpdate();
            scene->runLateUpdate();
            scene->runDelayed();
            scene->flushDestroyed();
        }
        EXPECT_TRUE(earth->getComponent<ZelvarG::PlanetTest2>()->surfaceBuilt()) << name;
        return cam;
    }

    static Vec3 average(const Image& img, int y0, int y1, int x0 = 0, int x1 = -1) {
        Vec3 s;
        int n = 0;
        if (x1 < 0) x1 = img.width();
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n) {
                const uint8_t* p = img.pixel(x, y);
                s += Vec3{float(p[0]), float(p[1]), float(p[2])} / 255.0f;
            }
        return s / float(n);
    }
};

} // namespace

TEST_F(PlanetRenderTest, FromThePadTheSkyIsBlueAboveTheHorizonAndTheGroundBelowIsNot) {
    Camera* cam = earthView(2.0f, -5.0f);
    const Image img = renderToImage(*cam);
    EXPECT_EQ(renderer->stats().glErrors, 0);
    // Row 0 is the bottom of the picture; the horizon is a little below the middle.
    const Vec3 sky = average(img, kHeight * 3 / 4, kHeight);
    const Vec3 ground = average(img, 0, kHeight / 4);
    EXPECT_GT(sky.z, 0.3f);
    EXPECT_GT(sky.z, sky.x + 0.1f) << "blue, not grey or magenta";
    EXPECT_GT(sky.z, sky.y);
    EXPECT_LT(ground.z, ground.y) << "ground is green or brown, not sky";
    EXPECT_GT(ground.x + ground.y + ground.z, 0.05f) << "lit, not blank";
}

TEST_F(PlanetRenderTest, FromOrbitThePlanetIsDrawnBelowABlackSky) {
    Camera* cam = earthView(100000.0f, 25.0f);
    const Image img = renderToImage(*cam);
    const Vec3 space = average(img, kHeight - 8, kHeight);
    const Vec3 planet = average(img, 0, kHeight / 5);
    EXPECT_LT(space.x + space.y + space.z, 0.15f);
    EXPECT_GT(planet.x + planet.y + planet.z, 0.3f);
}

TEST_F(PlanetRenderTest, AtSunsetTheHorizonUnderTheSunIsRedAndTheZenithStaysBlue) {
    // The sun 0.3 degrees above the horizon, straight ahead (the camera looks along +z).
    const float e = 0.3f * 0.017453292f;
    Camera* cam = earthView(2.0f, -20.0f, -Vec3{0.0f, std::sin(e), std::cos(e)}, 0.0f);
    const Image img = renderToImage(*cam);
    // Just above the horizon (low in the picture, the camera looking 20 degrees up), beside the sun's glare.
    int horizonRow = -1;
    for (int y = 0; y < kHeight && horizonRow < 0; ++y) {
        const Vec3 g = average(img, y, y + 1, 0, kWidth / 8);
        const Vec3 above = average(img, y + 2, y + 3, 0, kWidth / 8);
        if (above.x + above.y + above.z > 3.0f * (g.x + g.y + g.z) + 0.05f) horizonRow = y + 2;
    }
    ASSERT_GE(horizonRow, 0) << "no horizon found";
    const Vec3 glow = average(img, horizonRow, horizonRow + 3, kWidth / 16, kWidth / 3);
    const Vec3 zenith = average(img, kHeight - 6, kHeight);
    EXPECT_GT(glow.x, glow.y * 1.3f) << "red or orange, not gold";
    EXPECT_GT(glow.x, glow.z * 1.8f);
    EXPECT_GT(zenith.z, zenith.x * 1.3f) << "blue, not grey or olive";
    EXPECT_GT(zenith.z, zenith.y * 1.1f);
    EXPECT_LT(zenith.x + zenith.y + zenith.z, average(img, horizonRow, horizonRow + 3).x * 3.0f) << "darker than the glow";
}

// Each body's air as its data makes it: Mars' dust butterscotch by day and blue around a setting
// sun.
TEST_F(PlanetRenderTest, MarsHasAButterscotchDayAndABlueSunset) {
    struct Case { const char* body; float sunElevation; const char* what; };
    for (const Case c : {Case{"Mars", 40.0f, "day"}, Case{"Mars", 0.5f, "sunset"}}) {
        SCOPED_TRACE(::testing::Message() << c.body << " " << c.what);
        const float e = c.sunElevation * 0.017453292f;
        // Looking 20 degrees up toward the sun's azimuth (straight ahead, +z).
        Camera* cam = bodyView(c.body, 2.0f, -20.0f, -Vec3{0.0f, std::sin(e), std::cos(e)}, 0.0f);
        const Image img = renderToImage(*cam);
        EXPECT_EQ(renderer->stats().glErrors, 0);
        const Vec3 upper = average(img, kHeight * 3 / 4, kHeight);
        // Around the sun at sunset: a patch beside the disc, above the horizon.
        const Vec3 nearSun = average(img, kHeight / 4, kHeight / 2, kWidth * 3 / 8, kWidth * 5 / 8);
        if (std::string(c.what) == "day") {
            EXPECT_GT(upper.x, upper.z * 1.4f) << "butterscotch, not blue";
            EXPECT_GT(upper.x, upper.y);
            EXPECT_GT(upper.x + upper.y + upper.z, 0.15f);
        } else {
            EXPECT_GT(nearSun.z, nearSun.x) << "blue around the sun";
        }
        scene.reset();
        scene = std::make_unique<Scene>("render test");
        ZelvarG::RocketManagement::resetStatics();
    }
}
