// The face mesh as data: grid sizes, refinement around the player, stitched borders without
// cracks, outward normals, texture coordinates and the precision of the local origin.
#include "flight/gravity.h"
#include "planet/PlanetMaps.h"
#include "planet/PlanetTest2.h"
#include "planet/PlanetSurfaceFactory.h"
#include "planet/TerrainFaceBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <map>
#include <set>

using namespace ZelvarG;
using zelvar::DVec3;
using zelvar::Vec3;

namespace {

const float kRadius = 637100.0f;

/// A rugged map: a few bytes of relief so the stitching has something to bend.
const zelvar::Image& ruggedMap() {
    static zelvar::Image img = [] {
        zelvar::Image m(64, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                // The polar rows are one value, as the generator makes them: the pole is one point.
                const uint8_t v = y == 0 || y == 31 ? 90 : uint8_t((x * 37 + y * 91 + (x * y) % 13 * 17) % 256);
                uint8_t* p = m.pixel(x, y);
                p[0] = p[1] = p[2] = v;
                p[3] = 255;
            }
        return m;
    }();
    return img;
}

TerrainFaceBuilder::Params faceParams(int face, Vec3 playerDir, float altitude, bool normals = true) {
    TerrainFaceBuilder::Params p;
    p.localUp = PlanetTest2::kFaceDirections[face];
    p.axisA = {p.localUp.y, p.localUp.z, p.localUp.x};
    p.axisB = Vec3::cross(p.localUp, p.axisA);
    p.hMap = &ruggedMap();
    p.hScale = 0.01f;
    p.calculateNormals = normals;
    p.radius = kRadius;
    p.lodDistance = planetLodDistances(kRadius, p.res, p.lodres);
    p.planetPos = {0, -6.4e5, 0};
    // The player `altitude` above the terrain.
    const DVec3 up = DVec3(playerDir.normalized());
    const double ground = TerrainFaceBuilder(p).surface(up).magnitude() * kRadius;
    p.playerPos = p.planetPos + up * (ground + altitude);
    return p;
}

Vec3 planetLocal(const TerrainFaceBuilder::Output& o, size_t i) { return o.vertices[i] + o.origin; }

} // namespace

TEST(TerrainFaceBuilder, OneLevelIsASingleGridOfResSquared) {
    struct Case { int res; size_t vertices, triangles; };
    for (const Case c : {Case{32, 1024, 1922}, Case{2, 4, 2}, Case{9, 81, 128}}) {
        auto p = faceParams(0, {0, 1, 0}, 0.0f);
        p.res = c.res;
        p.lodDistance = {1.0e9f};
        TerrainFaceBuilder b(p);
        b.buildAll();
        const auto o = b.output();
        EXPECT_EQ(o.vertices.size(), c.vertices) << c.res;
        EXPECT_EQ(o.triangles.size() / 3, c.triangles) << c.res;
        EXPECT_EQ(b.patches().size(), 1u);
        EXPECT_EQ(o.normals.size(), c.vertices);
        EXPECT_EQ(o.colors.size(), c.vertices);
        EXPECT_EQ(o.uvs.size(), c.vertices);
    }
}

TEST(TerrainFaceBuilder, ARefinedPatchCoversExactlyOneCellOfTheLevelAbove) {
    auto p = faceParams(0, {0.1f, 1, 0.05f}, 50.0f);
    TerrainFaceBuilder b(p);
    b.buildAll();
    std::map<int, int> perLevel;
    const double steps[] = {31.0, 217.0, 1519.0, 10633.0, 74431.0, 521017.0};
    for (const auto& patch : b.patches()) {
        ++perLevel[patch.level];
        if (patch.level == 0) continue;
        // The patch's n vertices per side span (n − 1) steps of its level: one cell above.
        const double parentCell = 1.0 / steps[patch.level - 1];
        EXPECT_NEAR((patch.n - 1) / steps[patch.level], parentCell, 1e-12);
        // Its origin lies on the grid of the level above.
        const double gx = patch.x0 * steps[patch.level - 1], gy = patch.y0 * steps[patch.level - 1];
        EXPECT_NEAR(gx, std::round(gx), 1e-6);
        EXPECT_NEAR(gy, std::round(gy), 1e-6);
    }
    EXPECT_EQ(perLevel[0], 1);
    EXPECT_GT(perLevel[1], 0);
    EXPECT_GT(perLevel[int(p.lodDistance.size()) - 1], 0) << "the finest level is reached at the surface";
}

