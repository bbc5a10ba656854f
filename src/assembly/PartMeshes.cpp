/*
 * Turns a JSON recipe, one shape object or an array of them, into a single mesh with up to two
 * coarser triangle lists over the same vertices. For each shape, build has buildShape check the
 * shape's own members and fill a fresh Geometry in local space, then reads the common placement
 * members and appends one or more transformed copies. Round shapes other than the torus reduce to
 * a profile that lathe revolves about the y axis. The first fault stops the build, and its message
 * travels back through the error string that Members writes to.
 */
#include "assembly/PartMeshes.h"

#include "engine/math/MathUtil.h"
#include "engine/math/Quat.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace ZelvarG {

using namespace zelvar;
using Json = PartMeshes::Json;

namespace {

constexpr float kTwoPi = 2.0f * MathUtil::kPi;
constexpr int kMaxSegments = 256;

const char* kindOf(const Json& j) {
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_boolean()) return "a boolean";
    if (j.is_array()) return "an array";
    if (j.is_object()) return "an object";
    return "null";
}

/// Reads the members of one shape and remembers the first fault.
class Members {
public:
    // Keeps references to both arguments, so they must outlive the reader. The error string has to
    // be empty at the start, because ok takes its emptiness as success.
    Members(const Json& object, std::string& error) : object_(object), error_(error) {}

    bool ok() const { return error_.empty(); }

    /// Unknown members are faults: a misspelt member would otherwise silently keep its default.
    bool onlyKnown(std::initializer_list<std::string_view> own) {
        // Accepted on every shape, even one that makes no use of them, such as segments on a box.
        // A new common member has to be added here as well as where it is read, or recipes using
        // it are refused.
        static const std::initializer_list<std::string_view> common = {
            "shape", "segments", "position", "rotation", "scale", "color", "v", "vy", "radial", "radialOffset"};
        for (const auto& [key, value] : object_.items()) {
            (void)value;
            if (std::find(common.begin(), common.end(), key) == common.end() &&
                std::find(own.begin(), own.end(), key) == own.end())
                return fail(key, "unknown member");
        }
        return true;
    }

    // Leaves out untouched when the member is absent, so the caller's initial value is the
    // default.
    bool number(const char* key, float& out, bool required = false) {
        const Json* j = find(key, required);
        // find returns null both for an optional member left out and for a required one that is
        // missing. Only the latter records a fault, and ok tells the two apart.
        if (!j) return ok();
        if (!j->is_number()) return fail(key, std::string("expected a number, found ") + kindOf(*j));
        const double d = j->get<double>();
        // Checked as a double, before narrowing to float could turn a huge value into infinity.
        if (!std::isfinite(d) || std::fabs(d) > 1e6) return fail(key, "the number is out of range");
        out = float(d);
        return true;
    }

    bool positive(const char* key, float& out, bool required = false) {
        if (!number(key, out, required)) return false;
        // Tested after narrowing, so a value too small for a float, such as 1e-60, counts as 0 and
        // is refused. The default is tested too when the member is absent.
        if (!(out > 0.0f)) return fail(key, "must be greater than 0");
        return true;
    }

