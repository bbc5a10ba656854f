/*
 * Builds one cube face as square vertex grids that get finer towards the player. Level 0 is a
 * single res × res grid; each of its cells near enough is queued in next_ and becomes an lodres ×
 * lodres patch of the next level, so buildNext works through the levels one after the other. The
 * patches append to common arrays in units of planet radii, with one vertex numbering for all.
 * When building is done, the make methods turn these arrays into metres around a nearby origin,
 * and key tells whether the result differs from an earlier one.
 */
#include "planet/TerrainFaceBuilder.h"

#include "engine/render/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ZelvarG {

using zelvar::DVec3;
using zelvar::Vec3;

namespace {
constexpr float kInvTwoPi = 0.15915494f;

DVec3 normalised(DVec3 v) {
    const double m = v.magnitude();
    return m > 0.00001 ? v / m : DVec3{};
}

long long truncPow(int base, int exp) { return (long long)(std::pow(double(base), double(exp))); }

// Wraps the indices in both directions, because % keeps the sign: on a width of 2048, x = −1
// becomes 2047. heightAt depends on this for its negative rows. The result lies in 0..1.
float grey(const zelvar::Image& map, int x, int y) {
    const int w = map.width(), h = map.height();
    x %= w;
    if (x < 0) x += w;
    y %= h;
    if (y < 0) y += h;
    const uint8_t* p = map.pixel(x, y);
    return 0.299f * (p[0] / 255.0f) + 0.587f * (p[1] / 255.0f) + 0.114f * (p[2] / 255.0f);
}
} // namespace

// Sizes below 2 would make the divisions by res − 1 and lodres − 1 fail, and an empty distance
// list would leave no level, so both are corrected before startLevel uses them. The queue starts
// with the face's corner as the one coarse patch.
TerrainFaceBuilder::TerrainFaceBuilder(Params p) : p_(std::move(p)) {
    if (p_.lodDistance.empty()) p_.lodDistance.push_back(0.0f);
    if (p_.res < 2) p_.res = 2;
    if (p_.lodres < 2) p_.lodres = 2;
    current_.push_back({0.0, 0.0});
    startLevel();
}

void TerrainFaceBuilder::startLevel() {
    cursor_ = 0;
    next_.clear();
    n_ = level_ == 0 ? p_.res : p_.lodres;
    // Cells across the whole face at this level: 31, 217, 1519 for res 32 and lodres 8. A refined
    // patch spans lodres − 1 of them, which is one cell of the level above.
    steps_ = (long long)(p_.res - 1) * truncPow(p_.lodres - 1, level_);
}

DVec3 TerrainFaceBuilder::pointInSphere(double x, double y) const {
    const DVec3 up(p_.localUp), a(p_.axisA), b(p_.axisB);
    return normalised(up + a * ((x - 0.5) * 2.0) + b * ((y - 0.5) * 2.0));
}

float TerrainFaceBuilder::newGetPixel(float xf, float yf, const zelvar::Image& map) {
    if (map.empty()) return 0.0f;
    // The cast cuts towards zero, so a negative coordinate has a negative fraction and its
    // neighbour lies one lower: −2.25 gives pixel −2 with weight 0.75 and pixel −3 with weight
    // 0.25.
    const int x0 = int(xf), y0 = int(yf);
    const float fx = xf - float(x0), fy = yf - float(y0);
    const int x1 = fx >= 0 ? x0 + 1 : x0 - 1;
    const int y1 = fy >= 0 ? y0 + 1 : y0 - 1;
    const float ax = std::fabs(fx), ay = std::fabs(fy);
    float v = (1 - ax) * (1 - ay) * grey(map, x0, y0) + ax * (1 - ay) * grey(map, x1, y0);
    v += (1 - ax) * ay * grey(map, x0, y1);
    v += ax * ay * grey(map, x1, y1);
    return v;
}