TEST(TerrainFaceBuilder, RefinementIsFinerNearThePlayerAndCoarserFar) {
    for (float altitude : {20.0f, 30000.0f, 100000.0f}) {
        SCOPED_TRACE(altitude);
        auto p = faceParams(0, {0.2f, 1, -0.1f}, altitude);
        TerrainFaceBuilder b(p);
        b.buildAll();
        int deepest = 0;
        for (const auto& patch : b.patches()) {
            deepest = std::max(deepest, patch.level);
            if (patch.level == 0) continue;
            // Every patch was asked for by its origin being within its level's distance.
            const DVec3 w = b.surface(b.pointInSphere(patch.x0, patch.y0));
            EXPECT_LT(b.distance(w), p.lodDistance[patch.level] * 1.001);
        }
        // Triangle size against distance: edges near the player are shorter than far ones.
        const auto o = b.output();
        const Vec3 player = (p.playerPos - p.planetPos).toVec3();
        double nearEdge = 1e30, farEdge = 0;
        for (size_t t = 0; t < o.triangles.size(); t += 3) {
            const Vec3 a = planetLocal(o, o.triangles[t]), c = planetLocal(o, o.triangles[t + 2]);
            const double edge = (a - c).magnitude(), d = (a - player).magnitude();
            if (d < altitude + 3000.0f) nearEdge = std::min(nearEdge, edge);
            if (d > 400000.0f) farEdge = std::max(farEdge, edge);
        }
        EXPECT_LT(nearEdge * 5.0, farEdge);
        if (altitude < 1000.0f) {
            EXPECT_EQ(deepest, int(p.lodDistance.size()) - 1);
        } else {
            EXPECT_LT(deepest, int(p.lodDistance.size()) - 1) << "higher up, less detail";
        }
    }
}

// A crack is a triangle edge that only one triangle uses and that no other such edge covers
// (with and without geomorphing, which moves the vertices inside refined patches).
// Inside a face every single-use edge must be covered by a collinear longer one (a fine patch
// meeting a coarse cell: T-junctions) or cover shorter ones; only the face's rim stays open.
TEST(TerrainFaceBuilder, StitchedBordersLeaveNoCrackInsideAFace) {
    struct Case { int face; Vec3 dir; float altitude; };
    const Case cases[] = {
        {0, {0.0f, 1.0f, 0.0f}, 10.0f},      {0, {0.3f, 1.0f, 0.2f}, 500.0f},    {1, {0.1f, -1.0f, -0.4f}, 40.0f},
        {2, {-1.0f, 0.45f, 0.3f}, 2000.0f},  {3, {1.0f, -0.2f, 0.6f}, 15000.0f}, {4, {0.5f, 0.5f, 1.0f}, 5.0f},
        {5, {-0.2f, 0.1f, -1.0f}, 80000.0f},
    };
    for (const bool morph : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "face " << c.face << " altitude " << c.altitude << " geomorph " << morph);
        auto params = faceParams(c.face, c.dir, c.altitude);
        params.geomorph = morph;
        TerrainFaceBuilder b(params);
        b.buildAll();
        const auto o = b.output();
        std::map<std::pair<uint32_t, uint32_t>, int> uses;
        for (size_t t = 0; t < o.triangles.size(); t += 3)
            for (int e = 0; e < 3; ++e) {
                uint32_t a = o.triangles[t + e], d = o.triangles[t + (e + 1) % 3];
                ++uses[{std::min(a, d), std::max(a, d)}];
            }
        const Vec3 up = PlanetTest2::kFaceDirections[c.face];
        const Vec3 axisA{up.y, up.z, up.x}, axisB = Vec3::cross(up, axisA);
        auto onRim = [&](Vec3 p) {
            const Vec3 cube = p / Vec3::dot(p, up);
            return std::fabs(std::fabs(Vec3::dot(cube, axisA)) - 1.0f) < 1e-4f ||
                   std::fabs(std::fabs(Vec3::dot(cube, axisB)) - 1.0f) < 1e-4f;
        };
        std::vector<std::pair<Vec3, Vec3>> open;
        for (const auto& [e, n] : uses) {
            EXPECT_LE(n, 2);
            if (n != 1) continue;
            if (onRim(planetLocal(o, e.first)) && onRim(planetLocal(o, e.second))) continue;
            // Compared in the mesh's own frame: adding the origin back would round to 6 cm.
            open.push_back({o.vertices[e.first], o.vertices[e.second]});
        }
        ASSERT_FALSE(open.empty()) << "there are refined patches beside coarse cells";
        // 1 cm, plus the float rounding of a vertex that far from the mesh's origin.
        auto onSegment = [&](Vec3 p, Vec3 a, Vec3 d) {
            const Vec3 ad = d - a;
            const float t = Vec3::dot(p - a, ad) / ad.sqrMagnitude();
            const float tol = 0.01f + 3e-7f * p.magnitude();
            return t > -1e-4f && t < 1.0f + 1e-4f && (a + ad * t - p).magnitude() < tol;
        };
        int cracks = 0;
        for (size_t i = 0; i < open.size(); ++i) {
            bool covered = false;
            double inside = 0;
            const double len = (open[i].second - open[i].first).magnitude();
            for (size_t k = 0; k < open.size() && !covered; ++k) {
                if (k == i) continue;
                if (onSegment(open[i].first, open[k].first, open[k].second) &&
                    onSegment(open[i].second, open[k].first, open[k].second))
                    covered = true;
                else if (onSegment(open[k].first, open[i].first, open[i].second) &&
                         onSegment(open[k].second, open[i].first, open[i].second))
                    inside += (open[k].second - open[k].first).magnitude();
            }
            if (!covered && std::fabs(inside - len) > 0.01 * len) {
                ++cracks;
            }
        }
        EXPECT_EQ(cracks, 0) << "of " << open.size() << " open edges";
    }
}

