/*
 * Turns a collider into a leaf: a Bullet shape with the world scale baked in, plus its volume,
 * centroid and inertia per unit mass. physicsGeometryKey records what the shape depends on, so two
 * keys can be compared to see whether a shape is still current, and buildPhysicsLeaf builds from
 * such a key. Boxes and spheres use closed formulas; hulls and triangle meshes get their mass data
 * from their surface in setSurfaceMass. Triangle trees are costly, so leaves share them through
 * one cache of weak pointers, and a tree lives as long as a leaf holds it.
 */
#include "engine/physics/internal/PhysicsLeaf.h"

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/internal/BulletConvert.h"
#include "engine/render/Mesh.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace zelvar {
namespace {

// Lower limit for half extents and radii, so a flat or zero-scaled collider still has a size and a
// volume above zero.
constexpr float kMinExtent = 1.0e-4f;
// Bullet keeps a margin around shapes; the hull is shrunk by it so the rounded shape
// (hull + margin) matches the mesh.
constexpr float kHullMargin = 0.02f;

bool same(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The matrix a·bᵀ: entry (i, j) is a[i]·b[j].
btMatrix3x3 outer(const btVector3& a, const btVector3& b) {
    return btMatrix3x3(a.x() * b.x(), a.x() * b.y(), a.x() * b.z(),
                       a.y() * b.x(), a.y() * b.y(), a.y() * b.z(),
                       a.z() * b.x(), a.z() * b.y(), a.z() * b.z());
}

btMatrix3x3 scaled(const btMatrix3x3& m, btScalar s) {
    return btMatrix3x3(m[0][0] * s, m[0][1] * s, m[0][2] * s, m[1][0] * s, m[1][1] * s, m[1][2] * s,
                       m[2][0] * s, m[2][1] * s, m[2][2] * s);
}

btMatrix3x3 plus(const btMatrix3x3& a, const btMatrix3x3& b) {
    return btMatrix3x3(a[0][0] + b[0][0], a[0][1] + b[0][1], a[0][2] + b[0][2], a[1][0] + b[1][0],
                       a[1][1] + b[1][1], a[1][2] + b[1][2], a[2][0] + b[2][0], a[2][1] + b[2][1],
                       a[2][2] + b[2][2]);
}

// Takes half sizes, hence the 8 in the volume and the division by 3 where full sizes would need
// 12. Half sizes (1, 2, 3) give volume 48 and a first moment of (4 + 9) / 3 = 4.33.
void setBoxMass(PhysicsLeaf& leaf, const btVector3& center, const btVector3& half) {
    const btScalar x2 = half.x() * half.x(), y2 = half.y() * half.y(), z2 = half.z() * half.z();
    leaf.volume = float(8.0 * half.x() * half.y() * half.z());
    leaf.centroid = center;
    leaf.inertia = btMatrix3x3((y2 + z2) / 3, 0, 0, 0, (x2 + z2) / 3, 0, 0, 0, (x2 + y2) / 3);
}

// Volume, centroid and inertia of a closed triangle surface by signed tetrahedra from the origin.
// Open or degenerate surfaces fall back to their bounding box.
void setSurfaceMass(PhysicsLeaf& leaf, const std::vector<btVector3>& pts, const std::vector<int>& tris) {
    // The bounds start inside out, so the first point sets both corners.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (const auto& p : pts) {
        lo.setMin(p);
        hi.setMax(p);
    }
    if (pts.empty()) {
        setBoxMass(leaf, btVector3(0, 0, 0), btVector3(kMinExtent, kMinExtent, kMinExtent));
        return;
    }
    double vol = 0;
    btVector3 first(0, 0, 0);
    btMatrix3x3 cov(0, 0, 0, 0, 0, 0, 0, 0, 0);
    // An empty triangle list leaves vol at 0 and ends in the bounding box fallback below, which
    // buildHull relies on for flat point sets.
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const btVector3& a = pts[size_t(tris[i])];
        const btVector3& b = pts[size_t(tris[i + 1])];
        const btVector3& c = pts[size_t(tris[i + 2])];
        // det is six times the signed volume of the tetrahedron (origin, a, b, c). Parts outside
        // the body are counted once positive and once negative and cancel, so the origin may lie
        // anywhere. For the three unit axes det is 1, which adds 1/6 to vol and 1/24 per axis to
        // first, putting that centroid at 1/4.
        const btScalar det = a.dot(b.cross(c));
        vol += det / 6.0;
        first += (a + b + c) * (det / 24.0f);
        const btVector3 s = a + b + c;
        // The integral of p·pᵀ over the tetrahedron; the origin corner adds nothing. For the unit
        // axes the first diagonal entry is (1 + 1) / 120 = 1/60.
        cov = plus(cov, scaled(plus(plus(outer(a, a), outer(b, b)), plus(outer(c, c), outer(s, s))), det / 120.0f));
    }
    const btVector3 size = hi - lo;
    const double boxVol = double(size.x()) * size.y() * size.z();
    // The limit is relative to the bounding box, so small but solid meshes pass. The 1e-12 floor
    // keeps rounding noise on a flat surface, whose box volume is 0, from counting as volume.
    if (std::fabs(vol) <= 1e-6 * std::max(boxVol, 1e-12)) {
        // The padding gives flat axes some thickness: a 1 × 1 × 0 sheet gets half sizes (0.5001,
        // 0.5001, 0.0001).
        setBoxMass(leaf, (lo + hi) * 0.5f, (size * 0.5f).absolute() + btVector3(kMinExtent, kMinExtent, kMinExtent));
        return;
    }
    if (vol < 0) { // wound inside out: every term flips together
        vol = -vol;
        first = -first;
        cov = scaled(cov, -1);
    }
    const btVector3 g = first / btScalar(vol);
    // Covariance about the centroid, per unit mass, then inertia = trace·E − C.
    btMatrix3x3 c = plus(scaled(cov, btScalar(1.0 / vol)), scaled(outer(g, g), -1));
    // For a box, C is diag(x², y², z²) / 3 in half sizes, so the first moment comes out as (y² +
    // z²) / 3, the same as in setBoxMass.
    const btScalar tr = c[0][0] + c[1][1] + c[2][2];
    leaf.volume = float(vol);
    leaf.centroid = g;
    leaf.inertia = plus(btMatrix3x3(tr, 0, 0, 0, tr, 0, 0, 0, tr), scaled(c, -1));
}

