#pragma once
#include <string>
#include <vector>

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

/// Which parts the next press of the stage control fires: the lowest stageable part of the craft
/// that was never activated gives the stage's part type and height; every stageable part of that
/// type within 0.3 of that height (activated or not) is in the stage.
class StageRule {
public:
    struct Stage {
        /// The stage's part type (object name); empty when nothing is left to stage.
        std::string name;
        /// Local height of the lowest part [m]; 1000 when nothing is left.
        float height = 1000.0f;
        /// In child order.
        std::vector<zelvar::SceneObject*> parts;
    };

    /// The next stage of `craft` (its direct children are its parts).
    static Stage NextStage(const zelvar::SceneObject& craft);
};

} // namespace ZelvarG
