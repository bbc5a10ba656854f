/*
 * Decides whether a box is hidden behind solid objects, using a small depth buffer drawn on the
 * CPU. begin sets the camera and clears the buffer, proxyFor reduces a mesh to a few closed convex
 * pieces, and addOccluder queues placed proxies. finishOccluders then draws the queue, largest
 * first, and builds the pyramid that hidden reads, so queries belong after it. The buffer holds
 * 1/w: larger is nearer and 0 means uncovered. A box that cannot be projected counts as visible.
 */
#include "engine/render/OcclusionCuller.h"

#include "engine/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace zelvar {

namespace {

// Joins vertices that lie within `tol` of each other; returns the joined index of each.
std::vector<uint32_t> weld(const std::vector<Vec3>& v, const std::vector<uint8_t>& used, float tol,
                           std::vector<Vec3>& unique) {
    // Vertices not marked in `used` keep the id ~0u. Joining is to the first vertex kept, not in
    // chains: of points at 0, 0.8 and 1.6 times tol, the second joins the first and the third
    // starts a new one.
    std::vector<uint32_t> id(v.size(), ~0u);
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells;
    auto cellOf = [&](float f) { return int64_t(std::floor(f / tol)); };
    // Different cells may share a key. That costs some extra comparisons but joins nothing
    // wrongly, because the real distance is checked below.
    auto key = [](int64_t x, int64_t y, int64_t z) {
        return (uint64_t(x) * 73856093u) ^ (uint64_t(y) * 19349663u) ^ (uint64_t(z) * 83492791u);
    };
    for (size_t i = 0; i < v.size(); ++i) {
        if (!used[i]) continue;
        const int64_t cx = cellOf(v[i].x), cy = cellOf(v[i].y), cz = cellOf(v[i].z);
        uint32_t found = ~0u;
        // Cells are tol wide, so a vertex within tol can sit in this cell or in one of its 26
        // neighbours; looking in one cell alone would miss pairs split by a cell border.
        for (int64_t dx = -1; dx <= 1 && found == ~0u; ++dx)
            for (int64_t dy = -1; dy <= 1 && found == ~0u; ++dy)
                for (int64_t dz = -1; dz <= 1 && found == ~0u; ++dz) {
                    auto it = cells.find(key(cx + dx, cy + dy, cz + dz));
                    if (it == cells.end()) continue;
                    for (uint32_t u : it->second)
                        if ((unique[u] - v[i]).sqrMagnitude() <= tol * tol) {
                            found = u;
                            break;
                        }
                }
        if (found == ~0u) {
            found = uint32_t(unique.size());
            unique.push_back(v[i]);
            cells[key(cx, cy, cz)].push_back(found);
        }
        id[i] = found;
    }
    return id;
}

bool finite(float f) { return std::isfinite(f); }

// A cell index of a screen position, held where an int can take it.
int cell(float v) { return int(std::clamp(v, -1e6f, 1e6f)); }

} // namespace

