#pragma once
#include "engine/math/Vec3.h"
#include "engine/physics/RaycastHit.h"

#include <cstdint>
#include <vector>

namespace zelvar {

class Scene;

/// Ray casts against the physics of a scene, or of the active scene when none is named
/// (no active scene, or one without physics components: no hit).
class Physics {
public:
    static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
    /// Every layer but 2, the layer objects use to keep out of ray casts.
    static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

    static bool raycast(Scene& scene, Vec3 origin, Vec3 direction, RaycastHit& hit,
                        float maxDistance = 1.0e6f, uint32_t layerMask = kDefaultRaycastLayers);
    static bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1.0e6f,
                        uint32_t layerMask = kDefaultRaycastLayers);
    static std::vector<RaycastHit> raycastAll(Scene& scene, Vec3 origin, Vec3 direction,
                                              float maxDistance = 1.0e6f,
                                              uint32_t layerMask = kDefaultRaycastLayers);
    static std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = 1.0e6f,
                                              uint32_t layerMask = kDefaultRaycastLayers);
};

} // namespace zelvar
