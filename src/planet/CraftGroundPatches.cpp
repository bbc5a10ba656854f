/*
 * Each update turns the position of every active craft in range into a cube face and a cell of the
 * finest grid, and rebuilds that craft's collider mesh only when the cell differs from the one
 * stored in its Patch. Patches are found by their craft, marked as seen, and swept at the end of
 * the update if nothing marked them. update and build must use the same face axes, or a patch
 * would lie elsewhere than under its craft.
 */
#include "planet/CraftGroundPatches.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "flight/Universe.h"
#include "flight/gravity.h"
#include "planet/PlanetTest2.h"
#include "planet/TerrainFaceBuilder.h"

#include <cmath>

namespace ZelvarG {

using zelvar::DVec3;
using zelvar::SceneObject;
using zelvar::Vec3;

namespace {

// axisA is the up vector with its components rotated, so up (0, 1, 0) gives (1, 0, 0) and axisB
// (0, 0, -1). update repeats this construction in doubles.
TerrainFaceBuilder::Params faceParams(const PlanetTest2& p, int face) {
    TerrainFaceBuilder::Params f;
    f.localUp = PlanetTest2::kFaceDirections[face];
    f.axisA = {f.localUp.y, f.localUp.z, f.localUp.x};
    f.axisB = Vec3::cross(f.localUp, f.axisA);
    f.hMap = p.hMap2 ? &p.hMap2->image() : nullptr;
    f.hScale = p.hScale;
    return f;
}

/// The face a direction lies on (the largest component's), as in the face table.
int faceOf(DVec3 d) {
    const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ay >= ax && ay >= az) return d.y > 0 ? 0 : 1;
    if (ax >= az) return d.x < 0 ? 2 : 3;
    return d.z > 0 ? 4 : 5;
}

} // namespace

// For a body directly under the Universe the double-precision position is used; otherwise the
// object's own position has to do.
DVec3 CraftGroundPatches::centre() const {
    const SceneObject* o = object();
    if (const Universe* u = Universe::find(*o->scene()))
        if (const auto* g = o->getComponent<gravity>(); g && o->parent() == u->object()) return u->worldPosition(*g);
    return DVec3(o->position());
}

// With halfCells = 2 the grid has 6 points a side, from i - 2 to i + 3, which makes 5 cells with
// the craft's in the middle. Near a face's edge the grid runs past it, with coordinates below 0 or
// above 1.
void CraftGroundPatches::build(Patch& p, int face, long long i, long long j, long long steps) {
    const auto* planet = object()->getComponent<PlanetTest2>();
    TerrainFaceBuilder faceGeometry(faceParams(*planet, face));
    const double S = double(steps), size = planet->planetSize;
    const int n = 2 * halfCells + 2; // grid points per side
    auto point = [&](long long gi, long long gj) {
        // Row gi runs along the face's y, column gj along its x, as the face mesh does.
        return faceGeometry.surface(faceGeometry.pointInSphere(double(gj) / S, double(gi) / S)) * size;
    };
    // Vertices are stored relative to this point and subtracted in doubles first: at 6,000 km from
    // the centre a float resolves only half a metre.
    const DVec3 mid = point(i, j);
    std::vector<Vec3> vertices;
    vertices.reserve(size_t(n) * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) vertices.push_back((point(i - halfCells + r, j - halfCells + c) - mid).toVec3());
    std::vector<uint32_t> tris;
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c) {
            const uint32_t k = uint32_t(r * n + c), N = uint32_t(n);
            // Two triangles share the cell's diagonal from k to k + N + 1; with N = 6 the first
            // cell gives 0, 7, 6 and 0, 1, 7.
            tris.insert(tris.end(), {k, k + N + 1, k + N, k, k + 1, k + N + 1});
        }
    if (!p.node) {
        SceneObject* node = object()->scene()->createObject("GroundPatch", object());
        node->setLayer(12);
        p.mesh = std::make_shared<zelvar::Mesh>();
        p.mesh->name = object()->name + " ground patch";
        node->addComponent<zelvar::MeshCollider>()->setSharedMesh(p.mesh);
        p.node = node;
    }
    // The collider was handed this mesh once, when the node was made, so later builds refill the
    // same mesh.
    p.mesh->clear();
    p.mesh->setVertices(std::move(vertices));
    p.mesh->setTriangles(std::move(tris));
    p.mesh->recalculateBounds();
    SceneObject* node = p.node.get();
    Universe* u = Universe::find(*object()->scene());
    if (u && object()->getComponent<gravity>() && object()->parent() == u->object()) {
        u->attach(*node, *object(), mid);
    } else {
        node->setLocalPosition(mid.toVec3());
    }
    p.face = face;
    p.i = i;
    p.j = j;
}

