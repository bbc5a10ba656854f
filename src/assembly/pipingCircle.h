#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"

namespace ZelvarG {

class pipeManager;

/// The piping tool's on-screen handle of one pipe outlet or inlet: a round image in the piping
/// overlay that follows its point on the part. Pressing an outlet handle starts a pipe; an inlet
/// handle under the pointer is where the pipe would end.
class pipingCircle : public zelvar::Component {
public:
    static constexpr zelvar::Rgba kOutletTint{0.3f, 0.96f, 0.5f, 1.0f};
    static constexpr zelvar::Rgba kFirstInletTint{0.0f, 0.47f, 0.823f, 1.0f};
    static constexpr zelvar::Rgba kInletTint{0.94f, 0.54f, 0.0f, 1.0f};
    /// Radius of the ball whose apparent size the handle keeps [m].
    static constexpr float kApparentRadius = 0.1f;

    /// The container whose outlet or inlet this handle stands for.
    zelvar::Ref<pipeManager> targetPipe;
    /// An outlet handle; false for an inlet handle.
    bool isOriginPipeCircle = false;
    /// Index into the container's originPipe (outlet) or endPipe (inlet).
    int pipeIndex = 0;

    /// The outlet or inlet in world space [m]; false when the container is gone or has no such point.
    bool worldPoint(zelvar::Vec3& out) const;

    void awake() override;
    void start() override;
    void update() override;
    unsigned pointerHandlers() const override { return zelvar::kPointerDown | zelvar::kPointerEnter | zelvar::kPointerExit; }
    void onPointerDown(zelvar::PointerEvent& e) override;
    void onPointerEnter(zelvar::PointerEvent& e) override;
    void onPointerExit(zelvar::PointerEvent& e) override;
};

} // namespace ZelvarG