// Vertex order is kept, so a mirroring scale leaves the triangles wound inside out;
// makeTriangleMesh corrects that.
std::vector<btVector3> bakedPoints(const Mesh& mesh, Vec3 scale) {
    std::vector<btVector3> pts;
    pts.reserve(mesh.vertices().size());
    for (const Vec3& v : mesh.vertices()) pts.push_back(toBt(Vec3::scale(v, scale)));
    return pts;
}

// Computes two hulls: the exact one for the mass, and one shrunk by the margin for collision. The
// points must not be empty, since the first one's address is taken; buildPhysicsLeaf checks that.
void buildHull(PhysicsLeaf& leaf, const std::vector<btVector3>& pts) {
    btConvexHullComputer exact;
    exact.compute(&pts[0].x(), int(sizeof(btVector3)), int(pts.size()), 0, 0);
    if (exact.vertices.size() < 4) {
        // Flat or degenerate: the points themselves, as a thin shape.
        auto hull = std::make_unique<btConvexHullShape>(&pts[0].x(), int(pts.size()), int(sizeof(btVector3)));
        // These points are not shrunk, so a larger margin would visibly thicken the shape.
        hull->setMargin(kMinExtent);
        std::vector<int> none;
        setSurfaceMass(leaf, pts, none);
        leaf.shape = std::move(hull);
        leaf.type = PhysicsLeaf::Type::Hull;
        return;
    }
    std::vector<btVector3> hv(size_t(exact.vertices.size()));
    for (int i = 0; i < exact.vertices.size(); ++i) hv[size_t(i)] = exact.vertices[i];
    std::vector<int> tris;
    // Splits each face into a fan around its first vertex: a face v0 v1 v2 v3 gives (v0, v1, v2)
    // and (v0, v2, v3). The winding direction does not matter, because setSurfaceMass flips a
    // negative volume.
    for (int f = 0; f < exact.faces.size(); ++f) {
        const btConvexHullComputer::Edge* start = &exact.edges[exact.faces[f]];
        const btConvexHullComputer::Edge* e = start->getNextEdgeOfFace();
        const int v0 = start->getSourceVertex();
        while (e->getTargetVertex() != v0) {
            tris.insert(tris.end(), {v0, e->getSourceVertex(), e->getTargetVertex()});
            e = e->getNextEdgeOfFace();
        }
    }
    setSurfaceMass(leaf, hv, tris);

    btConvexHullComputer shrunk;
    // Bullet limits the shrink to a quarter of the smallest distance from the centre to a face and
    // returns the amount used. A cube of half size 0.04 is shrunk by 0.01 instead of 0.02.
    const btScalar shrink = shrunk.compute(&pts[0].x(), int(sizeof(btVector3)), int(pts.size()), kHullMargin, 0.25f);
    const btConvexHullComputer& use = (shrink > 0 && shrunk.vertices.size() >= 4) ? shrunk : exact;
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false skips the bounds update per point; recalcLocalAabb does it once after the
    // loop.
    for (int i = 0; i < use.vertices.size(); ++i) hull->addPoint(use.vertices[i], false);
    hull->recalcLocalAabb();
    // The margin must equal the shrink really applied, or the rounded shape would be larger or
    // smaller than the mesh.
    hull->setMargin(&use == &shrunk ? shrink : kMinExtent);
    hull->initializePolyhedralFeatures();
    leaf.shape = std::move(hull);
    leaf.type = PhysicsLeaf::Type::Hull;
}

} // namespace

