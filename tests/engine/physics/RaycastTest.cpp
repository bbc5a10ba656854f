/*
 * Checks what a ray cast reports for boxes, spheres, triangle meshes, convex hulls and compound
 * bodies: distance, point, normal, object, body and triangle index. Most tests place colliders
 * through the fixture, cast straight at the world and compare with distances worked out from the
 * shapes' sizes. Others go through the Physics convenience calls, which take a scene or use the
 * active one, or through the sorted and batched variants. Many change a transform or layer and
 * cast again without a step, so queries must see scene changes by themselves.
 */
#include "PhysicsFixture.h"

#include "engine/physics/Physics.h"

#include <algorithm>

using namespace zelvar;
using namespace zelvar::test;

namespace {

using Raycast = PhysicsFixture;

TEST_F(Raycast, BoxGivesFaceNormalDistanceAndObject) {
    SceneObject* box = boxObject("Box", {0, 0, 5}, {2, 2, 2});
    RaycastHit hit;
    // The distance is in world units, not in multiples of the direction: the front face is at z =
    // 5 - 1 = 4, so 4 is expected although the direction has length 3.
    ASSERT_TRUE(world().raycast({0.3f, -0.2f, 0}, {0, 0, 3}, 100, ~0u, hit)); // direction not unit length
    EXPECT_NEAR(hit.distance, 4.0f, 1e-5f);
    expectNear(hit.point, {0.3f, -0.2f, 4}, 1e-5f);
    expectNear(hit.normal, {0, 0, -1}, 1e-6f);
    EXPECT_EQ(hit.object, box);
    EXPECT_EQ(hit.collider, box->getComponent<BoxCollider>());
    // No body sits above this box, and a box has no triangles, hence the null and the -1.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.triangleIndex, -1);

    // A turned box reports its turned face.
    box->setRotation(Quat::angleAxis(45.0f, Vec3::up()));
    // Seen from above the turned box is a diamond whose corners are sqrt(2) from its centre. The
    // ray passes 0.3 beside the corner, so it meets one face clearly, at x = sqrt(2) - 0.3 =
    // 1.114, a distance of about 1.886 from x = 3.
    ASSERT_TRUE(world().raycast({3, 0, 5.3f}, {-1, 0, 0}, 100, ~0u, hit));
    expectNear(hit.normal, Vec3{1, 0, 1}.normalized(), 1e-5f);
    EXPECT_NEAR(hit.distance, 3.0f - (std::sqrt(2.0f) - 0.3f), 1e-5f);
}

TEST_F(Raycast, MaxDistanceZeroDirectionAndStartInside) {
    boxObject("Box", {0, 0, 5}, {2, 2, 2});
    RaycastHit hit;
    // The front face is at distance 4, so these two limits lie just short of it and just beyond
    // it.
    EXPECT_FALSE(world().raycast({0, 0, 0}, {0, 0, 1}, 3.99f, ~0u, hit));
    EXPECT_TRUE(world().raycast({0, 0, 0}, {0, 0, 1}, 4.01f, ~0u, hit));
    // A zero direction cannot be normalised and a zero length reaches nothing; both must answer as
    // a plain miss.
    EXPECT_FALSE(world().raycast({0, 0, 0}, {0, 0, 0}, 100, ~0u, hit));
    EXPECT_FALSE(world().raycast({0, 0, 0}, {0, 0, 1}, 0, ~0u, hit));
    EXPECT_FALSE(world().raycast({0, 0, 0}, {0, 0, -1}, 100, ~0u, hit));
    // From inside the box: it is not hit, the next one is.
    boxObject("Behind", {0, 0, 10}, {1, 1, 1});
    // Starts at the box's centre. The box behind begins at z = 9.5, which is 4.5 away.
    ASSERT_TRUE(world().raycast({0, 0, 5}, {0, 0, 1}, 100, ~0u, hit));
    EXPECT_EQ(hit.object->name, "Behind");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
}

TEST_F(Raycast, LayerMaskSkipsExcludedLayers) {
    SceneObject* front = boxObject("Front", {0, 0, 3}, {1, 1, 1});
    front->setLayer(2);
    SceneObject* back = boxObject("Back", {0, 0, 6}, {1, 1, 1});
    back->setLayer(13);
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({0, 0, 0}, {0, 0, 1}, 100, ~0u, hit));
    EXPECT_EQ(hit.object, front);
    ASSERT_TRUE(world().raycast({0, 0, 0}, {0, 0, 1}, 100, ~(1u << 2), hit));
    EXPECT_EQ(hit.object, back);
    // Nothing is on layer 12, so a mask of that bit alone finds neither box.
    EXPECT_FALSE(world().raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << 12, hit));
    // The default mask of the convenience calls leaves layer 2 out too.
    ASSERT_TRUE(Physics::raycast(*scene, {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, back);
    // A layer changed by code counts from the next query.
    front->setLayer(0);
    ASSERT_TRUE(Physics::raycast(*scene, {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, front);
}

TEST_F(Raycast, RaycastAllIsSortedAndHonoursMaskAndDistance) {
    // Created out of order along the ray, so that the sorted result cannot come from the order of
    // creation.
    boxObject("C", {0, 0, 9}, {1, 1, 1});
    boxObject("A", {0, 0, 3}, {1, 1, 1});
    SceneObject* b = boxObject("B", {0, 0, 6}, {1, 1, 1});
    auto hits = world().raycastAll({0, 0, 0}, {0, 0, 1}, 100, ~0u);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].object->name, "A");
    EXPECT_EQ(hits[1].object->name, "B");
    EXPECT_EQ(hits[2].object->name, "C");
    EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end(), [](auto& x, auto& y) { return x.distance < y.distance; }));
    b->setLayer(2);
    // Two boxes drop out for different reasons: B by its layer, C because its front face at 8.5
    // lies beyond the limit of 8.
    hits = world().raycastAll({0, 0, 0}, {0, 0, 1}, 8, ~(1u << 2));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object->name, "A");
}