    bool integer(const char* key, int& out, int lo, int hi) {
        const Json* j = find(key, false);
        if (!j) return true;
        // A number written as 20.0 parses as floating point and is refused here; it has to be
        // written as 20.
        if (!j->is_number_integer()) return fail(key, std::string("expected a whole number, found ") + kindOf(*j));
        const auto v = j->get<long long>();
        // Compared as long long, so the cast to int below cannot lose digits.
        if (v < lo || v > hi) return fail(key, "must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
        out = int(v);
        return true;
    }

    bool text(const char* key, std::string& out, std::initializer_list<std::string_view> allowed) {
        const Json* j = find(key, false);
        if (!j) return true;
        if (!j->is_string()) return fail(key, std::string("expected a string, found ") + kindOf(*j));
        out = j->get<std::string>();
        if (std::find(allowed.begin(), allowed.end(), out) == allowed.end()) return fail(key, "\"" + out + "\" is not one of the choices");
        return true;
    }

    bool flag(const char* key, bool& out) {
        const Json* j = find(key, false);
        if (!j) return true;
        if (!j->is_boolean()) return fail(key, std::string("expected true or false, found ") + kindOf(*j));
        out = j->get<bool>();
        return true;
    }

    /// A fixed-length array of numbers.
    bool numbers(const char* key, float* out, std::size_t count, bool required = false, std::size_t minCount = 0) {
        const Json* j = find(key, required);
        if (!j) return ok();
        // A minCount of 0 asks for exactly count entries. color passes 3 with a count of 4, so [1,
        // 0, 0] is accepted and the fourth slot keeps what the caller put there.
        if (minCount == 0) minCount = count;
        if (!j->is_array() || j->size() < minCount || j->size() > count)
            return fail(key, "expected an array of " + std::to_string(count) + " numbers");
        for (std::size_t i = 0; i < j->size(); ++i) {
            const Json& e = (*j)[i];
            if (!e.is_number() || !std::isfinite(e.get<double>()))
                return fail(key, "entry " + std::to_string(i) + " is not a number");
            if (std::fabs(e.get<double>()) > 1e6) return fail(key, "entry " + std::to_string(i) + " is out of range");
            // Entries are written as they pass, so a fault further on leaves the earlier ones
            // changed. vec3 and color read into a local array, which leaves their out value
            // untouched on failure.
            out[i] = e.get<float>();
        }
        return true;
    }

    bool vec3(const char* key, Vec3& out, bool required = false) {
        // Starts from the current value, so an absent member writes the same vector back.
        float f[3] = {out.x, out.y, out.z};
        if (!numbers(key, f, 3, required)) return false;
        out = {f[0], f[1], f[2]};
        return true;
    }

    bool color(const char* key, Rgba& out) {
        // Alpha starts at 1 rather than at out's own alpha, so a three-number colour is opaque.
        float f[4] = {out.r, out.g, out.b, 1.0f};
        if (!numbers(key, f, 4, false, 3)) return false;
        out = {f[0], f[1], f[2], f[3]};
        return true;
    }

    /// [[r, y], ...] with at least two points.
    bool profile(const char* key, std::vector<Vec2>& out) {
        const Json* j = find(key, true);
        // The member is required, so find has already recorded the fault.
        if (!j) return false;
        if (!j->is_array() || j->size() < 2) return fail(key, "expected an array of at least two [r, y] points");
        out.clear();
        for (std::size_t i = 0; i < j->size(); ++i) {
            const Json& p = (*j)[i];
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                return fail(key, "point " + std::to_string(i) + " is not [r, y]");
            const double rd = p[0].get<double>(), yd = p[1].get<double>();
            if (!std::isfinite(rd) || !std::isfinite(yd) || std::fabs(rd) > 1e6 || std::fabs(yd) > 1e6)
                return fail(key, "point " + std::to_string(i) + " is out of range");
            const float r = float(rd), y = float(yd);
            // Radius 0 is allowed and puts the point on the axis, which is how a profile closes to
            // a tip. Repeated points pass as well; lathe skips the empty rows they make.
            if (r < 0.0f)
                return fail(key, "point " + std::to_string(i) + " needs a radius of 0 or more");
            out.push_back({r, y});
        }
        return true;
    }

    // Keeps the first message and drops later ones. It returns false so that a reader can record a
    // fault and leave in one statement.
    bool fail(std::string_view key, const std::string& message) {
        if (error_.empty()) error_ = std::string(key) + ": " + message;
        return false;
    }

private:
    const Json* find(const char* key, bool required) {
        auto it = object_.find(key);
        // An explicit null is treated like an absent member.
        if (it == object_.end() || it->is_null()) {
            if (required) fail(key, "missing");
            return nullptr;
        }
        return &*it;
    }

    const Json& object_;
    std::string& error_;
};

/// Around-the-axis segments of the coarse form a mesh shows when small on screen (level 1) and
/// of the far form it shows when tiny and casts shadows with (level 2).
constexpr int kLodSegments[3] = {0, 12, 6};

/// Rounded up, so a form never keeps more than its count of segments.
int lodStep(int segments, int level) { return std::max(1, (segments + kLodSegments[level] - 1) / kLodSegments[level]); }

/// Geometry being put together; triangles are wound to face their given outward direction.
/// `lt[1]` and `lt[2]` are the coarse and far forms over the same vertices (empty: the next finer
/// form serves).
struct Geometry {
    // The three vertex lists run in parallel and grow together in vert, so one index addresses a
    // position, its normal and its uv.
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<uint32_t> t, lt[3];

    uint32_t vert(Vec3 p, Vec3 normal, Vec2 st) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(st);
        return uint32_t(v.size() - 1);
    }
    // The sign of the cross product against out decides the winding, so callers may pass corners
    // in either direction. out need not have unit length, but it must lean to the outer side of
    // the face.
    void tri(uint32_t a, uint32_t b, uint32_t c, Vec3 out) {
        const Vec3 f = Vec3::cross(v[b] - v[a], v[c] - v[a]);
        // The cross product's length is twice the triangle's area, so this drops areas below about
        // 5e-9. Their direction would be too uncertain to wind by.
        if (f.sqrMagnitude() < 1e-16f) return; // the apex of a cone
        if (Vec3::dot(f, out) < 0) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    }
    // Corners go around the rim of the quad, which is split along a to c. Each half is tested by
    // itself, so a quad with two corners merged still yields its one real triangle.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, Vec3 out) {
        tri(a, b, c, out);
        tri(a, c, d, out);
    }
    // Works like tri but writes to the list of the given level. It adds no vertices: the indices
    // must come from earlier vert calls.
    void coarseTri(int level, uint32_t a, uint32_t b, uint32_t c, Vec3 out) {
        const Vec3 f = Vec3::cross(v[b] - v[a], v[c] - v[a]);
        if (f.sqrMagnitude() < 1e-16f) return;
        if (Vec3::dot(f, out) < 0) std::swap(b, c);
        lt[level].insert(lt[level].end(), {a, b, c});
    }
    void coarseQuad(int level, uint32_t a, uint32_t b, uint32_t c, uint32_t d, Vec3 out) {
        coarseTri(level, a, b, c, out);
        coarseTri(level, a, c, d, out);
    }
};

// The unit normal on the right of the direction of travel: going straight up, (0, 1), gives (1,
// 0), away from the axis. Coinciding points give the zero vector, which lathe uses as the mark of
// a row to skip.
Vec2 normal2(Vec2 from, Vec2 to) {
    const Vec2 d{to.x - from.x, to.y - from.y};
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    return len > 1e-9f ? Vec2{d.y / len, -d.x / len} : Vec2{0, 0};
}

// Opposite normals cancel out and have no middle direction, so the first one is returned.
Vec2 blend(Vec2 a, Vec2 b) {
    Vec2 s{a.x + b.x, a.y + b.y};
    const float len = std::sqrt(s.x * s.x + s.y * s.y);
    return len > 1e-9f ? Vec2{s.x / len, s.y / len} : a;
}

// creaseDeg is the largest bend between two rows that is still shaded as smooth. The start cap
// belongs to the first profile point and the end cap to the last.
struct LatheOptions {
    int segments = 20;
    float creaseDeg = 30.0f;
    bool capStart = false, capEnd = false;
    bool flat = false;
};

