#pragma once
#include "engine/math/Bounds.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zelvar {

class Mesh;

/// Leaves out of a camera's opaque pass what lies wholly behind large convex solids. Pure CPU
/// math, so it can be checked without a GPU.
///
/// Each frame the occluders are drawn into a depth buffer a quarter of the screen per axis.
/// A buffer pixel only counts as covered by an occluder when its four corners are: the
/// silhouette of a convex solid is convex, so the whole pixel lies inside it, and its front
/// surface depth is convex over the silhouette, so the farthest of the four corner depths
/// bounds the depth anywhere in the pixel. A box is hidden when every buffer pixel under its
/// screen rectangle holds an occluder strictly nearer than the box's nearest point.
/// Everything uncertain (near-plane crossings, non-finite numbers, shapes not proven convex)
/// counts as visible.
class OcclusionCuller {
public:
    /// Off: nothing is culled (for comparisons).
    static inline bool enabled = true;
    /// Screen pixels per buffer pixel, on each axis.
    static constexpr int kBlock = 4;
    /// Occluder triangles drawn per frame at most, the largest occluders on screen first.
    static constexpr size_t kTriangleBudget = 24000;
    /// Fewer buffer pixels than this under an occluder's box: not worth drawing [px].
    static constexpr float kMinOccluderPixels = 6.0f;
    /// A hidden box lies this much farther than the occluder in front of it, as a fraction of
    /// its distance.
    static constexpr float kRelativeBias = 1e-3f;

    /// Closed convex solids within a mesh (its pieces that are such, say the body of a tank
    /// without its bands), each inside every form of it the renderer may draw.
    struct Proxy {
        struct Piece {
            std::vector<Vec3> vertices;
            std::vector<uint32_t> triangles;
        };
        std::vector<Piece> pieces;
        size_t triangles = 0;
    };
    /// Meshes with more vertices than this (terrain, say) are never occluders: not worth their
    /// analysis.
    static constexpr size_t kMaxVertices = 8192;
    /// Pieces smaller than this share of the mesh's size are left out of its proxy.
    static constexpr float kMinPieceShare = 0.3f;

    /// The triangles enclose a convex solid with their front faces ((b-a)x(c-a)) outward:
    /// every vertex lies behind or on every face plane, and every edge (vertices joined by
    /// position) is crossed once each way.
    static bool convexClosed(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& triangles);

    /// The mesh's proxy, worked out once per mesh version (nullptr: it never occludes): the
    /// pieces (parts joined by shared corners) of its coarsest form that are closed and convex,
    /// large and, in every finer form, inside a closed convex piece holding their corners. Work on
    /// new meshes is spread over frames: beyond `analysisBudget` (four per index of the mesh's
    /// forms) this frame a new mesh waits for a later one.
    const Proxy* proxyFor(const Mesh& mesh);

    /// Starts a camera's frame. `viewProj` takes camera-relative positions to clip space; the
    /// viewport is `width` x `height` screen pixels. `hyperbolicDepth`: the GPU keeps plain
    /// projective depth (not logarithmic), whose precision falls with distance.
    void begin(const Mat4& viewProj, Vec3 cameraPos, float nearClip, int width, int height, bool hyperbolicDepth = false);
    /// Offers an occluder: the proxy placed by `world`, inside `worldBounds`. Ignored when the
    /// box is small on screen or the placement mirrors it. A solid cut by the near plane hides
    /// only what is behind its part in front of the plane, away from the cut.
    void addOccluder(const Proxy& proxy, const Mat4& world, const Bounds& worldBounds);
    /// Draws the offered occluders, largest on screen first, within the triangle budget.
    void finishOccluders();
    /// The box lies wholly behind occluders (after finishOccluders).
    bool hidden(const Bounds& worldBounds) const;

    /// This frame: occluders drawn and their triangles.
    int occludersDrawn() const { return drawn_; }
    size_t occluderTriangles() const { return drawnTriangles_; }
    /// Work one frame may spend on new meshes.
    size_t analysisBudget = 1000000;

    /// The depth buffer as stored: 1/w of the farthest point of the nearest covering occluder
    /// per pixel (0 uncovered), row by row.
    const std::vector<float>& buffer() const { return levels_.empty() ? empty_ : levels_[0]; }
    int bufferWidth() const { return w_; }
    int bufferHeight() const { return h_; }

private:
    struct Projected {
        float x, y, iw; // screen pixels, 1/w
    };
    struct Candidate {
        const Proxy* proxy;
        Mat4 toClip;
        float pixels;
    };
    struct Entry {
        uint64_t version = 0;
        std::unique_ptr<Proxy> proxy;
    };
    bool project(Vec3 rel, Projected& out) const;
    /// Screen rectangle of a box and its nearest 1/w; false when it crosses the near plane.
    bool boxRect(const Bounds& b, float& x0, float& y0, float& x1, float& y1, float& nearIw) const;
    void draw(const Candidate& c);
    /// False when it cannot be drawn (numbers not finite).
    bool drawPiece(const Proxy::Piece& p, const Mat4& toClip);
    void buildPyramid();
    bool coveredNode(int level, int x, int y, int rx0, int ry0, int rx1, int ry1, float threshold) const;

    Mat4 viewProj_;
    Vec3 cameraPos_;
    float near_ = 0.1f;
    bool hyperbolic_ = false;
    int width_ = 0, height_ = 0;
    int w_ = 0, h_ = 0;
    std::vector<std::vector<float>> levels_;
    std::vector<std::pair<int, int>> dims_;
    std::vector<Candidate> candidates_;
    std::vector<Vec4> clip_;
    std::vector<Projected> tris_;
    std::vector<float> corners_;
    std::vector<float> empty_;
    int drawn_ = 0;
    size_t drawnTriangles_ = 0;
    size_t analysisSpent_ = 0;
    std::unordered_map<const Mesh*, Entry> cache_;
};

} // namespace zelvar
