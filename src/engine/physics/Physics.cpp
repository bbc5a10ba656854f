/*
 * Forwards ray casts to the physics world of a scene. The overloads without a scene pick the
 * active one and call the overloads that take it. A scene with no physics world gives false or an
 * empty list.
 */
#include "engine/physics/Physics.h"

#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"

namespace zelvar {

bool Physics::raycast(Scene& scene, Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask) {
    auto* world = scene.findExtension<PhysicsWorld>();
    // When no world exists the result is false and hit keeps whatever the caller had in it.
    return world && world->raycast(origin, direction, maxDistance, layerMask, hit);
}

bool Physics::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
    Scene* scene = SceneManager::activeScene();
    return scene && raycast(*scene, origin, direction, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::raycastAll(Scene& scene, Vec3 origin, Vec3 direction, float maxDistance,
                                            uint32_t layerMask) {
    auto* world = scene.findExtension<PhysicsWorld>();
    return world ? world->raycastAll(origin, direction, maxDistance, layerMask) : std::vector<RaycastHit>{};
}

std::vector<RaycastHit> Physics::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask) {
    Scene* scene = SceneManager::activeScene();
    return scene ? raycastAll(*scene, origin, direction, maxDistance, layerMask) : std::vector<RaycastHit>{};
}

} // namespace zelvar
