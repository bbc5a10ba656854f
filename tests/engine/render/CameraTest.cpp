/*
 * Checks that a camera's conversions between world space and screen pixels agree with one another
 * and with hand-worked points. A table of projections, poses and viewports feeds the parameterised
 * tests, which go from screen to world and back, the other way round, and along rays. Screen
 * points carry the depth along the view axis in z. Screen size and the active scene are static
 * state, so the fixtures reset what they touch after each test.
 */
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTarget.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zelvar;

namespace {

// The field of view is in degrees, size is half the height of an orthographic view, and rect is
// the viewport in fractions of the output.
struct CameraCase {
    const char* name;
    bool orthographic;
    float fov, size;
    Vec3 position, euler;
    Rect rect;
};

const CameraCase kCameras[] = {
    {"perspective at origin", false, 60, 5, {0, 0, 0}, {0, 0, 0}, {0, 0, 1, 1}},
    {"perspective turned and moved", false, 35, 5, {12, -3, 40}, {20, 135, 10}, {0, 0, 1, 1}},
    {"wide perspective in a half viewport", false, 100, 5, {-1, 2, 3}, {-45, 10, 0}, {0.5f, 0, 0.5f, 1}},
    {"orthographic", true, 60, 5, {0, 10, -20}, {30, 0, 0}, {0, 0, 1, 1}},
    {"orthographic turned in a corner viewport", true, 60, 128, {300, 1, -7}, {0, 270, 45}, {0.25f, 0.25f, 0.5f, 0.5f}},
};

class CameraTest : public ::testing::TestWithParam<CameraCase> {
protected:
    void SetUp() override {
        Screen::width = 1280;
        Screen::height = 720;
        const CameraCase& c = GetParam();
        SceneObject* o = scene.createObject("cam");
        o->setPosition(c.position);
        o->setEulerAngles(c.euler);
        cam = o->addComponent<Camera>();
        cam->orthographic = c.orthographic;
        cam->fieldOfView = c.fov;
        cam->orthographicSize = c.size;
        cam->rect = c.rect;
        cam->nearClipPlane = 0.1f;
        cam->farClipPlane = 1e7f;
    }
    void TearDown() override { Screen::resetStatics(); }
    // What one float step of the coordinates (about 1e-7 of their size) amounts to on screen
    // at depth z, plus a small fixed slack [px].
    float tolerance(float z) const {
        const Rect pr = cam->pixelRect();
        // Pixels per metre at depth z. With a height of 720 and a 60 degree view, z = 1 gives 720
        // / (2 * 0.577) = 624, so a camera at the origin is allowed 0.002 + 0.000001 * 1 * 624 =
        // 0.0026 px. The orthographic scale does not depend on depth: size 5 gives 720 / 10 = 72.
        float perMetre = cam->orthographic ? pr.height / (2.0f * cam->orthographicSize)
                                           : pr.height / (2.0f * z * std::tan(cam->fieldOfView * MathUtil::kDeg2Rad * 0.5f));
        return 2e-3f + 1e-6f * (cam->object()->position().magnitude() + z) * perMetre;
    }
    Scene scene{"camera"};
    Camera* cam = nullptr;
};

// Errors are relative to the size of what is measured.
void expectNear(Vec3 a, Vec3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_P(CameraTest, ScreenToWorldAndBackIsTheSamePoint) {
    const Rect pr = cam->pixelRect();
    const float depths[] = {0.1f, 1.0f, 37.5f, 5000.0f};
    for (float fx : {0.0f, 0.13f, 0.5f, 0.9f, 1.0f})
        for (float fy : {0.0f, 0.4f, 1.0f})
            for (float z : depths) {
                Vec3 screen{pr.x + fx * pr.width, pr.y + fy * pr.height, z};
                Vec3 world = cam->screenToWorldPoint(screen);
                Vec3 back = cam->worldToScreenPoint(world);
                // x and y are compared in pixels with z blanked out, because depth has its own
                // tolerance, which grows with z beyond 1: 0.5 at depth 5000.
                expectNear(Vec3{back.x, back.y, 0}, Vec3{screen.x, screen.y, 0}, tolerance(z));
                EXPECT_NEAR(back.z, z, 1e-4f * std::max(1.0f, z));
                // The depth is the distance along the view axis.
                EXPECT_NEAR(Vec3::dot(world - cam->object()->position(), cam->object()->forward()), z, 1e-3f * std::max(1.0f, z));
            }
}

TEST_P(CameraTest, WorldToScreenAndBackIsTheSamePoint) {
    const Vec3 offsets[] = {{0, 0, 10}, {1.5f, -2, 6}, {-30, 12, 400}, {0.01f, 0.02f, 0.5f}};
    for (Vec3 local : offsets) {
        // The offsets are in the camera's own frame, where z runs along the view, so local.z is
        // the depth expected on screen.
        Vec3 world = cam->object()->transformPoint(local);
        Vec3 screen = cam->worldToScreenPoint(world);
        EXPECT_NEAR(screen.z, local.z, 1e-3f * local.z);
        expectNear(cam->screenToWorldPoint(screen), world, 2e-4f * std::max(1.0f, local.z));
    }
}

TEST_P(CameraTest, RayThroughAScreenPointPassesThroughItsWorldPoints) {
    const Rect pr = cam->pixelRect();
    for (Vec2 s : {pr.center(), Vec2{pr.x + 3, pr.y + 5}, Vec2{pr.xMax() - 1, pr.yMax() - 40}}) {
        Ray ray = cam->screenPointToRay(s);
        EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-5f);
        Vec3 nearPoint = cam->screenToWorldPoint({s.x, s.y, cam->nearClipPlane});
        expectNear(ray.origin, nearPoint, 1e-3f);
        for (float z : {2.0f, 80.0f}) {
            Vec3 p = cam->screenToWorldPoint({s.x, s.y, z});
            // The point of the ray's line closest to p. The dot product gives the distance along
            // the ray only because direction has length 1, checked above; the gap between along
            // and p is how far the ray misses.
            Vec3 along = ray.origin + ray.direction * Vec3::dot(p - ray.origin, ray.direction);
            expectNear(along, p, 2e-3f * z);
        }
        if (cam->orthographic) expectNear(ray.direction, cam->object()->forward(), 1e-5f);
    }
    // Through the middle of the view the ray is the view axis.
    expectNear(cam->screenPointToRay(pr.center()).direction, cam->object()->forward(), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Projections, CameraTest, ::testing::ValuesIn(kCameras),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // GoogleTest allows only letters, digits and underscores here, so
                             // "perspective at origin" becomes "perspective_at_origin". The cast
                             // is needed because isalnum is undefined for negative char values.
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

class CameraFacts : public ::testing::Test {
protected:
    void TearDown() override {
        Screen::resetStatics();
        SceneManager::resetStatics();
    }
};

TEST_F(CameraFacts, KnownPointsLandWhereTheFieldOfViewSays) {
    Screen::width = 800;
    Screen::height = 600;
    Scene scene;
    Camera* cam = scene.createObject("c")->addComponent<Camera>();
    cam->fieldOfView = 90.0f; // the top edge of the view at depth d is d up
    // At depth 10 half the view is 10 high, so y = 10 lands on the top edge, 600. Half the width
    // is 10 * 800 / 600 = 13.33, which lands on 800 below.
    Vec3 top = cam->worldToScreenPoint({0, 10, 10});
    EXPECT_NEAR(top.x, 400.0f, 1e-3f);
    EXPECT_NEAR(top.y, 600.0f, 1e-2f);
    EXPECT_NEAR(top.z, 10.0f, 1e-5f);
    Vec3 right = cam->worldToScreenPoint({10.0f * 800.0f / 600.0f, 0, 10});
    EXPECT_NEAR(right.x, 800.0f, 1e-2f);
    cam->orthographic = true;
    cam->orthographicSize = 3.0f;
    // Half the height is 3 and half the width 3 * 800 / 600 = 4, so this is the lower left corner
    // at whatever depth.
    Vec3 o = cam->worldToScreenPoint({-4.0f, -3.0f, 50});
    EXPECT_NEAR(o.x, 0.0f, 1e-3f);
    EXPECT_NEAR(o.y, 0.0f, 1e-3f);
}

TEST_F(CameraFacts, TargetTextureSetsTheOutputSizeAndAZeroScreenStaysFinite) {
    Scene scene;
    Camera* cam = scene.createObject("c")->addComponent<Camera>();
    cam->targetTexture = std::make_shared<RenderTarget>(256, 128);
    EXPECT_EQ(cam->pixelRect(), (Rect{0, 0, 256, 128}));
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    // Without a target the size comes from Screen again, now 0 x 0, where a plain width / height
    // would be 0 / 0.
    cam->targetTexture.reset();
    Screen::width = 0;
    Screen::height = 0;
    Vec3 s = cam->worldToScreenPoint({1, 2, 3});
    Vec3 w = cam->screenToWorldPoint({0, 0, 5});
    Ray r = cam->screenPointToRay({0, 0});
    for (float v : {s.x, s.y, s.z, w.x, w.y, w.z, r.direction.x, r.direction.y, r.direction.z}) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(CameraFacts, MainCameraIsTheTaggedOneOfTheActiveScene) {
    SceneManager::registerScene("two cameras", [](Scene& s) {
        s.createObject("Side")->addComponent<Camera>();
        SceneObject* m = s.createObject("Player view");
        m->tag = "MainCamera";
        m->addComponent<Camera>();
    });
    ASSERT_TRUE(SceneManager::loadScene("two cameras"));
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_EQ(Camera::main()->object()->name, "Player view");
    Camera::main()->setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr); // the untagged one is not the main camera
}

} // namespace