// One triangle tree with its mass data, shared as const between leaves. Bullet reads vertices and
// indices in place, so the arrays must not change once meshInterface exists.
struct PhysicsTriangleMesh {
    // Weak, so a cached tree does not keep its mesh alive and can tell whether that mesh still
    // exists.
    std::weak_ptr<const Mesh> source;
    uint64_t version = 0;
    Vec3 scale;
    std::vector<float> vertices;
    std::vector<int> indices;
    btVector3 centroid{0, 0, 0};
    float volume = 0.0f;
    btMatrix3x3 inertia{btMatrix3x3::getIdentity()};
    // Declared after the arrays it refers to, so it goes first.
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    // Points at meshInterface, so it is declared last and destroyed first.
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

namespace {

// The version is part of the key, so an edited mesh gets a new tree. Comparing bits also keeps the
// ordering valid for NaN, and treats 0 and −0 as different scales.
struct TriangleMeshKey {
    const Mesh* mesh;
    uint64_t version;
    uint32_t x, y, z; // the scale's bits: a tree is only shared for exactly the same numbers
    bool operator<(const TriangleMeshKey& o) const {
        return std::tie(mesh, version, x, y, z) < std::tie(o.mesh, o.version, o.x, o.y, o.z);
    }
};

uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// One cache for the whole process, made on first use. It has no lock, so calls must not overlap
// between threads.
std::map<TriangleMeshKey, std::weak_ptr<const PhysicsTriangleMesh>>& triangleMeshes() {
    static std::map<TriangleMeshKey, std::weak_ptr<const PhysicsTriangleMesh>> cache;
    return cache;
}

std::shared_ptr<const PhysicsTriangleMesh> makeTriangleMesh(const std::shared_ptr<Mesh>& source, Vec3 scale) {
    const Mesh& mesh = *source;
    auto out = std::make_shared<PhysicsTriangleMesh>();
    out->source = source;
    out->version = mesh.version();
    out->scale = scale;
    const std::vector<btVector3> pts = bakedPoints(mesh, scale);
    const auto& t = mesh.triangles();
    // A mirroring scale turns the winding inside out; swap two corners to keep faces facing out.
    const bool mirrored = scale.x * scale.y * scale.z < 0.0f;
    out->indices.reserve(t.size());
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        // Triangle (0, 1, 2) becomes (0, 2, 1) when mirrored. Two negative axes amount to a
        // rotation and need no swap. The triangles keep their order, so their indices match the
        // mesh's.
        out->indices.push_back(int(t[i]));
        out->indices.push_back(int(mirrored ? t[i + 2] : t[i + 1]));
        out->indices.push_back(int(mirrored ? t[i + 1] : t[i + 2]));
    }
    out->vertices.reserve(pts.size() * 3);
    // Packed as three floats per vertex, which the stride given to meshInterface must match.
    for (const auto& p : pts) out->vertices.insert(out->vertices.end(), {float(p.x()), float(p.y()), float(p.z())});
    // A temporary leaf that just receives the mass results.
    PhysicsLeaf mass;
    setSurfaceMass(mass, pts, out->indices);
    out->volume = mass.volume;
    out->centroid = mass.centroid;
    out->inertia = mass.inertia;
    out->meshInterface = std::make_unique<btTriangleIndexVertexArray>(
        int(out->indices.size() / 3), out->indices.data(), int(3 * sizeof(int)), int(pts.size()),
        out->vertices.data(), int(3 * sizeof(float)));
    out->shape = std::make_unique<btBvhTriangleMeshShape>(out->meshInterface.get(), true);
    return out;
}

// The tree for this mesh at this scale, built once while any leaf holds it.
std::shared_ptr<const PhysicsTriangleMesh> sharedTriangleMesh(const std::shared_ptr<Mesh>& source, Vec3 scale) {
    auto& cache = triangleMeshes();
    const TriangleMeshKey key{source.get(), source->version(), bitsOf(scale.x), bitsOf(scale.y), bitsOf(scale.z)};
    auto& slot = cache[key];
    // A mesh freed and another made at the same address must not inherit its tree.
    if (auto found = slot.lock(); found && found->source.lock() == source) return found;
    auto made = makeTriangleMesh(source, scale);
    // Stored before the sweep: while the slot still held an expired pointer, the sweep would erase
    // it.
    slot = made;
    static std::size_t sweepAt = 64;
    if (cache.size() >= sweepAt) {
        std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
        // Doubling the limit keeps sweeps rare: with 100 live entries the next one comes at 200,
        // with 20 at 64.
        sweepAt = std::max<std::size_t>(64, 2 * cache.size());
    }
    return made;
}

void buildTriangleMesh(PhysicsLeaf& leaf, const std::shared_ptr<Mesh>& source, Vec3 scale) {
    // The leaf's shared pointer keeps the tree alive; the view made below has just a plain pointer
    // to it.
    leaf.triangles = sharedTriangleMesh(source, scale);
    leaf.volume = leaf.triangles->volume;
    leaf.centroid = leaf.triangles->centroid;
    leaf.inertia = leaf.triangles->inertia;
    // A view at unit scale gives exactly the shared tree's triangles, with a tag of its own.
    leaf.shape = std::make_unique<btScaledBvhTriangleMeshShape>(leaf.triangles->shape.get(), btVector3(1, 1, 1));
    leaf.type = PhysicsLeaf::Type::TriangleMesh;
}

} // namespace