TEST(TerrainFaceBuilder, NormalsPointOutAndTextureCoordinatesStayInRange) {
    for (bool computed : {false, true})
        for (int face = 0; face < 6; ++face) {
            SCOPED_TRACE(::testing::Message() << "face " << face << " computed " << computed);
            TerrainFaceBuilder b(faceParams(face, PlanetTest2::kFaceDirections[face] + Vec3{0.1f, 0.2f, 0.3f}, 100.0f,
                                            computed));
            b.buildAll();
            const auto o = b.output();
            for (size_t i = 0; i < o.vertices.size(); ++i) {
                const Vec3 p = planetLocal(o, i);
                ASSERT_GT(Vec3::dot(o.normals[i].normalized(), p.normalized()), 0.5f) << i;
                ASSERT_GE(o.uvs[i].x, 0.0f);
                ASSERT_LE(o.uvs[i].x, 1.0f);
                ASSERT_GE(o.uvs[i].y, -1.0f);
                ASSERT_LE(o.uvs[i].y, 0.0f);
            }
            // The front faces look outward: (b − a) × (c − a) along the vertex direction.
            for (size_t t = 0; t + 2 < o.triangles.size(); t += 3 * 97) {
                const Vec3 a = o.vertices[o.triangles[t]], bb = o.vertices[o.triangles[t + 1]],
                           c = o.vertices[o.triangles[t + 2]];
                ASSERT_GT(Vec3::dot(Vec3::cross(bb - a, c - a), planetLocal(o, o.triangles[t])), 0.0f) << t;
            }
        }
}

TEST(TerrainFaceBuilder, AtAPoleTheSecondTextureCoordinateIsExactlyZeroOrMinusOne) {
    for (int face : {0, 1}) {
        // An odd grid has a vertex at the face's centre, which is the pole of faces 0 and 1.
        auto p = faceParams(face, {0.5f, 0.5f, 0.5f}, 1.0e6f, false);
        p.lodDistance = {1.0e9f};
        p.res = 33;
        TerrainFaceBuilder b(p);
        b.buildAll();
        const auto o = b.output();
        EXPECT_EQ(o.uvs[16 * 33 + 16].y, face == 0 ? 0.0f : -1.0f);
    }
}