bool OcclusionCuller::convexClosed(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& triangles) {
    // Four triangles, a tetrahedron, are the fewest that can enclose a volume.
    if (triangles.size() < 12 || triangles.size() % 3 != 0) return false;
    std::vector<uint8_t> used(vertices.size(), 0);
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (uint32_t i : triangles) {
        if (i >= vertices.size()) return false;
        const Vec3 p = vertices[i];
        if (!finite(p.x) || !finite(p.y) || !finite(p.z)) return false;
        // Vertices no triangle refers to must not affect the size or the convexity test.
        used[i] = 1;
        lo = Vec3::min(lo, p);
        hi = Vec3::max(hi, p);
    }
    const float size = (hi - lo).magnitude();
    // Written in the negative so that NaN is turned away along with zero.
    if (!(size > 0.0f)) return false;
    const float tol = size * 1e-5f;
    std::vector<Vec3> unique;
    // Meshes repeat a position for each normal or uv, which would make every face look open at its
    // borders. A box of 24 vertices joins down to 8 corners here.
    const std::vector<uint32_t> id = weld(vertices, used, tol, unique);

    // Closed and consistently wound: each joined edge is crossed as often one way as the other.
    std::unordered_map<uint64_t, int> edges;
    int faces = 0;
    for (size_t t = 0; t < triangles.size(); t += 3) {
        const uint32_t a = id[triangles[t]], b = id[triangles[t + 1]], c = id[triangles[t + 2]];
        const uint32_t e[3][2] = {{a, b}, {b, c}, {c, a}};
        for (auto& [u, w] : e) {
            // A triangle with two joined corners adds its remaining edge once each way, so it
            // leaves the balance untouched; it just does not count as a face.
            if (u == w) continue;
            edges[uint64_t(u) << 32 | w] += 1;
        }
        if (a != b && b != c && c != a) ++faces;
    }
    if (faces < 4) return false;
    for (const auto& [k, n] : edges) {
        // The key holds the start corner in the high half and the end corner in the low half, so
        // swapping the halves gives the same edge crossed the other way. An edge with a triangle
        // on one side only finds no partner.
        auto it = edges.find(k >> 32 | k << 32);
        if (it == edges.end() || it->second != n) return false;
    }
    // Convex with the front faces outward: no vertex in front of any face plane.
    const float eps = size * 1e-5f;
    for (size_t t = 0; t < triangles.size(); t += 3) {
        const Vec3 a = unique[id[triangles[t]]], b = unique[id[triangles[t + 1]]], c = unique[id[triangles[t + 2]]];
        Vec3 n = Vec3::cross(b - a, c - a);
        const float len = n.magnitude();
        // len is twice the triangle's area, so the limit scales with the square of the size and
        // does not depend on the units of the mesh.
        if (!(len > size * size * 1e-9f)) continue; // a sliver's plane means nothing
        n = n * (1.0f / len);
        for (const Vec3& p : unique)
            if (Vec3::dot(n, p - a) > eps) return false;
    }
    return true;
}

