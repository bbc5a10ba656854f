// Physics step and ray cast costs. The craft benchmarks compare our design (one compound body
// per craft) with the usual one (one body per part, welded by fixed joints) on the same layout.
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Mesh.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace zelvar;

namespace {

constexpr float kStep = 0.02f;

// Grid cell of part i in a block of parts about as wide as it is deep, growing upwards.
Vec3 cell(int i, int n) {
    const int side = std::max(1, int(std::cbrt(double(n))));
    return {float(i % side), float(i / (side * side)), float((i / side) % side)};
}

// One body on the root, one child object with a box per part (parts 0.9 m on a 1 m grid).
SceneObject* compoundCraft(Scene& scene, int parts) {
    SceneObject* root = scene.createObject("Craft");
    for (int i = 0; i < parts; ++i) {
        SceneObject* part = scene.createObject("Part", root);
        part->setLocalPosition(cell(i, parts));
        part->addComponent<BoxCollider>()->setSize({0.9f, 0.9f, 0.9f});
    }
    auto* rb = root->addComponent<RigidBody>();
    rb->setMass(float(parts));
    rb->setAngularDrag(3.0f);
    rb->setVelocity({1, 2, 0});
    rb->setAngularVelocity({0.1f, 0.3f, 0});
    return root;
}

// The same layout with a body per part, each welded to the neighbour it was built onto.
SceneObject* jointCraft(Scene& scene, int parts) {
    SceneObject* root = scene.createObject("Craft");
    const int side = std::max(1, int(std::cbrt(double(parts))));
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < parts; ++i) {
        SceneObject* part = scene.createObject("Part", root);
        part->setLocalPosition(cell(i, parts));
        part->addComponent<BoxCollider>()->setSize({0.9f, 0.9f, 0.9f});
        auto* rb = part->addComponent<RigidBody>();
        rb->setAngularDrag(3.0f);
        rb->setVelocity({1, 2, 0});
        bodies.push_back(rb);
        if (i > 0) {
            const int parent = (i % side) ? i - 1 : ((i / side) % side ? i - side : i - side * side);
            part->addComponent<FixedJoint>()->connectedBody = bodies[size_t(parent)];
        }
    }
    return root;
}

std::shared_ptr<Mesh> quad(float h) {
    auto m = std::make_shared<Mesh>();
    m->setVertices({{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}});
    m->setTriangles({0, 2, 1, 0, 3, 2});
    return m;
}

// A closed cylinder of radius 1 and height 2 around the y axis, as part meshes are.
std::shared_ptr<Mesh> cylinder(int segments) {
    auto m = std::make_shared<Mesh>();
    std::vector<Vec3> v;
    std::vector<uint32_t> t;
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * MathUtil::kPi * float(i) / float(segments);
        v.push_back({std::cos(a), -1, std::sin(a)});
        v.push_back({std::cos(a), 1, std::sin(a)});
    }
    const auto bottom = uint32_t(v.size()), top = bottom + 1;
    v.push_back({0, -1, 0});
    v.push_back({0, 1, 0});
    for (int i = 0; i < segments; ++i) {
        const uint32_t a = uint32_t(2 * i), b = uint32_t(2 * ((i + 1) % segments));
        t.insert(t.end(), {a, a + 1, b, b, a + 1, b + 1, bottom, a, b, top, b + 1, a + 1});
    }
    m->setVertices(v);
    m->setTriangles(t);
    return m;
}

void stepCompound(benchmark::State& state) {
    Scene scene;
    compoundCraft(scene, int(state.range(0)));
    scene.runFixedUpdate(kStep);
    for (auto _ : state) scene.runFixedUpdate(kStep);
    state.counters["parts"] = double(state.range(0));
}

void stepJoints(benchmark::State& state) {
    Scene scene;
    jointCraft(scene, int(state.range(0)));
    scene.runFixedUpdate(kStep);
    for (auto _ : state) scene.runFixedUpdate(kStep);
    state.counters["parts"] = double(state.range(0));
}

// Both designs stepped in turn in the same loop; the ratio is how many times slower a step of
// the per-part design is.
void compoundVsJoints(benchmark::State& state) {
    const int parts = int(state.range(0));
    Scene a, b;
    compoundCraft(a, parts);
    jointCraft(b, parts);
    a.runFixedUpdate(kStep);
    b.runFixedUpdate(kStep);
    using Clock = std::chrono::steady_clock;
    double compound = 0, joints = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        a.runFixedUpdate(kStep);
        const auto t1 = Clock::now();
        b.runFixedUpdate(kStep);
        const auto t2 = Clock::now();
        compound += std::chrono::duration<double, std::micro>(t1 - t0).count();
        joints += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["compound_us"] = compound / n;
    state.counters["joints_us"] = joints / n;
    state.counters["joints/compound"] = compound > 0 ? joints / compound : 0;
}

// Separate boxes resting on a ground mesh, each touching it.
void stepBodies(benchmark::State& state) {
    Scene scene;
    scene.createObject("Ground")->addComponent<MeshCollider>()->setSharedMesh(quad(200));
    const int n = int(state.range(0));
    const int side = int(std::ceil(std::sqrt(double(n))));
    for (int i = 0; i < n; ++i) {
        SceneObject* o = scene.createObject("Box");
        o->setPosition({float(i % side) * 2.0f, 0.6f, float(i / side) * 2.0f});
        o->addComponent<BoxCollider>();
        o->addComponent<RigidBody>()->setUseGravity(true);
    }
    for (int i = 0; i < 100; ++i) scene.runFixedUpdate(kStep); // settle
    for (auto _ : state) scene.runFixedUpdate(kStep);
    state.counters["bodies"] = double(n);
}

// Ray casts from around a 200-part construction of triangle-mesh parts toward points in it.
void raycastConstruction(benchmark::State& state) {
    Scene scene;
    auto mesh = cylinder(32);
    SceneObject* construction = scene.createObject("Construction");
    for (int i = 0; i < 200; ++i) {
        SceneObject* part = scene.createObject("Part", construction);
        part->setLocalPosition(Vec3{float(i % 5), float(i / 25), float((i / 5) % 5)} * 2.5f);
        SceneObject* collision = scene.createObject("Collision", part);
        collision->setLayer(13);
        collision->setLocalScale({1, 1.1f, 1});
        collision->addComponent<MeshCollider>()->setSharedMesh(mesh);
    }
    PhysicsWorld& world = scene.extension<PhysicsWorld>();
    world.sync();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<std::pair<Vec3, Vec3>> rays;
    for (int i = 0; i < 1024; ++i) {
        const float a = u(rng) * 2.0f * MathUtil::kPi;
        const Vec3 from{5 + 25 * std::cos(a), u(rng) * 25.0f, 5 + 25 * std::sin(a)};
        const Vec3 to{u(rng) * 10.0f, u(rng) * 20.0f, u(rng) * 10.0f};
        rays.emplace_back(from, to - from);
    }
    size_t k = 0, hits = 0;
    RaycastHit hit;
    for (auto _ : state) {
        const auto& r = rays[k++ & 1023];
        hits += world.raycast(r.first, r.second, 100, 1u << 13, hit) ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["hit_fraction"] = double(hits) / double(state.iterations());
}

} // namespace

BENCHMARK(stepCompound)->Name("PhysicsStep/CompoundCraft")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(stepJoints)->Name("PhysicsStep/JointCraft")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(compoundVsJoints)->Name("PhysicsStep/CompoundVsJoints")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(stepBodies)->Name("PhysicsStep/RestingBodies")->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(raycastConstruction)->Name("PhysicsRaycast/Construction200")->Unit(benchmark::kMicrosecond);
