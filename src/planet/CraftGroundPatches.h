#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/DVec3.h"

#include <memory>
#include <vector>

namespace zelvar {
class Mesh;
}

namespace ZelvarG {

/// On a planet with a PlanetTest2: gives every craft (tag "SpaceCraft") near the surface its
/// own small collider (layer 12), a few cells of the surface's finest grid around the point
/// below it, made at once in the frame the craft reaches a new cell. The faces' collider only
/// covers the ground near the focused craft and follows it a construction late; these keep
/// every other craft, and the focused one just after a change of focus, standing on terrain.
class CraftGroundPatches : public zelvar::Component {
public:
    /// Crafts higher than this above the highest terrain get no patch [m].
    float reach = 3000.0f;
    /// Finest cells on each side of the craft's cell: a patch is (2 × halfCells + 1) cells across.
    int halfCells = 2;

    /// Patches currently kept.
    size_t patchCount() const { return patches_.size(); }

    void update() override;
    void onDestroy() override;

private:
    struct Patch {
        zelvar::Ref<zelvar::SceneObject> craft;
        zelvar::Ref<zelvar::SceneObject> node;
        std::shared_ptr<zelvar::Mesh> mesh;
        int face = -1;
        long long i = 0, j = 0;
        bool seen = false;
    };
    void build(Patch& p, int face, long long i, long long j, long long steps);
    zelvar::DVec3 centre() const;
    std::vector<Patch> patches_;
};

} // namespace ZelvarG