// Returns the mesh's occluder proxy, or nullptr when it has none or its analysis must wait.
// Results are kept by mesh address and checked against the mesh version, failures included, so an
// unsuitable mesh is not analysed again until it changes. The cache owns the proxy: the pointer
// lasts until that entry is rebuilt or the cache is cleared.
const OcclusionCuller::Proxy* OcclusionCuller::proxyFor(const Mesh& mesh) {
    auto it = cache_.find(&mesh);
    if (it != cache_.end() && it->second.version == mesh.version()) return it->second.proxy.get();
    const std::vector<Vec3>& verts = mesh.vertices();
    if (verts.size() > kMaxVertices) {
        if (cache_.size() > 16384) cache_.clear();
        cache_[&mesh] = {mesh.version(), nullptr};
        return nullptr;
    }
    std::vector<const std::vector<uint32_t>*> forms;
    // The order runs from finest to coarsest, so the last entry is the one proxies are cut from.
    for (auto* f : {&mesh.triangles(), &mesh.lodTriangles(), &mesh.farTriangles()})
        if (!f->empty()) forms.push_back(f);
    size_t cost = 0;
    for (auto* f : forms) cost += f->size() * 4;
    // While nothing has been spent since begin, a mesh goes ahead whatever its cost; otherwise one
    // dearer than the whole budget would never get its turn. Putting it off leaves the cache
    // untouched, so the next call tries again.
    if (analysisSpent_ > 0 && analysisSpent_ + cost > analysisBudget) return nullptr; // a later frame
    analysisSpent_ += cost;
    if (cache_.size() > 16384) cache_.clear();
    // The entry is stored with an empty proxy before the checks, so each early return below
    // records the failure for this version.
    Entry& e = cache_[&mesh];
    e.version = mesh.version();
    e.proxy.reset();
    if (forms.empty()) return nullptr;

    std::vector<uint8_t> used(verts.size(), 0);
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (auto* f : forms)
        for (uint32_t i : *f) {
            if (i >= verts.size() || !finite(verts[i].x) || !finite(verts[i].y) || !finite(verts[i].z)) return nullptr;
            used[i] = 1;
            lo = Vec3::min(lo, verts[i]);
            hi = Vec3::max(hi, verts[i]);
        }
    const float size = (hi - lo).magnitude();
    if (!(size > 0.0f)) return nullptr;
    std::vector<Vec3> unique;
    // All forms are joined in one pass, which makes corner ids comparable between them; the
    // containment test below relies on that.
    const std::vector<uint32_t> id = weld(verts, used, size * 1e-5f, unique);

    // The pieces of a form: triangles joined through corners at one place.
    struct Pieces {
        std::vector<uint32_t> root;                 // per joined corner
        std::vector<std::vector<uint32_t>> tris;    // per piece, its triangles' indices
        std::vector<int> pieceOf;                   // per joined corner (-1: unused)
        std::vector<int8_t> convex;                 // per piece: -1 unknown, 0, 1
    };
    // Finds the root of x's set, pointing nodes at their grandparents on the way so that later
    // searches are shorter.
    auto find = [](std::vector<uint32_t>& r, uint32_t x) {
        while (r[x] != x) x = r[x] = r[r[x]];
        return x;
    };
    auto split = [&](const std::vector<uint32_t>& f) {
        Pieces p;
        p.root.resize(unique.size());
        for (uint32_t i = 0; i < p.root.size(); ++i) p.root[i] = i;
        for (size_t t = 0; t + 2 < f.size(); t += 3) {
            // Merges the sets of the three corners; a stays a root throughout because the other
            // root is always hung below it.
            const uint32_t a = find(p.root, id[f[t]]);
            for (int k = 1; k < 3; ++k) {
                const uint32_t b = find(p.root, id[f[t + size_t(k)]]);
                if (a != b) p.root[b] = a;
            }
        }
        p.pieceOf.assign(unique.size(), -1);
        std::vector<int> pieceOfRoot(unique.size(), -1);
        for (size_t t = 0; t + 2 < f.size(); t += 3) {
            const uint32_t r = find(p.root, id[f[t]]);
            if (pieceOfRoot[r] < 0) {
                pieceOfRoot[r] = int(p.tris.size());
                p.tris.emplace_back();
            }
            auto& list = p.tris[size_t(pieceOfRoot[r])];
            // The lists keep the mesh's own vertex indices, not the joined ids, since convexClosed
            // and the copy into the proxy both read `verts`.
            list.insert(list.end(), {f[t], f[t + 1], f[t + 2]});
        }
        for (uint32_t i = 0; i < unique.size(); ++i) {
            const uint32_t r = find(p.root, i);
            p.pieceOf[i] = pieceOfRoot[r];
        }
        p.convex.assign(p.tris.size(), -1);
        return p;
    };
    std::vector<Pieces> pieces;
    for (auto* f : forms) pieces.push_back(split(*f));
    // Tested on demand and remembered, as one fine piece may be asked about for several coarse
    // ones.
    auto isConvex = [&](Pieces& p, int piece) {
        if (p.convex[size_t(piece)] < 0) p.convex[size_t(piece)] = convexClosed(verts, p.tris[size_t(piece)]) ? 1 : 0;
        return p.convex[size_t(piece)] == 1;
    };

    auto proxy = std::make_unique<Proxy>();
    Pieces& coarsest = pieces.back();
    for (int c = 0; c < int(coarsest.tris.size()) && proxy->pieces.size() < 4; ++c) {
        const std::vector<uint32_t>& tris = coarsest.tris[size_t(c)];
        Vec3 plo{1e30f, 1e30f, 1e30f}, phi{-1e30f, -1e30f, -1e30f};
        for (uint32_t i : tris) plo = Vec3::min(plo, verts[i]), phi = Vec3::max(phi, verts[i]);
        // The cheap size test comes first, so small pieces do not pay for a convexity test.
        if ((phi - plo).magnitude() < size * kMinPieceShare || !isConvex(coarsest, c)) continue;
        // Every finer form holds it in one closed convex piece of its own.
        bool inside = true;
        for (size_t f = 0; f + 1 < pieces.size() && inside; ++f) {
            // A convex host that has all the corners of this piece also contains everything
            // between them. The coarse piece thus stays within each finer form and cannot hide
            // what is visible past one of them.
            const int host = pieces[f].pieceOf[id[tris[0]]];
            inside = host >= 0 && isConvex(pieces[f], host);
            for (uint32_t i : tris) inside = inside && pieces[f].pieceOf[id[i]] == host;
        }
        if (!inside) continue;
        Proxy::Piece piece;
        // Renumbers vertices in order of first use, so that a piece carries just its own: indices
        // 40, 7, 12 become 0, 1, 2.
        std::unordered_map<uint32_t, uint32_t> remap;
        for (uint32_t i : tris) {
            auto [at, fresh] = remap.emplace(i, uint32_t(piece.vertices.size()));
            if (fresh) piece.vertices.push_back(verts[i]);
            piece.triangles.push_back(at->second);
        }
        proxy->triangles += piece.triangles.size() / 3;
        proxy->pieces.push_back(std::move(piece));
    }
    if (proxy->pieces.empty()) return nullptr;
    e.proxy = std::move(proxy);
    return e.proxy.get();
}

