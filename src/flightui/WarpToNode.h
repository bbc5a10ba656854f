#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// Time warp up to the next maneuver node, on "Spacecrafts" beside the clock: the largest warp
/// step that cannot carry the craft past the stop point within a few frames, stepped down as
/// the stop point nears, and back to 1x `Lead` seconds plus half the burn before the node. The
/// warp buttons' refusal holds; a warp step the player picks, or the node going, ends it.
class WarpToNode : public zelvar::Component {
public:
    /// Time kept before the burn's start [s].
    float Lead = 30.0f;
    /// Frames of the chosen step that must fit before the stop point.
    float marginFrames = 3.0f;
    /// Warping toward the node now.
    bool active = false;

    /// The warp-to-node control: starts the warp, or ends it when running.
    void Toggle();
    /// Seconds from now to where the warp stops; negative once past it, NaN without a node.
    double SecondsToStop() const;
    /// The step index for `secondsLeft` [s] to the stop point at `frameTime` [s] per frame:
    /// the largest whose `marginFrames` frames fit.
    static int StepFor(double secondsLeft, double frameTime, double marginFrames);

    void update() override;

private:
    void stop();
    /// The step this component set last; another one means the player took over.
    int set_ = 0;
};

} // namespace ZelvarG