double TerrainFaceBuilder::heightAt(DVec3 s) const {
    if (!p_.hMap || p_.hMap->empty()) return 0.0;
    // In double: a float pixel coordinate steps 2e-4 px on a 2048-wide map, centimetres of height.
    const double w = p_.hMap->width(), h = p_.hMap->height();
    // Longitude gives the column: direction +x falls on column 1024 of a 2048-wide map. The row
    // below comes out negative and is wrapped by grey: on a 1024-high map the equator gives −512,
    // so row 512, and 45 degrees north gives −256, so row 768. The clamp keeps rounding beyond ±1
    // from making asin return NaN.
    const double u = (std::atan2(s.z, s.x) * (0.5 / M_PI) + 0.5) * w;
    const double v = -((std::asin(std::fmax(-1.0, std::fmin(1.0, s.y))) / -M_PI + 0.5) * h);
    const zelvar::Image& map = *p_.hMap;
    const int x0 = int(u), y0 = int(v);
    const double fx = u - x0, fy = v - y0;
    const int x1 = fx >= 0 ? x0 + 1 : x0 - 1;
    const int y1 = fy >= 0 ? y0 + 1 : y0 - 1;
    const double ax = std::fabs(fx), ay = std::fabs(fy);
    double r = (1 - ax) * (1 - ay) * grey(map, x0, y0) + ax * (1 - ay) * grey(map, x1, y0);
    r += (1 - ax) * ay * grey(map, x0, y1);
    r += ax * ay * grey(map, x1, y1);
    return r;
}

// In planet radii: height 0.5 with hScale 0.02 gives a point at 1.01.
DVec3 TerrainFaceBuilder::surface(DVec3 s) const { return s * (1.0 + double(heightAt(s)) * double(p_.hScale)); }

double TerrainFaceBuilder::distance(DVec3 w) const { return (w * double(p_.radius) + p_.planetPos - p_.playerPos).magnitude(); }

// Expects the centre of a cell just outside the face, given in this face's coordinates, and
// returns the direction of the matching cell's origin on the next face. With 31 cells, half a cell
// past the rim lands 0.0156 of a side inside the neighbour, within its first cell of 0.0323.
DVec3 TerrainFaceBuilder::acrossRim(double x, double y, double cells) const {
    // The point's direction, the face it lies on, and the origin of that face's cell there.
    const DVec3 d = pointInSphere(x, y);
    DVec3 up;
    if (std::fabs(d.x) >= std::fabs(d.y) && std::fabs(d.x) >= std::fabs(d.z)) up = {d.x > 0 ? 1.0 : -1.0, 0, 0};
    else if (std::fabs(d.y) >= std::fabs(d.z)) up = {0, d.y > 0 ? 1.0 : -1.0, 0};
    else up = {0, 0, d.z > 0 ? 1.0 : -1.0};
    const DVec3 a{up.y, up.z, up.x}, b = DVec3::cross(up, a);
    // Dividing by the part along up puts the direction back on the flat cube face, where the cells
    // are evenly spaced.
    const DVec3 cube = d / DVec3::dot(d, up);
    const double fx = DVec3::dot(cube, a) * 0.5 + 0.5, fy = DVec3::dot(cube, b) * 0.5 + 0.5;
    // The small addend keeps a coordinate that rounding left just under a cell boundary from
    // dropping into the cell before.
    const double ox = std::floor(fx * cells + 1e-9) / cells, oy = std::floor(fy * cells + 1e-9) / cells;
    return normalised(up + a * ((ox - 0.5) * 2.0) + b * ((oy - 0.5) * 2.0));
}

// Builds one patch and returns whether more are left. mayPause is false after the first patch of a
// level, which lets the caller go straight on to the second.
bool TerrainFaceBuilder::buildNext(bool* mayPause) {
    if (done()) return false;
    const bool first = cursor_ == 0;
    const auto [x0, y0] = current_[cursor_++];
    buildPatch(x0, y0);
    if (mayPause) *mayPause = !first;
    if (cursor_ >= current_.size()) {
        // The cells queued during this level become the work of the next. startLevel must come
        // after the swap and the count, because it clears next_ and takes the grid size from
        // level_.
        current_.swap(next_);
        ++level_;
        if (!done()) startLevel();
        // A level without patches leaves nothing to build below it.
        while (!done() && current_.empty()) {
            ++level_;
            if (!done()) startLevel();
        }
    }
    return !done();
}

void TerrainFaceBuilder::buildAll() {
    while (buildNext()) {
    }
}

