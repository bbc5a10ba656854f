/*
 * Runs the construction of one face as a coroutine and puts the result into the face's meshes.
 * ConstructMesh starts construct, which lets a TerrainFaceBuilder make its patches a few per
 * frame, then fills the output arrays one stage per frame and installs them all without a pause in
 * between, so no half-replaced face is seen. The coarse grid and the key of the shown mesh are
 * kept between runs to save work. The next construction should wait for ready, as
 * PlanetTest2::GenerateMesh does.
 */
#include "planet/TerrainFF.h"

#include "engine/core/Log.h"
#include "engine/math/DVec3.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "planet/TerrainFaceBuilder.h"

#include <cmath>

namespace ZelvarG {

using zelvar::DVec3;
using zelvar::Vec3;

namespace {
// Collects what the face itself knows; construct adds the grid sizes, distances and positions. A
// sea level of 0 switches the sea off in the builder, and a collider radius of 0 gives the
// collider every triangle.
TerrainFaceBuilder::Params paramsOf(const TerrainFF& f) {
    TerrainFaceBuilder::Params p;
    p.localUp = f.localUp;
    p.axisA = f.axisA;
    p.axisB = f.axisB;
    p.hMap = f.hMap ? &f.hMap->image() : nullptr;
    p.hScale = f.hScale;
    p.calculateNormals = f.calculateNormals;
    p.oceanLevel = f.oceanMesh.expired() ? 0.0 : double(f.oceanLevel);
    p.colliderRadius = f.colliderMesh ? double(f.colliderRadius) : 0.0;
    p.geomorph = f.geomorph;
    return p;
}
} // namespace

// Maps 0..1 to −1..1 on the cube face and projects onto the sphere: (0.5, 0.5) gives localUp, (1,
// 0.5) a direction 45 degrees from it towards axisA.
Vec3 TerrainFF::PointInSphere(zelvar::Vec2 percent) const {
    const Vec3 c = localUp + axisA * ((percent.x - 0.5f) * 2.0f) + axisB * ((percent.y - 0.5f) * 2.0f);
    const float m = c.magnitude();
    return m > 0.00001f ? c / m : Vec3::zero();
}

// The builder serves only for its height lookup here; its constructor builds no patch. A height of
// 0.5 with hScale 0.02 gives p × 0.01.
Vec3 TerrainFF::PlanetTerrain(Vec3 p) const {
    TerrainFaceBuilder b(paramsOf(*this));
    return p * float(b.heightAt(DVec3(p)) * hScale);
}

float TerrainFF::newGetPixel(float xf, float yf, const zelvar::Texture& map) {
    return TerrainFaceBuilder::newGetPixel(xf, yf, map.image());
}

Vec3 TerrainFF::Lerp(Vec3 a, Vec3 b, float t) { return b * t + a * (1.0f - t); }

void TerrainFF::ConstructMesh(int res, int lodres, std::vector<float> lodDistance, float radius, Vec3 planetPos,
                              Vec3 playerPos) {
    ready = false;
    startTask(construct(res, lodres, std::move(lodDistance), radius, planetPos, playerPos));
}

zelvar::Task TerrainFF::construct(int res, int lodres, std::vector<float> lodDistance, float radius, Vec3,
                                  Vec3 playerPos) {
    ready = false;
    zelvar::SceneObject* planet = object()->parent();
    // The planet's position is read from the parent, and the parameter for it stays unused. Both
    // positions are fixed for the whole run, so patches built in different frames measure their
    // distances from the same place.
    const Vec3 p0 = planet ? planet->position() : Vec3::zero();
    TerrainFaceBuilder::Params params = paramsOf(*this);
    params.res = res;
    params.lodres = lodres;
    params.lodDistance = std::move(lodDistance);
    params.radius = radius;
    params.planetPos = DVec3(p0);
    params.playerPos = DVec3(playerPos);
    // Keeps the map alive for the whole run even if the field is reassigned.
    const std::shared_ptr<zelvar::Texture> map = hMap;
    // Apart from the face's axes, the coarse points and normals follow from these four values and
    // not from the player's position, so moving the craft does not cost a new coarse grid.
    const bool reuse = coarseMap_ == map.get() && coarseScale_ == hScale && coarseRes_ == res &&
                       coarseComputedNormals_ == calculateNormals && !coarsePoints_.empty();
    if (reuse) {
        params.coarsePoints = &coarsePoints_;
        params.coarseNormals = &coarseNormals_;
    }
    TerrainFaceBuilder builder(params);
    if (!reuse) {
        // The first patch is the coarse grid, built in the task's first step.
        builder.buildNext();
        coarsePoints_ = builder.coarsePoints();
        coarseNormals_ = builder.coarseNormals();
        coarseMap_ = map.get();
        coarseScale_ = hScale;
        coarseRes_ = res;
        coarseComputedNormals_ = calculateNormals;
    }

    int sincePause = 0;
    bool mayPause = false;
    while (builder.buildNext(&mayPause)) {
        // The first patch of a level reports mayPause as false and is not counted. With
        // patchesPerFrame 12 the task yields after every twelfth counted patch.
        if (mayPause && ++sincePause >= std::max(1, patchesPerFrame)) {
            sincePause = 0;
            co_await zelvar::nextFrame();
        }
    }
    // The same patches give the same mesh: nothing to replace, and no collider to rebuild.
    const uint64_t key = builder.key();
    if (key == shownKey_ && !mesh.expired()) {
        // Counted although nothing is replaced: a construction is finished either way, and ready
        // must rise again for the next one.
        ++constructions;
        ready = true;
        co_return;
    }
    TerrainFaceBuilder::Output out;
    builder.makeUvs(out);
    co_await zelvar::nextFrame();
    // Also sets out.origin, which makeOcean reads, so it has to run before that.
    builder.makeVertices(out);
    co_await zelvar::nextFrame();
    builder.makeTriangles(out);
    co_await zelvar::nextFrame();
    builder.makeNormals(out);
    co_await zelvar::nextFrame();
    builder.makeColors(out);
    builder.makeOcean(out);
    co_await zelvar::nextFrame();

    if (auto m = mesh.lock()) {
        if (colliderMesh) {
            colliderMesh->clear();
            // Copied, not moved, because the drawn mesh takes the same vertices below.
            colliderMesh->setVertices(out.vertices);
            colliderMesh->setTriangles(std::move(out.colliderTriangles));
            colliderMesh->recalculateBounds();
        }
        m->clear();
        m->setVertices(std::move(out.vertices));
        m->setColors(std::move(out.colors));
        m->setTriangles(std::move(out.triangles));
        m->setNormals(std::move(out.normals));
        m->setUvs(std::move(out.uvs));
        m->recalculateBounds();
        // The vertices are relative to this origin, so the node has to move in the same step as
        // the mesh changes. The sea, a child of the face, uses the same origin and moves along.
        object()->setLocalPosition(out.origin);
        if (auto sea = oceanMesh.lock()) {
            sea->clear();
            sea->setVertices(std::move(out.oceanVertices));
            sea->setNormals(std::move(out.oceanNormals));
            sea->setTriangles(std::move(out.oceanTriangles));
            sea->recalculateBounds();
        }
        if (auto* r = getComponent<zelvar::MeshRenderer>())
            if (auto mat = r->material()) mat->setVector("_PlanetPos", {p0.x, p0.y, p0.z, 0.0f});
        if (hascollider)
            if (auto* c = getComponent<zelvar::MeshCollider>()) {
                // The collider may already hold this very mesh object with its old shape; going
                // through null makes the next call a real change instead of the same pointer
                // again.
                c->setSharedMesh(nullptr);
                c->setSharedMesh(colliderMesh ? colliderMesh : m);
            }
        shownKey_ = key;
        ++replacements;
    }
    ++constructions;
    ready = true;
}

} // namespace ZelvarG
