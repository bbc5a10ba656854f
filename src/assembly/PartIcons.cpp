/*
 * Renders a part's node tree into a small picture with a software rasterizer. collect walks the
 * tree and flattens its meshes into one list of view-space triangles, plus a list of material
 * values that the triangles refer to by index. draw fits those triangles to the picture, keeps the
 * nearest triangle and its weights per sample, then runs mix and shade on the samples that were
 * hit and averages blocks of samples into pixels. The projection is parallel, so depth and the
 * other values interpolate linearly across the screen.
 */
#include "assembly/PartIcons.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>
#include <vector>

namespace ZelvarG {

using namespace zelvar;

namespace {

// Drawn this many times larger and averaged down, for smooth edges.
constexpr int kSupersample = 2;

struct Vertex {
    Vec3 p; // view space: x right, y up, z away from the viewer
    Vec3 n;
    Vec2 uv;
    Rgba c;
};

struct Surface {
    Rgba base = Rgba::white();
    Rgba paint{1, 1, 1, 0};
    // Borrowed from the material's texture, so the part must stay unchanged until draw has
    // finished shading. Null means the paint covers the surface evenly.
    const Image* mask = nullptr;
    float gloss = 0.35f;
};

struct Triangle {
    Vertex a, b, c;
    // An index rather than a pointer, because the surface list may reallocate while collect is
    // still adding to it.
    std::size_t surface;
};

void collect(const SceneObject& node, const Mat4& parent, bool isRoot, std::vector<Triangle>& out,
             std::vector<Surface>& surfaces, const Quat& view) {
    // Returning here drops the node's whole subtree, not just its own mesh.
    if (!node.activeSelf()) return;
    // The root's own local transform is replaced by the matrix draw passes in, so where the
    // template stands has no effect on its icon.
    const Mat4 m = isRoot ? parent : parent * Mat4::trs(node.localPosition(), node.localRotation(), node.localScale());
    auto* renderer = node.getComponent<MeshRenderer>();
    auto* filter = node.getComponent<MeshFilter>();
    if (renderer && filter && filter->mesh && renderer->material()) {
        const Material& mat = *renderer->material();
        // Materials in the sorted queues are left out: the rasterizer keeps one nearest sample and
        // does no blending.
        if (mat.renderQueue() < RenderQueue::kFirstSorted) {
            Surface s;
            if (mat.hasProperty("_Color")) s.base = mat.getColor("_Color");
            if (mat.hasProperty("_Glossiness")) s.gloss = mat.getFloat("_Glossiness");
            if (mat.hasProperty("_PaintColor")) {
                s.paint = mat.getColor("_PaintColor");
                if (auto tex = mat.getTexture("_PaintMask"); tex && !tex->isRenderTarget() && !tex->image().empty())
                    s.mask = &tex->image();
            }
            surfaces.push_back(s);
            const Mesh& mesh = *filter->mesh;
            const auto& v = mesh.vertices();
            const auto& n = mesh.normals();
            const auto& uv = mesh.uvs();
            const auto& col = mesh.colors();
            const Quat toView = view.inverse();
            std::vector<Vertex> tv(v.size());
            for (std::size_t i = 0; i < v.size(); ++i) {
                tv[i].p = toView * m.multiplyPoint3x4(v[i]);
                // Meshes may lack normals, uvs or colours, so each has a fallback here: straight
                // up in view space, the zero uv, and white.
                tv[i].n = i < n.size() ? (toView * m.multiplyVector(n[i])).normalized() : Vec3::up();
                tv[i].uv = i < uv.size() ? uv[i] : Vec2{};
                tv[i].c = i < col.size() ? col[i] : Rgba::white();
            }
            const auto& t = mesh.triangles();
            const std::size_t surfaceIndex = surfaces.size() - 1;
            for (std::size_t i = 0; i + 2 < t.size(); i += 3) out.push_back({tv[t[i]], tv[t[i + 1]], tv[t[i + 2]], surfaceIndex});
        }
    }
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        if (isRoot && i == 0) continue; // the collision child
        collect(*node.child(i), m, false, out, surfaces, view);
    }
}

Rgba shade(const Vertex& v, const Surface& s) {
    Rgba albedo{s.base.r * v.c.r, s.base.g * v.c.g, s.base.b * v.c.b, 1};
    if (s.paint.a > 0.0f) {
        float k = s.paint.a;
        if (s.mask) {
            // u is clamped to the mask while v wraps: v = -0.25 reads at 0.75. The clamp on y
            // still matters, since a tiny negative v can round to exactly 1 after the subtraction.
            const int x = std::clamp(int(v.uv.x * float(s.mask->width())), 0, s.mask->width() - 1);
            const float fy = v.uv.y - std::floor(v.uv.y);
            const int y = std::clamp(int(fy * float(s.mask->height())), 0, s.mask->height() - 1);
            k *= s.mask->getPixel(x, y).r;
        }
        // Blends from the base colour toward the paint by k. A paint alpha of 0.8 over a mask
        // value of 0.5 gives k = 0.4.
        albedo = {albedo.r + (s.paint.r - albedo.r) * k, albedo.g + (s.paint.g - albedo.g) * k,
                  albedo.b + (s.paint.b - albedo.b) * k, 1};
    }
    Vec3 n = v.n;
    if (n.z > 0.0f) n = -n; // both sides of thin skins are lit
    const Vec3 light = Vec3{-0.5f, 0.7f, -0.55f}.normalized();
    const float diffuse = std::max(0.0f, Vec3::dot(n, light));
    // With a parallel projection the direction to the viewer is the same everywhere, so one half
    // vector serves the whole picture.
    const Vec3 half = (light + Vec3{0, 0, -1}).normalized();
    const float specular = std::pow(std::max(0.0f, Vec3::dot(n, half)), 28.0f) * (0.15f + 0.6f * s.gloss);
    const float ambient = 0.34f + 0.12f * n.y;
    // A surface facing the light reaches about 0.42 + 0.78 = 1.2, which is why the result is
    // capped at 1.
    const float k = ambient + 0.78f * diffuse;
    return {std::min(1.0f, albedo.r * k + specular), std::min(1.0f, albedo.g * k + specular), std::min(1.0f, albedo.b * k + specular), 1};
}

// Interpolates what shade reads; the position is left at its default because depth was settled
// earlier. The weights must sum to 1. The normal is scaled back to unit length, since averaging
// shortens it.
Vertex mix(const Triangle& t, float wa, float wb, float wc) {
    Vertex v;
    v.n = t.a.n * wa + t.b.n * wb + t.c.n * wc;
    v.n = v.n.normalized();
    v.uv = {t.a.uv.x * wa + t.b.uv.x * wb + t.c.uv.x * wc, t.a.uv.y * wa + t.b.uv.y * wb + t.c.uv.y * wc};
    v.c = {t.a.c.r * wa + t.b.c.r * wb + t.c.c.r * wc, t.a.c.g * wa + t.b.c.g * wb + t.c.c.g * wc,
           t.a.c.b * wa + t.b.c.b * wb + t.c.c.b * wc, 1};
    return v;
}

} // namespace