// Appends one grid whose corner is at (x0, y0) in face coordinates. Cells close to the player are
// queued for the next level instead of getting triangles, and edges beside coarser ground are laid
// onto that ground.
void TerrainFaceBuilder::buildPatch(double x0, double y0) {
    const int l = level_, n = n_, L = int(p_.lodDistance.size());
    const double S = double(steps_);
    Patch patch;
    patch.level = l;
    patch.x0 = x0;
    patch.y0 = y0;
    patch.n = n;
    patch.firstVertex = uint32_t(verts_.size());
    DVec3 c00, c10, c01, c11;
    if (l > 0) {
        const double C = double(truncPow(p_.lodres - 1, l - 1) * (p_.res - 1));
        const double c = 1.0 / C;
        // The order is +x, −x, −y, +y, and the edge tests below and the key use it. c is the side
        // of the parent cell, which this whole patch covers.
        const double nb[4][2] = {{x0 + c, y0}, {x0 - c, y0}, {x0, y0 - c}, {x0, y0 + c}};
        for (int k = 0; k < 4; ++k) {
            const double nx = nb[k][0], ny = nb[k][1];
            // Cell origins run from 0 to 1 − c, so an origin at 1 belongs to the next face. The
            // margins absorb the rounding of x0 ± c.
            const bool inside = nx >= -1e-12 && nx <= 1.0 - c * 0.5 && ny >= -1e-12 && ny <= 1.0 - c * 0.5;
            // Across the face's rim the neighbour is a cell of the next face: take that face's
            // own cell origin, so both faces judge the shared edge alike.
            const DVec3 w = inside ? surface(pointInSphere(nx, ny))
                                   : surface(acrossRim(nx + 0.5 * c, ny + 0.5 * c, C));
            // The same distance decides at the level above whether a cell is refined, so a
            // neighbour beyond it has no patch and shows one straight edge here.
            patch.coarse[k] = distance(w) > p_.lodDistance[l];
        }
        c00 = surface(pointInSphere(x0, y0));
        c10 = surface(pointInSphere(x0 + c, y0));
        c01 = surface(pointInSphere(x0, y0 + c));
        c11 = surface(pointInSphere(x0 + c, y0 + c));
    }
    const double sea = p_.oceanLevel;
    DVec3 o00, o10, o01, o11;
    if (l > 0 && sea > 0) {
        const double c = 1.0 / double(truncPow(p_.lodres - 1, l - 1) * (p_.res - 1));
        o00 = pointInSphere(x0, y0) * sea;
        o10 = pointInSphere(x0 + c, y0) * sea;
        o01 = pointInSphere(x0, y0 + c) * sea;
        o11 = pointInSphere(x0 + c, y0 + c) * sea;
    }
    auto lerp = [](DVec3 a, DVec3 b, double t) { return b * t + a * (1.0 - t); };
    const size_t nn = size_t(n) * size_t(n);
    const bool cached = l == 0 && p_.coarsePoints && p_.coarseNormals && p_.coarsePoints->size() == nn &&
                        p_.coarseNormals->size() == nn;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Each vertex adds one entry to the vertex, normal and texture arrays, and to ocean_
            // if there is a sea, so k is valid in all of them. Rows follow y (i), columns x (j).
            const uint32_t k = uint32_t(verts_.size());
            const double px = x0 + j / S, py = y0 + i / S;
            const DVec3 s = pointInSphere(px, py);
            const double ti = double(i) / (n - 1), tj = double(j) / (n - 1);
            const bool innerI = i > 0 && i < n - 1, innerJ = j > 0 && j < n - 1;
            DVec3 v, ov;
            bool stitched = true;
            // Edge points beside a coarser neighbour are put on the straight line between the
            // parent cell's corners, or gaps would open along its long edge. With n = 8, i = 3
            // lies 3/7 of the way from c00 to c01. Corners need no such step, as they are points
            // of the coarser grid already.
            if (j == 0 && innerI && patch.coarse[1]) { v = lerp(c00, c01, ti); ov = lerp(o00, o01, ti); }
            else if (j == n - 1 && innerI && patch.coarse[0]) { v = lerp(c10, c11, ti); ov = lerp(o10, o11, ti); }
            else if (i == 0 && innerJ && patch.coarse[2]) { v = lerp(c00, c10, tj); ov = lerp(o00, o10, tj); }
            else if (i == n - 1 && innerJ && patch.coarse[3]) { v = lerp(c01, c11, tj); ov = lerp(o01, o11, tj); }
            else { v = cached ? (*p_.coarsePoints)[size_t(i) * n + j] : surface(s); ov = s * sea; stitched = false; }
            if (sea > 0) ocean_.push_back(ov);
            bool quad = j < n - 1 && i < n - 1;
            // Tested before the morph moves v, since the neighbour test above also measures to
            // unmorphed points. The cell is judged by its corner at (px, py), and leaving out its
            // quad keeps the coarse surface from covering the finer patch.
            if (quad && l < L - 1 && distance(v) < p_.lodDistance[l + 1]) {
                next_.push_back({px, py});
                quad = false;
            }
            if (l > 0 && p_.geomorph && !stitched) {
                // The coarse cell's surface here: its triangle (split along the 00-11 diagonal).
                const double u = tj, w = ti;
                const DVec3 flat = u > w ? c00 + (c10 - c00) * u + (c11 - c10) * w : c00 + (c11 - c01) * u + (c01 - c00) * w;
                // At weight 0 the vertex lies on the coarse triangle, at 1 on the map's surface.
                // The key takes the weight in steps of 1/4096, so a move too small to change a
                // step asks for no new mesh.
                const double t = morphWeight(l, distance(v));
                if (t < 1.0) v = lerp(flat, v, t);
                // The mesh depends on the player while vertices are between the two.
                if (t > 0.0 && t < 1.0) morphKey_ = (morphKey_ ^ uint64_t(std::lround(t * 4096.0)) ^ (uint64_t(k) << 13)) * 1099511628211ull;
            }
            // Without computed normals the position itself serves: seen from the planet's centre
            // it points straight up, with a length near 1.
            DVec3 normal = v;
            if (cached) {
                normal = (*p_.coarseNormals)[size_t(i) * n + j];
            } else if (p_.calculateNormals) {
                // Central differences: a one-sided step leans the normal by half the step's
                // angle on the curved surface (2 degrees on a coarse cell, a visible seam in the
                // shading where a finer patch begins).
                const DVec3 a = (surface(pointInSphere(x0 + (j + 1) / S, py)) - surface(pointInSphere(x0 + (j - 1) / S, py))) * 1000.0;
                const DVec3 b = (surface(pointInSphere(px, y0 + (i + 1) / S)) - surface(pointInSphere(px, y0 + (i - 1) / S))) * 1000.0;
                // The factor 1000 keeps the product above the length under which normalised
                // returns zero. With 10633 cells across a face each difference is about 0.00038,
                // whose square of 1.4e-7 would fall below 1e-5; scaled, it is 0.14.
                normal = normalised(DVec3::cross(a, b));
            }
            normals_.push_back(normal);
            verts_.push_back(v);
            uvs_.push_back(uvOf(v));
            // Both triangles share the diagonal from k to k + n + 1. The morph above and
            // drawnRadius split their cells the same way and have to change with it.
            if (quad) tris_.insert(tris_.end(), {k, k + uint32_t(n) + 1, k + uint32_t(n), k, k + 1, k + uint32_t(n) + 1});
        }
    patches_.push_back(patch);
}

