#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstddef>
#include <deque>
#include <string>

namespace ZelvarG {

/// Undo and redo of the construction in the assembly building. After every change the player
/// makes (placing, moving, turning, resizing, painting, piping, erasing, throwing away, loading,
/// New) the construction is kept as its build record, as the build file would hold it, so a step
/// costs a few hundred bytes per part and no scene objects. A change counts once the player has
/// let go: a drag, a slider pull or a pipe being drawn is one step when it ends.
class ConstructionHistory : public zelvar::Component {
public:
    /// Steps kept in each direction; the oldest go first.
    static constexpr std::size_t kMaxSteps = 200;

    /// Goes back one step; false when there is none (or a part is in hand).
    bool Undo();
    /// Goes forward again after an undo; false when there is none.
    bool Redo();
    std::size_t undoSteps() const { return undo_.size(); }
    std::size_t redoSteps() const { return redo_.size(); }
    /// Takes the construction as it is now as the start, with no steps either way.
    void Reset();

    void start() override;
    void lateUpdate() override;

private:
    /// The construction's record as text, or nothing when it cannot be made.
    bool capture(std::string& out) const;
    /// The player is in the middle of something: a part in hand, a press held, a scene change.
    bool busy() const;
    /// A part is being dragged, or the scene is being left.
    bool partInHand() const;
    bool restore(const std::string& record);
    void keys();

    std::deque<std::string> undo_, redo_;
    std::string current_;
    bool known_ = false;
    /// The player did something (a press, a release, a key, typed text) or the parts changed in
    /// number: worth comparing the construction with the last step for a few frames.
    bool somethingHappened();
    /// The scene objects looked at every frame, found by name once and kept while they live.
    zelvar::SceneObject* construction() const;
    zelvar::SceneObject* coreObject() const;
    mutable zelvar::Ref<zelvar::SceneObject> construction_, core_;

    /// Frames to wait after a restore, while the replaced parts are still being destroyed.
    int settle_ = 0;
    /// Frames left in which a change may still show; a record of a large construction costs
    /// milliseconds, so it is not made on frames where nothing could have changed it.
    int watch_ = 0;
    int lastTouches_ = 0;
    std::size_t lastParts_ = 0;
    /// Frames a change has to show after the input that caused it (a drop, a typed size, a load).
    static constexpr int kWatchFrames = 8;
};

} // namespace ZelvarG
