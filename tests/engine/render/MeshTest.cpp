/*
 * Checks the geometry MeshBuilder makes and what Mesh derives from it: normals, bounds, coarser
 * triangle lists and version numbers. Each shape in kSolids runs through the SolidTest checks,
 * which compare it with the corners given in that table. Hand-made meshes cover the flat square
 * with known normals, indices beyond 16 bits and versions across meshes. The last test uses a
 * Scene to see a renderer carry its mesh's bounds into world space.
 */
#include "engine/core/Scene.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace zelvar;

namespace {

struct SolidCase {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
    Vec3 min, max;
};

// Box sizes are full lengths, so {2, 4, 6} reaches from -1, -2, -3 to 1, 2, 3. Segment counts are
// multiples of four: a ring that starts on an axis then touches both x and both z extremes, which
// the exact bounds need.
const SolidCase kSolids[] = {
    {"box", [] { return MeshBuilder::box({2, 4, 6}); }, {-1, -2, -3}, {1, 2, 3}},
    {"sphere", [] { return MeshBuilder::sphere(1.5f, 24, 16); }, {-1.5f, -1.5f, -1.5f}, {1.5f, 1.5f, 1.5f}},
    {"cylinder", [] { return MeshBuilder::cylinder(1, 1, 3, 16); }, {-1, -1.5f, -1}, {1, 1.5f, 1}},
    {"cone", [] { return MeshBuilder::cylinder(2, 0, 1, 32); }, {-2, -0.5f, -2}, {2, 0.5f, 2}},
};

class SolidTest : public ::testing::TestWithParam<SolidCase> {};

// Every triangle's front (the left-handed clockwise rule the renderer culls by) faces away
// from the centre, and the given normals agree with it.
TEST_P(SolidTest, FrontFacesAndNormalsPointOutward) {
    auto m = GetParam().make();
    const auto& v = m->vertices();
    const auto& n = m->normals();
    ASSERT_EQ(n.size(), v.size());
    ASSERT_GT(m->triangles().size(), 0u);
    // The coarser forms too, where the shape has them.
    for (const auto* form : {&m->triangles(), &m->lodTriangles(), &m->farTriangles()}) {
        const auto& t = *form;
        for (size_t i = 0; i < t.size(); i += 3) {
            Vec3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
            Vec3 face = Vec3::cross(b - a, c - a);
            // A triangle without area has no facing; its cross product is near zero and the signs
            // below would mean nothing.
            if (face.sqrMagnitude() < 1e-12f) continue;
            Vec3 centroid = (a + b + c) / 3.0f;
            // The solids are convex and centred on the origin, so the centroid itself serves as
            // the outward direction.
            EXPECT_GT(Vec3::dot(face, centroid), 0.0f) << "triangle " << i / 3;
            EXPECT_GT(Vec3::dot(n[t[i]] + n[t[i + 1]] + n[t[i + 2]], face), 0.0f) << "triangle " << i / 3;
        }
    }
}

// Every second and every fourth row and column: closed, and most of the volume kept.
TEST(MeshTest, TheSphereHasCoarseAndFarFormsOverItsVertices) {
    auto m = MeshBuilder::sphere(1.0f, 24, 16);
    auto volume = [&](const std::vector<uint32_t>& t) {
        double sum = 0;
        const auto& v = m->vertices();
        // Each term is six times the signed volume of the tetrahedron between the origin and one
        // triangle; over a closed surface they add up to six times the solid's volume.
        for (size_t i = 0; i + 2 < t.size(); i += 3) sum += Vec3::dot(v[t[i]], Vec3::cross(v[t[i + 1]], v[t[i + 2]]));
        return std::fabs(sum / 6.0);
    };
    ASSERT_FALSE(m->lodTriangles().empty());
    ASSERT_FALSE(m->farTriangles().empty());
    EXPECT_LE(m->lodTriangles().size() * 3, m->triangles().size());
    EXPECT_LE(m->farTriangles().size() * 3, m->lodTriangles().size());
    const double full = volume(m->triangles());
    EXPECT_GT(volume(m->lodTriangles()), 0.85 * full);
    EXPECT_GT(volume(m->farTriangles()), 0.55 * full);
    // Too few segments to thin: nothing to keep.
    EXPECT_TRUE(MeshBuilder::sphere(1.0f, 8, 6)->lodTriangles().empty());
}

TEST_P(SolidTest, BoundsEncloseTheShapeExactly) {
    auto m = GetParam().make();
    Bounds b = m->bounds();
    EXPECT_TRUE(b.min() == GetParam().min) << b.min().x << " " << b.min().y << " " << b.min().z;
    EXPECT_TRUE(b.max() == GetParam().max);
}

TEST_P(SolidTest, RecalculatedNormalsKeepTheirSide) {
    auto m = GetParam().make();
    // A copy, needed because recalculateNormals replaces the values to compare against.
    auto given = m->normals();
    m->recalculateNormals();
    ASSERT_EQ(m->normals().size(), given.size());
    for (size_t i = 0; i < given.size(); ++i) {
        if (m->normals()[i] == Vec3::zero()) continue; // the tip of a cone has no area around it
        EXPECT_NEAR(m->normals()[i].magnitude(), 1.0f, 1e-4f);
        // Only the side is compared, since averaging over neighbouring faces may tilt a normal
        // away from the given one.
        EXPECT_GT(Vec3::dot(m->normals()[i], given[i]), 0.0f) << "vertex " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Builders, SolidTest, ::testing::ValuesIn(kSolids), [](const auto& i) { return std::string(i.param.name); });

TEST(MeshTest, FlatFaceNormalsAreAreaWeightedAndUnit) {
    // Two triangles of a unit square in the x-z plane, clockwise seen from above (+y).
    Mesh m;
    m.setVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
    m.setTriangles({0, 1, 2, 0, 2, 3});
    m.recalculateNormals();
    // Corners 0 and 2 belong to both triangles, whose cross products are each (0, 1, 0); their sum
    // (0, 2, 0) must be scaled back to length 1.
    for (Vec3 n : m.normals()) EXPECT_TRUE(n == Vec3(0, 1, 0)) << n.x << " " << n.y << " " << n.z;
    m.recalculateBounds();
    EXPECT_TRUE(m.bounds().center == Vec3(0.5f, 0, 0.5f));
    EXPECT_TRUE(m.bounds().extents == Vec3(0.5f, 0, 0.5f));
}

TEST(MeshTest, IndicesPastSixtyFiveThousandVerticesAreKept) {
    // A 300 x 300 grid: 90,000 vertices, so many triangles use indices that need 32 bits.
    const int n = 300;
    std::vector<Vec3> v;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) v.push_back({float(x), 0, float(z)});
    std::vector<uint32_t> t;
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x) {
            uint32_t a = uint32_t(z * n + x);
            t.insert(t.end(), {a, a + uint32_t(n), a + uint32_t(n) + 1, a, a + uint32_t(n) + 1, a + 1});
        }
    Mesh m;
    m.setVertices(v);
    m.setTriangles(t);
    EXPECT_EQ(m.triangleCount(), size_t((n - 1) * (n - 1) * 2));
    // The last vertex is 89,999; kept in 16 bits it would wrap to 24,463.
    EXPECT_EQ(*std::max_element(m.triangles().begin(), m.triangles().end()), uint32_t(n * n - 1));
    EXPECT_TRUE(m.bounds().max() == Vec3(float(n - 1), 0, float(n - 1)));
}