/// Turns a profile (r, y), bottom to top with the outside on its right, about the y axis.
void lathe(Geometry& g, const std::vector<Vec2>& p, const LatheOptions& o) {
    // The profile needs at least two points, since the size is unsigned and would wrap on an empty
    // list. m is the number of rows between points.
    const std::size_t m = p.size() - 1;
    // A profile that ends where it began is a loop, as shellOutline and the tube shape make, so
    // its first and last rows are neighbours.
    const bool closed = p.size() > 2 && std::fabs(p.front().x - p.back().x) < 1e-6f && std::fabs(p.front().y - p.back().y) < 1e-6f;
    std::vector<Vec2> segN(m);
    // Distance travelled along the profile. It becomes the v coordinate, so a texture is spread by
    // length and not by point count.
    std::vector<float> along(p.size(), 0.0f);
    for (std::size_t i = 0; i < m; ++i) {
        segN[i] = normal2(p[i], p[i + 1]);
        const float dx = p[i + 1].x - p[i].x, dy = p[i + 1].y - p[i].y;
        along[i + 1] = along[i] + std::sqrt(dx * dx + dy * dy);
    }
    // Stands in for the length when all points coincide, so the divisions below stay defined.
    const float total = along.back() > 0.0f ? along.back() : 1.0f;
    const float cosCrease = std::cos(o.creaseDeg * MathUtil::kDeg2Rad);
    // The normal of a row at the end it shares with a neighbour: blended when the bend is within
    // the crease angle, otherwise the row's own. The ends of an open profile have no neighbour and
    // keep their own normal.
    auto smooth = [&](std::size_t seg, long neighbour) {
        if (neighbour < 0 || neighbour >= long(m)) return segN[seg];
        const Vec2 a = segN[seg], b = segN[std::size_t(neighbour)];
        return a.x * b.x + a.y * b.y >= cosCrease ? blend(a, b) : a;
    };
    const int segs = o.segments;
    constexpr uint32_t kNone = ~0u;
    // Rows left at kNone, the empty ones here, are passed over when the coarse forms are built.
    std::vector<uint32_t> bases(m, kNone); // first vertex of each smooth row's rings
    for (std::size_t i = 0; i < m; ++i) {
        if (segN[i].x == 0.0f && segN[i].y == 0.0f) continue;
        long before = long(i) - 1, after = long(i) + 1;
        // Wraps the neighbours of a loop: with the four rows of a tube, row 0 follows row 3 and
        // row 3 precedes row 0.
        if (closed) {
            before = (before + long(m)) % long(m);
            after = after % long(m);
        }
        const Vec2 na = smooth(i, before), nb = smooth(i, after);
        const float va = along[i] / total, vb = along[i + 1] / total;
        const Vec2 a = p[i], b = p[i + 1];
        // Flat shading gives each facet four corners of its own with the normal of its middle
        // angle, so no normal is shared across an edge.
        if (o.flat) {
            std::vector<uint32_t> first(size_t(segs) * 4);
            for (int s = 0; s < segs; ++s) {
                const float f0 = kTwoPi * float(s) / float(segs), f1 = kTwoPi * float(s + 1) / float(segs);
                const float fm = 0.5f * (f0 + f1);
                const Vec3 nrm = Vec3{segN[i].x * std::cos(fm), segN[i].y, segN[i].x * std::sin(fm)}.normalized();
                const float u0 = float(s) / float(segs), u1 = float(s + 1) / float(segs);
                uint32_t q0 = g.vert({a.x * std::cos(f0), a.y, a.x * std::sin(f0)}, nrm, {u0, va});
                uint32_t q1 = g.vert({a.x * std::cos(f1), a.y, a.x * std::sin(f1)}, nrm, {u1, va});
                uint32_t q2 = g.vert({b.x * std::cos(f1), b.y, b.x * std::sin(f1)}, nrm, {u1, vb});
                uint32_t q3 = g.vert({b.x * std::cos(f0), b.y, b.x * std::sin(f0)}, nrm, {u0, vb});
                g.quad(q0, q1, q2, q3, nrm);
                // Remembers the corners four to a facet, because the coarse forms below reuse
                // these vertices instead of adding new ones.
                first[size_t(s) * 4] = q0;
                first[size_t(s) * 4 + 1] = q1;
                first[size_t(s) * 4 + 2] = q2;
                first[size_t(s) * 4 + 3] = q3;
            }
            for (int level = 1; level <= 2; ++level) {
                // For 20 segments the step is 31 / 12 = 2 at level 1 and 25 / 6 = 4 at level 2,
                // giving 10 and 5 segments.
                const int step = lodStep(segs, level);
                for (int s = 0; s < segs; s += step) {
                    // A coarse facet runs from the left edge of its first fine facet to the right
                    // edge of its last one. When the step does not divide evenly, the final facet
                    // is narrower: 14 segments in steps of 3 leave 12 to 14.
                    const size_t last = size_t(std::min(s + step, segs) - 1) * 4;
                    const float fm = kTwoPi * (float(s) + 0.5f * float(std::min(step, segs - s))) / float(segs);
                    const Vec3 out{segN[i].x * std::cos(fm), segN[i].y, segN[i].x * std::sin(fm)};
                    g.coarseQuad(level, first[size_t(s) * 4], first[last + 1], first[last + 2], first[size_t(s) * 4 + 3], out);
                }
            }
            continue;
        }
        // Each row gets its own two rings, even where it meets the next row, so the two sides of a
        // crease can hold different normals.
        const uint32_t base = uint32_t(g.v.size());
        bases[i] = base;
        // One column more than there are segments: the last lies on the first but carries u = 1,
        // without which the texture would run backwards across the seam.
        for (int s = 0; s <= segs; ++s) {
            const float f = kTwoPi * float(s) / float(segs);
            const float c = std::cos(f), sn = std::sin(f), u = float(s) / float(segs);
            g.vert({a.x * c, a.y, a.x * sn}, Vec3{na.x * c, na.y, na.x * sn}.normalized(), {u, va});
            g.vert({b.x * c, b.y, b.x * sn}, Vec3{nb.x * c, nb.y, nb.x * sn}.normalized(), {u, vb});
        }
        for (int s = 0; s < segs; ++s) {
            // Columns are stored as pairs, lower point then upper point, so the next column starts
            // two indices further on.
            const uint32_t a0 = base + uint32_t(s) * 2, b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
            // The sum of the corner normals is enough for tri, which reads only the sign of its
            // side.
            const Vec3 out = g.n[a0] + g.n[b0] + g.n[a1] + g.n[b1];
            g.quad(a0, a1, b1, b0, out);
        }
    }
    // The coarse forms also join runs of rows (two, then four) where the profile bends smoothly
    // and its joints lie within a small share of the run's length from the straight line.
    auto joinable = [&](std::size_t i, std::size_t j, float tolerance) { // rows i..j-1
        const Vec2 a = p[i], b = p[j];
        const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
        // A run that comes back to its own start has no straight line to measure against.
        if (len <= 1e-9f) return false;
        for (std::size_t k = i + 1; k < j; ++k) {
            const Vec2 n0 = segN[k - 1], n1 = segN[k];
            // A crease inside the run must stay in the coarse forms, so it ends the join.
            if (n0.x * n1.x + n0.y * n1.y < cosCrease) return false;
            // The cross product divided by len is the joint's distance from the straight line. At
            // level 1 a run of length 1 allows 0.01, at level 2 it allows 0.02.
            if (std::fabs((p[k].x - a.x) * dy - (p[k].y - a.y) * dx) / len > tolerance * len) return false;
        }
        return true;
    };
    // Flat lathes have written their coarse facets already and are skipped here.
    for (int level = 1; level <= 2 && !o.flat; ++level) {
        const int step = lodStep(segs, level);
        const std::size_t rows = level == 1 ? 2 : 4;
        const float tolerance = level == 1 ? 0.01f : 0.02f;
        for (std::size_t i = 0; i < m;) {
            if (bases[i] == kNone) {
                ++i;
                continue;
            }
            // Extends the run row by row while the whole run still passes, up to the limit for the
            // level. A single row needs no test, so the loop moves on each time and no drawn row
            // is lost.
            std::size_t j = i + 1;
            while (j < m && j - i < rows && bases[j] != kNone && joinable(i, j + 1, tolerance)) ++j;
            // The joined quad takes the lower ring of the run's first row and the upper ring of
            // its last row, passing over the rings between them.
            const uint32_t lo = bases[i], hi = bases[j - 1];
            for (int s = 0; s < segs; s += step) {
                // Doubled because each column holds two vertices; the min ends the last quad
                // exactly at the seam column.
                const uint32_t s0 = uint32_t(s) * 2, s1 = uint32_t(std::min(s + step, segs)) * 2;
                const uint32_t a0 = lo + s0, b0 = hi + s0 + 1, a1 = lo + s1, b1 = hi + s1 + 1;
                const Vec3 out = g.n[a0] + g.n[b0] + g.n[a1] + g.n[b1];
                g.coarseQuad(level, a0, a1, b1, b0, out);
            }
            i = j;
        }
    }
    auto cap = [&](Vec2 at, Vec2 next, float v) {
        // The profile already ends on the axis, so there is no opening to close.
        if (at.x <= 1e-6f) return;
        float dir = next.y - at.y;
        // The cap faces away from the rest of the profile: when the next point lies above, it
        // faces down.
        const Vec3 nrm{0, dir > 0 ? -1.0f : 1.0f, 0};
        const uint32_t centre = g.vert({0, at.y, 0}, nrm, {0.5f, v});
        const uint32_t first = uint32_t(g.v.size());
        // The rim gets vertices of its own, since the wall's normals point sideways and would
        // round off the edge.
        for (int s = 0; s <= segs; ++s) {
            const float f = kTwoPi * float(s) / float(segs);
            g.vert({at.x * std::cos(f), at.y, at.x * std::sin(f)}, nrm, {float(s) / float(segs), v});
        }
        for (int s = 0; s < segs; ++s) g.tri(centre, first + uint32_t(s), first + uint32_t(s) + 1, nrm);
        // Uses the same step as the walls, so the coarse cap and the coarse wall meet at the same
        // rim points.
        for (int level = 1; level <= 2; ++level) {
            const int step = lodStep(segs, level);
            for (int s = 0; s < segs; s += step)
                g.coarseTri(level, centre, first + uint32_t(s), first + uint32_t(std::min(s + step, segs)), nrm);
        }
    };
    if (o.capStart) cap(p.front(), p[1], 0.0f);
    if (o.capEnd) cap(p.back(), p[m - 1], 1.0f);
}

