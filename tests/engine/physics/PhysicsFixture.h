#pragma once
#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <memory>

namespace zelvar::test {

/// A flat square of half size h in the xz plane, its front face up.
inline std::shared_ptr<Mesh> quadMesh(float h) {
    auto m = std::make_shared<Mesh>();
    m->setVertices({{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}});
    m->setTriangles({0, 2, 1, 0, 3, 2});
    return m;
}

/// The cube from -1 to 1 with outward faces, two triangles per face in the order
/// +x, -x, +y, -y, +z, -z.
inline std::shared_ptr<Mesh> cubeMesh() {
    auto m = std::make_shared<Mesh>();
    std::vector<Vec3> v;
    std::vector<uint32_t> t;
    const Vec3 faces[6][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                              {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                              {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    for (const auto& f : faces) {
        // u × v = n, so (b − a) × (c − a) points out.
        const Vec3 n = f[0], u = f[1], w = f[2];
        const auto base = uint32_t(v.size());
        v.insert(v.end(), {n - u - w, n + u - w, n + u + w, n - u + w});
        t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m->setVertices(v);
    m->setTriangles(t);
    return m;
}

class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Time::resetStatics();
        SceneManager::resetStatics();
        FrameLoop::resetStatics();
        scene = std::make_unique<Scene>("PhysicsTest");
    }
    void TearDown() override {
        scene.reset();
        SceneManager::resetStatics();
        FrameLoop::resetStatics();
        Time::resetStatics();
    }

    PhysicsWorld& world() { return scene->extension<PhysicsWorld>(); }
    void step(int n = 1, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) scene->runFixedUpdate(dt);
    }

    SceneObject* object(const char* name, Vec3 pos = {}, SceneObject* parent = nullptr) {
        SceneObject* o = scene->createObject(name, parent);
        o->setPosition(pos);
        return o;
    }
    /// A box collider on a new object (static unless a body sits above it).
    SceneObject* boxObject(const char* name, Vec3 pos, Vec3 size, SceneObject* parent = nullptr) {
        SceneObject* o = object(name, pos, parent);
        o->addComponent<BoxCollider>()->setSize(size);
        return o;
    }
    /// A body with one box collider on its own object.
    RigidBody* boxBody(const char* name, Vec3 pos, Vec3 size = {1, 1, 1}, float mass = 1.0f) {
        SceneObject* o = boxObject(name, pos, size);
        auto* rb = o->addComponent<RigidBody>();
        rb->setMass(mass);
        rb->setAngularDrag(0);
        return rb;
    }
    RigidBody* sphereBody(const char* name, Vec3 pos, float radius, float mass) {
        SceneObject* o = object(name, pos);
        o->addComponent<SphereCollider>()->setRadius(radius);
        auto* rb = o->addComponent<RigidBody>();
        rb->setMass(mass);
        rb->setAngularDrag(0);
        return rb;
    }
    SceneObject* meshObject(const char* name, std::shared_ptr<Mesh> mesh, Vec3 pos, SceneObject* parent = nullptr) {
        SceneObject* o = object(name, pos, parent);
        o->addComponent<MeshCollider>()->setSharedMesh(std::move(mesh));
        return o;
    }

    std::unique_ptr<Scene> scene;
};

inline void expectNear(Vec3 a, Vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace zelvar::test
