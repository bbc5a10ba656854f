#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec3.h"

#include <memory>

namespace zelvar {
class Mesh;
class MeshFilter;
} // namespace zelvar

namespace ZelvarG {

/// The tube drawn from one pipe outlet of a part. It sits on a node under the part's third
/// child that shares the part's frame, so PointA and PointB are in the part's frame.
class Pipe : public zelvar::Component {
public:
    ~Pipe() override;

    /// The mesh holder on the tube's own node, found at creation.
    zelvar::Ref<zelvar::MeshFilter> pipeMeshFilter;
    /// Start, the outlet, in the owning part's frame [m].
    zelvar::Vec3 PointA;
    /// End, in the owning part's frame [m].
    zelvar::Vec3 PointB;
    /// Vertices per ring.
    int pipeFaceVertices = 6;
    /// [m]
    float pipeWidth = 0.15f;

    /// Rebuilds the tube from PointA to PointB and sets the owning part's mass and volume.
    void ConnectPoints();
    /// The tube is no longer drawn; mass and volume stay.
    void DeletePipe();

    /// An open tube of `faces` vertices per ring and radius `radius` [m] from a to b.
    static std::shared_ptr<zelvar::Mesh> TubeMesh(zelvar::Vec3 a, zelvar::Vec3 b, int faces, float radius);

    void awake() override;
};

} // namespace ZelvarG