/// The closed outline of a skin of `thickness` inside the profile. The two rims stay level, so a
/// nozzle's exit or a fairing's base ends exactly where the profile does.
std::vector<Vec2> shellOutline(const std::vector<Vec2>& outer, float thickness) {
    const std::size_t m = outer.size() - 1;
    std::vector<Vec2> inner(outer.size());
    for (std::size_t i = 0; i < outer.size(); ++i) {
        // The end points move toward the axis only, which keeps both rims at the height of the
        // profile's ends.
        if (i == 0 || i == m) {
            inner[i] = {std::max(0.0f, outer[i].x - thickness), outer[i].y};
            continue;
        }
        const Vec2 n = blend(normal2(outer[i - 1], outer[i]), normal2(outer[i], outer[i + 1]));
        // Joints move inward against the averaged normal of the rows on either side. The radius
        // stops at 0 where the skin is thicker than the profile is wide, so the inner wall cannot
        // cross the axis.
        inner[i] = {std::max(0.0f, outer[i].x - n.x * thickness), outer[i].y - n.y * thickness};
    }
    std::vector<Vec2> loop = outer;
    // The inner wall is appended in reverse, so the path goes up the outside and back down the
    // inside. That keeps the open side of both walls on the right, where lathe expects it.
    loop.insert(loop.end(), inner.rbegin(), inner.rend());
    // Repeating the first point lets lathe see a closed loop and adds the row that forms the
    // starting rim. A 15-point profile becomes 31 points, so 30 rows.
    loop.push_back(outer.front());
    return loop;
}

