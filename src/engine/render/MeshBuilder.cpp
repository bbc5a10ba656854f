/*
 * Generates the vertices and index lists of a box, a sphere, a frustum and a flat grid. Each shape
 * fills a local Builder: vert stores a vertex and hands back its index, tri reads the stored
 * positions to settle the winding, and build moves the arrays into a new Mesh. Vertices must
 * therefore be added before the triangles that use them, and a Builder is spent once build has
 * run. The sphere also derives two coarser index lists over its one set of vertices.
 */
#include "engine/render/MeshBuilder.h"

#include "engine/math/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace zelvar {

namespace {

struct Builder {
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<uint32_t> t;

    uint32_t vert(Vec3 p, Vec3 normal, Vec2 st) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(st);
        return uint32_t(v.size() - 1);
    }
    // Winds the triangle so that its front faces `out`.
    void tri(uint32_t a, uint32_t b, uint32_t c, Vec3 out) {
        // Callers may list corners in either turn, as long as `out` points roughly outward. With a
        // = (0,0,0), b = (1,0,0), c = (0,0,1) and `out` = +y the cross product is (0,-1,0), so b
        // and c swap.
        Vec3 f = Vec3::cross(v[b] - v[a], v[c] - v[a]);
        if (Vec3::dot(f, out) < 0) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    }
    std::shared_ptr<Mesh> build(const char* name) {
        auto m = std::make_shared<Mesh>();
        m->name = name;
        m->setVertices(std::move(v));
        m->setNormals(std::move(n));
        m->setUvs(std::move(uv));
        m->setTriangles(std::move(t));
        return m;
    }
};

} // namespace

std::shared_ptr<Mesh> MeshBuilder::box(Vec3 size) {
    Builder b;
    const Vec3 h = size * 0.5f;
    // Each face gets four vertices of its own, 24 in all, because a corner needs a different
    // normal on each of its three faces.
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            Vec3 nrm;
            nrm[axis] = float(sign);
            int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            uint32_t idx[4];
            for (int k = 0; k < 4; ++k) {
                // k walks round the face as (-1,-1), (1,-1), (1,1), (-1,1), so the two triangles
                // below share the diagonal from corner 0 to corner 2.
                float su = (k == 1 || k == 2) ? 1.0f : -1.0f;
                float sv = (k >= 2) ? 1.0f : -1.0f;
                Vec3 p;
                p[axis] = h[axis] * float(sign);
                p[ua] = h[ua] * su;
                p[va] = h[va] * sv;
                idx[k] = b.vert(p, nrm, {(su + 1) * 0.5f, (sv + 1) * 0.5f});
            }
            b.tri(idx[0], idx[1], idx[2], nrm);
            b.tri(idx[0], idx[2], idx[3], nrm);
        }
    }
    return b.build("Box");
}

std::shared_ptr<Mesh> MeshBuilder::sphere(float radius, int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    Builder b;
    for (int r = 0; r <= rings; ++r) {
        float theta = MathUtil::kPi * float(r) / float(rings); // from the top
        // The last column repeats the first at u = 1; sharing it would squeeze the whole texture
        // backwards into the final segment. 24 segments and 16 rings give 25 * 17 = 425 vertices.
        for (int s = 0; s <= segments; ++s) {
            float phi = 2.0f * MathUtil::kPi * float(s) / float(segments);
            Vec3 d{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            b.vert(d * radius, d, {float(s) / float(segments), 1.0f - float(r) / float(rings)});
        }
    }
    const uint32_t row = uint32_t(segments + 1);
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            uint32_t a = uint32_t(r) * row + uint32_t(s), c = a + row;
            Vec3 mid = (b.n[a] + b.n[a + 1] + b.n[c] + b.n[c + 1]) * 0.25f;
            // At a pole the two corners of a ring coincide, so the first and last rings get one
            // triangle per segment instead of two: 24 by 16 makes 24 * 30 = 720.
            if (r != 0) b.tri(a, a + 1, c + 1, mid);
            if (r != rings - 1) b.tri(a, c + 1, c, mid);
        }
    }
    // Coarse and far forms over the same vertices: every second and every fourth row and column.
    std::vector<uint32_t> forms[2];
    for (int level = 0; level < 2; ++level) {
        // The steps grow with the detail: 24 by 16 gives steps of 2 and then 4, while 48 by 32
        // gives 4 and then 8.
        const int ss = std::max(1, segments / (level == 0 ? 12 : 6)), rs = std::max(1, rings / (level == 0 ? 8 : 4));
        // tri appends to b.t, so the full list is parked in forms[level] while the coarse one is
        // built; the second swap puts both in their places.
        std::swap(forms[level], b.t);
        for (int r = 0; r < rings; r += rs)
            for (int s = 0; s < segments; s += ss) {
                // The last step is cut short when the count does not divide evenly: 25 segments in
                // steps of 2 end with 24 to 25, which keeps the surface closed.
                const int r1 = std::min(r + rs, rings), s1 = std::min(s + ss, segments);
                const uint32_t a = uint32_t(r) * row + uint32_t(s), a1 = uint32_t(r) * row + uint32_t(s1);
                const uint32_t c = uint32_t(r1) * row + uint32_t(s), c1 = uint32_t(r1) * row + uint32_t(s1);
                const Vec3 mid = (b.n[a] + b.n[a1] + b.n[c] + b.n[c1]) * 0.25f;
                if (r != 0) b.tri(a, a1, c1, mid);
                if (r1 != rings) b.tri(a, c1, c, mid);
            }
        std::swap(forms[level], b.t);
    }
    auto mesh = b.build("Sphere");
    // Only where they save a good share of the triangles.
    const size_t full = mesh->triangles().size();
    if (forms[0].size() * 3 < full * 2) mesh->setLodTriangles(std::move(forms[0]));
    if (forms[1].size() * 3 < full && !mesh->lodTriangles().empty()) mesh->setFarTriangles(std::move(forms[1]));
    return mesh;
}

