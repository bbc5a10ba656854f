#pragma once
#include "engine/math/DVec3.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

#include <cstdint>
#include <vector>

namespace zelvar {
class Image;
}

namespace ZelvarG {

/// The mesh construction of one cube face, as data: a coarse grid over the face and, level by
/// level, finer patches over the cells near the player, their edges stitched onto the straight
/// line between the corners of a coarse neighbour. TerrainFF runs it spread over frames; tests
/// and benchmarks run it at once. Surface points are kept in double (planet radii) and the mesh
/// is written relative to a local origin near the finest patches, so vertices near the player
/// keep millimetres even with the planet's centre a thousand kilometres away.
class TerrainFaceBuilder {
public:
    struct Params {
        zelvar::Vec3 localUp, axisA, axisB;
        const zelvar::Image* hMap = nullptr; ///< none: a smooth sphere
        float hScale = 0.0f;
        bool calculateNormals = false;
        int res = 32;
        int lodres = 8;
        std::vector<float> lodDistance{1.0f};
        float radius = 1.0f;       ///< [m]
        zelvar::DVec3 planetPos;   ///< [m]
        zelvar::DVec3 playerPos;   ///< [m]
        /// Radius of the sea in planet radii; 0: no sea surface is built.
        double oceanLevel = 0.0;
        /// The coarse grid's surface points and normals from an earlier construction of the same
        /// face (they do not depend on the player); none: computed.
        const std::vector<zelvar::DVec3>* coarsePoints = nullptr;
        const std::vector<zelvar::DVec3>* coarseNormals = nullptr;
        /// The collider takes the triangles within this distance of the player [m]; 0: all.
        double colliderRadius = 0.0;
        /// Geomorphing: a refined patch's vertices rise from the coarse cell's surface to the
        /// terrain as the player comes nearer, so a refinement replaces the coarse surface with
        /// the same shape and the relief then grows frame by frame instead of popping in.
        bool geomorph = false;
    };

    /// One patch as built: for tests and for telling whether a rebuild changed anything.
    struct Patch {
        int level = 0;
        double x0 = 0, y0 = 0;
        uint32_t firstVertex = 0;
        int n = 0;
        bool coarse[4] = {false, false, false, false}; ///< right, left, bottom, top
    };

    /// The finished arrays; vertices relative to `origin` (planet-local [m]).
    struct Output {
        zelvar::Vec3 origin;
        std::vector<zelvar::Vec3> vertices;
        std::vector<zelvar::Vec3> normals;
        std::vector<zelvar::Rgba> colors;
        std::vector<zelvar::Vec2> uvs;
        std::vector<uint32_t> triangles;
        /// The triangles near the player that the collider takes (a shape the physics rebuilds
        /// quickly), over the same vertices.
        std::vector<uint32_t> colliderTriangles;
        /// The sea surface over the cells with ground under water: same grid, same stitching.
        std::vector<zelvar::Vec3> oceanVertices;
        std::vector<zelvar::Vec3> oceanNormals;
        std::vector<uint32_t> oceanTriangles;
    };

    explicit TerrainFaceBuilder(Params p);

    /// Builds the next patch; false once every level is done. `mayPause` tells whether the
    /// frame budget lets the construction pause after it (not after a level's first patch).
    bool buildNext(bool* mayPause = nullptr);
    /// Every remaining patch at once.
    void buildAll();
    bool done() const { return level_ >= int(p_.lodDistance.size()); }

    // The conversions of the finished lists, each a frame of its own in TerrainFF.
    void makeUvs(Output& o) const;
    void makeVertices(Output& o) const;
    void makeTriangles(Output& o) const;
    void makeNormals(Output& o) const;
    void makeColors(Output& o) const;
    /// After makeVertices (it uses the origin).
    void makeOcean(Output& o) const;
    Output output() const;

    const std::vector<Patch>& patches() const { return patches_; }
    size_t vertexCount() const { return verts_.size(); }
    /// The coarse grid's points and normals, for the next construction (see Params).
    std::vector<zelvar::DVec3> coarsePoints() const;
    std::vector<zelvar::DVec3> coarseNormals() const;
    /// Identifies the result: equal keys, equal meshes.
    uint64_t key() const;

    // The face geometry, in double.
    zelvar::DVec3 pointInSphere(double x, double y) const;
    /// The displaced surface point of a unit-sphere point, in planet radii.
    zelvar::DVec3 surface(zelvar::DVec3 s) const;
    /// Grey value of the height map at a unit-sphere point.
    double heightAt(zelvar::DVec3 s) const;
    double distance(zelvar::DVec3 w) const;

    /// Share of the terrain (against the coarse cell) in a vertex of level l at `distance` [m]:
    /// 0 at the level's refinement distance, 1 from a little within it.
    double morphWeight(int level, double distance) const;
    /// Radius [planet radii] of the surface this construction draws along a direction on this
    /// face (its finest quad there); negative when the direction misses the face.
    double drawnRadius(zelvar::DVec3 direction) const;

    /// Bilinear grey value with wrap-around, reading the four pixels around (xf, yf).
    static float newGetPixel(float xf, float yf, const zelvar::Image& map);

private:
    void startLevel();
    static zelvar::Vec2 uvOf(zelvar::DVec3 v);
    /// The unit-sphere origin of the neighbouring face's cell (of `cells` per side) at face
    /// coordinates (x, y) beyond this face's rim.
    zelvar::DVec3 acrossRim(double x, double y, double cells) const;
    void buildPatch(double x0, double y0);

    Params p_;
    std::vector<zelvar::DVec3> verts_;
    std::vector<zelvar::DVec3> normals_;
    std::vector<zelvar::DVec3> ocean_;
    std::vector<zelvar::Vec2> uvs_;
    std::vector<uint32_t> tris_;
    std::vector<Patch> patches_;
    std::vector<std::pair<double, double>> current_, next_;
    size_t cursor_ = 0;
    int level_ = 0;
    int n_ = 0;
    long long steps_ = 0;
    uint64_t morphKey_ = 0;
};

} // namespace ZelvarG