void box(Geometry& g, Vec3 size) {
    const Vec3 h = size * 0.5f;
    // Each of the six faces gets four vertices of its own, 24 in all, so the edges stay sharp. No
    // coarse lists are filled, and build then reuses the full one.
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            Vec3 nrm;
            nrm[axis] = float(sign);
            const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            uint32_t idx[4];
            for (int k = 0; k < 4; ++k) {
                // Visits the corners as (-, -), (+, -), (+, +), (-, +), which is the rim order
                // quad needs.
                const float su = (k == 1 || k == 2) ? 1.0f : -1.0f, sv = k >= 2 ? 1.0f : -1.0f;
                Vec3 p;
                p[axis] = h[axis] * float(sign);
                p[ua] = h[ua] * su;
                p[va] = h[va] * sv;
                idx[k] = g.vert(p, nrm, {(su + 1) * 0.5f, (sv + 1) * 0.5f});
            }
            g.quad(idx[0], idx[1], idx[2], idx[3], nrm);
        }
}

// radius reaches to the centre of the tube, so the outer edge lies at radius + tube.
void torus(Geometry& g, float radius, float tube, int segments, int sides) {
    const uint32_t base = uint32_t(g.v.size());
    for (int s = 0; s <= segments; ++s) {
        const float f = kTwoPi * float(s) / float(segments);
        const Vec3 around{std::cos(f), 0, std::sin(f)};
        // Both directions repeat their first line of vertices at the end, so that u and v can
        // reach 1 at the seams.
        for (int k = 0; k <= sides; ++k) {
            const float a = kTwoPi * float(k) / float(sides);
            const Vec3 nrm = around * std::cos(a) + Vec3{0, std::sin(a), 0};
            g.vert(around * radius + nrm * tube, nrm, {float(s) / float(segments), float(k) / float(sides)});
        }
    }
    const uint32_t row = uint32_t(sides + 1);
    for (int s = 0; s < segments; ++s)
        for (int k = 0; k < sides; ++k) {
            // Vertices lie in rows of sides + 1: adding 1 goes around the tube, adding row goes to
            // the next section around the axis.
            const uint32_t a = base + uint32_t(s) * row + uint32_t(k);
            const Vec3 out = g.n[a] + g.n[a + 1] + g.n[a + row] + g.n[a + row + 1];
            g.quad(a, a + row, a + row + 1, a + 1, out);
        }
    for (int level = 1; level <= 2; ++level) {
        // The tube's own round keeps eight sides in the coarse form and four in the far one.
        const int ss = lodStep(segments, level), ks = sides > 4 ? (sides + (level == 1 ? 7 : 3)) / (level == 1 ? 8 : 4) : 1;
        for (int s = 0; s < segments; s += ss)
            for (int k = 0; k < sides; k += ks) {
                // The min ends the last strip at the seam when a step does not divide evenly. With
                // the default 12 sides, ks is 2 and then 3, leaving 6 and 4 sides.
                const uint32_t s1 = uint32_t(std::min(s + ss, segments)), k1 = uint32_t(std::min(k + ks, sides));
                const uint32_t a = base + uint32_t(s) * row + uint32_t(k), b = base + s1 * row + uint32_t(k);
                const uint32_t c = base + s1 * row + k1, d = base + uint32_t(s) * row + k1;
                g.coarseQuad(level, a, b, c, d, g.n[a] + g.n[b] + g.n[c] + g.n[d]);
            }
    }
}

