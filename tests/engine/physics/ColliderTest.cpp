#include "PhysicsFixture.h"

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
    box->size = {1, 1, 4};
    ASSERT_TRUE(hits(world(), {0, 0, -10}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-5f);
    box->center = {0, 0, -1};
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
    mc->sharedMesh.reset();
    EXPECT_FALSE(hits(world(), {3, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(world().staticColliderCount(), 0u);
    mc->sharedMesh = mesh;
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

} // namespace
