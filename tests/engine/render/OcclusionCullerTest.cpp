#include "engine/render/OcclusionCuller.h"

#include "engine/math/MathUtil.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace zelvar;

namespace {

// A camera at the origin looking along +z onto a 160 x 120 screen (a 40 x 30 buffer).
constexpr int kW = 160, kH = 120;
constexpr float kFov = 60.0f, kNear = 0.1f;
const float kP = 1.0f / std::tan(kFov * 0.5f * MathUtil::kDeg2Rad) / (float(kW) / float(kH)); // x scale of the projection

// World x at depth z that lands on screen pixel column `px` (a fraction of a pixel allowed).
float worldX(float px, float z) { return (px / (float(kW) * 0.5f) - 1.0f) * z / kP; }

Bounds box(Vec3 lo, Vec3 hi) { return Bounds::fromMinMax(lo, hi); }

// Several meshes in one, each moved by its offset.
std::shared_ptr<Mesh> merged(std::vector<std::pair<std::shared_ptr<Mesh>, Vec3>> parts) {
    auto m = std::make_shared<Mesh>();
    std::vector<Vec3> v;
    std::vector<uint32_t> t;
    for (auto& [one, at] : parts) {
        const uint32_t base = uint32_t(v.size());
        for (Vec3 p : one->vertices()) v.push_back(p + at);
        for (uint32_t i : one->triangles()) t.push_back(base + i);
    }
    m->setVertices(v);
    m->setTriangles(t);
    return m;
}

// The mesh with `extra` vertices more that no triangle uses.
std::shared_ptr<Mesh> padded(std::shared_ptr<Mesh> m, size_t extra) {
    std::vector<Vec3> v = m->vertices();
    v.resize(v.size() + extra, Vec3{0, 0, 0});
    std::vector<uint32_t> t = m->triangles();
    m->setVertices(v);
    m->setTriangles(t);
    return m;
}

// A unit box with one corner pushed in towards the middle: closed, but no longer convex.
std::shared_ptr<Mesh> dentedBox() {
    auto m = MeshBuilder::box({1, 1, 1});
    std::vector<Vec3> v = m->vertices();
    for (Vec3& p : v)
        if (p == Vec3{0.5f, 0.5f, 0.5f}) p = {0.1f, 0.1f, 0.1f};
    m->setVertices(v);
    m->setTriangles(std::vector<uint32_t>(m->triangles()));
    return m;
}

class OcclusionCullerTest : public ::testing::Test {
protected:
    void SetUp() override {
        culler.begin(Mat4::perspective(kFov, float(kW) / float(kH), kNear, 1000.0f), {0, 0, 0}, kNear, kW, kH);
    }

    // An occluding slab from (x0, y0) to (x1, y1) whose face nearest the camera is at z.
    void slab(float x0, float y0, float x1, float y1, float z, float depth = 1.0f) {
        const Vec3 size{x1 - x0, y1 - y0, depth}, centre{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, z + depth * 0.5f};
        meshes.push_back(MeshBuilder::box(size));
        const OcclusionCuller::Proxy* p = culler.proxyFor(*meshes.back());
        ASSERT_NE(p, nullptr);
        culler.addOccluder(*p, Mat4::translate(centre), Bounds{centre, size * 0.5f});
    }