// Share of the fine surface at distance d: 0 keeps the coarse one, 1 is full detail. For radius
// 600000, res 32, lodres 8 and distances 154839 and 22120, level 1 begins to rise at about 96800 m
// and is complete at 42600 m.
double TerrainFaceBuilder::morphWeight(int level, double d) const {
    if (level <= 0 || size_t(level) >= p_.lodDistance.size()) return 1.0;
    const double D = p_.lodDistance[size_t(level)];
    // Still the coarse surface within a coarse cell of the refinement distance, where a patch
    // may border an unrefined cell (its edge is laid on that cell's); done well before the
    // next level, whose stitched edges take this level's cells as they are.
    const double coarseCell = 2.0 * double(p_.radius) / double((long long)(p_.res - 1) * truncPow(p_.lodres - 1, level - 1));
    const double next = size_t(level) + 1 < p_.lodDistance.size() ? p_.lodDistance[size_t(level) + 1] : 0.0;
    const double far = std::max(D - 1.5 * coarseCell, D * 0.3);
    // Kept below far, so the division in the next line has a positive divisor for a positive D.
    const double near = std::min(far * 0.999, std::max(far - 0.35 * D, 1.5 * next));
    const double t = std::clamp((far - d) / (far - near), 0.0, 1.0);
    // Eases in and out, so the rise starts and ends without a jerk: 0.25 becomes 0.156, and 0.5
    // stays 0.5.
    return t * t * (3.0 - 2.0 * t);
}

