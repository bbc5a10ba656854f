// Mesh recipes: closed solids face outward with the right volume, placement and uv rules hold,
// and damaged recipes are refused with the shape and member named.
#include "assembly/PartMeshes.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zelvar;
using ZelvarG::PartMeshes;
using Json = PartMeshes::Json;

namespace {

/// Volume enclosed by the triangles, positive when they face outward.
/// Level 0 the full triangles, 1 the coarse form, 2 the far form.
double signedVolume(const Mesh& m, int level = 0) {
    const auto& v = m.vertices();
    const auto& t = level == 2 ? m.farTriangles() : level == 1 ? m.lodTriangles() : m.triangles();
    double sum = 0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) sum += Vec3::dot(v[t[i]], Vec3::cross(v[t[i + 1]], v[t[i + 2]]));
    return sum / 6.0;
}

std::shared_ptr<Mesh> build(const char* recipe) {
    std::string error;
    auto m = PartMeshes::build(Json::parse(recipe), error);
    EXPECT_TRUE(m) << error;
    return m;
}

} // namespace

TEST(PartMeshes, ClosedSolidsFaceOutwardAndEncloseTheirVolume) {
    const float pi = MathUtil::kPi;
    struct Case {
        const char* recipe;
        double volume;
        double tolerance; // relative; faceted shapes fall a little short of the smooth solid
    } cases[] = {
        {R"({"shape": "cylinder", "radius": 0.5, "y0": -1, "y1": 1, "segments": 64})", pi * 0.25 * 2, 0.01},
        {R"({"shape": "cylinder", "r0": 1, "r1": 0, "y0": 0, "y1": 3, "segments": 64})", pi * 3 / 3.0, 0.01},
        {R"({"shape": "box", "size": [1, 2, 3]})", 6, 1e-5},
        {R"({"shape": "sphere", "radius": 1, "segments": 64})", 4 * pi / 3, 0.01},
        {R"({"shape": "tube", "inner": 0.5, "outer": 1, "y0": 0, "y1": 1, "segments": 64})", pi * (1 - 0.25), 0.01},
        {R"({"shape": "torus", "radius": 1, "tube": 0.2, "segments": 64, "sides": 32})", 2 * pi * pi * 1 * 0.04, 0.01},
        {R"({"shape": "lathe", "profile": [[0, 0], [1, 0], [1, 2], [0, 2]], "segments": 64})", pi * 2, 0.01},
        {R"({"shape": "strut", "from": [0, 0, 0], "to": [1, 1, 1], "width": 0.1})", 0.01 * std::sqrt(3.0), 1e-4},
        {R"({"shape": "fin", "root": 1, "tip": 1, "span": 1, "sweep": 0, "thickness": 0.1})", 0.075, 1e-4},
        {R"({"shape": "cylinder", "radius": 1, "y0": 0, "y1": 1, "scale": [2, 1, 1], "segments": 64})", 2 * pi, 0.01},
        {R"({"shape": "box", "size": [1, 1, 1], "scale": [-1, 1, 1]})", 1, 1e-5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipe);
        auto m = build(c.recipe);
        ASSERT_TRUE(m);
        EXPECT_NEAR(signedVolume(*m), c.volume, c.volume * c.tolerance);
        for (const Vec3& n : m->normals()) ASSERT_NEAR(n.magnitude(), 1.0f, 1e-4f);
    }
}

TEST(PartMeshes, ShellsAndBellsAreSolidSkins) {
    // A skin of thickness t over a cylinder wall of radius 1 and height 2 holds about 2 pi t h.
    auto skin = build(R"({"shape": "shell", "profile": [[1, 0], [1, 2]], "thickness": 0.05, "segments": 96})");
    EXPECT_NEAR(signedVolume(*skin), MathUtil::kPi * (1 - 0.95 * 0.95) * 2, 0.01);
    auto bell = build(R"({"shape": "bell", "throat": 0.1, "exit": 0.5, "y0": 0, "y1": -1, "thickness": 0.02})");
    EXPECT_GT(signedVolume(*bell), 0);
    const Bounds b = bell->bounds();
    EXPECT_NEAR(b.max().y, 0, 1e-5f);
    EXPECT_NEAR(b.min().y, -1, 1e-5f);
    EXPECT_NEAR(b.extents.x, 0.5f, 0.01f);
}