/// A flat plate outline in the y-z plane extruded along x by `thickness`.
void fin(Geometry& g, float root, float tip, float span, float sweep, float thickness) {
    // The first value of a corner runs along z and the second along y. The root lies at y = 0 and
    // the tip at -span, shifted by sweep. The corners go around the rim; with a tip of 0 the last
    // two coincide and tri drops the empty triangles.
    const Vec2 outline[4] = {{-root * 0.5f, 0}, {root * 0.5f, 0}, {-root * 0.5f + sweep + tip, -span}, {-root * 0.5f + sweep, -span}};
    const float hx = thickness * 0.5f;
    // The two faces, with a slim taper toward the tip edge for a machined look.
    for (int side = -1; side <= 1; side += 2) {
        const Vec3 nrm{float(side), 0, 0};
        uint32_t q[4];
        for (int k = 0; k < 4; ++k) {
            // Corners 2 and 3 are the tip and get half the thickness: with 0.04 the plate is 0.04
            // thick at the root and 0.02 at the tip. The edge strips below must use the same
            // factors, or gaps would open along the rim.
            const float taper = k >= 2 ? 0.5f : 1.0f;
            // The root edge spans u from 0.25 to 0.75, and v falls from 1 at the root to 0 at the
            // tip.
            q[k] = g.vert({hx * float(side) * taper, outline[k].y, outline[k].x}, nrm,
                          {(outline[k].x + root) / (2 * root), 1.0f + outline[k].y / span});
        }
        g.quad(q[0], q[1], q[2], q[3], nrm);
    }
    for (int k = 0; k < 4; ++k) {
        const Vec2 a = outline[k], b = outline[(k + 1) % 4];
        const float ta = k >= 2 ? 0.5f : 1.0f, tb = (k + 1) % 4 >= 2 ? 0.5f : 1.0f;
        const Vec2 d{b.x - a.x, b.y - a.y};
        // Edge normal in the plate's plane, pointing away from the outline's centre.
        Vec3 nrm = Vec3{0, -d.x, d.y}.normalized();
        const Vec2 mid{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
        const Vec2 centre{(outline[0].x + outline[1].x + outline[2].x + outline[3].x) * 0.25f, -span * 0.5f};
        // The perpendicular can point either way, so it is turned to the side on which the edge's
        // middle lies from the centre. z pairs with the outline's first value here, as in the
        // vertices.
        if (nrm.z * (mid.x - centre.x) + nrm.y * (mid.y - centre.y) < 0) nrm = -nrm;
        uint32_t q0 = g.vert({-hx * ta, a.y, a.x}, nrm, {0, 0});
        uint32_t q1 = g.vert({hx * ta, a.y, a.x}, nrm, {1, 0});
        uint32_t q2 = g.vert({hx * tb, b.y, b.x}, nrm, {1, 1});
        uint32_t q3 = g.vert({-hx * tb, b.y, b.x}, nrm, {0, 1});
        g.quad(q0, q1, q2, q3, nrm);
    }
}

// Checks one shape and adds its geometry in local space. Each branch reads its members before
// generating, so a refused shape leaves g as it was. The placement members are accepted here but
// read later by build.
bool buildShape(const Json& s, Geometry& g, std::string& error) {
    if (!s.is_object()) {
        error = std::string("expected an object, found ") + kindOf(s);
        return false;
    }
    Members m(s, error);
    std::string kind;
    {
        auto it = s.find("shape");
        if (it == s.end() || !it->is_string()) return m.fail("shape", "missing, or not a string");
        kind = it->get<std::string>();
    }
    int segments = 20;
    // Read before the branches because it sets the round shapes' detail; the sphere also takes its
    // ring count from it.
    if (!m.integer("segments", segments, 3, kMaxSegments)) return false;

    LatheOptions lo;
    lo.segments = segments;
    if (kind == "cylinder") {
        if (!m.onlyKnown({"radius", "r0", "r1", "y0", "y1", "caps", "flat"})) return false;
        float radius = 1.0f, y0 = -1.0f, y1 = 1.0f;
        std::string caps = "both";
        if (!m.number("radius", radius) || !m.number("y0", y0) || !m.number("y1", y1)) return false;
        // radius is read first because it is the default for both ends: radius 2 with r1 0 gives a
        // cone 2 wide at the bottom.
        float r0 = radius, r1 = radius;
        if (!m.number("r0", r0) || !m.number("r1", r1) || !m.text("caps", caps, {"both", "top", "bottom", "none"}) ||
            !m.flag("flat", lo.flat))
            return false;
        // One end may be 0, which makes a cone; lathe then leaves out the cap there.
        if (r0 < 0 || r1 < 0 || (r0 == 0 && r1 == 0)) return m.fail("radius", "must be greater than 0");
        // lathe takes the outside to be on the right of an upward profile, so a reversed pair
        // would turn the walls inside out.
        if (!(y1 > y0)) return m.fail("y1", "must lie above y0");
        lo.capStart = caps == "both" || caps == "bottom";
        lo.capEnd = caps == "both" || caps == "top";
        lathe(g, {{r0, y0}, {r1, y1}}, lo);
    } else if (kind == "lathe" || kind == "shell") {
        if (!m.onlyKnown({"profile", "crease", "caps", "thickness", "flat"})) return false;
        std::vector<Vec2> profile;
        std::string caps = "none";
        if (!m.profile("profile", profile) || !m.number("crease", lo.creaseDeg) || !m.flag("flat", lo.flat)) return false;
        if (kind == "lathe") {
            if (!m.text("caps", caps, {"both", "start", "end", "none"})) return false;
            lo.capStart = caps == "both" || caps == "start";
            lo.capEnd = caps == "both" || caps == "end";
            lathe(g, profile, lo);
        } else {
            float thickness = 0.02f;
            if (!m.positive("thickness", thickness)) return false;
            lathe(g, shellOutline(profile, thickness), lo);
        }
    } else if (kind == "bell") {
        if (!m.onlyKnown({"throat", "exit", "y0", "y1", "thickness", "curve", "crease"})) return false;
        float throat = 0.1f, exit = 0.3f, y0 = 0.0f, y1 = -0.5f, thickness = 0.015f, curve = 0.6f;
        if (!m.positive("throat", throat, true) || !m.positive("exit", exit, true) || !m.number("y0", y0) ||
            !m.number("y1", y1) || !m.positive("thickness", thickness) || !m.positive("curve", curve) ||
            !m.number("crease", lo.creaseDeg))
            return false;
        if (!(y0 > y1)) return m.fail("y1", "the exit must lie below the throat");
        std::vector<Vec2> profile;
        const int rings = 14;
        // r grows as a power (below 1) of the distance from the throat: it flares fast there and
        // leaves the exit at a shallow angle, as a bell does.
        for (int i = 0; i <= rings; ++i) {
            // The points run from the exit up to the throat, which is the order lathe needs. With
            // throat 0.1, exit 0.3 and curve 0.6, the radius is 0.3 at t = 0, about 0.23 at t =
            // 0.5 and 0.1 at t = 1.
            const float t = float(i) / float(rings); // 0 at the exit, 1 at the throat
            const float r = throat + (exit - throat) * std::pow(1.0f - t, curve);
            profile.push_back({r, y1 + (y0 - y1) * t});
        }
        lathe(g, shellOutline(profile, thickness), lo);
    } else if (kind == "box") {
        if (!m.onlyKnown({"size"})) return false;
        Vec3 size{1, 1, 1};
        if (!m.vec3("size", size, true)) return false;
        if (size.x <= 0 || size.y <= 0 || size.z <= 0) return m.fail("size", "every side must be greater than 0");
        box(g, size);
    } else if (kind == "torus") {
        if (!m.onlyKnown({"radius", "tube", "sides"})) return false;
        float radius = 1.0f, tube = 0.1f;
        int sides = 12;
        if (!m.positive("radius", radius, true) || !m.positive("tube", tube, true) || !m.integer("sides", sides, 3, 64))
            return false;
        torus(g, radius, tube, segments, sides);
    } else if (kind == "tube") {
        if (!m.onlyKnown({"inner", "outer", "y0", "y1", "flat"})) return false;
        float inner = 0.5f, outer = 1.0f, y0 = -0.5f, y1 = 0.5f;
        if (!m.number("inner", inner, true) || !m.positive("outer", outer, true) || !m.number("y0", y0) ||
            !m.number("y1", y1) || !m.flag("flat", lo.flat))
            return false;
        // An inner radius of 0 is allowed: the inner wall shrinks to the axis, where tri drops it.
        if (inner < 0 || inner >= outer) return m.fail("inner", "must lie between 0 and outer");
        if (!(y1 > y0)) return m.fail("y1", "must lie above y0");
        lo.creaseDeg = 30.0f;
        // A loop up the outer wall, in across the top, down the inner wall and out across the
        // bottom. Its corners bend by 90 degrees, more than the crease angle, so the rims stay
        // sharp.
        lathe(g, {{outer, y0}, {outer, y1}, {inner, y1}, {inner, y0}, {outer, y0}}, lo);
    } else if (kind == "fin") {
        if (!m.onlyKnown({"root", "tip", "span", "sweep", "thickness"})) return false;
        float root = 1, tip = 0.5f, span = 1, sweep = 0.3f, thickness = 0.04f;
        if (!m.positive("root", root, true) || !m.number("tip", tip) || !m.positive("span", span, true) ||
            !m.number("sweep", sweep) || !m.positive("thickness", thickness))
            return false;
        if (tip < 0) return m.fail("tip", "must be 0 or more");
        fin(g, root, tip, span, sweep, thickness);
    } else if (kind == "sphere") {
        if (!m.onlyKnown({"radius"})) return false;
        float radius = 1.0f;
        if (!m.positive("radius", radius, true)) return false;
        std::vector<Vec2> profile;
        // Half as many rings as segments, so the faces near the equator are about square: 20
        // segments give 10 rings. At least 4 are kept for very low counts.
        const int rings = std::max(4, segments / 2);
        for (int i = 0; i <= rings; ++i) {
            // The angle starts at the bottom pole, so the profile climbs from -radius to +radius.
            const float a = MathUtil::kPi * float(i) / float(rings);
            profile.push_back({std::sin(a) * radius, -std::cos(a) * radius});
        }
        // Neighbouring rows bend by at most 45 degrees, with 4 rings, so this limit keeps the
        // whole sphere smooth.
        lo.creaseDeg = 90.0f;
        lathe(g, profile, lo);
    } else if (kind == "strut") {
        if (!m.onlyKnown({"from", "to", "width"})) return false;
        Vec3 from, to;
        float width = 0.05f;
        if (!m.vec3("from", from, true) || !m.vec3("to", to, true) || !m.positive("width", width)) return false;
        const Vec3 d = to - from;
        // Without a length there is no direction to turn the beam to.
        if (d.magnitude() < 1e-5f) return m.fail("to", "must differ from \"from\"");
        Geometry beam;
        // The beam is built upright around the origin, as long as the distance between the ends,
        // then turned from the y axis to the strut's direction and moved to the midpoint.
        box(beam, {width, d.magnitude(), width});
        const Quat q = Quat::fromToRotation(Vec3::up(), d);
        const Vec3 mid = (from + to) * 0.5f;
        const uint32_t base = uint32_t(g.v.size());
        for (std::size_t i = 0; i < beam.v.size(); ++i) g.vert(q * beam.v[i] + mid, q * beam.n[i], beam.uv[i]);
        // The beam's indices count from 0 and are shifted to where its vertices landed. box fills
        // no coarse lists, so there are none to copy.
        for (uint32_t i : beam.t) g.t.push_back(base + i);
    } else {
        return m.fail("shape", "unknown shape \"" + kind + "\"");
    }
    return true;
}

} // namespace

