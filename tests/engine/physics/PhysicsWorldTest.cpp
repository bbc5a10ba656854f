/*
 * Checks that the physics world keeps in step with the scene around it: components and objects
 * that are destroyed, moved, disabled, instantiated from a template or swapped out with their
 * scene. The tests change scene objects through the fixture, then read the result back through
 * body and collider counts, ray casts and positions after fixed steps of 0.02 s. Destroyed things
 * are flushed before they are counted. The last test needs no scene: it reads the source tree and
 * checks which files include Bullet headers.
 */
#include "PhysicsFixture.h"

#include "engine/core/PrefabLibrary.h"
#include "engine/physics/FixedJoint.h"

#include <filesystem>
#include <functional>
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

    // Both ways out are covered: whole objects go here and for the body below, while the wall
    // loses only its collider component and lives on as an object.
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
    // This ray runs through the body's old place at z = 0 and the wall's at z = 5, so a leftover
    // of either would be hit.
    EXPECT_FALSE(world().raycast({0, 0, -5}, {0, 0, 1}, 100, ~0u, hit));
    EXPECT_EQ(wall->getComponents<Collider>().size(), 0u);
}

TEST_F(Lifecycle, AMovedStaticColliderIsFoundAndHitWhereItIsNow) {
    // Static bounds are not refreshed every step, only when a static moves: a wall moved after
    // it settled must be found by rays and met by bodies at its new place, not its old one.
    SceneObject* wall = boxObject("Wall", {0, 0, 5}, {4, 4, 1});
    for (int i = 0; i < 5; ++i) step();
    // The wall is 4 wide, so at x = 20 it reaches only from 18 to 22 and the ray at x = 0 has
    // nothing to meet.
    wall->setPosition({20, 0, 5});
    step();
    RaycastHit hit;
    EXPECT_FALSE(world().raycast({0, 0, -5}, {0, 0, 1}, 100, ~0u, hit)) << "nothing left at the old place";
    ASSERT_TRUE(world().raycast({20, 0, -5}, {0, 0, 1}, 100, ~0u, hit)) << "found at the new place";
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    RigidBody* rb = boxBody("Body", {20, 0, 0});
    rb->setVelocity({0, 0, 10});
    // 60 steps are 1.2 s; at 10 m/s an unhindered body would reach z = 12, well behind the wall.
    for (int i = 0; i < 60; ++i) step();
    EXPECT_LT(rb->object()->position().z, 4.5f) << "the body was stopped by the wall, not passed through";
}

// Only colliders whose objects changed are checked again before a query; every kind of change,
// including a second one after the first was picked up, must still reach it.
TEST_F(Lifecycle, EveryChangeOfAColliderPlacementReachesTheNextQuery) {
    SceneObject* holder = object("Holder");
    SceneObject* mid = object("Mid", {}, holder);
    SceneObject* wall = boxObject("Wall", {0, 0, 5}, {1, 1, 1}, mid);
    SceneObject* elsewhere = object("Elsewhere", {0, 40, 0});
    RigidBody* body = boxBody("Body", {-5, -20, 0}, {0.2f, 0.2f, 0.2f}); // off the rays
    body->setKinematic(true);
    // The position given is a world one, so under the body at (-5, -20, 0) the member's local
    // position is (5, 0, 5). The cases below change only its local z.
    SceneObject* member = boxObject("Member", {0, -20, 5}, {1, 1, 1}, body->object());
    // Only x and y of the argument are used; the ray starts at z = -5 and looks along +z. A miss
    // gives -1, which no expected hit can be confused with, as those all lie at positive z.
    auto hitZ = [&](Vec3 x, uint32_t mask = ~0u) {
        RaycastHit hit;
        const bool found = world().raycast({x.x, x.y, -5}, {0, 0, 1}, 100, mask, hit);
        return found ? hit.point.z : -1.0f;
    };
    // These first queries take in the starting placement, so that each case below changes
    // something the world already knows.
    ASSERT_NEAR(hitZ({0, 0, 0}), 4.5f, 1e-3f);
    ASSERT_NEAR(hitZ({0, -20, 0}), 4.5f, 1e-3f);
    struct Case {
        const char* change;
        std::function<void()> apply;
        Vec3 ray;
        uint32_t mask;
        float z; ///< where the ray hits, -1 for a miss
    };
    // The cases build on each other and must keep their order. The wall's front face is half a
    // unit before its centre: mid moved by 2 puts the centre at 5 + 2 = 7 and the hit at 6.5.
    // Reparenting with false keeps the local position (0, 0, 5), so under Elsewhere the wall lands
    // at (0, 40, 5). The member resized to depth 3 at z = 3 starts at 3 - 1.5 = 1.5.
    const Case cases[] = {
        {"moving the grandparent", [&] { holder->setPosition({10, 0, 0}); }, {10, 0, 0}, ~0u, 4.5f},
        {"moving it again", [&] { holder->setPosition({20, 0, 0}); }, {20, 0, 0}, ~0u, 4.5f},
        {"moving two ancestors between queries", [&] {
             holder->setPosition({0, 0, 0});
             mid->setLocalPosition({0, 0, 2});
         }, {0, 0, 0}, ~0u, 6.5f},
        {"reparenting", [&] { wall->setParent(elsewhere, false); }, {0, 40, 0}, ~0u, 4.5f},
        {"changing the layer", [&] { wall->setLayer(5); }, {0, 40, 0}, ~(1u << 5), -1.0f},
        {"moving a body's member", [&] { member->setLocalPosition({5, 0, 8}); }, {0, -20, 0}, ~0u, 7.5f},
        {"moving the member again", [&] { member->setLocalPosition({5, 0, 3}); }, {0, -20, 0}, ~0u, 2.5f},
        {"resizing the member", [&] { member->getComponent<BoxCollider>()->setSize({1, 1, 3}); }, {0, -20, 0}, ~0u, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        // Asked once before any step, so the query itself must pick up the change, and once after,
        // so the step must not bring the old placement back.
        EXPECT_NEAR(hitZ(c.ray, c.mask), c.z, 1e-3f);
        step();
        EXPECT_NEAR(hitZ(c.ray, c.mask), c.z, 1e-3f) << "after a step";
    }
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
    // One step at 1 m/s adds 0.02. Ending at 0.04 shows that the five steps while disabled added
    // nothing and that the velocity was not lost.
    step();
    EXPECT_EQ(world().staticColliderCount(), 0u);
    expectNear(rb->object()->position(), {0.04f, 0, 0}, 1e-5f);
}

TEST_F(Lifecycle, SceneSwapTearsDownTheOldWorld) {
    int built = 0;
    SceneManager::registerScene("Pad", [&](Scene& s) {
        ++built;
        SceneObject* ground = s.createObject("Ground");
        ground->addComponent<MeshCollider>()->setSharedMesh(quadMesh(10));
        SceneObject* c = s.createObject("Craft");
        c->setPosition({0, 3, 0});
        SceneObject* part = s.createObject("Part", c);
        part->addComponent<BoxCollider>();
        auto* rb = c->addComponent<RigidBody>();
        rb->setUseGravity(true);
        c->addComponent<FixedJoint>();
    });
    // The frames below are run with a time of 0, so the craft falls only because this forced time
    // drives them.
    Time::forcedFrameTime = 0.02f;
    // Taken while the fixture's own scene is alive, as it still is at the final comparison, so the
    // two counts differ only by what the loaded scenes leave behind.
    const size_t before = Object::liveCount();
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(SceneManager::loadScene("Pad"));
        for (int i = 0; i < 30; ++i) FrameLoop::runFrame(0.0f);
        Scene* s = SceneManager::activeScene();
        EXPECT_LT(s->find("Craft")->position().y, 3.0f);
        EXPECT_EQ(s->findExtension<PhysicsWorld>()->simulatedBodyCount(), 1u);
    }
    // The third scene is still loaded after the loop; it has to go before live objects are
    // compared.
    SceneManager::resetStatics();
    EXPECT_EQ(built, 3);
    EXPECT_EQ(Object::liveCount(), before);
}