TEST(TerrainFaceBuilder, VerticesNearThePlayerKeepMillimetresFarFromTheCentre) {
    auto p = faceParams(0, {0.05f, 1, 0.02f}, 3.0f);
    TerrainFaceBuilder b(p);
    b.buildAll();
    const auto o = b.output();
    const Vec3 player = (p.playerPos - p.planetPos).toVec3();
    // The local origin lies among the finest patches, so nearby vertices are small numbers
    // (a float resolves about 0.1 mm at 1 km), unlike planet-centred ones (6 cm at 637 km).
    const float finest = p.lodDistance.back();
    EXPECT_LT((o.origin - player).magnitude(), finest * 1.5f);
    for (size_t i = 0; i < o.vertices.size(); ++i)
        if ((planetLocal(o, i) - player).magnitude() < 500.0f) {
            ASSERT_LT(o.vertices[i].magnitude(), finest * 2.0f);
        }
    // Neighbouring vertices there are apart by what the double-precision surface says, to the
    // millimetre (planet-centred floats would be off by centimetres).
    int checked = 0;
    for (const auto& patch : b.patches()) {
        if (patch.level != int(p.lodDistance.size()) - 1) continue;
        const double S = 31.0 * std::pow(7.0, patch.level);
        const DVec3 a0 = b.surface(b.pointInSphere(patch.x0, patch.y0)) * double(kRadius);
        const DVec3 a1 = b.surface(b.pointInSphere(patch.x0 + 3.0 / S, patch.y0 + 3.0 / S)) * double(kRadius);
        const Vec3 got = o.vertices[patch.firstVertex + 3 * uint32_t(patch.n) + 3] - o.vertices[patch.firstVertex];
        EXPECT_LT((DVec3(got) - (a1 - a0)).magnitude(), 1e-3);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(TerrainFaceBuilder, NewGetPixelFiltersBilinearlyAndWrapsAround) {
    zelvar::Image m(4, 2);
    auto put = [&](int x, int y, uint8_t v) {
        uint8_t* p = m.pixel(x, y);
        p[0] = p[1] = p[2] = v;
        p[3] = 255;
    };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) put(x, y, uint8_t(y * 100 + x * 20));
    struct Case { float x, y, expected; };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},                     // a pixel itself
        {1.5f, 0.0f, 30.0f / 255.0f},           // halfway between two columns
        {0.0f, 0.5f, 50.0f / 255.0f},           // halfway between the rows
        {4.0f, 1.0f, 100.0f / 255.0f},          // column 4 wraps to column 0
        {-0.5f, -1.0f, (130.0f) / 255.0f},      // negative: toward column −1 (= 3) on row −1 (= 1)
        {3.5f, 0.0f, 30.0f / 255.0f},           // between the last column and the first
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TerrainFaceBuilder::newGetPixel(c.x, c.y, m), c.expected, 1e-5f) << c.x << ", " << c.y;
}

TEST(TerrainFaceBuilder, TheSeaCoversTheDrownedCellsAtTheOceanRadius) {
    auto p = faceParams(0, {0.2f, 1, 0.1f}, 30.0f);
    p.oceanLevel = 1.005; // half the map's relief
    TerrainFaceBuilder b(p);
    b.buildAll();
    const auto o = b.output();
    ASSERT_FALSE(o.oceanTriangles.empty());
    EXPECT_LT(o.oceanTriangles.size(), o.triangles.size()) << "dry cells get no sea";
    ASSERT_EQ(o.oceanVertices.size(), o.vertices.size());
    const double seaRadius = p.oceanLevel * kRadius;
    for (size_t t = 0; t < o.oceanTriangles.size(); t += 3) {
        bool drowned = false;
        for (int k = 0; k < 3; ++k) {
            const uint32_t i = o.oceanTriangles[t + k];
            drowned |= (DVec3(o.vertices[i]) + DVec3(o.origin)).magnitude() < seaRadius;
            // On the sea's sphere, or on a chord of it where the patch meets a coarser cell.
            const double r = (DVec3(o.oceanVertices[i]) + DVec3(o.origin)).magnitude();
            ASSERT_LT(r, seaRadius + 0.1);
            ASSERT_GT(r, seaRadius - 400.0);
        }
        ASSERT_TRUE(drowned) << t;
    }
    // Without a sea level nothing is built.
    p.oceanLevel = 0;
    TerrainFaceBuilder dry(p);
    dry.buildAll();
    EXPECT_TRUE(dry.output().oceanTriangles.empty());
}