bool PhysicsGeometryKey::operator==(const PhysicsGeometryKey& o) const {
    return kind == o.kind && same(center, o.center) && same(size, o.size) && radius == o.radius &&
           mesh == o.mesh && meshVersion == o.meshVersion && triangles == o.triangles && same(scale, o.scale);
}

// Triangles are used when the collider is not convex and the caller allows them; otherwise the
// mesh becomes a hull. The casts rely on kind() matching the real type.
PhysicsGeometryKey physicsGeometryKey(const Collider& collider, Vec3 worldScale, bool trianglesAllowed) {
    PhysicsGeometryKey k;
    k.kind = collider.kind();
    k.scale = worldScale;
    switch (k.kind) {
    case Collider::Kind::Box: {
        const auto& b = static_cast<const BoxCollider&>(collider);
        k.center = b.center();
        k.size = b.size();
        break;
    }
    case Collider::Kind::Sphere: {
        const auto& s = static_cast<const SphereCollider&>(collider);
        k.center = s.center();
        k.radius = s.radius();
        break;
    }
    case Collider::Kind::Mesh: {
        const auto& m = static_cast<const MeshCollider&>(collider);
        // Serves as an identity to compare; the build takes the mesh from the collider.
        k.mesh = m.sharedMesh().get();
        k.meshVersion = m.sharedMesh() ? m.sharedMesh()->version() : 0;
        k.triangles = !m.convex() && trianglesAllowed;
        break;
    }
    }
    return k;
}