TEST_F(Raycast, TriangleMeshGivesTheHitTrianglesFaceNormal) {
    // A cube mesh scaled (3, 1, 2) and turned about y: each face normal must come out of the
    // scaled, turned face, and the ray must stop on the scaled surface.
    SceneObject* o = meshObject("Cube", cubeMesh(), {0, 0, 0});
    // Three different scales make a mixed-up axis show: with half sizes 3, 1 and 2, rays starting
    // 10 away must travel 7, 9 and 8.
    o->setLocalScale({3, 1, 2});
    o->setRotation(Quat::angleAxis(90.0f, Vec3::up())); // local +x → world −z, local +z → world +x
    struct Case {
        Vec3 from, dir, normal;
        float distance;
        int face; // index in cubeMesh's face order
    };
    const Case cases[] = {
        {{10, 0.2f, 0.3f}, {-1, 0, 0}, {1, 0, 0}, 8.0f, 4},  // local +z face, half size 2
        {{0.1f, 10, 0.2f}, {0, -1, 0}, {0, 1, 0}, 9.0f, 2},  // local +y face, half size 1
        {{0.2f, 0.1f, -10}, {0, 0, 1}, {0, 0, -1}, 7.0f, 0}, // local +x face, half size 3
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(world().raycast(c.from, c.dir, 50, ~0u, hit));
        expectNear(hit.normal, c.normal, 1e-5f);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_EQ(hit.object, o);
        // cubeMesh adds two triangles per face, so halving the index gives the face: triangles 8
        // and 9 both belong to face 4, the local +z one.
        EXPECT_EQ(hit.triangleIndex / 2, c.face);
    }
    // A slanted face reports the face normal, not one averaged over vertices.
    o->setLocalScale({1, 1, 1});
    o->setRotation(Quat::angleAxis(30.0f, Vec3::right()));
    RaycastHit hit;
    // The ray through the centre meets the tilted top about 0.58 (tan 30°) from the face's middle,
    // still inside its half size of 1.
    ASSERT_TRUE(world().raycast({0, 10, 0}, {0, -1, 0}, 50, ~0u, hit));
    expectNear(hit.normal, Quat::angleAxis(30.0f, Vec3::right()) * Vec3::up(), 1e-5f);
}

