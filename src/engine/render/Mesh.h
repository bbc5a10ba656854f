#pragma once
#include "engine/math/Bounds.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelvar {

/// Triangle mesh data on the CPU, shared (std::shared_ptr) by renderers and colliders.
/// Every change bumps version(), which is how GPU buffers and collision shapes know to rebuild.
class Mesh {
public:
    std::string name;

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<Rgba>& colors() const { return colors_; }
    const std::vector<Vec2>& uvs() const { return uvs_; }
    /// Three vertex indices per triangle (32-bit, so large terrain faces fit).
    const std::vector<uint32_t>& triangles() const { return triangles_; }

    /// A new vertex count drops the coarse triangles, which index the old vertices.
    void setVertices(std::vector<Vec3> v);
    void setNormals(std::vector<Vec3> n) { normals_ = std::move(n); changed(); }
    void setColors(std::vector<Rgba> c) { colors_ = std::move(c); changed(); }
    void setUvs(std::vector<Vec2> uv) { uvs_ = std::move(uv); changed(); }
    /// Indices past the vertex count are dropped with a warning (with their whole triangle).
    void setTriangles(std::vector<uint32_t> t);
    void clear();

    /// A coarser surface over the same vertices, drawn when the mesh is small on screen (so a
    /// mesh stretched vertex by vertex keeps its coarse form in step). Empty: no coarse form.
    const std::vector<uint32_t>& lodTriangles() const { return lodTriangles_; }
    /// Indices past the vertex count drop the coarse form.
    void setLodTriangles(std::vector<uint32_t> t);
    /// A coarser surface still, drawn when the mesh is tiny on screen and in shadow maps. Empty:
    /// the coarse form serves.
    const std::vector<uint32_t>& farTriangles() const { return farTriangles_; }
    /// Indices past the vertex count drop it.
    void setFarTriangles(std::vector<uint32_t> t);

    /// Area-weighted vertex normals from the triangles.
    void recalculateNormals();
    void recalculateBounds();
    const Bounds& bounds() const { return bounds_; }
    size_t triangleCount() const { return triangles_.size() / 3; }
    uint64_t version() const { return version_; }

private:
    void changed();
    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Rgba> colors_;
    std::vector<Vec2> uvs_;
    std::vector<uint32_t> triangles_;
    std::vector<uint32_t> lodTriangles_;
    std::vector<uint32_t> farTriangles_;
    Bounds bounds_;
    uint64_t version_ = 0;
};

} // namespace zelvar
