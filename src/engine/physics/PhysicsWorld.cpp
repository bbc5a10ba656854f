/*
 * Mirrors a scene's bodies, colliders and joints into a Bullet world, steps it and answers ray
 * casts. Component callbacks mostly set dirty flags and fill queues; sync() then settles owners,
 * placements, shapes, bodies, statics and joints in that order, and steps and queries run it
 * first. A step applies the gathered forces, lets Bullet integrate, pulls fast bodies back to
 * their first impact and writes poses to the scene objects, parents before children. Records own
 * the Bullet objects and are linked by raw pointers, so freeing one means unlinking it everywhere
 * first.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mat4.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/internal/BulletConvert.h"
#include "engine/physics/internal/PhysicsRecords.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace zelvar {

namespace {

// Bullet multiplies the two sides' values, so these give friction 0.6 and restitution 0.15
// between any two surfaces.
constexpr btScalar kFriction = 0.77459667f;
constexpr btScalar kRestitution = 0.38729833f;
// Leaves with no volume (a flat mesh) still carry a little weight in the mass average.
constexpr float kMinVolume = 1.0e-9f;

// Compares with ==, not bit by bit: 0 and -0 count as equal, and a NaN differs even from itself,
// so a value holding one looks changed on each check.
bool sameBits(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool sameBits(Quat a, Quat b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
// The layer wraps at 32, which keeps the shift defined: layer 33 gives the bit of layer 1.
uint32_t layerBit(int layer) { return 1u << (unsigned(layer) & 31u); }

btMatrix3x3 addM(const btMatrix3x3& a, const btMatrix3x3& b) {
    return btMatrix3x3(a[0][0] + b[0][0], a[0][1] + b[0][1], a[0][2] + b[0][2], a[1][0] + b[1][0],
                       a[1][1] + b[1][1], a[1][2] + b[1][2], a[2][0] + b[2][0], a[2][1] + b[2][1],
                       a[2][2] + b[2][2]);
}
btMatrix3x3 scaleM(const btMatrix3x3& m, btScalar s) {
    return btMatrix3x3(m[0][0] * s, m[0][1] * s, m[0][2] * s, m[1][0] * s, m[1][1] * s, m[1][2] * s,
                       m[2][0] * s, m[2][1] * s, m[2][2] * s);
}
// The inertia per kilogram a point mass adds at offset d: |d|²·E − d·dᵀ.
btMatrix3x3 parallelAxis(const btVector3& d) {
    // A kilogram at d = (0, 2, 0) gives the diagonal (4, 0, 4): no resistance about the y axis it
    // lies on, 2² about the other two.
    const btScalar d2 = d.length2();
    return btMatrix3x3(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),
                       -d.y() * d.x(), d2 - d.y() * d.y(), -d.y() * d.z(),
                       -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z());
}

// Whether the leaf built from key still matches the collider as it stands, for colliders that
// changed or moved.
bool geometryMatches(const Collider& collider, const PhysicsGeometryKey& k, Vec3 scale, bool trianglesAllowed) {
    // The scale is compared ahead of the switch because it shapes the leaf of each kind; the other
    // key fields matter for one kind or another.
    if (!sameBits(k.scale, scale)) return false;
    switch (k.kind) {
    case Collider::Kind::Box: {
        const auto& b = static_cast<const BoxCollider&>(collider);
        return sameBits(b.center(), k.center) && sameBits(b.size(), k.size);
    }
    case Collider::Kind::Sphere: {
        const auto& sp = static_cast<const SphereCollider&>(collider);
        return sameBits(sp.center(), k.center) && sp.radius() == k.radius;
    }
    case Collider::Kind::Mesh: {
        const auto& m = static_cast<const MeshCollider&>(collider);
        // The pointer comparison must come first. Once it holds, the collider itself keeps k.mesh
        // alive, so reading its version is valid. The triangles flag catches a switch of convex as
        // well as a body turning kinematic or dynamic.
        return m.sharedMesh().get() == k.mesh && (!k.mesh || k.mesh->version() == k.meshVersion) &&
               k.triangles == (!m.convex() && trianglesAllowed);
    }
    }
    return false;
}

// Where along from + t·d (t in [0, 1]) a ray enters a box; above 1 when it misses.
btScalar entryFraction(const btVector3& lo, const btVector3& hi, const btVector3& from, const btVector3& d) {
    // Slab test: each axis narrows the interval [t0, t1] in which the ray is between that axis'
    // two faces. For x from 2 to 4, a start at 0 and d.x = 10, the interval becomes [0.2, 0.4] and
    // the entry is 0.2. A start inside the box gives 0.
    btScalar t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces would divide by zero. It either misses outright or
        // the axis sets no limit.
        if (d[i] == 0) {
            if (from[i] < lo[i] || from[i] > hi[i]) return 2;
            continue;
        }
        btScalar a = (lo[i] - from[i]) / d[i], b = (hi[i] - from[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return 2;
    }
    return t0;
}

// Leaves on layers the matrix keeps apart make no contacts, even inside one compound shape.
bool childPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* ta = static_cast<const PhysicsLeafTag*>(a->getUserPointer());
    const auto* tb = static_cast<const PhysicsLeafTag*>(b->getUserPointer());
    // A shape without a tag, or a tag without a matrix, is not filtered here. Checking one row is
    // enough since setLayerCollision writes both rows of a pair.
    if (!ta || !tb || !ta->matrix) return true;
    return (ta->matrix[ta->layer] & layerBit(tb->layer)) != 0;
}

// Coarse pair filter on whole objects. A body's group and mask are the unions over its members, so
// a pair that passes may still hold leaves that must not touch; childPairAllowed sorts those out
// per leaf.
struct LayerFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Both sides have to accept each other; a body with group and mask 0 therefore pairs with
        // nothing.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
        if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        // Static and kinematic things never touch each other.
        return !(a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject());
    }
};

// Records the hit of a ray against one shape. Returning the hit fraction shortens the rest of the
// test, so later reports can only be nearer ones.
struct SingleLeafRay : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    int triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Convex shapes supply no shape info, which leaves -1 for "no triangle".
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
};

// A hit in ray terms: fraction runs from 0 at the start to 1 at the end of the whole ray. rayLeaf
// fills the geometry, and BroadphaseRay::consider adds the record.
struct RayHitInternal {
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0};
    int triangle = -1;
    PhysicsColliderRecord* record = nullptr;
};

// Finds where a leaf moving through a step first meets something it collides with.
// Another body that moves under the solver (not static, not kinematic).
bool movingBody(const btCollisionObject* o) { return o->getUserIndex() == kUserBody && !o->isStaticOrKinematicObject(); }

// Keeps the nearest impact of one swept leaf. clampFastMotion sets the fields before each sweep;
// self, filter and motion have no usable defaults.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* self = nullptr;
    const btOverlapFilterCallback* filter = nullptr;
    uint32_t leafRow = 0xFFFFFFFFu; ///< the leaf's row of the layer matrix
    btVector3 motion{0, 0, 0};      ///< relative to what is swept against
    btScalar allowedPenetration = 0;
    /// Where the other body is for a sweep against one body (for its normals), else nullptr.
    const btTransform* otherPose = nullptr;

    SweepCallback(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}

    // The sweep through the world meets what stands still or is moved by hand; other moving
    // bodies have made their step already and are swept against one by one, in their own frame.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == self || !other->hasContactResponse() || movingBody(other)) return false;
        if (!filter->needBroadphaseCollision(proxy, const_cast<btBroadphaseProxy*>(self->getBroadphaseHandle()))) return false;
        // A static object's shape is a leaf and carries its tag. A body's shape is the outer
        // compound, which has none, so for bodies the group and mask test above decides.
        const auto* tag = static_cast<const PhysicsLeafTag*>(other->getCollisionShape()->getUserPointer());
        return !tag || (leafRow & layerBit(tag->layer)) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btMatrix3x3& basis = otherPose ? otherPose->getBasis() : r.m_hitCollisionObject->getWorldTransform().getBasis();
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : basis * r.m_hitNormalLocal;
        // Sliding along a surface or lifting off it is no impact.
        if (n.dot(motion) >= -allowedPenetration) return 1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

/// The moving bodies whose bounds meet a box, the layer matrix allowing.
struct MovingNear : btBroadphaseAabbCallback {
    btBroadphaseProxy* self = nullptr;
    const btOverlapFilterCallback* filter = nullptr;
    std::vector<const btCollisionObject*> found;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (proxy != self && movingBody(other) && other->hasContactResponse() &&
            filter->needBroadphaseCollision(const_cast<btBroadphaseProxy*>(proxy), self))
            found.push_back(other);
        return true;
    }
};

struct AnyOverlap : btBroadphaseAabbCallback {
    btBroadphaseProxy* self = nullptr;
    const btOverlapFilterCallback* filter = nullptr;
    bool found = false;
    bool process(const btBroadphaseProxy* proxy) override {
        // Once something is found, the remaining proxies cost just this flag test. The answer lets
        // clampFastMotion skip its sweeps when a fast body flies through empty space.
        if (found || proxy == self) return true;
        found = filter->needBroadphaseCollision(const_cast<btBroadphaseProxy*>(proxy), self);
        return true;
    }
};

// Ray against a hull by its face planes (pushed out by the margin, which the hull was shrunk
// by): one pass over the faces instead of an iterative convex cast. True when it decided:
// out.fraction is then the hit, or -1 for a miss. False (undecided) when the hull has no
// faces or the ray starts inside it; the convex cast answers those.
bool rayHullPlanes(const PhysicsLeaf& leaf, const btTransform& leafWorld, const btVector3& from, const btVector3& to,
                   btScalar maxFraction, RayHitInternal& out) {
    const auto* hull = dynamic_cast<const btConvexHullShape*>(leaf.shape.get());
    const btConvexPolyhedron* poly = hull ? hull->getConvexPolyhedron() : nullptr;
    // Fewer than four faces cannot enclose a volume, and the stored planes do not include a local
    // scaling, so both cases go to the convex cast.
    if (!poly || poly->m_faces.size() < 4 || hull->getLocalScaling() != btVector3(1, 1, 1)) return false;
    const btVector3 o = leafWorld.invXform(from);
    const btVector3 d = leafWorld.invXform(to) - o;
    const btScalar margin = hull->getMargin();
    // The ray is inside the hull between the last plane it enters and the first it leaves. With
    // the face x = 1, margin 0, o.x = 3 and d.x = -4, dist is 2, denom is -4 and the entry is at t
    // = 0.5.
    btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    btVector3 n(0, 0, 0);
    bool inside = true;
    for (int i = 0; i < poly->m_faces.size(); ++i) {
        const btScalar* pl = poly->m_faces[i].m_plane;
        const btVector3 pn(pl[0], pl[1], pl[2]);
        const btScalar dist = pn.dot(o) + pl[3] - margin; // > 0: the origin is outside this face
        const btScalar denom = pn.dot(d);
        if (dist > 0) inside = false;
        // A ray parallel to a face never crosses it; if it runs on the outer side, no other face
        // can turn it into a hit.
        if (denom == 0) {
            if (dist > 0) {
                out.fraction = -1;
                return true;
            }
            continue;
        }
        const btScalar t = -dist / denom;
        // Against the normal means entering, so the largest t counts and its face supplies the hit
        // normal. Along the normal means leaving, so the smallest t counts.
        if (denom < 0) {
            if (t > enter) {
                enter = t;
                n = pn;
            }
        } else {
            exit = std::min(exit, t);
        }
    }
    // The origin is behind every face here, so enter is not a surface the ray meets from outside.
    if (inside) return false;
    // Entering after leaving means the line passes beside the hull; a negative entry means the
    // hull lies behind the origin.
    if (enter > exit || enter < 0 || enter > maxFraction) {
        out.fraction = -1;
        return true;
    }
    out.fraction = enter;
    out.normal = leafWorld.getBasis() * n;
    out.triangle = -1;
    return true;
}

// Ray against one leaf in world space; from and to are the whole ray, hits count up to maxFraction.
bool rayLeaf(PhysicsColliderRecord& r, btCollisionObject* object, const btTransform& leafWorld,
             const btVector3& from, const btVector3& to, btScalar maxFraction, RayHitInternal& out) {
    const PhysicsLeaf& leaf = *r.leaf;
    switch (leaf.type) {
    case PhysicsLeaf::Type::Box: {
        // The ray is moved into the leaf's frame, where the box is axis-aligned around the origin.
        // The transform is rigid, so fractions along the ray stay the same and need no conversion
        // back.
        const btVector3 o = leafWorld.invXform(from);
        const btVector3 d = leafWorld.invXform(to) - o;
        const btVector3 h = toBt(leaf.halfExtents);
        btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
        int axis = -1;
        for (int i = 0; i < 3; ++i) {
            if (d[i] == 0) {
                if (o[i] < -h[i] || o[i] > h[i]) return false;
                continue;
            }
            btScalar t0 = (-h[i] - o[i]) / d[i], t1 = (h[i] - o[i]) / d[i];
            if (t0 > t1) std::swap(t0, t1);
            // The axis entered last is the face that is hit. With half extent 1, o.x = -3 and d.x
            // = 4, x is entered at 0.5 and left at 1, and the normal becomes (-1, 0, 0).
            if (t0 > enter) { enter = t0; axis = i; }
            exit = std::min(exit, t1);
        }
        // A negative entry covers both a box behind the ray and a start inside it; neither is a
        // hit. The axis stays -1 when d is zero in all components.
        if (axis < 0 || enter < 0 || enter > exit || enter > maxFraction) return false;
        btVector3 n(0, 0, 0);
        n[axis] = d[axis] > 0 ? -1 : 1;
        out.fraction = enter;
        out.normal = leafWorld.getBasis() * n;
        out.triangle = -1;
        return true;
    }
    case PhysicsLeaf::Type::Sphere: {
        const btVector3 o = leafWorld.invXform(from);
        const btVector3 d = leafWorld.invXform(to) - o;
        // Coefficients of a·t² + 2b·t + c = 0. With radius 1, o = (-3, 0, 0) and d = (4, 0, 0)
        // they are 16, -12 and 8, the discriminant is 16 and the nearer root is (12 - 4) / 16 =
        // 0.5.
        const btScalar a = d.length2(), b = o.dot(d), c = o.length2() - leaf.radius * leaf.radius;
        if (c <= 0 || a == 0) return false; // starts inside
        const btScalar disc = b * b - a * c;
        if (disc < 0) return false;
        // The smaller root is the near side. As c > 0 puts the start outside, a negative value
        // means the sphere is behind it.
        const btScalar t = (-b - std::sqrt(disc)) / a;
        if (t < 0 || t > maxFraction) return false;
        out.fraction = t;
        out.normal = leafWorld.getBasis() * ((o + d * t) / leaf.radius);
        out.triangle = -1;
        return true;
    }
    case PhysicsLeaf::Type::Hull:
        // A decided plane test ends here, hit or miss. An undecided one falls through to Bullet's
        // cast, which the triangle meshes use too.
        if (rayHullPlanes(leaf, leafWorld, from, to, maxFraction, out)) return out.fraction >= 0;
        [[fallthrough]];
    case PhysicsLeaf::Type::TriangleMesh: {
        SingleLeafRay cb;
        // Starting from the caller's limit makes Bullet discard anything farther than the best hit
        // so far.
        cb.m_closestHitFraction = maxFraction;
        if (leaf.type == PhysicsLeaf::Type::TriangleMesh) cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
        const btTransform f(btQuaternion::getIdentity(), from), t(btQuaternion::getIdentity(), to);
        btCollisionWorld::rayTestSingle(f, t, object, leaf.shape.get(), leafWorld, cb);
        if (!cb.hasHit()) return false;
        out.fraction = cb.m_closestHitFraction;
        out.normal = cb.normal.safeNormalize();
        out.triangle = cb.triangle;
        return true;
    }
    case PhysicsLeaf::Type::None: break;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
    PhysicsWorld& self;
    Scene& scene;
    // The order of these members matters: each Bullet object is built from references to the ones
    // above it and must be destroyed before them.
    LayerFilter filter; // outlives the pair cache that points at it
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // One row per layer, one bit per other layer, kept symmetric. The leaf tags point straight
    // into this array, so it must stay at one address while colliders exist.
    uint32_t matrix[kLayerCount];

    // These three vectors own the records. Each record sits behind its own unique_ptr, so the raw
    // pointers to it in components, queues and user pointers survive a growing vector.
    std::vector<std::unique_ptr<PhysicsBodyRecord>> bodies;
    std::vector<std::unique_ptr<PhysicsColliderRecord>> colliders;
    std::vector<std::unique_ptr<PhysicsJointRecord>> joints;
    // Bodies sorted by depth in the hierarchy, rebuilt by sync when writeOrderDirty is set. step
    // relies on parents coming before their children.
    std::vector<PhysicsBodyRecord*> writeOrder;
    std::vector<PhysicsColliderRecord*> ownerQueue;  ///< newly enabled colliders
    std::vector<PhysicsColliderRecord*> staticQueue; ///< static colliders changed since the last sync
    // Collider objects are watched: the scene lists those that moved, so a sync checks the
    // placement of only those instead of every collider's transform and path.
    std::unordered_map<const SceneObject*, std::vector<PhysicsColliderRecord*>> byObject;
    std::vector<SceneObject*> movedObjects;
    // What the next sync looks at: colliders that moved, were re-placed or changed shape (their
    // setters and their meshes' versions say so). The rest are not visited.
    std::vector<PhysicsColliderRecord*> pending;
    // The batch sync is working through, swapped out of pending so that colliders can be queued
    // again while the loop runs.
    std::vector<PhysicsColliderRecord*> processing;
    std::size_t lastChecked = 0;
    // A mesh's content can change without its colliders knowing: each sync compares the version
    // of every mesh some leaf was built from, once per mesh however many colliders share it.
    struct MeshWatch {
        // Owning the mesh keeps its address from being reused by another mesh while meshWatchIndex
        // still has it as a key.
        std::shared_ptr<const Mesh> mesh;
        uint64_t version = 0;
        std::vector<PhysicsColliderRecord*> users;
    };
    std::vector<MeshWatch> meshWatches;
    std::unordered_map<const Mesh*, std::size_t> meshWatchIndex;
    // Leaves of destroyed or rebuilt colliders wait here until every compound using them is rebuilt.
    std::vector<std::unique_ptr<PhysicsLeaf>> graveyard;
    // Numbers records in order of creation; assignOwner sorts a body's members by it.
    uint64_t nextSerial = 1;
    // Set when bodies come, go or switch on or off, since any collider may then belong to another
    // body. ownerQueue covers the cheaper case of new colliders alone.
    bool allOwnersDirty = true;
    bool writeOrderDirty = true;
    bool filtersDirty = false;
    bool syncing = false;

    Impl(PhysicsWorld& w, Scene& s) : self(w), scene(s) {
        // To begin with, every layer collides with every other and with itself.
        std::fill(std::begin(matrix), std::end(matrix), 0xFFFFFFFFu);
        world.setGravity(btVector3(0, 0, 0)); // gravity is applied per body, for those that use it
        // Static colliders get their bounds when they are added or moved (below); Bullet would
        // otherwise recompute every static's bounds every step, a third of an idle frame with a
        // thousand parts. Statics are therefore kept asleep, so only moving bodies are refreshed.
        world.setForceUpdateAllAabbs(false);
        // A body resting on another gathers a step's worth of gravity between two contacts; at
        // 30 to 60 frames per second that is 0.2 to 0.35 m/s, past the library's 0.2 m/s, and a
        // resting body would bounce on every step and creep sideways. Slow contacts do not bounce.
        world.getSolverInfo().m_restitutionVelocityThreshold = 1.0f;
        // Several contact points per pair from the first step of a contact, so a flat face
        // landing on a surface does not tip over a single point.
        config.setConvexConvexMultipointIterations(4, 3);
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        // These two hooks are globals of the Bullet library, shared by all worlds.
        // childPairAllowed keeps no state and finds the right matrix through the leaf tags, so
        // several worlds can set the same function.
        gCompoundChildShapePairCallback = childPairAllowed;
        gCompoundCompoundChildShapePairCallback = childPairAllowed;
    }

    ~Impl() {
        // The records are declared after the Bullet world and would be destroyed before it,
        // leaving it with dangling pointers. So everything is taken out first, constraints before
        // the bodies they join, and components that outlive the world lose their record pointer.
        for (auto& j : joints) {
            dropConstraint(*j);
            if (j->joint) j->joint->record_ = nullptr;
        }
        for (auto& b : bodies) {
            removeFromWorld(*b);
            if (b->rb) b->rb->record_ = nullptr;
        }
        for (auto& c : colliders) {
            removeStatic(*c);
            if (c->collider) c->collider->record_ = nullptr;
        }
        joints.clear();
        bodies.clear();
        colliders.clear();
        graveyard.clear();
    }

    // --- records ------------------------------------------------------------------------------

    PhysicsBodyRecord& bodyRecord(RigidBody& rb) {
        // Disabling a body keeps its record, so a body enabled again gets the same Bullet body
        // back.
        if (rb.record_) return *rb.record_;
        auto rec = std::make_unique<PhysicsBodyRecord>();
        rec->rb = &rb;
        rec->serial = nextSerial++;
        // Mass 1 and no shape are placeholders; syncBody sets the real mass, shape and pose before
        // it adds the body to the world.
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, nullptr);
        info.m_friction = kFriction;
        info.m_restitution = kRestitution;
        info.m_linearDamping = 0;
        info.m_angularDamping = 0;
        rec->body = std::make_unique<btRigidBody>(info);
        rec->body->setUserPointer(rec.get());
        rec->body->setUserIndex(kUserBody);
        // Without this flag, adding the body to the world would give it the world's gravity.
        // applyPending adds gravity itself, for bodies that use it.
        rec->body->setFlags(rec->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rec->body->setGravity(btVector3(0, 0, 0));
        // Velocities set on the component before it had a record carry over into the simulation.
        rec->body->setLinearVelocity(toBt(rb.velocity_));
        rec->body->setAngularVelocity(toBt(rb.angularVelocity_));
        rb.record_ = rec.get();
        bodies.push_back(std::move(rec));
        return *rb.record_;
    }

    PhysicsColliderRecord& colliderRecord(Collider& c) {
        if (c.record_) return *c.record_;
        auto rec = std::make_unique<PhysicsColliderRecord>();
        rec->collider = &c;
        rec->serial = nextSerial++;
        rec->tag.matrix = matrix;
        rec->world = this;
        c.record_ = rec.get();
        // Balanced by the unwatch in freeCollider. Several colliders on one object share a
        // byObject entry but watch once each.
        c.object()->watch();
        byObject[c.object()].push_back(rec.get());
        colliders.push_back(std::move(rec));
        return *c.record_;
    }

    void removeFromWorld(PhysicsBodyRecord& b) {
        if (!b.inWorld) return;
        world.removeRigidBody(b.body.get()); // also drops its constraints
        b.inWorld = false;
        // A new serial tells syncJoint that constraints built on this body are out of date.
        ++b.frameSerial;
    }

    void removeStatic(PhysicsColliderRecord& c) {
        if (!c.staticInWorld) return;
        // The Bullet object itself is kept, so syncStatic can add it again without building a new
        // one.
        world.removeCollisionObject(c.staticObject.get());
        c.staticInWorld = false;
    }

    void dropConstraint(PhysicsJointRecord& j) {
        if (!j.constraint) return;
        // The world holds a plain pointer, so the constraint has to leave it before it is deleted.
        world.removeConstraint(j.constraint.get());
        j.constraint.reset();
    }

    // Takes a collider out of its body or out of the world; its leaf stays alive.
    void detach(PhysicsColliderRecord& c) {
        if (c.owner) {
            // The body's compound still contains the leaf's shape until the next rebuild, which
            // shapeDirty requests.
            std::erase(c.owner->members, &c);
            c.owner->shapeDirty = true;
            c.owner = nullptr;
        }
        // Without a child index the next placeMember is sure to mark its body dirty, even if the
        // placement turns out the same.
        c.childIndex = -1;
        removeStatic(c);
    }

    void freeBody(PhysicsBodyRecord& b) {
        // Joint records refer to bodies by raw pointer; they are cleared before the record goes
        // away at the end.
        for (auto& j : joints) {
            if (j->a == &b || j->b == &b) {
                dropConstraint(*j);
                j->a = j->b = nullptr;
            }
        }
        removeFromWorld(b);
        // The former members are left without an owner. allOwnersDirty makes the next sync hand
        // them to the next body up, or make them static.
        for (auto* m : b.members) {
            m->owner = nullptr;
            m->childIndex = -1;
        }
        b.members.clear();
        if (b.inner) dropCompound(b);
        allOwnersDirty = true;
        writeOrderDirty = true;
        std::erase(writeOrder, &b);
        // This destroys b, so it must stay the last step.
        std::erase_if(bodies, [&](const auto& p) { return p.get() == &b; });
    }

    // Compounds only point at leaves; deleting them never touches the leaves.
    void dropCompound(PhysicsBodyRecord& b) {
        // The body lets go of the shape first, then outer is deleted before the inner compound it
        // contains.
        b.body->setCollisionShape(nullptr);
        b.outer.reset();
        b.inner.reset();
    }

    void freeCollider(PhysicsColliderRecord& c) {
        // Reads the collider's object, so the component must still be attached to it when this
        // runs.
        SceneObject* o = c.collider->object();
        o->unwatch();
        if (auto it = byObject.find(o); it != byObject.end()) {
            std::erase(it->second, &c);
            if (it->second.empty()) byObject.erase(it);
        }
        detach(c);
        watchMesh(c, nullptr);
        std::erase(ownerQueue, &c);
        std::erase(staticQueue, &c);
        if (c.queued) std::erase(pending, &c);
        // The owner's compound may still point at the leaf; the graveyard keeps it alive until the
        // next sync has rebuilt that compound.
        if (c.leaf) graveyard.push_back(std::move(c.leaf));
        c.staticObject.reset();
        // Destroys the record behind c, after all queues and maps have dropped it.
        std::erase_if(colliders, [&](const auto& p) { return p.get() == &c; });
    }

    // --- what a sync looks at ------------------------------------------------------------------

    void enqueue(PhysicsColliderRecord& c) {
        // The flag keeps a collider in the queue once, however many setters ran since the last
        // sync, and without a search.
        if (c.queued) return;
        c.queued = true;
        pending.push_back(&c);
    }

    void markPlacement(PhysicsColliderRecord& c) {
        c.placementDirty = true;
        enqueue(c);
    }

    // Follows the mesh the collider's leaf was just built from (or none).
    void watchMesh(PhysicsColliderRecord& c, const std::shared_ptr<Mesh>& mesh) {
        if (c.watchedMesh == mesh.get()) return;
        if (c.watchedMesh) {
            // The last user leaving removes the entry by moving the last one into its place. Of
            // entries 0, 1 and 2, dropping 0 moves 2 to slot 0, so its index is corrected before
            // the vector shrinks.
            const std::size_t i = meshWatchIndex.at(c.watchedMesh);
            std::erase(meshWatches[i].users, &c);
            if (meshWatches[i].users.empty()) {
                meshWatchIndex.erase(c.watchedMesh);
                if (i + 1 != meshWatches.size()) {
                    meshWatches[i] = std::move(meshWatches.back());
                    meshWatchIndex[meshWatches[i].mesh.get()] = i;
                }
                meshWatches.pop_back();
            }
        }
        c.watchedMesh = mesh.get();
        if (!mesh) return;
        // The vector's current size is the position push_back is about to fill, so map and vector
        // agree when the entry is new. For a known mesh it is ignored and the stored index is
        // used.
        auto [it, added] = meshWatchIndex.try_emplace(mesh.get(), meshWatches.size());
        if (added) meshWatches.push_back({mesh, mesh->version(), {}});
        meshWatches[it->second].users.push_back(&c);
    }

    void watchBuiltMesh(PhysicsColliderRecord& c) {
        // A lasting empty pointer, so both branches below yield a reference and no shared_ptr is
        // copied.
        static const std::shared_ptr<Mesh> none;
        const Collider& collider = *c.collider;
        watchMesh(c, collider.kind() == Collider::Kind::Mesh ? static_cast<const MeshCollider&>(collider).sharedMesh()
                                                              : none);
    }

    void checkMeshes() {
        for (MeshWatch& w : meshWatches) {
            if (w.mesh->version() == w.version) continue;
            // Storing the new version first means one change queues the users once. Their keys
            // still hold the old version, which is how checkGeometry finds the leaf outdated.
            w.version = w.mesh->version();
            for (auto* c : w.users) enqueue(*c);
        }
    }

    // --- ownership ----------------------------------------------------------------------------

    PhysicsBodyRecord* findOwner(SceneObject* o) const {
        for (SceneObject* n = o; n; n = n->parent()) {
            // A disabled body is passed over and the search goes on upwards, so its colliders can
            // join a body higher up.
            if (auto* rb = n->getComponent<RigidBody>(); rb && rb->record_ && rb->record_->active) return rb->record_;
        }
        return nullptr;
    }

    void assignOwner(PhysicsColliderRecord& c) {
        SceneObject* o = c.collider->object();
        PhysicsBodyRecord* nb = findOwner(o);
        if (nb != c.owner) {
            detach(c);
            c.owner = nb;
            if (nb) {
                // Members stay sorted by serial, so the order of the compound's children does not
                // depend on the order in which colliders were attached.
                auto pos = std::lower_bound(nb->members.begin(), nb->members.end(), &c,
                                            [](auto* a, auto* b) { return a->serial < b->serial; });
                nb->members.insert(pos, &c);
                nb->shapeDirty = true;
            }
        }
        c.path.clear();
        // The path runs from the collider's object up to, but without, the body's object. For a
        // body on A and a collider on C under B under A it is C, B. A static collider's path
        // reaches the root.
        SceneObject* stop = nb ? nb->rb->object() : nullptr;
        for (SceneObject* n = o; n != stop; n = n->parent())
            c.path.push_back({Ref<SceneObject>(n), n->localPosition(), n->localRotation(), n->localScale()});
        // Called from inside sync's loop, this queues the collider for the following sync as well.
        markPlacement(c);
    }

    // Where a member sits in its body's unscaled frame; marks the body when it moved.
    void placeMember(PhysicsColliderRecord& c) {
        PhysicsBodyRecord& b = *c.owner;
        Mat4 m;
        Quat q;
        // Walks from just below the body down to the collider. The path must have been found
        // intact beforehand, as its objects are used without a null check. The locals are stored
        // again so that pathIntact compares with what was placed here.
        for (auto it = c.path.rbegin(); it != c.path.rend(); ++it) {
            SceneObject* n = it->object.get();
            it->position = n->localPosition();
            it->rotation = n->localRotation();
            it->scale = n->localScale();
            m = m * Mat4::trs(it->position, it->rotation, it->scale);
            q = q * it->rotation;
        }
        // The path leaves out the body's own scale, and Bullet's frame has none, so it is
        // multiplied in here: a child at (1, 0, 0) under a body scaled by 2 sits at (2, 0, 0).
        const Vec3 pos = Vec3::scale(b.scale, Vec3(m.m[12], m.m[13], m.m[14]));
        const Quat rot = q.normalized();
        const Vec3 scale = c.collider->object()->lossyScale();
        // Exact comparison spares a rebuild when an object was touched but ended up where it was.
        if (!sameBits(pos, c.relPos) || !sameBits(rot, c.relRot) || !sameBits(scale, c.scale) || c.childIndex < 0)
            b.shapeDirty = true;
        c.relPos = pos;
        c.relRot = rot;
        c.scale = scale;
        c.placementDirty = false;
    }

    // --- per-sync checks ------------------------------------------------------------------------

    void checkBodies() {
        for (auto& bp : bodies) {
            PhysicsBodyRecord& b = *bp;
            if (!b.active) continue;
            SceneObject* o = b.rb->object();
            // The version is only read here. Updating it would hide the move from syncBody, which
            // compares it again to decide whether to push the pose.
            if (o->transformVersion() != b.syncedVersion) {
                const Vec3 s = o->lossyScale();
                if (!sameBits(s, b.scale)) {
                    b.scale = s;
                    // Members are placed in scaled body coordinates, so they all shift although
                    // none of their own local transforms changed.
                    for (auto* m : b.members) markPlacement(*m);
                    b.shapeDirty = true;
                }
            }
            if (!(b.parent == o->parent())) {
                b.parent = Ref<SceneObject>(o->parent());
                writeOrderDirty = true;
            }
        }
    }

    // The path from a collider's object still leads where it did (up to the owner, or the root).
    static bool pathIntact(const PhysicsColliderRecord& c, bool compareLocals, bool& moved) {
        SceneObject* n = c.collider->object();
        for (const auto& node : c.path) {
            if (!n || !(node.object == n)) return false;
            if (compareLocals && (!sameBits(n->localPosition(), node.position) ||
                                  !sameBits(n->localRotation(), node.rotation) || !sameBits(n->localScale(), node.scale)))
                moved = true;
            n = n->parent();
        }
        // The walk must end exactly at the owner's object, or past the root for a static collider.
        // A longer or shorter chain means something was re-parented.
        return n == (c.owner ? c.owner->rb->object() : nullptr);
    }

    void checkCollider(PhysicsColliderRecord& c) {
        SceneObject* o = c.collider->object();
        // If the path is broken, the first round finds the new owner and the second handles the
        // collider in its new role, which may switch it from member to static or back.
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool moved = false;
            if (c.owner) {
                if (!pathIntact(c, true, moved)) {
                    assignOwner(c);
                    continue;
                }
                // Placement comes before the geometry check because it refreshes c.scale, which is
                // part of the key.
                if (moved || c.placementDirty) placeMember(c);
                if (!c.hasKey || !geometryMatches(*c.collider, c.key, c.scale, c.owner->rb->isKinematic()))
                    c.owner->shapeDirty = true;
                if (o->layer() != c.tag.layer) {
                    // The tag is updated at once, since contact filtering reads it directly; the
                    // body's combined group and mask follow in updateFilter.
                    c.tag.layer = o->layer();
                    c.owner->filterDirty = true;
                }
            } else {
                bool dirty = false;
                // A static collider has world coordinates, so its object's transform version is
                // enough and the locals along the path need no comparison.
                if (o->transformVersion() != c.syncedVersion || c.placementDirty) {
                    if (!pathIntact(c, false, moved)) {
                        assignOwner(c);
                        continue;
                    }
                    c.relPos = o->position();
                    c.relRot = o->rotation();
                    c.scale = o->lossyScale();
                    c.syncedVersion = o->transformVersion();
                    c.placementDirty = false;
                    c.staticPoseDirty = true;
                    dirty = true;
                }
                // The tag keeps the old layer on purpose: syncStatic compares it with the object's
                // layer to see that the filter has to change.
                if (dirty || !c.hasKey || o->layer() != c.tag.layer || !geometryMatches(*c.collider, c.key, c.scale, true))
                    staticQueue.push_back(&c);
            }
            return;
        }
    }

    // A collider whose object did not move: only its shape or mesh can have changed.
    void checkGeometry(PhysicsColliderRecord& c) {
        if (c.owner) {
            if (!c.hasKey || !geometryMatches(*c.collider, c.key, c.scale, c.owner->rb->isKinematic()))
                c.owner->shapeDirty = true;
        } else if (!c.hasKey || !geometryMatches(*c.collider, c.key, c.scale, true)) {
            staticQueue.push_back(&c);
        }
    }

    // --- bodies ---------------------------------------------------------------------------------

    void rebuildShape(PhysicsBodyRecord& b) {
        RigidBody& rb = *b.rb;
        // True asks Bullet for a bounding tree over the children; testBody uses it to find the
        // children a ray can touch.
        auto inner = std::make_unique<btCompoundShape>(true, int(b.members.size()));
        b.childToMember.clear();
        struct Part {
            btScalar volume;
            btVector3 centroid;
            btMatrix3x3 inertia;
        };
        std::vector<Part> parts;
        parts.reserve(b.members.size());
        for (auto* m : b.members) {
            // A leaf that still fits its key is used again, so moving one member does not rebuild
            // the shapes of the others.
            if (!m->leaf || !m->hasKey || !geometryMatches(*m->collider, m->key, m->scale, rb.isKinematic())) {
                const PhysicsGeometryKey k = physicsGeometryKey(*m->collider, m->scale, rb.isKinematic());
                if (m->leaf) graveyard.push_back(std::move(m->leaf));
                m->leaf = buildPhysicsLeaf(*m->collider, k);
                m->key = k;
                m->hasKey = true;
                watchBuiltMesh(*m);
            }
            m->tag.layer = m->collider->object()->layer();
            // A leaf may have no shape. It then takes no child slot, and the index of -1 keeps its
            // layer out of the body's filter.
            if (!m->leaf->shape) {
                m->childIndex = -1;
                continue;
            }
            const btTransform t = toBt(m->relPos + m->relRot * m->leaf->offset, m->relRot);
            // The number of children so far is the index the new one gets. childToMember grows in
            // step, so a child index leads straight back to its collider.
            m->childIndex = inner->getNumChildShapes();
            m->leaf->shape->setUserPointer(&m->tag);
            inner->addChildShape(t, m->leaf->shape.get());
            b.childToMember.push_back(m);
            const btMatrix3x3& r = t.getBasis();
            // Volume stands in for mass, as all parts share one density. The inertia is per
            // kilogram and turned into the body's axes by r·I·rᵀ.
            parts.push_back({std::max(btScalar(m->leaf->volume), btScalar(kMinVolume)), t(m->leaf->centroid),
                             r * m->leaf->inertia * r.transpose()});
        }
        b.sweepThreshold = 0;
        for (int i = 0; i < inner->getNumChildShapes(); ++i) {
            if (!inner->getChildShape(i)->isConvex()) continue;
            btVector3 lo, hi;
            inner->getChildShape(i)->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 half = (hi - lo) * 0.5f;
            // Takes half the thinnest extent of each convex leaf in its own axes: half extents 1,
            // 0.05 and 1 give 0.05. The lower limit of 0.01 keeps paper-thin parts from causing
            // sweeps at tiny motions. A body without convex leaves keeps 0 and is never swept.
            const float h = std::max(float(half[half.minAxis()]), 0.01f);
            b.sweepThreshold = b.sweepThreshold == 0 ? h : std::min(b.sweepThreshold, h);
        }
        btScalar total = 0;
        btVector3 com(0, 0, 0);
        for (const auto& p : parts) {
            total += p.volume;
            // Volumes 1 at x = 0 and 3 at x = 4 add up to 12, and dividing by the total of 4 puts
            // the centre at x = 3.
            com += p.centroid * p.volume;
        }
        if (total > 0) {
            com /= total;
            btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
            // Each part is shifted to the common centre and weighted by its share. In the same
            // example the offsets add 0.25·9 + 0.75·1 = 3 about y. The result stays per kilogram,
            // so a new mass needs no rebuild.
            for (const auto& p : parts)
                inertia = addM(inertia, scaleM(addM(p.inertia, parallelAxis(p.centroid - com)), p.volume / total));
            b.autoCom = toVec3(com);
            b.unitInertia = inertia;
        } else {
            // No colliders: a point at the object's origin with a unit inertia per kilogram.
            b.autoCom = Vec3::zero();
            b.unitInertia = btMatrix3x3::getIdentity();
        }
        // The extra level lets updateMass move all members against the centre of mass by changing
        // one child transform.
        auto outer = std::make_unique<btCompoundShape>(true, 1);
        outer->addChildShape(btTransform::getIdentity(), inner.get());
        // The body switches to the new shape before the assignments below delete the old outer and
        // then the old inner compound.
        b.body->setCollisionShape(outer.get());
        b.outer = std::move(outer);
        b.inner = std::move(inner);
        b.shapeDirty = false;
        b.massDirty = true;
        b.filterDirty = true;
    }

    void applyFlags(PhysicsBodyRecord& b) {
        btRigidBody& body = *b.body;
        int f = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.rb->isKinematic()) f |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // syncBody has taken the body out of the world by now; Bullet sorts bodies into static and
        // moving when they are added.
        body.setCollisionFlags(f);
        b.kinematicInWorld = b.rb->isKinematic();
        b.flagsDirty = false;
        // A kinematic body has mass 0 in Bullet, so changing the mode means setting the mass
        // again.
        b.massDirty = true;
        b.filterDirty = true;
    }

    void updateMass(PhysicsBodyRecord& b) {
        RigidBody& rb = *b.rb;
        // A centre set by the user is in the object's local units and gets the body's scale; the
        // automatic one was computed from scaled members already.
        const Vec3 c = rb.comSet_ ? Vec3::scale(b.scale, rb.com_) : b.autoCom;
        const btVector3 d = toBt(c - b.autoCom);
        // unitInertia refers to the automatic centre. Moving the reference point by d adds the
        // point-mass term, and the mass turns the sum into kg·m².
        btMatrix3x3 inertia = scaleM(addM(b.unitInertia, parallelAxis(d)), rb.mass_);
        btMatrix3x3 rot;
        // Bullet stores inertia as three numbers along the body's own axes. Diagonalizing finds
        // axes for which that is exact, and the rotation to them becomes part of the body frame.
        inertia.diagonalize(rot, btScalar(1e-6), 32);
        btVector3 diag(inertia[0][0], inertia[1][1], inertia[2][2]);
        const btVector3 mag = diag.absolute();
        // Bullet takes a zero inertia as "cannot turn about this axis", and a tiny one makes the
        // solver unstable. With 10 as the largest value, the others are raised to at least 1e-5.
        const btScalar floor = std::max(btScalar(1e-9), mag[mag.maxAxis()] * btScalar(1e-6));
        for (int i = 0; i < 3; ++i) diag[i] = std::max(diag[i], floor);
        btQuaternion q;
        rot.getRotation(q);
        const Quat frameRot = toQuat(q).normalized();
        const bool frameMoved = !sameBits(c, b.frameCom) || !sameBits(frameRot, b.frameRot);
        b.frameCom = c;
        b.frameRot = frameRot;
        b.principal = toVec3(diag);
        // Bullet's origin is the centre of mass, so the members are shifted the opposite way: for
        // a centre at (0, 1, 0) they move by (0, -1, 0) and stay where the object shows them.
        if (b.outer) b.outer->updateChildTransform(0, toBt(b.frameCom, b.frameRot).inverse(), true);
        if (rb.isKinematic()) {
            b.body->setMassProps(0, btVector3(0, 0, 0));
        } else {
            b.body->setMassProps(rb.mass_, diag);
        }
        b.body->updateInertiaTensor();
        // Bullet sweeps only convex bodies; ours are compounds, so the step sweeps them itself.
        b.body->setCcdMotionThreshold(0);
        if (frameMoved) {
            // The same object pose now corresponds to another Bullet pose, and joint frames given
            // relative to the old one are out of date.
            b.poseDirty = true;
            ++b.frameSerial;
        }
        b.massDirty = false;
    }

    void updateFilter(PhysicsBodyRecord& b) {
        int group = 0, mask = 0;
        if (b.rb->detectCollisions()) {
            for (auto* m : b.members) {
                if (m->childIndex < 0) continue;
                // Members on layers 0 and 3 give group 9, bits 0 and 3. With collision detection
                // off both values stay 0, but ray casts still find the body because they test the
                // leaf's layer instead.
                group |= int(layerBit(m->tag.layer));
                mask |= int(matrix[m->tag.layer]);
            }
        }
        const bool changed = group != b.group || mask != b.mask;
        b.group = group;
        b.mask = mask;
        b.filterDirty = false;
        // Refreshing makes the broadphase judge existing pairs again. A body outside the world
        // gets its values when syncBody adds it.
        if (changed && b.inWorld) {
            btBroadphaseProxy* proxy = b.body->getBroadphaseHandle();
            proxy->m_collisionFilterGroup = group;
            proxy->m_collisionFilterMask = mask;
            world.refreshBroadphaseProxy(b.body.get());
        }
    }

    // The centre-of-mass frame seen from the object. Object pose times this is the Bullet pose;
    // Bullet pose times its inverse is the object pose.
    btTransform frameOf(const PhysicsBodyRecord& b) const { return toBt(b.frameCom, b.frameRot); }

    void pushPose(PhysicsBodyRecord& b) {
        SceneObject* o = b.rb->object();
        const btTransform t = toBt(o->position(), o->rotation()) * frameOf(b);
        b.body->setWorldTransform(t);
        b.body->setInterpolationWorldTransform(t); // a teleport: kinematic bodies get no velocity from it
        b.body->updateInertiaTensor();
        // Ray casts go by the broadphase bounds and can follow the sync directly, without a step
        // that would refresh them.
        if (b.inWorld) world.updateSingleAabb(b.body.get());
        b.syncedVersion = o->transformVersion();
        b.poseDirty = false;
    }

    void syncBody(PhysicsBodyRecord& b) {
        const bool kinematicChanged = b.kinematicInWorld != b.rb->isKinematic();
        if (kinematicChanged) {
            b.flagsDirty = true;
            // Triangle meshes become hulls on a dynamic body and back on a kinematic one.
            for (auto* m : b.members)
                if (!m->hasKey || !geometryMatches(*m->collider, m->key, m->scale, b.rb->isKinematic())) b.shapeDirty = true;
        }
        // The order from here on is needed: a body leaves the world before its shape or type
        // changes, the shape supplies the mass data, the mass sets the body frame, and the pose is
        // computed from that frame.
        if (b.shapeDirty || b.flagsDirty) removeFromWorld(b);
        if (b.shapeDirty) rebuildShape(b);
        if (b.flagsDirty) applyFlags(b);
        if (b.massDirty) updateMass(b);
        if (b.filterDirty) updateFilter(b);
        if (b.poseDirty || b.rb->object()->transformVersion() != b.syncedVersion) pushPose(b);
        if (!b.inWorld) {
            world.addRigidBody(b.body.get(), b.group, b.mask);
            // Bodies never fall asleep, so velocity or force changes need no wake-up call.
            b.body->forceActivationState(DISABLE_DEACTIVATION);
            b.inWorld = true;
            ++b.frameSerial;
        }
    }

    // --- static colliders -------------------------------------------------------------------------

    void syncStatic(PhysicsColliderRecord& c) {
        if (!c.leaf || !c.hasKey || !geometryMatches(*c.collider, c.key, c.scale, true)) {
            const PhysicsGeometryKey k = physicsGeometryKey(*c.collider, c.scale, true);
            // The static object still uses the old leaf, so it leaves the world before the leaf is
            // replaced.
            removeStatic(c);
            if (c.leaf) graveyard.push_back(std::move(c.leaf));
            c.leaf = buildPhysicsLeaf(*c.collider, k);
            c.key = k;
            c.hasKey = true;
            watchBuiltMesh(c);
            // The leaf's offset is part of the world pose, so a new leaf needs a new pose even if
            // the object stayed put.
            c.staticPoseDirty = true;
        }
        if (!c.leaf->shape) {
            removeStatic(c);
            return;
        }
        if (!c.staticObject) {
            c.staticObject = std::make_unique<btCollisionObject>();
            c.staticObject->setUserPointer(&c);
            c.staticObject->setUserIndex(kUserStatic);
            c.staticObject->setFriction(kFriction);
            c.staticObject->setRestitution(kRestitution);
            c.staticObject->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        }
        const int layer = c.collider->object()->layer();
        // Evaluated before the tag is overwritten, otherwise a changed layer would go unnoticed.
        const bool filterChanged = layer != c.tag.layer || filtersDirty;
        c.tag.layer = layer;
        c.leaf->shape->setUserPointer(&c.tag);
        if (c.staticObject->getCollisionShape() != c.leaf->shape.get()) {
            // Shapes are exchanged outside the world, so no cached pair or bounds of the old one
            // remain. The object is added again below.
            removeStatic(c);
            c.staticObject->setCollisionShape(c.leaf->shape.get());
        }
        if (c.staticPoseDirty) {
            // The world does not refresh the bounds of sleeping statics, so a moved one must do it
            // itself; one outside the world gets bounds on being added.
            c.staticObject->setWorldTransform(toBt(c.relPos + c.relRot * c.leaf->offset, c.relRot));
            if (c.staticInWorld) world.updateSingleAabb(c.staticObject.get());
            c.staticPoseDirty = false;
        }
        if (!c.staticInWorld) {
            world.addCollisionObject(c.staticObject.get(), int(layerBit(layer)), int(matrix[layer]));
            c.staticObject->forceActivationState(ISLAND_SLEEPING);
            c.staticInWorld = true;
        } else if (filterChanged) {
            btBroadphaseProxy* proxy = c.staticObject->getBroadphaseHandle();
            proxy->m_collisionFilterGroup = int(layerBit(layer));
            proxy->m_collisionFilterMask = int(matrix[layer]);
            world.refreshBroadphaseProxy(c.staticObject.get());
        }
    }

    // --- joints -------------------------------------------------------------------------------------

    void syncJoint(PhysicsJointRecord& j) {
        FixedJoint& fj = *j.joint;
        RigidBody* ra = fj.getComponent<RigidBody>();
        RigidBody* rbb = fj.connectedBody.get();
        PhysicsBodyRecord* a = ra ? ra->record_ : nullptr;
        PhysicsBodyRecord* b = rbb ? rbb->record_ : nullptr;
        // The weld waits until both bodies are simulated. The relative pose in the record is kept,
        // so a body that was disabled meanwhile is held in the original pose again.
        if (!a || !b || a == b || !a->inWorld || !b->inWorld) {
            dropConstraint(j);
            j.a = j.b = nullptr;
            return;
        }
        // An unchanged joint keeps its constraint. The serials differ once a body was added again
        // or its centre of mass moved, and the constraint's frames would then be wrong.
        if (j.constraint && j.a == a && j.b == b && j.frameSerialA == a->frameSerial && j.frameSerialB == b->frameSerial)
            return;
        dropConstraint(j);
        SceneObject* oa = ra->object();
        SceneObject* ob = rbb->object();
        if (!j.hasRelPose) {
            const Quat inv = oa->rotation().inverse();
            // The offset is expressed in the first body's axes: with that body unrotated at x = 1
            // and the other at x = 3, it is (2, 0, 0), however the pair turns later.
            j.relPos = inv * (ob->position() - oa->position());
            j.relRot = (inv * ob->rotation()).normalized();
            j.hasRelPose = true;
        }
        // Both frames describe the second object's origin, once from each body's centre of mass.
        // They coincide exactly when the stored pose is met.
        const btTransform inA = frameOf(*a).inverse() * toBt(j.relPos, j.relRot);
        const btTransform inB = frameOf(*b).inverse();
        j.constraint = std::make_unique<btFixedConstraint>(*a->body, *b->body, inA, inB);
        // The flag turns off collisions between the two welded bodies, which often touch or
        // overlap.
        world.addConstraint(j.constraint.get(), true);
        j.a = a;
        j.b = b;
        j.frameSerialA = a->frameSerial;
        j.frameSerialB = b->frameSerial;
    }

    // --- the whole sync ---------------------------------------------------------------------------

    void sync() {
        // Guards against a call from within the sync itself, whose queues are half processed at
        // that point.
        if (syncing) return;
        syncing = true;
        if (filtersDirty)
            for (auto& b : bodies) b->filterDirty = true;
        // Ownership comes first, as all later checks ask whether a collider is a member or static.
        if (allOwnersDirty) {
            for (auto& c : colliders)
                if (c->active) assignOwner(*c);
        } else {
            for (auto* c : ownerQueue)
                if (c->active) assignOwner(*c);
        }
        allOwnersDirty = false;
        ownerQueue.clear();
        // Runs before the queue is taken, because a changed body scale queues all members of that
        // body.
        checkBodies();
        staticQueue.clear();
        scene.takeWatchedChanges(movedObjects);
        for (SceneObject* o : movedObjects)
            if (auto it = byObject.find(o); it != byObject.end())
                for (auto* c : it->second) {
                    c->moved = true;
                    enqueue(*c);
                }
        checkMeshes();
        // Whatever these checks queue again (a path that changed twice) waits for the next sync.
        processing.swap(pending);
        lastChecked = 0;
        for (auto* c : processing) {
            c->queued = false;
            // A disabled collider drops out of the queue here; enabling it queues it again with
            // its placement marked.
            if (!c->active) continue;
            ++lastChecked;
            if (c->moved || c->placementDirty) {
                checkCollider(*c);
                // Settled, so its next change of transform reaches the scene's list.
                (void)c->collider->object()->localToWorld();
                c->moved = false;
            } else {
                checkGeometry(*c);
            }
        }
        processing.clear();
        // Bodies are in the world before the joints are handled, since syncJoint refuses bodies
        // that are not.
        for (auto& b : bodies)
            if (b->active) syncBody(*b);
        // A changed layer matrix affects the mask of each static, not just of those that moved.
        if (filtersDirty) {
            for (auto& c : colliders)
                if (c->active && !c->owner) syncStatic(*c);
        } else {
            for (auto* c : staticQueue)
                if (c->active && !c->owner) syncStatic(*c);
        }
        staticQueue.clear();
        filtersDirty = false;
        for (auto& j : joints)
            if (j->active) syncJoint(*j);
        if (writeOrderDirty) {
            writeOrder.clear();
            for (auto& b : bodies) {
                b->depth = 0;
                for (SceneObject* p = b->rb->object()->parent(); p; p = p->parent()) ++b->depth;
                writeOrder.push_back(b.get());
            }
            // Writing a parent's pose moves its children, so bodies deeper in the hierarchy are
            // written afterwards and end up at their own simulated pose.
            std::stable_sort(writeOrder.begin(), writeOrder.end(), [](auto* x, auto* y) { return x->depth < y->depth; });
            writeOrderDirty = false;
        }
        // By now the compounds and statics of active bodies and colliders point at their new
        // leaves, so the old ones can go.
        graveyard.clear();
        syncing = false;
    }

    // --- stepping -------------------------------------------------------------------------------------

    void applyPending(PhysicsBodyRecord& b, float dt) {
        RigidBody& rb = *b.rb;
        btRigidBody& body = *b.body;
        if (rb.isKinematic()) {
            if (rb.hasMovePosition_ || rb.hasMoveRotation_) {
                SceneObject* o = rb.object();
                // A target for position or rotation alone leaves the other part at the object's
                // current value.
                const Vec3 p = rb.hasMovePosition_ ? rb.movePosition_ : o->position();
                const Quat q = rb.hasMoveRotation_ ? rb.moveRotation_ : o->rotation();
                // Only the target, not the interpolation pose: Bullet derives the velocity that pushes.
                body.setWorldTransform(toBt(p, q) * frameOf(b));
            }
        } else {
            const float m = rb.mass_;
            // Continuous inputs are scaled by dt, sudden ones are not: with mass 2 and dt 0.02, a
            // force of 10 adds 0.1 m/s and an impulse of 10 adds 5 m/s.
            Vec3 dv = (rb.force_ / m + rb.acceleration_) * dt + rb.impulse_ / m + rb.velocityChange_;
            if (rb.useGravity_) dv += self.gravity_ * dt;
            const btMatrix3x3& basis = body.getWorldTransform().getBasis();
            const btVector3 invI = body.getInvInertiaDiagLocal();
            const btVector3 angularMomentum = toBt(rb.torque_ * dt + rb.angularImpulse_);
            // The inverse inertia is known along the body's principal axes, so the world-space
            // momentum is turned into them, scaled per axis and turned back.
            const btVector3 dw = basis * (invI * (basis.transpose() * angularMomentum));
            btVector3 v = body.getLinearVelocity() + toBt(dv);
            btVector3 w = body.getAngularVelocity() + dw + toBt(rb.angularAcceleration_ * dt + rb.angularVelocityChange_);
            // The clamp stops a strong drag from reversing the motion: drag 60 at dt 0.02 gives 1
            // - 1.2 = -0.2, which becomes 0.
            v *= std::clamp(1.0f - rb.drag_ * dt, 0.0f, 1.0f);
            w *= std::clamp(1.0f - rb.angularDrag_ * dt, 0.0f, 1.0f);
            const btScalar wl = w.length();
            // A negative limit means none. Scaling the vector keeps the axis of rotation.
            if (rb.maxAngularVelocity_ >= 0 && wl > rb.maxAngularVelocity_) w *= rb.maxAngularVelocity_ / wl;
            body.setLinearVelocity(v);
            body.setAngularVelocity(w);
        }
        // Cleared for kinematic bodies too, so forces gathered meanwhile do not all act at once
        // when the body turns dynamic.
        rb.force_ = rb.acceleration_ = rb.impulse_ = rb.velocityChange_ = Vec3::zero();
        rb.torque_ = rb.angularAcceleration_ = rb.angularImpulse_ = rb.angularVelocityChange_ = Vec3::zero();
    }

    void writeBack(PhysicsBodyRecord& b) {
        RigidBody& rb = *b.rb;
        SceneObject* o = rb.object();
        if (rb.isKinematic()) {
            // Without a move target the scene object leads and the simulation follows, so nothing
            // is written.
            if (!rb.hasMovePosition_ && !rb.hasMoveRotation_) return;
            const Vec3 p = rb.hasMovePosition_ ? rb.movePosition_ : o->position();
            const Quat q = rb.hasMoveRotation_ ? rb.moveRotation_ : o->rotation();
            // The targets are dropped only now, because applyPending needed them before the step
            // and they are read once more here.
            rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
            o->setPositionAndRotation(p, q);
        } else {
            const btTransform t = b.body->getWorldTransform() * frameOf(b).inverse();
            o->setPositionAndRotation(toVec3(t.getOrigin()), toQuat(t.getRotation()).normalized());
            world.updateSingleAabb(b.body.get());
        }
        o->position(); // settle the transform so the version below is the one of our own write
        // Recording the version keeps the next sync from taking this write for a teleport and
        // pushing the pose back into Bullet.
        b.syncedVersion = o->transformVersion();
    }

    // A body that moved further in one step than its thinnest part is thick may have passed
    // through something: sweep its convex leaves and put it back where the first one hit.
    void clampFastMotion(PhysicsBodyRecord& b) {
        btRigidBody& body = *b.body;
        const btTransform before = b.previous;
        const btTransform after = body.getWorldTransform();
        const btVector3 motion = after.getOrigin() - before.getOrigin();
        // Compares squared lengths to avoid a root. With a threshold of 0.05, a move of 0.04 in
        // one step is left to the normal contacts.
        if (b.sweepThreshold <= 0 || motion.length2() < b.sweepThreshold * b.sweepThreshold || !b.outer) return;
        btVector3 lo0, hi0, lo1, hi1;
        b.outer->getAabb(before, lo0, hi0);
        b.outer->getAabb(after, lo1, hi1);
        // One box around the start and end bounds covers the straight path between them; it serves
        // both broadphase queries.
        lo0.setMin(lo1);
        hi0.setMax(hi1);
        AnyOverlap near;
        near.self = body.getBroadphaseHandle();
        near.filter = &filter;
        broadphase.aabbTest(lo0, hi0, near);
        if (!near.found) return;
        MovingNear moving;
        moving.self = body.getBroadphaseHandle();
        moving.filter = &filter;
        broadphase.aabbTest(lo0, hi0, moving);

        // Leaf poses chain through the outer and inner compound, the same way Bullet places them.
        const btTransform innerFrame = b.outer->getChildTransform(0);
        const btScalar allowed = world.getDispatchInfo().m_allowedCcdPenetration;
        btScalar best = 1;
        for (int i = 0; i < b.inner->getNumChildShapes(); ++i) {
            const btCollisionShape* shape = b.inner->getChildShape(i);
            if (!shape->isConvex()) continue;
            const auto* convex = static_cast<const btConvexShape*>(shape);
            const btTransform leaf = innerFrame * b.inner->getChildTransform(i);
            const btTransform from = before * leaf, to = after * leaf;
            const uint32_t row = matrix[b.childToMember[size_t(i)]->tag.layer];
            auto sweep = [&](const btTransform& end, const btVector3& m, const btTransform* otherPose) {
                SweepCallback cb(from.getOrigin(), end.getOrigin());
                cb.self = &body;
                cb.filter = &filter;
                cb.leafRow = row;
                cb.motion = m;
                cb.allowedPenetration = allowed;
                cb.otherPose = otherPose;
                // Each sweep starts from the best fraction so far, so later leaves can only
                // shorten the motion further.
                cb.m_closestHitFraction = best;
                return cb;
            };
            SweepCallback cb = sweep(to, motion, nullptr);
            world.convexSweepTest(convex, from, to, cb, allowed);
            if (cb.hasHit() && cb.m_closestHitFraction < best) best = cb.m_closestHitFraction;

            // Against each moving body from where both were before the step, by the motion
            // between them: a stage just cut off flies on beside the craft it left.
            for (const btCollisionObject* other : moving.found) {
                const auto* rec = static_cast<const PhysicsBodyRecord*>(other->getUserPointer());
                if (!rec) continue;
                // Subtracting the other body's motion treats it as standing at its old pose: two
                // bodies both moving 5 m the same way have none left, head-on they have 10 m. The
                // stored integrated pose is used because the other body may already have been
                // pulled back in this pass.
                const btVector3 relative = motion - (rec->integrated.getOrigin() - rec->previous.getOrigin());
                if (relative.length2() < b.sweepThreshold * b.sweepThreshold) continue;
                const auto* tag = static_cast<const PhysicsLeafTag*>(other->getCollisionShape()->getUserPointer());
                if (tag && (row & layerBit(tag->layer)) == 0) continue;
                const btTransform relTo(to.getBasis(), from.getOrigin() + relative);
                SweepCallback one = sweep(relTo, relative, &rec->previous);
                btCollisionWorld::objectQuerySingle(convex, from, relTo, const_cast<btCollisionObject*>(other),
                                                    other->getCollisionShape(), rec->previous, one, allowed);
                if (one.hasHit() && one.m_closestHitFraction < best) best = one.m_closestHitFraction;
            }
        }
        if (best >= 1) return;
        btTransform t;
        // A fall from y = 10 to y = 4 with an impact at 0.5 ends at y = 7. The velocity is left as
        // it is, so the next step finds the contact and resolves it.
        t.setOrigin(before.getOrigin().lerp(after.getOrigin(), best));
        t.setRotation(before.getRotation().slerp(after.getRotation(), best));
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
    }

    void step(float dt) {
        sync();
        for (auto* b : writeOrder) {
            if (!b->active || !b->inWorld) continue;
            applyPending(*b, dt);
            // Taken after the pending input and before the integration; clampFastMotion measures
            // each body's motion from here.
            b->previous = b->body->getWorldTransform();
        }
        // Zero substeps makes Bullet advance once by exactly dt, with no accumulated time or
        // interpolation between fixed steps.
        world.stepSimulation(dt, 0, dt);
        // A loop of its own: all end poses must be stored before the first body is pulled back, or
        // results would depend on the order of bodies.
        for (auto* b : writeOrder)
            if (b->active && b->inWorld) b->integrated = b->body->getWorldTransform();
        for (auto* b : writeOrder)
            if (b->active && b->inWorld && !b->rb->isKinematic()) clampFastMotion(*b);
        for (auto* b : writeOrder)
            if (b->active && b->inWorld) writeBack(*b);
    }

    // --- ray casts ---------------------------------------------------------------------------------------

    // Gathers what the ray's box path touches, then tests it nearest first so a closest-hit
    // query stops as soon as the next candidate starts beyond the best hit.
    struct BroadphaseRay : btBroadphaseRayCallback {
        btVector3 from, to;
        uint32_t mask = 0;
        bool all = false;
        bool found = false;
        RayHitInternal best;
        std::vector<RayHitInternal> hits;

        struct Candidate {
            btScalar t;
            btCollisionObject* object; ///< for the broadphase candidates
            int child;                 ///< for the children of one body
        };
        std::vector<Candidate> candidates;

        bool process(const btBroadphaseProxy* proxy) override {
            const btScalar t = entryFraction(proxy->m_aabbMin, proxy->m_aabbMax, from, to - from);
            if (t <= 1) candidates.push_back({t, static_cast<btCollisionObject*>(proxy->m_clientObject), -1});
            return true;
        }

        // Candidates are sorted by where the ray enters their bounds. With the best hit at 0.3,
        // one starting at 0.35 cannot be nearer, nor can those after it.
        bool beyondBest(btScalar t) const { return !all && found && t > best.fraction; }

        void consider(PhysicsColliderRecord& c, btCollisionObject* object, const btTransform& leafWorld) {
            if (!(mask & layerBit(c.tag.layer)) || !c.leaf || !c.leaf->shape) return;
            RayHitInternal h;
            // A closest-hit query limits each test to the best hit so far; collecting all hits
            // needs the full length every time.
            const btScalar maxF = (!all && found) ? best.fraction : btScalar(1);
            if (!rayLeaf(c, object, leafWorld, from, to, maxF, h)) return;
            h.record = &c;
            if (all) {
                hits.push_back(h);
            } else if (!found || h.fraction < best.fraction) {
                best = h;
                found = true;
            }
        }

        struct ChildCollector : btDbvt::ICollide {
            std::vector<Candidate>* out;
            btVector3 from, d;
            using btDbvt::ICollide::Process;
            void Process(const btDbvtNode* leaf) override {
                const btScalar t = entryFraction(leaf->volume.Mins(), leaf->volume.Maxs(), from, d);
                // The tree stores the child's index in the compound as the node's data.
                if (t <= 1) out->push_back({t, nullptr, leaf->dataAsInt});
            }
        };

        void testBody(PhysicsBodyRecord& b, btCollisionObject* object) {
            if (!b.inner || !b.outer) return;
            const btTransform innerWorld = object->getWorldTransform() * b.outer->getChildTransform(0);
            const btDbvt* tree = b.inner->getDynamicAabbTree();
            if (!tree || !tree->m_root) return;
            // The ray parameter is the same in the body's local frame.
            std::vector<Candidate> children;
            ChildCollector collect;
            collect.out = &children;
            // Moves the ray into the compound's frame once instead of moving each child's bounds
            // into the world.
            collect.from = innerWorld.invXform(from);
            collect.d = innerWorld.invXform(to) - collect.from;
            btDbvt::rayTest(tree->m_root, collect.from, collect.from + collect.d, collect);
            std::sort(children.begin(), children.end(), [](const Candidate& x, const Candidate& y) { return x.t < y.t; });
            for (const Candidate& ch : children) {
                if (beyondBest(ch.t)) break;
                const auto i = size_t(ch.child);
                if (ch.child < 0 || i >= b.childToMember.size()) continue;
                consider(*b.childToMember[i], object, innerWorld * b.inner->getChildTransform(int(i)));
            }
        }

        void run() {
            std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) { return x.t < y.t; });
            for (const Candidate& c : candidates) {
                if (beyondBest(c.t)) break;
                btCollisionObject* object = c.object;
                if (object->getUserIndex() == kUserStatic) {
                    consider(*static_cast<PhysicsColliderRecord*>(object->getUserPointer()), object,
                             object->getWorldTransform());
                } else if (object->getUserIndex() == kUserBody) {
                    testBody(*static_cast<PhysicsBodyRecord*>(object->getUserPointer()), object);
                }
            }
        }
    };

    bool castRay(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask, bool all, BroadphaseRay& ray,
                 Vec3& unitDir, float& length, bool synced = false) {
        unitDir = direction.normalized();
        // Written as a negation so that a NaN distance is refused along with zero and negative
        // ones. A false result means no ray was cast; after true, the caller still has to check
        // for hits.
        if (unitDir == Vec3::zero() || !(maxDistance > 0)) return false;
        length = std::min(maxDistance, kMaxRayDistance);
        if (!synced) sync();
        ray.from = toBt(origin);
        ray.to = toBt(origin + unitDir * length);
        ray.mask = mask;
        ray.all = all;
        const btVector3 d = toBt(unitDir);
        for (int i = 0; i < 3; ++i) {
            // The broadphase takes the inverse direction, its signs and the length from the
            // callback instead of computing them. The large value replaces a division by zero on
            // axes the ray does not move along.
            ray.m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / d[i];
            ray.m_signs[i] = ray.m_rayDirectionInverse[i] < 0;
        }
        ray.m_lambda_max = length;
        broadphase.rayTest(ray.from, ray.to, ray);
        ray.run();
        return true;
    }

    RaycastHit toHit(const RayHitInternal& h, Vec3 origin, Vec3 unitDir, float length) const {
        RaycastHit out;
        // Fractions refer to the capped length: 0.25 of a 40 m ray is 10 m.
        out.distance = float(h.fraction) * length;
        out.point = origin + unitDir * out.distance;
        out.normal = toVec3(h.normal).normalized();
        out.collider = h.record->collider;
        out.object = out.collider->object();
        out.rigidbody = h.record->owner ? h.record->owner->rb : nullptr;
        out.triangleIndex = h.triangle;
        return out;
    }
};

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(*this, scene)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        Log::error("layer collision ", a, "/", b, ": layers are 0..31");
        return;
    }
    auto* m = impl_->matrix;
    // Both rows change together, keeping the matrix symmetric: separating layers 1 and 3 clears
    // bit 3 in row 1 and bit 1 in row 3.
    if (collide) {
        m[a] |= layerBit(b);
        m[b] |= layerBit(a);
    } else {
        m[a] &= ~layerBit(b);
        m[b] &= ~layerBit(a);
    }
    // The broadphase keeps copies of the masks, which the next sync renews for bodies and statics.
    impl_->filtersDirty = true;
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (impl_->matrix[a] & layerBit(b)) != 0;
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit) {
    Impl::BroadphaseRay ray;
    Vec3 dir;
    float length = 0;
    // On a miss or an unusable ray, hit is left untouched.
    if (!impl_->castRay(origin, direction, maxDistance, layerMask, false, ray, dir, length) || !ray.found) return false;
    hit = impl_->toHit(ray.best, origin, dir, length);
    return true;
}

void PhysicsWorld::raycastBatch(const std::vector<Vec3>& origins, const std::vector<Vec3>& directions, float maxDistance,
                                uint32_t layerMask, std::vector<RaycastHit>& hits, std::vector<char>& found) {
    // Surplus entries in the longer list are ignored. hits and found keep one slot per ray, so a
    // miss leaves a default hit with found 0 at its index.
    const std::size_t n = std::min(origins.size(), directions.size());
    hits.assign(n, RaycastHit{});
    found.assign(n, 0);
    // One sync for the batch instead of one per ray.
    impl_->sync();
    for (std::size_t i = 0; i < n; ++i) {
        Impl::BroadphaseRay ray;
        Vec3 dir;
        float length = 0;
        if (!impl_->castRay(origins[i], directions[i], maxDistance, layerMask, false, ray, dir, length, true) || !ray.found)
            continue;
        hits[i] = impl_->toHit(ray.best, origins[i], dir, length);
        found[i] = 1;
    }
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask) {
    Impl::BroadphaseRay ray;
    Vec3 dir;
    float length = 0;
    std::vector<RaycastHit> out;
    if (!impl_->castRay(origin, direction, maxDistance, layerMask, true, ray, dir, length)) return out;
    // castRay collects hits per object and per child, so they need sorting by distance; equal
    // distances keep the order of discovery.
    std::stable_sort(ray.hits.begin(), ray.hits.end(),
                     [](const RayHitInternal& a, const RayHitInternal& b) { return a.fraction < b.fraction; });
    out.reserve(ray.hits.size());
    for (const auto& h : ray.hits) out.push_back(impl_->toHit(h, origin, dir, length));
    return out;
}

void PhysicsWorld::step(float dt) {
    // Rejects zero, negative and NaN steps; forces gathered so far then wait for the next valid
    // step.
    if (!(dt > 0)) return;
    impl_->step(dt);
}

void PhysicsWorld::sync() { impl_->sync(); }

std::size_t PhysicsWorld::simulatedBodyCount() {
    impl_->sync();
    return size_t(std::count_if(impl_->bodies.begin(), impl_->bodies.end(), [](const auto& b) { return b->inWorld; }));
}

std::size_t PhysicsWorld::staticColliderCount() {
    impl_->sync();
    return size_t(std::count_if(impl_->colliders.begin(), impl_->colliders.end(),
                                [](const auto& c) { return c->staticInWorld; }));
}

// The qualified name picks the namespace function; unqualified, the method would call itself.
std::size_t PhysicsWorld::sharedTriangleMeshCount() { return zelvar::sharedTriangleMeshCount(); }

// Does not sync, as that would overwrite the number it reports.
std::size_t PhysicsWorld::collidersCheckedByLastSync() const { return impl_->lastChecked; }

void PhysicsWorld::componentDestroyed(Component& component) {
    // The casts need the component's derived part intact, so this has to run before its destructor
    // does.
    if (auto* rb = dynamic_cast<RigidBody*>(&component)) {
        if (rb->record_) impl_->freeBody(*rb->record_);
        rb->record_ = nullptr;
    } else if (auto* c = dynamic_cast<Collider*>(&component)) {
        if (c->record_) impl_->freeCollider(*c->record_);
        c->record_ = nullptr;
    } else if (auto* j = dynamic_cast<FixedJoint*>(&component)) {
        if (auto* rec = j->record_) {
            impl_->dropConstraint(*rec);
            std::erase_if(impl_->joints, [&](const auto& p) { return p.get() == rec; });
        }
        j->record_ = nullptr;
    }
}

void PhysicsWorld::bodyEnabled(RigidBody& body) {
    PhysicsBodyRecord& b = impl_->bodyRecord(body);
    b.active = true;
    b.shapeDirty = b.massDirty = b.filterDirty = b.flagsDirty = true;
    b.syncedVersion = 0;
    // Colliders at or below this object may now have a nearer body than before.
    impl_->allOwnersDirty = true;
    impl_->writeOrderDirty = true;
}

void PhysicsWorld::bodyDisabled(RigidBody& body) {
    if (!body.record_) return;
    PhysicsBodyRecord& b = *body.record_;
    b.active = false;
    // The body leaves the world at once, but its record, velocity and shape remain for a later
    // enable. Its colliders get a new owner in the next sync.
    impl_->removeFromWorld(b);
    impl_->allOwnersDirty = true;
}

void PhysicsWorld::bodyChanged(RigidBody& body, unsigned what) {
    if (!body.record_) return;
    PhysicsBodyRecord& b = *body.record_;
    // Only marks what is out of date; several changes between two steps cost one update in
    // syncBody.
    if (what & kMassChanged) b.massDirty = true;
    if (what & kFlagsChanged) b.flagsDirty = true;
    if (what & kFilterChanged) b.filterDirty = true;
}

// Reaches the queue through the record's own link, so setters need no lookup in the scene.
void PhysicsWorld::colliderShapeChanged(PhysicsColliderRecord& record) { record.world->enqueue(record); }

void PhysicsWorld::colliderEnabled(Collider& collider) {
    PhysicsColliderRecord& c = impl_->colliderRecord(collider);
    c.active = true;
    impl_->markPlacement(c);
    // A collider enabled, disabled and enabled again between two syncs would otherwise be listed
    // twice.
    if (std::find(impl_->ownerQueue.begin(), impl_->ownerQueue.end(), &c) == impl_->ownerQueue.end())
        impl_->ownerQueue.push_back(&c);
}

void PhysicsWorld::colliderDisabled(Collider& collider) {
    if (!collider.record_) return;
    PhysicsColliderRecord& c = *collider.record_;
    c.active = false;
    // The record and its leaf stay, so enabling the collider again can use the same shape if
    // nothing about it changed.
    impl_->detach(c);
}

void PhysicsWorld::jointEnabled(FixedJoint& joint) {
    if (!joint.record_) {
        auto rec = std::make_unique<PhysicsJointRecord>();
        rec->joint = &joint;
        rec->serial = impl_->nextSerial++;
        joint.record_ = rec.get();
        impl_->joints.push_back(std::move(rec));
    }
    // The constraint itself is built by the next sync in which both bodies are in the world.
    joint.record_->active = true;
}

void PhysicsWorld::jointDisabled(FixedJoint& joint) {
    if (!joint.record_) return;
    joint.record_->active = false;
    // The record keeps its relative pose, so enabling the joint again restores the weld as it
    // first was.
    impl_->dropConstraint(*joint.record_);
}

} // namespace zelvar
