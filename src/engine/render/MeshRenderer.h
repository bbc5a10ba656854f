#pragma once
#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/render/RenderWorld.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zelvar {

class Material;
class Mesh;

/// Draws the mesh of the MeshFilter on its object with each of its materials in turn (a second
/// material such as a highlight overlays the whole mesh). With no material it draws nothing.
class MeshRenderer : public Component {
public:
    std::vector<std::shared_ptr<Material>> materials;
    bool castShadows = true;
    bool receiveShadows = true;

    /// The first material, or nullptr.
    std::shared_ptr<Material> material() const { return materials.empty() ? nullptr : materials.front(); }
    /// Replaces the first material (adds one when there is none); nullptr removes them all.
    void setMaterial(std::shared_ptr<Material> m);
    /// The MeshFilter's mesh, or nullptr.
    std::shared_ptr<Mesh> mesh() const;
    /// The mesh bounds carried into world space (an axis-aligned box around the turned box).
    Bounds worldBounds() const;

    /// Frame count (Time::frameCount) of the last frame some camera drew it; -1 if never.
    int64_t lastRenderedFrame() const { return lastRendered_; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderWorld;
    friend class Renderer;
    friend class MeshBatches;
    /// Unique per renderer; a copy gets a new one.
    struct RenderId {
        uint64_t value;
        RenderId();
        RenderId(const RenderId&) : RenderId() {}
        RenderId& operator=(const RenderId&) { return *this; }
    };
    RenderSlot slot_;
    RenderId renderId_;
    uint64_t batchedStamp_ = 0;
    int64_t lastRendered_ = -1;
};

} // namespace zelvar