// Starts a new view and drops the previous buffer, queue and budgets. The matrix is applied to
// positions relative to cameraPos, so it must not contain the camera's translation.
void OcclusionCuller::begin(const Mat4& viewProj, Vec3 cameraPos, float nearClip, int width, int height, bool hyperbolicDepth) {
    viewProj_ = viewProj;
    cameraPos_ = cameraPos;
    // Kept above zero because points are accepted from w = near_ on and then divided by w.
    near_ = std::max(nearClip, 1e-6f);
    hyperbolic_ = hyperbolicDepth;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // Rounded up so that a partly filled block at the right or top edge still has a buffer pixel:
    // 100 pixels in blocks of 8 would give 13.
    w_ = (width_ + kBlock - 1) / kBlock;
    h_ = (height_ + kBlock - 1) / kBlock;
    levels_.resize(1);
    levels_[0].assign(size_t(w_) * size_t(h_), 0.0f);
    dims_.assign(1, {w_, h_});
    candidates_.clear();
    drawn_ = 0;
    drawnTriangles_ = 0;
    analysisSpent_ = 0;
}

// Takes a position relative to the camera and gives screen pixels plus 1/w. Fails for points
// nearer than the near plane, where dividing by w would give a meaningless place; the negated test
// catches NaN too.
bool OcclusionCuller::project(Vec3 rel, Projected& out) const {
    const Vec4 c = viewProj_ * Vec4{rel.x, rel.y, rel.z, 1.0f};
    if (!(c.w >= near_) || !finite(c.x) || !finite(c.y) || !finite(c.w)) return false;
    const float iw = 1.0f / c.w;
    out = {(c.x * iw * 0.5f + 0.5f) * float(width_), (c.y * iw * 0.5f + 0.5f) * float(height_), iw};
    return finite(out.x) && finite(out.y);
}

// Gives the screen rectangle of the box, not clamped to the screen, and the 1/w of its nearest
// corner. One corner that fails to project fails the whole box, since the others no longer bound
// it.
bool OcclusionCuller::boxRect(const Bounds& b, float& x0, float& y0, float& x1, float& y1, float& nearIw) const {
    x0 = y0 = 1e30f;
    x1 = y1 = -1e30f;
    nearIw = 0.0f;
    const Vec3 c = b.center - cameraPos_, e = b.extents;
    if (!finite(e.x) || !finite(e.y) || !finite(e.z)) return false;
    // The bits of i pick the corner: i = 5 is +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        Projected p;
        if (!project({c.x + (i & 1 ? e.x : -e.x), c.y + (i & 2 ? e.y : -e.y), c.z + (i & 4 ? e.z : -e.z)}, p)) return false;
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        nearIw = std::max(nearIw, p.iw);
    }
    return true;
}

