/*
 * Checks pipe tubes first as bare geometry from Pipe::TubeMesh, then as components that a
 * pipeManager sets up on a part. In the component tests PointB, and the width where it matters,
 * are set before ConnectPoints, which puts a mesh in the tube's MeshFilter and writes a mass and a
 * volume to the part. The tubes of one part share that single mass and volume, so the order of the
 * ConnectPoints calls decides what remains.
 */
#include "assembly/Pipe.h"

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "partbehaviours/PartFixture.h"

#include <numbers>
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>

namespace {

using ZelvarG::Pipe;
using ZelvarG::pipeManager;
using zelvar::Vec3;


// Vertices 0 to F-1 form the ring at a and F to 2F-1 the ring at b, with i and F + i on one line
// along the tube. Each of the F faces is two triangles, so 6 faces give 12 vertices and 36
// indices.
TEST(PipeMesh, AnOpenTubeOfRingsAroundTheSegment) {
    struct Case {
        Vec3 a, b;
        int faces;
        float radius;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 2, 0}, 6, 0.15f},       // straight up
        {{1, 2, 3}, {4, -2, 3}, 12, 0.3f},      // sideways and down
        {{0, 0, 0}, {0, 0, 5}, 3, 0.1f},        // along z, the fewest faces
        {{-1, -1, -1}, {2, 3, 4}, 8, 0.05f},    // skew
        {{0, 0, 0}, {0, -3, 0}, 6, 0.15f},      // straight down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faces);
        const auto mesh = Pipe::TubeMesh(c.a, c.b, c.faces, c.radius);
        const auto F = static_cast<std::size_t>(c.faces);
        const Vec3 axis = (c.b - c.a).normalized();
        const float L = (c.b - c.a).magnitude();
        ASSERT_EQ(mesh->vertices().size(), 2 * F);
        ASSERT_EQ(mesh->triangles().size(), 6 * F);
        ASSERT_EQ(mesh->uvs().size(), 2 * F);
        ASSERT_EQ(mesh->normals().size(), 2 * F);
        const auto& v = mesh->vertices();
        for (std::size_t i = 0; i < F; ++i) {
            const Vec3 offset = v[i] - c.a;
            // Rings sit on the two ends, across the axis, at the radius, with equal angles.
            EXPECT_NEAR(Vec3::dot(offset, axis), 0.0f, 1e-5f);
            EXPECT_NEAR(offset.magnitude(), c.radius, 1e-5f);
            EXPECT_NEAR((v[F + i] - c.b - offset).magnitude(), 0.0f, 1e-5f);
            const Vec3 next = v[(i + 1) % F] - c.a;
            // Neighbouring offsets of length r, 2 pi / F apart, have the dot product r * r * cos(2
            // pi / F). With 6 faces and r = 0.15 that is 0.0225 * 0.5 = 0.01125; with 3 faces the
            // cosine is -0.5 and the product negative.
            EXPECT_NEAR(Vec3::dot(offset, next), c.radius * c.radius * std::cos(2 * std::numbers::pi_v<float> / c.faces), 1e-5f);
            // The faces look outward.
            EXPECT_GT(Vec3::dot(mesh->normals()[i], offset.normalized()), 0.5f);
            // u grows by radius / F per vertex, 0.025 for 6 faces at 0.15, while v is the distance
            // along the tube, from 0 at a to L at b.
            EXPECT_NEAR(mesh->uvs()[i].x, c.radius * i / F, 1e-6f);
            EXPECT_EQ(mesh->uvs()[i].y, 0.0f);
            EXPECT_NEAR(mesh->uvs()[F + i].y, L, 1e-5f);
        }
        // No end caps: every triangle spans both rings. A closed side wall: each ring edge
        // borders one triangle (the open ends), each edge along the tube two.
        const auto& t = mesh->triangles();
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
        for (std::size_t k = 0; k < t.size(); k += 3) {
            int onA = 0;
            for (int j = 0; j < 3; ++j) {
                onA += t[k + j] < F ? 1 : 0;
                const std::uint32_t p = t[k + j], q = t[k + (j + 1) % 3];
                // The smaller index goes first, so two triangles that run along an edge in
                // opposite directions count towards the same entry.
                ++edges[{std::min(p, q), std::max(p, q)}];
            }
            // A cap triangle would have all three corners on one ring, making onA 3 or 0.
            EXPECT_TRUE(onA == 1 || onA == 2) << "triangle " << k / 3;
        }
        // Looking up an edge that no triangle uses yields 0, so a gap in the wall fails the counts
        // below.
        auto uses = [&](std::uint32_t p, std::uint32_t q) { return edges[{std::min(p, q), std::max(p, q)}]; };
        const auto f = static_cast<std::uint32_t>(F);
        for (std::uint32_t i = 0; i < f; ++i) {
            const std::uint32_t n = (i + 1) % f;
            EXPECT_EQ(uses(i, n), 1) << "ring A edge " << i;
            EXPECT_EQ(uses(f + i, f + n), 1) << "ring B edge " << i;
            EXPECT_EQ(uses(i, f + i), 2) << "side edge " << i;
        }
        // The bounds hold both ends.
        const auto& bounds = mesh->bounds();
        // Extents are half sizes, so the centre minus and plus them gives the two opposite
        // corners.
        const Vec3 lo = bounds.center - bounds.extents, hi = bounds.center + bounds.extents;
        for (const Vec3 end : {c.a, c.b})
            for (int k = 0; k < 3; ++k) {
                EXPECT_LE(lo[k], end[k] + 1e-5f);
                EXPECT_GE(hi[k], end[k] - 1e-5f);
            }
    }
}

