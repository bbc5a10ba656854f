#pragma once
#include "engine/core/Scene.h"
#include "engine/math/Vec3.h"
#include "engine/physics/RaycastHit.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zelvar {

class Collider;
class FixedJoint;
class RigidBody;
struct PhysicsColliderRecord;

/// The simulation of one scene: `scene.extension<PhysicsWorld>()`, created by the first physics
/// component. The frame loop steps it once per fixed step, right after every fixedUpdate:
/// changes made by code reach the simulation first, dynamic bodies write their poses back after.
/// Any two surfaces meet with friction 0.6 and restitution 0.15; a body moving further in a step
/// than its thinnest part is thick is swept, so it stops on what it hits instead of passing through.
class PhysicsWorld : public SceneExtension {
public:
    static constexpr int kLayerCount = 32;
    /// Longest ray a cast follows [m]; longer (or infinite) distances are cut to it.
    static constexpr float kMaxRayDistance = 1.0e6f;

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// For bodies with useGravity [m/s²].
    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g) { gravity_ = g; }

    /// Whether colliders on layers a and b (0..31) touch; every pair does by default.
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;

    /// Closest hit along the ray within maxDistance [m] on the layers of layerMask (bit n = layer n).
    /// The direction need not be unit length; a zero direction hits nothing. Rays starting inside
    /// a solid shape do not hit it.
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit);
    /// The closest hit of each ray (origins[i], directions[i]) against one state of the world,
    /// brought up to date once for all of them; found[i] tells whether ray i hit.
    void raycastBatch(const std::vector<Vec3>& origins, const std::vector<Vec3>& directions, float maxDistance,
                      uint32_t layerMask, std::vector<RaycastHit>& hits, std::vector<char>& found);
    /// Every collider the ray meets (its first hit on each), nearest first.
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask);

    /// Advances the simulation by exactly dt [s] in one step.
    void step(float dt);
    /// Brings the simulation up to date with the scene (steps and queries do it themselves).
    void sync();

    /// Bodies and static colliders simulated after a sync (diagnostics, leak checks).
    std::size_t simulatedBodyCount();
    std::size_t staticColliderCount();
    /// Triangle-mesh trees alive in all worlds; static copies of one mesh at one scale share one.
    static std::size_t sharedTriangleMeshCount();
    /// Colliders the last sync looked at: those that moved, were re-placed or changed shape.
    std::size_t collidersCheckedByLastSync() const;

    void afterFixedUpdate(float dt) override { step(dt); }
    void componentDestroyed(Component& component) override;

    struct Impl;

private:
    friend class RigidBody;
    friend class Collider;
    friend class FixedJoint;

    void bodyEnabled(RigidBody& body);
    void bodyDisabled(RigidBody& body);
    enum BodyChange : unsigned { kMassChanged = 1, kFlagsChanged = 2, kFilterChanged = 4 };
    void bodyChanged(RigidBody& body, unsigned what);
    void colliderEnabled(Collider& collider);
    static void colliderShapeChanged(PhysicsColliderRecord& record);
    void colliderDisabled(Collider& collider);
    void jointEnabled(FixedJoint& joint);
    void jointDisabled(FixedJoint& joint);

    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::unique_ptr<Impl> impl_;
};

} // namespace zelvar
