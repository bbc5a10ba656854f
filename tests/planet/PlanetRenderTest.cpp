// Earth drawn by the real renderer from the pad and from orbit: a sky that is blue above the
// horizon, ground below it, and from space a planet against black.
#include "engine/render/GlFixture.h"

#include "engine/core/Time.h"
#include "flight/RocketManagement.h"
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
    Camera* earthView(float altitude, float pitch) {
        SceneObject* universe = scene->createObject("Zelvar_Universe");
        SceneObject* earth = scene->createObject("Earth", universe);
        earth->tag = "Planet";
        earth->setPosition({0, -(637100.0f + altitude), 0});
        auto* g = earth->addComponent<ZelvarG::gravity>();
        g->Radius = 637100.0f;
        g->OceanRadius = 637050.0f;
        g->HasAtmosphere = true;
        ZelvarG::PlanetLook look = ZelvarG::PlanetLook::forBody("Earth", *g);
        look.mapWidth = 512;
        look.mapHeight = 256;
        ZelvarG::buildPlanetSurface(*scene, *earth, look);
        ZelvarG::RocketManagement::RocketFocused = scene->createObject("Player");
        SceneObject* camObj = scene->createObject("Main Camera");
        camObj->setRotation(Quat::euler(pitch, 20.0f, 0.0f));
        Camera* cam = camObj->addComponent<Camera>();
        cam->nearClipPlane = 0.5f;
        cam->farClipPlane = 5.0e7f;
        cam->clearFlags = CameraClear::SolidColor;
        cam->backgroundColor = {1, 0, 1, 1}; // magenta: shows if the sky is not drawn
        addSun(Vec3{-0.5f, -0.6f, -0.6f}.normalized());
        scene->find("sun")->name = "Sun";
        for (int i = 0; i < 200; ++i) {
            ++Time::frameCount;
            Time::deltaTime = 1.0f / 60.0f;
            scene->runUpdate();
            scene->runLateUpdate();
            scene->runDelayed();
            scene->flushDestroyed();
        }
        EXPECT_TRUE(earth->getComponent<ZelvarG::PlanetTest2>()->surfaceBuilt());
        return cam;
    }

    static Vec3 average(const Image& img, int y0, int y1) {
        Vec3 s;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.width(); ++x, ++n) {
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