// With a equal to b there is no direction to build the rings across, so the mesh has to come out
// finite without one. Zero faces still return a mesh object, only an empty one.
TEST(PipeMesh, DegenerateTubes) {
    // Zero length: both rings coincide, but the ring is still a ring of the radius.
    const auto flat = Pipe::TubeMesh({1, 1, 1}, {1, 1, 1}, 6, 0.15f);
    ASSERT_EQ(flat->vertices().size(), 12u);
    for (const Vec3 p : flat->vertices()) EXPECT_NEAR((p - Vec3(1, 1, 1)).magnitude(), 0.15f, 1e-5f);
    for (const Vec3 n : flat->normals()) EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
    // No faces: nothing to draw.
    const auto none = Pipe::TubeMesh({0, 0, 0}, {0, 1, 0}, 0, 0.15f);
    EXPECT_TRUE(none->vertices().empty());
    EXPECT_TRUE(none->triangles().empty());
}

/// A part with two outlets and their tubes, as the container builds them.
class PipeTest : public PartTest {
protected:
    // The outlets are points in the part's own space, and tube i starts at outlet i. The dry mass
    // of 10 is the factor in the masses expected below.
    void SetUp() override {
        PartTest::SetUp();
        PartSetup setup;
        setup.tank = false;
        setup.dryMass = 10;
        setup.outlets = {{0, 1, 0}, {0.5f, 0, 0}};
        pm = makePart(setup);
    }
    Pipe& tube(int i) { return *pm->pipeConstructor[i]; }
    pipeManager* pm = nullptr;
};

// Mass is length * width * 10 and volume is pi * width * width * length. In the second row the
// tube runs from the outlet (0, 1, 0) to (3, 5, 0), a length of 5, which gives 5 * 0.15 * 10 =
// 7.5.
TEST_F(PipeTest, ConnectPointsDrawsTheTubeAndSetsThePartsMassAndVolume) {
    struct Case {
        Vec3 b;
        float width;
        float wantMass, wantVolume;
    };
    const Case cases[] = {
        {{0, 3, 0}, 0.15f, 2 * 0.15f * 10, std::numbers::pi_v<float> * 0.15f * 0.15f * 2}, // length 2: 0.3 × Mass
        {{3, 5, 0}, 0.15f, 5 * 0.15f * 10, std::numbers::pi_v<float> * 0.15f * 0.15f * 5},
        {{0, 1, 4}, 0.4f, 4 * 0.4f * 10, std::numbers::pi_v<float> * 0.4f * 0.4f * 4},
        {{0, 1, 0}, 0.15f, 0, 0},                                      // no length
    };
    auto& vab = part(pm);
    for (const Case& c : cases) {
        // The same tube is redrawn for every row, so each call must replace the earlier values:
        // the last row has to bring the mass from 16 back to 0.
        Pipe& p = tube(0);
        p.PointB = c.b;
        p.pipeWidth = c.width;
        p.ConnectPoints();
        EXPECT_NEAR(vab.actualMass, c.wantMass, 1e-5f);
        EXPECT_NEAR(vab.actualVolume, c.wantVolume, 1e-6f);
        const auto mesh = p.object()->getComponent<zelvar::MeshFilter>()->mesh;
        ASSERT_TRUE(mesh);
        ASSERT_EQ(mesh->vertices().size(), 12u);
        // Six faces put the ring at PointA in vertices 0 to 5 and the ring at PointB from 6 on, so
        // 0 and 6 are the first of each.
        EXPECT_NEAR((mesh->vertices()[0] - p.PointA).magnitude(), c.width, 1e-5f);
        EXPECT_NEAR((mesh->vertices()[6] - c.b).magnitude(), c.width, 1e-5f);
    }
}