TEST(MeshTest, VersionChangesWithEveryEditAndIsNeverReused) {
    auto a = std::make_shared<Mesh>();
    uint64_t v0 = a->version();
    a->setVertices({{0, 0, 0}});
    EXPECT_NE(a->version(), v0);
    uint64_t v1 = a->version();
    a.reset();
    Mesh b;
    b.setVertices({{0, 0, 0}});
    // Both meshes had the same single edit, so counters kept per mesh would give equal numbers.
    // The first is destroyed beforehand because the second may then get its address, leaving the
    // version to tell them apart.
    EXPECT_GT(b.version(), v1);
}

TEST(MeshRendererTest, WorldBoundsFollowTheTurnedScaledObject) {
    Scene scene;
    SceneObject* o = scene.createObject("o");
    o->addComponent<MeshFilter>()->mesh = MeshBuilder::box({2, 2, 2});
    auto* r = o->addComponent<MeshRenderer>();
    o->setPosition({10, 0, 0});
    o->setLocalScale({1, 3, 1});
    o->setEulerAngles({0, 0, 90}); // the tall y axis now lies along x
    Bounds b = r->worldBounds();
    EXPECT_TRUE(b.center == Vec3(10, 0, 0));
    // Half the box's side is 1; the scale of 3 on y makes it 3, and the quarter turn about z lays
    // that along x.
    EXPECT_NEAR(b.extents.x, 3.0f, 1e-4f);
    EXPECT_NEAR(b.extents.y, 1.0f, 1e-4f);
    EXPECT_NEAR(b.extents.z, 1.0f, 1e-4f);
    o->getComponent<MeshFilter>()->mesh.reset();
    // Losing the mesh must leave empty bounds, not the last ones.
    EXPECT_TRUE(r->worldBounds().extents == Vec3::zero());
}

} // namespace