TEST(TerrainFaceBuilder, TheColliderTakesTheTrianglesNearThePlayerOnly) {
    auto p = faceParams(0, {0.1f, 1, 0.3f}, 20.0f);
    p.colliderRadius = 3000.0;
    TerrainFaceBuilder b(p);
    b.buildAll();
    const auto o = b.output();
    ASSERT_FALSE(o.colliderTriangles.empty());
    EXPECT_LT(o.colliderTriangles.size() * 4, o.triangles.size());
    const Vec3 player = (p.playerPos - p.planetPos).toVec3() - o.origin;
    std::set<std::array<uint32_t, 3>> all;
    for (size_t t = 0; t < o.triangles.size(); t += 3) all.insert({o.triangles[t], o.triangles[t + 1], o.triangles[t + 2]});
    for (size_t t = 0; t < o.colliderTriangles.size(); t += 3) {
        EXPECT_TRUE(all.count({o.colliderTriangles[t], o.colliderTriangles[t + 1], o.colliderTriangles[t + 2]}))
            << "a triangle of the drawn mesh";
        for (int k = 0; k < 3; ++k) ASSERT_LT((o.vertices[o.colliderTriangles[t + k]] - player).magnitude(), 3000.5f);
    }
    // The ground right under the player is in it.
    bool under = false;
    for (size_t t = 0; t < o.colliderTriangles.size() && !under; t += 3)
        under = (o.vertices[o.colliderTriangles[t]] - player).magnitude() < 400.0f;
    EXPECT_TRUE(under);
}

// Where two faces meet, the edges each leaves open along the shared cube edge must meet the
// other's: every vertex and edge midpoint of one side on the other side's chain of edges.
// Across faces the two judge a cell's refinement from different corners, which leaves gaps of up
// to a centimetre (well under a pixel) where a patch is refined on one side only; wider ones are
// cracks.
TEST(TerrainFaceBuilder, NeighbouringFacesMeetWithoutACrack) {
    struct Case { int a, b; Vec3 dir; float altitude; };
    const Case cases[] = {
        {0, 3, {1.0f, 1.0f, 0.1f}, 20.0f},    {0, 3, {1.0f, 1.0f, -0.4f}, 3000.0f}, {0, 4, {0.2f, 1.0f, 1.0f}, 200.0f},
        {2, 5, {-1.0f, 0.3f, -1.0f}, 50.0f},  {1, 4, {0.0f, -1.0f, 1.0f}, 8000.0f},
    };
    for (const bool morph : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "faces " << c.a << "/" << c.b << " altitude " << c.altitude << " geomorph " << morph);
        std::vector<std::pair<DVec3, DVec3>> open[2];
        const Vec3 upA = PlanetTest2::kFaceDirections[c.a], upB = PlanetTest2::kFaceDirections[c.b];
        auto onSharedEdge = [&](DVec3 p) {
            const DVec3 d = p / p.magnitude();
            const double ca = DVec3::dot(d, DVec3(upA)), cb = DVec3::dot(d, DVec3(upB));
            return std::fabs(ca - cb) < 1e-6 * std::max(ca, cb) && ca > 0;
        };
        for (int side = 0; side < 2; ++side) {
            auto sideParams = faceParams(side == 0 ? c.a : c.b, c.dir, c.altitude);
            sideParams.geomorph = morph;
            TerrainFaceBuilder b(sideParams);
            b.buildAll();
            const auto o = b.output();
            std::map<std::pair<uint32_t, uint32_t>, int> uses;
            for (size_t t = 0; t < o.triangles.size(); t += 3)
                for (int e = 0; e < 3; ++e) {
                    uint32_t x = o.triangles[t + e], y = o.triangles[t + (e + 1) % 3];
                    ++uses[{std::min(x, y), std::max(x, y)}];
                }
            for (const auto& [e, n] : uses) {
                if (n != 1) continue;
                const DVec3 p = DVec3(o.vertices[e.first]) + DVec3(o.origin), q = DVec3(o.vertices[e.second]) + DVec3(o.origin);
                if (onSharedEdge(p) && onSharedEdge(q)) open[side].push_back({p, q});
            }
        }
        ASSERT_FALSE(open[0].empty());
        ASSERT_FALSE(open[1].empty());
        // 2.5 cm plus the float rounding of vertices that far from the meshes' origins.
        const auto params = faceParams(c.a, c.dir, c.altitude);
        const DVec3 player = params.playerPos - params.planetPos;
        auto onSegment = [&](DVec3 p, DVec3 a, DVec3 d) {
            const DVec3 ad = d - a;
            const double t = DVec3::dot(p - a, ad) / ad.sqrMagnitude();
            const double tol = 0.025 + 2.5e-7 * (p - player).magnitude();
            return t > -1e-4 && t < 1.0 + 1e-4 && (a + ad * t - p).magnitude() < tol;
        };
        // Every vertex and every edge's midpoint of one side lies on the other side's chain.
        int cracks = 0;
        for (int side = 0; side < 2; ++side)
            for (const auto& e : open[side])
                for (const DVec3 q : {e.first, e.second, (e.first + e.second) * 0.5}) {
                    bool on = false;
                    for (const auto& f : open[1 - side])
                        if (onSegment(q, f.first, f.second)) {
                            on = true;
                            break;
                        }
                    cracks += !on;
                }
        EXPECT_EQ(cracks, 0) << "of " << open[0].size() << " + " << open[1].size() << " rim edges";
    }
}