std::shared_ptr<Mesh> MeshBuilder::cylinder(float r0, float r1, float height, int segments, bool caps) {
    segments = std::max(3, segments);
    Builder b;
    const float y0 = -height * 0.5f, y1 = height * 0.5f;
    // The side normal leans by the slope of the frustum.
    const float slope = height != 0.0f ? (r0 - r1) / height : 0.0f;
    for (int s = 0; s <= segments; ++s) {
        float phi = 2.0f * MathUtil::kPi * float(s) / float(segments);
        float c = std::cos(phi), sn = std::sin(phi);
        // A cone with r0 = 1, r1 = 0 and height 1 has slope 1, so its side normals rise at 45
        // degrees.
        Vec3 nrm = Vec3{c, slope, sn}.normalized();
        float u = float(s) / float(segments);
        b.vert({c * r0, y0, sn * r0}, nrm, {u, 0});
        b.vert({c * r1, y1, sn * r1}, nrm, {u, 1});
    }
    for (int s = 0; s < segments; ++s) {
        // Bottom and top vertices alternate, so a is the bottom one of column s, a + 1 the top
        // one, and a + 2 starts the next column.
        uint32_t a = uint32_t(s) * 2;
        Vec3 out = b.n[a];
        b.tri(a, a + 2, a + 3, out);
        b.tri(a, a + 3, a + 1, out);
    }
    if (caps) {
        for (int end = 0; end < 2; ++end) {
            float r = end ? r1 : r0, y = end ? y1 : y0;
            // An end drawn to a point has no disc to close.
            if (r <= 0.0f) continue;
            Vec3 nrm{0, end ? 1.0f : -1.0f, 0};
            // Caps do not reuse the side's rim vertices, since they need a flat normal and
            // disc-shaped uvs.
            uint32_t centre = b.vert({0, y, 0}, nrm, {0.5f, 0.5f});
            uint32_t first = uint32_t(b.v.size());
            for (int s = 0; s <= segments; ++s) {
                float phi = 2.0f * MathUtil::kPi * float(s) / float(segments);
                b.vert({std::cos(phi) * r, y, std::sin(phi) * r}, nrm,
                       {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
            }
            for (int s = 0; s < segments; ++s) b.tri(centre, first + uint32_t(s), first + uint32_t(s) + 1, nrm);
        }
    }
    return b.build(r0 == r1 ? "Cylinder" : "Cone");
}

std::shared_ptr<Mesh> MeshBuilder::plane(float width, float depth, int cells) {
    cells = std::max(1, cells);
    Builder b;
    const Vec3 up{0, 1, 0};
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            float u = float(x) / float(cells), w = float(z) / float(cells);
            b.vert({(u - 0.5f) * width, 0, (w - 0.5f) * depth}, up, {u, w});
        }
    const uint32_t row = uint32_t(cells + 1);
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // Vertices lie row by row with x running fastest, so adding `row` moves one cell along
            // z.
            uint32_t a = uint32_t(z) * row + uint32_t(x);
            b.tri(a, a + 1, a + row + 1, up);
            b.tri(a, a + row + 1, a + row, up);
        }
    return b.build("Plane");
}

} // namespace zelvar
