#include "PhysicsFixture.h"

#include "engine/core/PrefabLibrary.h"
#include "engine/physics/FixedJoint.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using namespace zelvar;
using namespace zelvar::test;

namespace {

using Lifecycle = PhysicsFixture;

TEST_F(Lifecycle, DestroyedComponentsAndObjectsLeaveTheSimulation) {
    RigidBody* rb = boxBody("Body", {0, 0, 0});
    SceneObject* wall = boxObject("Wall", {0, 0, 5}, {1, 1, 1});
    SceneObject* joined = boxObject("Joined", {3, 0, 0}, {1, 1, 1});
    joined->addComponent<RigidBody>();
    rb->object()->addComponent<FixedJoint>()->connectedBody = joined->getComponent<RigidBody>();
    step();
    EXPECT_EQ(world().simulatedBodyCount(), 2u);
    EXPECT_EQ(world().staticColliderCount(), 1u);

    scene->destroy(joined); // the joint's other end goes first
    scene->flushDestroyed();
    step();
    EXPECT_EQ(world().simulatedBodyCount(), 1u);

    scene->destroy(rb->object());
    scene->destroy(wall->getComponent<BoxCollider>());
    scene->flushDestroyed();
    step();
    EXPECT_EQ(world().simulatedBodyCount(), 0u);
    EXPECT_EQ(world().staticColliderCount(), 0u);
    RaycastHit hit;
    EXPECT_FALSE(world().raycast({0, 0, -5}, {0, 0, 1}, 100, ~0u, hit));
    EXPECT_EQ(wall->getComponents<Collider>().size(), 0u);
}

TEST_F(Lifecycle, AMovedStaticColliderIsFoundAndHitWhereItIsNow) {
    // Static bounds are not refreshed every step, only when a static moves: a wall moved after
    // it settled must be found by rays and met by bodies at its new place, not its old one.
    SceneObject* wall = boxObject("Wall", {0, 0, 5}, {4, 4, 1});
    for (int i = 0; i < 5; ++i) step();
    wall->setPosition({20, 0, 5});
    step();
    RaycastHit hit;
    EXPECT_FALSE(world().raycast({0, 0, -5}, {0, 0, 1}, 100, ~0u, hit)) << "nothing left at the old place";
    ASSERT_TRUE(world().raycast({20, 0, -5}, {0, 0, 1}, 100, ~0u, hit)) << "found at the new place";
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    RigidBody* rb = boxBody("Body", {20, 0, 0});
    rb->setVelocity({0, 0, 10});
    for (int i = 0; i < 60; ++i) step();
    EXPECT_LT(rb->object()->position().z, 4.5f) << "the body was stopped by the wall, not passed through";
}

TEST_F(Lifecycle, DisabledBodyLeavesAndReturnsWithItsVelocity) {
    RigidBody* rb = boxBody("Body", {0, 0, 0});
    rb->setVelocity({1, 0, 0});
    step();
    rb->setEnabled(false);
    EXPECT_EQ(world().simulatedBodyCount(), 0u);
    EXPECT_EQ(world().staticColliderCount(), 1u); // its collider stays, as a static one
    step(5);
    expectNear(rb->object()->position(), {0.02f, 0, 0}, 1e-5f);
    rb->setEnabled(true);
    step();
    EXPECT_EQ(world().staticColliderCount(), 0u);
    expectNear(rb->object()->position(), {0.04f, 0, 0}, 1e-5f);
}

TEST_F(Lifecycle, SceneSwapTearsDownTheOldWorld) {
    int built = 0;
    SceneManager::registerScene("Pad", [&](Scene& s) {
        ++built;
        SceneObject* ground = s.createObject("Ground");
        ground->addComponent<MeshCollider>()->sharedMesh = quadMesh(10);
        SceneObject* c = s.createObject("Craft");
        c->setPosition({0, 3, 0});
        SceneObject* part = s.createObject("Part", c);
        part->addComponent<BoxCollider>();
        auto* rb = c->addComponent<RigidBody>();
        rb->setUseGravity(true);
        c->addComponent<FixedJoint>();
    });
    Time::forcedFrameTime = 0.02f;
    const size_t before = Object::liveCount();
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(SceneManager::loadScene("Pad"));
        for (int i = 0; i < 30; ++i) FrameLoop::runFrame(0.0f);
        Scene* s = SceneManager::activeScene();
        EXPECT_LT(s->find("Craft")->position().y, 3.0f);
        EXPECT_EQ(s->findExtension<PhysicsWorld>()->simulatedBodyCount(), 1u);
    }
    SceneManager::resetStatics();
    EXPECT_EQ(built, 3);
    EXPECT_EQ(Object::liveCount(), before);
}

TEST_F(Lifecycle, InstancesOfATemplateGetTheirOwnBodies) {
    SceneObject* tpl = PrefabLibrary::createTemplate("Part");
    tpl->addComponent<BoxCollider>()->size = {2, 2, 2};
    auto* tplBody = tpl->addComponent<RigidBody>();
    tplBody->setMass(3.0f);
    tplBody->setVelocity({0, 0, 1});
    SceneObject* a = scene->instantiate(*tpl, nullptr, {0, 0, 0}, Quat::identity());
    SceneObject* b = scene->instantiate(*tpl, nullptr, {10, 0, 0}, Quat::identity());
    EXPECT_EQ(world().simulatedBodyCount(), 2u);
    a->getComponent<RigidBody>()->setVelocity({1, 0, 0});
    step(50);
    expectNear(a->position(), {1, 0, 0}, 1e-4f);
    expectNear(b->position(), {10, 0, 1}, 1e-4f);
    EXPECT_FLOAT_EQ(b->getComponent<RigidBody>()->mass(), 3.0f);
    expectNear(b->getComponent<RigidBody>()->inertiaTensor(), Vec3::one() * 2.0f, 1e-4f);
    PrefabLibrary::resetStatics();
}

// The engine keeps Bullet behind its own types: no header outside the physics sources names it.
TEST(PhysicsIsolation, NoBulletHeaderOutsideThePhysicsImplementation) {
    namespace fs = std::filesystem;
    const fs::path src = fs::path(ZELVAR_CONTENT_DIR).parent_path() / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    const std::regex bullet(R"(#\s*include\s*[<"](bullet/)?(bt[A-Za-z0-9_]*\.h|LinearMath/|BulletCollision/|BulletDynamics/|Bullet3))");
    const fs::path privateDir = src / "engine" / "physics";
    int scanned = 0;
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file()) continue;
        const fs::path p = e.path();
        const auto ext = p.extension();
        if (ext != ".h" && ext != ".cpp" && ext != ".hpp") continue;
        ++scanned;
        const bool allowed = (ext == ".cpp" && p.parent_path() == privateDir) ||
                             p.parent_path() == privateDir / "internal";
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        if (!allowed) {
            EXPECT_FALSE(std::regex_search(text.str(), bullet)) << p << " includes a Bullet header";
        }
    }
    EXPECT_GT(scanned, 10);
}

} // namespace
