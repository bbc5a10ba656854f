/*
 * Builds the tube mesh between a pipe's two points and derives the owning part's mass and volume
 * from its length. awake() must have found the mesh holder before ConnectPoints or DeletePipe can
 * change what is drawn.
 */
#include "assembly/Pipe.h"

#include "assembly/VABMode.h"
#include "craft/Utility.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace ZelvarG {

using zelvar::Vec2;
using zelvar::Vec3;

namespace {
constexpr float kPi = 3.1415927f;
}

Pipe::~Pipe() = default;

void Pipe::awake() { pipeMeshFilter = getComponent<zelvar::MeshFilter>(); }

std::shared_ptr<zelvar::Mesh> Pipe::TubeMesh(Vec3 a, Vec3 b, int faces, float radius) {
    auto mesh = std::make_shared<zelvar::Mesh>();
    mesh->name = "pipe";
    // No faces gives an empty named mesh; going on would take a remainder by zero below.
    if (faces <= 0) return mesh;
    const Vec3 along = b - a;
    const float L = along.magnitude();
    const auto frame = Utility::Utility::DirectionVectors(along.normalized());
    const Vec3 side = frame[0], up = frame[1];
    const auto F = static_cast<std::uint32_t>(faces);

    // Ring a fills indices 0 to F-1 and ring b F to 2F-1, so vertex F + i lies straight across
    // from i.
    std::vector<Vec3> vertices(2 * F);
    std::vector<Vec2> uvs(2 * F);
    for (std::uint32_t i = 0; i < F; ++i) {
        const float phi = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(F);
        const Vec3 offset = side * (std::cos(phi) * radius) + up * (std::sin(phi) * radius);
        vertices[i] = a + offset;
        vertices[F + i] = b + offset;
        const float u = radius * static_cast<float>(i) / static_cast<float>(F);
        uvs[i] = Vec2(u, 0.0f);
        uvs[F + i] = Vec2(u, L);
    }
    std::vector<std::uint32_t> triangles;
    triangles.reserve(6 * F);
    for (std::uint32_t i = 0; i < F; ++i) {
        // The remainder closes the ring: with 6 faces, the last one joins vertex 5 back to vertex
        // 0.
        const std::uint32_t n = (i + 1) % F;
        triangles.insert(triangles.end(), {F + i, F + n, n, n, i, F + i});
    }
    mesh->setVertices(std::move(vertices));
    mesh->setUvs(std::move(uvs));
    mesh->setTriangles(std::move(triangles));
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

void Pipe::ConnectPoints() {
    const float w = pipeWidth;
    const float L = (PointB - PointA).magnitude();
    if (zelvar::MeshFilter* filter = pipeMeshFilter.get()) filter->mesh = TubeMesh(PointA, PointB, pipeFaceVertices, w);

    // The tube node hangs under the part's third child, so the part is its grandparent.
    zelvar::SceneObject* holder = object()->parent();
    zelvar::SceneObject* part = holder ? holder->parent() : nullptr;
    if (auto* vab = part ? part->getComponent<VABMode>() : nullptr) {
        // Computed from Mass afresh, so repeated calls do not add up. A 2 m tube of width 0.15
        // with Mass 10 gets 3, and a volume of about 0.14.
        vab->actualMass = L * w * vab->Mass;
        vab->actualVolume = kPi * (w * w) * L;
    }
}

void Pipe::DeletePipe() {
    if (zelvar::MeshFilter* filter = pipeMeshFilter.get()) filter->mesh = nullptr;
}

} // namespace ZelvarG