Image PartIcons::draw(const SceneObject& part, const PartView& view, int size) {
    size = std::max(1, size);
    Image out(size, size, Rgba::clear());
    std::vector<Triangle> tris;
    std::vector<Surface> surfaces;
    // The view's rotation turns the part itself, while pitch and yaw turn the viewer, which
    // collect applies as an inverse.
    collect(part, Mat4::rotate(Quat::euler(view.rotation)), true, tris, surfaces, Quat::euler(view.pitch, view.yaw, 0));
    if (tris.empty()) return out;

    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Triangle& t : tris)
        for (const Vertex* v : {&t.a, &t.b, &t.c}) {
            x0 = std::min(x0, v->p.x);
            x1 = std::max(x1, v->p.x);
            y0 = std::min(y0, v->p.y);
            y1 = std::max(y1, v->p.y);
        }
    const int big = size * kSupersample;
    // The floor keeps the scale finite when the geometry has no width or height in this view.
    const float extent = std::max(std::max(x1 - x0, y1 - y0), 1e-4f);
    // The longer side fills 88 percent of the picture. At size 64, big is 128 and that side spans
    // about 112.6 samples, leaving 6 percent free at either end.
    const float scale = float(big) * 0.88f / extent;
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    auto toPixel = [&](Vec3 p) { return Vec2{(p.x - cx) * scale + float(big) * 0.5f, (p.y - cy) * scale + float(big) * 0.5f}; };

    // Depth first, shading once per sample afterwards: parts overlap themselves a lot.
    struct Sample {
        float depth = std::numeric_limits<float>::max();
        // -1 marks a sample that nothing covers. The third weight is not stored, as it is 1 minus
        // the other two.
        int32_t triangle = -1;
        float wa = 0, wb = 0;
    };
    std::vector<Sample> samples(std::size_t(big) * std::size_t(big));
    for (std::size_t ti = 0; ti < tris.size(); ++ti) {
        const Triangle& t = tris[ti];
        const Vec2 a = toPixel(t.a.p), b = toPixel(t.b.p), c = toPixel(t.c.p);
        // Twice the signed area. Dividing by it below makes the weights positive inside the
        // triangle for both windings, so back faces are drawn too.
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        // A recipe with extreme sizes gives infinite or undefined corners: nothing to draw, and
        // converting them to pixels would be undefined.
        if (!std::isfinite(area) || std::fabs(area) < 1e-8f) continue;
        const float invArea = 1.0f / area;
        // Clamping before the cast keeps far-off corners within int range. -1 and big lie just
        // outside the picture, so the loops below still come out empty for a triangle wholly
        // beyond an edge.
        const auto pixel = [big](float v) { return int(std::clamp(v, -1.0f, float(big))); };
        const int minX = std::max(0, pixel(std::floor(std::min({a.x, b.x, c.x}))));
        const int maxX = std::min(big - 1, pixel(std::ceil(std::max({a.x, b.x, c.x}))));
        const int minY = std::max(0, pixel(std::floor(std::min({a.y, b.y, c.y}))));
        const int maxY = std::min(big - 1, pixel(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = minY; y <= maxY; ++y)
            for (int x = minX; x <= maxX; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                const float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * invArea;
                const float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * invArea;
                const float wc = 1.0f - wa - wb;
                // Points exactly on an edge count as inside, so neighbouring triangles leave no
                // gap between them.
                if (wa < 0 || wb < 0 || wc < 0) continue;
                const float z = t.a.p.z * wa + t.b.p.z * wb + t.c.p.z * wc;
                Sample& sample = samples[std::size_t(y) * std::size_t(big) + std::size_t(x)];
                // On equal depth the triangle collected first stays.
                if (z >= sample.depth) continue;
                sample = {z, int32_t(ti), wa, wb};
            }
    }
    std::vector<Rgba> color(samples.size(), Rgba::clear());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample& sample = samples[i];
        if (sample.triangle < 0) continue;
        const Triangle& t = tris[std::size_t(sample.triangle)];
        color[i] = shade(mix(t, sample.wa, sample.wb, 1.0f - sample.wa - sample.wb), surfaces[t.surface]);
    }

    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSupersample; ++sy)
                for (int sx = 0; sx < kSupersample; ++sx) {
                    const Rgba& c = color[std::size_t(y * kSupersample + sy) * std::size_t(big) + std::size_t(x * kSupersample + sx)];
                    // Colours are weighted by alpha so that empty samples don't darken the rim:
                    // one hit of red 0.8 among four samples gives red 0.8 with alpha 0.25.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            // Nothing was hit, so the pixel stays clear and the division by a is avoided.
            if (a <= 0.0f) continue;
            const float n = float(kSupersample * kSupersample);
            out.setPixel(x, y, {r / a, g / a, b / a, a / n});
        }
    return out;
}

} // namespace ZelvarG