TEST_F(Raycast, TriangleMeshIsHitFromTheFrontOnly) {
    SceneObject* floor = meshObject("Floor", quadMesh(5), {0, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({1, 3, 1}, {0, -1, 0}, 10, ~0u, hit));
    EXPECT_EQ(hit.object, floor);
    expectNear(hit.normal, {0, 1, 0}, 1e-6f);
    EXPECT_GE(hit.triangleIndex, 0);
    // The same floor from below: the ray comes at the back of the triangles and goes through.
    EXPECT_FALSE(world().raycast({1, -3, 1}, {0, 1, 0}, 10, ~0u, hit));
    // Mirrored by a negative scale, a closed mesh still shows its outside to rays from outside.
    SceneObject* cube = meshObject("Cube", cubeMesh(), {0, 20, 0});
    // A negative scale on one axis reverses the winding of the triangles, which would turn their
    // fronts inward if it were not allowed for. The surface is then at x = 2, so the ray from x =
    // 10 travels 8.
    cube->setLocalScale({-2, 1, 1});
    ASSERT_TRUE(world().raycast({10, 20, 0}, {-1, 0, 0}, 20, ~0u, hit));
    EXPECT_EQ(hit.object, cube);
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
    expectNear(hit.normal, {1, 0, 0}, 1e-6f);
}

TEST_F(Raycast, CopiesOfOneMeshShareATreeYetEachAnswersForItself) {
    // Three copies of one cube at unit scale, one stretched; one copy on a layer of its own.
    const std::size_t before = PhysicsWorld::sharedTriangleMeshCount();
    auto cube = cubeMesh();
    SceneObject* copies[] = {meshObject("A", cube, {0, 0, 0}), meshObject("B", cube, {10, 0, 0}),
                             meshObject("C", cube, {20, 0, 0})};
    SceneObject* stretched = meshObject("Stretched", cube, {40, 0, 0});
    stretched->setLocalScale({1, 3, 1});
    copies[1]->setLayer(5);
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({0, 10, 0}, {0, -1, 0}, 50, ~0u, hit));
    // One tree serves the three copies at unit scale and another the stretched one. The count is
    // read after a query, when the new colliders have been taken in.
    EXPECT_EQ(PhysicsWorld::sharedTriangleMeshCount() - before, 2u);
    struct Case {
        float x;
        uint32_t mask;
        SceneObject* object; // nullptr: no hit
        float distance;
    };
    // The tops are at y = 1, or 3 for the stretched cube, hence 9 and 7 from y = 10. With layer 5
    // masked out B is missed while C, which shares its tree, is still hit: the layer belongs to
    // the collider, not to the tree.
    const Case cases[] = {
        {0, ~0u, copies[0], 9}, {10, ~0u, copies[1], 9},         {20, ~0u, copies[2], 9},
        {40, ~0u, stretched, 7}, {10, ~(1u << 5), nullptr, 0}, {20, ~(1u << 5), copies[2], 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const bool got = world().raycast({c.x, 10, 0}, {0, -1, 0}, 50, c.mask, hit);
        ASSERT_EQ(got, c.object != nullptr);
        // After a miss the hit still holds what an earlier ray left, so it is not looked at.
        if (!got) continue;
        EXPECT_EQ(hit.object, c.object);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    }
    // The mesh edited in place: every copy answers with the new shape, none with the old tree.
    std::vector<Vec3> taller = cube->vertices();
    for (Vec3& v : taller) v.y *= 2.0f;
    // Doubling y lifts the top of the copies to 2, so the ray travels 8. The stretched cube must
    // follow too: its top goes to 2 * 3 = 6, a distance of 4.
    cube->setVertices(taller);
    step();
    for (SceneObject* o : copies) {
        ASSERT_TRUE(world().raycast({o->position().x, 10, 0}, {0, -1, 0}, 50, ~0u, hit));
        EXPECT_EQ(hit.object, o);
        EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
    }
    ASSERT_TRUE(world().raycast({40, 10, 0}, {0, -1, 0}, 50, ~0u, hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
}

TEST_F(Raycast, MovingAStaticMeshMovesWhatTheRayHits) {
    SceneObject* universe = object("Universe");
    SceneObject* ground = meshObject("Ground", quadMesh(5), {0, 0, 0}, universe);
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({0, 10, 0}, {0, -1, 0}, 100, ~0u, hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-5f);
    step();
    ground->setPosition({0, 3, 0});
    // Cast without a step in between, so the move must reach the query directly.
    ASSERT_TRUE(world().raycast({0, 10, 0}, {0, -1, 0}, 100, ~0u, hit));
    EXPECT_NEAR(hit.point.y, 3.0f, 1e-5f);
    step();
    universe->setPosition({0, -2, 0}); // moving the parent moves it too
    ASSERT_TRUE(world().raycast({0, 10, 0}, {0, -1, 0}, 100, ~0u, hit));
    // The ground keeps its local height of 3 under the parent, so lowering the parent by 2 leaves
    // it at 1.
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-5f);
    universe->setPosition({20, 0, 0});
    // The quad now spans x from 15 to 25: the ray at x = 0 misses and the one at 22 hits, at
    // height 3 again because the parent is back at y = 0.
    EXPECT_FALSE(world().raycast({0, 10, 0}, {0, -1, 0}, 100, ~0u, hit));
    ASSERT_TRUE(world().raycast({22, 10, 0}, {0, -1, 0}, 100, ~0u, hit));
    EXPECT_NEAR(hit.point.y, 3.0f, 1e-5f);
}

TEST_F(Raycast, CompoundChildReportsItsOwnObjectAndTheBody) {
    SceneObject* craft = object("Craft", {0, 0, 10});
    auto* rb = craft->addComponent<RigidBody>();
    SceneObject* part = object("Part", {}, craft);
    // The fixture places new objects in world space, here at the origin and so 10 in front of the
    // craft. Setting the local position afterwards puts them where they belong on the body; the
    // same goes for the two boxes below.
    part->setLocalPosition({0, 2, 0});
    SceneObject* collision = boxObject("Collision", {}, {1, 1, 1}, part);
    collision->setLocalPosition({0, 0, 0});
    collision->setLayer(13);
    SceneObject* other = boxObject("Other", {}, {1, 1, 1}, craft);
    other->setLocalPosition({0, -2, 0});
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({0, 2, 0}, {0, 0, 1}, 100, ~0u, hit));
    // The hit names the object that holds the collider, two levels below the craft, while the body
    // is reported separately.
    EXPECT_EQ(hit.object, collision);
    EXPECT_EQ(hit.object->parent(), part);
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    // The body moves; the ray follows it after the step.
    rb->setVelocity({0, 0, 5});
    // Ten steps of 0.02 s at 5 m/s carry the body 1 further away, from 9.5 to 10.5.
    step(10);
    ASSERT_TRUE(world().raycast({0, 2, 0}, {0, 0, 1}, 100, ~0u, hit));
    EXPECT_NEAR(hit.distance, 10.5f, 1e-3f);
    // Each child keeps its own layer in ray casts.
    EXPECT_TRUE(world().raycast({0, -2, 0}, {0, 0, 1}, 100, ~0u, hit));
    // Other was left on its default layer, so the mask for layer 13 passes it by although
    // Collision on the same body is found with it.
    EXPECT_FALSE(world().raycast({0, -2, 0}, {0, 0, 1}, 100, 1u << 13, hit));
    ASSERT_TRUE(world().raycast({0, 2, 0}, {0, 0, 1}, 100, 1u << 13, hit));
    EXPECT_EQ(hit.object, collision);
}

TEST_F(Raycast, SphereAndConvexHull) {
    SceneObject* ball = object("Ball", {0, 0, 5});
    ball->addComponent<SphereCollider>()->setRadius(1.0f);
    SceneObject* hull = meshObject("Hull", cubeMesh(), {10, 0, 5});
    hull->getComponent<MeshCollider>()->setConvex(true);
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({0, 0, 0}, {0, 0, 1}, 100, ~0u, hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-5f);
    expectNear(hit.normal, {0, 0, -1}, 1e-5f);
    ASSERT_TRUE(world().raycast({10, 0.2f, 0}, {0, 0, 1}, 100, ~0u, hit));
    EXPECT_EQ(hit.object, hull);
    // The tolerance is wider than for the sphere above, here and in the normal, so the hull's
    // surface is only required to lie within 0.01 of the mesh.
    EXPECT_NEAR(hit.distance, 4.0f, 0.01f);
    expectNear(hit.normal, {0, 0, -1}, 0.01f);
    // Once convex, the mesh answers as one solid without a triangle index, unlike the same cube
    // used as a triangle mesh.
    EXPECT_EQ(hit.triangleIndex, -1);
}

TEST_F(Raycast, ActiveSceneConvenienceAndScenesWithoutPhysics) {
    RaycastHit hit;
    // The fixture builds its scene directly and not through SceneManager, so none is active yet.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit)); // no active scene
    Scene empty;
    EXPECT_FALSE(Physics::raycast(empty, {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(empty.findExtension<PhysicsWorld>(), nullptr); // a query creates no world
    SceneManager::registerScene("Boxes", [](Scene& s) {
        s.createObject("Box")->addComponent<BoxCollider>();
    });
    // Loading makes the scene the active one, which the calls without a scene argument then use.
    ASSERT_TRUE(SceneManager::loadScene("Boxes"));
    ASSERT_TRUE(Physics::raycast({0, 0, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object->name, "Box");
    EXPECT_EQ(Physics::raycastAll({0, 0, -5}, {0, 0, 1}).size(), 1u);
}


TEST_F(Raycast, ConvexHullFacesFromEverySideAndABatchAnswersAsSingleRays) {
    SceneObject* hull = meshObject("Hull", cubeMesh(), {0, 0, 0});
    hull->getComponent<MeshCollider>()->setConvex(true);
    hull->setRotation(Quat::euler(0, 30, 0));
    struct Case {
        Vec3 origin, dir;
        bool hits;
    };
    // Read after the turn, so the rays run along the hull's own axes and meet its faces squarely
    // whatever the angle.
    const Vec3 fx = hull->right(), fz = hull->forward();
    const Case cases[] = {
        {fz * -5, fz, true},           {fz * 5, -fz, true},   {fx * 5, -fx, true},
        {Vec3{0, 5, 0}, {0, -1, 0}, true}, {fx * 5 + fz * 0.3f, -fx, true},
        {fx * 5 + Vec3{0, 2, 0}, -fx, false}, // passes above
        {fz * -5, -fz, false},                 // points away
    };
    std::vector<Vec3> origins, dirs;
    for (const Case& c : cases) {
        origins.push_back(c.origin);
        dirs.push_back(c.dir);
    }
    std::vector<RaycastHit> hits;
    std::vector<char> found;
    // Results are matched to rays by index. The misses in the list matter, since a batch that left
    // them out would shift the answers after them.
    world().raycastBatch(origins, dirs, 100, ~0u, hits, found);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        RaycastHit hit;
        const bool single = world().raycast(cases[i].origin, cases[i].dir, 100, ~0u, hit);
        EXPECT_EQ(single, cases[i].hits);
        EXPECT_EQ(bool(found[i]), single) << "the batch agrees";
        if (!single) continue;
        // The cube's faces are 1 from its centre; the face normal faces the ray.
        EXPECT_NEAR(hit.distance, 4.0f, 0.01f);
        // The rays that hit run at right angles to a face, so its normal is the reversed
        // direction, and from 5 away the distance is 5 - 1 = 4.
        expectNear(hit.normal, -cases[i].dir, 0.01f);
        EXPECT_NEAR(hits[i].distance, hit.distance, 1e-5f);
        EXPECT_EQ(hits[i].object, hull);
    }
}

} // namespace
