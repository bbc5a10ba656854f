/*
 * Finds the mesh and world bounds a renderer draws with, edits its material list, and keeps it
 * registered with the scene's RenderWorld between onEnable and onDisable.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"

#include <atomic>
#include <cmath>

namespace zelvar {

MeshRenderer::RenderId::RenderId() {
    static std::atomic<uint64_t> counter{0};
    // Ids start at 1, and the atomic step keeps them distinct even when renderers are constructed
    // on several threads.
    value = ++counter;
}

void MeshRenderer::setMaterial(std::shared_ptr<Material> m) {
    if (!m) {
        materials.clear();
        return;
    }
    if (materials.empty()) materials.push_back(std::move(m));
    else materials.front() = std::move(m);
}

std::shared_ptr<Mesh> MeshRenderer::mesh() const {
    auto* f = getComponent<MeshFilter>();
    return f ? f->mesh : nullptr;
}

Bounds MeshRenderer::worldBounds() const {
    auto m = mesh();
    // Without a mesh or an object the result is a default Bounds, so callers need no null check of
    // their own.
    if (!m || !object()) return {};
    const Bounds& b = m->bounds();
    const Mat4& w = object()->localToWorld();
    Vec3 c = w.multiplyPoint3x4(b.center);
    // Extents of a turned box: the absolute matrix applied to the half sizes.
    Vec3 e;
    for (int r = 0; r < 3; ++r) {
        e[r] = std::fabs(w.at(r, 0)) * b.extents.x + std::fabs(w.at(r, 1)) * b.extents.y +
               std::fabs(w.at(r, 2)) * b.extents.z;
    }
    return {c, e};
}

void MeshRenderer::onEnable() { RenderWorld::of(scene())->add(this); }
void MeshRenderer::onDisable() { RenderWorld::of(scene())->remove(this); }

} // namespace zelvar
