#pragma once
#include "engine/core/Component.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "engine/render/RenderWorld.h"

#include <memory>
#include <vector>

namespace zelvar {

class Material;

/// A polyline drawn as a strip that always faces the camera.
class LineRenderer : public Component {
public:
    /// The points, in world space or in the object's local space (useWorldSpace false).
    std::vector<Vec3> positions;
    bool useWorldSpace = true;
    /// Joins the last point back to the first.
    bool loop = false;
    float startWidth = 0.1f; ///< [m]
    float endWidth = 0.1f;   ///< [m]
    Rgba startColor = Rgba::white();
    Rgba endColor = Rgba::white();
    /// nullptr draws with the standard line material.
    std::shared_ptr<Material> material;

    int positionCount() const { return int(positions.size()); }
    void setPositionCount(int n) { positions.resize(size_t(n < 0 ? 0 : n)); }
    void setPosition(int i, Vec3 p) {
        if (i >= 0 && size_t(i) < positions.size()) positions[size_t(i)] = p;
    }
    void setPositions(std::vector<Vec3> p) { positions = std::move(p); }
    void setWidth(float w) { startWidth = endWidth = w; }
    void setColor(Rgba c) { startColor = endColor = c; }
    /// The point in world space.
    Vec3 worldPosition(int i) const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderWorld;
    RenderSlot slot_;
};

} // namespace zelvar