// Radius of the built mesh along a direction, in planet radii if d has unit length. Returns −1
// where the direction misses this face or no patch covers it.
double TerrainFaceBuilder::drawnRadius(DVec3 d) const {
    const DVec3 up(p_.localUp), a(p_.axisA), b(p_.axisB);
    const double along = DVec3::dot(d, up);
    if (along <= 0.0) return -1.0;
    const DVec3 cube = d / along;
    const double x = DVec3::dot(cube, a) * 0.5 + 0.5, y = DVec3::dot(cube, b) * 0.5 + 0.5;
    if (x < 0.0 || x > 1.0 || y < 0.0 || y > 1.0) return -1.0;
    // The finest patch over the point draws it (a refined cell has no quad of its own).
    const Patch* best = nullptr;
    for (const Patch& p : patches_) {
        const double S = double((long long)(p_.res - 1) * truncPow(p_.lodres - 1, p.level));
        const double span = double(p.n - 1) / S;
        if (x < p.x0 || y < p.y0 || x > p.x0 + span || y > p.y0 + span) continue;
        if (!best || p.level > best->level) best = &p;
    }
    if (!best) return -1.0;
    const double S = double((long long)(p_.res - 1) * truncPow(p_.lodres - 1, best->level));
    const int n = best->n;
    const double fx = (x - best->x0) * S, fy = (y - best->y0) * S;
    // A point on the far edge counts to the last cell: with n = 8, fx = 7 gives j = 6 and u = 1.
    const int j = std::clamp(int(std::floor(fx)), 0, n - 2), i = std::clamp(int(std::floor(fy)), 0, n - 2);
    const double u = fx - j, w = fy - i;
    const uint32_t k = best->firstVertex + uint32_t(i * n + j);
    const DVec3 p00 = verts_[k], p10 = verts_[k + 1], p01 = verts_[k + uint32_t(n)], p11 = verts_[k + uint32_t(n) + 1];
    // The triangle the point lies in, and where the ray from the centre meets its plane.
    const DVec3 A = p00, B = u > w ? p10 : p11, C = u > w ? p11 : p01;
    const DVec3 nrm = DVec3::cross(B - A, C - A);
    const double den = DVec3::dot(nrm, d);
    if (std::fabs(den) < 1e-30) return -1.0;
    // The plane holds the points X with nrm · X = nrm · A; putting X = r × d into this gives r.
    return DVec3::dot(nrm, A) / den;
}

zelvar::Vec2 TerrainFaceBuilder::uvOf(DVec3 v) {
    const DVec3 d = normalised(v);
    const float u = float(std::atan2(v.z, v.x)) * kInvTwoPi + 0.5f;
    const float t = -(float(std::asin(std::fmax(-1.0, std::fmin(1.0, d.y)))) / -float(M_PI) + 0.5f);
    return {u, t};
}

// Computed with each patch (it costs trigonometry per vertex), handed over here.
void TerrainFaceBuilder::makeUvs(Output& o) const { o.uvs = uvs_; }

void TerrainFaceBuilder::makeVertices(Output& o) const {
    // The origin: the first patch of the finest level built, else the face's centre.
    DVec3 at = surface(pointInSphere(0.5, 0.5));
    int best = 0;
    for (const Patch& p : patches_)
        if (p.level > best) {
            best = p.level;
            at = verts_[p.firstVertex];
        }
    // Subtracting a nearby origin in double keeps the float vertices fine; a float near 600000
    // steps by 0.0625 m. The origin is rounded to float first and that rounded value is
    // subtracted, so the node's position and the vertices fit together.
    o.origin = (at * double(p_.radius)).toVec3();
    const DVec3 origin(o.origin);
    o.vertices.resize(verts_.size());
    for (size_t i = 0; i < verts_.size(); ++i) o.vertices[i] = (verts_[i] * double(p_.radius) - origin).toVec3();
}

// The collider's triangles keep the indices of the full vertex array, so both meshes can use the
// same vertices. With a radius set, a triangle counts only if all three corners are within it.
void TerrainFaceBuilder::makeTriangles(Output& o) const {
    o.triangles = tris_;
    if (p_.colliderRadius <= 0) {
        o.colliderTriangles = tris_;
        return;
    }
    o.colliderTriangles.clear();
    for (size_t t = 0; t + 2 < tris_.size(); t += 3)
        if (distance(verts_[tris_[t]]) < p_.colliderRadius && distance(verts_[tris_[t + 1]]) < p_.colliderRadius &&
            distance(verts_[tris_[t + 2]]) < p_.colliderRadius)
            o.colliderTriangles.insert(o.colliderTriangles.end(), {tris_[t], tris_[t + 1], tris_[t + 2]});
}