// The key must come from this same collider, as mesh data is read from the collider and the rest
// from the key. A missing or empty mesh returns a leaf with no shape set, so callers must check
// for that.
std::unique_ptr<PhysicsLeaf> buildPhysicsLeaf(const Collider& collider, const PhysicsGeometryKey& key) {
    auto leaf = std::make_unique<PhysicsLeaf>();
    const Vec3 s = key.scale;
    switch (key.kind) {
    case Collider::Kind::Box: {
        Vec3 h = Vec3::scale(key.size, s) * 0.5f;
        // Mirroring does not change a box, so the sign is dropped: size 2 at scale −3 gives a half
        // extent of 3.
        h = {std::max(std::fabs(h.x), kMinExtent), std::max(std::fabs(h.y), kMinExtent), std::max(std::fabs(h.z), kMinExtent)};
        auto box = std::make_unique<btBoxShape>(toBt(h));
        // The margin lies inside the box, so it must stay well below the thinnest half extent:
        // 0.05 limits it to 0.01.
        box->setMargin(std::min(box->getMargin(), 0.2f * std::min({h.x, h.y, h.z})));
        // Face data lets a face landing on a surface get all its contact points in one step.
        box->initializePolyhedralFeatures();
        leaf->shape = std::move(box);
        leaf->type = PhysicsLeaf::Type::Box;
        leaf->halfExtents = h;
        // Bullet's box is centred on its own origin, so the collider's centre goes into the offset
        // and the centroid stays 0.
        leaf->offset = Vec3::scale(key.center, s);
        setBoxMass(*leaf, btVector3(0, 0, 0), toBt(h));
        break;
    }
    case Collider::Kind::Sphere: {
        // Scale (1, −3, 2) with radius 0.5 gives 0.5 · 3 = 1.5.
        const float k = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        const float r = std::max(std::fabs(key.radius) * k, kMinExtent);
        leaf->shape = std::make_unique<btSphereShape>(r);
        leaf->type = PhysicsLeaf::Type::Sphere;
        leaf->radius = r;
        leaf->offset = Vec3::scale(key.center, s);
        leaf->volume = float(4.0 / 3.0 * SIMD_PI * double(r) * r * r);
        // A solid sphere has 2/5·r² per unit mass about each axis: 0.9 for r = 1.5.
        const btScalar i = 0.4f * r * r;
        leaf->inertia = btMatrix3x3(i, 0, 0, 0, i, 0, 0, 0, i);
        break;
    }
    case Collider::Kind::Mesh: {
        const auto& mc = static_cast<const MeshCollider&>(collider);
        if (!mc.sharedMesh() || mc.sharedMesh()->vertices().empty()) break;
        const Mesh& mesh = *mc.sharedMesh();
        if (key.triangles) {
            if (mesh.triangleCount() == 0) break;
            buildTriangleMesh(*leaf, mc.sharedMesh(), s);
        } else {
            buildHull(*leaf, bakedPoints(mesh, s));
        }
        break;
    }
    }
    return leaf;
}

std::size_t sharedTriangleMeshCount() {
    std::size_t n = 0;
    // Expired entries can remain until the next sweep, so cache.size() would count too many.
    for (const auto& entry : triangleMeshes()) n += entry.second.expired() ? 0 : 1;
    return n;
}

} // namespace zelvar