TEST_F(Lifecycle, InstancesOfATemplateGetTheirOwnBodies) {
    SceneObject* tpl = PrefabLibrary::createTemplate("Part");
    tpl->addComponent<BoxCollider>()->setSize({2, 2, 2});
    auto* tplBody = tpl->addComponent<RigidBody>();
    tplBody->setMass(3.0f);
    tplBody->setVelocity({0, 0, 1});
    SceneObject* a = scene->instantiate(*tpl, nullptr, {0, 0, 0}, Quat::identity());
    SceneObject* b = scene->instantiate(*tpl, nullptr, {10, 0, 0}, Quat::identity());
    // The template has a body too, but only the two instances are simulated.
    EXPECT_EQ(world().simulatedBodyCount(), 2u);
    a->getComponent<RigidBody>()->setVelocity({1, 0, 0});
    step(50);
    // 50 steps make one second: a moves by its own new velocity, b by the one copied from the
    // template, so setting a's did not reach b.
    expectNear(a->position(), {1, 0, 0}, 1e-4f);
    expectNear(b->position(), {10, 0, 1}, 1e-4f);
    EXPECT_FLOAT_EQ(b->getComponent<RigidBody>()->mass(), 3.0f);
    // For a solid box the inertia about an axis is m / 12 * (sum of the other two sides squared):
    // 3 / 12 * (4 + 4) = 2.
    expectNear(b->getComponent<RigidBody>()->inertiaTensor(), Vec3::one() * 2.0f, 1e-4f);
    // The fixture's TearDown does not reset the prefab library, so the template would outlive this
    // test.
    PrefabLibrary::resetStatics();
}

// The engine keeps Bullet behind its own types: no header outside the physics sources names it.
TEST(PhysicsIsolation, NoBulletHeaderOutsideThePhysicsImplementation) {
    namespace fs = std::filesystem;
    const fs::path src = fs::path(ZELVAR_CONTENT_DIR).parent_path() / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    // Matches the directive with or without a leading bullet/ folder, for instance
    // <bullet/btBulletDynamicsCommon.h>. It searches plain text, so an include inside a comment
    // counts as well.
    const std::regex bullet(R"(#\s*include\s*[<"](bullet/)?(bt[A-Za-z0-9_]*\.h|LinearMath/|BulletCollision/|BulletDynamics/|Bullet3))");
    const fs::path privateDir = src / "engine" / "physics";
    int scanned = 0;
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file()) continue;
        const fs::path p = e.path();
        const auto ext = p.extension();
        if (ext != ".h" && ext != ".cpp" && ext != ".hpp") continue;
        ++scanned;
        // Only .cpp files directly in the physics folder and files directly in its internal folder
        // may name Bullet; a public physics header may not, since others include it.
        const bool allowed = (ext == ".cpp" && p.parent_path() == privateDir) ||
                             p.parent_path() == privateDir / "internal";
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        if (!allowed) {
            EXPECT_FALSE(std::regex_search(text.str(), bullet)) << p << " includes a Bullet header";
        }
    }
    // Guards against a walk that finds next to nothing and so passes without having checked
    // anything.
    EXPECT_GT(scanned, 10);
}

} // namespace