TEST(PartMeshes, PlacementRadialCopiesAndHeightMappedUvs) {
    auto m = build(R"([{"shape": "box", "size": [0.2, 0.2, 0.2], "position": [0, 0, 1], "radial": 4, "color": [1, 0, 0]},
                       {"shape": "cylinder", "radius": 0.1, "y0": 0, "y1": 1, "position": [0, 2, 0], "vy": [2, 3]}])");
    ASSERT_TRUE(m);
    const Bounds b = m->bounds();
    EXPECT_NEAR(b.min().x, -1.1f, 1e-4f);
    EXPECT_NEAR(b.max().x, 1.1f, 1e-4f);
    EXPECT_NEAR(b.min().z, -1.1f, 1e-4f);
    EXPECT_NEAR(b.max().y, 3, 1e-4f);
    ASSERT_EQ(m->colors().size(), m->vertices().size());
    EXPECT_EQ(m->colors().front(), (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(m->colors().back(), Rgba::white());
    for (std::size_t i = 0; i < m->vertices().size(); ++i)
        if (m->vertices()[i].y >= 2.0f) {
            ASSERT_NEAR(m->uvs()[i].y, m->vertices()[i].y - 2.0f, 1e-5f);
        }
}

TEST(PartMeshes, DamagedRecipesNameTheShapeAndTheMember) {
    struct Case {
        const char* recipe;
        const char* mentions;
    } cases[] = {
        {R"({"shape": "cylindr"})", "shape 0 (cylindr): shape: unknown shape"},
        {R"({"radius": 1})", "shape: missing"},
        {R"([{"shape": "box", "size": [1, 1, 1]}, {"shape": "cylinder", "radius": "big"}])", "shape 1 (cylinder): radius: expected a number"},
        {R"({"shape": "cylinder", "radus": 1})", "radus: unknown member"},
        {R"({"shape": "bell", "exit": 0.3})", "throat: missing"},
        {R"({"shape": "cylinder", "segments": 2})", "segments: must lie between 3 and 256"},
        {R"({"shape": "lathe", "profile": [[-1, 0], [1, 1]]})", "point 0 needs a radius of 0 or more"},
        {R"({"shape": "cylinder", "y0": 1, "y1": 0})", "y1: must lie above y0"},
        {R"({"shape": "box", "size": [1, 0, 1]})", "every side must be greater than 0"},
        {R"({"shape": "box", "size": [1, 1, 1], "scale": [1, 0, 1]})", "scale: no axis may be 0"},
        {R"({"shape": "box", "size": [1, 1, 1], "position": [1, 2]})", "position: expected an array of 3 numbers"},
        {R"([])", "no shapes"},
        {R"(7)", "expected an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipe);
        std::string error;
        EXPECT_FALSE(PartMeshes::build(Json::parse(c.recipe), error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

// The coarse form a part shows when small on screen: far fewer triangles over the same vertices,
// still a closed outward solid of nearly the same volume, and it follows a stretched mesh.
TEST(PartMeshes, RoundShapesHaveCoarseAndFarFormsOverTheSameVertices) {
    const char* round[] = {
        R"({"shape": "cylinder", "radius": 1, "y0": 0, "y1": 2, "segments": 24})",
        R"({"shape": "lathe", "profile": [[0, 0], [1, 0], [1, 2], [0, 2]], "segments": 40, "flat": true})",
        R"({"shape": "tube", "inner": 0.5, "outer": 1, "y0": 0, "y1": 1, "segments": 24})",
        R"({"shape": "torus", "radius": 1, "tube": 0.2, "segments": 48, "sides": 16})",
        R"({"shape": "bell", "throat": 0.1, "exit": 0.5, "y0": 0, "y1": -1, "thickness": 0.02, "segments": 24})",
        R"([{"shape": "cylinder", "radius": 1, "y0": 0, "y1": 1, "segments": 32}, {"shape": "box", "size": [0.2, 0.2, 0.2], "position": [0, 2, 0]}])",
    };
    for (const char* recipe : round) {
        SCOPED_TRACE(recipe);
        auto m = build(recipe);
        ASSERT_TRUE(m);
        ASSERT_FALSE(m->lodTriangles().empty());
        ASSERT_FALSE(m->farTriangles().empty());
        // Half the segments around, then a quarter; the box of the last recipe stays whole.
        EXPECT_LE(m->lodTriangles().size() * 5, m->triangles().size() * 3);
        EXPECT_LE(m->farTriangles().size() * 3, m->triangles().size());
        for (const auto* form : {&m->lodTriangles(), &m->farTriangles()})
            for (uint32_t i : *form) ASSERT_LT(i, m->vertices().size());
        // Closed and facing out, holding most of the volume.
        const double full = signedVolume(*m), coarse = signedVolume(*m, 1), far = signedVolume(*m, 2);
        EXPECT_GT(coarse, 0.85 * full);
        EXPECT_LT(coarse, 1.01 * full);
        EXPECT_GT(far, 0.5 * full);
        EXPECT_LT(far, coarse);

        // Stretched vertex by vertex (as a resize does): both forms stay and follow.
        auto stretched = std::make_shared<Mesh>(*m);
        std::vector<Vec3> v = stretched->vertices();
        for (Vec3& p : v) p = Vec3{p.x * 2, p.y * 3, p.z * 2};
        stretched->setVertices(std::move(v));
        ASSERT_EQ(stretched->lodTriangles(), m->lodTriangles());
        ASSERT_EQ(stretched->farTriangles(), m->farTriangles());
        EXPECT_NEAR(signedVolume(*stretched, 1), coarse * 12, std::fabs(coarse) * 12 * 1e-4);
        EXPECT_NEAR(signedVolume(*stretched, 2), far * 12, std::fabs(far) * 12 * 1e-4);
    }
    // A smoothly curved profile also joins its rows: fewer triangles than halving the segments
    // around alone gives, with the rim and the throat where they were.
    auto bell = build(R"({"shape": "bell", "throat": 0.1, "exit": 0.5, "y0": 0, "y1": -1, "thickness": 0.02, "segments": 24})");
    EXPECT_LE(bell->lodTriangles().size() * 3, bell->triangles().size());
    EXPECT_LE(bell->farTriangles().size() * 8, bell->triangles().size());
    for (const auto* form : {&bell->lodTriangles(), &bell->farTriangles()}) {
        float lo = 1e9f, hi = -1e9f, widest = 0;
        for (uint32_t i : *form) {
            const Vec3 v = bell->vertices()[i];
            lo = std::min(lo, v.y), hi = std::max(hi, v.y), widest = std::max(widest, std::sqrt(v.x * v.x + v.z * v.z));
        }
        EXPECT_NEAR(lo, -1.0f, 1e-4f);
        EXPECT_NEAR(hi, 0.0f, 1e-4f);
        EXPECT_NEAR(widest, 0.5f, 1e-3f);
    }
    // Flat shapes have nothing to save: no coarse form. Few segments keep only the far one,
    // in the coarse form's place.
    auto box = build(R"({"shape": "box", "size": [1, 2, 3]})");
    EXPECT_TRUE(box->lodTriangles().empty() && box->farTriangles().empty());
    EXPECT_TRUE(build(R"({"shape": "cylinder", "radius": 1, "segments": 6})")->lodTriangles().empty());
    auto twelve = build(R"({"shape": "cylinder", "radius": 1, "segments": 12})");
    EXPECT_EQ(twelve->lodTriangles().size() * 2, twelve->triangles().size());
    EXPECT_TRUE(twelve->farTriangles().empty());
}