void CraftGroundPatches::update() {
    const auto* planet = object()->getComponent<PlanetTest2>();
    if (!planet || !planet->Collider || planet->planetSize <= 0.0f || planet->lodDistance.empty()) return;
    // The finest grid: steps per face side at the last detail level.
    long long steps = planet->Resolution - 1;
    // Each level after the first splits a cell into LODResolution - 1 parts: resolutions 17 and 9
    // with three levels give 16 × 8 × 8 = 1024 steps.
    for (size_t l = 1; l < planet->lodDistance.size(); ++l) steps *= (planet->LODResolution - 1);
    if (steps <= 0) return;
    const double top = double(planet->planetSize) * (1.0 + double(planet->hScale)) + double(reach);
    const DVec3 c = centre();
    for (Patch& p : patches_) p.seen = false;
    for (SceneObject* craft : object()->scene()->findAllWithTag("SpaceCraft")) {
        if (!craft->activeInHierarchy() || craft->destroyPending()) continue;
        const DVec3 d = DVec3(craft->position()) - c;
        const double r = d.magnitude();
        // Written as a negation so that a NaN distance is skipped too; a zero distance has no
        // direction to divide out.
        if (!(r < top) || r <= 0.0) continue;
        const DVec3 dir = d / r;
        const int face = faceOf(dir);
        const Vec3 up = PlanetTest2::kFaceDirections[face];
        const DVec3 a{up.y, up.z, up.x}, b = DVec3::cross(DVec3(up), a);
        // Scales the direction until it meets the cube's face, where both axis coordinates lie in
        // [-1, 1]. On the +y face (0.6, 0.8, 0) becomes (0.75, 1, 0), so x = 0.875, y = 0.5, and
        // with 100 steps j = 87, i = 50.
        const DVec3 cube = dir / DVec3::dot(dir, DVec3(up));
        const double x = DVec3::dot(cube, a) * 0.5 + 0.5, y = DVec3::dot(cube, b) * 0.5 + 0.5;
        const long long j = (long long)std::floor(x * double(steps)), i = (long long)std::floor(y * double(steps));
        Patch* mine = nullptr;
        for (Patch& p : patches_)
            if (p.craft.get() == craft) mine = &p;
        if (!mine) {
            // The pointer is taken after the push, which may move the vector. A new patch has face
            // -1, which faceOf never returns, so it is built below at once.
            patches_.push_back({});
            mine = &patches_.back();
            mine->craft = craft;
        }
        mine->seen = true;
        if (mine->face != face || mine->i != i || mine->j != j) build(*mine, face, i, j, steps);
    }
    for (auto it = patches_.begin(); it != patches_.end();) {
        if (it->seen) {
            ++it;
            continue;
        }
        if (SceneObject* node = it->node.get()) object()->scene()->destroy(node);
        it = patches_.erase(it);
    }
}

void CraftGroundPatches::onDestroy() {
    for (Patch& p : patches_)
        if (SceneObject* node = p.node.get(); node && !node->destroyPending()) object()->scene()->destroy(node);
    patches_.clear();
}

} // namespace ZelvarG
