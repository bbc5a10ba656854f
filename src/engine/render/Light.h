#pragma once
#include "engine/core/Component.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "engine/render/RenderWorld.h"

namespace zelvar {

enum class LightShadows { None, Hard, Soft };

/// A directional light (the sun): its light travels along the object's +z.
class Light : public Component {
public:
    Rgba color = Rgba::white();
    float intensity = 1.0f;
    /// Drawn only at quality levels with shadows; the level decides hard or soft there.
    LightShadows shadows = LightShadows::Soft;
    /// How dark shadows are, 0..1.
    float shadowStrength = 0.8f;
    /// Depth bias against self-shadowing [m].
    float shadowBias = 0.05f;

    /// The way the light travels (unit, world space).
    Vec3 direction() const { return object()->forward(); }

    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderWorld;
    RenderSlot slot_;
};

} // namespace zelvar
