/*
 * Keeps a part's size, mass, volume, mesh and collision scale in step, and tints the selected part
 * in the assembly building. AdaptObject() stores the new half extents, lets AdaptShape() stretch
 * the mesh and recompute the figures, and only then lets AdaptColliderModel() write the size to
 * the collision child. That child's scale doubles as the record of the size the mesh was made for,
 * so swapping the two calls would lose the old size.
 */
#include "assembly/VABMode.h"

#include "assembly/RAUCore.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "shell/CallScene.h"

namespace ZelvarG {

using namespace zelvar;

namespace {
// The volume formula's pi, as the game has always used it.
constexpr float kPi = 3.1415927f;
} // namespace

VABMode::~VABMode() = default;

SceneObject* VABMode::collisionChild() const { return object() ? object()->child(0) : nullptr; }

bool VABMode::hasCollisionMesh() const {
    SceneObject* child = collisionChild();
    if (!child) return false;
    auto* collider = child->getComponent<MeshCollider>();
    return collider && collider->sharedMesh();
}

void VABMode::awake() {
    actualMass = Mass;
    if (Depth == 0.0f) Depth = Width;
    // Vouches for the child, its collider and the mesh, which the code below uses unchecked.
    if (!hasCollisionMesh()) return;
    if (adaptColliderModel) AdaptColliderModel();
    if (!CallScene::VABMode) {
        // Outside the building the collision child gets a renderer without material: it keeps
        // the collision mesh at hand for effects but draws nothing.
        SceneObject* child = collisionChild();
        auto* filter = child->getComponent<MeshFilter>();
        if (!filter) filter = child->addComponent<MeshFilter>();
        filter->mesh = child->getComponent<MeshCollider>()->sharedMesh();
        if (!child->getComponent<MeshRenderer>()) child->addComponent<MeshRenderer>();
    }
}

void VABMode::update() {
    if (CallScene::VABMode && IndividualHighlight) {
        if (!core_) {
            if (SceneObject* o = scene()->find("RAUCore")) core_ = o->getComponent<RAUCore>();
        }
        // Starting from no tint resets the highlight of a part that has lost the selection.
        Rgba tint = kNoTint;
        if (RAUCore::SelectedObject.get() == object()) {
            RAUCore* core = core_.get();
            const bool eraser = core && core->NextInstantiate == 0 && RAUCore::Tool == ToolTypes::Build;
            tint = eraser ? kEraserTint : kSelectedTint;
        }
        IndividualHighlight->setColor("_Color", tint);
    }
    // A latch: nothing here sets it back when Activated drops again.
    if (Activated) neverActivated = false;
}

void VABMode::SetColor(int color, std::shared_ptr<Material> mat) {
    TankPaint = color;
    if (MeshRenderer* r = TankColor.get()) r->setMaterial(std::move(mat));
}

void VABMode::AdaptObject(float width, float height) {
    Width = width;
    Depth = width;
    if (HScale) Height = height;
    AdaptShape();
    if (adaptColliderModel) AdaptColliderModel();
}

void VABMode::AdaptShape() {
    if (MeshRenderer* r = AdaptMesh.get()) {
        auto* filter = r->object()->getComponent<MeshFilter>();
        if (filter && filter->mesh) {
            // The mesh was made for the size the collision child's scale still holds.
            Vec3 made{1, 1, 1};
            if (SceneObject* child = collisionChild()) made = child->localScale();
            const float sx = made.x, sy = made.y;
            // The changes go to a copy, so another holder of the old mesh keeps its shape.
            auto mesh = std::make_shared<Mesh>(*filter->mesh);
            std::vector<Vec3> vertices = mesh->vertices();
            for (Vec3& v : vertices) {
                // Dividing by the old size and multiplying by the new one: made for 2 and resized
                // to 3, x = 1 becomes 1.5.
                v.x = v.x / sx * Width;
                v.y = HScale ? v.y / sy * Height : v.y;
                v.z = v.z / sx * Width;
            }
            // Normals follow the stretch by the inverse of the scale, so resized cones stay lit right.
            const float kx = Width / sx, ky = HScale ? Height / sy : 1.0f;
            std::vector<Vec3> normals = mesh->normals();
            // Twice as wide at the same height gives kx 2 and ky 1: (0.6, 0.8, 0) turns into (0.3,
            // 0.8, 0) before normalizing, so it tips toward y.
            for (Vec3& n : normals) n = Vec3{n.x / kx, n.y / ky, n.z / kx}.normalized();
            mesh->setVertices(std::move(vertices));
            if (normals.size() == mesh->vertices().size()) mesh->setNormals(std::move(normals));
            mesh->recalculateBounds();
            filter->mesh = std::move(mesh);
        }
    }
    // Width 2, Height 3 and Mass 10 give 60 kg. Height is a half extent, so the cylinder is 2 *
    // Height tall, which is where the volume's factor 2 comes from: about 75.4 m^3 here.
    actualMass = Height * Width * Mass;
    actualVolume = 2.0f * kPi * Width * Width * Height;
}

void VABMode::AdaptColliderModel() {
    SceneObject* child = collisionChild();
    if (!child) return;
    // From here on the scale holds the new size, which the next AdaptShape() divides by. Without
    // HScale the y scale stays as it was.
    child->setLocalScale({Width, HScale ? Height : child->localScale().y, Width});
}

} // namespace ZelvarG
