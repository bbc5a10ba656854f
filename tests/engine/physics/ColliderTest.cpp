#include "PhysicsFixture.h"

#include <functional>
#include <string>

using namespace zelvar;
using namespace zelvar::test;

namespace {

using Colliders = PhysicsFixture;

bool hits(PhysicsWorld& w, Vec3 from, Vec3 dir, RaycastHit& hit) { return w.raycast(from, dir, 100, ~0u, hit); }

TEST_F(Colliders, DescendantsJoinTheNearestBodyAsOneCompound) {
    SceneObject* craft = object("Craft", {0, 0, 0});
    auto* rb = craft->addComponent<RigidBody>();
    rb->setMass(2.0f);
    // Two parts two metres apart on x, each with its collision box one level further down.
    SceneObject* parts[2];
    for (int i = 0; i < 2; ++i) {
        parts[i] = object(i == 0 ? "Left" : "Right", {}, craft);
        parts[i]->setLocalPosition({i == 0 ? -1.0f : 1.0f, 0, 0});
        boxObject("Collision", {}, {1, 1, 1}, parts[i])->setLocalPosition({});
    }
    // A descendant with its own body is a body of its own, and so is what hangs below it.
    SceneObject* booster = boxObject("Booster", {}, {1, 1, 1}, craft);
    booster->setLocalPosition({0, 5, 0});
    auto* boosterBody = booster->addComponent<RigidBody>();
    boxObject("Fin", {}, {1, 1, 1}, booster)->setLocalPosition({0, 1, 0});

    EXPECT_EQ(world().simulatedBodyCount(), 2u);
    EXPECT_EQ(world().staticColliderCount(), 0u);
    EXPECT_EQ(parts[0]->child(0)->getComponent<BoxCollider>()->attachedRigidbody(), rb);
    EXPECT_EQ(booster->child(0)->getComponent<BoxCollider>()->attachedRigidbody(), boosterBody);
    expectNear(rb->centerOfMass(), Vec3::zero(), 1e-6f);
    // Two unit boxes of 1 kg at x = ±1: Iyy = Izz = 2·(1/6 + 1), Ixx = 2/6.
    expectNear(rb->inertiaTensor(), {2.0f / 6, 2.0f / 6 + 2, 2.0f / 6 + 2}, 1e-4f);

    // The compound moves and turns as one.
    rb->setAngularVelocity({0, 1, 0});
    step(10);
    RaycastHit hit;
    const Vec3 rightPart = parts[1]->position();
    ASSERT_TRUE(hits(world(), rightPart + Vec3{0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object, parts[1]->child(0));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
    EXPECT_NEAR(Vec3::distance(parts[0]->position(), parts[1]->position()), 2.0f, 1e-4f);
    expectNear(boosterBody->angularVelocity(), Vec3::zero(), 1e-6f); // a body of its own
}

TEST_F(Colliders, AddingRemovingAndDisablingCollidersRebuildsTheShape) {
    SceneObject* craft = object("Craft", {0, 0, 0});
    auto* rb = craft->addComponent<RigidBody>();
    boxObject("Core", {}, {1, 1, 1}, craft);
    expectNear(rb->centerOfMass(), Vec3::zero(), 1e-6f);

    SceneObject* extra = boxObject("Extra", {}, {1, 1, 1}, craft);
    extra->setLocalPosition({2, 0, 0});
    expectNear(rb->centerOfMass(), {1, 0, 0}, 1e-5f);
    RaycastHit hit;
    EXPECT_TRUE(hits(world(), {2, 5, 0}, {0, -1, 0}, hit));

    extra->getComponent<BoxCollider>()->setEnabled(false);
    expectNear(rb->centerOfMass(), Vec3::zero(), 1e-6f);
    EXPECT_FALSE(hits(world(), {2, 5, 0}, {0, -1, 0}, hit));
    extra->getComponent<BoxCollider>()->setEnabled(true);
    EXPECT_TRUE(hits(world(), {2, 5, 0}, {0, -1, 0}, hit));

    extra->setActive(false); // deactivating the object takes its collider out too
    EXPECT_FALSE(hits(world(), {2, 5, 0}, {0, -1, 0}, hit));
    extra->setActive(true);

    scene->destroy(extra->getComponent<BoxCollider>());
    scene->flushDestroyed();
    EXPECT_FALSE(hits(world(), {2, 5, 0}, {0, -1, 0}, hit));
    expectNear(rb->centerOfMass(), Vec3::zero(), 1e-6f);
    step();
    expectNear(craft->position(), Vec3::zero(), 1e-6f);
}

TEST_F(Colliders, ShapeFieldsAndScaleChangesArePickedUp) {
    SceneObject* o = boxObject("Box", {0, 0, 0}, {1, 1, 1});
    auto* box = o->getComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(hits(world(), {0, 0, -10}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-5f);
    box->setSize({1, 1, 4});
    ASSERT_TRUE(hits(world(), {0, 0, -10}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-5f);
    box->setCenter({0, 0, -1});
    ASSERT_TRUE(hits(world(), {0, 0, -10}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 7.0f, 1e-5f);
    o->setLocalScale({1, 1, 0.5f}); // centre and size scale with the object
    ASSERT_TRUE(hits(world(), {0, 0, -10}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-5f);

    // The same inside a body: a child scaled by code changes the compound.
    SceneObject* craft = object("Craft", {20, 0, 0});
    auto* rb = craft->addComponent<RigidBody>();
    SceneObject* part = boxObject("Part", {}, {1, 1, 1}, craft);
    part->setLocalPosition({});
    ASSERT_TRUE(hits(world(), {20, 0, -10}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-5f);
    part->setLocalScale({1, 1, 3});
    ASSERT_TRUE(hits(world(), {20, 0, -10}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-5f);
    // Scale on the body's own object counts too.
    craft->setLocalScale({2, 2, 2});
    ASSERT_TRUE(hits(world(), {20, 0, -10}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 7.0f, 1e-5f);
    EXPECT_EQ(hit.rigidbody, rb);
}

TEST_F(Colliders, AChangedMeshRebuildsItsCollider) {
    auto mesh = quadMesh(1);
    SceneObject* o = meshObject("Ground", mesh, {0, 0, 0});
    RaycastHit hit;
    EXPECT_FALSE(hits(world(), {3, 5, 0}, {0, -1, 0}, hit));
    mesh->setVertices({{-4, 1, -4}, {4, 1, -4}, {4, 1, 4}, {-4, 1, 4}});
    ASSERT_TRUE(hits(world(), {3, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-5f);
    // Taking the mesh away and giving it back, as terrain faces do.
    auto* mc = o->getComponent<MeshCollider>();
    mc->setSharedMesh(nullptr);
    EXPECT_FALSE(hits(world(), {3, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(world().staticColliderCount(), 0u);
    mc->setSharedMesh(mesh);
    EXPECT_TRUE(hits(world(), {3, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(world().staticColliderCount(), 1u);
}

TEST_F(Colliders, ReparentingMovesCollidersBetweenBodiesAndStatic) {
    SceneObject* a = object("A", {0, 0, 0});
    auto* ra = a->addComponent<RigidBody>();
    SceneObject* b = object("B", {10, 0, 0});
    auto* rbB = b->addComponent<RigidBody>();
    SceneObject* part = boxObject("Part", {0, 0, 0}, {1, 1, 1}, a);
    auto* box = part->getComponent<BoxCollider>();
    EXPECT_EQ(box->attachedRigidbody(), ra);

    part->setParent(b); // keeps its world place, now moves with B
    EXPECT_EQ(box->attachedRigidbody(), rbB);
    expectNear(rbB->centerOfMass(), {-10, 0, 0}, 1e-4f);
    rbB->setVelocity({0, 1, 0});
    step(50);
    RaycastHit hit;
    ASSERT_TRUE(hits(world(), {0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
    EXPECT_EQ(hit.rigidbody, rbB);

    part->setParent(nullptr); // no body above: static where it is
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    EXPECT_EQ(world().staticColliderCount(), 1u);
    step(10);
    ASSERT_TRUE(hits(world(), {0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
    EXPECT_EQ(hit.rigidbody, nullptr);

    // A body added above a static collider takes it over; removing the body frees it again.
    auto* rc = part->addComponent<RigidBody>();
    EXPECT_EQ(box->attachedRigidbody(), rc);
    EXPECT_EQ(world().staticColliderCount(), 0u);
    scene->destroy(rc);
    scene->flushDestroyed();
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    EXPECT_EQ(world().staticColliderCount(), 1u);
}

TEST_F(Colliders, TriangleMeshOnADynamicBodyActsAsItsHull) {
    SceneObject* o = meshObject("Part", cubeMesh(), {0, 0, 0});
    auto* rb = o->addComponent<RigidBody>();
    rb->setMass(8.0f);
    // Solid cube of side 2: I = m·(2² + 2²)/12 on every axis.
    expectNear(rb->inertiaTensor(), Vec3::one() * (8.0f * 8.0f / 12.0f), 0.05f);
    RaycastHit hit;
    ASSERT_TRUE(hits(world(), {0, 0, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.triangleIndex, -1); // hull
    rb->setKinematic(true);          // kinematic bodies use the triangles themselves
    ASSERT_TRUE(hits(world(), {0, 0, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.triangleIndex / 2, 5);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-5f);
}

// Two cubes of side 2 at x = ±3 in one mesh: a ray down at x = 0 passes between the triangles
// but meets their convex hull.
std::shared_ptr<Mesh> twoCubes() {
    auto cube = cubeMesh();
    std::vector<Vec3> v;
    std::vector<uint32_t> t;
    for (float dx : {-3.0f, 3.0f}) {
        const auto base = uint32_t(v.size());
        for (Vec3 p : cube->vertices()) v.push_back(p + Vec3{dx, 0, 0});
        for (uint32_t i : cube->triangles()) t.push_back(base + i);
    }
    auto m = std::make_shared<Mesh>();
    m->setVertices(v);
    m->setTriangles(t);
    return m;
}

std::shared_ptr<Mesh> scaledCube(float k) {
    auto m = cubeMesh();
    std::vector<Vec3> v = m->vertices();
    for (Vec3& p : v) p = p * k;
    m->setVertices(v);
    return m;
}

// Every setter that changes what the simulation holds, and a change of a mesh's content, reach
// the next query, for a static collider and for a member of a kinematic body (the two keep
// their shapes apart), and again after a step.
TEST_F(Colliders, EveryShapeChangeReachesTheNextQuery) {
    struct Ctx {
        Collider* collider;
        std::shared_ptr<Mesh> mesh; ///< the mesh the collider started with, if any
        RigidBody* body;            ///< null for the static placement
    };
    struct Case {
        const char* change;
        std::function<Collider*(SceneObject*)> make;
        std::function<void(Ctx&)> apply;
        float before, after; ///< y where a ray down at x = 0 hits, -1 for a miss
        bool needsBody = false;
    };
    auto box = [](SceneObject* o) { return static_cast<Collider*>(o->addComponent<BoxCollider>()); };
    auto sphere = [](SceneObject* o) { return static_cast<Collider*>(o->addComponent<SphereCollider>()); };
    auto mesh = [](std::function<std::shared_ptr<Mesh>()> m, bool convex = false) {
        return [m, convex](SceneObject* o) {
            auto* c = o->addComponent<MeshCollider>();
            c->setSharedMesh(m());
            c->setConvex(convex);
            return static_cast<Collider*>(c);
        };
    };
    const Case cases[] = {
        {"box size", box, [&](Ctx& c) { static_cast<BoxCollider*>(c.collider)->setSize({1, 4, 1}); }, 0.5f, 2.0f},
        {"box centre", box, [&](Ctx& c) { static_cast<BoxCollider*>(c.collider)->setCenter({0, 1, 0}); }, 0.5f, 1.5f},
        {"sphere radius", sphere, [&](Ctx& c) { static_cast<SphereCollider*>(c.collider)->setRadius(2); }, 0.5f, 2.0f},
        {"sphere centre", sphere, [&](Ctx& c) { static_cast<SphereCollider*>(c.collider)->setCenter({0, 3, 0}); }, 0.5f, 3.5f},
        {"another mesh", mesh(cubeMesh), [&](Ctx& c) { static_cast<MeshCollider*>(c.collider)->setSharedMesh(scaledCube(2)); },
         1.0f, 2.0f},
        {"no mesh", mesh(cubeMesh), [&](Ctx& c) { static_cast<MeshCollider*>(c.collider)->setSharedMesh(nullptr); }, 1.0f, -1.0f},
        {"the mesh's vertices", mesh(cubeMesh), [&](Ctx& c) { c.mesh->setVertices(scaledCube(3)->vertices()); }, 1.0f,
         3.0f},
        // The mesh it no longer uses changes, then the one it uses.
        {"the replaced mesh's vertices", mesh(cubeMesh), [&](Ctx& c) {
             auto now = scaledCube(2);
             static_cast<MeshCollider*>(c.collider)->setSharedMesh(now);
             world().sync();
             c.mesh->setVertices(scaledCube(5)->vertices());
             world().sync();
             now->setVertices(scaledCube(4)->vertices());
         }, 1.0f, 4.0f},
        {"convex on", mesh(twoCubes), [&](Ctx& c) { static_cast<MeshCollider*>(c.collider)->setConvex(true); }, -1.0f, 1.0f},
        {"convex off", mesh(twoCubes, true), [&](Ctx& c) { static_cast<MeshCollider*>(c.collider)->setConvex(false); }, 1.0f,
         -1.0f},
        // A dynamic body cannot hold triangles: its member becomes the hull, and back.
        {"body made dynamic", mesh(twoCubes), [&](Ctx& c) { c.body->setKinematic(false); }, -1.0f, 1.0f, true},
    };
    for (bool inBody : {false, true}) {
        for (const Case& k : cases) {
            if (k.needsBody && !inBody) continue;
            SCOPED_TRACE(std::string(k.change) + (inBody ? " (body member)" : " (static)"));
            scene = std::make_unique<Scene>("PhysicsTest");
            RigidBody* body = nullptr;
            SceneObject* parent = nullptr;
            if (inBody) {
                parent = object("Body", {0, 0, 0});
                body = parent->addComponent<RigidBody>();
                body->setKinematic(true);
            }
            SceneObject* o = object("Collider", {0, 0, 0}, parent);
            Ctx ctx{k.make(o), nullptr, body};
            if (auto* mc = dynamic_cast<MeshCollider*>(ctx.collider)) ctx.mesh = mc->sharedMesh();
            auto hitY = [&] {
                RaycastHit hit;
                return hits(world(), {0, 10, 0}, {0, -1, 0}, hit) ? hit.point.y : -1.0f;
            };
            ASSERT_NEAR(hitY(), k.before, 1e-3f);
            k.apply(ctx);
            EXPECT_NEAR(hitY(), k.after, 1e-3f);
            step();
            EXPECT_NEAR(hitY(), k.after, 1e-3f) << "after a step";
            EXPECT_EQ(ctx.collider->attachedRigidbody(), body);
        }
    }
}

// What did not change has no effect a query could show, so the world's own count of the
// colliders a sync looked at is checked: it must follow the changes, not the collider count.
TEST_F(Colliders, ASyncLooksOnlyAtCollidersThatChanged) {
    auto shared = cubeMesh();
    std::vector<SceneObject*> boxes, meshes;
    for (int i = 0; i < 40; ++i) boxes.push_back(boxObject("Box", {float(i) * 3, 0, 0}, {1, 1, 1}));
    for (int i = 0; i < 10; ++i) meshes.push_back(meshObject("Mesh", shared, {float(i) * 3, 10, 0}));
    SceneObject* craft = object("Craft", {0, -10, 0});
    craft->addComponent<RigidBody>();
    std::vector<SceneObject*> members;
    for (int i = 0; i < 5; ++i) members.push_back(boxObject("Member", {float(i) * 3, -10, 0}, {1, 1, 1}, craft));
    world().sync();
    world().sync();
    EXPECT_EQ(world().collidersCheckedByLastSync(), 0u);

    struct Case {
        const char* change;
        std::function<void()> apply;
        std::size_t checked;
    };
    const Case cases[] = {
        {"one box resized", [&] { boxes[7]->getComponent<BoxCollider>()->setSize({2, 2, 2}); }, 1},
        {"one box set twice", [&] {
             boxes[3]->getComponent<BoxCollider>()->setCenter({0, 1, 0});
             boxes[3]->getComponent<BoxCollider>()->setSize({1, 3, 1});
         }, 1},
        {"one box moved", [&] { boxes[9]->setPosition({27, 1, 0}); }, 1},
        {"one member resized", [&] { members[2]->getComponent<BoxCollider>()->setSize({1, 2, 1}); }, 1},
        {"the shared mesh changed", [&] { shared->setVertices(scaledCube(1.5f)->vertices()); }, 10},
        {"a disabled collider resized", [&] {
             auto* c = boxes[11]->getComponent<BoxCollider>();
             c->setEnabled(false);
             c->setSize({4, 4, 4});
         }, 0},
        {"nothing", [] {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        world().sync();
        EXPECT_EQ(world().collidersCheckedByLastSync(), c.checked);
    }
    // The changes took effect.
    RaycastHit hit;
    ASSERT_TRUE(hits(world(), {21, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
    ASSERT_TRUE(hits(world(), {0, 20, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 11.5f, 1e-4f);
    EXPECT_FALSE(hits(world(), {33, 5, 0}, {0, -1, 0}, hit)); // disabled
}

} // namespace