// A steady descent from orbit to the ground over Earth's mountains, a construction every few
// frames: between one construction and the next, the ground drawn under the craft and around it
// moves by a small share of its distance from the craft (no popping), with geomorphing; without
// it a refinement lifts whole hills at once.
TEST(TerrainDescent, TheDrawnGroundChangesSmoothlyFromConstructionToConstruction) {
    gravity g;
    g.Radius = kRadius;
    g.OceanRadius = 637050.0f;
    PlanetLook look = PlanetLook::forBody("Earth", g);
    look.mapWidth = 512;
    look.mapHeight = 256;
    const PlanetMapSet maps = PlanetMaps::generate(look);
    TerrainFaceBuilder::Params p = faceParams(0, {0, 1, 0}, 0.0f, false);
    p.hMap = &maps.height;
    p.hScale = maps.hScale;
    p.radius = maps.planetSize;
    p.planetPos = {};
    // Over the highest ground of the top face, away from the flat pad.
    const TerrainFaceBuilder probe(p);
    DVec3 over{0, 1, 0};
    double highest = 0;
    for (double a = 0.2; a < 0.55; a += 0.01)
        for (double b = 0; b < 6.283; b += 0.02) {
            const DVec3 d{std::sin(a) * std::cos(b), std::cos(a), std::sin(a) * std::sin(b)};
            if (const double r = probe.surface(d).magnitude(); r > highest) { highest = r; over = d; }
        }
    // Ground points below and around the track (fixed, so that each is compared with itself).
    const DVec3 east = DVec3::cross(over, {0, 0, 1}), north = DVec3::cross(east, over);
    std::vector<DVec3> samples{over};
    for (double ground : {300.0, 1500.0, 6000.0, 25000.0, 70000.0})
        for (int k = 0; k < 8; ++k) {
            const double az = k * 0.785398, ang = ground / kRadius;
            const DVec3 d = over * std::cos(ang) + (east * std::cos(az) + north * std::sin(az)) * std::sin(ang);
            samples.push_back(d / d.magnitude());
        }
    const double groundR = highest * p.radius;
    struct Worst { double ratio = 0, jump = 0, altitude = 0, distance = 0; };
    auto descend = [&](bool morph) {
        Worst worst;
        std::vector<double> before;
        p.geomorph = morph;
        // 3 km/s high up, 250 m/s below 20 km; a construction every 0.2 s.
        for (double h = 150000.0; h > 150.0; h -= h > 20000.0 ? 600.0 : 50.0) {
            p.playerPos = over * (groundR + h);
            TerrainFaceBuilder b(p);
            b.buildAll();
            std::vector<double> now;
            for (const DVec3& d : samples) now.push_back(b.drawnRadius(d) * p.radius);
            for (size_t s = 0; s < now.size() && !before.empty(); ++s) {
                const double jump = std::fabs(now[s] - before[s]);
                const double dist = (samples[s] * now[s] - p.playerPos).magnitude();
                if (jump / dist > worst.ratio) worst = {jump / dist, jump, h, dist};
            }
            before = now;
        }
        return worst;
    };
    const Worst plain = descend(false), morphed = descend(true);
    RecordProperty("worstJumpWithoutMorph", std::to_string(plain.ratio));
    RecordProperty("worstJumpWithMorph", std::to_string(morphed.ratio));
    EXPECT_LT(morphed.ratio, 0.005) << morphed.jump << " m at " << morphed.distance << " m from the craft, "
                                    << morphed.altitude << " m up";
    // Without it the same descent pops (the fault geomorphing removes).
    EXPECT_GT(plain.ratio, morphed.ratio * 2.0) << plain.jump << " m at " << plain.distance << " m, " << plain.altitude << " m up";
}
