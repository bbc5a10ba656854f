#pragma once
#include "engine/core/Ref.h"
#include "engine/math/Rgba.h"

#include <memory>

namespace zelvar {

class Light;
class Material;
class Scene;

/// Scene-wide look: the sky, the ambient light and which light is the sun.
class RenderSettings {
public:
    /// Added to every lit surface.
    static inline Rgba ambientLight{0.32f, 0.35f, 0.42f, 1.0f};
    /// The sky cameras clear to; nullptr draws the default sky.
    static inline std::shared_ptr<Material> skybox;
    /// The light that shades and shadows the scene; when gone, the brightest directional light.
    static inline Ref<Light> sun;

    /// A fresh gradient sky with a sun disc (the sky shader).
    static std::shared_ptr<Material> createDefaultSky();
    /// A fresh sky of plain blue.
    static std::shared_ptr<Material> createPlainBlueSky();
    /// The sky drawn when `skybox` is unset (made once).
    static const std::shared_ptr<Material>& defaultSky();
    /// The sun of a scene per the rule above, or nullptr.
    static Light* findSun(Scene& scene);

    static void resetStatics();
};

} // namespace zelvar
