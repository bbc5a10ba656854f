#pragma once
#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/math/DVec3.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zelvar {
class Mesh;
class Texture;
} // namespace zelvar

namespace ZelvarG {

/// One of the six faces of a planet: builds its patch of terrain around the player as a task
/// over several frames, then replaces mesh, colours, normals, texture coordinates and collider
/// at once (see TerrainFaceBuilder for the mesh itself).
class TerrainFF : public zelvar::Component {
public:
    /// The face's mesh (owned by the face node's MeshFilter); gone means nothing to replace.
    std::weak_ptr<zelvar::Mesh> mesh;
    zelvar::Vec3 localUp;
    /// (localUp.y, localUp.z, localUp.x)
    zelvar::Vec3 axisA;
    /// localUp × axisA
    zelvar::Vec3 axisB;
    std::shared_ptr<zelvar::Texture> hMap;
    float hScale = 0.0f;
    /// No construction is running.
    bool ready = true;
    bool calculateNormals = false;
    bool hascollider = false;
    /// The sea surface's mesh (a child of the face), if the planet has a sea.
    std::weak_ptr<zelvar::Mesh> oceanMesh;
    /// The collider's own mesh: the mesh's vertices, the triangles within colliderRadius.
    std::shared_ptr<zelvar::Mesh> colliderMesh;
    /// [m]; 0: the collider takes the whole mesh.
    float colliderRadius = 0.0f;
    /// Radius of the sea in planet radii (0: none).
    float oceanLevel = 0.0f;
    /// Refined patches rise from the coarse surface as the player nears (see TerrainFaceBuilder).
    bool geomorph = false;
    /// Patches built per frame after the first of each level (1: one patch a frame).
    int patchesPerFrame = 1;

    /// Constructions finished since creation.
    int constructions = 0;
    /// Constructions whose result differed from the mesh already shown (and so replaced it).
    int replacements = 0;

    /// Starts the construction task; it runs at once up to its first pause.
    void ConstructMesh(int res, int lodres, std::vector<float> lodDistance, float radius, zelvar::Vec3 planetPos,
                       zelvar::Vec3 playerPos);
    /// Unit-sphere point of face coordinates (0..1 across the face).
    zelvar::Vec3 PointInSphere(zelvar::Vec2 percent) const;
    /// Terrain displacement at a unit-sphere point (the surface point is the point plus this).
    zelvar::Vec3 PlanetTerrain(zelvar::Vec3 pointOnUnitSphere) const;
    /// Bilinear grey value of the texture around pixel (xf, yf), wrapping around its edges.
    static float newGetPixel(float xf, float yf, const zelvar::Texture& map);
    /// b × t + a × (1 − t)
    static zelvar::Vec3 Lerp(zelvar::Vec3 a, zelvar::Vec3 b, float t);

    /// A deactivated face loses its running task, so it is idle again.
    void onDisable() override { ready = true; }

private:
    zelvar::Task construct(int res, int lodres, std::vector<float> lodDistance, float radius, zelvar::Vec3 planetPos,
                           zelvar::Vec3 playerPos);
    uint64_t shownKey_ = 0;
    // The coarse grid of the last construction and what it was made from.
    std::vector<zelvar::DVec3> coarsePoints_, coarseNormals_;
    const void* coarseMap_ = nullptr;
    float coarseScale_ = 0.0f;
    int coarseRes_ = 0;
    bool coarseComputedNormals_ = false;
};

} // namespace ZelvarG