void OcclusionCuller::addOccluder(const Proxy& proxy, const Mat4& world, const Bounds& worldBounds) {
    if (!enabled || w_ == 0 || h_ == 0 || proxy.pieces.empty()) return;
    // A mirroring placement turns the faces inside out.
    const float det = world.at(0, 0) * (world.at(1, 1) * world.at(2, 2) - world.at(1, 2) * world.at(2, 1)) -
                      world.at(0, 1) * (world.at(1, 0) * world.at(2, 2) - world.at(1, 2) * world.at(2, 0)) +
                      world.at(0, 2) * (world.at(1, 0) * world.at(2, 1) - world.at(1, 1) * world.at(2, 0));
    // This also drops placements flattened to zero volume, which enclose nothing.
    if (!(det > 0.0f)) return;
    // A box reaching behind the near plane may still hold a solid wholly in front of it (a
    // tank beside the camera): drawing checks every corner, and such a box is large on screen.
    float x0, y0, x1, y1, iw, pixels = float(w_) * float(h_);
    if (boxRect(worldBounds, x0, y0, x1, y1, iw)) {
        x0 = std::max(x0, 0.0f), y0 = std::max(y0, 0.0f);
        x1 = std::min(x1, float(width_)), y1 = std::min(y1, float(height_));
        // The screen area is divided by the area of a block, so it compares with the minimum in
        // buffer pixels.
        pixels = std::max(0.0f, x1 - x0) * std::max(0.0f, y1 - y0) / float(kBlock * kBlock);
    }
    if (!(pixels >= kMinOccluderPixels)) return;
    // The camera offset is folded into one matrix that takes mesh vertices straight to clip space.
    // The candidate keeps a pointer, not a copy, so the proxy must stay alive until
    // finishOccluders.
    candidates_.push_back({&proxy, viewProj_ * Mat4::translate(-cameraPos_) * world, pixels});
}

void OcclusionCuller::finishOccluders() {
    std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) { return a.pixels > b.pixels; });
    for (const Candidate& c : candidates_) {
        const size_t tris = c.proxy->triangles;
        // Skips rather than stops: with room for 10 triangles left, a proxy of 12 is passed over
        // and a later one of 8 is still drawn.
        if (drawnTriangles_ + tris > kTriangleBudget) continue;
        draw(c);
    }
    candidates_.clear();
    buildPyramid();
}

void OcclusionCuller::draw(const Candidate& c) {
    bool any = false;
    // drawPiece stands on the left of || so that it runs for every piece; the other way round,
    // drawing would end at the first success.
    for (const Proxy::Piece& p : c.proxy->pieces) any = drawPiece(p, c.toClip) || any;
    if (!any) return;
    ++drawn_;
    drawnTriangles_ += c.proxy->triangles;
}

