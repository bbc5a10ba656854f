#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec3.h"

#include <memory>
#include <vector>

namespace zelvar {
class Material;
class MeshFilter;
class Texture;
} // namespace zelvar

namespace ZelvarG {

class TerrainFF;

/// A planet's cube-sphere surface: owns the six faces, configures them, and restarts their
/// construction whenever the focused craft has moved 10 m relative to the planet, so that the
/// surface is refined around it.
class PlanetTest2 : public zelvar::Component {
public:
    /// Vertices per side of a face's coarsest grid.
    int Resolution = 32;
    /// Vertices per side of each refined patch.
    int LODResolution = 8;
    /// Rebuilds only while the focused craft is closer than this to the planet [m].
    float UpdateDistance = 1000000.0f;
    bool Collider = true;
    bool CalculateNormals = false;
    /// Grey height map in longitude-latitude layout.
    std::shared_ptr<zelvar::Texture> hMap2;
    /// A surface point lies at (1 + height × hScale) × planetSize from the centre.
    float hScale = 0.0f;
    /// [m]
    float planetSize = 0.0f;
    /// Refinement distance of each detail level [m]; its length is the number of levels.
    std::vector<float> lodDistance;
    std::shared_ptr<zelvar::Material> surfaceMat;
    std::vector<zelvar::Ref<zelvar::MeshFilter>> meshFilters;
    std::vector<zelvar::Ref<TerrainFF>> terrainFaces;
    /// The focused craft's position relative to the planet at the last rebuild.
    zelvar::Vec3 lastUpdatePos;
    /// Patches a face builds per frame (see TerrainFF::patchesPerFrame).
    int PatchesPerFrame = 1;
    /// The faces' colliders take only the triangles this near the craft [m] (a small shape is
    /// quick for the physics to rebuild); 0: the whole face.
    float ColliderRadius = 0.0f;
    /// Radius of the sea surface [m]; 0: none. Each face then carries an "ocean" child.
    float OceanRadius = 0.0f;
    std::shared_ptr<zelvar::Material> oceanMat;
    /// Refined patches rise from the coarse surface as the craft nears, instead of popping in.
    bool Geomorph = false;
    /// Scales lodDistance by the quality level's terrain detail.
    bool FollowQuality = true;

    /// Every face has finished at least one construction.
    bool surfaceBuilt() const { return built_; }

    static constexpr zelvar::Vec3 kFaceDirections[6] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0},
                                                         {1, 0, 0}, {0, 0, 1}, {0, 0, -1}};

    void Initialize();
    void GenerateMesh();

    void start() override;
    void update() override;
    void lateUpdate() override;

private:
    void onSurfaceBuilt();
    bool built_ = false;
    bool initialized_ = false;
};

} // namespace ZelvarG