// Returns null with a message in error on the first fault, and a finished mesh with an empty error
// otherwise.
std::shared_ptr<Mesh> PartMeshes::build(const Json& recipe, std::string& error) {
    error.clear();
    // Wrapping a lone shape in an array lets one loop handle both forms of recipe.
    const Json single = Json::array({recipe});
    const Json& shapes = recipe.is_array() ? recipe : single;
    if (shapes.empty()) {
        error = "the mesh has no shapes";
        return nullptr;
    }

    std::vector<Vec3> vertices, normals;
    std::vector<Vec2> uvs;
    std::vector<Rgba> colors;
    std::vector<uint32_t> triangles, coarse[3];
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const Json& s = shapes[i];
        Geometry g;
        std::string why;
        // Prefix for fault messages, giving the position counted from 0 and the kind if it can be
        // read, as in "shape 2 (bell): ".
        const auto where = [&] { return "shape " + std::to_string(i) + (s.is_object() && s.contains("shape") && s["shape"].is_string() ? " (" + s["shape"].get<std::string>() + ")" : std::string()) + ": "; };
        if (!buildShape(s, g, why)) {
            error = where() + why;
            return nullptr;
        }
        // A second reader over the same object. why is still empty after a successful buildShape,
        // so its ok test starts out true.
        Members m(s, why);
        Vec3 position, rotation, scale{1, 1, 1};
        Rgba color = Rgba::white();
        float v[2] = {0, 1}, vy[2] = {0, 0};
        int radial = 1;
        float radialOffset = 0;
        bool hasVy = s.contains("vy");
        if (!m.vec3("position", position) || !m.vec3("rotation", rotation) || !m.vec3("scale", scale) ||
            !m.color("color", color) || !m.numbers("v", v, 2) || !m.numbers("vy", vy, 2) ||
            !m.integer("radial", radial, 1, 64) || !m.number("radialOffset", radialOffset)) {
            error = where() + why;
            return nullptr;
        }
        // The normals are divided by the scale below. Negative values are allowed and mirror the
        // shape.
        if (scale.x == 0 || scale.y == 0 || scale.z == 0) {
            error = where() + "scale: no axis may be 0";
            return nullptr;
        }
        // Their difference is the divisor of the v coordinate below.
        if (hasVy && vy[1] == vy[0]) {
            error = where() + "vy: the two heights must differ";
            return nullptr;
        }
        const Quat rot = Quat::euler(rotation);
        for (int k = 0; k < radial; ++k) {
            // The copies are spread evenly around the y axis: radial 4 with an offset of 45 puts
            // them at 45, 135, 225 and 315 degrees.
            const Quat around = Quat::euler(0, radialOffset + 360.0f * float(k) / float(radial), 0) * rot;
            const uint32_t base = uint32_t(vertices.size());
            for (std::size_t j = 0; j < g.v.size(); ++j) {
                // The order is scale, own rotation, move, then the turn around the axis. The turn
                // also carries the position, so copies stand in a ring instead of spinning in
                // place.
                const Vec3 p = around * Vec3::scale(g.v[j], scale) + Quat::euler(0, radialOffset + 360.0f * float(k) / float(radial), 0) * position;
                // Normals take the inverse scale to stay at right angles to a stretched surface:
                // under a scale of (2, 1, 1) a slope normal along (1, 1, 0) becomes (0.5, 1, 0)
                // before it is made unit length.
                const Vec3 nrm = (around * Vec3{g.n[j].x / scale.x, g.n[j].y / scale.y, g.n[j].z / scale.z}).normalized();
                vertices.push_back(p);
                normals.push_back(nrm);
                float vv = v[0] + (v[1] - v[0]) * g.uv[j].y;
                // Takes v from the final height instead of the shape's own v, so several shapes
                // can share one vertical range. With vy [0, 2] a vertex at height 0.5 gets 0.25;
                // heights outside the range go beyond 0 to 1.
                if (hasVy) vv = (p.y - vy[0]) / (vy[1] - vy[0]);
                uvs.push_back({g.uv[j].x, vv});
                colors.push_back(color);
            }
            // A mirrored scale turns the faces inside out; keep them facing out.
            const bool mirrored = scale.x * scale.y * scale.z < 0;
            for (std::size_t j = 0; j + 2 < g.t.size(); j += 3) {
                triangles.push_back(base + g.t[j]);
                triangles.push_back(base + g.t[mirrored ? j + 2 : j + 1]);
                triangles.push_back(base + g.t[mirrored ? j + 1 : j + 2]);
            }
            // A shape without a list for a level lends its next finer one, so each form holds
            // every shape. A box thus adds the same 12 triangles to all three.
            const std::vector<uint32_t>* finer = &g.t;
            for (int level = 1; level <= 2; ++level) {
                const std::vector<uint32_t>& lt = g.lt[level].empty() ? *finer : g.lt[level];
                finer = &lt;
                for (std::size_t j = 0; j + 2 < lt.size(); j += 3) {
                    coarse[level].push_back(base + lt[j]);
                    coarse[level].push_back(base + lt[mirrored ? j + 2 : j + 1]);
                    coarse[level].push_back(base + lt[mirrored ? j + 1 : j + 2]);
                }
            }
        }
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "PartMesh";
    mesh->setVertices(std::move(vertices));
    mesh->setNormals(std::move(normals));
    mesh->setUvs(std::move(uvs));
    mesh->setColors(std::move(colors));
    // Each form only worth its index memory when it saves a good share of the next finer one's
    // triangles (the far form then stands in for a coarse one not worth keeping).
    const bool coarseWorth = coarse[1].size() * 3 < triangles.size() * 2;
    // The far form is measured against the finer list that will really be kept, and must have less
    // than two thirds of its indices: below 400 for a list of 600. Both tests have to run before
    // the lists are moved away below.
    const bool farWorth = coarse[2].size() * 3 < (coarseWorth ? coarse[1] : triangles).size() * 2;
    mesh->setTriangles(std::move(triangles));
    if (coarseWorth) mesh->setLodTriangles(std::move(coarse[1]));
    if (farWorth && coarseWorth) mesh->setFarTriangles(std::move(coarse[2]));
    else if (farWorth) mesh->setLodTriangles(std::move(coarse[2]));
    // Comes after the vertices are set, since the bounds are derived from them.
    mesh->recalculateBounds();
    return mesh;
}

} // namespace ZelvarG