// Draws one convex piece in three steps: clip and project its triangles, find the nearest 1/w at
// each corner of the buffer pixels, then fill the pixels whose corners are all covered. Returns
// false, with the buffer unchanged, if a position is not finite; true does not promise that a
// pixel was filled.
bool OcclusionCuller::drawPiece(const Proxy::Piece& p, const Mat4& toClip) {
    clip_.resize(p.vertices.size());
    bool crosses = false;
    for (size_t i = 0; i < p.vertices.size(); ++i) {
        const Vec3 v = p.vertices[i];
        clip_[i] = toClip * Vec4{v.x, v.y, v.z, 1.0f};
        if (!finite(clip_[i].x) || !finite(clip_[i].y) || !finite(clip_[i].w)) return false;
        crosses = crosses || clip_[i].w < near_;
    }
    auto toScreen = [&](const Vec4& q) {
        const float iw = 1.0f / q.w;
        return Projected{(q.x * iw * 0.5f + 0.5f) * float(width_), (q.y * iw * 0.5f + 0.5f) * float(height_), iw};
    };
    // Screen triangles of the solid's part in front of the near plane. Where the plane cuts the
    // solid the GPU shows its inside, culled away: the pixels near that cut stay uncovered.
    tris_.clear();
    float capX0 = 1e30f, capY0 = 1e30f, capX1 = -1e30f, capY1 = -1e30f;
    for (size_t t = 0; t + 2 < p.triangles.size(); t += 3) {
        const Vec4 q[3] = {clip_[p.triangles[t]], clip_[p.triangles[t + 1]], clip_[p.triangles[t + 2]]};
        if (!crosses) {
            tris_.insert(tris_.end(), {toScreen(q[0]), toScreen(q[1]), toScreen(q[2])});
            continue;
        }
        // Cutting a triangle by one plane leaves at most four corners, drawn as a fan of up to two
        // triangles.
        Vec4 poly[4];
        int n = 0;
        for (int e = 0; e < 3; ++e) {
            const Vec4 &u = q[e], &v = q[(e + 1) % 3];
            const bool uIn = u.w >= near_, vIn = v.w >= near_;
            if (uIn) poly[n++] = u;
            if (uIn != vIn) {
                // The share of the way from u to v where w equals near_: from w = 3 to w = -1 with
                // near_ = 1 it is (1 - 3) / (-1 - 3) = 0.5. w is then set outright so that
                // rounding cannot shift it.
                const float f = (near_ - u.w) / (v.w - u.w);
                Vec4 cut = u + (v - u) * f;
                cut.w = near_;
                poly[n++] = cut;
                const Projected c = toScreen(cut);
                capX0 = std::min(capX0, c.x), capX1 = std::max(capX1, c.x);
                capY0 = std::min(capY0, c.y), capY1 = std::max(capY1, c.y);
            }
        }
        for (int i = 1; i + 1 < n; ++i) tris_.insert(tris_.end(), {toScreen(poly[0]), toScreen(poly[i]), toScreen(poly[i + 1])});
    }
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const Projected& o : tris_) {
        if (!finite(o.x) || !finite(o.y)) return false;
        minX = std::min(minX, o.x), maxX = std::max(maxX, o.x);
        minY = std::min(minY, o.y), maxY = std::max(maxY, o.y);
    }
    // Corners of buffer pixels inside the outline's box.
    const float k = float(kBlock);
    // Corner i lies at i * k, and pixel i spans corners i and i + 1, so corner indices may reach
    // w_. With blocks of 8 and an outline from 10 to 30, corners 2 and 3 remain, and so does pixel
    // 2 alone.
    const int cx0 = std::max(0, cell(std::ceil(minX / k))), cx1 = std::min(w_, cell(std::floor(maxX / k)));
    const int cy0 = std::max(0, cell(std::ceil(minY / k))), cy1 = std::min(h_, cell(std::floor(maxY / k)));
    if (cx1 <= cx0 || cy1 <= cy0) return true;
    const int nx = cx1 - cx0 + 1, ny = cy1 - cy0 + 1;
    corners_.assign(size_t(nx) * size_t(ny), 0.0f);
    for (size_t t = 0; t + 2 < tris_.size(); t += 3) {
        Projected a = tris_[t], b = tris_[t + 1], d = tris_[t + 2];
        // Front faces wind clockwise on screen; the back ones lie behind them.
        float area = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
        if (!(area < -1e-6f)) continue;
        std::swap(b, d);
        area = -area;
        const int ix0 = std::max(cx0, cell(std::ceil(std::min({a.x, b.x, d.x}) / k - 1e-3f)));
        const int ix1 = std::min(cx1, cell(std::floor(std::max({a.x, b.x, d.x}) / k + 1e-3f)));
        const int iy0 = std::max(cy0, cell(std::ceil(std::min({a.y, b.y, d.y}) / k - 1e-3f)));
        const int iy1 = std::min(cy1, cell(std::floor(std::max({a.y, b.y, d.y}) / k + 1e-3f)));
        if (ix1 < ix0 || iy1 < iy0) continue;
        // Corners on an edge shared by two faces count for both; the slack is a thousandth of a
        // screen pixel, far inside the half pixel between a buffer pixel's edge and a sample.
        const float tol0 = 1e-3f * std::hypot(d.x - b.x, d.y - b.y), tol1 = 1e-3f * std::hypot(a.x - d.x, a.y - d.y),
                    tol2 = 1e-3f * std::hypot(b.x - a.x, b.y - a.y);
        const float inv = 1.0f / area;
        const float ex[3][3] = {{b.x, b.y, 0}, {d.x, d.y, 0}, {a.x, a.y, 0}}; // each edge's start
        const float ed[3][2] = {{d.x - b.x, d.y - b.y}, {a.x - d.x, a.y - d.y}, {b.x - a.x, b.y - a.y}};
        // An edge function is the distance from the edge times the edge's length, so each
        // tolerance is scaled by length to stand for the same distance.
        const float tol[3] = {tol0, tol1, tol2};
        for (int j = iy0; j <= iy1; ++j) {
            const float Y = float(j) * k;
            // Along the row each edge function is linear: only the span where all three hold
            // is visited (a corner beyond it by rounding is still tested below).
            float lo = float(ix0), hi = float(ix1);
            for (int e = 0; e < 3; ++e) {
                // Writes the edge function as A * X + B and solves for the column where it reaches
                // -tol, widened by one column against rounding. With A = 2, B = -32 and blocks of
                // 8, X must be at least about 16, so the span starts near column 1. With A = 0 the
                // row is wholly in or out, and hi = -1 empties it.
                const float A = -ed[e][1], B = ed[e][0] * (Y - ex[e][1]) + ed[e][1] * ex[e][0];
                if (A > 0.0f) lo = std::max(lo, (-tol[e] - B) / A / k - 1.0f);
                else if (A < 0.0f) hi = std::min(hi, (-tol[e] - B) / A / k + 1.0f);
                else if (B < -tol[e]) hi = -1.0f;
            }
            if (!(hi >= lo)) continue;
            const int i0 = std::max(ix0, cell(std::ceil(lo))), i1 = std::min(ix1, cell(std::floor(hi)));
            for (int i = i0; i <= i1; ++i) {
                const float X = float(i) * k;
                const float e0 = (d.x - b.x) * (Y - b.y) - (d.y - b.y) * (X - b.x);
                const float e1 = (a.x - d.x) * (Y - d.y) - (a.y - d.y) * (X - d.x);
                const float e2 = (b.x - a.x) * (Y - a.y) - (b.y - a.y) * (X - a.x);
                if (e0 < -tol0 || e1 < -tol1 || e2 < -tol2) continue;
                // 1/w is linear across the screen, so it can be blended directly. e0, e1 and e2
                // weigh the corner opposite their edge, and together they add up to `area`.
                const float iw = (e0 * a.iw + e1 * b.iw + e2 * d.iw) * inv;
                float& slot = corners_[size_t(j - cy0) * size_t(nx) + size_t(i - cx0)];
                slot = std::max(slot, iw); // the front surface
            }
        }
    }
    // A pixel whose four corners the solid covers lies inside it, no nearer than its farthest corner.
    std::vector<float>& buf = levels_[0];
    // Buffer pixels the cut may reach (its box and a screen pixel more).
    const int kx0 = cell(std::floor((capX0 - 1.0f) / k)), kx1 = cell(std::floor((capX1 + 1.0f) / k));
    const int ky0 = cell(std::floor((capY0 - 1.0f) / k)), ky1 = cell(std::floor((capY1 + 1.0f) / k));
    for (int j = cy0; j < cy1 && j < h_; ++j)
        for (int i = cx0; i < cx1 && i < w_; ++i) {
            if (crosses && i >= kx0 && i <= kx1 && j >= ky0 && j <= ky1) continue;
            const size_t r0 = size_t(j - cy0) * size_t(nx) + size_t(i - cx0), r1 = r0 + size_t(nx);
            // Convexity matters here: a dented or pierced solid could cover four corners and still
            // leave a gap between them. A corner nobody reached holds 0, which makes the minimum 0
            // and leaves the pixel alone.
            const float v = std::min({corners_[r0], corners_[r0 + 1], corners_[r1], corners_[r1 + 1]});
            if (v > 0.0f) {
                float& slot = buf[size_t(j) * size_t(w_) + size_t(i)];
                // Keeps the nearer of this piece and what earlier ones left.
                slot = std::max(slot, v);
            }
        }
    return true;
}