    OcclusionCuller culler;
    std::vector<std::shared_ptr<Mesh>> meshes;
};

TEST(OcclusionCullerShapes, OnlyClosedConvexSolidsWithOutwardFacesQualify) {
    auto inverted = [](std::shared_ptr<Mesh> m) {
        std::vector<uint32_t> t = m->triangles();
        for (size_t i = 0; i + 2 < t.size(); i += 3) std::swap(t[i + 1], t[i + 2]);
        m->setTriangles(t);
        return m;
    };
    auto withoutFace = [](std::shared_ptr<Mesh> m) {
        std::vector<uint32_t> t = m->triangles();
        t.resize(t.size() - 6);
        m->setTriangles(t);
        return m;
    };
    auto box = [] { return MeshBuilder::box({1, 1, 1}); };
    auto body = MeshBuilder::cylinder(0.6f, 0.6f, 2, 24);
    struct Case {
        std::string name;
        std::shared_ptr<Mesh> mesh;
        bool convex;
        /// Triangles of the pieces that may occlude (0: it is no occluder).
        size_t occluding;
    };
    const Case cases[] = {
        {"box (corners repeated per face)", MeshBuilder::box({2, 1, 3}), true, 12},
        {"sphere (rows meet at the poles)", MeshBuilder::sphere(1, 24, 16), true, MeshBuilder::sphere(1, 24, 16)->farTriangles().size() / 3},
        {"capped cylinder", MeshBuilder::cylinder(1, 1, 2, 40), true, 40 * 4},
        {"capped cone frustum", MeshBuilder::cylinder(1, 0.4f, 1.5f, 32), true, 32 * 4},
        {"open bell", MeshBuilder::cylinder(1, 0.3f, 1.2f, 32, false), false, 0},
        {"box missing a face", withoutFace(box()), false, 0},
        {"box turned inside out", inverted(box()), false, 0},
        {"box with a corner dented in", dentedBox(), false, 0},
        {"a single flat plane", MeshBuilder::plane(2, 2, 2), false, 0},
        {"a box among more vertices than are worth analysing", padded(box(), OcclusionCuller::kMaxVertices), true, 0},
        {"two boxes side by side: each its own piece", merged({{box(), {0, 0, 0}}, {box(), {1.5f, 0, 0}}}), false, 24},
        {"a tank's body with an open band round it: the body alone",
         merged({{body, {0, 0, 0}}, {MeshBuilder::cylinder(0.62f, 0.62f, 0.1f, 24, false), {0, 0.5f, 0}}}), false, 24 * 4},
        {"a bell with a small closed pipe: too small a share", merged({{MeshBuilder::cylinder(1, 0.3f, 1.2f, 32, false), {0, 0, 0}},
                                                                      {MeshBuilder::cylinder(0.05f, 0.05f, 0.2f, 8), {0, 0.7f, 0}}}), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OcclusionCuller::convexClosed(c.mesh->vertices(), c.mesh->triangles()), c.convex);
        OcclusionCuller culler;
        const OcclusionCuller::Proxy* p = culler.proxyFor(*c.mesh);
        EXPECT_EQ(p ? p->triangles : 0, c.occluding);
    }
}

TEST(OcclusionCullerShapes, TheProxyIsTheCoarsestFormAndFollowsTheMeshsChanges) {
    auto sphere = MeshBuilder::sphere(1, 48, 32);
    ASSERT_FALSE(sphere->farTriangles().empty());
    OcclusionCuller culler;
    const OcclusionCuller::Proxy* p = culler.proxyFor(*sphere);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->pieces.size(), 1u);
    EXPECT_EQ(p->pieces[0].triangles.size(), sphere->farTriangles().size());
    for (const Vec3& v : p->pieces[0].vertices) EXPECT_NEAR(v.magnitude(), 1.0f, 1e-4f);

    // Dented: no longer convex, so no longer an occluder.
    std::vector<Vec3> v = sphere->vertices();
    v[v.size() / 2] = v[v.size() / 2] * 0.5f;
    sphere->setVertices(v);
    sphere->setTriangles(std::vector<uint32_t>(sphere->triangles()));
    EXPECT_EQ(culler.proxyFor(*sphere), nullptr);
}