TEST_F(PipeTest, TheTubeLinesUpWithTheOutletInTheWorld) {
    // The part is moved and turned before drawing, so a mesh built in world coordinates, or a tube
    // node with an offset of its own, would miss the outlet.
    pm->object()->setPosition({10, 0, -4});
    pm->object()->setRotation(zelvar::Quat::euler(0, 90, 0));
    Pipe& p = tube(1);
    p.PointB = {0.5f, 0, 3};
    p.ConnectPoints();
    const auto mesh = p.pipeMeshFilter->mesh;
    Vec3 ringA, ringB;
    for (int i = 0; i < 6; ++i) {
        // Six points evenly spaced on a circle average to its centre, which is where the tube's
        // axis meets that end.
        ringA += p.object()->transformPoint(mesh->vertices()[i]) / 6.0f;
        ringB += p.object()->transformPoint(mesh->vertices()[6 + i]) / 6.0f;
    }
    const Vec3 outlet = pm->object()->transformPoint(pm->originPipe[1]);
    const Vec3 end = pm->object()->transformPoint({0.5f, 0, 3});
    EXPECT_NEAR((ringA - outlet).magnitude(), 0.0f, 1e-4f);
    EXPECT_NEAR((ringB - end).magnitude(), 0.0f, 1e-4f);
}

// ConnectPoints overwrites the part's mass instead of adding to it: the lengths 2 and 1 give 3 and
// 1.5, never their sum of 4.5. Drawing the first tube again brings its 3 back.
TEST_F(PipeTest, TheTubeDrawnLastSetsTheMass) {
    tube(0).PointB = {0, 3, 0}; // length 2
    tube(1).PointB = {0.5f, 0, 1}; // length 1
    tube(0).ConnectPoints();
    tube(1).ConnectPoints();
    EXPECT_NEAR(part(pm).actualMass, 1 * 0.15f * 10, 1e-5f);
    tube(0).ConnectPoints();
    EXPECT_NEAR(part(pm).actualMass, 2 * 0.15f * 10, 1e-5f);
}

// Deleting clears only the mesh in the filter. PointB survives, so a second ConnectPoints needs no
// new end point.
TEST_F(PipeTest, DeletePipeHidesTheTubeAndKeepsMassAndVolume) {
    tube(0).PointB = {0, 3, 0};
    tube(0).ConnectPoints();
    const float mass = part(pm).actualMass, volume = part(pm).actualVolume;
    tube(0).DeletePipe();
    EXPECT_FALSE(tube(0).object()->getComponent<zelvar::MeshFilter>()->mesh);
    EXPECT_EQ(part(pm).actualMass, mass);
    EXPECT_EQ(part(pm).actualVolume, volume);
    // It can be drawn again.
    tube(0).ConnectPoints();
    EXPECT_TRUE(tube(0).object()->getComponent<zelvar::MeshFilter>()->mesh);
}

TEST_F(PipeTest, TubesAndMarkersCarryTheContainersMaterials) {
    // The materials have no shader because they are only compared by pointer; nothing is rendered
    // here.
    auto pipeMaterial = std::make_shared<zelvar::Material>(std::shared_ptr<zelvar::Shader>());
    auto pivotMaterial = std::make_shared<zelvar::Material>(std::shared_ptr<zelvar::Shader>());
    zelvar::SceneObject* o = scene->createObject("junction");
    // Kept inactive until the outlets, ends and materials are set, because activation is what
    // builds the tubes and markers from them.
    o->setActive(false);
    scene->createObject("collision", o);
    scene->createObject("model", o);
    // The pipes node has to be the third child: the tubes and markers are looked up under child 2.
    scene->createObject("pipes", o);
    o->addComponent<ZelvarG::VABMode>();
    auto* junction = o->addComponent<pipeManager>();
    junction->originPipe = {{0, 1, 0}};
    junction->endPipe = {{0, -1, 0}, {1, 0, 0}};
    junction->pipeMaterial = pipeMaterial;
    junction->pivotMaterial = pivotMaterial;
    o->setActive(true);

    zelvar::SceneObject* holder = o->child(2);
    // One tube for the single origin, then one marker for each of the two ends, in that order.
    ASSERT_EQ(holder->childCount(), 3u);
    zelvar::SceneObject* tubeNode = holder->child(0);
    EXPECT_EQ(tubeNode->getComponent<zelvar::MeshRenderer>()->material(), pipeMaterial);
    // The tube's own reference and the node's component must be the same filter, or a mesh set
    // through one would not show on the other.
    EXPECT_EQ(junction->pipeConstructor[0]->pipeMeshFilter.get(), tubeNode->getComponent<zelvar::MeshFilter>());
    EXPECT_FALSE(tubeNode->getComponent<zelvar::MeshFilter>()->mesh) << "nothing is drawn before a connection";
    for (int j = 1; j <= 2; ++j) {
        zelvar::SceneObject* pivot = holder->child(j);
        EXPECT_EQ(pivot->getComponent<zelvar::MeshRenderer>()->material(), pivotMaterial);
        const auto sphere = pivot->getComponent<zelvar::MeshFilter>()->mesh;
        ASSERT_TRUE(sphere);
        // A marker of radius 0.15 once scaled by 0.3.
        EXPECT_NEAR(sphere->bounds().extents.x * pivot->localScale().x, 0.15f, 1e-4f);
    }
}

} // namespace