// Halves the buffer, rounding up, until one cell is left: 13 by 7 becomes 7 by 4, 4 by 2, 2 by 1
// and 1 by 1. It must run after the last draw, as the upper levels are not updated otherwise.
void OcclusionCuller::buildPyramid() {
    // Each level keeps the farthest of the four below it (a pixel past the edge is uncovered).
    levels_.resize(1);
    dims_.resize(1);
    while (dims_.back().first > 1 || dims_.back().second > 1) {
        const auto [pw, ph] = dims_.back();
        const int cw = (pw + 1) / 2, ch = (ph + 1) / 2;
        std::vector<float> next(size_t(cw) * size_t(ch), 0.0f);
        // This reference points into levels_ and may dangle once push_back grows the vector, so
        // the new level is filled first and added last.
        const std::vector<float>& prev = levels_.back();
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                float v = 1e30f;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int sx = 2 * x + dx, sy = 2 * y + dy;
                        v = std::min(v, sx < pw && sy < ph ? prev[size_t(sy) * size_t(pw) + size_t(sx)] : 0.0f);
                    }
                next[size_t(y) * size_t(cw) + size_t(x)] = v;
            }
        levels_.push_back(std::move(next));
        dims_.push_back({cw, ch});
    }
}

// Tells whether the part of the rectangle under this cell is covered nearer than the threshold. A
// cell holds the farthest value below it, so passing here settles all of its pixels. Failing is
// not final above level 0, because the far value may come from a pixel outside the rectangle.
bool OcclusionCuller::coveredNode(int level, int x, int y, int rx0, int ry0, int rx1, int ry1, float threshold) const {
    const auto [lw, lh] = dims_[size_t(level)];
    if (levels_[size_t(level)][size_t(y) * size_t(lw) + size_t(x)] > threshold) return true;
    if (level == 0) return false;
    const int l = level - 1;
    // The rectangle is in level 0 pixels, and the shift brings it to the child level. For rx0 = 5,
    // cell 2 of level 1 has children 4 and 5, and child 4 is left out.
    const int ax = std::max(2 * x, rx0 >> l), bx = std::min(2 * x + 1, rx1 >> l);
    const int ay = std::max(2 * y, ry0 >> l), by = std::min(2 * y + 1, ry1 >> l);
    for (int cy = ay; cy <= by; ++cy)
        for (int cx = ax; cx <= bx; ++cx)
            if (!coveredNode(l, cx, cy, rx0, ry0, rx1, ry1, threshold)) return false;
    return true;
}