TEST_F(OcclusionCullerTest, BoxesBehindAWallAreHiddenAndEverythingUncertainStaysVisible) {
    slab(-3, -3, 3, 3, 10); // covers the middle of the screen
    culler.finishOccluders();
    ASSERT_EQ(culler.occludersDrawn(), 1);
    // The wall's silhouette edge on the right (its near face) and one screen pixel beyond it.
    const float edgePx = (kP * 3.0f / 10.0f + 1.0f) * float(kW) * 0.5f;
    const float peekX = worldX(edgePx + 1.0f, 19.5f);
    struct Case {
        std::string name;
        Bounds b;
        bool hidden;
    };
    const Case cases[] = {
        {"small box behind", box({-0.5f, -0.5f, 19.5f}, {0.5f, 0.5f, 20.5f}), true},
        {"wide box behind, many pixels", box({-4, -4, 30}, {4, 4, 31}), true},
        {"box peeking out one pixel", box({0, -0.5f, 19.5f}, {peekX, 0.5f, 20.5f}), false},
        {"box in front", box({-0.5f, -0.5f, 5}, {0.5f, 0.5f, 6}), false},
        {"box reaching in front of the wall", box({-0.5f, -0.5f, 9}, {0.5f, 0.5f, 20}), false},
        {"box crossing the near plane", box({-0.5f, -0.5f, -0.2f}, {0.5f, 0.5f, 20}), false},
        {"box behind the camera", box({-0.5f, -0.5f, -5}, {0.5f, 0.5f, -4}), false},
        {"the wall itself", box({-3, -3, 10}, {3, 3, 11}), false},
        {"box touching the wall's face", box({-1, -1, 10}, {1, 1, 12}), false},
        {"box from inside the wall on", box({-1, -1, 10.5f}, {1, 1, 12}), true},
        {"box beside the wall", box({9, -0.5f, 19.5f}, {10, 0.5f, 20.5f}), false},
        {"box with no finite size", Bounds{{0, 0, 20}, {NAN, 1, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(culler.hidden(c.b), c.hidden);
    }
}

TEST_F(OcclusionCullerTest, ACameraInsideAnOccluderOrAMirroredOneHidesNothing) {
    slab(-3, -3, 3, 3, -0.5f, 2.0f); // the camera stands inside it: the GPU culls its inside away
    meshes.push_back(MeshBuilder::box({6, 6, 1}));
    const OcclusionCuller::Proxy* p = culler.proxyFor(*meshes.back());
    ASSERT_NE(p, nullptr);
    culler.addOccluder(*p, Mat4::translate({0, 0, 10.5f}) * Mat4::scale({-1, 1, 1}), Bounds{{0, 0, 10.5f}, {3, 3, 0.5f}});
    culler.finishOccluders();
    EXPECT_FALSE(culler.hidden(box({-0.5f, -0.5f, 19.5f}, {0.5f, 0.5f, 20.5f})));
    EXPECT_FALSE(culler.hidden(box({-2, -2, 1.8f}, {2, 2, 2.0f})));
}

TEST_F(OcclusionCullerTest, AFloorCutByTheNearPlaneHidesOnlyWhatLiesBehindItsTop) {
    // The camera 5 cm above a floor reaching behind it: along the bottom of the screen the near
    // plane cuts the floor open and the view goes through its inside.
    slab(-20, -20, 20, -0.05f, -5, 35);
    culler.finishOccluders();
    ASSERT_EQ(culler.occludersDrawn(), 1);
    EXPECT_TRUE(culler.hidden(box({-1, -3, 10}, {1, -2, 11}))) << "under the floor, seen through its top";
    EXPECT_FALSE(culler.hidden(box({-2, -25, 38}, {2, -21, 60}))) << "under the floor, seen through the cut";
}

TEST_F(OcclusionCullerTest, ANarrowGapBetweenTwoOccludersKeepsWhatIsSeenThroughIt) {
    // The gap runs from screen column 80.5 to 81.5, inside buffer pixel 20 ([80, 84)) but not
    // over its centre (82): sampling pixel centres would call the pixel covered.
    const float zf = 9.5f; // the slabs' near faces; the gap's left edge is the left slab's near face,
    const float xL = worldX(80.5f, zf);           // the right one's edge the right slab's far face
    const float xR = worldX(81.5f, zf + 1.0f);
    slab(-4, -3, xL, 3, zf);
    slab(xR, -3, 4, 3, zf);
    culler.finishOccluders();
    ASSERT_EQ(culler.occludersDrawn(), 2);
    // A post behind, seen only through the gap (columns 80.7 to 81.3).
    const Bounds post = box({worldX(80.7f, 20.1f), -1, 19.9f}, {worldX(81.3f, 19.9f), 1, 20.1f});
    EXPECT_FALSE(culler.hidden(post));
    // Whereas a post behind either slab is hidden.
    EXPECT_TRUE(culler.hidden(box({worldX(60, 20.1f), -1, 19.9f}, {worldX(62, 19.9f), 1, 20.1f})));
    EXPECT_TRUE(culler.hidden(box({worldX(100, 20.1f), -1, 19.9f}, {worldX(102, 19.9f), 1, 20.1f})));
}

TEST_F(OcclusionCullerTest, ASmallHoleAmongManyCoveredPixelsKeepsALargeBoxVisible) {
    // Four slabs around a hole of about three buffer pixels in the middle of the screen.
    const float z = 10.0f, h = 0.5f;
    slab(-4, -4, 4, -h, z);
    slab(-4, h, 4, 4, z);
    slab(-4, -h, -h, h, z);
    slab(h, -h, 4, h, z);
    culler.finishOccluders();
    ASSERT_EQ(culler.occludersDrawn(), 4);
    EXPECT_FALSE(culler.hidden(box({-5, -5, 40}, {5, 5, 41})));
    EXPECT_TRUE(culler.hidden(box({-5, 4, 40}, {5, 5, 41}))); // clear of the hole
}

TEST_F(OcclusionCullerTest, TheNearestOccluderWinsAndTurningItOffHidesNothing) {
    slab(-20, -20, 20, 20, 30); // far, filling the screen
    slab(-2, -2, 2, 2, 10);     // near, in front of its middle
    culler.finishOccluders();
    const Bounds between = box({-0.5f, -0.5f, 20}, {0.5f, 0.5f, 21});
    EXPECT_TRUE(culler.hidden(between));
    EXPECT_TRUE(culler.hidden(box({-10, -2, 40}, {10, 2, 41})));
    EXPECT_FALSE(culler.hidden(box({-8, -0.5f, 25}, {8, 0.5f, 26}))) << "wider than the near one, in front of the far";
    OcclusionCuller::enabled = false;
    EXPECT_FALSE(culler.hidden(between));
    OcclusionCuller::enabled = true;
}

} // namespace
