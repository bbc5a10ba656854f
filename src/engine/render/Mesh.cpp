/*
 * Holds a mesh's vertex data and its three index lists, checks indices as they come in, and
 * derives normals and bounds. Indices are checked against the vertices present at that moment, so
 * vertices have to be set before any triangles. setTriangles() also refreshes the bounds, while
 * setVertices() does not: code that moves vertices and keeps the triangles calls
 * recalculateBounds() itself.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>

namespace zelvar {

void Mesh::changed() {
    // A process-wide counter: a new mesh never repeats the version of a deleted one.
    static std::atomic<uint64_t> counter{0};
    // Numbers start at 1, so version 0 is a mesh that nothing has been set on.
    version_ = ++counter;
}

void Mesh::setTriangles(std::vector<uint32_t> t) {
    size_t n = vertices_.size();
    // Seven indices give whole = 6. With 4 vertices, {0, 1, 2, 2, 3, 4, 1} keeps the first
    // triangle, drops the second for its index 4 and ignores the trailing 1.
    size_t whole = t.size() - t.size() % 3;
    std::vector<uint32_t> kept;
    kept.reserve(whole);
    size_t dropped = 0;
    for (size_t i = 0; i < whole; i += 3) {
        if (t[i] < n && t[i + 1] < n && t[i + 2] < n) {
            kept.insert(kept.end(), {t[i], t[i + 1], t[i + 2]});
        } else {
            ++dropped;
        }
    }
    if (dropped || whole != t.size())
        Log::warning("mesh '", name, "': dropped ", dropped, " triangles with indices past ", n, " vertices");
    triangles_ = std::move(kept);
    recalculateBounds();
    changed();
}

void Mesh::setVertices(std::vector<Vec3> v) {
    if (v.size() != vertices_.size()) {
        lodTriangles_.clear();
        farTriangles_.clear();
    }
    vertices_ = std::move(v);
    changed();
}

void Mesh::setLodTriangles(std::vector<uint32_t> t) {
    const size_t n = vertices_.size();
    // All or nothing, unlike setTriangles(): one bad index empties the whole form, since a coarse
    // surface with holes is worse than none.
    const bool ok = t.size() % 3 == 0 && std::all_of(t.begin(), t.end(), [n](uint32_t i) { return i < n; });
    lodTriangles_ = ok ? std::move(t) : std::vector<uint32_t>{};
    changed();
}

void Mesh::setFarTriangles(std::vector<uint32_t> t) {
    const size_t n = vertices_.size();
    const bool ok = t.size() % 3 == 0 && std::all_of(t.begin(), t.end(), [n](uint32_t i) { return i < n; });
    farTriangles_ = ok ? std::move(t) : std::vector<uint32_t>{};
    changed();
}

void Mesh::clear() {
    vertices_.clear();
    normals_.clear();
    colors_.clear();
    uvs_.clear();
    triangles_.clear();
    lodTriangles_.clear();
    farTriangles_.clear();
    bounds_ = {};
    changed();
}

void Mesh::recalculateNormals() {
    std::vector<Vec3> n(vertices_.size());
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        // Left-handed with clockwise front faces: (b-a) x (c-a) points out of the front.
        Vec3 f = Vec3::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        // f is left unnormalised: its length is twice the triangle's area, so a right triangle
        // with legs of 2 pulls four times as hard as one with legs of 1.
        n[a] += f;
        n[b] += f;
        n[c] += f;
    }
    for (auto& v : n) v = v.normalized();
    normals_ = std::move(n);
    changed();
}

void Mesh::recalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box of a mesh that
    // lies away from it.
    Vec3 lo = vertices_[0], hi = vertices_[0];
    for (auto& v : vertices_) {
        lo = Vec3::min(lo, v);
        hi = Vec3::max(hi, v);
    }
    bounds_ = Bounds::fromMinMax(lo, hi);
}

} // namespace zelvar