void TerrainFaceBuilder::makeNormals(Output& o) const {
    o.normals.resize(normals_.size());
    for (size_t i = 0; i < normals_.size(); ++i) o.normals[i] = normals_[i].toVec3();
}

void TerrainFaceBuilder::makeColors(Output& o) const {
    o.colors.resize(verts_.size());
    // Red carries the height above planetSize: a vertex at 1.002 radii gives 0.5.
    for (size_t i = 0; i < verts_.size(); ++i) o.colors[i] = zelvar::Rgba(float((verts_[i].magnitude() - 1.0) * 250.0), 0, 0, 1);
}

// Needs o.origin from makeVertices. Without a sea, or with no triangle that has a corner below sea
// level, the sea arrays stay empty. Squared lengths are compared to save the roots.
void TerrainFaceBuilder::makeOcean(Output& o) const {
    o.oceanVertices.clear();
    o.oceanNormals.clear();
    o.oceanTriangles.clear();
    if (p_.oceanLevel <= 0 || ocean_.size() != verts_.size()) return;
    const DVec3 origin(o.origin);
    const double r = double(p_.radius), sea2 = p_.oceanLevel * p_.oceanLevel;
    // Only the cells with some ground under water, over the same vertex numbering.
    for (size_t t = 0; t + 2 < tris_.size(); t += 3) {
        const bool wet = verts_[tris_[t]].sqrMagnitude() < sea2 || verts_[tris_[t + 1]].sqrMagnitude() < sea2 ||
                         verts_[tris_[t + 2]].sqrMagnitude() < sea2;
        if (wet) o.oceanTriangles.insert(o.oceanTriangles.end(), {tris_[t], tris_[t + 1], tris_[t + 2]});
    }
    if (o.oceanTriangles.empty()) return;
    o.oceanVertices.resize(ocean_.size());
    o.oceanNormals.resize(ocean_.size());
    for (size_t i = 0; i < ocean_.size(); ++i) {
        o.oceanVertices[i] = (ocean_[i] * r - origin).toVec3();
        o.oceanNormals[i] = normalised(ocean_[i]).toVec3();
    }
}

// Runs every stage in one go, in the order that TerrainFF::construct spreads over several frames.
TerrainFaceBuilder::Output TerrainFaceBuilder::output() const {
    Output o;
    makeUvs(o);
    makeVertices(o);
    makeTriangles(o);
    makeNormals(o);
    makeColors(o);
    makeOcean(o);
    return o;
}

// The coarse grid is the first patch built, so it fills the first res × res vertices. Before the
// first buildNext the result is empty.
std::vector<DVec3> TerrainFaceBuilder::coarsePoints() const {
    const size_t nn = size_t(p_.res) * size_t(p_.res);
    return verts_.size() >= nn ? std::vector<DVec3>(verts_.begin(), verts_.begin() + long(nn)) : std::vector<DVec3>{};
}

std::vector<DVec3> TerrainFaceBuilder::coarseNormals() const {
    const size_t nn = size_t(p_.res) * size_t(p_.res);
    return normals_.size() >= nn ? std::vector<DVec3>(normals_.begin(), normals_.begin() + long(nn)) : std::vector<DVec3>{};
}

// Mixes each patch's level, corner and edge flags in build order, then the triangle count and the
// morph weights. Corners go in as their exact bits, so equal patches give equal keys.
uint64_t TerrainFaceBuilder::key() const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    for (const Patch& p : patches_) {
        uint64_t bx, by;
        static_assert(sizeof(double) == 8);
        std::memcpy(&bx, &p.x0, 8);
        std::memcpy(&by, &p.y0, 8);
        mix(uint64_t(p.level));
        mix(bx);
        mix(by);
        // One bit per side: coarser neighbours at +x and +y give 1 + 8 = 9.
        mix(uint64_t(p.coarse[0]) | uint64_t(p.coarse[1]) << 1 | uint64_t(p.coarse[2]) << 2 | uint64_t(p.coarse[3]) << 3);
    }
    mix(tris_.size());
    mix(morphKey_);
    return h;
}

} // namespace ZelvarG