// True when each buffer pixel the box touches on screen is covered by something nearer than the
// box's nearest corner. With nothing drawn, or a box reaching behind the near plane, the answer is
// false.
bool OcclusionCuller::hidden(const Bounds& worldBounds) const {
    if (!enabled || w_ == 0 || h_ == 0 || drawn_ == 0) return false;
    float x0, y0, x1, y1, iw;
    if (!boxRect(worldBounds, x0, y0, x1, y1, iw) || !(iw > 0.0f)) return false;
    const float k = float(kBlock);
    // The part of the box beyond the screen edge is cut off, as it cannot be seen anyway.
    const int rx0 = std::max(0, cell(std::floor(x0 / k))), rx1 = std::min(w_ - 1, cell(std::floor(x1 / k)));
    const int ry0 = std::max(0, cell(std::floor(y0 / k))), ry1 = std::min(h_ - 1, cell(std::floor(y1 / k)));
    if (rx1 < rx0 || ry1 < ry0) return false; // off screen: the frustum's business
    // Plain projective depth resolves about 2^-24 of near/w^2 per metre: stay well clear of it.
    const float bias = kRelativeBias + (hyperbolic_ ? 16.0f / (iw * near_ * 16777216.0f) : 0.0f);
    // Larger 1/w is nearer, so raising the threshold demands an occluder clearly in front. At w =
    // 10 with near_ = 0.1, the hyperbolic term adds about 0.0001 to the relative margin.
    const float threshold = iw * (1.0f + bias);
    // Climbs until the rectangle spans at most two cells each way, so at most four cells start the
    // search. Columns 5 to 12 become 2 to 6, 1 to 3 and then 0 to 1, which stops at level 3 if the
    // rows fit as well.
    int level = 0;
    while (level + 1 < int(levels_.size()) && ((rx1 >> level) - (rx0 >> level) > 1 || (ry1 >> level) - (ry0 >> level) > 1)) ++level;
    for (int y = ry0 >> level; y <= ry1 >> level; ++y)
        for (int x = rx0 >> level; x <= rx1 >> level; ++x)
            if (!coveredNode(level, x, y, rx0, ry0, rx1, ry1, threshold)) return false;
    return true;
}

} // namespace zelvar
