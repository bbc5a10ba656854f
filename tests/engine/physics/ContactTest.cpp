#include "PhysicsFixture.h"

#include <algorithm>
#include <vector>

using namespace zelvar;
using namespace zelvar::test;

namespace {

using Contacts = PhysicsFixture;

// A craft-like body: the body on the root, its box on a child on the part layer.
RigidBody* craft(SceneObject* root) {
    SceneObject* part = root->scene()->createObject("Part", root);
    part->setLayer(13);
    part->addComponent<BoxCollider>();
    auto* rb = root->addComponent<RigidBody>();
    rb->setMass(100.0f);
    rb->setUseGravity(true);
    return rb;
}

TEST_F(Contacts, BoxDroppedOnAStaticMeshComesToRest) {
    SceneObject* ground = meshObject("Ground", quadMesh(20), {0, 0, 0});
    ground->setLayer(12);
    SceneObject* root = object("Craft", {0.3f, 2.0f, -0.2f});
    root->setRotation(Quat::angleAxis(20.0f, Vec3::up()));
    RigidBody* rb = craft(root);
    rb->setAngularDrag(3.0f);
    step(200); // 4 s
    EXPECT_LT(rb->velocity().magnitude(), 0.05f);
    EXPECT_LT(rb->angularVelocity().magnitude(), 0.05f);
    EXPECT_NEAR(root->position().y, 0.5f, 0.06f);
    EXPECT_LT(Vec3::angle(root->up(), Vec3::up()), 1.0f);
    // It stays there.
    const Vec3 rest = root->position();
    step(100);
    EXPECT_LT(Vec3::distance(root->position(), rest), 0.02f);
}

TEST_F(Contacts, BodiesNeverSleep) {
    meshObject("Ground", quadMesh(20), {0, 0, 0});
    SceneObject* root = object("Craft", {0, 0.6f, 0});
    RigidBody* rb = craft(root);
    step(250); // longer than a sleeping engine waits before freezing resting bodies
    const Vec3 rest = root->position();
    rb->setUseGravity(false);
    rb->addForce({0, 2, 0}, ForceMode::VelocityChange);
    step();
    EXPECT_NEAR(rb->velocity().y, 2.0f, 1e-3f);
    EXPECT_NEAR(root->position().y - rest.y, 0.04f, 1e-3f);
}

TEST_F(Contacts, HardImpactChangesVelocityALotWithinOneStep) {
    meshObject("Ground", quadMesh(20), {0, 0, 0});
    SceneObject* root = object("Craft", {0, 3.0f, 0});
    RigidBody* rb = craft(root);
    rb->setVelocity({0, -60, 0});
    float largest = 0;
    Vec3 last = rb->velocity();
    for (int i = 0; i < 20; ++i) {
        step();
        largest = std::max(largest, (rb->velocity() - last).magnitude());
        last = rb->velocity();
    }
    EXPECT_GT(largest, 40.0f);
    EXPECT_GT(root->position().y, 0.0f); // stopped on the surface, not through it
    EXPECT_LT(rb->velocity().magnitude(), 15.0f);
}

// A stage just cut off flies on beside the craft it left, a few metres apart, at hundreds of
// metres a second: neither is stopped by the other, while a fast body still meets one at rest.
TEST_F(Contacts, FastBodiesFlyingTogetherKeepMovingAndAFastOneStillHitsASlowOne) {
    const struct {
        const char* what;
        float gap; // between the two boxes [m]
        Vec3 leaderVelocity, followerVelocity;
        bool meet;
    } cases[] = {
        {"flying together", 3, {0, 430, 0}, {0, 430, 0}, false},
        {"the follower a little faster", 3, {0, 430, 0}, {0, 431, 0}, false},
        // Touching, as at the cut, the one behind falling back (its drag): faster apart than a
        // thin part's half size per step.
        {"falling back from the touch", 0, {0, 430, 0}, {0, 415, 0}, false},
        {"the follower into one at rest", 3, {0, 0, 0}, {0, 400, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene = std::make_unique<Scene>("PhysicsTest");
        RigidBody* leader = craft(object("Leader", {0, 0.2f + c.gap, 0}));
        RigidBody* follower = craft(object("Follower", {0, 0, 0}));
        for (RigidBody* r : {leader, follower}) r->object()->child(0)->getComponent<BoxCollider>()->setSize({1, 0.2f, 1});
        leader->setUseGravity(false);
        follower->setUseGravity(false);
        leader->setVelocity(c.leaderVelocity);
        follower->setVelocity(c.followerVelocity);
        bool passed = false;
        for (int i = 0; i < 25; ++i) { // half a second
            step();
            passed = passed || follower->object()->position().y > leader->object()->position().y;
        }
        EXPECT_FALSE(passed) << "went through the body in its way";
        const float travelled = follower->object()->position().y;
        if (c.meet) {
            EXPECT_LT(follower->velocity().y, 300.0f) << "met nothing";
        } else {
            EXPECT_NEAR(travelled, c.followerVelocity.y * 0.5f, 5.0f) << "held back by the body flying with it";
            EXPECT_NEAR(leader->object()->position().y - 0.2f - c.gap, c.leaderVelocity.y * 0.5f, 5.0f);
        }
    }
}

class LayerMatrix : public PhysicsFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(LayerMatrix, TheCollisionMatrixDecidesWhatTouches) {
    const bool collide = GetParam();
    EXPECT_TRUE(world().layersCollide(8, 9)); // everything collides by default
    world().setLayerCollision(8, 9, collide);
    EXPECT_EQ(world().layersCollide(9, 8), collide);
    SceneObject* floor = boxObject("Floor", {0, 0, 0}, {10, 1, 10});
    floor->setLayer(9);
    RigidBody* rb = boxBody("Box", {0, 2, 0});
    rb->object()->setLayer(8);
    rb->setUseGravity(true);
    step(100);
    if (collide) {
        EXPECT_NEAR(rb->object()->position().y, 1.0f, 0.06f);
    } else {
        EXPECT_LT(rb->object()->position().y, -5.0f);
    }
    // Ray casts go by the mask, not by the matrix.
    RaycastHit hit;
    EXPECT_TRUE(world().raycast({0, 5, 0}, {0, -1, 0}, 100, 1u << 9, hit));
}

INSTANTIATE_TEST_SUITE_P(OnOff, LayerMatrix, ::testing::Bool());

TEST_F(Contacts, MatrixChangedWhileTouchingTakesEffect) {
    boxObject("Floor", {0, 0, 0}, {10, 1, 10})->setLayer(9);
    RigidBody* rb = boxBody("Box", {0, 1.0f, 0});
    rb->object()->setLayer(8);
    rb->setUseGravity(true);
    step(30);
    EXPECT_NEAR(rb->object()->position().y, 1.0f, 0.06f);
    world().setLayerCollision(8, 9, false);
    step(60);
    EXPECT_LT(rb->object()->position().y, -1.0f);
}

TEST_F(Contacts, DetectCollisionsOffPassesThrough) {
    boxObject("Floor", {0, 0, 0}, {10, 1, 10});
    RigidBody* rb = boxBody("Box", {0, 2, 0});
    rb->setUseGravity(true);
    rb->setDetectCollisions(false);
    step(100);
    EXPECT_LT(rb->object()->position().y, -5.0f);
    RaycastHit hit;
    EXPECT_TRUE(world().raycast(rb->object()->position() + Vec3{0, 5, 0}, {0, -1, 0}, 10, ~0u, hit));
    EXPECT_EQ(hit.rigidbody, rb);
}

TEST_F(Contacts, ChildrenOnSeparatedLayersOfOneBodyDoNotTouch) {
    world().setLayerCollision(3, 9, false);
    boxObject("Floor", {0, 0, 0}, {10, 1, 10})->setLayer(9);
    // One body, two children: only the one on layer 3 is over the floor; it must fall through
    // while the body itself is still allowed to touch layer 9 through its other child.
    SceneObject* root = object("Body", {0, 2, 0});
    SceneObject* ghost = boxObject("Ghost", {}, {1, 1, 1}, root);
    ghost->setLocalPosition({});
    ghost->setLayer(3);
    SceneObject* solid = boxObject("Solid", {}, {1, 1, 1}, root);
    solid->setLocalPosition({0, 0, 30});
    auto* rb = root->addComponent<RigidBody>();
    rb->setUseGravity(true);
    step(100);
    EXPECT_LT(root->position().y, -5.0f);
}

TEST_F(Contacts, TheSameSceneRunsTheSameTwice) {
    auto run = [&] {
        SetUp();
        meshObject("Ground", quadMesh(20), {0, 0, 0});
        std::vector<RigidBody*> bodies;
        for (int i = 0; i < 6; ++i) {
            RigidBody* rb = boxBody("Box", {0.3f * float(i % 2), 1.0f + 1.1f * float(i), 0.2f * float(i % 3)});
            rb->setUseGravity(true);
            rb->setAngularVelocity({0.1f * float(i), 0, 0});
            bodies.push_back(rb);
        }
        step(150);
        std::vector<float> state;
        for (auto* rb : bodies) {
            const Vec3 p = rb->object()->position();
            const Quat q = rb->object()->rotation();
            state.insert(state.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return state;
    };
    const std::vector<float> first = run();
    const std::vector<float> second = run();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

} // namespace
