#include "planet/PlanetTest2.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "flight/RocketManagement.h"
#include "planet/TerrainFF.h"

namespace ZelvarG {

using zelvar::SceneObject;
using zelvar::Vec3;

void PlanetTest2::Initialize() {
    initialized_ = true;
    SceneObject* planet = object();
    if (meshFilters.empty()) meshFilters.resize(6);
    meshFilters.resize(6);
    terrainFaces.assign(6, {});
    for (int i = 0; i < 6; ++i) {
        // Only empty slots get a new node, so a mesh filter assigned beforehand is kept.
        if (!meshFilters[i]) {
            SceneObject* node = planet->scene()->createObject("mesh", planet);
            node->setLocalScale({1, 1, 1});
            node->setLocalPosition(Vec3::zero());
            node->setLayer(12);
            // The faces are the planet's first six children, whatever it held before.
            node->setSiblingIndex(i);
            node->addComponent<zelvar::MeshRenderer>();
            auto* filter = node->addComponent<zelvar::MeshFilter>();
            filter->mesh = std::make_shared<zelvar::Mesh>();
            filter->mesh->name = planet->name + " face " + std::to_string(i);
            meshFilters[i] = zelvar::Ref<zelvar::MeshFilter>(filter);
            if (Collider) node->addComponent<zelvar::MeshCollider>()->setSharedMesh(filter->mesh);
        }
        // Face i is taken by child index, not through the filter. New nodes were moved to index i
        // for this; filters assigned beforehand must sit on the first six children in the same
        // order.
        SceneObject* face = planet->child(size_t(i));
        if (!face) continue;
        if (auto* r = face->getComponent<zelvar::MeshRenderer>()) r->setMaterial(surfaceMat);
        auto* t = face->getComponent<TerrainFF>();
        if (!t) t = face->addComponent<TerrainFF>();
        terrainFaces[i] = zelvar::Ref<TerrainFF>(t);
        if (meshFilters[i]) t->mesh = meshFilters[i]->mesh;
        t->localUp = kFaceDirections[i];
        // Shifting the components of an axis direction gives a perpendicular one: up (0, 1, 0)
        // gives axisA (1, 0, 0) and axisB (0, 0, −1). TerrainFaceBuilder::acrossRim rebuilds a
        // neighbour's axes by the same rule, so the two have to agree.
        t->axisA = {t->localUp.y, t->localUp.z, t->localUp.x};
        t->axisB = Vec3::cross(t->localUp, t->axisA);
        t->hMap = hMap2;
        t->hScale = hScale;
        t->calculateNormals = CalculateNormals;
        t->hascollider = Collider;
        t->patchesPerFrame = PatchesPerFrame;
        t->colliderRadius = ColliderRadius;
        t->geomorph = Geomorph;
        // With a limited radius the collider gets a mesh of its own in place of the drawn one set
        // above, because it holds fewer triangles.
        if (ColliderRadius > 0.0f && Collider && !t->colliderMesh) {
            t->colliderMesh = std::make_shared<zelvar::Mesh>();
            t->colliderMesh->name = planet->name + " collider " + std::to_string(i);
            if (auto* c = face->getComponent<zelvar::MeshCollider>()) c->setSharedMesh(t->colliderMesh);
        }
        if (OceanRadius > 0.0f && oceanMat && planetSize > 0.0f) {
            SceneObject* sea = face->find("ocean");
            if (!sea) {
                sea = planet->scene()->createObject("ocean", face);
                sea->setLayer(4);
                sea->addComponent<zelvar::MeshFilter>()->mesh = std::make_shared<zelvar::Mesh>();
                sea->addComponent<zelvar::MeshRenderer>()->castShadows = false;
            }
            if (auto* r = sea->getComponent<zelvar::MeshRenderer>()) r->setMaterial(oceanMat);
            if (auto* mf = sea->getComponent<zelvar::MeshFilter>()) t->oceanMesh = mf->mesh;
            // In planet radii, the unit the builder works in: a sea at 606000 m on a planetSize of
            // 600000 m gives 1.01.
            t->oceanLevel = OceanRadius / planetSize;
        }
        t->ready = true;
    }
}

void PlanetTest2::GenerateMesh() {
    SceneObject* craft = RocketManagement::RocketFocused.get();
    if (!craft) return;
    // Measured relative to the planet, so a planet that carries the craft along on its orbit
    // causes no rebuild.
    const Vec3 r = craft->position() - object()->position();
    if ((r - lastUpdatePos).magnitude() < 10.0f) return;
    zelvar::Log::debug("Updating Mesh", object()->name);
    lastUpdatePos = r;
    // A copy, so that the quality factor applies to the original distances each time and does not
    // pile up.
    std::vector<float> distances = lodDistance;
    if (FollowQuality)
        for (float& d : distances) d *= zelvar::QualitySettings::current().terrainDetail;
    for (auto& f : terrainFaces)
        if (f && f->ready) {
            f->patchesPerFrame = PatchesPerFrame;
            f->ConstructMesh(Resolution, LODResolution, distances, planetSize, object()->position(), craft->position());
        }
}

void PlanetTest2::start() {
    if (!initialized_) Initialize();
    GenerateMesh();
}

void PlanetTest2::update() {
    SceneObject* craft = RocketManagement::RocketFocused.get();
    if (craft && (craft->position() - object()->position()).magnitude() < UpdateDistance) GenerateMesh();
}

void PlanetTest2::lateUpdate() {
    // The planet moves under the craft; the shader's centre follows every frame.
    const Vec3 p = object()->position();
    if (surfaceMat) surfaceMat->setVector("_PlanetPos", {p.x, p.y, p.z, 0.0f});
    if (oceanMat) oceanMat->setVector("_PlanetPos", {p.x, p.y, p.z, 0.0f});
    if (built_) return;
    for (auto& f : terrainFaces)
        if (!f || f->constructions == 0) return;
    onSurfaceBuilt();
}

// Runs once per planet, as lateUpdate returns early when built_ is set. built_ is raised first
// because the loop below meets this planet too. The last planet to finish takes away the shared
// ground tile; a planet without Collider keeps it in place.
void PlanetTest2::onSurfaceBuilt() {
    built_ = true;
    // The stand-in sphere and, once every planet has its colliders, the stand-in ground go.
    if (SceneObject* sphere = object()->find("Sphere")) sphere->setActive(false);
    zelvar::Scene* s = object()->scene();
    for (auto* other : s->findObjectsOfType<PlanetTest2>())
        if (!other->built_ || !other->Collider) return;
    if (SceneObject* tile = s->find("Zelvar_Universe/SurfaceTile")) tile->setActive(false);
}

} // namespace ZelvarG
